#pragma once
#include <QByteArray>
#include <QString>
#include <QList>

namespace db {
class Connection;
struct Params;
}  // namespace db

// The stock ledger's month figures (jxc_stockmonth): for every goods,
// warehouse and month the receipts and issues of its rows and the running
// figures of its last row, kept (core/kept/keptfigures.h): the months a
// write touched are filled again inside that writer's own transaction,
// so they equal the ledger's at every moment whoever posts, walks,
// un-approves or mends it.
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

// The ledger rows of a month :m ("yyyy-MM") as a condition on a date
// column (e.g. "a.gl_kdrq"), found down a date index; and the ledger's
// months as values of :m, for a fill a month at a time, so that a large
// book's fill sorts one month's rows at once and its bar moves.
QString monthSlice(const QString& date);
QList<db::Params> months(db::Connection& c);

// Whether the book keeps them: a ledger made again by an older program
// has lost its triggers, and its figures are not to be read.
bool kept();

// The month key of a date "yyyy-MM-dd...": its first seven characters.
inline QString monthOf(const QString& date) { return date.left(7); }

}  // namespace stockmonths
