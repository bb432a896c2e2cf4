#pragma once
#include <QString>
#include <QStringList>
#include <utility>

// The stock ledger's figures per document (jxc_docfigures): for every
// date, kind, document number, warehouse, party and handler of the ledger,
// whether the rows are the document's money row (goods '00000000') and the
// sign of their quantity, how many rows there are and the sums of their
// quantity, amount, cost and margin. Kept in every writer's own
// transaction (core/kept/keptfigures.h): a document's figures are filled
// again when its rows change, so a footer that sums a year of some kinds
// of rows with filters on those keys only reads a few rows per document
// instead of every line.
//
// The key columns carry the ledger's names (gl_flag, gl_kdrq, gl_djh,
// ck_sn, ghs_sn, u_name), so one condition text reads the figures and the
// ledger alike; a NULL there is kept as '' (a chosen party, handler or
// number never is ''). df_money and df_sign stand for g_sn='00000000' and
// the sign of gl_sl (1, -1, 0 for zero or none). Rows without a date or a
// kind are not kept: no list finds them.
namespace docfigures {

// Whether the book keeps them (a ledger made again by an older program has
// lost its triggers), and the goods its lists may leave out: else a list
// sums the ledger's rows itself.
bool kept();

// The column of totalsSql() that holds how many ledger rows each of its
// rows stands for: the count the footer shows is its sum
// (db::Dataset::setTotalsSql's countField).
inline QString rowsField() { return QStringLiteral("df_rows"); }

// Which ledger rows a list reads, whatever the figures' keys say.
enum class Goods {
    Listed,   // joined to their goods and the goods' class
    Known,    // joined to their goods alone
    Named,    // any with a goods code or name (g_sn, g_name, g_jm or gg_name
              // like an empty goods key)
    Any,      // every row, whatever its goods
};

// The footer statement of a list of ledger rows (alias a) joined to their
// warehouse (alias b, jxc_ckxx): the figures that meet `where`, less the
// ledger's rows that the list's goods part leaves out, found through the
// ledger's goods index (Listed: rows of goods not in the goods table, or
// of a class that does not exist, among the ledger's goods that are so
// now, kept in jxc_docfigures_goods as goods, classes and rows change;
// Known: likewise, of goods not in the goods table; Named: rows with no goods code or name; Any: none).
// `where` starts with " and " and names only a's key columns, df_money,
// df_sign and b (e.g. the operator's warehouse restriction). sums: ledger
// columns, "gl_zcb as zje" to rename; each comes out under its name,
// beside rowsField().
// figures, where not empty, is a statement that gives the figures meeting
// `where` already summed, under rowsField() and the sums' names, in place
// of reading them here (liststatements::keptPass()).
QString totalsSql(const QString& where, const QStringList& sums, Goods goods = Goods::Listed,
                  const QString& figures = {});
// A sum as totalsSql() takes it: its ledger column and the name it comes
// out under.
std::pair<QString, QString> sumNamed(const QString& sum);

// For a list that reads one kind's rows newest first down the ledger's
// date index: the latest date of that kind's rows in the period :d1..:d2
// as a scalar select (NULL when there are none), to end the read at, so
// that it starts at the kind's newest row instead of passing every later
// row of other kinds. While the figures are kept; else ":d2".
QString latestDate(const QString& kind);

}  // namespace docfigures
