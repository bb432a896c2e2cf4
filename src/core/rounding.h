#pragma once
#include <QString>

// The one rounding rule of the system: add 0.000000001, then round half
// away from zero to the given number of decimals (0..15). NaN and the
// infinities come back as they are, never as 0.
double roundTo(double value, int decimals);

// Decimals of stored totals and stock values: cs_jews when cs_zjews is on,
// else the money decimals.
int totalDecimals();

// A line's amount as stored and shown: price times quantity to the
// totals' decimals (the money decimals unless amounts are rounded).
double lineAmount(double price, double qty);

// The decimals of a line's amount typed as its total: the totals' decimals,
// and no more than the money decimals a total box shows, so the box holds
// the amount written.
int lineAmountDecimals();

// The same rounding spelled for a statement ("round(<expr>+0.000000001,N)").
QString sqlRound(const QString& expr, int decimals);

// A line's price after its discount as the lists and prints show it, in
// the Jet dialect over the line's columns: its amount over its quantity,
// price × rate where it has no quantity. The amount is the total agreed
// with the customer; the rate kept beside it is only the nearest of its
// four digits.
QString discountedPriceSql(const QString& price, const QString& qty, const QString& rate, const QString& amount);
