#pragma once
#include "stock/stockpicker.h"

// The goods picker of stocktakes ("盘点商品添加"): goods with a stock row
// in the counted warehouse, each counted once; the count proposed is the
// book quantity.
class TF_Kcpd_Add : public TF_StockPicker {
    Q_OBJECT
public:
    explicit TF_Kcpd_Add(QWidget* parent = nullptr);
    void btnSeleClick() override;
    void AutoSelect() override;
    // Whether the goods is in the basket or the document already; the
    // refusal is shown once per pick.
    bool held(const QString& goods);
    // A basket row of the goods counted at qty (its book quantity and cost
    // read now).
    void stage(const QString& goods, double qty);

    bool refusalShown = false;

protected:
    void beginPick() override;
    void addWithDefaultQuantity(db::Dataset& goodsRow) override;
    void pickOne(const QString& goods) override;
};
