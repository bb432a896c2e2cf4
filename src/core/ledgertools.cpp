#include "core/ledgertools.h"

#include "core/datamodule.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/preparedstmt.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "core/stockledger.h"

#include <QSet>
#include <QVector>
#include <cmath>

namespace ledgertools {

namespace {

using Stmt = PreparedStmt;

// A cancel from the progress callback: unwinds to the run, which takes the
// transaction back.
struct Cancelled {};

struct Pair {
    qint64 stockId = 0;
    QString goods, warehouse;
};

void tell(const Progress& progress, int done, int total)
{
    if (progress && !progress(done, total))
        throw Cancelled{};
}

// Stock rows of the warehouse made one per goods: the lowest id stays and
// takes the others' quantities.
void foldDuplicateStockRows(const QString& warehouse)
{
    QVector<Pair> dup;
    {
        Stmt s("select g_sn,ck_sn from jxc_kcsp where (?1='-1' or ck_sn=?1) group by g_sn,ck_sn "
               "having count(*)>1 order by ck_sn,g_sn");
        s.bind(1, warehouse);
        while (s.step())
            dup.append({0, s.text(0), s.text(1)});
    }
    for (const Pair& p : dup) {
        Stmt keep("select min(id),round(total(kc_sl),6),round(total(kc_xssl),6) from jxc_kcsp where g_sn=?1 and ck_sn=?2");
        keep.bind(1, p.goods);
        keep.bind(2, p.warehouse);
        keep.step();
        const qint64 id = keep.int64(0);
        Stmt upd("update jxc_kcsp set kc_sl=?1,kc_xssl=?2 where id=?3");
        upd.bind(1, keep.num(1));
        upd.bind(2, keep.num(2));
        upd.bind(3, id);
        upd.step();
        Stmt del("delete from jxc_kcsp where g_sn=?1 and ck_sn=?2 and id<>?3");
        del.bind(1, p.goods);
        del.bind(2, p.warehouse);
        del.bind(3, id);
        del.step();
    }
}

// Walks one goods in one warehouse from the date on; answers the rows walked
// and leaves the last average in lastCost.
int walkPair(const Pair& p, const QString& from, double* lastCost)
{
    const int qd = qtyDecimals;
    const int ad = amountDecimals;
    const int nd = totalDecimals();

    const ledger::Balance base = ledger::balanceBefore(p.goods, p.warehouse, from);
    double Q = base.qty, V = base.value, P = base.cost;

    Stmt walk("select id,lower(gl_flag),gl_sl,gl_dj,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje,"
              "(gl_sqsl is null or gl_sqje is null or gl_pjjj is null or gl_kc is null or gl_kczje is null) "
              "from jxc_goodslist where g_sn=?1 and ck_sn=?2 and gl_kdrq>=?3 order by gl_kdrq,id");
    walk.bind(1, p.goods);
    walk.bind(2, p.warehouse);
    walk.bind(3, from);
    Stmt upd("update jxc_goodslist set gl_pjjj=?1,gl_sqsl=?2,gl_sqje=?3,gl_kc=?4,gl_kczje=?5 where id=?6");
    int n = 0;
    while (walk.step()) {
        ++n;
        const double s = walk.num(2), price = walk.num(3);
        const KindRule rule = recalcRule(walk.text(1), s);
        const double Q0 = Q, V0 = V;
        double B = 0;
        if (rule.sign > 0) {
            double W = V, S = s, A = s * price;
            B = Q;
            if ((s > 0 && Q < 0) || (s < 0 && Q > 0)) {
                B = std::fabs(B);
                W = std::fabs(W);
                S = std::fabs(S);
                A = std::fabs(A);
            }
            Q = ledger::round6(Q + s);
            B += S;
            W += A;
            if (rule.average && Q != 0 && B != 0) {
                Q = roundTo(Q, qd);
                if (Q != 0)
                    P = std::fabs(W / B);
            }
        } else if (rule.sign < 0) {
            Q = ledger::round6(Q - s);
        }
        if (rule.zeroRule && Q == 0 && B != 0)
            P = price;
        P = roundTo(P, ad);
        V = Q == 0 ? 0 : roundTo(P * Q, nd);
        if (walk.int64(9) == 0 && walk.num(6) == P && walk.num(4) == Q0 && walk.num(5) == V0 && walk.num(7) == Q &&
            walk.num(8) == V)
            continue;
        upd.bind(1, P);
        upd.bind(2, Q0);
        upd.bind(3, V0);
        upd.bind(4, Q);
        upd.bind(5, V);
        upd.bind(6, walk.int64(0));
        upd.step();
        upd.reset();
    }
    *lastCost = P;
    return n;
}

void refreshGoodsAverages(const QSet<QString>& goods)
{
    for (const QString& g : goods) {
        const QString avg = ledger::goodsAverage(g);
        if (avg == QLatin1String("-1"))
            continue;
        Stmt upd("update jxc_goods set g_pjjj=?1 where g_sn=?2");
        upd.bind(1, avg.toDouble());
        upd.bind(2, g);
        upd.step();
    }
}

}  // namespace

KindRule recalcRule(const QString& flag, double qty)
{
    static const QSet<QString> averaged = {"cj", "ct", "sc", "st", "pd", "jg", "kb", "ws"};
    static const QSet<QString> whenIn = {"db", "bh", "cf"};
    static const QSet<QString> plain = {"bs", "by", "pl", "bf", "wp", "wt", "hh"};
    static const QSet<QString> out = {"xs", "xt", "ly", "lt", "dh", "jh"};
    const QString f = flag.toLower();
    if (averaged.contains(f))
        return {1, true, true};
    if (f == QLatin1String("qc"))
        return {1, true, false};
    if (whenIn.contains(f))
        return {1, qty > 0, qty > 0};
    if (plain.contains(f))
        return {1, false, false};
    if (out.contains(f))
        return {-1, false, false};
    return {};
}

RunResult recalcLedger(const QString& fromDate, const QString& warehouse, const Progress& progress)
{
    RunResult r;
    db::Transaction t(accountDb());
    try {
        // Carry-over and synchronisation rows of older versions, only those
        // the run rewrites anyway: rows before the date are never touched.
        {
            Stmt del("delete from jxc_goodslist where (ghs_name='期初结转' or ghs_name='库存同步') and gl_flag='qc' "
                     "and gl_kdrq>=?1 and (?2='-1' or ck_sn=?2)");
            del.bind(1, fromDate);
            del.bind(2, warehouse);
            del.step();
        }
        foldDuplicateStockRows(warehouse);

        QVector<Pair> pairs;
        {
            Stmt s("select id,g_sn,ck_sn from jxc_kcsp where g_sn<>'00000000' and (?1='-1' or ck_sn=?1) "
                   "order by ck_sn,g_sn");
            s.bind(1, warehouse);
            while (s.step())
                pairs.append({s.int64(0), s.text(1), s.text(2)});
        }
        QSet<QString> goods;
        tell(progress, 0, pairs.size());
        for (const Pair& p : pairs) {
            double cost = 0;
            r.rows += walkPair(p, fromDate, &cost);
            Stmt upd("update jxc_kcsp set kc_cbj=?1 where id=?2");
            upd.bind(1, cost);
            upd.bind(2, p.stockId);
            upd.step();
            goods.insert(p.goods);
            tell(progress, ++r.pairs, pairs.size());
        }
        refreshGoodsAverages(goods);

        // the goods totals of the goods kept in the warehouse (all goods
        // when every warehouse was recalculated)
        {
            Stmt tot("update jxc_goods set g_kc=(select round(total(k.kc_sl),6) from jxc_kcsp k where "
                     "k.g_sn=jxc_goods.g_sn) where ?1='-1' or g_sn in (select g_sn from jxc_kcsp where ck_sn=?1)");
            tot.bind(1, warehouse);
            tot.step();
        }
        // sold quantities of the warehouse's stock rows that have sales rows
        {
            Stmt sold("update jxc_kcsp set kc_xssl=(select round(total(l.gl_sl),6) from jxc_goodslist l where "
                      "l.g_sn=jxc_kcsp.g_sn and l.ck_sn=jxc_kcsp.ck_sn and l.gl_flag in ('xs','xt')) "
                      "where (?1='-1' or ck_sn=?1) and kc_xssl is not null and kc_xssl<>'' and exists (select 1 "
                      "from jxc_goodslist l where l.g_sn=jxc_kcsp.g_sn and l.ck_sn=jxc_kcsp.ck_sn and "
                      "l.gl_flag in ('xs','xt'))");
            sold.bind(1, warehouse);
            sold.step();
        }
        t.commit();
    } catch (const Cancelled&) {
        r.cancelled = true;
    }
    return r;
}

QString setAverageCost(const QString& goods, const QString& warehouse, double cost)
{
    if (cost < 0)
        return QStringLiteral("商品均价不能为负数！");
    const int nd = totalDecimals();
    db::Transaction t(accountDb());
    auto lastRow = [&](const QString& w) {
        Stmt last("select id from jxc_goodslist where g_sn=?1 and ck_sn=?2 order by gl_kdrq desc,id desc limit 1");
        last.bind(1, goods);
        last.bind(2, w);
        if (!last.step())
            return;
        const qint64 id = last.int64(0);
        accountDb().execNative(QStringLiteral("update jxc_goodslist set gl_pjjj=:c,gl_kczje=") +
                                   sqlRound(QStringLiteral("coalesce(gl_kc,0)*:c"), nd) + QStringLiteral(" where id=:id"),
                               db::Params::of({{QStringLiteral("c"), cost}, {QStringLiteral("id"), id}}));
    };
    if (warehouse != QLatin1String("-1")) {
        accountDb().execNative(QStringLiteral("update jxc_kcsp set kc_cbj=:c where g_sn=:g and ck_sn=:w"),
                               db::Params::of({{QStringLiteral("c"), cost}, {QStringLiteral("g"), goods},
                                               {QStringLiteral("w"), warehouse}}));
        lastRow(warehouse);
        const QString avg = ledger::goodsAverage(goods);
        if (avg != QLatin1String("-1") && avg.toDouble() != 0)
            accountDb().execNative(QStringLiteral("update jxc_goods set g_pjjj=:a,g_cbj=:a where g_sn=:g"),
                                   db::Params::of({{QStringLiteral("a"), avg.toDouble()}, {QStringLiteral("g"), goods}}));
    } else {
        const db::Params p = db::Params::of({{QStringLiteral("c"), cost}, {QStringLiteral("g"), goods}});
        accountDb().execNative(QStringLiteral("update jxc_kcsp set kc_cbj=:c where g_sn=:g"), p);
        accountDb().execNative(QStringLiteral("update jxc_goods set g_pjjj=:c,g_cbj=:c where g_sn=:g"), p);
        const db::Result ws = accountDb().queryNative(QStringLiteral("select ck_sn from jxc_ckxx order by ck_sn"));
        for (const auto& row : ws.rows)
            lastRow(row.value(0).toString());
    }
    t.commit();
    return {};
}

namespace {

struct PriceRow {
    qint64 id;
    QString flag, number, date;
    double price, cost, average;
};

// The source document's line of the goods takes the price; a requisition's
// head total follows its lines.
void rewriteLine(const QString& flag, const QString& number, const QString& goods, double c)
{
    const DocKindDef* def = dockinds::byFlag(flag);
    if (!def || def->lineTable.isEmpty())
        return;
    const bool sale = flag == QLatin1String("xs") || flag == QLatin1String("xt");
    const QString price = sale ? def->lineCost : def->linePrice;
    const QString amount = sale ? def->lineTotalCost : def->lineAmount;
    if (price.isEmpty() || amount.isEmpty() || def->lineQty.isEmpty())
        return;
    const db::Params p = db::Params::of({{QStringLiteral("c"), c}, {QStringLiteral("g"), goods},
                                         {QStringLiteral("n"), number}});
    accountDb().execNative(QStringLiteral("update %1 set %2=:c,%3=%4 where g_sn=:g and gl_djh=:n")
                               .arg(def->lineTable, price, amount,
                                    sqlRound(QStringLiteral("coalesce(%1,0)*:c").arg(def->lineQty), totalDecimals())),
                           p);
    if (flag == QLatin1String("ly") || flag == QLatin1String("lt"))
        accountDb().execNative(QStringLiteral("update %1 set %2=(select round(total(%3),6) from %4 where gl_djh=:n) "
                                              "where gl_djh=:n")
                                   .arg(def->headTable, def->headDue, def->lineAmount, def->lineTable),
                               db::Params::of({{QStringLiteral("n"), number}}));
}

}  // namespace

RunResult repriceOutbound(const QString& fromDate, const QString& warehouse, bool rewriteDocuments,
                          const Progress& progress)
{
    RunResult r;
    const int ad = amountDecimals;
    const int nd = totalDecimals();
    db::Transaction t(accountDb());
    try {
        QVector<Pair> pairs;
        {
            Stmt s("select distinct g_sn,ck_sn from jxc_goodslist where gl_kdrq>=?1 and (?2='-1' or ck_sn=?2) and "
                   "g_sn<>'00000000' and lower(gl_flag) in ('bs','by','pl','wp','wt','hh','xt','lt','xs','ly','dh','jh') "
                   "order by g_sn,ck_sn");
            s.bind(1, fromDate);
            s.bind(2, warehouse);
            while (s.step())
                pairs.append({0, s.text(0), s.text(1)});
        }
        tell(progress, 0, pairs.size());
        for (const Pair& p : pairs) {
            QVector<PriceRow> rows;
            {
                Stmt s("select id,lower(gl_flag),gl_djh,gl_kdrq,gl_dj,gl_cbj,gl_pjjj from jxc_goodslist where g_sn=?1 "
                       "and ck_sn=?2 and gl_kdrq>=?3 and lower(gl_flag) in "
                       "('bs','by','pl','wp','wt','hh','xt','lt','xs','ly','dh','jh') order by gl_kdrq,id");
                s.bind(1, p.goods);
                s.bind(2, p.warehouse);
                s.bind(3, fromDate);
                while (s.step())
                    rows.append({s.int64(0), s.text(1), s.text(2), s.text(3), s.num(4), s.num(5), s.num(6)});
            }
            for (const PriceRow& row : rows) {
                ++r.rows;
                // the cost reads the averages of earlier rows, which this
                // walk may just have filled
                const double c = roundTo(getCostPriceAtLine(p.goods, p.warehouse, row.date, QString::number(row.id)), ad);
                const bool sale = row.flag == QLatin1String("xs") || row.flag == QLatin1String("xt");
                const double stored = roundTo(sale ? row.cost : row.price, ad);
                const db::Params cp = db::Params::of({{QStringLiteral("c"), c}, {QStringLiteral("id"), row.id}});
                if (stored != c) {
                    if (sale)
                        accountDb().execNative(
                            QStringLiteral("update jxc_goodslist set gl_cbj=:c,gl_zcb=") +
                                sqlRound(QStringLiteral("coalesce(gl_sl,0)*:c"), nd) + QStringLiteral(",gl_lr=") +
                                sqlRound(QStringLiteral("coalesce(gl_zje,0)-coalesce(gl_sl,0)*:c"), nd) +
                                QStringLiteral(" where id=:id"),
                            cp);
                    else
                        accountDb().execNative(QStringLiteral("update jxc_goodslist set gl_dj=:c,gl_zje=") +
                                                   sqlRound(QStringLiteral("coalesce(gl_sl,0)*:c"), nd) +
                                                   QStringLiteral(" where id=:id"),
                                               cp);
                } else if (row.average == 0) {
                    accountDb().execNative(QStringLiteral("update jxc_goodslist set gl_pjjj=:c,gl_kczje=") +
                                               sqlRound(QStringLiteral("coalesce(gl_kc,0)*:c"), nd) +
                                               QStringLiteral(" where id=:id"),
                                           cp);
                }
                if (rewriteDocuments)
                    rewriteLine(row.flag, row.number, p.goods, c);
            }
            tell(progress, ++r.pairs, pairs.size());
        }
        t.commit();
    } catch (const Cancelled&) {
        r.cancelled = true;
    }
    return r;
}

}  // namespace ledgertools
