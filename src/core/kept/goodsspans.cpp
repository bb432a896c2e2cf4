#include "core/kept/goodsspans.h"

#include "core/datamodule.h"
#include "core/kept/declarations.h"
#include "core/preparedstmt.h"
#include "core/stockledger.h"
#include "core/kept/stockmonths.h"
#include "core/textutil.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <map>

namespace goodsspans {

namespace {

const char* const kFigures[] = {"kc", "kczje"};

// A goods' month of the month row (alias) and the month before it.
QString spanOf(const QString& row)
{
    return QStringLiteral("g_sn=%1.g_sn and gs_month=%1.sm_month").arg(row);
}
QString monthBefore(const QString& row)
{
    return QStringLiteral("(select max(x.gs_month) from jxc_goodsspan x where x.g_sn=%1.g_sn and "
                          "x.gs_month<%1.sm_month)")
        .arg(row);
}

// The goods' stock at its month (aliases' expressions): each stock-holding
// pair's running figure at its last month up to it. Read when a goods
// month comes, goes or moves between sums, not kept with it: the months
// are not written at every posting.
QString goodsStock(const QString& goods, const QString& month, const char* figure)
{
    return QStringLiteral("(select round(total(x.sm_%3),6) from jxc_stockmonth x where x.g_sn=%1 and x.sm_nowh=0 "
                          "and x.g_sn<>'00000000' and x.sm_month=(select max(y.sm_month) from jxc_stockmonth y "
                          "where y.g_sn=x.g_sn and y.ck_sn=x.ck_sn and y.sm_nowh=0 and y.sm_month<=%2))")
        .arg(goods, month, QLatin1String(figure));
}

// The goods' stock from the row's month up to its pair's next month
// changes by the row's change, sign given: in the sums of the goods
// months there.
QString stockMoves(const QString& row, const QString& sign, const QStringList& changes)
{
    return QStringLiteral("insert into jxc_goodsspansum (gs_month,gs_next,gs_goods,gs_stock,gs_kc,gs_kczje) select "
                          "gs_month,gs_next,0,0,%1(%2),%1(%3) from jxc_goodsspan where %4 and g_sn=%5.g_sn and "
                          "gs_month>=%5.sm_month and gs_month<coalesce(%6,'~') on conflict (gs_month,gs_next) do "
                          "update set gs_kc=round(gs_kc+excluded.gs_kc,6),gs_kczje=round(gs_kczje+"
                          "excluded.gs_kczje,6);")
        .arg(sign, changes[0], changes[1], stockmonths::holdsStock(row), row, stockmonths::pairNextMonth(row));
}

// The sums of a goods month (alias) added or taken back, sign given.
QString sumOf(const QString& span, const QString& sign)
{
    const QString kc = goodsStock(span + QStringLiteral(".g_sn"), span + QStringLiteral(".gs_month"), "kc");
    const QString kczje = goodsStock(span + QStringLiteral(".g_sn"), span + QStringLiteral(".gs_month"), "kczje");
    if (sign == QLatin1String("+"))
        return QStringLiteral("insert into jxc_goodsspansum (gs_month,gs_next,gs_goods,gs_stock,gs_kc,gs_kczje) "
                              "values (%1.gs_month,%1.gs_next,1,%1.gs_stock,%2,%3) on conflict (gs_month,gs_next) do "
                              "update set gs_goods=gs_goods+1,gs_stock=gs_stock+excluded.gs_stock,gs_kc=round(gs_kc+"
                              "excluded.gs_kc,6),gs_kczje=round(gs_kczje+excluded.gs_kczje,6);")
            .arg(span, kc, kczje);
    // a sum of no goods months goes, as a fill makes none
    return QStringLiteral("update jxc_goodsspansum set gs_goods=gs_goods-1,gs_stock=gs_stock-%1.gs_stock,"
                          "gs_kc=round(gs_kc-%2,6),gs_kczje=round(gs_kczje-%3,6) where gs_month=%1.gs_month and "
                          "gs_next=%1.gs_next;"
                          "delete from jxc_goodsspansum where gs_month=%1.gs_month and gs_next=%1.gs_next and "
                          "gs_goods<=0;")
        .arg(span, kc, kczje);
}

// A pair's month row's share in its warehouse's sums: the pair, whether
// it holds stock, and its running figures.
QString pairShare(const QString& row, const QString& month, const QString& next, const QString& sign,
                  const QString& figuresOf)
{
    const QString stock = stockmonths::holdsStock(row);
    if (sign == QLatin1String("+"))
        return QStringLiteral("insert into jxc_goodsspanwh (ck_sn,gs_month,gs_next,gs_pairs,gs_stock,gs_kc,gs_kczje) "
                              "select %1.ck_sn,%2,%3,1,%4,case when %4 then coalesce(f.sm_kc,0) else 0 end,case "
                              "when %4 then coalesce(f.sm_kczje,0) else 0 end from %5 f where %1.sm_nowh=0 on "
                              "conflict (ck_sn,gs_month,gs_next) do update set gs_pairs=gs_pairs+1,"
                              "gs_stock=gs_stock+excluded.gs_stock,gs_kc=round(gs_kc+excluded.gs_kc,6),"
                              "gs_kczje=round(gs_kczje+excluded.gs_kczje,6);")
            .arg(row, month, next, stock, figuresOf);
    // a warehouse's span of no pairs goes, as a fill makes none
    return QStringLiteral("update jxc_goodsspanwh set gs_pairs=gs_pairs-1,gs_stock=gs_stock-(%4),gs_kc=round(gs_kc-"
                          "(select case when %4 then coalesce(f.sm_kc,0) else 0 end from %5 f),6),gs_kczje="
                          "round(gs_kczje-(select case when %4 then coalesce(f.sm_kczje,0) else 0 end from %5 f),6) "
                          "where %1.sm_nowh=0 and ck_sn=%1.ck_sn and gs_month=%2 and gs_next=%3;"
                          "delete from jxc_goodsspanwh where %1.sm_nowh=0 and ck_sn=%1.ck_sn and gs_month=%2 and "
                          "gs_next=%3 and gs_pairs<=0;")
        .arg(row, month, next, stock, figuresOf);
}

// A pair's month before a row's, NULL without one; and the row's pair's
// next month, '~' without one.
QString pairMonthBefore(const QString& row)
{
    return QStringLiteral("(select x.sm_month from jxc_stockmonth x where x.g_sn=%1.g_sn and x.ck_sn=%1.ck_sn and "
                          "x.sm_nowh=0 and x.sm_month<%1.sm_month order by x.sm_month desc limit 1)")
        .arg(row);
}

// The pair's month row of a month (a one-row table for pairShare).
QString pairRowAt(const QString& row, const QString& month)
{
    return QStringLiteral("(select * from jxc_stockmonth where g_sn=%1.g_sn and ck_sn=%1.ck_sn and sm_nowh=0 and "
                          "sm_month=%2)")
        .arg(row, month);
}

// The pair sums' triggers: a month row of a pair stands from its month to
// the pair's next; a new one splits its month before's span, a row gone
// joins its neighbours', a changed running figure moves within its span.
QStringList pairTriggers()
{
    const QString next = QStringLiteral("coalesce(%1,'~')");
    const QString nNext = next.arg(stockmonths::pairNextMonth(QStringLiteral("new")));
    const QString oNext = next.arg(stockmonths::pairNextMonth(QStringLiteral("old")));
    const QString nBefore = pairMonthBefore(QStringLiteral("new")), oBefore = pairMonthBefore(QStringLiteral("old"));
    const QString n = QStringLiteral("new"), o = QStringLiteral("old");
    const QString nBeforeRow = pairRowAt(n, nBefore), oBeforeRow = pairRowAt(o, oBefore);
    const QString insert = pairShare(n, nBefore, nNext, QStringLiteral("-"), nBeforeRow) +
                           pairShare(n, nBefore, QStringLiteral("new.sm_month"), QStringLiteral("+"), nBeforeRow) +
                           pairShare(n, QStringLiteral("new.sm_month"), nNext, QStringLiteral("+"),
                                     QStringLiteral("(select new.sm_kc as sm_kc,new.sm_kczje as sm_kczje)"));
    const QString remove = pairShare(o, QStringLiteral("old.sm_month"), oNext, QStringLiteral("-"),
                                     QStringLiteral("(select old.sm_kc as sm_kc,old.sm_kczje as sm_kczje)")) +
                           pairShare(o, oBefore, QStringLiteral("old.sm_month"), QStringLiteral("-"), oBeforeRow) +
                           pairShare(o, oBefore, oNext, QStringLiteral("+"), oBeforeRow);
    // a changed running figure: the difference, in place
    QStringList sets;
    for (const char* f : kFigures)
        sets << QStringLiteral("gs_%1=round(gs_%1+(case when %2 then coalesce(new.sm_%1,0)-coalesce(old.sm_%1,0) else "
                               "0 end),6)")
                    .arg(QLatin1String(f), stockmonths::holdsStock(n));
    const QString update = QStringLiteral("update jxc_goodsspanwh set %1 where ck_sn=new.ck_sn and "
                                          "gs_month=new.sm_month and gs_next=%2;")
                               .arg(sets.join(QLatin1Char(',')), nNext);
    return {
        QStringLiteral("create trigger jxc_goodsspan_pairins after insert on jxc_stockmonth when new.sm_nowh=0 begin "
                       "%1 end")
            .arg(insert),
        QStringLiteral("create trigger jxc_goodsspan_pairdel after delete on jxc_stockmonth when old.sm_nowh=0 begin "
                       "%1 end")
            .arg(remove),
        QStringLiteral("create trigger jxc_goodsspan_pairupd after update of sm_kc,sm_kczje on jxc_stockmonth when "
                       "new.sm_nowh=0 and (old.sm_kc is not new.sm_kc or old.sm_kczje is not new.sm_kczje) begin %1 "
                       "end")
            .arg(update),
    };
}

QStringList triggers()
{
    const QString n = QStringLiteral("new"), o = QStringLiteral("old");
    // A month row new to its goods' month: the row's change moves the
    // stock of the goods months it stands in, then the goods month is made
    // (its next the goods' next; holding stock when the month before did),
    // and the month before pointed at it.
    const QString insert =
        stockMoves(n, QStringLiteral("+"),
                   {stockmonths::pairChange(n, kFigures[0]), stockmonths::pairChange(n, kFigures[1])}) +
        QStringLiteral("insert into jxc_goodsspan (g_sn,gs_month,gs_next,gs_stock) select new.g_sn,"
                       "new.sm_month,coalesce((select min(x.gs_month) from jxc_goodsspan x where x.g_sn=new.g_sn and "
                       "x.gs_month>new.sm_month),'~'),coalesce((select p.gs_stock from jxc_goodsspan p where "
                       "p.g_sn=new.g_sn and p.gs_month<new.sm_month order by p.gs_month desc limit 1),0) where not "
                       "exists (select 1 from jxc_goodsspan where %1);"
                       "update jxc_goodsspan set gs_next=new.sm_month where g_sn=new.g_sn and gs_month=%2 and "
                       "gs_next>new.sm_month;"
                       "update jxc_goodsspan set gs_stock=1 where %3 and g_sn=new.g_sn and gs_month>=new.sm_month "
                       "and gs_stock=0;")
            .arg(spanOf(n), monthBefore(n), stockmonths::holdsStock(n));
    // A month row gone: its change taken back, and its goods month gone
    // with its last row, the month before pointed past it.
    const QString remove =
        stockMoves(o, QStringLiteral("-"),
                   {stockmonths::pairChange(o, kFigures[0]), stockmonths::pairChange(o, kFigures[1])}) +
        QStringLiteral("update jxc_goodsspan set gs_next=(select y.gs_next from jxc_goodsspan y where y.g_sn=old.g_sn "
                       "and y.gs_month=old.sm_month) where g_sn=old.g_sn and gs_month=%2 and %4;"
                       "delete from jxc_goodsspan where %1 and %4;"
                       "update jxc_goodsspan set gs_stock=exists (select 1 from jxc_stockmonth x where "
                       "x.g_sn=jxc_goodsspan.g_sn and x.sm_nowh=0 and x.sm_month<=jxc_goodsspan.gs_month) where %3 "
                       "and g_sn=old.g_sn and gs_month>=old.sm_month and gs_stock=1;")
            .arg(spanOf(o), monthBefore(o), stockmonths::holdsStock(o),
                 QStringLiteral("not exists (select 1 from jxc_stockmonth x where x.g_sn=old.g_sn and "
                                "x.sm_month=old.sm_month)"));
    QStringList moved;
    for (const char* f : kFigures)
        moved << QStringLiteral("coalesce(new.sm_%1,0)-coalesce(old.sm_%1,0)").arg(QLatin1String(f));
    const QString spanChanged = QStringLiteral("old.gs_next is not new.gs_next or old.gs_stock is not new.gs_stock");
    return QStringList{
        QStringLiteral("create trigger jxc_goodsspan_ins after insert on jxc_stockmonth begin %1 end").arg(insert),
        QStringLiteral("create trigger jxc_goodsspan_del after delete on jxc_stockmonth begin %1 end").arg(remove),
        QStringLiteral("create trigger jxc_goodsspan_upd after update of sm_kc,sm_kczje on jxc_stockmonth when "
                       "old.sm_kc is not new.sm_kc or old.sm_kczje is not new.sm_kczje begin %1 end")
            .arg(stockMoves(n, QStringLiteral("+"), moved)),
        QStringLiteral("create trigger jxc_goodsspan_sumins after insert on jxc_goodsspan begin %1 end")
            .arg(sumOf(n, QStringLiteral("+"))),
        QStringLiteral("create trigger jxc_goodsspan_sumdel after delete on jxc_goodsspan begin %1 end")
            .arg(sumOf(o, QStringLiteral("-"))),
        QStringLiteral("create trigger jxc_goodsspan_sumupd after update of gs_next,gs_stock on jxc_goodsspan when %1 "
                       "begin %2 %3 end")
            .arg(spanChanged, sumOf(o, QStringLiteral("-")), sumOf(n, QStringLiteral("+"))),
    } + pairTriggers();
}

// One goods' month rows at a time in key order: each pair's change at its
// months added into the goods' months, whose stock is then the running sum
// of the changes; the sums gathered here, a few hundred.
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    const qint64 goodsCount = c.queryNative(QStringLiteral("select count(*) from jxc_goods")).rows.value(0).value(0)
                                  .toLongLong();
    struct Month {
        bool holds = false;   // a stock-holding row
        double change[2] = {};
    };
    std::map<QByteArray, Month> months;
    QHash<QByteArray, std::array<double, 4>> sums;   // month + '\0' + next -> goods, stock, kc, kczje
    struct PairSum {
        QString warehouse;
        qint64 pairs = 0, stock = 0;
        double figures[2] = {};
    };
    QHash<QByteArray, PairSum> pairSums;   // warehouse + '\0' + month + '\0' + next
    PreparedStmt span("insert into jxc_goodsspan (g_sn,gs_month,gs_next,gs_stock) values (?1,?2,?3,?4)");
    const auto endGoods = [&](const QString& goods) {
        double stock[2] = {};
        bool holds = false;
        for (auto it = months.cbegin(); it != months.cend(); ++it) {
            const auto next = std::next(it);
            const QByteArray after = next == months.cend() ? QByteArray(noNext()) : next->first;
            for (int i = 0; i < 2; ++i)
                stock[i] = ledger::round6(stock[i] + it->second.change[i]);
            holds = holds || it->second.holds;
            span.bind(1, goods);
            span.bind(2, QString::fromUtf8(it->first));
            span.bind(3, QString::fromUtf8(after));
            span.bind(4, qint64(holds ? 1 : 0));
            span.step();
            span.reset();
            std::array<double, 4>& s = sums[it->first + '\0' + after];
            s[0] += 1;
            s[1] += holds ? 1 : 0;
            s[2] += stock[0];
            s[3] += stock[1];
        }
        months.clear();
    };
    {
        PreparedStmt rows("select g_sn,ck_sn,sm_nowh,sm_month,sm_kc,sm_kczje from jxc_stockmonth order by g_sn,ck_sn,"
                          "sm_nowh,sm_month");
        QByteArray goodsKey, pairKey, key;
        QString goods;
        double last[2] = {};
        qint64 done = 0;
        // the pair whose month row stands until its next
        struct Standing {
            bool open = false, stock = false;
            QByteArray key, month;
            QString warehouse;
            double figures[2] = {};
        } standing;
        const auto stands = [&](const QByteArray& next) {
            if (!standing.open)
                return;
            PairSum& w = pairSums[standing.key + '\0' + standing.month + '\0' + next];
            w.warehouse = standing.warehouse;
            w.pairs += 1;
            if (standing.stock) {
                w.stock += 1;
                w.figures[0] += standing.figures[0];
                w.figures[1] += standing.figures[1];
            }
        };
        while (rows.step()) {
            foldInto(key, rows.rawText(0), rows.bytes(0));
            if (key != goodsKey) {
                if (!goodsKey.isNull())
                    endGoods(goods);
                stands(noNext());
                standing.open = false;
                goodsKey = key;
                goods = rows.text(0);
                pairKey.clear();
                if (progress && ++done % 2048 == 0)
                    progress(int(std::min(done, goodsCount)), int(std::max<qint64>(goodsCount, 1)));
            }
            const QByteArray month(reinterpret_cast<const char*>(rows.rawText(3)), rows.bytes(3));
            Month& m = months[month];   // every month with a row, of any warehouse or none
            if (rows.int64(2) != 0)
                continue;
            QByteArray pair;
            foldInto(pair, rows.rawText(1), rows.bytes(1));
            stands(standing.open && standing.key == pair ? month : QByteArray(noNext()));
            if (!standing.open || standing.key != pair)
                standing = {true, key != "00000000", pair, {}, rows.text(1), {}};
            standing.month = month;
            standing.figures[0] = rows.num(4);
            standing.figures[1] = rows.num(5);
            if (key == "00000000")
                continue;
            m.holds = true;
            if (pair != pairKey) {
                pairKey = pair;
                last[0] = last[1] = 0;
            }
            for (int i = 0; i < 2; ++i) {
                const double v = rows.num(4 + i);
                m.change[i] += v - last[i];
                last[i] = v;
            }
        }
        if (!goodsKey.isNull())
            endGoods(goods);
        stands(noNext());
    }
    PreparedStmt pairSum("insert into jxc_goodsspanwh (ck_sn,gs_month,gs_next,gs_pairs,gs_stock,gs_kc,gs_kczje) "
                         "values (?1,?2,?3,?4,?5,?6,?7)");
    for (auto it = pairSums.cbegin(); it != pairSums.cend(); ++it) {
        const QList<QByteArray> parts = it.key().split('\0');
        pairSum.bind(1, it->warehouse);
        pairSum.bind(2, QString::fromUtf8(parts.value(1)));
        pairSum.bind(3, QString::fromUtf8(parts.value(2)));
        pairSum.bind(4, qint64(it->pairs));
        pairSum.bind(5, qint64(it->stock));
        pairSum.bind(6, ledger::round6(it->figures[0]));
        pairSum.bind(7, ledger::round6(it->figures[1]));
        pairSum.step();
        pairSum.reset();
    }
    PreparedStmt sum("insert into jxc_goodsspansum (gs_month,gs_next,gs_goods,gs_stock,gs_kc,gs_kczje) values "
                     "(?1,?2,?3,?4,?5,?6)");
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const qsizetype cut = it.key().indexOf('\0');
        sum.bind(1, QString::fromUtf8(it.key().left(cut)));
        sum.bind(2, QString::fromUtf8(it.key().mid(cut + 1)));
        sum.bind(3, qint64((*it)[0]));
        sum.bind(4, qint64((*it)[1]));
        sum.bind(5, ledger::round6((*it)[2]));
        sum.bind(6, ledger::round6((*it)[3]));
        sum.step();
        sum.reset();
    }
    if (progress)
        progress(int(goodsCount), int(std::max<qint64>(goodsCount, 1)));
}

}  // namespace

// Kept by triggers on the month figures and on the goods' months.
const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_goodsspan"),
        .create = {QStringLiteral("create table jxc_goodsspan (g_sn text collate nocase not null,gs_month text not "
                                  "null,gs_next text not null,gs_stock int not null,primary key (g_sn,gs_month)) "
                                  "without rowid"),
                   QStringLiteral("create table jxc_goodsspansum (gs_month text not null,gs_next text not null,gs_goods "
                                  "int not null,gs_stock int not null,gs_kc real not null,gs_kczje real not null,"
                                  "primary key (gs_month,gs_next)) without rowid"),
                   QStringLiteral("create table jxc_goodsspanwh (ck_sn text collate nocase not null,gs_month text not "
                                  "null,gs_next text not null,gs_pairs int not null,gs_stock int not null,gs_kc real "
                                  "not null,gs_kczje real not null,primary key (ck_sn,gs_month,gs_next)) without "
                                  "rowid")},
        .from = {QStringLiteral("jxc_stockmonth")},
        .triggers = triggers(),
        .fill = fill,
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_goodsspan"));
}

}  // namespace goodsspans
