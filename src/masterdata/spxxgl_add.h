#pragma once
#include "masterdata/goodsform.h"

// The goods add dialog "增加商品": one new goods with its opening stock in
// one warehouse, its picture and its kit.
class TF_Spxxgl_Add : public GoodsFormBase {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Add(QWidget* parent = nullptr);

    void FormActivate();
    void FormClose();
    void setValue();
    void saveValue() override;
    // Fills the dialog from the goods with that id (paste).
    void pasteFill(const QString& id);

    QString kitKey() const override { return "-1" + curOperator(); }
    QString kitSql() const override { return ownKitSql(); }
    bool kitPerOperator() const override { return true; }
    QString openFromKey() const override { return QStringLiteral("spxxgl_add"); }

private:
    static QString curOperator();
};
