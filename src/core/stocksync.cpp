/*
 * Brings the stock rows' quantities (jxc_kcsp) and the ledger's running stock (jxc_goodslist) back
 * together where they differ for a goods in a warehouse. The ledger's side of the comparison is
 * the pair's last row, by date and then id. disagreeingRows only reads and yields the ids of such
 * ledger rows; synchronise takes goods and warehouse pairs and writes one side from the other.
 * Duplicate stock rows count as their sum in the search and are merged into one before a pair is
 * settled.
 */
#include "core/stocksync.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/proposals.h"
#include "core/stockledger.h"
#include "core/kept/stockbalances.h"
#include "platform/db/sqlnumber.h"

namespace stocksync {

// Builds a subquery and runs nothing: the expressions and upTo are pasted in as SQL, so each must
// be a column, a bound parameter or a quoted literal. upTo is an inclusive limit on gl_kdrq, empty
// for none. A pair without a matching row yields NULL.
QString lastRowValue(const QString& column, const QString& goodsExpr, const QString& warehouseExpr,
                     const QString& upTo)
{
    // Of several rows on the latest date the highest id wins: ids 7 and 9 on one day give 9.
    return QStringLiteral("(select top 1 x.%4 from jxc_goodslist x where x.g_sn=%1 and x.ck_sn=%2 %3"
                          "order by x.gl_kdrq desc,x.id desc)")
        .arg(goodsExpr, warehouseExpr, upTo.isEmpty() ? QString() : QStringLiteral("and x.gl_kdrq<=%1 ").arg(upTo),
             column);
}

QString lastRowId(const QString& goodsExpr, const QString& warehouseExpr, const QString& upTo)
{
    return lastRowValue(QStringLiteral("id"), goodsExpr, warehouseExpr, upTo);
}

// Expects the alias k for stock figures (g_sn, ck_sn, kc_sl) and l for the ledger. On the
// six-decimal grid the smallest true difference, 0.000001, exceeds the limit of 0.0000001, while
// binary residue stays below it. A pair without ledger rows compares with NULL and drops out.
QString disagreement()
{
    // the first comparison, on the last row's balance alone, spares the
    // agreeing pairs the join
    return QStringLiteral("abs(k.kc_sl-") +
           lastRowValue(QStringLiteral("gl_kc"), QStringLiteral("k.g_sn"), QStringLiteral("k.ck_sn")) +
           QStringLiteral(")>0.0000001 and l.id=") + lastRowId(QStringLiteral("k.g_sn"), QStringLiteral("k.ck_sn")) +
           QStringLiteral(" and abs(k.kc_sl-l.gl_kc)>0.0000001");
}

// Walks the goods in code order, at most goodsPerStep of them per query, so that progress can be
// heard in between. An empty warehouse takes in all warehouses.
QList<qint64> disagreeingRows(const QString& warehouse, int goodsPerStep,
                              const std::function<void(int steps)>& progress)
{
    db::Connection& c = accountDb();
    const QString only = warehouse.isEmpty() ? QString() : QStringLiteral(" and ck_sn=:w");
    const bool kept = stockbalances::kept();
    QList<qint64> out;
    QVariant last;   // the last goods of the step before; null before the first
    for (int step = 1;; ++step) {
        db::Params p = db::Params::of({{QStringLiteral("w"), warehouse}, {QStringLiteral("lo"), last},
                                       {QStringLiteral("n"), std::max(goodsPerStep, 1) - 1}});
        const QString from = last.isNull() ? QStringLiteral("g_sn is not null") : QStringLiteral("g_sn>:lo");
        // Finds the last goods of this step. With goods A to E and goodsPerStep 3, offset 2 gives
        // C; the next step finds no third goods after C, so it runs without an upper bound over D
        // and E.
        const db::Result end = c.queryNative(QStringLiteral("select g_sn from jxc_kcsp where ") + from + only +
                                                 QStringLiteral(" group by g_sn order by g_sn limit 1 offset :n"),
                                             p);
        const QVariant upTo = end.rows.isEmpty() ? QVariant() : end.rows[0].value(0);
        p.named.insert(QStringLiteral("hi"), upTo);
        const QString range = from + (upTo.isNull() ? QString() : QStringLiteral(" and g_sn<=:hi")) + only;
        // The kept last balances, one row per pair, walked in their own
        // order with the sum of each pair's stock rows beside them: cheaper
        // than grouping the stock rows first and joining the groups. A pair
        // without stock rows sums to null and is not listed.
        const QString sql =
            kept ? QStringLiteral("select s.sb_lastid from jxc_stockbalance s where ") + range +
                       QStringLiteral(" and abs((select sum(k.kc_sl) from jxc_kcsp k where k.g_sn=s.g_sn and "
                                      "k.ck_sn=s.ck_sn)-s.sb_kc)>0.0000001")
                 : QStringLiteral("select l.id from (select g_sn,ck_sn,sum(kc_sl) as kc_sl from jxc_kcsp where ") +
                       range + QStringLiteral(" group by g_sn,ck_sn) k,jxc_goodslist l where ") + disagreement();
        const db::Result r = c.query(sql, p);
        for (const auto& row : r.rows)
            out << row.value(0).toLongLong();
        if (progress)
            progress(step);
        // Six goods in steps of three take a third step over an empty range before ending here.
        if (upTo.isNull())
            return out;
        last = upTo;
    }
}

// Leaves one stock row per goods and warehouse and returns the number of rows deleted. Rows 4 and
// 9 holding 3 and 5 become row 4 holding 8.
int mergeDuplicateStockRows(const QString& warehouse)
{
    db::Connection& c = accountDb();
    db::Transaction tx(c);
    const QString only = warehouse.isEmpty() ? QString() : QStringLiteral(" and ck_sn=:w ");
    const db::Params w = db::Params::of({{QStringLiteral("w"), warehouse}});
    const db::Result dup = c.query(QStringLiteral("select g_sn,ck_sn,min(id),sum(kc_sl),sum(kc_xssl),count(*) from "
                                                  "jxc_kcsp where 1=1 ") +
                                       only + QStringLiteral(" group by g_sn,ck_sn having count(*)>1"),
                                   warehouse.isEmpty() ? db::Params{} : w);
    int removed = 0;
    for (const auto& r : dup.rows) {
        const db::Params p = db::Params::of({{QStringLiteral("g"), r[0]}, {QStringLiteral("w"), r[1]},
                                             {QStringLiteral("id"), r[2]}, {QStringLiteral("sl"), r[3]},
                                             {QStringLiteral("xs"), r[4]}});
        // Only the quantity and the sold figure are summed; the row with the lowest id keeps its
        // other columns, its cost included.
        c.exec(QStringLiteral("update jxc_kcsp set kc_sl=:sl,kc_xssl=:xs where id=:id"), p);
        removed += c.exec(QStringLiteral("delete from jxc_kcsp where g_sn=:g and ck_sn=:w and id<>:id"), p);
    }
    tx.commit();
    return removed;
}

// Settles all pairs in one transaction and returns how many differed; merging duplicates alone
// does not count as a change.
int synchronise(const QList<Pair>& pairs, Direction direction)
{
    db::Connection& c = accountDb();
    db::Transaction tx(c);
    const QString today = ledger::today();
    int changed = 0;
    for (const Pair& pair : pairs) {
        // Must come before the comparison: with two rows left, the first one's quantity alone
        // would be compared, and the update below would write the full balance into both.
        mergeDuplicateStockRows(pair.warehouse);
        const db::Params p = db::Params::of({{QStringLiteral("g"), pair.goods}, {QStringLiteral("w"), pair.warehouse}});
        const db::Result now = c.query(
            QStringLiteral("select k.kc_sl,l.gl_kc,l.gl_kczje,l.ck_name from jxc_kcsp k,jxc_goodslist l where "
                           "k.g_sn=:g and k.ck_sn=:w and l.id=") +
                lastRowId(QStringLiteral("k.g_sn"), QStringLiteral("k.ck_sn")),
            p);
        if (now.rows.isEmpty())
            continue;   // no stock row, or no ledger row: never listed
        const double stock = now.rows[0][0].toDouble();
        const double balance = now.rows[0][1].toDouble();
        // Positive when the stock row holds more than the ledger: stock 12 against balance 10
        // gives 2, stock 7 gives -3.
        const double delta = ledger::round6(stock - balance);
        if (delta == 0)
            continue;
        if (direction == Direction::LedgerToStock) {
            c.exec(QStringLiteral("update jxc_kcsp set kc_sl=:b where g_sn=:g and ck_sn=:w"),
                   db::Params::of({{QStringLiteral("b"), balance}, {QStringLiteral("g"), pair.goods},
                                   {QStringLiteral("w"), pair.warehouse}}));
            // g_kc is the goods' total over its warehouses, so it has to follow the changed stock
            // row.
            c.exec(QStringLiteral("update jxc_goods set g_kc=(select nz(sum(kc_sl),0) from "
                                  "jxc_kcsp where jxc_kcsp.g_sn=jxc_goods.g_sn) where g_sn=:g"),
                   p);
        } else {
            // The stock row stays as it is and the ledger gains a row for the difference, valued
            // at this price.
            const double price = getCostPrice(pair.goods, pair.warehouse, today);
            db::Params row = p;
            row.named.insert(QStringLiteral("t"), today);
            row.named.insert(QStringLiteral("p"), price);
            row.named.insert(QStringLiteral("d"), delta);
            row.named.insert(QStringLiteral("dz"), ledger::round6(price * delta));
            row.named.insert(QStringLiteral("a"), curAdminName);
            row.named.insert(QStringLiteral("ck"), now.rows[0][3]);
            row.named.insert(QStringLiteral("sq"), balance);
            row.named.insert(QStringLiteral("sqje"), now.rows[0][2]);
            row.named.insert(QStringLiteral("kc"), stock);
            // The whole stock is valued at the price, not the old value plus the difference: 12 at
            // price 3 gives 36, whatever gl_sqje holds.
            row.named.insert(QStringLiteral("kcje"), ledger::round6(price * stock));
            // The row carries its own running figures, as no walk follows: gl_sqsl 10, gl_sl 2,
            // gl_kc 12. Being of kind 'qc', it enters the month figures as a receipt with its
            // sign, so a negative difference lowers them.
            c.exec(QStringLiteral(
                       "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,"
                       "color_name,gl_dj,gl_sl,gl_zje,gl_lr,u_name,a_name,ck_sn,ck_name,ghs_sn,ghs_name,gl_sysl,"
                       "gl_fdmc,gl_dqkc,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje,gl_checker,gl_chkrq,gl_note,gl_dzl) "
                       "select 'qc','',:t,g_sn,g_name,g_jm,dw_name,gg_name,color_name,:p,:d,:dz,0,'',:a,:w,:ck,'',"
                       "'同步',:d,'',0,:sq,:sqje,:p,:kc,:kcje,'',:t,'库存同步',1 from jxc_goods where g_sn=:g"),
                   row);
        }
        ++changed;
    }
    tx.commit();
    return changed;
}

}  // namespace stocksync
