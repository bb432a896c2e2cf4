#pragma once
#include <QString>
#include <QVariantMap>

// The salesmen's month figures (jxc_salesmonth): the ledger's sale and
// customer-return rows summed per month, warehouse, salesman (the code on
// the document's head) and commission rule of their goods (kind and rate),
// as the salesman performance reads them. The book keeps them itself
// (core/kept/keptfigures.h): triggers on the ledger, the goods and
// the two heads add or take back a row's share inside the writer's own
// transaction, so a posting, a walk, an un-approval, a changed rule or a
// row mended by hand leaves them equal to the ledger's at every moment.
namespace salesmonths {

// Whether the book keeps them (all triggers present).
bool kept();

// The values a period's reading binds: the whole months it holds,
// sm_month >= :sm1 and < :sm2, and the ledger rows it holds outside them,
// those before :se1 and those from :se2 on (within :d1 and :d2). A period
// without a whole month is read from the ledger alone. from, to:
// "yyyy-MM-dd".
QVariantMap periodValues(const QString& from, const QString& to);

}  // namespace salesmonths
