/*
 * These checks answer with a message for the user, or with an empty text when the value may be
 * stored. They throw nothing, write nothing and remember nothing between calls, so their order is
 * free. A caller that cares about range and sign needs both checks: a NaN fails each comparison in
 * signRefusal and gets no message there.
 */
#include "core/bookvalues.h"

#include "core/numberinput.h"
#include "platform/db/sqlnumber.h"

#include <QDateTime>
#include <cmath>

namespace bookvalues {

namespace {
// A figure as a clerk would write it: its first 15 digits, then zeros
// (a product's binary tail would only confuse the message).
QString figureText(double v)
{
    if (std::fabs(v) < 1e15)
        return sqlnum::plain(v);
    const QString e = QString::number(v, 'e', 14);   // "-9.99999989990000e+18"
    const int at = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(at).remove(QLatin1Char('.'));
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    // The exponent plus one is the count of whole digits: e+18 gives 19, so the 15 digits
    // 999999989990000 gain four zeros. From 1e15 up the count is at least 16, so the padding never
    // cuts a digit.
    const int length = e.mid(at + 1).toInt() + 1;
    digits = digits.leftJustified(length, QLatin1Char('0'), true);
    return negative ? QStringLiteral("-") + digits : digits;
}
}  // namespace

QString figureRefusal(const QString& what, double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("%1不是有效的数字！").arg(what);
    if (std::fabs(value) > numberinput::kLargest)
        return QStringLiteral("%1“%2”超出了帐套能保存的数值范围！").arg(what, figureText(value));
    return {};
}

QString figureRefusal(const QString& what, const QVariant& value)
{
    // The stored type decides, not the content: text, integers and an empty variant pass without
    // being compared with kLargest.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return figureRefusal(what, value.toDouble());
    default:
        return {};
    }
}

QString signRefusal(const QString& what, double value, numberinput::Sign sign)
{
    switch (sign) {
    case numberinput::Sign::NotNegative:
        return value < 0 ? QStringLiteral("%1不能为负数！").arg(what) : QString();
    case numberinput::Sign::Positive:
        return value <= 0 ? QStringLiteral("%1必须大于0！").arg(what) : QString();
    case numberinput::Sign::NonZero:
        return value == 0 ? QStringLiteral("%1不能为0！").arg(what) : QString();
    case numberinput::Sign::Any:
        break;
    }
    return {};
}

QString dateRefusal(const QString& date)
{
    if (date.trimmed().isEmpty())
        return QStringLiteral("日期不能为空！");
    // The length, spaces included, picks the pattern. A 30 February has ten characters and fails
    // as a calendar day; a good day with one trailing space has eleven and fails the pattern with
    // the time.
    const bool valid = date.size() == 10 ? QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid()
                                         : QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
    if (!valid)
        return QStringLiteral("“%1”不是有效的日期！").arg(date);
    return {};
}

}  // namespace bookvalues
