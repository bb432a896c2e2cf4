#pragma once
#include "coreui/basket.h"
#include "sales/spxs_sele.h"

#include <functional>

class GoodsClassTree;
class QCheckBox;

// The goods picker of sales ("增加商品(商品销售)") and, for another window,
// of customer returns: the goods of the document's warehouse (all goods
// when negative stock is allowed), optionally those the customer bought,
// proposed at the customer's price and the warehouse's cost.
class TF_Spxs_Add : public TF_BasketPicker {
    Q_OBJECT
public:
    explicit TF_Spxs_Add(QWidget* parent = nullptr);
    TF_Spxs_Add(const Options& o, QWidget* parent);
    static Options salesOptions(const QString& caption, std::function<TF_DocFrame*()> frame);
    QCheckBox* chkKh;   // goods the customer bought
    GoodsClassTree* DBTreeView;
    Q_INVOKABLE void FormActivate() override;
    void loadGoods() override;
    void showGoodsCount() override;
    void btnSeleClick() override;
    void AutoSelect() override;
    void goodsGridEnter() override { btnSeleClick(); }
    QString sortExpression(const QString& field) const override;
    // Adds the goods with the default quantity at the proposed price (multi
    // select, quick add), after the duplicate and stock questions of the pick.
    void AddGoods(const QString& goods, double stock);

    // returns take goods back: no stock question
    bool checksStock = true;

protected:
    void beginPick() override;
    void addWithDefaultQuantity(db::Dataset& goodsRow) override;
    void pickOne(const QString& goods) override;
    QString m_repeat, m_short;   // answers within one pick
    bool isDuplicate(const QString& goods, bool ownLinesOnly) const;
};

// The gift picker ("增加商品(商品赠送)"): goods flagged as gifts that the
// warehouse keeps, one gift row per goods.
class TF_Spxs_Add2 : public TF_Spxs_Add {
    Q_OBJECT
public:
    explicit TF_Spxs_Add2(QWidget* parent = nullptr);
    void loadGoods() override;
    void btnSeleClick() override;
    void AutoSelect() override;
};

// The gift line dialog ("商品信息(商品赠送)"): quantity and remark only; the
// line is at price 0 with the gift marker and the warehouse's cost.
class TF_Spxs_Sele2 : public TF_Spxs_Sele {
    Q_OBJECT
public:
    explicit TF_Spxs_Sele2(QWidget* parent = nullptr);
};
