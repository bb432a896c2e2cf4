#pragma once
#include "core/kept/goodsparties.h"
#include "coreui/gridtools.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

struct StatFilter;

// List statements that a window shows and the daily e-mail exports: one
// text and one set of columns for both, so the mailed workbook holds what
// the window lists. Statements use ":d1"/":d2" for the period ("yyyy-MM-dd",
// the second to 23:59:59), ":s" for the party pattern and "{bind:<alias>}"
// where a restricted operator's warehouses are bound.
struct ListStatement {
    QString sql;
    QList<DocColumn> columns;
    // the same rows as the footer adds them up, summing totalsFields
    // (db::Dataset::setTotalsSql); empty: the list's own statement
    QString totals;
    QStringList totalsFields;
};

namespace liststatements {

// The footers of a list: the caption under the first column with the row
// count beside it, sums under the fields named. Where the second column is
// summed the count follows the caption in the first ("记录数：3"), so
// neither hides the other.
void countAndSums(QList<DocColumn>& cols, const QString& caption, const QStringList& sums);


// Whether the period ("yyyy-MM-dd" to "yyyy-MM-dd") holds so many ledger
// rows (20,000 or more) that a list of them should be read in its order
// down an index, goods by goods or warehouse by warehouse, rather than
// summed or sorted whole before its first screenful; over a few rows that
// is quicker. Counted on the date index alone, and only up to the bound.
bool manyLedgerRows(const QString& from, const QString& to);
// " and <alias>.id between" the lowest and highest id of the period's
// (:d1, :d2) ledger rows: a list of the period newest first walks the
// ledger back from its last row to its first, not the rows after it or,
// over an empty period, every row of the book. The span is narrowed to
// the page its list reads on from a row (db::Dataset's :jxc_id_from and
// :jxc_id_to), so that a page far into the period starts there.
QString periodIdSpan(const QString& alias);
// The same, except that an end of the period past the ledger's first or
// last date leaves the span open on that side, without reading the whole
// period's dates for it: a list walking the ledger by id from that side
// finds the period's rows at once. The list's own date conditions are to
// carry a unary plus, else SQLite takes the date index and sorts.
// With a kind ("ly"), the span is that of the first and last dates of the
// kind's rows in the period where the book keeps its per-document figures
// (kindDatesSwitched() decides when the statement is asked): a rare kind's
// list does not walk every row of the period, and none walks nothing.
QString periodIdWalk(const QString& alias, const QString& kind = {});
// The statement with the kind's first and last dates of periodIdWalk()
// read from the kept figures while the book keeps them, else the period's.
QString kindDatesSwitched(const QString& sql);

// Per goods sold on approved sales of the period: quantity, amount and the
// goods' current stock (the sales window's summary view).
ListStatement salesSummary();
// A summary per goods of a query page: the goods rows "a" with "sl" and
// "zje", each goods' lines summed through their goods index and the goods
// read in order, so the first screenful needs the first goods only, not
// every line of the period; goods without lines are left out. lines is
// "<tables> where <conditions>" of the lines wanted, the line table
// aliased line, summing its columns qty and amount. The footer's totals
// sum the same lines in one grouped pass instead of goods by goods.
// kind names the document kind of the lines ("CJ", "XS" ...): where the
// book keeps its goods figures by month (goodsmonths), the page binds no
// warehouse of the operator and the key box (its pattern :key) is empty,
// both read the period's whole months from them and only its ends' lines.
ListStatement goodsSums(const QString& goodsColumns, const QString& line, const QString& lines, const QString& qty,
                        const QString& amount, const QString& order, const QString& kind = {},
                        const QString& key = QStringLiteral("s"));
// A goods summary's statement with its switch to the kept goods figures
// set: on where use is true and the book keeps them; a book without them
// (their table may never have been made) is read as if they were empty.
QString goodsMonthsSwitched(const QString& sql, bool use);
// The footer of a query page's list of one kind's ledger rows (alias a)
// joined to their warehouse (alias warehouse, jxc_ckxx) from the ledger's
// kept per-document figures (docfigures), a few rows per document instead
// of every row: where names a's key columns (gl_flag, gl_kdrq, gl_djh,
// ghs_sn) and the warehouse; sums are {expression over a, name}. With
// goodsJoined the list joins the goods too, and the rows of goods missing
// from the goods table (among the figures' candidates, jxc_docfigures_goods)
// are taken back. Rows: df_rows and the sums.
QString keptLedgerTotals(const QString& warehouse, const QString& where, const QList<std::pair<QString, QString>>& sums,
                         bool goodsJoined = false);
// The footer of a query page's ledger list with a key box: the kept
// figures of keptLedgerTotals() while the key (the parameter named key)
// is empty, less the rows the list's key condition matches still leaves
// out (all its columns NULL: found among the ledger rows that meet
// missing, a condition an index answers and every such row meets); a key
// typed, the ledger's rows that match it. where names a's key columns and
// the warehouse, as for keptLedgerTotals(); rowsWhere, where given, is the
// same condition as the ledger's rows are to be read by (e.g. the date
// with a unary plus, for an index of the kind's rows rather than the date's).
QString keyedLedgerTotals(const QString& warehouse, const QString& where, const QString& key,
                          const QString& matches, const QString& missing,
                          const QList<std::pair<QString, QString>>& sums, const QString& rowsWhere = {});
// "with k as materialized (select g.g_sn ...)": the codes of the goods
// rows g whose class m exists, as often as a list's join of goods and class
// meets them, narrowed by conditions on g and m. A footer over a long
// period checks each ledger row against them once gathered instead of
// reading each row's goods; the rows are to be joined to them by cross
// join, else SQLite may walk each goods' every row.
QString listedGoods(const QString& narrow = {});
// A summary per goods and a key of their lines (a party), goods by goods:
// the table source for a statement reading the goods rows (alias goods) in
// their order. Each goods' lines are grouped by the key on their own, so
// the first screenful reads the first goods' lines only and no pass holds
// more than one goods' groups (grouped whole, all time's sales at three
// million ledger rows were sorted into some 300 MB before the first row,
// and again for each page). lines is "<tables> where <conditions>" of the
// lines, the ledger aliased line; sums are aggregates over them. A row's
// key is groupKey(alias), its n-th sum (from 0) groupSum(alias, n); goods
// without lines give no row. The goods come first by cross join, also
// before the tables looked up by goods or key: the footer's count, which
// has no order, would otherwise let SQLite work the groups out once for
// every customer.
QString goodsGroups(const QString& lines, const QString& line, const QString& goods, const QString& key,
                    const QStringList& sums);
// The where clause of such a summary's goods rows (alias goods; empty or
// " where ..."), narrowed to the goods that may have lines (as
// goodsGroups() takes them) where walking every goods would look each one
// up to find the few that have any: with a party chosen (the filter's
// :party, and partyKinds, a condition on the kept document figures d
// naming the list's kinds), the goods of its documents in the period as
// the book keeps them; else where the period holds few ledger rows
// (manyLedgerRows()), those of its lines. A long period without a party
// is left as it is: its first goods fill the first screenful.
QString goodsWithLines(const QString& where, const StatFilter& f, const QString& lines, const QString& line,
                       const QString& goods, const QString& partyKinds = {});
// The footer of a summary read by goodsGroups() (lines, line, goods and
// key as there): a row per goods of goodsFrom ("<tables> [where ...]",
// the list's goods and class joins) with df_rows, the groups its lines
// make (lines without a key make one, as grouped), and each sum {aggregate
// over the lines, name}. The goods' lines are counted down the ledger's
// pairs index (ix_goodslist_pairs) without reading a row where lines name
// only its columns. kept, where not empty, is a statement giving the same
// lines' sums under their names (the kept document figures): the sums are
// then read from it instead of from the lines. keptGroups, where not empty,
// is a goods' count of groups as the book keeps it (goodsparties), NULL
// where it does not hold: the lines are counted only there. keptPairs,
// where not empty (with kept), is the whole list's count of groups as the
// book keeps it, NULL where it does not hold: then no goods is counted.
// with, where not empty, holds common tables (keptPass()'s) that kept and
// keptGroups read.
QString goodsGroupsTotals(const QString& goodsFrom, const QString& lines, const QString& line, const QString& goods,
                          const QString& key, const QList<std::pair<QString, QString>>& sums,
                          const QString& kept = {}, const QString& keptGroups = {}, const QString& keptPairs = {},
                          const QString& with = {});
// The marks of a summary read by goodsGroups() (db::Dataset::setMarksSql):
// a row per goods of goodsFrom in the list's order (order, the goods'
// terms) with the groups its lines make, counted as goodsGroupsTotals()
// counts them, so down the pairs index without reading the list.
QString goodsGroupsCounts(const QString& goodsFrom, const QString& lines, const QString& line, const QString& goods,
                          const QString& key, const QString& order, const QString& keptGroups = {});
// A summary of goods and parties' kept counts of groups for
// goodsGroupsTotals() (perGoods as its keptGroups, whole as its keptPairs)
// and goodsGroupsCounts(), where held (joinsHeld()) holds: all time from
// each goods' kept count (goodsAlias the list's goods), any other period
// from the kept pairs of each month. Empty where the book keeps neither.
struct KeptGroups {
    QString perGoods, whole;
};
KeptGroups keptGroups(goodsparties::Set set, const QString& goodsAlias, const QString& held);
// Whether no ledger row of the period of some kinds (kinds: a condition on
// their alias f) leaves the joins of a list, as joinsHold() asks it: a
// constant condition, "0" where it cannot be asked of the kept figures
// (the operator held to warehouses, the figures not kept).
QString joinsHeld(const QString& kinds, const QString& parties = {});
// joinsHeld()'s check and the sums of the same figures that the list's
// joins keep (its warehouse in jxc_ckxx, with parties its party among
// them), made in one pass over the period's figures of the kinds instead
// of two: with defines the pass (one row) for the statement's with clause,
// held is joinsHeld()'s condition read from it and figures its sums
// (rowsField() and sums as docfigures::totalsSql() names them) for
// docfigures::totalsSql(). All empty where joinsHeld() is "0".
struct KeptPass {
    QString with, held, figures;
};
KeptPass keptPass(const QString& kinds, const QString& parties, const QStringList& sums);
// The condition (" and ...") that a ledger row (alias line) of a period's
// rows of some kinds meets the joins of a list: its warehouse in jxc_ckxx
// (the operator's, where he is held to them) and, with parties (a select
// of their codes), its party among them. Where the book keeps its document
// figures and the operator is not held, the period's figures of the kinds
// (kinds: a condition on their alias f) are asked once whether any has
// another warehouse or party; while none has, no row is checked.
QString joinsHold(const QString& line, const QString& kinds, const QString& parties = {});
// The column a summary read by goodsGroups() orders its rows by after the
// goods: the group's place among its goods' groups (json_each's key), so
// that goods and place name one row and the list, named id, reads its last
// page from its end and a page after a row from that row.
QString groupPlace(const QString& alias);
QString groupKey(const QString& alias);
QString groupSum(const QString& alias, int n);
// Posted sales and requisition rows of the period (出库统计表).
ListStatement issueStatistics();
// Its statement, each member narrowed by more conditions on the ledger row
// a, class c and goods d; a member left out when not wanted.
QString issueStatisticsSql(const QString& narrow = {}, bool sales = true, bool requisitions = true);
// Posted purchase and production receipt rows of the period (入库统计表).
ListStatement receiptStatistics();
QString receiptStatisticsSql(const QString& narrow = {});
// The columns of the stock query's list (当前库存查询), which the mailed
// stock workbook carries too.
QList<DocColumn> stockColumns();
// Every goods' stock over all warehouses with its cost and value (商品库存).
ListStatement stockList();

// The statement for every warehouse: the warehouse bindings left out, and
// the lines read directly rather than through the kept month figures.
QString unbound(const QString& sql);
// The statement for the operator: his warehouses where he is held to them.
QString bound(const QString& sql);
// The values of one day for every party: d1, d2 to the day's end and s "%".
QVariantMap dayValues(const QDate& day);

}  // namespace liststatements
