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
    // The date of the document served.
    QString servedDate() const;
    // Whether the source may give qty more of the goods beyond what the
    // served document and the basket already take.
    // remember keeps the answer for the rest of one add.
    bool mayGive(const QString& goods, double qty, qint64 exceptBasketRow = 0, bool remember = false);

    QString lowStockAnswer;
};
