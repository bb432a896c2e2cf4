/*
 * Keeps the ledger jxc_goodslist summed up in jxc_docfigures, so that totals can be read without
 * adding up every ledger row. ensure builds the sums once and creates triggers that carry each
 * later insert, update and delete into them; pause removes the triggers, and kept tells readers
 * whether the sums can be used. A second table, jxc_docfigures_goods, collects goods codes that
 * may lack a goods or class row, and totalsSql uses it to take such rows back out. The SQL of all
 * these steps is put together from the same key and sum lists, whose order must agree.
 */
#include "core/docfigures.h"

#include "core/datamodule.h"
#include "core/goodsparties.h"
#include "core/keptfigures.h"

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
    // The first six are the ledger's own columns, the last three are computed: whether the goods
    // code is 00000000, the sign of the quantity, and which codes are NULL. A row of quantity -3
    // with neither party nor handler gets df_sign -1 and df_null 6. The kept table allows no NULL
    // in its key, hence the coalesce.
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

// Paired with keyOf by position, so a change in one needs the same change in the other and in the
// primary key of jxc_docfigures.
const char* const kKeyColumns[] = {"gl_flag", "gl_kdrq", "gl_djh", "ck_sn", "ghs_sn",
                                   "u_name",  "df_money", "df_sign", "df_null"};

// The kept row of a ledger row, as a condition.
QString keyMatch(const QString& row)
{
    // A comparison with NULL is never true, so a ledger row without kind or date matches no kept
    // row. That agrees with addRow, which leaves such rows out.
    const QStringList k = keyOf(row);
    QStringList is;
    for (int i = 0; i < k.size(); ++i)
        is << QStringLiteral("%1=%2").arg(QLatin1String(kKeyColumns[i]), k[i]);
    return is.join(QStringLiteral(" and "));
}

// Key columns, then the row count, then the sums: the select lists in addRow and in the first fill
// follow this order.
QString columnList()
{
    QStringList c;
    for (const char* k : kKeyColumns)
        c << QLatin1String(k);
    c << QStringLiteral("df_rows");
    for (const char* s : kSums)
        c << QLatin1String(s);
    return c.join(QLatin1Char(','));
}

// The first ledger row of a key creates the kept row with df_rows 1, later ones are added to it:
// amounts 10.5 and 4.25 leave df_rows 2 and gl_zje 14.75. A NULL figure counts as 0. Rounding to
// six decimals at each step keeps binary remainders from piling up.
QString addRow(const QString& row)
{
    QStringList values = keyOf(row), sets{QStringLiteral("df_rows=df_rows+1")};
    values << QStringLiteral("1");
    for (const char* s : kSums) {
        values << QStringLiteral("round(coalesce(%1.%2,0),6)").arg(row, QLatin1String(s));
        sets << QStringLiteral("%1=round(%1+excluded.%1,6)").arg(QLatin1String(s));
    }
    QStringList key;
    for (const char* k : kKeyColumns)
        key << QLatin1String(k);
    return QStringLiteral("insert into jxc_docfigures (%1) select %2 where %3.gl_flag is not null and "
                          "%3.gl_kdrq is not null on conflict (%4) do update set %5;")
        .arg(columnList(), values.join(QLatin1Char(',')), row, key.join(QLatin1Char(',')),
             sets.join(QLatin1Char(',')));
}

// Subtracts first and deletes second, because the delete looks at the count just lowered. Once the
// last ledger row of a key is gone its kept row goes too, and with it whatever rounding left in
// the sums.
QString removeRow(const QString& row)
{
    QStringList sets{QStringLiteral("df_rows=df_rows-1")};
    for (const char* s : kSums)
        sets << QStringLiteral("%1=round(%1-coalesce(%2.%1,0),6)").arg(QLatin1String(s), row);
    return QStringLiteral("update jxc_docfigures set %1 where %2;"
                          "delete from jxc_docfigures where %2 and df_rows<=0;")
        .arg(sets.join(QLatin1Char(',')), keyMatch(row));
}

// For an edit that stays within one kept row: the difference is applied and df_rows is left alone.
// An amount going from 100 to 120 adds 20. The key is the same before and after, so matching on
// new is enough.
QString changeRow()
{
    QStringList sets;
    for (const char* s : kSums)
        sets << QStringLiteral("%1=round(%1+coalesce(new.%1,0)-coalesce(old.%1,0),6)").arg(QLatin1String(s));
    return QStringLiteral("update jxc_docfigures set %1 where %2;")
        .arg(sets.join(QLatin1Char(',')), keyMatch(QStringLiteral("new")));
}

QStringList triggers()
{
    // whether a row goes to another kept row: any key column changed (as
    // the book compares its codes, without case)
    QStringList differs;
    const QStringList was = keyOf(QStringLiteral("old")), is = keyOf(QStringLiteral("new"));
    // The first six are compared as bare columns, because in SQLite an expression such as coalesce
    // loses the column's collation and would tell upper from lower case. The null-safe "is not"
    // also sees a change between NULL and an empty text. The computed ones are never NULL, so <>
    // is enough for them.
    for (int i = 0; i < was.size(); ++i)
        differs << (i < 6 ? QStringLiteral("old.%1 is not new.%1").arg(QLatin1String(kKeyColumns[i]))
                          : QStringLiteral("%1<>%2").arg(was[i], is[i]));
    // This condition splits updates between two triggers, one testing it and the other its
    // negation, so no edit is counted twice. Quantity 5 changed to 3 keeps its sign and only
    // adjusts the sums; 5 changed to -2 changes df_sign and moves the row.
    const QString moved = differs.join(QStringLiteral(" or "));
    QStringList changed;
    for (const char* s : kSums)
        changed << QStringLiteral("old.%1 is not new.%1").arg(QLatin1String(s));
    // the goods a list joined to its goods and classes may leave out: kept
    // as candidates, told apart when read
    const QString unlisted = QStringLiteral("not exists (select 1 from jxc_goods d,jxc_goodsclass c where "
                                            "d.g_sn=new.g_sn and c.gc_sn=d.gc_sn)");
    // A code already listed is ignored. No trigger takes a code off the list again, which does no
    // harm, as totalsSql tests each one anew.
    const QString candidate = QStringLiteral("insert or ignore into jxc_docfigures_goods (g_sn) select %1.g_sn where "
                                             "%1.g_sn is not null;");
    // Besides the ledger's own changes, these watch whatever can break a ledger row's link to its
    // goods and class: a goods row deleted, recoded or put in another class, and a class deleted
    // or recoded. A recoded goods row lists both codes, since ledger rows may still carry the old
    // one and the new one may have no class. The move trigger also watches g_sn and gl_sl, because
    // df_money and df_sign come from them.
    return {
        QStringLiteral("create trigger jxc_docfigures_ins after insert on jxc_goodslist begin %1 end")
            .arg(addRow(QStringLiteral("new"))),
        QStringLiteral("create trigger jxc_docfigures_goods_row after insert on jxc_goodslist when new.g_sn is not "
                       "null and %1 begin %2 end")
            .arg(unlisted, candidate.arg(QStringLiteral("new"))),
        QStringLiteral("create trigger jxc_docfigures_goods_rowmoved after update of g_sn on jxc_goodslist when "
                       "new.g_sn is not null and %1 begin %2 end")
            .arg(unlisted, candidate.arg(QStringLiteral("new"))),
        QStringLiteral("create trigger jxc_docfigures_goods_del after delete on jxc_goods begin %1 end")
            .arg(candidate.arg(QStringLiteral("old"))),
        QStringLiteral("create trigger jxc_docfigures_goods_upd after update of g_sn,gc_sn on jxc_goods begin %1 %2 "
                       "end")
            .arg(candidate.arg(QStringLiteral("old")), candidate.arg(QStringLiteral("new"))),
        QStringLiteral("create trigger jxc_docfigures_class_del after delete on jxc_goodsclass begin insert or ignore "
                       "into jxc_docfigures_goods (g_sn) select g_sn from jxc_goods where gc_sn=old.gc_sn and g_sn "
                       "is not null; end"),
        QStringLiteral("create trigger jxc_docfigures_class_upd after update of gc_sn on jxc_goodsclass begin insert "
                       "or ignore into jxc_docfigures_goods (g_sn) select g_sn from jxc_goods where gc_sn=old.gc_sn "
                       "and g_sn is not null; end"),
        QStringLiteral("create trigger jxc_docfigures_del after delete on jxc_goodslist begin %1 end")
            .arg(removeRow(QStringLiteral("old"))),
        QStringLiteral("create trigger jxc_docfigures_move after update of gl_flag,gl_kdrq,gl_djh,ck_sn,ghs_sn,"
                       "u_name,g_sn,gl_sl on jxc_goodslist when %1 begin %2 %3 end")
            .arg(moved, removeRow(QStringLiteral("old")), addRow(QStringLiteral("new"))),
        QStringLiteral("create trigger jxc_docfigures_figures after update of gl_sl,gl_zje,gl_zcb,gl_lr on "
                       "jxc_goodslist when not (%1) and (%2) begin %3 end")
            .arg(moved, changed.join(QStringLiteral(" or ")), changeRow()),
    };
}

// The texts depend on nothing but this program: made once, as readers ask
// whether the figures are kept at every search.
const keptfigures::Triggers& keptTriggers()
{
    static const keptfigures::Triggers t{QStringLiteral("jxc_docfigures"), triggers()};
    return t;
}

}  // namespace

// From here on ledger changes no longer reach the kept sums, so readers must ask kept() before
// using them, and ensure has to run before they can be used again.
void pause()
{
    keptTriggers().drop(accountDb());
    goodsparties::pause();
}

bool kept()
{
    return keptTriggers().kept(accountDb());
}

namespace {

void ensureFigures(const std::function<void(int done, int total)>& progress)
{
    db::Connection& c = accountDb();
    // A database lacking one of the three tables is left as it is, without an error and without a
    // progress call.
    for (const char* table : {"jxc_goodslist", "jxc_goods", "jxc_goodsclass"})
        if (!c.tableExists(QLatin1String(table)))
            return;
    if (keptTriggers().keptMadeCurrent(c))
        return;
    // Tables, first fill and triggers are committed together, so the triggers never stand over
    // sums that are only partly filled.
    db::Transaction t(c);
    keptTriggers().drop(c);
    c.execNative(QStringLiteral("drop table if exists jxc_docfigures"));
    c.execNative(QStringLiteral("drop table if exists jxc_docfigures_goods"));
    // The primary key is what lets "insert or ignore" drop repeats, and nocase makes codes
    // differing only in letter case one entry.
    c.execNative(QStringLiteral("create table jxc_docfigures_goods (g_sn text collate nocase not null primary key) "
                                "without rowid"));
    // the ledger's goods, one step each down its goods index, that the
    // lists' joins leave out now
    c.execNative(QStringLiteral(
        "insert into jxc_docfigures_goods (g_sn) select g_sn from (select distinct g_sn from jxc_goodslist where "
        "g_sn is not null) x where not exists (select 1 from jxc_goods d,jxc_goodsclass c where d.g_sn=x.g_sn and "
        "c.gc_sn=d.gc_sn)"));
    // led by the kind, then the date: a period of one kind is one range
    c.execNative(QStringLiteral(
        "create table jxc_docfigures (gl_flag text collate nocase not null,gl_kdrq text collate nocase not null,"
        "gl_djh text collate nocase not null,ck_sn text collate nocase not null,ghs_sn text collate nocase not null,"
        "u_name text collate nocase not null,df_money int not null,df_sign int not null,df_null int not null,"
        "df_rows int not null,gl_sl real,gl_zje real,gl_zcb real,gl_lr real,primary key (gl_flag,gl_kdrq,gl_djh,"
        "ck_sn,ghs_sn,u_name,df_money,df_sign,df_null)) without rowid"));
    // a month of rows at a time, found by the date index, so that the bar
    // moves; the groups compare codes without case, as the key does
    QStringList months;
    // The first seven characters of a date text are its year and month. Rows without a date are
    // left out here just as addRow leaves them out.
    for (const auto& r : c.queryNative(QStringLiteral("select distinct substr(gl_kdrq,1,7) from jxc_goodslist where "
                                                      "gl_kdrq is not null"))
                             .rows)
        months << r.value(0).toString();
    QStringList key = keyOf(QStringLiteral("a")), sums;
    for (QString& k : key)
        k = QStringLiteral("%1 collate nocase").arg(k);
    // total gives 0 for a group of nothing but NULLs, where sum would give NULL, so the fill
    // agrees with the coalesce in the triggers.
    for (const char* s : kSums)
        sums << QStringLiteral("round(total(a.%1),6)").arg(QLatin1String(s));
    // Groups by position, 1 to 9, which are the key expressions at the head of the select list.
    QStringList groups;
    for (int i = 1; i <= key.size(); ++i)
        groups << QString::number(i);
    // The two range conditions let the date index find the month, char(1114111) being the highest
    // character there is. The substr test then makes the slice exact: for a stored date that is
    // only a year, the range would take in all the months of that year and count them twice.
    const QString slice =
        QStringLiteral("insert into jxc_docfigures (%1) select %2,count(*),%3 from jxc_goodslist a where "
                       "a.gl_kdrq>=:m and a.gl_kdrq<:m||char(1114111) and substr(a.gl_kdrq,1,7)=:m and "
                       "a.gl_flag is not null group by %4")
            .arg(columnList(), key.join(QLatin1Char(',')), sums.join(QLatin1Char(',')), groups.join(QLatin1Char(',')));
    for (qsizetype i = 0; i < months.size(); ++i) {
        if (progress)
            progress(int(i), int(months.size()));
        c.execNative(slice, db::Params::of({{"m", months[i]}}));
    }
    // Created after the fill and before the commit, so the next change to the ledger already finds
    // them.
    keptTriggers().make(c);
    t.commit();
    if (progress)
        progress(int(months.size()), int(months.size()));
}

}  // namespace

// Can be called at each start: figures that are already current are left alone. The same progress
// callback serves both parts, one after the other.
void ensure(const std::function<void(int done, int total)>& progress)
{
    ensureFigures(progress);
    // the goods' parties, whose triggers go with the ledger's
    goodsparties::ensure(progress);
}

// Returns a piece of SQL, not a date; the statement it goes into must bind :d1 and :d2. Without
// kept figures it is simply the end of the period. With them it is the last date of that kind
// within the period, or NULL if there is none, found quickly because kind and date lead the
// primary key. kind is put between quotes as it stands, so it must contain none.
QString latestDate(const QString& kind)
{
    if (!kept())
        return QStringLiteral(":d2");
    return QStringLiteral("(select max(gl_kdrq) from jxc_docfigures where gl_flag='%1' and gl_kdrq>=:d1 and "
                          "gl_kdrq<=:d2)")
        .arg(kind);
}

// Builds a select of two halves: the kept sums, and the ledger rows that do not belong, with their
// figures negated. The caller has to add up both: a kept 100 over three rows and one unwanted row
// of 30 give 70 and a df_rows of 2. It presumes that kept() is true.
QString totalsSql(const QString& where, const QStringList& sums, Goods goods)
{
    QStringList kept{QStringLiteral("a.df_rows as df_rows")}, taken{QStringLiteral("-1 as df_rows")};
    for (const QString& s : sums) {
        // An entry is a ledger column, with or without a new name: "gl_zje as je" reads gl_zje and
        // calls it je. The column gets the prefix a., so an expression would not work here.
        const QString column = s.section(QStringLiteral(" as "), 0, 0).trimmed();
        const QString name = s.contains(QStringLiteral(" as ")) ? s.section(QStringLiteral(" as "), 1).trimmed()
                                                                : column;
        kept << QStringLiteral("a.%1 as %2").arg(column, name);
        taken << QStringLiteral("-coalesce(a.%1,0) as %2").arg(column, name);
    }
    // Listed and Known: of the goods kept as candidates, those the list's
    // joins leave out now; the ledger's rows of those (and of no goods) are
    // taken back from the figures. A book normally has none.
    QString with, out = QStringLiteral("0");
    if (goods == Goods::Listed || goods == Goods::Known) {
        // Listed asks for a goods row and its class, Known for the goods row alone. A listed
        // candidate that has both again by now drops out of df_out and its figures count.
        const QString joins = goods == Goods::Listed
                                  ? QStringLiteral(",jxc_goodsclass c where d.g_sn=o.g_sn and c.gc_sn=d.gc_sn")
                                  : QStringLiteral(" where d.g_sn=o.g_sn");
        with = QStringLiteral("with df_out(g_sn) as (select o.g_sn from jxc_docfigures_goods o where not exists "
                              "(select 1 from jxc_goods d%1)) ")
                   .arg(joins);
        // Rows without a goods code are named separately, because the triggers never put a NULL
        // among the candidates.
        out = QStringLiteral("x.g_sn is null or x.g_sn in (select g_sn from df_out)");
    } else if (goods == Goods::Named) {
        // Takes back rows that have neither a goods code nor any of the three descriptive texts.
        out = QStringLiteral("x.g_sn is null and coalesce(x.g_name,x.g_jm,x.gg_name) is null");
    }
    // where is added to both halves, so it must be empty or begin with "and", and may use df_money
    // and df_sign, which the ledger half computes for this purpose, but not df_null. The test
    // df_null<8 drops kept rows whose warehouse was NULL and is now an empty text; in the ledger
    // half the join itself drops them. In SQLite, cross join also fixes the order, figures first
    // and warehouses second. With the default condition 0 the second half gives no rows.
    return with +
           QStringLiteral("select %1 from jxc_docfigures a cross join jxc_ckxx b where a.ck_sn=b.ck_sn and "
                          "a.df_null<8 %3 union all select %2 from (select x.*,case when x.g_sn='00000000' then 1 "
                          "else 0 end as df_money,case when x.gl_sl>0 then 1 when x.gl_sl<0 then -1 else 0 end as "
                          "df_sign from jxc_goodslist x where %4) a cross join jxc_ckxx b where a.ck_sn=b.ck_sn %3")
               .arg(kept.join(QLatin1Char(',')), taken.join(QLatin1Char(',')), where, out);
}

}  // namespace docfigures
