#pragma once
#include "coreui/basket.h"

class GoodsClassTree;

// The goods picker of purchase receipts ("增加商品(采购进货)").
class TF_Cgjh_Add : public TF_BasketPicker {
    Q_OBJECT
public:
    explicit TF_Cgjh_Add(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void loadGoods() override;
    void showGoodsCount() override;
    void btnSeleClick() override;
    // Adds one goods with the default quantity (multi-row add).
    void AddGoods(const QString& goods);
    // Direct add of the focused goods with the default quantity
    // (double-click with cs_tmzdsc on).
    void AutoSelect() override;
    void goodsGridEnter() override { btnSeleClick(); }
    QString sortExpression(const QString& field) const override;
    QString repeatAnswer;
    GoodsClassTree* DBTreeView;

protected:
    void beginPick() override;
    void addWithDefaultQuantity(db::Dataset& goodsRow) override;
    void pickOne(const QString& goods) override;

private:
    bool isDuplicate(const QString& goods) const;
};
