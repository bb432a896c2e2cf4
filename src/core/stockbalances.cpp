#include "core/stockbalances.h"

#include "core/datamodule.h"
#include "core/keptfigures.h"

#include <QStringList>

namespace stockbalances {

namespace {

// The kept row of a ledger row's pair.
QString keyOf(const QString& row)
{
    return QStringLiteral("g_sn=%1.g_sn and ck_sn=%1.ck_sn").arg(row);
}

// The row becomes its pair's last when it comes after the last one in the
// ledger's order: a later date (no date is the earliest), then a higher id.
QString addRow(const QString& row)
{
    return QStringLiteral(
               "insert into jxc_stockbalance (g_sn,ck_sn,sb_lastrq,sb_lastid,sb_kc) select %1.g_sn,%1.ck_sn,"
               "%1.gl_kdrq,%1.id,%1.gl_kc where %1.g_sn is not null and %1.ck_sn is not null on conflict (g_sn,ck_sn) "
               "do update set sb_lastrq=excluded.sb_lastrq,sb_lastid=excluded.sb_lastid,sb_kc=excluded.sb_kc where "
               "case when excluded.sb_lastrq is null then sb_lastrq is null and excluded.sb_lastid>sb_lastid "
               "when sb_lastrq is null then 1 else excluded.sb_lastrq>sb_lastrq or "
               "(excluded.sb_lastrq=sb_lastrq and excluded.sb_lastid>sb_lastid) end;")
        .arg(row);
}

// The pair's last row as the ledger's index finds it.
QString lastOfPair(const QString& row)
{
    return QStringLiteral("(select x.gl_kdrq,x.id,x.gl_kc from jxc_goodslist x where x.g_sn=%1.g_sn and "
                          "x.ck_sn=%1.ck_sn order by x.gl_kdrq desc,x.id desc limit 1)")
        .arg(row);
}

// When the row was its pair's last, the last row now in the ledger (the
// row itself when it stayed in the pair) takes its place; a pair without
// rows goes.
QString removeRow(const QString& row)
{
    return QStringLiteral("update jxc_stockbalance set (sb_lastrq,sb_lastid,sb_kc)=%2 where %3 and sb_lastid=%1.id;"
                          "delete from jxc_stockbalance where %3 and sb_lastid is null;")
        .arg(row, lastOfPair(row), keyOf(row));
}

QStringList triggers()
{
    const QString moved = QStringLiteral("old.g_sn is not new.g_sn or old.ck_sn is not new.ck_sn or "
                                         "old.gl_kdrq is not new.gl_kdrq or old.id is not new.id");
    return {
        QStringLiteral("create trigger jxc_stockbalance_ins after insert on jxc_goodslist begin %1 end")
            .arg(addRow(QStringLiteral("new"))),
        QStringLiteral("create trigger jxc_stockbalance_del after delete on jxc_goodslist begin %1 end")
            .arg(removeRow(QStringLiteral("old"))),
        QStringLiteral("create trigger jxc_stockbalance_move after update of g_sn,ck_sn,gl_kdrq,id on "
                       "jxc_goodslist when %1 begin %2 %3 end")
            .arg(moved, removeRow(QStringLiteral("old")), addRow(QStringLiteral("new"))),
        // the walks' running figures: only a pair's last row is kept
        QStringLiteral("create trigger jxc_stockbalance_running after update of gl_kc on jxc_goodslist when not "
                       "(%1) and old.gl_kc is not new.gl_kc begin update jxc_stockbalance set sb_kc=new.gl_kc "
                       "where %2 and sb_lastid=new.id; end")
            .arg(moved, keyOf(QStringLiteral("new"))),
    };
}

// The texts depend on nothing but this program: made once, as the check
// asks whether the table is kept at every search.
const keptfigures::Triggers& keptTriggers()
{
    static const keptfigures::Triggers t{QStringLiteral("jxc_stockbalance"), triggers()};
    return t;
}

// The goods codes that split the ledger into steps of about this many
// goods for the fill's progress (the goods table's codes: a ledger row of
// a goods no longer there falls into a step all the same).
QVariantList stepBounds(db::Connection& c, int goodsPerStep)
{
    QVariantList bounds;
    const db::Result r = c.queryNative(QStringLiteral("select g_sn from jxc_goods where g_sn is not null order by g_sn"));
    for (qsizetype i = goodsPerStep; i < r.rows.size(); i += goodsPerStep)
        bounds << r.rows[i].value(0);
    return bounds;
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

void ensure(const std::function<void(int done, int total)>& progress)
{
    db::Connection& c = accountDb();
    if (!c.tableExists(QStringLiteral("jxc_goodslist")))
        return;
    if (keptTriggers().keptMadeCurrent(c))
        return;
    db::Transaction t(c);
    keptTriggers().drop(c);
    c.execNative(QStringLiteral("drop table if exists jxc_stockbalance"));
    c.execNative(QStringLiteral(
        "create table jxc_stockbalance (g_sn text collate nocase not null,ck_sn text collate nocase not null,"
        "sb_lastrq text collate nocase,sb_lastid int,sb_kc real,primary key (g_sn,ck_sn)) without rowid"));
    // each pair's last row by the ledger's index, a step of goods at a time
    // so that a large book's bar moves
    const QVariantList bounds = stepBounds(c, 5000);
    const int steps = int(bounds.size()) + 1;
    for (int i = 0; i < steps; ++i) {
        if (progress)
            progress(i, steps);
        QStringList range{QStringLiteral("g_sn is not null and ck_sn is not null")};
        db::Params p;
        if (i > 0) {
            range << QStringLiteral("g_sn>=:lo");
            p.named.insert(QStringLiteral("lo"), bounds[i - 1]);
        }
        if (i < bounds.size()) {
            range << QStringLiteral("g_sn<:hi");
            p.named.insert(QStringLiteral("hi"), bounds[i]);
        }
        c.execNative(QStringLiteral("insert into jxc_stockbalance (g_sn,ck_sn,sb_lastrq,sb_lastid,sb_kc) select "
                                    "p.g_sn,p.ck_sn,x.gl_kdrq,x.id,x.gl_kc from (select distinct g_sn,ck_sn from "
                                    "jxc_goodslist where %1) p,jxc_goodslist x where x.id=(select y.id from "
                                    "jxc_goodslist y where y.g_sn=p.g_sn and y.ck_sn=p.ck_sn order by "
                                    "y.gl_kdrq desc,y.id desc limit 1)")
                         .arg(range.join(QLatin1String(" and "))),
                     p);
    }
    keptTriggers().make(c);
    t.commit();
    if (progress)
        progress(steps, steps);
}

}  // namespace stockbalances
