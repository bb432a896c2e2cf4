#pragma once
#include "masterdata/goodsform.h"

// The goods modify dialog "修改商品": changes the goods on the current row
// of the goods list; a changed code is carried into every table that holds
// it.
class TF_Spxxgl_Modi : public GoodsFormBase {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Modi(QWidget* parent = nullptr);

    qint64 goodsId = -1;
    QString loadedCode;

    void FormActivate();
    void FormClose();
    void saveValue() override;
    void g_nameChange() override {}

    QString kitKey() const override { return loadedCode; }
    QString photoKey() const override;
    // Deletes the stored picture of the goods after a confirmation.
    void btnRQcClick() override;
    QString kitSql() const override;
    QString openFromKey() const override { return QStringLiteral("spxxgl_modi"); }
};
