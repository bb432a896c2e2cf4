#pragma once
#include "masterdata/goodsform.h"

// The quick goods dialog "增加商品" of the sales pickers: fewer fields, the
// opening stock in the default warehouse, and the new goods handed back in
// curGoodsSn (and selectFlag) when it closes.
class TF_Cgjh_Goods_Add : public GoodsFormBase {
    Q_OBJECT
public:
    explicit TF_Cgjh_Goods_Add(QWidget* parent = nullptr);

    void FormActivate();
    void FormClose();
    void setValue();
    void saveValue() override;
    void btnUploadQuickClick();
    // The first item of the colour or shelf list opens its window.
    void comColorChange();
    void comHjxxChange();

    QString kitKey() const override { return QStringLiteral("-1"); }
    QString kitSql() const override { return ownKitSql(); }
    bool kitPerOperator() const override { return true; }
    QString pickerSql() const override;
    QString openFromKey() const override { return QStringLiteral("cgjh_goods_add"); }

private:
    QString m_saved;
};
