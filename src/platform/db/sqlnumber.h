#pragma once
#include <QString>

// The one way numbers become text, for SQL and for display.
namespace sqlnum {
// Plain decimal, up to 15 significant digits, no exponent, no trailing
// zeros ("5", "2.5", "-0.125"). The text a numeric field reads as.
QString plain(double v);
// The same for splicing into SQL: a negative value is parenthesised, so
// "g_kc=g_kc-" + sql(-5) reads "g_kc=g_kc-(-5)", never a "--" comment.
QString sql(double v);
QString sql(qint64 v);
}

// Number display formats of the grids, the edits and the prints: "0" a
// required digit, "#" an optional one, "," before the point turns on
// thousands separators, "." the point, ";" separates the positive,
// negative and zero sections, any other character (or quoted text) is
// written as it stands. Rounds half away from zero.
// formatFloat("￥,0.00;-￥,0.00", -1234.5) = "-￥1,234.50",
// formatFloat("#;-#", 0) = "".
QString formatFloat(const QString& format, double value);
