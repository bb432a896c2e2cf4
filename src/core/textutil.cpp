/*
 * Cleans typed text, makes pinyin short codes, writes amounts in Chinese capitals and folds the
 * case of codes. The two sanitizers share one substitution table, and the short code is built
 * character by character from a fixed-width pinyin table. Amounts are turned into a string of fen
 * digits and read from the left, with no floating point involved. The code helpers work on UTF-8
 * bytes and change ASCII letters only. No state is kept between calls.
 */
#include "core/textutil.h"

#include "core/pinyin_table.h"

namespace {

struct Substitution {
    char16_t from;
    const char16_t* to;   // empty: removed
    bool inNames;         // also applied by sanitizeName
};

// The order matters only in that every occurrence of each character is
// replaced; no replacement produces a character replaced later.
constexpr Substitution substitutions[] = {
    {u'\'', u"\u2018", true}, {u'?', u"\uFF1F", true},  {u'%', u"\uFF05", true},
    {u'!', u"\uFF01", true},  {u'$', u"\uFFE5", true},  {u'&', u"\uFF06", true},
    {u',', u"\uFF0C", true},  {u'(', u"\uFF08", false}, {u')', u"\uFF09", false},
    {u'+', u"\uFF0B", false}, {u'-', u"\uFF0D", false}, {u'/', u"\uFF0F", false},
    {u'@', u"\uFF20", true},  {u'^', u"", true},        {u'~', u"\uFF5E", true},
    {u'`', u"", true},        {u'"', u"\u201C", true},
};

// With names set, entries whose inNames is false do not match, so "a(b)," keeps its brackets and
// only the comma is widened. A replacement is at most one character long, so the reserved size is
// enough.
QString clean(const QString& text, bool names)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const Substitution* hit = nullptr;
        for (const auto& s : substitutions)
            if (c.unicode() == s.from && (s.inNames || !names)) {
                hit = &s;
                break;
            }
        if (hit)
            out += QString::fromUtf16(hit->to);
        else
            out += c;
    }
    return out;
}

}  // namespace

QString sanitizeSql(const QString& text) { return clean(text, false); }
QString sanitizeName(const QString& text) { return clean(text, true); }

// The text is taken by value, so replace works on a copy and the caller's string stays as it was.
// sqlText turns a'b into 'a''b'.
QString quotesDoubled(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }

QString sqlText(const QString& text) { return QLatin1Char('\'') + quotesDoubled(text) + QLatin1Char('\''); }

QString pinyinTableEntry(int index, bool initialsOnly)
{
    if (index < 0 || index >= pinyintable::entryCount)
        return {};
    // Entries lie end to end at a fixed width, so the index check above is what keeps this pointer
    // inside the table.
    const char* e = pinyintable::data + index * pinyintable::entryWidth;
    QString out;
    // Shorter entries are padded with blanks; the width test ends the loop for an entry that fills
    // its whole width.
    for (int i = 0; i < pinyintable::entryWidth && e[i] != ' '; ++i) {
        out += QLatin1Char(e[i]);
        if (initialsOnly)
            break;
    }
    return out;
}

QString pinyinOfChar(QChar c, bool initialsOnly)
{
    const int u = c.unicode();
    if (u >= pinyintable::first && u <= pinyintable::last)
        return pinyinTableEntry(u - pinyintable::first, initialsOnly);
    return QString(c);
}

QString getPinyin(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += pinyinOfChar(c, true);
    return out;
}

QString makeShortCode(const QString& text)
{
    QString out = getPinyin(text);
    // Only a to z are raised, so other scripts' letters and digits pass unchanged.
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return out;
}

QString capitalDigit(const QString& digit)
{
    static const char16_t* const capitals[] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                               u"伍", u"陆", u"柒", u"捌", u"玖"};
    if (digit.size() != 1 || digit[0] < u'0' || digit[0] > u'9')
        return {};
    return QString::fromUtf16(capitals[digit[0].unicode() - u'0']);
}

QString capitalUnit(int p)
{
    switch (p) {
    case 1: return QStringLiteral("分");
    case 2: return QStringLiteral("角");
    case 7: return QStringLiteral("万");
    case 11: return QStringLiteral("亿");
    case 15: return QStringLiteral("万亿");
    case 19: return QStringLiteral("亿亿");
    case 23: return QStringLiteral("万亿亿");
    case 27: return QStringLiteral("亿亿亿");
    default: break;
    }
    // Positions 1, 2 and the section units were answered above; what is left repeats every four
    // digits, so 4, 8 and 12 are all 拾.
    if (p < 4 || p > 30)
        return {};
    switch (p % 4) {
    case 0: return QStringLiteral("拾");
    case 1: return QStringLiteral("佰");
    case 2: return QStringLiteral("仟");
    default: return {};
    }
}

QString amountInCapitals(const QString& amount)
{
    QString rest = amount;
    const bool negative = rest.startsWith(u'-');
    if (negative)
        rest.remove(0, 1);
    // isDigit also accepts digits of other scripts, hence the ASCII limit. A minus sign past the
    // front is refused here too.
    for (const QChar c : rest)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.')
            return {};

    // The amount in fen; decimals beyond the second are dropped, not rounded.
    const int point = rest.indexOf(u'.');
    const QString whole = point < 0 ? rest : rest.left(point);
    QString decimals = point < 0 ? QString() : rest.mid(point + 1);
    // A second point is not a plain decimal.
    if (decimals.contains(u'.'))
        return {};
    // Padding before cutting gives exactly two digits: "5" becomes "50", "345" becomes "34", none
    // becomes "00".
    decimals = (decimals + QStringLiteral("00")).left(2);
    QString fen = whole + decimals;
    int lead = 0;
    while (lead < fen.size() && fen[lead] == u'0')
        ++lead;
    // Without leading zeros the first digit is never zero, so "0.05" becomes "5" and reads 伍分.
    // Minus zero ends up empty and loses its sign below.
    fen = fen.mid(lead);

    if (fen.isEmpty())
        return QStringLiteral("零元整");

    QString out;
    bool zeroPending = false;
    bool sectionOpen = true;
    const int n = fen.size();
    for (int i = 0; i < n; ++i) {
        const int p = n - i;
        // Marks the digit that carries 万, 亿 and so on (p = 7, 11, 15...). sectionOpen tells
        // whether that unit still has to be written if the digit itself is zero.
        const bool section = p > 4 && p % 4 == 3;
        if (fen[i] != u'0') {
            if (zeroPending)
                out += QStringLiteral("零");
            out += capitalDigit(QString(fen[i])) + capitalUnit(p);
            zeroPending = false;
            sectionOpen = !section;
        } else {
            zeroPending = true;
            // 100000 is 10000000 fen: the zero at p = 7 still writes 万, giving 壹拾万元整. In 100000000
            // the digit at p = 11 closed its section, so the empty one after it writes no 万: 壹亿元整.
            if (section && sectionOpen) {
                out += capitalUnit(p);
                zeroPending = false;
                sectionOpen = false;
            }
        }
        // 元 is written even when the yuan digit is zero, and swallows zeros before it: 100.05
        // gives 壹佰元零伍分.
        if (p == 3) {
            out += QStringLiteral("元");
            zeroPending = false;
        }
    }
    if (fen.endsWith(QStringLiteral("00")))
        out += QStringLiteral("整");
    return negative ? QStringLiteral("负") + out : out;
}

QByteArray folded(const char* p, qsizetype n)
{
    QByteArray out;
    foldInto(out, reinterpret_cast<const unsigned char*>(p), n);
    return out;
}

void foldInto(QByteArray& out, const unsigned char* p, qsizetype n)
{
    out.resize(n);
    // Bytes of multi-byte UTF-8 characters are all above 127, so they never fall in A to Z.
    for (qsizetype i = 0; i < n; ++i)
        out[i] = p[i] >= 'A' && p[i] <= 'Z' ? char(p[i] + ('a' - 'A')) : char(p[i]);
}

QByteArray inCapitals(QByteArrayView code)
{
    QByteArray out;
    appendInCapitals(out, code);
    return out;
}

void appendInCapitals(QByteArray& out, QByteArrayView code)
{
    const qsizetype at = out.size();
    out.append(code);
    // Starts at the old end, so what the caller already had in out is untouched. The pointer is
    // taken after append, which may move the storage.
    for (char* ch = out.data() + at; ch != out.data() + out.size(); ++ch)
        if (*ch >= 'a' && *ch <= 'z')
            *ch = char(*ch - ('a' - 'A'));
}

// The key must already be folded: only p is made small here, so a capital in the key never
// matches.
bool sameFolded(const unsigned char* p, int n, const char* key, qsizetype keyLength)
{
    if (n != keyLength)
        return false;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = p[i] >= 'A' && p[i] <= 'Z' ? p[i] + ('a' - 'A') : p[i];
        if (c != static_cast<unsigned char>(key[i]))
            return false;
    }
    return true;
}
