#include "core/kept/warehousemonths.h"

#include "core/kept/declarations.h"
#include "core/kept/stockmonths.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace warehousemonths {

namespace {

// The month figures' sums, added up as they are.
const char* const kSums[] = {"rksl", "rkje", "rkcb", "cksl", "ckje", "ckcb"};
// The running figures whose changes are kept.
const char* const kBalances[] = {"kc", "kczje"};

// The shares of the noted pairs' month rows from their month (keys
// goods, warehouse or NULL, month) in their warehouse's months: the sums,
// and each stock-holding row's change against its pair's month before.
QString shares()
{
    QStringList sums;
    for (const char* s : kSums)
        sums << QStringLiteral("total(coalesce(a.sm_%1,0))").arg(QLatin1String(s));
    for (const char* b : kBalances)
        sums << QStringLiteral("total(%1)").arg(stockmonths::pairChange(QStringLiteral("a"), b));
    return QStringLiteral("select a.ck_sn,a.sm_nowh,a.sm_month,count(*),%1 from keep_keys(:keys) k cross join "
                          "jxc_stockmonth a where a.g_sn=k.k1 and a.ck_sn=coalesce(k.k2,'') and "
                          "a.sm_nowh=(k.k2 is null) and a.sm_month>=k.k3 group by 1,2,3")
        .arg(sums.join(QLatin1Char(',')));
}

// The sums' and balances' columns, each name after a prefix ("wm_", "sm_").
QStringList figures(const QString& prefix)
{
    QStringList c;
    for (const char* s : kSums)
        c << prefix + QLatin1String(s);
    for (const char* b : kBalances)
        c << prefix + QLatin1String(b);
    return c;
}

QStringList columns()
{
    return QStringList{QStringLiteral("ck_sn"), QStringLiteral("wm_nowh"), QStringLiteral("wm_month"),
                       QStringLiteral("wm_rows")} +
           figures(QStringLiteral("wm_"));
}

// A warehouse's month as the month rows add up into it.
struct WarehouseMonth {
    keptfigures::HeldValue warehouse;   // as its first row writes it
    qint64 nowh = 0;
    QByteArray month;
    qint64 rows = 0;
    double sums[std::size(kSums) + std::size(kBalances)] = {};
};

// The month rows in key order, pair after pair, each stock-holding row's
// change against its pair's month before added into its warehouse's month
// in that order, as the shares add them up (a row upserted into the
// warehouse's month for every month row took seconds).
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    if (progress)
        progress(0, 1);
    const QStringList read = QStringList{QStringLiteral("g_sn"), QStringLiteral("ck_sn"), QStringLiteral("sm_nowh"),
                                         QStringLiteral("sm_month")} +
                             figures(QStringLiteral("sm_"));
    PreparedStmt rows(QStringLiteral("select %1 from jxc_stockmonth order by g_sn,ck_sn,sm_nowh,sm_month")
                          .arg(read.join(QLatin1Char(',')))
                          .toUtf8(),
                      c);
    constexpr int kFirstSum = 4, kFirstBalance = kFirstSum + int(std::size(kSums));
    std::map<QByteArray, WarehouseMonth> months;
    QByteArray pair, previousPair, key;
    double before[std::size(kBalances)] = {};   // the pair's month before, 0 at its first
    while (rows.step()) {
        // a pair: goods and warehouse as the table compares them, and sm_nowh
        foldInto(pair, rows.rawText(0), rows.bytes(0));
        const bool money = pair == "00000000";
        pair += '\0';
        foldInto(key, rows.rawText(1), rows.bytes(1));
        pair += key;
        const qint64 nowh = rows.int64(2);
        pair += nowh ? "\0\1" : "\0\0";
        if (pair != previousPair)
            std::fill(std::begin(before), std::end(before), 0.0);
        std::swap(pair, previousPair);
        const QByteArray month(reinterpret_cast<const char*>(rows.rawText(3)), rows.bytes(3));
        key += nowh ? "\0\1\0" : "\0\0\0";
        key += month;
        double values[std::size(kSums) + std::size(kBalances)];
        for (int i = 0; i < int(std::size(kSums)); ++i)
            values[i] = rows.isNull(kFirstSum + i) ? 0.0 : rows.num(kFirstSum + i);
        const bool holds = nowh == 0 && !money;
        for (int i = 0; i < int(std::size(kBalances)); ++i) {
            const double now = rows.isNull(kFirstBalance + i) ? 0.0 : rows.num(kFirstBalance + i);
            values[std::size(kSums) + i] = holds ? now - before[i] : 0.0;
            before[i] = now;
        }
        const auto [at, first] = months.try_emplace(key);
        WarehouseMonth& m = at->second;
        if (first) {
            m.warehouse.take(rows.value(1));
            m.nowh = nowh;
            m.month = month;
            std::copy(std::begin(values), std::end(values), m.sums);
        } else {
            for (size_t i = 0; i < std::size(values); ++i)
                m.sums[i] += values[i];
        }
        ++m.rows;
    }
    QString row = QStringLiteral("?1,?2,?3,?4");
    for (qsizetype i = 4; i < columns().size(); ++i)
        row += QStringLiteral(",round(?%1,6)").arg(i + 1);
    keptfigures::RowWriter write(c, QStringLiteral("jxc_warehousemonth"), columns(), row);
    for (const auto& [k, m] : months) {
        write.bind(1, m.warehouse);
        write.bind(2, m.nowh);
        write.bind(3, m.month);
        write.bind(4, m.rows);
        for (size_t i = 0; i < std::size(m.sums); ++i)
            write.bind(5 + int(i), m.sums[i]);
        write.next();
    }
    write.finish();
    if (progress)
        progress(1, 1);
}

}  // namespace

// Kept by shares of the month figures' rows.
const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_warehousemonth"),
        .create = {QStringLiteral(
            "create table jxc_warehousemonth (ck_sn text collate nocase not null,wm_nowh int not null,wm_month text "
            "not null,wm_rksl real not null,wm_rkje real not null,wm_rkcb real not null,wm_cksl real not null,"
            "wm_ckje real not null,wm_ckcb real not null,wm_kc real not null,wm_kczje real not null,wm_rows int not "
            "null,primary key (ck_sn,wm_nowh,wm_month)) without rowid")},
        .from = {QStringLiteral("jxc_stockmonth")},
        .keysFromMonth = true,
        .sums = {{.table = QStringLiteral("jxc_warehousemonth"),
                  .columns = columns(),
                  .keyColumns = 3,
                  .touched = stockmonths::declaration().touched,
                  .shares = shares()}},
        .fill = fill,
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_warehousemonth"));
}

}  // namespace warehousemonths
