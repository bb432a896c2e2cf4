#include "core/kept/docfigures.h"

#include "core/datamodule.h"
#include "core/kept/declarations.h"
#include "core/kept/keptfigures.h"
#include "core/kept/stockmonths.h"
#include "platform/db/connection.h"


namespace docfigures {

namespace {

// The kept sums, named as the ledger's columns they add up.
const char* const kSums[] = {"gl_sl", "gl_zje", "gl_zcb", "gl_lr"};

// The key a ledger row (alias "new", "old" or "a") is kept under, in the
// table's column order. A NULL code becomes '' and is told apart by
// df_null: 1 number, 2 party, 4 handler, 8 warehouse (the highest, so that
// "has a warehouse" is df_null<8).
QStringList keyOf(const QString& row)
{
    return {QStringLiteral("%1.gl_flag").arg(row),
            QStringLiteral("%1.gl_kdrq").arg(row),
            QStringLiteral("coalesce(%1.gl_djh,'')").arg(row),
            QStringLiteral("coalesce(%1.ck_sn,'')").arg(row),
            QStringLiteral("coalesce(%1.ghs_sn,'')").arg(row),
            QStringLiteral("coalesce(%1.u_name,'')").arg(row),
            QStringLiteral("coalesce(%1.g_sn='00000000',0)").arg(row),
            QStringLiteral("case when %1.gl_sl>0 then 1 when %1.gl_sl<0 then -1 else 0 end").arg(row),
            QStringLiteral("(%1.gl_djh is null)+2*(%1.ghs_sn is null)+4*(%1.u_name is null)+8*(%1.ck_sn is null)")
                .arg(row)};
}

const char* const kKeyColumns[] = {"gl_flag", "gl_kdrq", "gl_djh", "ck_sn", "ghs_sn",
                                   "u_name",  "df_money", "df_sign", "df_null"};
// the key's texts, the first of its columns
constexpr qsizetype kTextKeyColumns = 6;

QStringList columns()
{
    QStringList c;
    for (const char* k : kKeyColumns)
        c << QLatin1String(k);
    c << QStringLiteral("df_rows");
    for (const char* s : kSums)
        c << QLatin1String(s);
    return c;
}

// The figures of the ledger rows meeting a condition (alias a), grouped
// as the key compares. Each text of the key is named in capitals (upper()
// folds ASCII letters alone, as the key compares them), so that a group
// whose rows spell a code several ways is named alike whichever of them a
// fill or a refill reads first; min() names a group whose texts are alike
// in capitals only by holding a NUL, up to which the key compares them.
QString figureRows(const QString& where)
{
    const QStringList key = keyOf(QStringLiteral("a"));
    QStringList named, sums, groups;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const bool text = i < kTextKeyColumns;
        named << QString::fromLatin1(text ? "min(upper(%1)) as %2" : "%1 as %2").arg(key[i], QLatin1String(kKeyColumns[i]));
        groups << QStringLiteral("%1 collate nocase").arg(key[i]);
    }
    for (const char* s : kSums)
        sums << QStringLiteral("round(total(a.%1),6) as %1").arg(QLatin1String(s));
    return QStringLiteral("select %1,count(*) as df_rows,%2 from jxc_goodslist a where %3 and a.gl_flag is not null "
                          "and a.gl_kdrq is not null group by %4")
        .arg(named.join(QLatin1Char(',')), sums.join(QLatin1Char(',')), where, groups.join(QLatin1Char(',')));
}

// The ledger's goods, one step each down its goods index, each in
// capitals as a group of the key is named (a code alike in capitals only
// up to a NUL as the first row down the index spells it, as a refill
// takes it).
QString ledgerGoods(const QString& where)
{
    return QStringLiteral("select upper(g_sn) as g_sn from (select distinct a.g_sn as g_sn from jxc_goodslist a where "
                          "%1 and a.g_sn is not null)")
        .arg(where);
}

// Of those, the ones that the lists' joins leave out now.
QString unlistedGoods(const QString& where)
{
    return QStringLiteral("select g_sn from (%1) x where not exists (select 1 from jxc_goods d,jxc_goodsclass c "
                          "where d.g_sn=x.g_sn and c.gc_sn=d.gc_sn)")
        .arg(ledgerGoods(where));
}

}  // namespace

const keptfigures::KeptTable& declaration()
{
    // led by the kind, then the date: a period of one kind is one range
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_docfigures"),
        .create = {QStringLiteral(
            "create table jxc_docfigures (gl_flag text collate nocase not null,gl_kdrq text collate nocase not null,"
            "gl_djh text collate nocase not null,ck_sn text collate nocase not null,ghs_sn text collate nocase not "
            "null,u_name text collate nocase not null,df_money int not null,df_sign int not null,df_null int not "
            "null,df_rows int not null,gl_sl real,gl_zje real,gl_zcb real,gl_lr real,primary key (gl_flag,gl_kdrq,"
            "gl_djh,ck_sn,ghs_sn,u_name,df_money,df_sign,df_null)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist")},
        .select = figureRows,
        .columns = columns(),
        .keyColumns = int(std::size(kKeyColumns)),
        // a document's rows of one kind and date, found by the number index
        .touched = [](const keptfigures::Touched& t) -> QList<QVariantList> {
            if (!t.ledger() || t.kind.isNull() || t.date.isNull())
                return {};
            return {{t.kind, t.date, t.number}};
        },
        .sourceOfKey = QStringLiteral("a.gl_djh is :k3 and a.gl_flag=:k1 and a.gl_kdrq=:k2"),
        .rowsOfKey = QStringLiteral("gl_flag=:k1 and gl_kdrq=:k2 and gl_djh=coalesce(:k3,'') and "
                                    "(df_null&1)=(:k3 is null)"),
        // filled a month at a time, so that the bar moves
        .slices = stockmonths::months,
        .sliceWhere = stockmonths::monthSlice(QStringLiteral("a.gl_kdrq")),
    };
    return t;
}

const keptfigures::KeptTable& goodsDeclaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_docfigures_goods"),
        .create = {QStringLiteral("create table jxc_docfigures_goods (g_sn text collate nocase not null primary key) "
                                  "without rowid")},
        .reads = {QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_goods"), QStringLiteral("jxc_goodsclass")},
        .select = unlistedGoods,
        .columns = {QStringLiteral("g_sn")},
        .keyColumns = 1,
        .touched = [](const keptfigures::Touched& t) -> QList<QVariantList> {
            if (t.goods.isNull() || t.source == keptfigures::Touched::Source::Running)
                return {};
            return {{t.goods}};
        },
        .sourceOfKey = QStringLiteral("a.g_sn=:k1"),
        .rowsOfKey = QStringLiteral("g_sn=:k1"),
        // a goods listed (codes compare without case) is passed over
        // before the ledger is looked at; one step down the goods index
        // for each of the others
        .fillOfKeys = QStringLiteral("select g_sn from (select (select upper(a.g_sn) from jxc_goodslist a where "
                                     "a.g_sn=k.k1 limit 1) as g_sn from keep_keys(:keys) k where not exists "
                                     "(select 1 from jxc_goods d,jxc_goodsclass c where d.g_sn=k.k1 and "
                                     "c.gc_sn=d.gc_sn)) x where g_sn is not null"),
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_docfigures")) &&
           keptfigures::isKept(QStringLiteral("jxc_docfigures_goods"));
}

QString latestDate(const QString& kind)
{
    if (!kept())
        return QStringLiteral(":d2");
    return QStringLiteral("(select max(gl_kdrq) from jxc_docfigures where gl_flag='%1' and gl_kdrq>=:d1 and "
                          "gl_kdrq<=:d2)")
        .arg(kind);
}

std::pair<QString, QString> sumNamed(const QString& sum)
{
    const QString column = sum.section(QStringLiteral(" as "), 0, 0).trimmed();
    return {column, sum.contains(QStringLiteral(" as ")) ? sum.section(QStringLiteral(" as "), 1).trimmed() : column};
}

QString totalsSql(const QString& where, const QStringList& sums, Goods goods, const QString& figures)
{
    QStringList kept{QStringLiteral("a.df_rows as df_rows")}, taken{QStringLiteral("-1 as df_rows")};
    for (const QString& s : sums) {
        const auto [column, name] = sumNamed(s);
        kept << QStringLiteral("a.%1 as %2").arg(column, name);
        taken << QStringLiteral("-coalesce(a.%1,0) as %2").arg(column, name);
    }
    // Listed and Known: of the goods kept as candidates, those the list's
    // joins leave out now; the ledger's rows of those (and of no goods) are
    // taken back from the figures. A book normally has none.
    QString with, out = QStringLiteral("0");
    if (goods == Goods::Listed || goods == Goods::Known) {
        const QString joins = goods == Goods::Listed
                                  ? QStringLiteral(",jxc_goodsclass c where d.g_sn=o.g_sn and c.gc_sn=d.gc_sn")
                                  : QStringLiteral(" where d.g_sn=o.g_sn");
        with = QStringLiteral("with df_out(g_sn) as (select o.g_sn from jxc_docfigures_goods o where not exists "
                              "(select 1 from jxc_goods d%1)) ")
                   .arg(joins);
        out = QStringLiteral("x.g_sn is null or x.g_sn in (select g_sn from df_out)");
    } else if (goods == Goods::Named) {
        out = QStringLiteral("x.g_sn is null and coalesce(x.g_name,x.g_jm,x.gg_name) is null");
    }
    const QString read = figures.isEmpty()
                             ? QStringLiteral("select %1 from jxc_docfigures a cross join jxc_ckxx b where "
                                              "a.ck_sn=b.ck_sn and a.df_null<8 %2")
                                   .arg(kept.join(QLatin1Char(',')), where)
                             : figures;
    return with + read +
           QStringLiteral(" union all select %1 from (select x.*,case when x.g_sn='00000000' then 1 else 0 end as "
                          "df_money,case when x.gl_sl>0 then 1 when x.gl_sl<0 then -1 else 0 end as df_sign from "
                          "jxc_goodslist x where %3) a cross join jxc_ckxx b where a.ck_sn=b.ck_sn %2")
               .arg(taken.join(QLatin1Char(',')), where, out);
}

}  // namespace docfigures
