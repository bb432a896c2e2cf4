#pragma once
#include <QDate>
#include <QString>
#include <QVariantMap>

// The trade documents' goods figures by month (jxc_goodsmonth): for the
// receipts, purchase returns, sales and customer returns, per goods and
// month of the document's date, the count of the approved documents'
// lines and the sums of their quantity and amount. Triggers on the line
// and head tables keep them inside every writer's own transaction (a line
// written to an approved document, an approval or un-approval, a changed
// date, a document deleted; core/kept/keptfigures.h makes them); a
// query page's goods summary reads a period's whole months from them
// instead of every line of the period.
namespace goodsmonths {

// Whether the book keeps them (a table made again by an older program has
// lost its triggers, and the figures are not to be read).
bool kept();

// The period from..to of a reader split: :m1..:m2 the whole months inside
// it ("yyyy-MM"; none when m1 > m2); the lines dated from :d1 before :e1
// and from :e2 up to :d2 are read from the documents. With dayEnd false
// :d2 is the last day without its hours, and its month is whole only at
// the end of all time (9999-12-31).
QVariantMap periodValues(const QDate& from, const QDate& to, bool dayEnd);

// A goods' sum of its approved lines of a kind ("CJ", "CT", "XS", "XT") over
// a period bound as periodValues splits it, with :d1 and :d2: figure "sl"
// or "zje", of the goods alias.g_sn. NULL when the goods has no line.
QString goodsSum(const QString& kind, const QString& goodsAlias, const QString& figure);
// Every goods' sums over the same period: rows g_sn, sl, zje.
QString sums(const QString& kind);

}  // namespace goodsmonths
