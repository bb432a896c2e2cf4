/*
 * Turns a cell's number and its format code into the text to show. builtInFormat supplies the code
 * for a format known by number. formatNumber sends general values to generalText and dates to
 * dateText; otherwise it picks the section for the value's sign, reads it into digit counts and
 * literal texts, and builds the result from these. Dates and times come out in one fixed layout:
 * the code decides only whether date, time or both appear. Nothing is kept between calls.
 */
#include "platform/office/cellformat.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace office::detail {

// A number not listed, such as 0, gives an empty code, which formatNumber treats as General.
QString builtInFormat(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    // The currency formats follow the workbook's locale; these books are Chinese.
    case 5: case 6: return QStringLiteral("\"￥\"#,##0;\"￥\"-#,##0");
    case 7: case 8: return QStringLiteral("\"￥\"#,##0.00;\"￥\"-#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 14: return QStringLiteral("yyyy-mm-dd");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy-mm-dd h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    // The East Asian built-ins are all dates and times.
    case 27: case 28: case 29: case 30: case 31: case 34: case 35: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return QStringLiteral("yyyy-mm-dd");
    case 32: case 33: case 55: case 56:
        return QStringLiteral("h:mm:ss");
    default: return {};
    }
}

namespace {

// The code without quoted texts, escaped characters and bracketed parts
// (colours, conditions, locales), which never make it a date.
QString bareCode(const QString& code)
{
    // A quoted unit would otherwise bring in date letters: 0.00"kg/day" has to leave just 0.00.
    // The result is in lower case, so callers look for small letters only.
    QString out;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (ch == QLatin1Char('"')) {
            // A quote that is never closed swallows the rest of the code.
            i = code.indexOf(QLatin1Char('"'), i + 1);
            if (i < 0)
                break;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            // Each of these takes the next character with it, which is therefore no format letter.
            ++i;
        } else if (ch == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // [h], [mm], [ss]: elapsed time
            if (!inner.isEmpty() && (inner.at(0) == QLatin1Char('h') || inner.at(0) == QLatin1Char('m') || inner.at(0) == QLatin1Char('s')))
                out += inner;
            if (end < 0)
                break;
            i = end;
        } else {
            out += ch.toLower();
        }
    }
    return out;
}

// Splits at the semicolons outside quotes. Quotes and backslashes stay in the pieces because
// formatNumber reads them again. There is always at least one piece, so first() may be called on
// the result; 0;; gives "0" and two empty ones, which show negative numbers and zero as nothing.
QStringList sections(const QString& code)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        // Taken as a pair, so that an escaped quote opens no quoted text and an escaped semicolon
        // does not split.
        if (!quoted && ch == QLatin1Char('\\') && i + 1 < code.size()) {
            cur += ch;
            cur += code.at(++i);
            continue;
        }
        if (!quoted && ch == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out << cur;
    return out;
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes wherever the digits still to come are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

}

bool isDateFormat(const QString& code)
{
    const QString bare = bareCode(code);
    if (bare.contains(QLatin1String("general")))
        return false;
    for (QChar ch : bare)
        if (QStringLiteral("ymdhs").contains(ch))
            return true;
    return false;
}

QString generalText(double value)
{
    if (!std::isfinite(value))
        return {};
    // Zero leaves here too, which keeps it from the logarithm below.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Decimals are chosen to give 15 significant digits, which hides the noise of binary
    // fractions: 0.1 + 0.2 gets 15 decimals, 0.300000000000000, and is then cut to 0.3.
    QString t = QString::number(value, 'f', std::max(0, 14 - int(std::floor(std::log10(std::fabs(value))))));
    if (std::fabs(value) >= 1e15 || std::fabs(value) < 1e-9)
        t = QString::number(value, 'g', 15);
    else if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

QString dateText(double serial, bool date1904, const QString& code)
{
    const QString bare = bareCode(code);
    // An m means minutes beside hours or seconds and a month otherwise: mm:ss is a time, yyyy-mm a
    // date.
    const bool time = bare.contains(QLatin1Char('h')) || bare.contains(QLatin1Char('s'));
    const bool date = bare.contains(QLatin1Char('y')) || bare.contains(QLatin1Char('d'))
                      || (bare.contains(QLatin1Char('m')) && !time);
    // 1900 books count a 29 February 1900 that never was; from March on the
    // day before 1899-12-31 as day 1 lines up with every date that was.
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // floor keeps the rest between 0 and 1 for negative serials too: -0.25 is day -1 at 18:00.
    const double days = std::floor(serial);
    // Rounded to the millisecond before the seconds are cut: 8:00 stored as 0.333333333333 is a
    // hair under 28800000 ms and would otherwise show as 07:59:59.
    qint64 msecs = qint64(std::llround((serial - days) * 86400000.0));
    qint64 whole = qint64(days);
    // The rounding can reach a full day, which QTime cannot hold, so it is carried into the date.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        ++whole;
    }
    // Serial 45292.5 in a 1900 book is 2024-01-01, with 12:00:00 from the half day.
    const QDate d = epoch.addDays(whole);
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(msecs / 1000 * 1000));
    if (date && !time)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    if (time && !date)
        return t.toString(QStringLiteral("HH:mm:ss"));
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

QString formatNumber(double value, const QString& code, bool date1904)
{
    if (!std::isfinite(value))
        return {};
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
        || code == QLatin1String("@"))
        return generalText(value);
    if (isDateFormat(code))
        return dateText(value, date1904, code);

    const QStringList secs = sections(code);
    QString sec = secs.first();
    bool sign = value < 0;
    // With #,##0.00;(#,##0.00) the value -1234.5 takes the second section and shows as (1,234.50).
    if (value < 0 && secs.size() >= 2) {
        sec = secs.at(1);
        sign = false;   // the section writes its own sign, if any
    } else if (value == 0 && secs.size() >= 3) {
        sec = secs.at(2);
    }
    double x = std::fabs(value);

    QString prefix, suffix;
    int intZeros = 0, decimals = 0, decimalZeros = 0, percent = 0;
    bool thousands = false, seenPlaceholder = false, afterPoint = false, scientific = false, fraction = false;
    // Each character is either counted and left with continue, or yields a literal (perhaps empty)
    // that goes before or after the digits, depending on whether a placeholder has been seen.
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar ch = sec.at(i);
        QString literal;
        if (ch == QLatin1Char('"')) {
            const qsizetype end = sec.indexOf(QLatin1Char('"'), i + 1);
            literal = sec.mid(i + 1, (end < 0 ? sec.size() : end) - i - 1);
            i = end < 0 ? sec.size() : end;
        } else if (ch == QLatin1Char('\\') && i + 1 < sec.size()) {
            literal = sec.at(++i);
        } else if (ch == QLatin1Char('_') && i + 1 < sec.size()) {
            ++i;
            literal = QStringLiteral(" ");
        } else if (ch == QLatin1Char('*') && i + 1 < sec.size()) {
            ++i;
        } else if (ch == QLatin1Char('[')) {
            const qsizetype end = sec.indexOf(QLatin1Char(']'), i);
            const QString inner = sec.mid(i + 1, (end < 0 ? sec.size() : end) - i - 1);
            if (inner.startsWith(QLatin1Char('$')))   // [$￥-804]: the currency sign
                literal = inner.mid(1).section(QLatin1Char('-'), 0, 0);
            i = end < 0 ? sec.size() : end;
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char('?')) {
            seenPlaceholder = true;
            if (afterPoint) {
                // decimals is the number of places to round to, decimalZeros the last place that
                // must be shown: 0.0# gives 2 and 1, so 1.25 stays 1.25 and 1 shows as 1.0.
                ++decimals;
                if (ch != QLatin1Char('#'))
                    decimalZeros = decimals;
            } else if (ch != QLatin1Char('#')) {
                ++intZeros;
            }
            continue;
        } else if (ch == QLatin1Char('.') && !scientific) {
            afterPoint = true;
            seenPlaceholder = true;
            continue;
        } else if (ch == QLatin1Char(',') && seenPlaceholder && !afterPoint) {
            thousands = true;
            continue;
        } else if ((ch == QLatin1Char('E') || ch == QLatin1Char('e')) && seenPlaceholder && i + 1 < sec.size()
                   && (sec.at(i + 1) == QLatin1Char('+') || sec.at(i + 1) == QLatin1Char('-'))) {
            scientific = true;
            // the exponent's own digits are not the mantissa's
            ++i;
            while (i + 1 < sec.size() && QStringLiteral("0#?").contains(sec.at(i + 1)))
                ++i;
            continue;
        } else if (ch == QLatin1Char('/') && seenPlaceholder) {
            fraction = true;
            continue;
        } else if (ch == QLatin1Char('%')) {
            ++percent;
            literal = ch;
        } else if (ch == QLatin1Char('@')) {
            literal = generalText(value);
        } else {
            literal = ch;
        }
        (seenPlaceholder ? suffix : prefix) += literal;
    }
    // Fractions are not worked out: the value shows as a decimal number, without the section's
    // literals.
    if (fraction)
        return generalText(value);
    // 0.125 under 0.0% becomes 12.5; the sign itself is already among the literals.
    for (int p = 0; p < percent; ++p)
        x *= 100;
    QString number;
    if (!seenPlaceholder) {
        // A section of literals alone shows just these: with 0.00;-0.00;"-" a zero appears as a
        // dash.
        number.clear();
    } else if (scientific) {
        number = QString::number(x, 'E', decimals);
        // Qt writes "1.50E+03" as Excel does for "0.00E+00"
    } else {
        QString fixed = QString::number(x, 'f', decimals);
        QString intPart = fixed.section(QLatin1Char('.'), 0, 0);
        QString frac = decimals > 0 ? fixed.section(QLatin1Char('.'), 1, 1) : QString();
        while (frac.size() > decimalZeros && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        // Without a required digit before the point a lone zero is dropped: #.## shows 0.5 as .5.
        if (intPart == QLatin1String("0") && intZeros == 0)
            intPart.clear();
        // Padding comes before grouping, so that the commas count the added zeros: 0,000 shows 7
        // as 0,007.
        while (intPart.size() < intZeros)
            intPart.prepend(QLatin1Char('0'));
        if (thousands)
            intPart = groupThousands(intPart);
        number = intPart;
        if (decimals > 0 && (!frac.isEmpty() || decimalZeros > 0 || afterPoint))
            number += QLatin1Char('.') + frac;
        // When no decimal is required and none is left, the bare point goes: 5 under #.## shows as
        // 5.
        if (number.endsWith(QLatin1Char('.')) && decimalZeros == 0)
            number.chop(1);
    }
    // The minus stands before the literals as well: -5 under "￥"0 shows as -￥5.
    if (sign && (x != 0 || !number.isEmpty()))
        prefix.prepend(QLatin1Char('-'));
    return prefix + number + suffix;
}

}
