#pragma once
#include <QString>

// Whether the document's quantities exceed the stock of the warehouse: an
// empty text when nothing is short, else the message to show (a question
// when cs_kc is on, a refusal when off). Lines are summed per goods; a
// goods with no stock row in the warehouse counts as stock 0. Kinds: CJ,
// CT, XS, XT, LY, LT, SC, ST and DB (its giving warehouse); any other kind
// answers empty.
QString checkStockForDoc(const QString& number, const QString& warehouse, const QString& kind);
