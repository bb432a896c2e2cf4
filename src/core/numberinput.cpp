#include "core/numberinput.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace numberinput {

QString halfWidth(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0E || u == 0x3002)   // ． and the ideographic full stop an IME gives for "."
            c = QLatin1Char('.');
        else if (u == 0xFF0D || u == 0x2212 || u == 0xFE63)
            c = QLatin1Char('-');
        else if (u == 0xFF0B)
            c = QLatin1Char('+');
        else if (u == 0xFF0C)
            c = QLatin1Char(',');
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return out;
}

namespace {

// The text in plain decimal notation, as the reader parses it; empty when
// it is written as no number at all.
QString numeral(const QString& text)
{
    QString t = halfWidth(text).trimmed();
    // thousands commas as a sheet or a pasted amount shows them: "1,234.5"
    if (t.contains(QLatin1Char(','))) {
        bool grouped = true;
        const QStringList parts = t.section(QLatin1Char('.'), 0, 0).remove(QLatin1Char('-')).remove(QLatin1Char('+'))
                                      .split(QLatin1Char(','));
        for (int i = 1; i < parts.size(); ++i)
            grouped = grouped && parts[i].size() == 3;
        grouped = grouped && !parts.first().isEmpty() && parts.first().size() <= 3;
        if (grouped)
            t.remove(QLatin1Char(','));
    }
    // only plain decimal notation with an optional exponent: "inf", "nan"
    // and hexadecimal forms are not numbers a clerk writes
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return plain.match(t).hasMatch() ? t : QString();
}

}  // namespace

bool isNumeral(const QString& text) { return !numeral(text).isEmpty(); }

std::optional<double> read(const QString& text, Sign sign, QString* why)
{
    auto refuse = [&](const QString& reason) -> std::optional<double> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString t = numeral(text);
    if (t.isEmpty())
        return refuse(QStringLiteral("“%1”不是有效的数字").arg(text.trimmed()));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > kLargest)
        return refuse(QStringLiteral("“%1”超出了帐套能保存的数值范围").arg(text.trimmed()));
    if (sign == Sign::NotNegative && v < 0)
        return refuse(QStringLiteral("“%1”不能为负数").arg(text.trimmed()));
    if (sign == Sign::Positive && v <= 0)
        return refuse(QStringLiteral("“%1”必须大于零").arg(text.trimmed()));
    if (sign == Sign::NonZero && v == 0)
        return refuse(QStringLiteral("“%1”不能为零").arg(text.trimmed()));
    return v == 0 ? 0.0 : v;   // no "-0" in the book
}

QString cellRefusal(int sheetRow, const QString& columnTitle, const QString& why)
{
    return QStringLiteral("第%1行“%2”列：%3").arg(sheetRow).arg(columnTitle, why);
}

}  // namespace numberinput
