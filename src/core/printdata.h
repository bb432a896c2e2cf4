#pragma once
#include <QString>

// The statement of a printed document's lines, joined with the goods data,
// for the print query Q_GoodsPrin. Kinds: XS, XT, CJ, CT, DB, PD, SC, ST,
// LY, LT, BS, BY; any other kind answers the empty text. Every call writes
// one log entry "打印" + the document's name (empty note for other kinds).
// Sales (XS, cs_cs005) and purchase receipts (CJ, cs_cs006) with a fixed
// row count N are padded with blank rows to the next multiple of N through
// the operator's jxc_tempspxf rows; a row count that is not a whole number
// throws std::invalid_argument.
QString openPrintLines(const QString& docNo, const QString& kind);

// The log note of a print of that kind ("打印商品销售单" for XS), or empty.
QString printLogNote(const QString& kind);
