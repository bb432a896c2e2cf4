#pragma once
#include "stock/stockpicker.h"

// The goods picker of losses and overflows ("增加商品(商品报损)" /
// "增加商品(商品报溢)"): goods with a stock row in the warehouse, priced at
// its cost there; a goods may be picked more than once.
class TF_Bsby_Add : public TF_StockPicker {
    Q_OBJECT
public:
    explicit TF_Bsby_Add(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnSeleClick() override;
    void AutoSelect() override;
    // The warehouse's cost of the goods, the price of its lines.
    double cost(const QString& goods) const;
    // A basket row of the goods: qty at the warehouse's cost, with the note.
    void stage(const QString& goods, double qty, const QString& note);

protected:
    void addWithDefaultQuantity(db::Dataset& goodsRow) override;
};
