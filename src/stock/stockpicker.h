#pragma once
#include "coreui/basket.h"

class GoodsClassTree;

// The goods pickers of the stock documents: the goods with a stock row in
// the served warehouse (its quantity and cost beside them), on the whole
// list or the class page.
class TF_StockPicker : public TF_BasketPicker {
    Q_OBJECT
public:
    explicit TF_StockPicker(const Options& o, QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void loadGoods() override;
    void showGoodsCount() override;
    QString sortExpression(const QString& field) const override;

    GoodsClassTree* DBTreeView;
};
