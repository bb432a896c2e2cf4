/*
 * Keeps, for each set of ledger kinds, a count of how many different parties each goods code was
 * booked with, so a query can look the number up instead of grouping the ledger. Triggers on
 * jxc_goodslist keep jxc_goodsparties, one row per set, goods and party with its number of ledger
 * rows; triggers on that table in turn keep jxc_goodsgroups, the number of parties per goods.
 * ensure() builds both tables and then makes the triggers, while pause() drops the triggers alone.
 * groups() and periodHoldsAll() only return SQL text for a caller's query.
 */
#include "core/goodsparties.h"

#include "core/datamodule.h"
#include "core/keptfigures.h"

#include <QStringList>

namespace goodsparties {

namespace {

// One way of grouping: the number stored as gp_set, the ledger kinds that count, and the column
// whose values are told apart.
struct SetDef {
    Set set;
    QStringList kinds;
    QString party;   // the ledger column that names a group
};

// The last entry must hold every kind of the entries before it, because triggers() takes its
// condition alone to decide whether a trigger fires.
const QList<SetDef>& sets()
{
    static const QList<SetDef> s{
        {Set::SalesByCode, {QStringLiteral("xs"), QStringLiteral("xt")}, QStringLiteral("ghs_sn")},
        {Set::IssuesByName,
         {QStringLiteral("xs"), QStringLiteral("xt"), QStringLiteral("ly"), QStringLiteral("lt")},
         QStringLiteral("ghs_name")},
    };
    return s;
}

// Whether a ledger row (alias "new", "old" or "a") is one of the set's:
// its kind tested with "=" each, which a trigger does not build anew at
// every firing as it would a list.
QString kindOf(const SetDef& s, const QString& row)
{
    QStringList is;
    for (const QString& k : s.kinds)
        is << QStringLiteral("%1.gl_flag='%2'").arg(row, k);
    return QLatin1Char('(') + is.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// The one condition for a ledger row to count, shared by the triggers and the build in ensure(),
// so that both reach the same figures. A row without a goods code or a date is left out.
QString counted(const SetDef& s, const QString& row)
{
    return QStringLiteral("%1.g_sn is not null and %1.gl_kdrq is not null and ").arg(row) + kindOf(s, row);
}

// A null party and an empty one are two different pairs: both store '' in gp_party, but gp_null is
// 1 for the first and 0 for the second.
QString pairKey(const SetDef& s, const QString& row)
{
    return QStringLiteral("gp_set=%1 and g_sn=%2.g_sn and gp_party=coalesce(%2.%3,'') and gp_null=(%2.%3 is null)")
        .arg(int(s.set))
        .arg(row, s.party);
}

QString addRow(const SetDef& s, const QString& row)
{
    return QStringLiteral("insert into jxc_goodsparties (gp_set,g_sn,gp_party,gp_null,gp_rows) select %1,%2.g_sn,"
                          "coalesce(%2.%3,''),%2.%3 is null,1 where %4 on conflict (gp_set,g_sn,gp_party,gp_null) do "
                          "update set gp_rows=gp_rows+1;")
        .arg(int(s.set))
        .arg(row, s.party, counted(s, row));
}

// The pair's last row deletes it; the pair's delete moves its goods' count.
QString removeRow(const SetDef& s, const QString& row)
{
    // The delete has to come before the update. A pair at 1 is deleted and the update finds
    // nothing; a pair at 2 is passed over and goes to 1. The other way round, the 2 would become 1
    // and be deleted with a ledger row still left.
    return QStringLiteral("delete from jxc_goodsparties where %1 and gp_rows<=1 and %2;"
                          "update jxc_goodsparties set gp_rows=gp_rows-1 where %1 and %2;")
        .arg(pairKey(s, row), counted(s, row));
}

QStringList triggers()
{
    // Both sets' statements go into one trigger body, each with its own condition: an "ly" row
    // fires the trigger but changes the issue set only.
    QString add, remove;
    for (const SetDef& s : sets()) {
        add += addRow(s, QStringLiteral("new"));
        remove += removeRow(s, QStringLiteral("old"));
    }
    // the issue set holds every kind of the sales set: a row of neither
    // fires nothing
    const QString isNew = counted(sets().last(), QStringLiteral("new"));
    const QString wasOld = counted(sets().last(), QStringLiteral("old"));
    // The move trigger takes the old row out before it adds the new one, and either half does
    // nothing if its row does not count. Its tests use "is not" so that a change to or from null
    // is seen; a date matters only by being null or not. On the pairs table, an upsert that ends
    // in its update fires no insert trigger, so gp_groups rises only for a new pair.
    return {
        QStringLiteral("create trigger jxc_goodsparties_ins after insert on jxc_goodslist when %1 begin %2 end")
            .arg(isNew, add),
        QStringLiteral("create trigger jxc_goodsparties_del after delete on jxc_goodslist when %1 begin %2 end")
            .arg(wasOld, remove),
        QStringLiteral("create trigger jxc_goodsparties_move after update of g_sn,gl_flag,gl_kdrq,ghs_sn,ghs_name on "
                       "jxc_goodslist when (old.g_sn is not new.g_sn or old.gl_flag is not new.gl_flag or "
                       "(old.gl_kdrq is null)<>(new.gl_kdrq is null) or old.ghs_sn is not new.ghs_sn or "
                       "old.ghs_name is not new.ghs_name) and (%1 or %2) begin %3 %4 end")
            .arg(wasOld, isNew, remove, add),
        QStringLiteral("create trigger jxc_goodsparties_pairin after insert on jxc_goodsparties begin insert into "
                       "jxc_goodsgroups (gp_set,g_sn,gp_groups) values (new.gp_set,new.g_sn,1) on conflict "
                       "(gp_set,g_sn) do update set gp_groups=gp_groups+1; end"),
        QStringLiteral("create trigger jxc_goodsparties_pairout after delete on jxc_goodsparties begin delete from "
                       "jxc_goodsgroups where gp_set=old.gp_set and g_sn=old.g_sn and gp_groups<=1; update "
                       "jxc_goodsgroups set gp_groups=gp_groups-1 where gp_set=old.gp_set and g_sn=old.g_sn; end"),
    };
}

const keptfigures::Triggers& keptTriggers()
{
    static const keptfigures::Triggers t{QStringLiteral("jxc_goodsparties"), triggers()};
    return t;
}

}  // namespace

// Both tables stay as they are, so ledger changes made while the triggers are gone are missing
// from the counts.
void pause()
{
    keptTriggers().drop(accountDb());
}

bool kept()
{
    return keptTriggers().kept(accountDb());
}

// Does nothing without a ledger table. The callback may be empty; it is called inside the
// transaction before each range, and once more after the commit with done equal to total.
void ensure(const std::function<void(int done, int total)>& progress)
{
    db::Connection& c = accountDb();
    if (!c.tableExists(QStringLiteral("jxc_goodslist")))
        return;
    if (keptTriggers().keptMadeCurrent(c))
        return;
    db::Transaction t(c);
    keptTriggers().drop(c);
    c.execNative(QStringLiteral("drop table if exists jxc_goodsparties"));
    c.execNative(QStringLiteral("drop table if exists jxc_goodsgroups"));
    c.execNative(QStringLiteral(
        "create table jxc_goodsparties (gp_set int not null,g_sn text collate nocase not null,gp_party text collate "
        "nocase not null,gp_null int not null,gp_rows int not null,primary key (gp_set,g_sn,gp_party,gp_null)) "
        "without rowid"));
    c.execNative(QStringLiteral("create table jxc_goodsgroups (gp_set int not null,g_sn text collate nocase not "
                                "null,gp_groups int not null,primary key (gp_set,g_sn)) without rowid"));
    // a range of goods codes at a time, read down the ledger's pairs index
    // alone (a month at a time, each row read from the table, took twice
    // as long), so that the bar moves; the ranges' bounds every thousandth
    // goods code of the ledger, in its order without case
    QStringList bounds;
    const db::Result codes = c.queryNative(QStringLiteral("select distinct g_sn from jxc_goodslist where g_sn is not "
                                                          "null order by g_sn"));
    // With 2500 codes the bounds are the codes at 0, 1000 and 2000, giving three ranges. An empty
    // ledger gives none, and both tables stay empty.
    for (qsizetype i = 0; i < codes.rows.size(); i += 1000)
        bounds << codes.rows[i].value(0).toString();
    QStringList slices;
    // The outer "where 1" is for SQLite's parser, which would otherwise take the "on" of "on
    // conflict" for a join condition after the select.
    for (const SetDef& s : sets())
        slices << QStringLiteral("insert into jxc_goodsparties (gp_set,g_sn,gp_party,gp_null,gp_rows) select * from "
                                 "(select %1,a.g_sn,coalesce(a.%2,'') collate nocase,a.%2 is null,count(*) from "
                                 "jxc_goodslist a where a.g_sn>=:a and a.g_sn<:b and %3 group by 2,3,4) where 1 on "
                                 "conflict (gp_set,g_sn,gp_party,gp_null) do update set gp_rows=gp_rows+excluded.gp_rows")
                      .arg(int(s.set))
                      .arg(s.party, counted(s, QStringLiteral("a")));
    for (qsizetype i = 0; i < bounds.size(); ++i) {
        if (progress)
            progress(int(i), int(bounds.size()));
        // Each range leaves out its upper bound, which opens the next one. The last range ends at
        // U+10FFFF, the highest code point, written as its surrogate pair, so that the last codes
        // fall below it.
        const QString last = i + 1 < bounds.size() ? bounds[i + 1] : QString(QChar(0xDBFF)) + QChar(0xDFFF);
        for (const QString& slice : slices)
            c.execNative(slice, db::Params::of({{"a", bounds[i]}, {"b", last}}));
    }
    c.execNative(QStringLiteral("insert into jxc_goodsgroups (gp_set,g_sn,gp_groups) select gp_set,g_sn,count(*) "
                                "from jxc_goodsparties group by gp_set,g_sn"));
    // Made only after both tables are filled: had the pair triggers been there during the fill,
    // they would have written jxc_goodsgroups already and the insert above would meet existing
    // keys.
    keptTriggers().make(c);
    t.commit();
    if (progress)
        progress(int(bounds.size()), int(bounds.size()));
}

// The alias must name a table with a g_sn column in the caller's query. Goods without a pair have
// no row, hence the 0. The count covers the ledger's whole time, not a period.
QString groups(Set set, const QString& goodsAlias)
{
    return QStringLiteral("coalesce((select gp.gp_groups from jxc_goodsgroups gp where gp.gp_set=%1 and "
                          "gp.g_sn=%2.g_sn),0)")
        .arg(int(set))
        .arg(goodsAlias);
}

// True when no ledger row, of whatever kind, is dated before :d1 or after :d2, which is when the
// counts of groups() also hold for that period. The caller binds both values. Rows without a date
// fail both comparisons and do not matter, as they are not counted either.
QString periodHoldsAll()
{
    return QStringLiteral("(not exists (select 1 from jxc_goodslist p where p.gl_kdrq<:d1) and not exists (select 1 "
                          "from jxc_goodslist p where p.gl_kdrq>:d2))");
}

}  // namespace goodsparties
