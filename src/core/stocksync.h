#pragma once
#include <QList>
#include <QString>
#include <functional>

// The stock check and the stock synchronisation: where the stock row of a
// goods in a warehouse (jxc_kcsp.kc_sl) and the balance of its last ledger
// row (latest gl_kdrq, then highest id) disagree, and the two ways to make
// them agree.
namespace stocksync {

// A select of the id of the last ledger row of the goods and warehouse the
// two expressions name (columns of the outer statement); with upTo (an
// expression or parameter) the last row dated up to it.
QString lastRowId(const QString& goodsExpr, const QString& warehouseExpr, const QString& upTo = {});
// The same select of another column of that row (x.<column>).
QString lastRowValue(const QString& column, const QString& goodsExpr, const QString& warehouseExpr,
                     const QString& upTo = {});

// The condition that the summed stock k.kc_sl of the pair k.g_sn/k.ck_sn
// disagrees with the balance of its last ledger row, which it joins as l.
QString disagreement();
// The ids of the last ledger rows of the goods/warehouse pairs whose summed
// stock rows disagree with that row's balance (warehouse empty: every
// warehouse), worked out goodsPerStep goods at a time so that progress
// hears after each step how many steps are done.
QList<qint64> disagreeingRows(const QString& warehouse, int goodsPerStep,
                              const std::function<void(int steps)>& progress = {});

struct Pair {
    QString goods;
    QString warehouse;
};

enum class Direction {
    LedgerToStock,   // 用结存数量替换当前库存数量: kc_sl := the last balance
    StockToLedger,   // 用当前库存数量替换结存数量: a "qc" row carries the difference
};

// Brings each pair in line in one transaction. Every difference is read
// again inside it, so a pair already in line (another workstation's run, a
// second click) is left alone; duplicate stock rows of a pair are merged
// first. Answers the number of pairs changed.
int synchronise(const QList<Pair>& pairs, Direction direction);

// Merges duplicate stock rows of a goods in a warehouse into the first row
// (lowest id), their quantities and sold quantities summed (warehouse empty:
// every warehouse). Joins the caller's transaction. Answers the rows removed.
int mergeDuplicateStockRows(const QString& warehouse = {});

}  // namespace stocksync
