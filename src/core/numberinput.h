#pragma once
#include <QString>
#include <optional>

// The one reader of numbers a clerk types or a workbook brings in. It takes
// what an input method or a spreadsheet gives: full-width digits, point,
// minus and plus, thousands commas, blanks around the number.
namespace numberinput {

enum class Sign {
    Any,           // a negative value is allowed
    NotNegative,   // prices, opening stock: zero or more
    Positive,      // quantities that must be there: more than zero
    NonZero,       // quantities whose sign says in or out (losses, overflows): anything but zero
};

// The largest magnitude the book keeps with its cents: numbers are stored
// with 15 significant digits.
constexpr double kLargest = 999999999999.0;

// Full-width digits, point, comma, plus and minus as their ASCII forms,
// the ideographic space as a blank.
QString halfWidth(const QString& text);

// Whether the text is written as a number, whatever its size or sign
// (read may still refuse it as beyond the book or of the wrong sign).
bool isNumeral(const QString& text);

// The number, or nothing with why set to a Chinese reason naming the text
// ("“abc”不是有效的数字", out of range, negative).
std::optional<double> read(const QString& text, Sign sign = Sign::Any, QString* why = nullptr);

// The refusal of a cell of an imported sheet: row as the sheet numbers it
// (the title row is row 1), the column by its title.
QString cellRefusal(int sheetRow, const QString& columnTitle, const QString& why);

}  // namespace numberinput
