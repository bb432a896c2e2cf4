#pragma once
#include <QString>
#include <functional>

// The stock ledger's month figures (jxc_stockmonth): for every goods,
// warehouse and month the receipts and issues of its rows and the running
// figures of its last row. The book keeps them itself: triggers on the
// ledger add, take back or move a row's share whenever any connection
// writes a row, inside that writer's own transaction, so they equal the
// ledger's at every moment whoever posts, walks, un-approves or mends it.
// A report over whole months reads them instead of the months' rows.
namespace stockmonths {

// The receipt and issue of a ledger row (alias, e.g. "a" or "new"), as the
// movement summary counts them. column: "gl_sl" or "gl_zje"; sale the
// figure of a sale or customer return (abs(a.gl_zje) at its price,
// abs(a.gl_zcb) at its cost). Rows of the discount goods count their
// amounts only, through discountIn / discountOut.
QString receipt(const QString& row, const QString& column, const QString& sale);
QString issue(const QString& row, const QString& column, const QString& sale);
QString discountIn(const QString& row);
QString discountOut(const QString& row);

// The table, its fill from the ledger and the triggers, made when the
// triggers are missing (a new book, an older book, a ledger made again).
// Runs in the caller's transaction: a book is seen with all of it or none.
// progress hears the months filled of all.
void ensure(const std::function<void(int done, int total)>& progress = {});

// For a writer that rewrites most of the ledger at once (the period
// closing): the triggers go for the rest of the caller's transaction, and
// ensure() then makes the figures again from the rows that stay, cheaper
// than keeping them row by row.
void pause();

// Whether the book keeps them: a ledger made again by an older program
// has lost its triggers, and its figures are not to be read.
bool kept();

// Expressions over a month figures' row (alias, e.g. "new") for the
// tables kept from them: whether it holds stock (rows without a warehouse
// and the discount goods' do not); its pair's running figure (column "kc"
// or "kczje") at the pair's month before, 0 without one; the pair's next
// month (NULL without one); and the row's change of its pair's figure
// against the month before (0 for a row holding no stock).
QString holdsStock(const QString& row);
QString pairBefore(const QString& row, const char* figure);
QString pairNextMonth(const QString& row);
QString pairChange(const QString& row, const char* figure);

// The month key of a date "yyyy-MM-dd...": its first seven characters.
inline QString monthOf(const QString& date) { return date.left(7); }

}  // namespace stockmonths
