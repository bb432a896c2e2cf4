#include "core/kept/warehousemonths.h"

#include "core/kept/declarations.h"
#include "platform/db/connection.h"
#include "core/kept/stockmonths.h"

#include <QStringList>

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
    return QStringLiteral("select a.ck_sn,a.sm_nowh,a.sm_month,count(*),%1 from json_each(:keys) k cross join "
                          "jxc_stockmonth a where a.g_sn=(k.value->>0) and a.ck_sn=coalesce(k.value->>1,'') and "
                          "a.sm_nowh=((k.value->>1) is null) and a.sm_month>=(k.value->>2) group by 1,2,3")
        .arg(sums.join(QLatin1Char(',')));
}

QStringList columns()
{
    QStringList c{QStringLiteral("ck_sn"), QStringLiteral("wm_nowh"), QStringLiteral("wm_month"),
                  QStringLiteral("wm_rows")};
    for (const char* s : kSums)
        c << QStringLiteral("wm_%1").arg(QLatin1String(s));
    for (const char* b : kBalances)
        c << QStringLiteral("wm_%1").arg(QLatin1String(b));
    return c;
}

// Each pair's months in key order, its change at a month against the one
// before, added into its warehouse's month as it comes: grouping would sort
// every month row first.
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    if (progress)
        progress(0, 1);
    QStringList cols, adds, rounded;
    for (const char* s : kSums) {
        cols << QStringLiteral("coalesce(sm_%1,0)").arg(QLatin1String(s));
        adds << QStringLiteral("wm_%1=wm_%1+excluded.wm_%1").arg(QLatin1String(s));
        rounded << QStringLiteral("wm_%1=round(wm_%1,6)").arg(QLatin1String(s));
    }
    for (const char* b : kBalances) {
        cols << QStringLiteral("case when %1 then coalesce(sm_%2,0)-coalesce(lag(sm_%2) over w,0) else 0 end")
                    .arg(stockmonths::holdsStock(QStringLiteral("jxc_stockmonth")), QLatin1String(b));
        adds << QStringLiteral("wm_%1=wm_%1+excluded.wm_%1").arg(QLatin1String(b));
        rounded << QStringLiteral("wm_%1=round(wm_%1,6)").arg(QLatin1String(b));
    }
    adds << QStringLiteral("wm_rows=wm_rows+1");
    c.execNative(QStringLiteral("insert into jxc_warehousemonth (%3) select ck_sn,sm_nowh,sm_month,1,%1 from "
                                "jxc_stockmonth where true window w as (partition by g_sn,ck_sn,sm_nowh order by "
                                "sm_month) on conflict (ck_sn,wm_nowh,wm_month) do update set %2")
                     .arg(cols.join(QLatin1Char(',')), adds.join(QLatin1Char(',')),
                          columns().join(QLatin1Char(','))));
    c.execNative(QStringLiteral("update jxc_warehousemonth set ") + rounded.join(QLatin1Char(',')));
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
