#pragma once
#include "coreui/basket.h"

class GoodsClassTree;

// The goods picker of purchase returns ("增加商品(采购退货)"): which goods
// may go back follows cs_ct and cs_kc; goods short of stock are refused or
// asked about once per add.
class TF_Cgth_Add : public TF_BasketPicker {
    Q_OBJECT
public:
    explicit TF_Cgth_Add(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void loadGoods() override;
    void showGoodsCount() override;
    void btnSeleClick() override;
    // Direct add of the focused goods (double-click with cs_tmzdsc on).
    void AutoSelect() override;
    // Adds one goods with quantity 1; stock is its total stock g_kc.
    void AddGoods(const QString& goods, double stock);
    QString sortExpression(const QString& field) const override;

    QString shortageAnswer;
    GoodsClassTree* DBTreeView;

protected:
    void beginPick() override;
    void addWithDefaultQuantity(db::Dataset& goodsRow) override;
    void pickOne(const QString& goods) override;
};
