/*
 * Recomputes the running quantity, cost and value that ledger rows carry, and keeps the stock rows
 * and the goods' average cost. A walk takes its opening figures from the last row before a date,
 * goes through the pair's rows from that date on in date and id order, and may put the last cost
 * on the stock row. Averages are read from the stock rows, so a refresh belongs after the stock
 * has been moved and costed. Only recalcStockFrom opens a transaction here; the other functions
 * leave that to their caller.
 */
#include "core/stockledger.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/preparedstmt.h"
#include "core/rounding.h"
#include "platform/os/clock.h"
#include "platform/db/sqlnumber.h"

#include <QSet>
#include <cmath>
#include <sqlite3.h>

namespace ledger {

namespace {

// What a row's kind does to the walk. The walk classifies every row of a
// pair, so the codes are compared as stored bytes, without a string made
// per row.
enum KindBits : unsigned { kIn = 1, kOut = 2, kCost = 4, kCostWhenIn = 8 };

struct KindCode {
    char code[2];
    unsigned bits;
};

// An incoming kind adds its signed quantity and an outgoing one subtracts it, so a negative
// quantity moves the stock the other way. Every kind with a cost bit also has kIn; the walk relies
// on this, as G is set only for incoming rows.
constexpr KindCode kKinds[] = {
    {{'c', 'j'}, kIn | kCost},   {{'c', 't'}, kIn | kCost},   {{'s', 'c'}, kIn | kCost},   {{'s', 't'}, kIn | kCost},
    {{'d', 'b'}, kIn | kCostWhenIn}, {{'p', 'd'}, kIn | kCost}, {{'b', 's'}, kIn},        {{'b', 'y'}, kIn},
    {{'q', 'c'}, kIn | kCost},   {{'c', 'f'}, kIn},           {{'k', 'b'}, kIn},           {{'j', 'g'}, kIn | kCost},
    {{'p', 'l'}, kIn},           {{'b', 'f'}, kIn},           {{'w', 'p'}, kIn},           {{'w', 's'}, kIn},
    {{'w', 't'}, kIn},           {{'x', 's'}, kOut},          {{'x', 't'}, kOut},          {{'l', 'y'}, kOut},
    {{'l', 't'}, kOut},          {{'d', 'h'}, kOut},
};

// The length is tested before any byte is read. An unknown or upper-case code gives 0, and the
// walk then leaves quantity and cost to rounding alone.
unsigned kindBits(const char* f, qsizetype n)
{
    if (n != 2)
        return 0;
    for (const KindCode& k : kKinds)
        if (k.code[0] == f[0] && k.code[1] == f[1])
            return k.bits;
    return 0;
}

unsigned kindBits(const QString& f)
{
    // Narrowing to char drops the high byte: without this test U+0163 would pass for 'c', which is
    // 0x63.
    if (f.size() != 2 || f[0].unicode() >= 0x80 || f[1].unicode() >= 0x80)
        return 0;
    const char c[2] = {char(f[0].unicode()), char(f[1].unicode())};
    return kindBits(c, 2);
}

// A db row of 5 takes part in the costing, one of -5 leaves with the cost as it stands.
bool costBearing(unsigned bits, double qty) { return (bits & kCost) || ((bits & kCostWhenIn) && qty > 0); }

}  // namespace

bool isIncoming(const QString& f) { return kindBits(f) & kIn; }

bool isOutgoing(const QString& f) { return kindBits(f) & kOut; }

bool isCostBearing(const QString& f, double qty) { return costBearing(kindBits(f), qty); }

namespace {

using Stmt = PreparedStmt;

// Filled by position from the select in recalcPair, so fields and columns must keep the same
// order; s, z and d hold gl_sl, gl_zje and gl_dj.
struct WalkRow {
    qint64 id;
    unsigned kind;   // KindBits
    double s, z, d;
    // the running figures the row holds now; a row whose figures come out
    // the same is not written again
    double sqsl, sqje, pjjj, kc, kczje;
    bool incomplete;
};

}  // namespace

// While cs_cs009 is on, a walk leaves the stock row's cost alone.
bool stockCostAfterWalk() { return !isTrue(sysParams.cs_cs009); }

// The date itself is excluded, as the walk starts with that day's rows. Without an earlier row the
// goods' g_pjjj is the opening cost at quantity 0, and the fourth column, 1 or 0, tells the two
// cases apart for rowBefore. An unknown goods gives an empty balance.
Balance balanceBefore(const QString& goods, const QString& warehouse, const QString& date, bool* rowBefore)
{
    // one statement: a walk per pair asks this once for each pair
    Stmt base("select gl_kc,gl_pjjj,gl_kczje,1 from (select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=?1 "
              "and ck_sn=?2 and gl_kdrq<?3 order by gl_kdrq desc,id desc limit 1) union all select 0,g_pjjj,0,0 from "
              "(select g_pjjj from jxc_goods where g_sn=?1 limit 1) limit 1");
    base.bind(1, goods);
    base.bind(2, warehouse);
    base.bind(3, date);
    const bool found = base.step();
    if (rowBefore)
        *rowBefore = found && base.int64(3) != 0;
    if (found)
        return {base.num(0), base.num(1), base.num(2)};
    return {};
}

// Returns the number of rows walked, including those left unwritten. With finalCost the last cost
// goes to the caller and the stock row is not touched.
int recalcPair(const QString& goods, const QString& warehouse, const QString& fromDate, qint64 excludeId,
               double* finalCost)
{
    const int qd = qtyDecimals;
    const int ad = amountDecimals;
    const int nd = totalDecimals();

    const Balance base = balanceBefore(goods, warehouse, fromDate);
    double Q = base.qty, C = base.cost, A = base.value;

    // All rows are read before the first update, so no select is open on the table while its rows
    // change.
    QVector<WalkRow> rows;
    {
        Stmt walk("select id,gl_flag,gl_sl,gl_zje,gl_dj,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje,"
                  "(gl_sqsl is null or gl_sqje is null or gl_pjjj is null or gl_kc is null or gl_kczje is null) "
                  "from jxc_goodslist where g_sn=?1 and ck_sn=?2 and gl_kdrq>=?3 and id<>?4 order by gl_kdrq,id");
        walk.bind(1, goods);
        walk.bind(2, warehouse);
        walk.bind(3, fromDate);
        walk.bind(4, excludeId);
        while (walk.step())
            rows.append({walk.int64(0),
                         kindBits(reinterpret_cast<const char*>(walk.rawText(1)), walk.bytes(1)), walk.num(2), walk.num(3), walk.num(4), walk.num(5), walk.num(6),
                         walk.num(7), walk.num(8), walk.num(9), walk.int64(10) != 0});
    }

    Stmt upd("update jxc_goodslist set gl_sqsl=?1,gl_sqje=?2,gl_pjjj=?3,gl_kc=?4,gl_kczje=?5 where id=?6");
    double G = 0;
    for (const WalkRow& r : rows) {
        const double sqsl = Q, sqje = A;
        const double s = r.s;
        if (r.kind & kIn) {
            // When the row pulls against the sign of the stock, G is the sum of both sizes and so
            // not 0. From Q=-5 a row of 5 gives Q=0 but G=10, which lets the costing below tell a
            // cleared shortage from a row that moved nothing.
            if ((s > 0 && Q < 0) || (s < 0 && Q > 0))
                G = std::fabs(Q) + std::fabs(s);
            else
                G = Q + s;
            Q = Q + s;
        } else if (r.kind & kOut) {
            Q = Q - s;
        }
        if (costBearing(r.kind, s)) {
            // Weighted average: stock 10 worth 100 plus a row of 10 for 140 gives (140+100)/20=12.
            // Q is tested again after rounding because a tiny remainder can become 0 and must not
            // divide. A row that ends at 0 takes its own price as the cost.
            if (Q != 0 && G != 0) {
                Q = roundTo(Q, qd);
                if (Q != 0)
                    C = std::fabs((r.z + A) / Q);
            }
            if (Q == 0 && G != 0)
                C = r.d;
        }
        // The value is made from the rounded cost and quantity, and the next row starts from it:
        // with two decimals, 10 over 3 gives cost 3.33 and value 9.99, not 10. At quantity 0 the
        // value is cleared while the cost carries on.
        C = roundTo(C, ad);
        Q = roundTo(Q, qd);
        A = (Q == 0) ? 0 : C * Q;
        A = roundTo(roundTo(A, nd), ad);
        // Exact comparison works because the stored figures went through the same rounding. A row
        // with a null figure is written in any case.
        if (!r.incomplete && r.sqsl == sqsl && r.sqje == sqje && r.pjjj == C && r.kc == Q && r.kczje == A)
            continue;
        upd.bind(1, sqsl);
        upd.bind(2, sqje);
        upd.bind(3, C);
        upd.bind(4, Q);
        upd.bind(5, A);
        upd.bind(6, r.id);
        upd.step();
        upd.reset();
    }

    if (finalCost) {
        *finalCost = C;
    } else if (stockCostAfterWalk()) {
        // a cost that stands is not written again
        Stmt cost("update jxc_kcsp set kc_cbj=?1 where ck_sn=?2 and g_sn=?3 and kc_cbj is not ?1");
        cost.bind(1, C);
        cost.bind(2, warehouse);
        cost.bind(3, goods);
        cost.step();
    }
    return rows.size();
}

namespace {
// The one definition of a goods average: the stock-weighted cost over the
// stock rows' sums.
QString averageOf(double value, double qty)
{
    // Quantities are stored to six decimals; a sum below that is zero.
    qty = std::round(qty * 1e6) / 1e6;
    // The -1 means there is no average; fabs below keeps a real one from being negative.
    if (qty == 0)
        return QStringLiteral("-1");
    return sqlnum::plain(std::fabs(roundTo(value / qty, amountDecimals)));
}
}  // namespace

QString goodsAverage(const QString& goods)
{
    // A sum without group by yields one row even for a goods without stock rows, so that case is
    // settled by the zero quantity in averageOf.
    Stmt s("select sum(kc_cbj*kc_sl),sum(kc_sl) from jxc_kcsp where g_sn=?1");
    s.bind(1, goods);
    if (!s.step())
        return QStringLiteral("-1");
    return averageOf(s.num(0), s.num(1));
}

QVector<QPair<QString, QString>> goodsAverages(const QString& warehouse)
{
    // by the goods index, as goodsAverage sums a goods' rows: the same order
    // gives the same sums; every goods needs no list of the warehouse's
    const bool all = warehouse == QLatin1String("-1");
    // A named warehouse only chooses which goods are listed; each average still covers the goods'
    // rows in all warehouses. Both forms leave out discountGoods().
    Stmt s(all ? "select g_sn,sum(kc_cbj*kc_sl),sum(kc_sl) from jxc_kcsp where g_sn<>?2 group by g_sn"
               : "select g_sn,sum(kc_cbj*kc_sl),sum(kc_sl) from jxc_kcsp where g_sn in (select g_sn from jxc_kcsp "
                 "where g_sn<>?2 and ck_sn=?1) group by g_sn");
    if (!all)
        s.bind(1, warehouse);
    s.bind(2, QString::fromLatin1(discountGoods()));
    QVector<QPair<QString, QString>> out;
    while (s.step())
        out.append({s.text(0), averageOf(s.num(1), s.num(2))});
    return out;
}

double round6(double v)
{
    // A small negative such as -0.0000001 rounds to -0.0, which the next line turns into plain 0.
    const double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0 : r;
}

QString sqlRound6(const QString& expr)
{
    // The brackets keep an expression such as a+b whole under the multiplication.
    return QStringLiteral("round((%1)*1000000)/1000000").arg(expr);
}

QString today() { return Clock::today().toString(QStringLiteral("yyyy-MM-dd")); }

namespace {
// Changes the pair's row with the lowest id, or makes one when there is none. Without setCost,
// newCost serves only a newly made row and an existing cost stays.
void moveStockRow(const QString& goods, const QString& warehouse, double dQty, double dSold, double newCost,
                  bool setCost)
{
    Stmt find("select id,kc_sl,kc_xssl from jxc_kcsp where ck_sn=?1 and g_sn=?2 order by id limit 1");
    find.bind(1, warehouse);
    find.bind(2, goods);
    if (find.step()) {
        Stmt upd(setCost ? "update jxc_kcsp set kc_sl=?1,kc_xssl=?2,kc_cbj=?4 where id=?3"
                         : "update jxc_kcsp set kc_sl=?1,kc_xssl=?2 where id=?3");
        upd.bind(1, round6(find.num(1) + dQty));
        upd.bind(2, round6(find.num(2) + dSold));
        upd.bind(3, find.int64(0));
        if (setCost)
            upd.bind(4, newCost);
        upd.step();
        return;
    }
    Stmt ins("insert into jxc_kcsp (kc_sl,kc_cbj,kc_xssl,g_sn,ck_sn) values (?1,?2,?3,?4,?5)");
    ins.bind(1, round6(dQty));
    ins.bind(2, newCost);
    ins.bind(3, round6(dSold));
    ins.bind(4, goods);
    ins.bind(5, warehouse);
    ins.step();
}
}  // namespace

void moveStock(const QString& goods, const QString& warehouse, double dQty, double dSold, double newCost)
{
    moveStockRow(goods, warehouse, dQty, dSold, newCost, false);
}

void moveStockAtCost(const QString& goods, const QString& warehouse, double dQty, double dSold, double cost)
{
    moveStockRow(goods, warehouse, dQty, dSold, cost, true);
}

void moveStockExisting(const QString& goods, const QString& warehouse, double dQty, double dSold)
{
    moveStockExisting(goods, warehouse, dQty, dSold, nullptr);
}

// Unlike moveStock this makes no row: a pair without one stays without, and several rows of a pair
// would all change. A null quantity counts as 0.
void moveStockExisting(const QString& goods, const QString& warehouse, double dQty, double dSold, const double* cost)
{
    Stmt upd(cost ? "update jxc_kcsp set kc_sl=round(coalesce(kc_sl,0)+?1,6),"
                    "kc_xssl=round(coalesce(kc_xssl,0)+?2,6),kc_cbj=?5 where ck_sn=?3 and g_sn=?4"
                  : "update jxc_kcsp set kc_sl=round(coalesce(kc_sl,0)+?1,6),"
                    "kc_xssl=round(coalesce(kc_xssl,0)+?2,6) where ck_sn=?3 and g_sn=?4");
    upd.bind(1, dQty);
    upd.bind(2, dSold);
    upd.bind(3, warehouse);
    upd.bind(4, goods);
    if (cost)
        upd.bind(5, *cost);
    upd.step();
}

double goodsAverageOr(const QString& goods, double fallbackPrice)
{
    const QString avg = goodsAverage(goods);
    return avg == QLatin1String("-1") ? fallbackPrice : avg.toDouble();
}

// The g_pjjj written here is also the opening cost balanceBefore gives a pair without earlier
// rows. The fallback price is taken when the goods' quantities sum to zero.
void refreshGoodsAverage(const QString& goods, double fallbackPrice)
{
    Stmt upd("update jxc_goods set g_pjjj=?1 where g_sn=?2");
    upd.bind(1, goodsAverageOr(goods, fallbackPrice));
    upd.bind(2, goods);
    upd.step();
}

}  // namespace ledger

// With exclude "1" the figures come out as if the named row were not in the ledger, while its date
// still sets where the walk begins. An id that is no number or has no row ends without a change.
void recalcStockFrom(const QString& id, const QString& exclude)
{
    bool ok = false;
    const qint64 rowId = id.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    PreparedStmt row("select gl_kdrq,g_sn,ck_sn from jxc_goodslist where id=?1");
    row.bind(1, rowId);
    if (!row.step())
        return;
    const QString date = row.text(0), goods = row.text(1), warehouse = row.text(2);
    // Ends the read before the transaction begins; the strings above already hold what the walk
    // needs.
    row.reset();
    db::Transaction t(accountDb());
    ledger::recalcPair(goods, warehouse, date, exclude == QLatin1String("1") ? rowId : 0);
    t.commit();
}
