#pragma once
#include <QString>

// Preparations before a purchase receipt or a sale is approved.

// Balances the lines to the amount paid when it differs from the amount
// due (cs_xsjgts "1": a discount line of the goods "00000000" takes the
// difference; "0": the difference is spread over the lines that take a
// share, the remainder on the last of them). Afterwards the lines sum to
// the paid amount exactly, and the paid amount is never changed.
void balancePurchaseTotal(const QString& number, double paid, double due);
void balanceSaleTotal(const QString& number, double paid, double due);

// Smallest id of a row whose column equals the value; empty when none.
QString getFirstId(const QString& table, const QString& column, const QString& value);
// Whether a row whose column equals the value exists.
bool valueExists(const QString& table, const QString& column, const QString& value);
