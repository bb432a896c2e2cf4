#pragma once
#include "core/numberinput.h"

#include <QString>
#include <QVariant>

// What the book can keep, whoever sends it (a window, an import, a batch
// tool): figures within the range the number reader accepts, dates that
// are days of the calendar. Core refuses anything else with nothing
// written; the texts are Chinese and name the figure or date.
namespace bookvalues {

// Why the figure cannot be stored: not a number (NaN, infinite) or beyond
// numberinput::kLargest either way; empty when it can. what names it
// ("单价", "商品“G001”的金额").
QString figureRefusal(const QString& what, double value);
// The same for a value of a further column: only numbers are checked.
QString figureRefusal(const QString& what, const QVariant& value);
// Why the figure does not have the sign its place keeps (a price below
// zero, a quantity received of nothing); empty when it does. The same rule
// the number boxes read with (numberinput::Sign).
QString signRefusal(const QString& what, double value, numberinput::Sign sign);

// Why the text is no date of a document ("yyyy-MM-dd", or with the time
// "yyyy-MM-dd HH:mm:ss"); empty when it is one.
QString dateRefusal(const QString& date);

}  // namespace bookvalues
