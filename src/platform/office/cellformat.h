#pragma once
#include <QString>

// Number formats of workbook cells: what a spreadsheet program shows for a
// number under its format code.
namespace office::detail {

// The code of one of Excel's built-in formats (ids below 164); empty for
// General and for ids without a fixed code.
QString builtInFormat(int id);
// True when the code shows dates or times.
bool isDateFormat(const QString& code);
// The number in plain decimals (at most 15 significant digits, no exponent
// below 1e15), as General shows it without the column's width limit.
QString generalText(double value);
// Day number to "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or "HH:mm:ss" as the
// code shows a date, a date and time, or a time.
QString dateText(double serial, bool date1904, const QString& code);
// The text shown for a number under a code (General when empty).
QString formatNumber(double value, const QString& code, bool date1904);

}
