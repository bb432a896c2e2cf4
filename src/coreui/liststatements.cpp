/*
 * Builds the SQL texts and columns of the statistics and stock lists, along with cheaper
 * statements for their counts and totals. Where kept figures exist (jxc_docfigures, the goods'
 * month and party figures) the texts can read those, with the ledger jxc_goodslist correcting them
 * or taking over where they do not fit the list. Some texts leave here with marks in them:
 * {bind:x}, {goodsmonths} and {kindfrom:x} must be turned into SQL by bound or unbound,
 * goodsMonthsSwitched and kindDatesSwitched before SQLite can run them.
 */
#include "coreui/liststatements.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "core/kept/goodsmonths.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "coreui/statframe.h"

#include <QRegularExpression>
#include <QStringList>

namespace liststatements {

// The inner limit ends the count at the 20000th row, however long the period. Limit and comparison
// must change together, since a lower limit could never reach 20000. to is a bare date; the time
// added takes in the whole of that day.
bool manyLedgerRows(const QString& from, const QString& to)
{
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select count(*) from (select 1 from jxc_goodslist where gl_kdrq>=:d1 and gl_kdrq<=:d2 "
                       "limit 20000)"),
        db::Params{{{QStringLiteral("d1"), from}, {QStringLiteral("d2"), to + QStringLiteral(" 23:59:59")}}, {}});
    return !r.rows.isEmpty() && r.rows[0].value(0).toInt() >= 20000;
}

namespace {
// " and <alias>.id between" from and to, each narrowed to the page a list
// reads on from a row (db::Dataset's :jxc_id_from, :jxc_id_to) in the same
// term: SQLite seeks the one bound then, and a page far into a long
// period does not walk from the period's first row. NULL stays NULL.
QString idSpan(const QString& alias, const QString& from, const QString& to)
{
    // With a period from id 100 and a page reading on from 250, max(100,250) seeks 250 at once;
    // without a page bound the coalesce gives the smallest 64-bit number and 100 stands. An empty
    // period has NULL for its ids, and max and min then answer NULL too.
    return QStringLiteral(" and %1.id between max(%2,coalesce(:jxc_id_from,-9223372036854775808)) and "
                          "min(%3,coalesce(:jxc_id_to,9223372036854775807))")
        .arg(alias, from, to);
}
}  // namespace

// The ids only fence the period in: a row entered late under an old date can lie between them, so
// the statement still needs its own condition on gl_kdrq.
QString periodIdSpan(const QString& alias)
{
    const QString rows = QStringLiteral("from jxc_goodslist where gl_kdrq>=:d1 and gl_kdrq<=:d2");
    return idSpan(alias, QStringLiteral("(select min(id) %1)").arg(rows), QStringLiteral("(select max(id) %1)").arg(rows));
}

// Like periodIdSpan, but spares the search for the first or last id where the period reaches that
// end of the ledger. With a kind, marks stand for its own first and last date, and the text must
// pass kindDatesSwitched.
QString periodIdWalk(const QString& alias, const QString& kind)
{
    const QString from = kind.isEmpty() ? QStringLiteral(":d1") : QStringLiteral("{kindfrom:%1}").arg(kind);
    const QString to = kind.isEmpty() ? QStringLiteral(":d2") : QStringLiteral("{kindto:%1}").arg(kind);
    // With :d1 at 2020-01-01 and the earliest row in 2021 the test holds and the walk starts at 0,
    // which takes ids not to be negative. A NULL date makes the test NULL, so the case falls to
    // the search, which finds nothing.
    const QString fromTheStart = from + QStringLiteral("<=(select min(x.gl_kdrq) from jxc_goodslist x)");
    const QString toTheEnd = to + QStringLiteral(">=(select max(x.gl_kdrq) from jxc_goodslist x)");
    const QString rows = QStringLiteral("from jxc_goodslist x where x.gl_kdrq>=%1 and x.gl_kdrq<=%2").arg(from, to);
    return idSpan(alias, QStringLiteral("case when %1 then 0 else (select min(x.id) %2) end").arg(fromTheStart, rows),
                  QStringLiteral("case when %1 then 9223372036854775807 else (select max(x.id) %2) end")
                      .arg(toTheEnd, rows));
}

// With kept figures {kindfrom:xs} becomes the earliest date of the xs figures between :d1 and :d2;
// without them, plain :d1. The loop ends because no replacement holds such a mark itself.
QString kindDatesSwitched(const QString& sql)
{
    static const QRegularExpression date(QStringLiteral("\\{kind(from|to):(\\w+)\\}"));
    if (!sql.contains(date))
        return sql;
    // no rows of the kind in the period: NULL, and the walk is empty
    const bool kept = docfigures::kept();
    QString s = sql;
    QRegularExpressionMatch m;
    while ((m = date.match(s)).hasMatch()) {
        const bool from = m.captured(1) == QLatin1String("from");
        const QString value =
            !kept ? QString(from ? QStringLiteral(":d1") : QStringLiteral(":d2"))
                  : QStringLiteral("(select %1(f.gl_kdrq) from jxc_docfigures f where f.gl_flag='%2' and "
                                   "f.gl_kdrq>=:d1 and f.gl_kdrq<=:d2)")
                        .arg(from ? QStringLiteral("min") : QStringLiteral("max"), m.captured(2));
        s.replace(m.capturedStart(), m.capturedLength(), value);
    }
    return s;
}

// cols needs at least two columns. The caption goes under the first and the count under the
// second, unless the second is summed: the count then moves under the first. A name in sums that
// no column has is passed over.
void countAndSums(QList<DocColumn>& cols, const QString& caption, const QStringList& sums)
{
    for (DocColumn& c : cols)
        if (sums.contains(c.field))
            c.footer = DocColumn::Sum;
    cols[0].footerCaption = caption;
    DocColumn& count = cols[1].footer == DocColumn::Sum ? cols[0] : cols[1];
    count.footer = DocColumn::Count;
}

namespace {
using Col = DocColumn;

// The ledger columns of the receipt and issue statistics, the date captioned
// for the side.
QList<Col> ledgerColumns(const QString& dateCaption, const QList<Col>& tail)
{
    QList<Col> cols = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                       {dateCaption, QStringLiteral("gl_kdrq"), 120},
                       {QStringLiteral("相关单位"), QStringLiteral("ghs_name"), 140},
                       {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                       {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
                       {QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, Col::Money},
                       {QStringLiteral("数量"), QStringLiteral("gl_sl"), 60, Col::Qty},
                       {QStringLiteral("总金额"), QStringLiteral("gl_zje"), 80, Col::Money},
                       {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                       {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                       {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                       {QStringLiteral("商品类别"), QStringLiteral("gc_name"), 80}};
    cols += tail;
    countAndSums(cols, QStringLiteral("记录数："), {QStringLiteral("gl_sl"), QStringLiteral("gl_zje")});
    return cols;
}
}  // namespace

ListStatement salesSummary()
{
    QList<Col> cols = {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                       {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
                       {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                       {QStringLiteral("数量"), QStringLiteral("sl"), 60, Col::Qty},
                       {QStringLiteral("总金额"), QStringLiteral("zje"), 80, Col::Price},
                       {QStringLiteral("库存数量"), QStringLiteral("g_kc"), 70, Col::Qty},
                       {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                       {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                       {.caption = QStringLiteral("生产厂商"), .field = QStringLiteral("g_sccs"), .width = 100,
                        .hidden = true},
                       {QStringLiteral("备注"), QStringLiteral("g_bz"), 100}};
    countAndSums(cols, QStringLiteral("品种合计："), {QStringLiteral("sl"), QStringLiteral("zje")});
    // each goods' lines summed through their index, goods in order: the
    // first screenful needs the first goods only, not every line
    ListStatement s = goodsSums(
        QStringLiteral("a.id,a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz"),
        QStringLiteral("d"),
        QStringLiteral("jxc_lsxssp d,jxc_lsxsd f,jxc_khxx e,jxc_ckxx g where f.kh_sn=e.kh_sn and d.gl_djh=f.gl_djh and "
                       "f.ls_status=1 and f.ck_sn=g.ck_sn {bind:g} and f.ls_xsrq>=:d1 and f.ls_xsrq<=:d2 and "
                       "(e.kh_name like :s or e.kh_jm like :s or e.kh_sn like :s)"),
        QStringLiteral("ls_sl"), QStringLiteral("ls_zje"), QStringLiteral("id"), QStringLiteral("XS"));
    s.columns = cols;
    return s;
}

// lines is a from list with its where, left open, since " and ..." is added straight behind it. A
// goods without lines sums to NULL and is left out, while one whose lines cancel, +5 and -5, sums
// to 0 and stays. With a kind the text must pass goodsMonthsSwitched.
ListStatement goodsSums(const QString& goodsColumns, const QString& line, const QString& lines, const QString& qty,
                        const QString& amount, const QString& order, const QString& kind, const QString& key)
{
    // {goodsmonths} is 1 where the query page may read the kept figures;
    // with the key box empty too, a constant SQLite tests once
    const QString kept = QStringLiteral("({goodsmonths}=1 and :%1='%%')").arg(key);
    const auto ofGoods = [&](const QString& column, const QString& figure) {
        const QString sum = QStringLiteral("(select sum(%1.%2) from %3 and %1.g_sn=a.g_sn)").arg(line, column, lines);
        if (kind.isEmpty())
            return sum;
        // The kept figures serve only while the key box is empty, its parameter being '%%'. A
        // typed text, '%abc%', may leave out some lines, so the lines themselves are summed.
        return QStringLiteral("case when %1 then %2 else %3 end")
            .arg(kept, goodsmonths::goodsSum(kind, QStringLiteral("a"), figure), sum);
    };
    ListStatement s;
    s.sql = QStringLiteral("select * from (select %1,%2 as sl,%3 as zje from jxc_goods a) DERIVEDTBL where sl is not "
                           "null order by %4")
                .arg(goodsColumns, ofGoods(qty, QStringLiteral("sl")), ofGoods(amount, QStringLiteral("zje")), order);
    // the goods rows the list shows, each with the sums its lines give; the
    // plus keeps SQLite off the lines' goods index, down which it would
    // read every line at random to group them in order
    const QString byLines = QStringLiteral("select %1.g_sn as g_sn,sum(%1.%2) as sl,sum(%1.%3) as zje from %4%5 group "
                                           "by +%1.g_sn")
                                .arg(line, qty, amount, lines,
                                     kind.isEmpty() ? QString() : QStringLiteral(" and not ") + kept);
    const QString byGoods = kind.isEmpty() ? byLines
                                           : byLines + QStringLiteral(" union all select * from (") +
                                                 goodsmonths::sums(kind) + QStringLiteral(") where ") + kept;
    // The join drops lines whose goods is not in jxc_goods, just as the list does by starting from
    // that table.
    s.totals = QStringLiteral("select a.g_sn,a.g_kc,b.sl,b.zje from jxc_goods a join (%1) b on b.g_sn=a.g_sn where "
                              "b.sl is not null")
                   .arg(byGoods);
    s.totalsFields = {QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("g_kc")};
    return s;
}

// Returns rows that mean something only when added up: the kept figures, and, with goodsJoined,
// the ledger rows whose goods is gone as -1 with negated sums. Figures of 10 rows and 500, less
// one such row of 40, make 9 and 460. The same expressions in sums are then read under the alias a
// from jxc_docfigures and jxc_goodslist, so both must have their columns; where is empty or starts
// with " and".
QString keptLedgerTotals(const QString& warehouse, const QString& where, const QList<std::pair<QString, QString>>& sums,
                         bool goodsJoined)
{
    QStringList kept{QStringLiteral("a.df_rows as df_rows")}, taken{QStringLiteral("-1 as df_rows")};
    for (const auto& [expr, name] : sums) {
        kept << QStringLiteral("%1 as %2").arg(expr, name);
        taken << QStringLiteral("-coalesce(%1,0) as %2").arg(expr, name);
    }
    const QString figures = QStringLiteral("select %1 from jxc_docfigures a cross join jxc_ckxx %2 where a.ck_sn=%2.ck_sn "
                                           "and a.df_null<8 %3")
                                .arg(kept.join(QLatin1Char(',')), warehouse, where);
    if (!goodsJoined)
        return figures;
    // the goods the list's join leaves out, among the candidates the
    // figures' triggers keep as goods go or rows of goods not there are
    // written; a book normally has none
    const QString rows = QStringLiteral(" union all select %1 from jxc_goodslist a cross join jxc_ckxx %2 where "
                                        "a.ck_sn=%2.ck_sn %3 and ")
                             .arg(taken.join(QLatin1Char(',')), warehouse, where);
    // "in" finds no NULL, so rows whose g_sn is NULL need a member of their own; no row meets both
    // conditions and is taken off twice.
    return QStringLiteral("with lg_gone(g_sn) as (select o.g_sn from jxc_docfigures_goods o where not exists (select 1 "
                          "from jxc_goods d where d.g_sn=o.g_sn)) ") +
           figures + rows + QStringLiteral("a.g_sn is null") + rows +
           QStringLiteral("a.g_sn in (select g_sn from lg_gone)");
}

// Stands in a from clause beside the goods and gives one row per group, its value like
// ["A01","12.5",null]: the key, then the sums in their order. groupKey and groupSum rely on these
// places. The entries of sums are whole aggregates, not bare columns.
QString goodsGroups(const QString& lines, const QString& line, const QString& goods, const QString& key,
                    const QStringList& sums)
{
    // SQLite has no lateral join: each goods' groups come out of one scalar
    // subquery as a JSON array, which json_each turns back into rows; a
    // figure travels as 17 significant digits, which read back as the
    // same double
    QStringList named{key + QStringLiteral(" as k")}, items{QStringLiteral("p.k")};
    for (int i = 0; i < sums.size(); ++i) {
        named << QStringLiteral("%1 as s%2").arg(sums[i], QString::number(i));
        items << QStringLiteral("case when p.s%1 is null then null else printf('%!.17g',p.s%1) end").arg(i);
    }
    return QStringLiteral("json_each((select json_group_array(json_array(%1)) from (select %2 from %3 and %4.g_sn=%5.g_sn "
                          "group by %6) p))")
        .arg(items.join(QLatin1Char(',')), named.join(QLatin1Char(',')), lines, line, goods, key);
}

// Spares the list the goods that have no lines in the period. Where the party's kept figures
// cannot serve and the period has 20000 ledger rows or more, where comes back unchanged, so the
// statement must still drop goods without lines itself.
QString goodsWithLines(const QString& where, const StatFilter& f, const QString& lines, const QString& line,
                       const QString& goods, const QString& partyKinds)
{
    QString among;
    if (f.hasParty() && !partyKinds.isEmpty() && docfigures::kept()) {
        // the party's documents of the period from the kept figures, their
        // goods down the numbers' index; a document without a number is
        // not found so, and then every goods is looked at
        const QString documents = QStringLiteral("jxc_docfigures d where (%1) and d.gl_kdrq>=:d1 and d.gl_kdrq<=:d2 and "
                                                 "d.ghs_sn=:party")
                                      .arg(partyKinds);
        // The space in "% 2" matters: it is SQL's remainder, and written "%2" QString::arg would
        // put the documents there. An odd df_null marks a document without a number.
        among = QStringLiteral("(%1.g_sn in (select z.g_sn from jxc_goodslist z where z.gl_djh in (select d.gl_djh from "
                               "%2)) or exists (select 1 from %2 and (d.df_null % 2)=1))")
                    .arg(goods, documents);
    } else if (!manyLedgerRows(f.date1, f.date2)) {
        among = QStringLiteral("%1.g_sn in (select %2.g_sn from %3)").arg(goods, line, lines);
    }
    if (among.isEmpty())
        return where;
    return where + (where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + among;
}

namespace {
// Counts groups as "group by" makes them: count(distinct) passes over NULL, which yet forms a
// group, so one is added for it. Keys A, A, B, NULL give 2+1=3; no rows give 0+0, the coalesce
// catching max's NULL.
QString groupsCounted(const QString& key) { return QStringLiteral("count(distinct %1)+coalesce(max(%1 is null),0)").arg(key); }
}  // namespace

// A goods of goodsFrom without lines still gets its row, with n at 0. Where keptGroups yields
// NULL, as a case without else does, the coalesce falls back to counting the lines.
QString goodsGroupsCounts(const QString& goodsFrom, const QString& lines, const QString& line, const QString& goods,
                          const QString& key, const QString& order, const QString& keptGroups)
{
    const QString counted = QStringLiteral("(select %1 from %2 and %3.g_sn=%4.g_sn)")
                                .arg(groupsCounted(key), lines, line, goods);
    return QStringLiteral("select %1.g_sn,%2 as n from %3 order by %4")
        .arg(goods, keptGroups.isEmpty() ? counted : QStringLiteral("coalesce(%1,%2)").arg(keptGroups, counted),
             goodsFrom, order);
}

// Yields rows to be added up, in one of three ways. Without kept, each goods is counted and summed
// from its lines. With it, the sums come from the kept figures and only groups are counted by
// goods; keptPairs, when not NULL, replaces even that count.
QString goodsGroupsTotals(const QString& goodsFrom, const QString& lines, const QString& line, const QString& goods,
                          const QString& key, const QList<std::pair<QString, QString>>& sums, const QString& kept,
                          const QString& keptGroups, const QString& keptPairs, const QString& with)
{
    // Ends in one blank, which the keptPairs branch cuts off with chopped(1) to go on with a comma
    // in the same with list; a change to this ending must be made there too.
    const QString common = with.isEmpty() ? QString() : QStringLiteral("with ") + with + QLatin1Char(' ');
    const QString groups = groupsCounted(key);
    const QString ofGoods = QStringLiteral(" from %1 and %2.g_sn=%3.g_sn)").arg(lines, line, goods);
    if (!kept.isEmpty()) {
        // coalesce reads its second term only where the first is NULL
        const QString counted = QStringLiteral("(select ") + groups + ofGoods;
        // Two goods with 3 and 2 groups come as 3 and 2 with sums of 0, the kept figures as 0 with
        // their sums, say 500: together 5 and 500. The figures' own df_rows is set to 0, as it
        // counts ledger rows, not groups.
        QStringList zero{(keptGroups.isEmpty() ? counted : QStringLiteral("coalesce(%1,%2)").arg(keptGroups, counted)) +
                         QStringLiteral(" as df_rows")},
            named{QStringLiteral("0 as df_rows")}, zeros;
        for (const auto& s : sums) {
            zero << QStringLiteral("0 as ") + s.second;
            named << s.second;
            zeros << QStringLiteral("0 as ") + s.second;
        }
        const QString figures = QStringLiteral(" union all select %1 from (%2)").arg(named.join(QLatin1Char(',')), kept);
        // The statement with kp gives either the one row with n or the goods counted singly, never
        // both. Its condition goes on with " and" only if goodsFrom contains " where ", in lower
        // case between blanks.
        if (keptPairs.isEmpty())
            return common + QStringLiteral("select %1 from %2").arg(zero.join(QLatin1Char(',')), goodsFrom) + figures;
        // worked out once: the goods are counted one by one only where it
        // does not hold
        return (common.isEmpty() ? QStringLiteral("with ") : common.chopped(1) + QLatin1Char(',')) +
               QStringLiteral("kp(n) as materialized (select %1) select %2 from %3%4 (select n from kp) is null "
                              "union all select n as df_rows,%5 from kp where n is not null")
                   .arg(keptPairs, zero.join(QLatin1Char(',')), goodsFrom,
                        goodsFrom.contains(QLatin1String(" where ")) ? QStringLiteral(" and") : QStringLiteral(" where"),
                        zeros.join(QLatin1Char(','))) +
               figures;
    }
    // each goods' count and sums out of one pass over its lines, as one
    // JSON array; materialized, else SQLite works the pass out once for
    // every column taken from it
    QStringList items{groups}, taken{QStringLiteral("cast(json_extract(t.v,'$[0]') as integer) as df_rows")};
    // total gives 0.0 for a goods without lines where sum would give NULL. Place 0 of the array
    // holds the group count, so the first sum is read from $[1].
    for (int i = 0; i < sums.size(); ++i) {
        items << QStringLiteral("printf('%!.17g',total(%1))").arg(sums[i].first);
        taken << QStringLiteral("cast(json_extract(t.v,'$[%1]') as real) as %2").arg(i + 1).arg(sums[i].second);
    }
    return QStringLiteral("with t(v) as materialized (select (select json_array(%1)%2 from %3) select %4 from t")
        .arg(items.join(QLatin1Char(',')), ofGoods, goodsFrom, taken.join(QLatin1Char(',')));
}

// With both kinds of figures kept, perGoods answers for a period that holds everything and whole
// for a shorter one; outside its case each is NULL. perGoods needs a goods row under goodsAlias,
// whole stands by itself. An empty member means there is nothing kept to read.
KeptGroups keptGroups(goodsparties::Set set, const QString& goodsAlias, const QString& held)
{
    if (held == QLatin1String("0"))
        return {};
    KeptGroups k;
    const bool allTime = goodsparties::kept();
    if (allTime)
        k.perGoods = QStringLiteral("case when %1 and %2 then %3 end")
                         .arg(goodsparties::periodHoldsAll(), held, goodsparties::groups(set, goodsAlias));
    // all time first: the joins' check, a pass over the period's document
    // figures, is then left to the goods' count alone
    if (goodsparties::monthsKept())
        k.whole = QStringLiteral("case when %1%2 then %3 end")
                      .arg(allTime ? QStringLiteral("not ") + goodsparties::periodHoldsAll() + QStringLiteral(" and ")
                                   : QString(),
                           held, goodsparties::periodGroups(set));
    return k;
}

// Gives a SQL test that is true when each figure of the kinds in the period finds its warehouse
// and party, or the text "0" where the figures cannot serve. A restricted operator gets "0", as
// the warehouses are listed here without his restriction. Callers compare with that exact text.
QString joinsHeld(const QString& kinds, const QString& parties)
{
    if (StatFilter::restricted() || !docfigures::kept())
        return QStringLiteral("0");
    const QString warehouses = QStringLiteral("select y.ck_sn from jxc_ckxx y where 1=1");
    // a NULL code ('' among the figures, df_null's bit 8 or 2) meets no
    // join; no "&", which the book's dialect reads as joining texts
    QString other = QStringLiteral("f.ck_sn not in (%1) or f.df_null>=8").arg(warehouses);
    // This %4 is SQL's remainder by 4, not a place for arg: one argument fills only the lowest,
    // %1, but a second would land in it. The test finds bit 2: 6%4=2 has it, 5%4=1 has not.
    if (!parties.isEmpty())
        other += QStringLiteral(" or f.ghs_sn not in (%1) or f.df_null%4>=2").arg(parties);
    return QStringLiteral("((select count(*) from (select 1 from jxc_docfigures f where %1 and f.gl_kdrq>=:d1 and "
                          "f.gl_kdrq<=:d2 and (%2) limit 1))=0)")
        .arg(kinds, other);
}

// Makes the check of joinsHeld and the sums in a single read of the period's figures. with comes
// without the word "with" itself; held and figures both read df_pass, so they work only in a
// statement that carries it.
KeptPass keptPass(const QString& kinds, const QString& parties, const QStringList& sums)
{
    if (joinsHeld(kinds, parties) == QLatin1String("0"))
        return {};
    // a figure the joins leave out finds no warehouse (or party) row: the
    // check counts those, the sums take the others, each warehouse row it
    // finds once as the list's join does; the parties each once, as "in"
    // takes them
    QString with, joins = QStringLiteral("left join jxc_ckxx y on y.ck_sn=f.ck_sn and f.df_null<8");
    QString left = QStringLiteral("y.ck_sn is null"), keptRow = QStringLiteral("y.ck_sn is not null");
    if (!parties.isEmpty()) {
        with = QStringLiteral("df_parties(code) as (select distinct * from (%1)),").arg(parties);
        joins += QStringLiteral(" left join df_parties p on p.code=f.ghs_sn");
        left += QStringLiteral(" or p.code is null or f.df_null%4>=2");
        keptRow += QStringLiteral(" and p.code is not null");
    }
    // df_pass names its columns by position, so both lists must grow in step. df_left stays first
    // because figures leaves it out with mid(1).
    QStringList names{QStringLiteral("df_left"), docfigures::rowsField()},
        columns{QStringLiteral("total(%1)").arg(left), QStringLiteral("sum(case when %1 then f.df_rows end)").arg(keptRow)};
    for (const QString& s : sums) {
        const auto [column, name] = docfigures::sumNamed(s);
        names << name;
        columns << QStringLiteral("total(case when %1 then f.%2 end)").arg(keptRow, column);
    }
    KeptPass k;
    k.with = with + QStringLiteral("df_pass(%1) as materialized (select %2 from jxc_docfigures f %3 where %4 and "
                                   "f.gl_kdrq>=:d1 and f.gl_kdrq<=:d2)")
                        .arg(names.join(QLatin1Char(',')), columns.join(QLatin1Char(',')), joins, kinds);
    k.held = QStringLiteral("((select df_left from df_pass)=0)");
    k.figures = QStringLiteral("select %1 from df_pass").arg(names.mid(1).join(QLatin1Char(',')));
    return k;
}

// A condition on ledger rows in place of the joins, starting with " and". A restricted operator
// always gets the check row by row, since joinsHeld answers "0" for him, so held can never pass
// over his restriction.
QString joinsHold(const QString& line, const QString& kinds, const QString& parties)
{
    const QString warehouses = QStringLiteral("select y.ck_sn from jxc_ckxx y where 1=1") +
                               StatFilter::restriction(QStringLiteral("y"));
    QString rows = QStringLiteral("%1.ck_sn in (%2)").arg(line, warehouses);
    if (!parties.isEmpty())
        rows += QStringLiteral(" and %1.ghs_sn in (%2)").arg(line, parties);
    const QString held = joinsHeld(kinds, parties);
    if (held == QLatin1String("0"))
        return QStringLiteral(" and ") + rows;
    // a constant: SQLite asks it once and then checks no row
    return QStringLiteral(" and (%1 or (%2))").arg(held, rows);
}

QString groupPlace(const QString& alias) { return alias + QStringLiteral(".key"); }

QString groupKey(const QString& alias) { return QStringLiteral("json_extract(%1.value,'$[0]')").arg(alias); }

// n counts the sums from 0, and place 0 of the array is the key, so n=0 reads $[1]. The cast turns
// the printed text back into a number and leaves NULL as it is.
QString groupSum(const QString& alias, int n)
{
    return QStringLiteral("cast(json_extract(%1.value,'$[%2]') as real)").arg(alias).arg(n + 1);
}

// With the key box empty the kept totals serve, less the ledger rows the list would not show even
// then, since a NULL name does not match '%%': 1000 rows with 3 such make 997. "is not 1" catches
// both 0 and NULL. With a text typed, each matching ledger row comes as 1 with its sums. missing
// only picks the candidates, matches decides; rowsWhere replaces where for the ledger if the two
// tables need different conditions.
QString keyedLedgerTotals(const QString& warehouse, const QString& where, const QString& key,
                          const QString& matches, const QString& missing,
                          const QList<std::pair<QString, QString>>& sums, const QString& rowsWhere)
{
    // the key's emptiness is a constant SQLite tests once: only one side
    // of the union reads anything
    const QString empty = QStringLiteral(":%1='%%'").arg(key);
    QStringList taken{QStringLiteral("-1 as df_rows")}, rows{QStringLiteral("1 as df_rows")};
    for (const auto& [expr, name] : sums) {
        taken << QStringLiteral("-coalesce(%1,0) as %2").arg(expr, name);
        rows << QStringLiteral("%1 as %2").arg(expr, name);
    }
    const QString ledger = QStringLiteral(" from jxc_goodslist a cross join jxc_ckxx %1 where a.ck_sn=%1.ck_sn %2 and ")
                               .arg(warehouse, rowsWhere.isEmpty() ? where : rowsWhere);
    return keptLedgerTotals(warehouse, where + QStringLiteral(" and ") + empty, sums) +
           QStringLiteral(" union all select ") + taken.join(QLatin1Char(',')) + ledger + empty +
           QStringLiteral(" and %1 and (%2) is not 1").arg(missing, matches) + QStringLiteral(" union all select ") +
           rows.join(QLatin1Char(',')) + ledger + QStringLiteral("not ") + empty +
           QStringLiteral(" and (%1)").arg(matches);
}

QString listedGoods(const QString& narrow)
{
    return QStringLiteral("with k as materialized (select g.g_sn from jxc_goods g,jxc_goodsclass m where "
                          "g.gc_sn=m.gc_sn") +
           narrow + QStringLiteral(") ");
}

// At least one of the two flags must be true, or only the order by is left. narrow goes into both
// members, so it may name a, b, c and d, but e only when requisitions is off.
QString issueStatisticsSql(const QString& narrow, bool sales, bool requisitions)
{
    const QString cols = QStringLiteral(
        "a.id as id,a.g_sn,a.g_name,a.gl_djh,a.gl_kdrq as gl_kdrq,a.ghs_name,a.gl_dj,a.gl_sl,a.gl_zje,a.dw_name,a.gg_name,"
        "a.color_name,a.u_name,a.ck_name,a.t_ph,a.gl_note,c.gc_name,d.g_sccs,");
    QStringList members;
    if (sales)
        members << QStringLiteral("select ") + cols +
                       QStringLiteral("e.kh_address,e.z_name,a.gl_flag from jxc_goodslist a,jxc_ckxx b,"
                                      "jxc_goodsclass c,jxc_goods d,jxc_khxx e where a.ck_sn=b.ck_sn {bind:b} and "
                                      "a.g_sn=d.g_sn and d.gc_sn=c.gc_sn and a.ghs_sn=e.kh_sn and a.gl_djh<>'' and "
                                      "a.gl_kdrq>=:d1 and a.gl_kdrq<=") +
                       docfigures::latestDate(QStringLiteral("xs")) + QStringLiteral(" and a.gl_flag='xs'") +
                       narrow;
    // No customer is joined here; the two empty texts hold the places of e.kh_address and
    // e.z_name, because union all matches columns by position.
    if (requisitions)
        members << QStringLiteral("select ") + cols +
                       QStringLiteral("'' as kh_address,'' as z_name,a.gl_flag from jxc_goodslist a,jxc_ckxx b,"
                                      "jxc_goodsclass c,jxc_goods d where a.ck_sn=b.ck_sn {bind:b} and "
                                      "a.g_sn=d.g_sn and d.gc_sn=c.gc_sn and a.gl_djh<>'' and a.gl_kdrq>=:d1 and "
                                      "a.gl_kdrq<=") +
                       docfigures::latestDate(QStringLiteral("ly")) + QStringLiteral(" and a.gl_flag='ly'") +
                       narrow;
    // the order on the compound itself: SQLite then merges the members,
    // each read in order through the date index from its kind's newest row
    // of the period, and the first screenful needs no sort of the whole
    // period nor a walk past a rare kind's later rows
    return members.join(QStringLiteral(" union all ")) + QStringLiteral(" order by gl_kdrq desc,id");
}

ListStatement issueStatistics()
{
    return {issueStatisticsSql(),
            ledgerColumns(QStringLiteral("出库日期"),
                          {{QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                           {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                           {QStringLiteral("客户地址"), QStringLiteral("kh_address"), 120},
                           {QStringLiteral("所属地区"), QStringLiteral("z_name"), 80},
                           {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, Col::Remark},
                           {QStringLiteral("单据备注"), QStringLiteral("gl_note"), 100}})};
}

// The brackets round the two flags are needed: without them sc rows would escape the joins and the
// period, and cj rows the narrowing added behind.
QString receiptStatisticsSql(const QString& narrow)
{
    return QStringLiteral("select a.*,c.gc_name,d.g_bz from jxc_goodslist a,jxc_ckxx b,jxc_goodsclass c,jxc_goods d "
                          "where a.ck_sn=b.ck_sn {bind:b} and a.g_sn=d.g_sn and d.gc_sn=c.gc_sn and a.gl_djh<>'' and "
                          "a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and (a.gl_flag='cj' or a.gl_flag='sc')") +
           narrow + QStringLiteral(" order by a.gl_kdrq desc,a.id");
}

ListStatement receiptStatistics()
{
    return {receiptStatisticsSql(),
            ledgerColumns(QStringLiteral("入库日期"),
                          {{QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                           {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, Col::Remark},
                           {QStringLiteral("单据备注"), QStringLiteral("gl_note"), 100},
                           {QStringLiteral("商品备注"), QStringLiteral("g_bz"), 100}})};
}

QList<DocColumn> stockColumns()
{
    return {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 90, Col::Text, Col::NoFooter,
                        QStringLiteral("合计：")},
                       {QStringLiteral("商品名称"), QStringLiteral("g_name"), 130, Col::Text, Col::Count},
                       {QStringLiteral("商品类别"), QStringLiteral("gc_name"), 80},
                       {QStringLiteral("当前库存"), QStringLiteral("kcsl"), 70, Col::Qty, Col::Sum},
                       {QStringLiteral("销售总数"), QStringLiteral("xssl"), 70, Col::Qty, Col::Sum},
                       {QStringLiteral("上次进价"), QStringLiteral("g_scjj"), 70, Col::Money},
                       {QStringLiteral("成本均价"), QStringLiteral("cbjj"), 70, Col::Money},
                       {QStringLiteral("预设售价"), QStringLiteral("g_sj"), 70, Col::Price},
                       {QStringLiteral("售价总值"), QStringLiteral("xszje"), 80, Col::Price, Col::Sum},
                       {QStringLiteral("库存总值"), QStringLiteral("kczje"), 80, Col::Money, Col::Sum},
                       {QStringLiteral("单位"), QStringLiteral("dw_name"), 50},
                       {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                       {QStringLiteral("颜色"), QStringLiteral("color_name"), 60, Col::Colour},
                       {QStringLiteral("所在货架"), QStringLiteral("hj_name"), 70},
                       {QStringLiteral("禁用"), QStringLiteral("g_jy"), 40},
                       {QStringLiteral("生产厂商"), QStringLiteral("g_sccs"), 80},
                       {QStringLiteral("备注"), QStringLiteral("g_bz"), 100}};
}

ListStatement stockList()
{
    const int n = amountDecimals;
    // Value over quantity, rounded; at zero stock g_pjjj is taken and nothing is divided. With 2
    // decimals, 3 pieces worth 10 cost 3.33 each, and kczje, made from the rounded price, shows
    // 9.99, not 10. abs keeps the price positive when value and quantity differ in sign.
    const QString cbjj = QStringLiteral("iif(b.kcsl<>0,abs(") + sqlRound(QStringLiteral("b.zje/b.kcsl"), n) +
                         QStringLiteral("),a.g_pjjj)");
    // every goods field, as the stock query selects them: the columns are
    // the window's
    return {QStringLiteral("select * from (select a.*,c.gc_name,b.kcsl,b.xssl,") + cbjj + QStringLiteral(" as cbjj,") +
                sqlRound(cbjj + QStringLiteral("*b.kcsl"), n) +
                QStringLiteral(" as kczje,a.g_sj*b.kcsl as xszje from jxc_goods a,jxc_goodsclass c,(select g_sn,"
                               "sum(kc_sl) as kcsl,sum(kc_xssl) as xssl,sum(kc_sl*kc_cbj) as zje from jxc_kcsp group "
                               "by g_sn) b where a.g_sn=b.g_sn and a.gc_sn=c.gc_sn and a.g_sn<>'00000000') DERIVEDTBL "
                               "order by g_sn"),
            stockColumns()};
}

QString goodsMonthsSwitched(const QString& sql, bool use)
{
    if (!sql.contains(QLatin1String("{goodsmonths}")))
        return sql;
    const bool kept = goodsmonths::kept();
    QString s = sql;
    s.replace(QLatin1String("{goodsmonths}"), kept && use ? QLatin1String("1") : QLatin1String("0"));
    // SQLite refuses a statement that names a missing table, even in a branch that is never run.
    // An empty select takes the table's place, so it must offer the columns the statements read
    // from it.
    if (!kept)
        s.replace(QLatin1String("jxc_goodsmonth"),
                  QLatin1String("(select '' as gm_kind,'' as g_sn,'' as gm_month,0 as gm_rows,0 as gm_sl,0 as "
                                "gm_zje where 0)"));
    return s;
}

// Settles all three sorts of marks; the bind marks simply go, so the statement reads the lines of
// all warehouses.
QString unbound(const QString& sql)
{
    static const QRegularExpression bind(QStringLiteral("\\{bind:\\w+\\}"));
    // a day's lines are few: the mail reads them, not the kept month figures
    QString s = kindDatesSwitched(goodsMonthsSwitched(sql, false));
    return s.remove(bind);
}

// {bind:b} becomes the operator's restriction on the alias b. The other marks stay and need their
// own calls before the statement runs.
QString bound(const QString& sql)
{
    static const QRegularExpression bind(QStringLiteral("\\{bind:(\\w+)\\}"));
    QString s = sql;
    QRegularExpressionMatch m;
    while ((m = bind.match(s)).hasMatch())
        s.replace(m.capturedStart(), m.capturedLength(), StatFilter::restriction(m.captured(1)));
    return s;
}

// For 2026-03-15, d1 as text sorts before "2026-03-15 00:00:00" and d2 ends at 23:59:59, so the
// whole day is in. s is "%", which matches whatever is not NULL but is not the '%%' that goodsSums
// tests for.
QVariantMap dayValues(const QDate& day)
{
    const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
    return {{QStringLiteral("d1"), d}, {QStringLiteral("d2"), d + QStringLiteral(" 23:59:59")},
            {QStringLiteral("s"), QStringLiteral("%")}};
}

}  // namespace liststatements
