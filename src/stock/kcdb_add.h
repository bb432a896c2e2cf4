#pragma once
#include "stock/stockpicker.h"

// The goods picker of transfers ("增加商品(库存调拨)"): the goods held in
// the source warehouse, priced at their cost there; the same goods may be
// added more than once, never beyond the source's stock when negative
// stock is forbidden.
class TF_Kcdb_Add : public TF_StockPicker {
    Q_OBJECT
public:
    explicit TF_Kcdb_Add(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnSeleClick() override;
    void AutoSelect() override;
    // Adds the goods with the default quantity to the basket.
    void AddGoods(const QString& goods);
    // Whether qty more of the goods, beyond what the served document and the
    // basket (but the row excepted) already take, is more than the source holds.
    bool goesShort(const QString& goods, double qty, qint64 exceptBasketRow = 0) const;
    // goesShort refused (negative stock forbidden) or asked.
    bool mayGive(const QString& goods, double qty, qint64 exceptBasketRow = 0);
    QString lowStockAnswer;

protected:
    void beginPick() override;
    void addWithDefaultQuantity(db::Dataset& goodsRow) override;
    void pickOne(const QString& goods) override;
};
