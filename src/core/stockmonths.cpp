#include "core/stockmonths.h"

#include "core/datamodule.h"
#include "core/goodsspans.h"
#include "core/keptfigures.h"
#include "core/warehousemonths.h"

#include <QStringList>

namespace stockmonths {

namespace {

// Whether a row's kind is one of the codes, as comparisons: a list after IN
// is built into a table each time a trigger fires, a dozen per row written.
QString kindIn(const QString& row, std::initializer_list<const char*> kinds)
{
    QStringList is;
    for (const char* k : kinds)
        is << QStringLiteral("%1.gl_flag='%2'").arg(row, QLatin1String(k));
    return QLatin1Char('(') + is.join(QLatin1String(" or ")) + QLatin1Char(')');
}

}  // namespace

QString receipt(const QString& row, const QString& column, const QString& sale)
{
    return QStringLiteral("case when %1.g_sn='00000000' then 0 "
                          "when %4 then abs(%1.%2) "
                          "when %5 and %1.gl_sl>0 then abs(%1.%2) "
                          "when %1.gl_flag='xt' or (%1.gl_flag='xs' and %1.gl_sl<0) then %3 "
                          "when %6 then coalesce(%1.%2,0) else 0 end")
        .arg(row, column, sale, kindIn(row, {"cj", "lt", "sc", "jg", "ws", "by"}), kindIn(row, {"db", "cf", "kb"}),
             kindIn(row, {"pd", "qc"}));
}

QString issue(const QString& row, const QString& column, const QString& sale)
{
    return QStringLiteral("case when %1.g_sn='00000000' then 0 "
                          "when %4 then abs(%1.%2) "
                          "when %5 and %1.gl_sl<0 then abs(%1.%2) "
                          "when %1.gl_flag='xs' and %1.gl_sl>0 then %3 else 0 end")
        .arg(row, column, sale, kindIn(row, {"ct", "ly", "st", "pl", "wp", "bs", "wt", "dh", "bf"}),
             kindIn(row, {"db", "cf", "kb"}));
}

QString discountIn(const QString& row)
{
    return QStringLiteral("case when %1.g_sn='00000000' and %1.gl_flag='cj' then coalesce(%1.gl_zje,0) else 0 end")
        .arg(row);
}

QString discountOut(const QString& row)
{
    return QStringLiteral("case when %1.g_sn='00000000' and %1.gl_flag='xs' then coalesce(%1.gl_zje,0) else 0 end")
        .arg(row);
}

QString holdsStock(const QString& row)
{
    return QStringLiteral("(%1.sm_nowh=0 and %1.g_sn<>'00000000')").arg(row);
}

QString pairBefore(const QString& row, const char* figure)
{
    return QStringLiteral("coalesce((select x.sm_%2 from jxc_stockmonth x where x.g_sn=%1.g_sn and x.ck_sn=%1.ck_sn "
                          "and x.sm_nowh=0 and x.sm_month<%1.sm_month order by x.sm_month desc limit 1),0)")
        .arg(row, QLatin1String(figure));
}

QString pairNextMonth(const QString& row)
{
    return QStringLiteral("(select x.sm_month from jxc_stockmonth x where x.g_sn=%1.g_sn and x.ck_sn=%1.ck_sn and "
                          "x.sm_nowh=0 and x.sm_month>%1.sm_month order by x.sm_month limit 1)")
        .arg(row);
}

QString pairChange(const QString& row, const char* figure)
{
    return QStringLiteral("case when %1 then coalesce(%2.sm_%3,0)-%4 else 0 end")
        .arg(holdsStock(row), row, QLatin1String(figure), pairBefore(row, figure));
}

namespace {

// The six kept sums, in the table's column order: quantity in, amount in at
// the sale price, amount in at cost, and the same out.
const char* const kSums[] = {"sm_rksl", "sm_rkje", "sm_rkcb", "sm_cksl", "sm_ckje", "sm_ckcb"};

// A row's share of each kept sum, never NULL.
QStringList shares(const QString& row)
{
    const QString qty = QStringLiteral("abs(%1.gl_sl)").arg(row);
    const QString price = QStringLiteral("abs(%1.gl_zje)").arg(row);
    const QString cost = QStringLiteral("abs(%1.gl_zcb)").arg(row);
    const auto sum = [](const QString& a, const QString& b = {}) {
        return QStringLiteral("coalesce(%1,0)").arg(a) + (b.isEmpty() ? QString() : QStringLiteral("+") + b);
    };
    return {sum(receipt(row, QStringLiteral("gl_sl"), qty)),
            sum(receipt(row, QStringLiteral("gl_zje"), price), discountIn(row)),
            sum(receipt(row, QStringLiteral("gl_zje"), cost), discountIn(row)),
            sum(issue(row, QStringLiteral("gl_sl"), qty)),
            sum(issue(row, QStringLiteral("gl_zje"), price), discountOut(row)),
            sum(issue(row, QStringLiteral("gl_zje"), cost), discountOut(row))};
}

// The kept row of a ledger row: goods, warehouse ('' and sm_nowh=1 for a
// row without one) and month.
QString keyOf(const QString& row)
{
    return QStringLiteral("g_sn=%1.g_sn and ck_sn=coalesce(%1.ck_sn,'') and sm_nowh=(%1.ck_sn is null) and "
                          "sm_month=substr(%1.gl_kdrq,1,7)")
        .arg(row);
}

// Adds a row: its shares, and it becomes the month's last row when it
// comes after the last one in the ledger's order (date, then id).
QString addRow(const QString& row)
{
    const QStringList s = shares(row);
    QStringList sets;
    for (int i = 0; i < 6; ++i)
        sets << QStringLiteral("%1=round(%1+excluded.%1,6)").arg(QLatin1String(kSums[i]));
    const QString later =
        QStringLiteral("(excluded.sm_lastrq>sm_lastrq or (excluded.sm_lastrq=sm_lastrq and excluded.sm_lastid>sm_lastid) "
                       "or sm_lastid is null)");
    for (const char* c : {"sm_lastrq", "sm_lastid", "sm_kc", "sm_kczje"})
        sets << QStringLiteral("%1=case when %2 then excluded.%1 else %1 end").arg(QLatin1String(c), later);
    return QStringLiteral("insert into jxc_stockmonth (g_sn,ck_sn,sm_nowh,sm_month,sm_rows,sm_rksl,sm_rkje,sm_rkcb,"
                          "sm_cksl,sm_ckje,sm_ckcb,sm_lastrq,sm_lastid,sm_kc,sm_kczje) select %1.g_sn,"
                          "coalesce(%1.ck_sn,''),%1.ck_sn is null,substr(%1.gl_kdrq,1,7),1,%2,%1.gl_kdrq,%1.id,"
                          "%1.gl_kc,%1.gl_kczje where %1.g_sn is not null and %1.gl_kdrq is not null "
                          "on conflict (g_sn,ck_sn,sm_nowh,sm_month) do update set sm_rows=sm_rows+1,%3;")
        .arg(row, s.join(QLatin1Char(',')), sets.join(QLatin1Char(',')));
}

// Takes a row back: its shares out; when it was the month's last row, the
// last row now in the ledger (the row itself when it stayed in the month)
// takes its place; a month without rows goes.
QString removeRow(const QString& row)
{
    const QStringList s = shares(row);
    QStringList sets{QStringLiteral("sm_rows=sm_rows-1")};
    for (int i = 0; i < 6; ++i)
        sets << QStringLiteral("%1=round(%1-(%2),6)").arg(QLatin1String(kSums[i]), s[i]);
    return QStringLiteral("update jxc_stockmonth set %2 where %3;"
                          "update jxc_stockmonth set (sm_lastrq,sm_lastid,sm_kc,sm_kczje)=(select x.gl_kdrq,x.id,"
                          "x.gl_kc,x.gl_kczje from jxc_goodslist x where x.g_sn=%1.g_sn and x.ck_sn is %1.ck_sn and "
                          "x.gl_kdrq>=substr(%1.gl_kdrq,1,7) and x.gl_kdrq<substr(%1.gl_kdrq,1,7)||'~' order by "
                          "x.gl_kdrq desc,x.id desc limit 1) where %3 and sm_lastid=%1.id;"
                          "delete from jxc_stockmonth where %3 and sm_rows<=0;")
        .arg(row, sets.join(QLatin1Char(',')), keyOf(row));
}

// A row whose key and place stay and whose figures change: the
// difference of its shares.
QString changeRow()
{
    const QStringList was = shares(QStringLiteral("old")), is = shares(QStringLiteral("new"));
    QStringList sets;
    for (int i = 0; i < 6; ++i)
        sets << QStringLiteral("%1=round(%1+(%2)-(%3),6)").arg(QLatin1String(kSums[i]), is[i], was[i]);
    return QStringLiteral("update jxc_stockmonth set %1 where %2;")
        .arg(sets.join(QLatin1Char(',')), keyOf(QStringLiteral("new")));
}

QStringList triggers()
{
    const QString moved = QStringLiteral(
        "old.g_sn is not new.g_sn or old.ck_sn is not new.ck_sn or old.gl_kdrq is not new.gl_kdrq");
    const QString figures = QStringLiteral("old.gl_flag is not new.gl_flag or old.gl_sl is not new.gl_sl or "
                                           "old.gl_zje is not new.gl_zje or old.gl_zcb is not new.gl_zcb");
    return {
        QStringLiteral("create trigger jxc_stockmonth_ins after insert on jxc_goodslist begin %1 end")
            .arg(addRow(QStringLiteral("new"))),
        QStringLiteral("create trigger jxc_stockmonth_del after delete on jxc_goodslist begin %1 end")
            .arg(removeRow(QStringLiteral("old"))),
        QStringLiteral("create trigger jxc_stockmonth_move after update of g_sn,ck_sn,gl_kdrq on jxc_goodslist "
                       "when %1 begin %2 %3 end")
            .arg(moved, removeRow(QStringLiteral("old")), addRow(QStringLiteral("new"))),
        QStringLiteral("create trigger jxc_stockmonth_figures after update of gl_flag,gl_sl,gl_zje,gl_zcb on "
                       "jxc_goodslist when not (%1) and (%2) begin %3 end")
            .arg(moved, figures, changeRow()),
        // the walks' running figures: only a month's last row is kept
        QStringLiteral("create trigger jxc_stockmonth_running after update of gl_kc,gl_kczje on jxc_goodslist "
                       "when not (%1) and (old.gl_kc is not new.gl_kc or old.gl_kczje is not new.gl_kczje) begin "
                       "update jxc_stockmonth set sm_kc=new.gl_kc,sm_kczje=new.gl_kczje where %2 and "
                       "sm_lastid=new.id; end")
            .arg(moved, keyOf(QStringLiteral("new"))),
    };
}

// The texts depend on nothing but this program: made once, as readers ask
// whether the figures are kept at every search.
const keptfigures::Triggers& keptTriggers()
{
    static const keptfigures::Triggers t{QStringLiteral("jxc_stockmonth"), triggers()};
    return t;
}

}  // namespace

void pause()
{
    keptTriggers().drop(accountDb());
}

bool kept()
{
    return keptTriggers().kept(accountDb());
}

namespace {

void ensureMonths(const std::function<void(int done, int total)>& progress)
{
    db::Connection& c = accountDb();
    // the months' index finds the goods that moved in a quiet period
    const QString monthIndex =
        QStringLiteral("create index if not exists ix_stockmonth_month on jxc_stockmonth (sm_month)");
    if (!c.tableExists(QStringLiteral("jxc_goodslist")))
        return;
    if (keptTriggers().keptMadeCurrent(c)) {
        c.execNative(monthIndex);
        return;
    }
    db::Transaction t(c);
    keptTriggers().drop(c);
    c.execNative(QStringLiteral("drop table if exists jxc_stockmonth"));
    c.execNative(QStringLiteral(
        "create table jxc_stockmonth (g_sn text collate nocase not null,ck_sn text collate nocase not null,"
        "sm_nowh int not null,sm_month text not null,sm_rows int not null,sm_rksl real,sm_rkje real,sm_rkcb real,"
        "sm_cksl real,sm_ckje real,sm_ckcb real,sm_lastrq text collate nocase,sm_lastid int,sm_kc real,"
        "sm_kczje real,primary key (g_sn,ck_sn,sm_nowh,sm_month)) without rowid"));
    // The ledger's rows grouped a month at a time, found by the date index,
    // so a large book's fill sorts one month's rows at once and its bar
    // moves. The last row of a group is the one of the latest date, then
    // the highest id (a shorter date sorts first).
    QStringList months;
    for (const auto& r : c.queryNative(QStringLiteral("select distinct substr(gl_kdrq,1,7) from jxc_goodslist where "
                                                      "gl_kdrq is not null"))
                             .rows)
        months << r.value(0).toString();
    QStringList sums;
    const QStringList s = shares(QStringLiteral("a"));
    for (int i = 0; i < 6; ++i)
        sums << QStringLiteral("round(total(%1),6) as s%2").arg(s[i]).arg(i + 1);
    const QString slice = QStringLiteral(
        "insert into jxc_stockmonth select g_sn,ck,nowh,month,n,s1,s2,s3,s4,s5,s6,gl_kdrq,id,gl_kc,gl_kczje from "
        "(select a.g_sn,coalesce(a.ck_sn,'') collate nocase as ck,a.ck_sn is null as nowh,substr(a.gl_kdrq,1,7) as "
        "month,count(*) as n,%1,max(a.gl_kdrq||char(1)||substr('0000000000000000000'||a.id,-19)) as k,a.gl_kdrq,"
        "a.id,a.gl_kc,a.gl_kczje from jxc_goodslist a where a.gl_kdrq>=:m and a.gl_kdrq<:m||char(1114111) and "
        "substr(a.gl_kdrq,1,7)=:m and a.g_sn is not null group by 1,2,3)")
                              .arg(sums.join(QLatin1Char(',')));
    for (qsizetype i = 0; i < months.size(); ++i) {
        if (progress)
            progress(int(i), int(months.size()));
        c.execNative(slice, db::Params::of({{"m", months[i]}}));
    }
    c.execNative(monthIndex);
    keptTriggers().make(c);
    t.commit();
    if (progress)
        progress(int(months.size()), int(months.size()));
}

}  // namespace

void ensure(const std::function<void(int done, int total)>& progress)
{
    ensureMonths(progress);
    // their sums per warehouse and the goods' months of movement, whose
    // triggers went with a table made again
    warehousemonths::ensure(progress);
    goodsspans::ensure(progress);
}

}  // namespace stockmonths
