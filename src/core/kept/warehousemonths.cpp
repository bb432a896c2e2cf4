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

QString keyOf(const QString& row)
{
    return QStringLiteral("ck_sn=%1.ck_sn and wm_nowh=%1.sm_nowh and wm_month=%1.sm_month").arg(row);
}

// The pair's next month held the row's change as its own (its month
// before was another): the change moves over, sign given.
QString nextTakes(const QString& row, const QString& sign, const QStringList& changes)
{
    QStringList sets;
    for (int i = 0; i < 2; ++i)
        sets << QStringLiteral("wm_%1=round(wm_%1%2(%3),6)").arg(QLatin1String(kBalances[i]), sign, changes[i]);
    return QStringLiteral("update jxc_warehousemonth set %1 where %2 and ck_sn=%3.ck_sn and wm_nowh=0 and "
                          "wm_month=%4;")
        .arg(sets.join(QLatin1Char(',')), stockmonths::holdsStock(row), row, stockmonths::pairNextMonth(row));
}

QStringList triggers()
{
    const QString n = QStringLiteral("new"), o = QStringLiteral("old");
    // a new month row: its sums, and its change, which its pair's next
    // month no longer makes
    QStringList cols, values, upserts;
    for (const char* s : kSums) {
        cols << QStringLiteral("wm_%1").arg(QLatin1String(s));
        values << QStringLiteral("coalesce(new.sm_%1,0)").arg(QLatin1String(s));
    }
    const QStringList added{stockmonths::pairChange(n, kBalances[0]), stockmonths::pairChange(n, kBalances[1])};
    for (int i = 0; i < 2; ++i)
        cols << QStringLiteral("wm_%1").arg(QLatin1String(kBalances[i]));
    values << added;
    for (const QString& c : cols)
        upserts << QStringLiteral("%1=round(%1+excluded.%1,6)").arg(c);
    const QString insert =
        QStringLiteral("insert into jxc_warehousemonth (ck_sn,wm_nowh,wm_month,%1) values (new.ck_sn,new.sm_nowh,"
                       "new.sm_month,%2) on conflict (ck_sn,wm_nowh,wm_month) do update set %3;")
            .arg(cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')), upserts.join(QLatin1Char(','))) +
        nextTakes(n, QStringLiteral("-"), added);

    // a month row gone: the same taken back (the row itself no longer
    // stands between its neighbours)
    const QStringList taken{stockmonths::pairChange(o, kBalances[0]), stockmonths::pairChange(o, kBalances[1])};
    QStringList minus;
    for (const char* s : kSums)
        minus << QStringLiteral("wm_%1=round(wm_%1-coalesce(old.sm_%1,0),6)").arg(QLatin1String(s));
    for (int i = 0; i < 2; ++i)
        minus << QStringLiteral("wm_%1=round(wm_%1-(%2),6)").arg(QLatin1String(kBalances[i]), taken[i]);
    // and a warehouse's month without month rows goes, as a fill makes none
    const QString remove = QStringLiteral("update jxc_warehousemonth set %1 where %2;")
                               .arg(minus.join(QLatin1Char(',')), keyOf(o)) +
                           nextTakes(o, QStringLiteral("+"), taken) +
                           QStringLiteral("delete from jxc_warehousemonth where %1 and not exists (select 1 from "
                                          "jxc_stockmonth x where x.sm_month=old.sm_month and x.ck_sn=old.ck_sn and "
                                          "x.sm_nowh=old.sm_nowh);")
                               .arg(keyOf(o));

    // figures changed in place: the differences
    QStringList diff, changed;
    for (const char* s : kSums) {
        diff << QStringLiteral("wm_%1=round(wm_%1+coalesce(new.sm_%1,0)-coalesce(old.sm_%1,0),6)")
                    .arg(QLatin1String(s));
        changed << QStringLiteral("old.sm_%1 is not new.sm_%1").arg(QLatin1String(s));
    }
    QStringList moved;
    for (const char* b : kBalances) {
        moved << QStringLiteral("case when %1 then coalesce(new.sm_%2,0)-coalesce(old.sm_%2,0) else 0 end")
                     .arg(stockmonths::holdsStock(n), QLatin1String(b));
        changed << QStringLiteral("old.sm_%1 is not new.sm_%1").arg(QLatin1String(b));
    }
    for (int i = 0; i < 2; ++i)
        diff << QStringLiteral("wm_%1=round(wm_%1+(%2),6)").arg(QLatin1String(kBalances[i]), moved[i]);
    const QString update = QStringLiteral("update jxc_warehousemonth set %1 where %2;")
                               .arg(diff.join(QLatin1Char(',')), keyOf(n));
    const QString balanceMoved =
        QStringLiteral("old.sm_kc is not new.sm_kc or old.sm_kczje is not new.sm_kczje");
    return {
        QStringLiteral("create trigger jxc_warehousemonth_ins after insert on jxc_stockmonth begin %1 end").arg(insert),
        QStringLiteral("create trigger jxc_warehousemonth_del after delete on jxc_stockmonth begin %1 end").arg(remove),
        QStringLiteral("create trigger jxc_warehousemonth_upd after update on jxc_stockmonth when %1 begin %2 end")
            .arg(changed.join(QStringLiteral(" or ")), update),
        QStringLiteral("create trigger jxc_warehousemonth_next after update of sm_kc,sm_kczje on jxc_stockmonth when "
                       "%1 begin %2 end")
            .arg(balanceMoved, nextTakes(n, QStringLiteral("-"), moved)),
    };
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
    c.execNative(QStringLiteral("insert into jxc_warehousemonth select ck_sn,sm_nowh,sm_month,%1 from jxc_stockmonth "
                                "where true window w as (partition by g_sn,ck_sn,sm_nowh order by sm_month) on "
                                "conflict (ck_sn,wm_nowh,wm_month) do update set %2")
                     .arg(cols.join(QLatin1Char(',')), adds.join(QLatin1Char(','))));
    c.execNative(QStringLiteral("update jxc_warehousemonth set ") + rounded.join(QLatin1Char(',')));
    if (progress)
        progress(1, 1);
}

}  // namespace

// Kept by triggers on the month figures, whose rows change their figures
// in place and come and go with their key.
const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_warehousemonth"),
        .create = {QStringLiteral(
            "create table jxc_warehousemonth (ck_sn text collate nocase not null,wm_nowh int not null,wm_month text "
            "not null,wm_rksl real not null,wm_rkje real not null,wm_rkcb real not null,wm_cksl real not null,"
            "wm_ckje real not null,wm_ckcb real not null,wm_kc real not null,wm_kczje real not null,primary key "
            "(ck_sn,wm_nowh,wm_month)) without rowid")},
        .from = {QStringLiteral("jxc_stockmonth")},
        .triggers = triggers(),
        .fill = fill,
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_warehousemonth"));
}

}  // namespace warehousemonths
