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

// The goods' stock at its month (aliases' expressions): each of its
// pairs' running figure at the pair's last month up to it, one step down
// the month figures' key for each pair of the last balances.
QString goodsStock(const QString& goods, const QString& month, const char* figure)
{
    return QStringLiteral("(select round(total((select y.sm_%3 from jxc_stockmonth y where y.g_sn=p.g_sn and "
                          "y.ck_sn=p.ck_sn and y.sm_nowh=0 and y.sm_month<=%2 order by y.sm_month desc limit 1)),6) "
                          "from jxc_stockbalance p where p.g_sn=%1 and p.g_sn<>'00000000')")
        .arg(goods, month, QLatin1String(figure));
}

// The noted keys (json_each(:keys)) with the first month whose rows a
// change from a key's month (its value at `month`) can touch, as kk.k0,
// kk.k1, ... and kk.m: the month before it of the rows meeting a
// condition (alias x, on the key's kk.kN) on a table's month column,
// whose next month it is, or the month itself. Made once, before any row
// is read.
QString keysFrom(const QString& table, const QString& column, const QString& rows, int month)
{
    QStringList values;
    for (int i = 0; i < month; ++i)
        values << QStringLiteral("k.value->>%1 as k%1").arg(i);
    QString of = rows;
    for (int i = 0; i < month; ++i)
        of.replace(QStringLiteral("kk.k%1").arg(i), QStringLiteral("(k.value->>%1)").arg(i));
    return QStringLiteral("with kk as materialized (select %1,coalesce((select max(x.%3) from %2 x where %4 and "
                          "x.%3<(k.value->>%5)),(k.value->>%5)) as m from json_each(:keys) k) ")
        .arg(values.join(QLatin1Char(',')), table, column, of)
        .arg(month);
}

// The goods' months from a noted goods and month (keys goods, month): each
// month the goods has month figures in, the next such month ('~' for
// none), whether the goods held stock by then.
QString spansOfKeys()
{
    return keysFrom(QStringLiteral("jxc_stockmonth"), QStringLiteral("sm_month"), QStringLiteral("x.g_sn=kk.k0"), 1) +
           QStringLiteral("select g_sn,gs_month,coalesce(lead(gs_month) over (partition by g_sn order by gs_month),"
                          "'~') as gs_next,gs_stock from (select a.g_sn as g_sn,a.sm_month as gs_month,exists (select "
                          "1 from jxc_stockmonth x where x.g_sn=a.g_sn and x.sm_nowh=0 and x.g_sn<>'00000000' and "
                          "x.sm_month<=a.sm_month) as gs_stock from kk cross join jxc_stockmonth a where a.g_sn=kk.k0 "
                          "and a.sm_month>=kk.m group by a.g_sn,a.sm_month)");
}

// The shares of the noted goods' months (keys goods, month) in the sums
// by month and next: one goods, whether it holds stock, its stock then.
QString goodsShares()
{
    return keysFrom(QStringLiteral("jxc_goodsspan"), QStringLiteral("gs_month"), QStringLiteral("x.g_sn=kk.k0"), 1) +
           QStringLiteral("select s.gs_month,s.gs_next,count(*),total(s.gs_stock),total(%1),total(%2) from kk cross "
                          "join jxc_goodsspan s where s.g_sn=kk.k0 and s.gs_month>=kk.m group by 1,2")
               .arg(goodsStock(QStringLiteral("s.g_sn"), QStringLiteral("s.gs_month"), "kc"),
                    goodsStock(QStringLiteral("s.g_sn"), QStringLiteral("s.gs_month"), "kczje"));
}

// The shares of the noted pairs' month rows (keys goods, warehouse,
// month) in their warehouse's sums: a row stands from its month to its
// pair's next, with whether it holds stock and its running figures.
QString pairShares()
{
    const QString holds = stockmonths::holdsStock(QStringLiteral("a"));
    return keysFrom(QStringLiteral("jxc_stockmonth"), QStringLiteral("sm_month"),
                    QStringLiteral("x.g_sn=kk.k0 and x.ck_sn=kk.k1 and x.sm_nowh=0"), 2) +
           QStringLiteral("select a.ck_sn,a.sm_month,coalesce(%1,'~'),count(*),total(%2),total(case when %2 then "
                          "coalesce(a.sm_kc,0) else 0 end),total(case when %2 then coalesce(a.sm_kczje,0) else 0 end) "
                          "from kk cross join jxc_stockmonth a where a.g_sn=kk.k0 and a.ck_sn=kk.k1 and a.sm_nowh=0 "
                          "and a.sm_month>=kk.m group by 1,2,3")
               .arg(stockmonths::pairNextMonth(QStringLiteral("a")), holds);
}

// A goods' month the notes touched.
QList<QVariantList> goodsMonth(const keptfigures::Touched& t)
{
    if (!t.ledgerOrRunning() || t.goods.isNull() || t.date.isNull())
        return {};
    return {{t.goods, stockmonths::monthOf(t.date.toString())}};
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

// The goods' months refilled from the noted goods' month on, the sums kept
// by their shares.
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
        .from = {QStringLiteral("jxc_stockmonth"), QStringLiteral("jxc_stockbalance")},
        .columns = {QStringLiteral("g_sn"), QStringLiteral("gs_month"), QStringLiteral("gs_next"),
                    QStringLiteral("gs_stock")},
        .keyColumns = 2,
        .touched = goodsMonth,
        .rowsOfKey = QStringLiteral("g_sn=:k1 and gs_month>=coalesce((select max(y.gs_month) from jxc_goodsspan y "
                                    "where y.g_sn=:k1 and y.gs_month<:k2),:k2)"),
        .fillOfKeys = spansOfKeys(),
        .keysFromMonth = true,
        .sums = {{.table = QStringLiteral("jxc_goodsspansum"),
                  .columns = {QStringLiteral("gs_month"), QStringLiteral("gs_next"), QStringLiteral("gs_goods"),
                              QStringLiteral("gs_stock"), QStringLiteral("gs_kc"), QStringLiteral("gs_kczje")},
                  .keyColumns = 2,
                  .touched = goodsMonth,
                  .shares = goodsShares()},
                 {.table = QStringLiteral("jxc_goodsspanwh"),
                  .columns = {QStringLiteral("ck_sn"), QStringLiteral("gs_month"), QStringLiteral("gs_next"),
                              QStringLiteral("gs_pairs"), QStringLiteral("gs_stock"), QStringLiteral("gs_kc"),
                              QStringLiteral("gs_kczje")},
                  .keyColumns = 3,
                  .touched = stockmonths::declaration().touched,
                  .shares = pairShares()}},
        .fill = fill,
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_goodsspan"));
}

}  // namespace goodsspans
