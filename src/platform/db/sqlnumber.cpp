/*
 * Turns doubles into decimal text, plainly or by a display format. sqlnum::plain is the base: the
 * sql overload for doubles adds parentheses to its result, and formatFloat rounds on its digits
 * instead of the binary value. formatFloat splits the format into sections, parses the one that
 * fits the sign, rounds to its decimals and renders, choosing again if the rounded result is zero.
 * Nothing is kept between calls.
 */
#include "platform/db/sqlnumber.h"

#include <QVector>
#include <cmath>

namespace sqlnum {

QString plain(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    // Zero must leave here, because log10(0) below is minus infinity.
    if (v == 0)
        return QStringLiteral("0");
    // 15 significant digits, written in fixed notation.
    const int magnitude = int(std::floor(std::log10(std::fabs(v))));
    // Decimals left after the integer digits: 1234.5 has magnitude 3, so 11 decimals are written
    // and the trailing zeros then cut. For 0.1+0.2 the 15 decimals hide the binary error and give
    // "0.3".
    int decimals = 14 - magnitude;
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    QString s = QString::number(v, 'f', decimals);
    // Without this test a whole number such as 1e15, written with no decimals, would lose its own
    // zeros.
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    // A tiny negative value can round to nothing within 20 decimals and leave only the sign.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString sql(double v)
{
    const QString s = plain(v);
    return s.startsWith('-') ? '(' + s + ')' : s;
}

QString sql(qint64 v)
{
    return v < 0 ? QStringLiteral("(%1)").arg(v) : QString::number(v);
}

}

// ------------------------------------------------------------ formatFloat

namespace {

// One parsed format section. minInt and minDec are the digits that must show, maxDec the decimals
// to round to: "#,##0.0#" gives 1, 1 and 2, with thousands on.
struct Section {
    QString prefix, suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
};

// A ";" inside quotes does not split. The quotes stay in the pieces, because parseSection needs
// them to recognise literal text. There is at least one piece, even for an empty format.
QVector<QString> splitSections(const QString& format)
{
    QVector<QString> out(1);
    QChar quote;
    for (QChar ch : format) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == ';') {
            out.push_back({});
            continue;
        }
        out.back() += ch;
    }
    return out;
}

Section parseSection(const QString& s)
{
    Section sec;
    bool seenDigit = false, seenPoint = false;
    // Literals go to the prefix until the first digit or point, and to the suffix from then on.
    QString* literal = &sec.prefix;
    QChar quote;
    for (QChar ch : s) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                *literal += ch;
            continue;
        }
        if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '0' || ch == '#') {
            seenDigit = true;
            literal = &sec.suffix;
            if (seenPoint) {
                ++sec.maxDec;
                // A "0" also makes the "#" places before it required, since minDec takes the
                // position reached so far.
                if (ch == '0')
                    sec.minDec = sec.maxDec;
            } else if (ch == '0') {
                ++sec.minInt;
            }
        } else if (ch == '.' && !seenPoint) {
            seenPoint = true;
            literal = &sec.suffix;
        } else if (ch == ',' && !seenPoint) {
            sec.thousands = true;
        } else {
            *literal += ch;
        }
    }
    if (!seenDigit && !seenPoint)
        sec.suffix.clear();   // a section of text only: written once, as prefix
    return sec;
}

// |v| rounded half away from zero to dec decimals, as digit texts. Works on
// the 15-significant-digit text, so 1.005 rounds up as it reads.
void roundDecimal(double v, int dec, QString* intPart, QString* fracPart)
{
    QString t = sqlnum::plain(std::fabs(v));
    if (t.startsWith('-'))
        t.remove(0, 1);
    const int dot = t.indexOf('.');
    QString ip = dot < 0 ? t : t.left(dot);
    QString fp = dot < 0 ? QString() : t.mid(dot + 1);
    if (fp.size() > dec) {
        // For 1.005 and two decimals, fp is "005" and its third digit rounds up: "100" becomes
        // "101", giving 1 and "01".
        const bool up = fp[dec] >= '5';
        fp.truncate(dec);
        if (up) {
            QString digits = ip + fp;
            int i = digits.size() - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            // All nines carry into a new digit: 9.99 to one decimal goes from "99" to "100", split
            // as "10" and "0". Counting dec digits from the right keeps the point in place.
            if (i < 0)
                digits.prepend('1');
            else
                digits[i] = QChar(digits[i].unicode() + 1);
            ip = digits.left(digits.size() - dec);
            fp = digits.right(dec);
        }
    }
    while (fp.size() < dec)
        fp += '0';
    while (ip.size() > 1 && ip.startsWith('0'))
        ip.remove(0, 1);
    *intPart = ip;
    *fracPart = fp;
}

bool allZero(const QString& ip, const QString& fp)
{
    for (QChar c : ip + fp)
        if (c != '0')
            return false;
    return true;
}

QString render(const Section& sec, const QString& ipIn, const QString& fpIn)
{
    // A lone zero is dropped and only comes back through minInt, so 0.5 shows as ".5" under "#.##"
    // and "0.5" under "0.##".
    QString ip = ipIn == QLatin1String("0") ? QString() : ipIn;
    while (ip.size() < sec.minInt)
        ip.prepend('0');
    if (sec.thousands)
        for (int i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, ',');
    QString fp = fpIn;
    while (fp.size() > sec.minDec && fp.endsWith('0'))
        fp.chop(1);
    return sec.prefix + ip + (fp.isEmpty() ? QString() : '.' + fp) + sec.suffix;
}

}  // namespace

QString formatFloat(const QString& format, double value)
{
    if (format.isEmpty() || !std::isfinite(value))
        return sqlnum::plain(value);
    const QVector<QString> parts = splitSections(format);
    const bool negative = value < 0;
    // An empty negative section falls back to the first one.
    int pick = (negative && parts.size() > 1 && !parts[1].isEmpty()) ? 1 : 0;
    Section sec = parseSection(parts[pick]);
    QString ip, fp;
    roundDecimal(value, sec.maxDec, &ip, &fp);
    // Tested after rounding, so 0.004 under two decimals also selects the zero section.
    const bool zero = allZero(ip, fp);
    if (zero && parts.size() > 2 && !parts[2].isEmpty()) {
        sec = parseSection(parts[2]);
        roundDecimal(0, sec.maxDec, &ip, &fp);
        return render(sec, ip, fp);
    }
    if (zero && pick == 1) {
        // rounds to nothing: no sign to show
        sec = parseSection(parts[0]);
        roundDecimal(0, sec.maxDec, &ip, &fp);
        return render(sec, ip, fp);
    }
    const QString text = render(sec, ip, fp);
    // A negative section supplies its own sign as literal text; a minus is added only when the
    // first section had to serve, as in "0.00" with -1.5 giving "-1.50".
    return (negative && pick == 0 && !zero) ? '-' + text : text;
}
