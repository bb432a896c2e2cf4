#pragma once
#include <QString>

// The display formats of figures (formatFloat's format texts), one place
// for the grids, the edits and the prints.

namespace figureformats {
// Decimals a format is made for: 0..6.
bool decimalsInRange(int d);
// The grids' format a print's named format stands for at the moment
// ("qty", "money": the book's decimals, no currency sign; "qtytotal": the
// quantity footers' format); other formats as they are.
QString printFormat(const QString& name);
}  // namespace figureformats

// The format texts for d decimals (0..6; other values give the empty text).
// Money: symbol + ",0" + decimals, "#" in place of an empty symbol.
QString moneyFormat(int decimals, const QString& symbol);
QString qtyFormat(int decimals);
QString summaryFormat(int decimals);
// A discount rate: "0.8000" (1 is none, 0.8 is 20 % off).
QString rateFormat();
