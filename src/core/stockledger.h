#pragma once
#include <QPair>
#include <QString>
#include <QVector>

// The stock ledger jxc_goodslist: one row per posted document line with the
// running stock gl_kc, average cost gl_pjjj and stock value gl_kczje of its
// goods in its warehouse. Postings insert rows and call recalcStockFrom;
// nothing else writes the running columns of a walked row.

namespace ledger {
// Incoming kinds add gl_sl to the running stock; outgoing kinds subtract it.
bool isIncoming(const QString& flag);
bool isOutgoing(const QString& flag);
// Rows that re-average the cost (db only when gl_sl > 0).
bool isCostBearing(const QString& flag, double qty);

// The discount pseudo-goods: ledger rows, but no stock movement.
inline const char* discountGoods() { return "00000000"; }

// The balance a walk from the date starts from: the newest row of the goods
// in the warehouse before the date, else nothing in stock at the goods' own
// average. rowBefore, when given, says which.
struct Balance {
    double qty = 0, cost = 0, value = 0;
};
Balance balanceBefore(const QString& goods, const QString& warehouse, const QString& date,
                      bool* rowBefore = nullptr);

// Walks the ledger of one goods in one warehouse from the date on (rows of
// that date posted before are walked again from the base), rewriting the
// running columns; excludeId (> 0) is left out of the walk. Whatever kind
// of row the walk starts from, a back-dated row can change the averages of
// the rows after it: with cs_cs009 off the stock row's kc_cbj becomes the
// average of the pair's last ledger row (the base average when none is
// left). Returns the number of rows walked. finalCost, when given,
// receives that average instead and leaves writing it to the caller (who
// writes the stock row once, cost and quantity together: see
// stockCostAfterWalk).
int recalcPair(const QString& goods, const QString& warehouse, const QString& fromDate, qint64 excludeId = 0,
               double* finalCost = nullptr);
// Whether a walk sets the stock row's cost (cs_cs009, the fixed cost, off).
bool stockCostAfterWalk();

// Goods average over warehouses, as text: the stock-weighted kc_cbj
// rounded to the money decimals, "-1" when the total stock is zero.
QString goodsAverage(const QString& goods);
// goodsAverage of every goods (the discount goods aside) that has a stock
// row in the warehouse ("-1": in any), in one statement: the goods code as
// a stock row holds it, its average.
QVector<QPair<QString, QString>> goodsAverages(const QString& warehouse);
// Quantities and amounts are six-decimal figures (numeric(28,6)); sums are
// kept on that grid so no binary residue accumulates in the stores.
double round6(double v);
// round6 spelled for a statement. SQLite's round(x,6) writes each value out
// as text and reads it back; a long chain of balances shifted at once pays
// that for every row.
QString sqlRound6(const QString& expr);
// Today as "yyyy-MM-dd" (the Clock).
QString today();

// Moves the stock row of the goods in the warehouse by dQty (and kc_xssl by
// dSold); creates it with kc_sl dQty, kc_cbj newCost, kc_xssl dSold when the
// goods has none there yet.
void moveStock(const QString& goods, const QString& warehouse, double dQty, double dSold, double newCost);
// Same, the existing row's kc_cbj set to cost in the same write.
void moveStockAtCost(const QString& goods, const QString& warehouse, double dQty, double dSold, double cost);
// Same, without creating a missing row (reversals).
void moveStockExisting(const QString& goods, const QString& warehouse, double dQty, double dSold);
// Same, kc_cbj set to cost in the same write when cost is given.
void moveStockExisting(const QString& goods, const QString& warehouse, double dQty, double dSold, const double* cost);
// The g_pjjj refreshGoodsAverage sets: goodsAverage, or fallbackPrice when
// the total stock is zero.
double goodsAverageOr(const QString& goods, double fallbackPrice);
// Sets g_pjjj from goodsAverage, or to fallbackPrice when the total stock
// is zero.
void refreshGoodsAverage(const QString& goods, double fallbackPrice);

}  // namespace ledger

// Recalculates the running columns from the ledger row with that id: "1"
// leaves that row out of the walk (it is about to be deleted), any other
// text includes it.
void recalcStockFrom(const QString& id, const QString& exclude);
