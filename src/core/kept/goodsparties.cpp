#include "core/kept/goodsparties.h"

#include "core/kept/declarations.h"
#include "platform/db/connection.h"

#include <QStringList>

namespace goodsparties {

namespace {

struct SetDef {
    Set set;
    QStringList kinds;
    QString party;   // the ledger column that names a group
};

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

QString counted(const SetDef& s, const QString& row)
{
    return QStringLiteral("%1.g_sn is not null and %1.gl_kdrq is not null and ").arg(row) + kindOf(s, row);
}

// The pairs of the ledger rows meeting a condition (alias a), in which
// "{set}" stands for the set's number and "{party}" for its party column.
QString pairRows(const QString& where)
{
    QStringList parts;
    for (const SetDef& s : sets()) {
        QString w = where;
        w.replace(QLatin1String("{set}"), QString::number(int(s.set))).replace(QLatin1String("{party}"), s.party);
        parts << QStringLiteral("select %1 as gp_set,a.g_sn as g_sn,coalesce(a.%2,'') collate nocase as gp_party,a.%2 "
                                "is null as gp_null,count(*) as gp_rows from jxc_goodslist a where %3 and %4 group by "
                                "2,3,4")
                     .arg(int(s.set))
                     .arg(s.party, w, counted(s, QStringLiteral("a")));
    }
    return parts.join(QStringLiteral(" union all "));
}

QString groupRows(const QString& where)
{
    return QStringLiteral("select a.gp_set as gp_set,a.g_sn as g_sn,count(*) as gp_groups from jxc_goodsparties a "
                          "where %1 group by 1,2")
        .arg(where);
}

// The sets a noted row's kind counts in.
QList<const SetDef*> setsOf(const keptfigures::Touched& t)
{
    QList<const SetDef*> out;
    if (!t.ledger() || t.goods.isNull() || t.date.isNull())
        return out;
    for (const SetDef& s : sets())
        if (s.kinds.contains(t.kind.toString(), Qt::CaseInsensitive))
            out << &s;
    return out;
}

}  // namespace

const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_goodsparties"),
        .create = {QStringLiteral(
            "create table jxc_goodsparties (gp_set int not null,g_sn text collate nocase not null,gp_party text "
            "collate nocase not null,gp_null int not null,gp_rows int not null,primary key (gp_set,g_sn,gp_party,"
            "gp_null)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist")},
        .select = pairRows,
        .columns = {QStringLiteral("gp_set"), QStringLiteral("g_sn"), QStringLiteral("gp_party"),
                    QStringLiteral("gp_null"), QStringLiteral("gp_rows")},
        .keyColumns = 4,
        .touched = [](const keptfigures::Touched& t) {
            QList<QVariantList> keys;
            for (const SetDef* s : setsOf(t))
                keys << QVariantList{int(s->set), t.goods, s->set == Set::SalesByCode ? t.partyCode : t.partyName};
            return keys;
        },
        .sourceOfKey = QStringLiteral("{set}=:k1 and a.g_sn=:k2 and a.{party} is :k3"),
        .rowsOfKey = QStringLiteral("gp_set=:k1 and g_sn=:k2 and gp_party=coalesce(:k3,'') and gp_null=(:k3 is null)"),
        // the rows of the noted goods down the pairs index alone, the
        // noted parties' kept (a NULL party read with '', whose row is
        // then filled again as it stands)
        .sourceOfKeys = QStringLiteral("(a.g_sn,coalesce(a.{party},'')) in (select k.value->>1,coalesce(k.value->>2,"
                                       "'') from json_each(:keys) k where (k.value->>0)={set})"),
        // a range of a thousand goods codes of the ledger at a time, read
        // down its pairs index alone (a month at a time, each row read from
        // the table, took twice as long)
        .slices = [](db::Connection& c) {
            return keptfigures::codeRanges(c, QStringLiteral("select distinct g_sn from jxc_goodslist where g_sn is "
                                                             "not null order by g_sn"),
                                           1000);
        },
        .sliceWhere = QStringLiteral("a.g_sn>=:lo and a.g_sn<:hi"),
    };
    return t;
}

const keptfigures::KeptTable& groupsDeclaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_goodsgroups"),
        .create = {QStringLiteral("create table jxc_goodsgroups (gp_set int not null,g_sn text collate nocase not "
                                  "null,gp_groups int not null,primary key (gp_set,g_sn)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist")},
        .from = {QStringLiteral("jxc_goodsparties")},
        .select = groupRows,
        .columns = {QStringLiteral("gp_set"), QStringLiteral("g_sn"), QStringLiteral("gp_groups")},
        .keyColumns = 2,
        .touched = [](const keptfigures::Touched& t) {
            return setsOf(t).isEmpty() ? QList<QVariantList>{} : QList<QVariantList>{{t.goods}};
        },
        // both sets' rows of the goods, two steps down the pairs' key
        .rowsOfKey = QStringLiteral("gp_set in (1,2) and g_sn=:k1"),
        .sourceOfKeys = QStringLiteral("a.gp_set in (1,2) and a.g_sn in (select k.value->>0 from json_each(:keys) k)"),
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_goodsgroups"));
}

QString groups(Set set, const QString& goodsAlias)
{
    return QStringLiteral("coalesce((select gp.gp_groups from jxc_goodsgroups gp where gp.gp_set=%1 and "
                          "gp.g_sn=%2.g_sn),0)")
        .arg(int(set))
        .arg(goodsAlias);
}

QString periodHoldsAll()
{
    return QStringLiteral("(not exists (select 1 from jxc_goodslist p where p.gl_kdrq<:d1) and not exists (select 1 "
                          "from jxc_goodslist p where p.gl_kdrq>:d2))");
}

}  // namespace goodsparties
