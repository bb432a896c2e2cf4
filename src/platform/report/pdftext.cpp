/*
 * Corrects the text a finished PDF gives back on copying or searching, where one glyph stands for
 * several characters. DrawnText collects the runs drawn on each page; restoreDrawnText then reads
 * the PDF through PdfFile, takes the fonts' ToUnicode maps apart and uses DrawnFont to find which
 * drawn characters were recorded under another one. The most frequent character goes into the map,
 * and places that differ get an ActualText span. Pages must be added in the PDF's page order, as
 * the two are matched by index. Changes are appended as an incremental update, leaving the
 * existing bytes in place.
 */
#include "platform/report/pdftext.h"

#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace report {

// Call once per page, in page order. Runs keep the order of page.items, because restoreDrawnText
// later pairs characters with the glyphs of the content stream by position.
void DrawnText::add(const PreparedPage& page)
{
    // Gives the index of a font in m_fonts, adding it on first use. Size is left out of the
    // comparison, since only the choice of glyph matters here and not its scale.
    auto fontOf = [this](const QString& family, bool bold, bool italic) {
        for (int i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i].family() == family && m_fonts[i].bold() == bold && m_fonts[i].italic() == italic)
                return i;
        QFont f(family);
        f.setBold(bold);
        f.setItalic(italic);
        m_fonts << f;
        return int(m_fonts.size() - 1);
    };
    QVector<Run> runs;
    // as renderPage draws them
    for (const ReportObject& o : page.items) {
        // Empty texts leave no run. A barcode counts only for its caption, which is trimmed and in
        // the regular style; a QR code has none.
        if (o.kind == ObjectKind::Text && !o.text.isEmpty())
            runs.append({fontOf(o.fontFamily, o.bold, o.italic), o.text});
        else if (o.kind == ObjectKind::Barcode && o.showText && o.barcodeType.compare(u"qr", Qt::CaseInsensitive) != 0 &&
                 !o.text.trimmed().isEmpty())
            runs.append({fontOf(o.fontFamily, false, false), o.text.trimmed()});
    }
    // A page without text still adds an empty entry, otherwise the later pages would shift against
    // those of the PDF.
    m_pages.append(runs);
}

namespace {

bool isWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
// strchr also finds the terminating zero of its list, so a zero byte has to be ruled out first; it
// counts as white space instead.
bool isDelimiter(char c) { return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr; }
bool isRegular(char c) { return !isWhite(c) && !isDelimiter(c); }

qsizetype skipWhite(const QByteArray& d, qsizetype i)
{
    // A comment runs from % to the end of its line and counts as white space; the line break
    // itself is taken by the next round.
    while (i < d.size() && (isWhite(d[i]) || d[i] == '%')) {
        if (d[i] == '%')
            while (i < d.size() && d[i] != '\n' && d[i] != '\r')
                ++i;
        else
            ++i;
    }
    return i;
}

qsizetype skipRegular(const QByteArray& d, qsizetype i)
{
    // Returns i unchanged when no regular character stands there, which callers see as an empty
    // token.
    while (i < d.size() && isRegular(d[i]))
        ++i;
    return i;
}

// From the "(" of a literal string past its end.
qsizetype skipLiteral(const QByteArray& d, qsizetype i)
{
    // Nested parentheses are counted and a backslash hides the byte after it: in "(a(b)\))" the
    // depth goes 1, 2, 1, the escaped ")" is skipped, and the last one ends the string. An
    // unclosed string runs to the end of the data.
    for (int depth = 0; i < d.size(); ++i) {
        if (d[i] == '\\')
            ++i;
        else if (d[i] == '(')
            ++depth;
        else if (d[i] == ')' && --depth == 0)
            return i + 1;
    }
    return d.size();
}

// Declared ahead because dictionaries and values contain one another.
qsizetype skipValue(const QByteArray& d, qsizetype i);

// From a "<<" past its ">>".
qsizetype skipDictionary(const QByteArray& d, qsizetype i)
{
    i += 2;
    for (;;) {
        i = skipWhite(d, i);
        if (i >= d.size())
            return d.size();
        if (d.at(i) == '>' && i + 1 < d.size() && d.at(i + 1) == '>')
            return i + 2;
        // Keys and values are skipped alike, one object at a time; a reference such as "12 0 R"
        // simply passes as three objects. Without progress the rest of the data is given up, so
        // the loop ends.
        const qsizetype next = skipValue(d, i);
        if (next <= i)
            return d.size();
        i = next;
    }
}

// One object (name, number, keyword, string, array, dictionary) from i.
qsizetype skipValue(const QByteArray& d, qsizetype i)
{
    i = skipWhite(d, i);
    if (i >= d.size())
        return i;
    switch (d.at(i)) {
    case '<': {
        // "<<" has to be tested before the hex string, as both begin with the same character.
        if (i + 1 < d.size() && d.at(i + 1) == '<')
            return skipDictionary(d, i);
        const qsizetype end = d.indexOf('>', i);
        return end < 0 ? d.size() : end + 1;
    }
    case '(':
        return skipLiteral(d, i);
    case '[':
        for (++i;;) {
            i = skipWhite(d, i);
            if (i >= d.size())
                return i;
            if (d.at(i) == ']')
                return i + 1;
            const qsizetype next = skipValue(d, i);
            if (next <= i)
                return d.size();
            i = next;
        }
    case '/':
        // Steps over the slash first, as it is a delimiter and skipRegular would stop on it at
        // once.
        return skipRegular(d, i + 1);
    default:
        // A stray delimiter, such as a lone ">" or ")", is passed as one byte so that callers keep
        // moving forward.
        return isRegular(d.at(i)) ? skipRegular(d, i) : i + 1;
    }
}

bool isInteger(const QByteArray& s)
{
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

// The entries of a dictionary ("<< ... >>"), names without their slash,
// a reference "12 0 R" as one value.
QList<std::pair<QByteArray, QByteArray>> entriesOf(const QByteArray& dict)
{
    QList<std::pair<QByteArray, QByteArray>> out;
    qsizetype i = skipWhite(dict, 0);
    if (!dict.mid(i, 2).startsWith("<<"))
        return out;
    for (i += 2;;) {
        i = skipWhite(dict, i);
        // Entries must begin with a name, so the closing ">>" ends the list here, and so does
        // anything malformed; what was read up to then is returned.
        if (i >= dict.size() || dict.at(i) != '/')
            return out;
        const qsizetype nameEnd = skipRegular(dict, i + 1);
        const QByteArray name = dict.mid(i + 1, nameEnd - i - 1);
        const qsizetype from = skipWhite(dict, nameEnd);
        qsizetype to = skipValue(dict, from);
        // Looks two tokens ahead to tell a plain number from a reference. In "/Length 12 0 R" the
        // value 12 is followed by an integer and a lone R, so it grows to "12 0 R"; in "/Length 12
        // /Filter" the next token is a name and the value stays 12.
        const qsizetype gen = skipWhite(dict, to), genEnd = skipRegular(dict, gen);
        const qsizetype r = skipWhite(dict, genEnd);
        if (isInteger(dict.mid(from, to - from)) && genEnd > gen && isInteger(dict.mid(gen, genEnd - gen)) &&
            r < dict.size() && dict.at(r) == 'R' && (r + 1 == dict.size() || !isRegular(dict.at(r + 1))))
            to = r + 1;
        out.append({name, dict.mid(from, to - from)});
        i = to;
    }
}

QByteArray valueOf(const QByteArray& dict, const QByteArray& key)
{
    // The dictionary is parsed anew on each call and the first entry of that name wins. An absent
    // key gives an empty array, which callers take as "not there".
    for (const auto& [name, value] : entriesOf(dict))
        if (name == key)
            return value;
    return {};
}

// The object number of a reference "12 0 R"; -1 for any other value.
int referenceOf(const QByteArray& value)
{
    const QList<QByteArray> parts = value.simplified().split(' ');
    bool ok = false;
    const int n = parts.value(0).toInt(&ok);
    return ok && parts.size() == 3 && parts[2] == "R" ? n : -1;
}

// A PDF as its cross-reference tables find its objects.
class PdfFile {
public:
    // The cross-references are read at once, so isReadable has its answer right after
    // construction.
    explicit PdfFile(const QByteArray& d) : m_d(d) { readCrossReferences(); }
    bool isReadable() const { return !m_offsets.isEmpty() && !m_trailer.isEmpty(); }
    const QByteArray& trailer() const { return m_trailer; }
    qsizetype lastCrossReference() const { return m_lastXref; }
    int size() const { return m_size; }

    // The object's value (a dictionary for a stream) and its stream as stored.
    bool object(int n, QByteArray* value, QByteArray* stream = nullptr) const
    {
        // False for a number without an entry in use in the tables that were read.
        const auto at = m_offsets.constFind(n);
        if (at == m_offsets.cend())
            return false;
        qsizetype i = skipWhite(m_d, *at);
        const qsizetype numberEnd = skipRegular(m_d, i);
        const qsizetype gen = skipWhite(m_d, numberEnd), genEnd = skipRegular(m_d, gen);
        const qsizetype obj = skipWhite(m_d, genEnd), objEnd = skipRegular(m_d, obj);
        // The offset is believed only if "n gen obj" with the expected number really stands there;
        // a table that points elsewhere makes the object unreadable instead of giving wrong data.
        if (m_d.mid(i, numberEnd - i).toInt() != n || m_d.mid(obj, objEnd - obj) != "obj")
            return false;
        i = skipWhite(m_d, objEnd);
        const qsizetype end = skipValue(m_d, i);
        *value = m_d.mid(i, end - i);
        if (!stream)
            return true;
        qsizetype s = skipWhite(m_d, end);
        if (m_d.mid(s, 6) != "stream")
            return false;
        // The keyword is followed by CR LF or a single LF, which is not part of the data. Taking
        // more white space than that would eat bytes of the stream itself.
        s += 6;
        if (s < m_d.size() && m_d.at(s) == '\r')
            ++s;
        if (s < m_d.size() && m_d.at(s) == '\n')
            ++s;
        // The length may be a reference to another object. That object is read without asking for
        // a stream, so the recursion goes no deeper than one level.
        QByteArray length = valueOf(*value, "Length");
        if (const int ref = referenceOf(length); ref >= 0 && !object(ref, &length))
            return false;
        bool ok = false;
        const qsizetype n2 = length.trimmed().toLongLong(&ok);
        // A length that is no number, is negative or reaches past the end of the file makes the
        // whole read fail.
        if (!ok || n2 < 0 || s + n2 > m_d.size())
            return false;
        *stream = m_d.mid(s, n2);
        return true;
    }
    // The value a reference leads to, or the value itself.
    QByteArray resolved(const QByteArray& value) const
    {
        QByteArray out = value;
        // A reference that leads nowhere gives an empty value, not the text of the reference.
        if (const int ref = referenceOf(value); ref >= 0 && !object(ref, &out))
            return {};
        return out;
    }
    // The stream's data decoded; false where it is kept in a way not read here.
    bool decodedStream(int n, QByteArray* data) const
    {
        QByteArray dict, raw;
        if (!object(n, &dict, &raw))
            return false;
        const QByteArray filter = valueOf(dict, "Filter").simplified();
        // A stream without a filter is handed on as stored. Apart from that, a single FlateDecode
        // filter is the one form accepted, as a name or as an array of one.
        if (filter.isEmpty()) {
            *data = raw;
            return true;
        }
        if (filter != "/FlateDecode" && filter != "[/FlateDecode]" && filter != "[ /FlateDecode ]")
            return false;
        // qUncompress wants the zlib data behind its length (a hint: it grows)
        const quint32 hint = quint32(std::min<qsizetype>(raw.size() * 8 + 64, 1 << 28));
        QByteArray prefixed(4, '\0');
        // The length goes in front as four bytes, highest first: for 1000 stored bytes the hint is
        // 8064, hex 1F80, so the prefix is 00 00 1F 80.
        prefixed[0] = char(hint >> 24);
        prefixed[1] = char(hint >> 16);
        prefixed[2] = char(hint >> 8);
        prefixed[3] = char(hint);
        *data = qUncompress(prefixed + raw);
        // qUncompress reports failure as an empty array, so an empty result counts as success only
        // when nothing was stored.
        return !data->isEmpty() || raw.isEmpty();
    }
    // The page objects in order.
    QList<int> pages() const
    {
        QList<int> out;
        QByteArray catalog;
        // The way leads from the trailer's Root to the catalog and from its Pages entry to the top
        // of the page tree. A missing step gives an empty list.
        const int root = referenceOf(valueOf(m_trailer, "Root"));
        if (root < 0 || !object(root, &catalog))
            return out;
        collectPages(referenceOf(valueOf(catalog, "Pages")), 0, &out);
        return out;
    }

private:
    void collectPages(int node, int depth, QList<int>* out) const
    {
        QByteArray dict;
        // The depth limit ends the walk when a damaged tree refers back to itself. A node that
        // can't be read is left out.
        if (node < 0 || depth > 32 || !object(node, &dict))
            return;
        const QByteArray kids = valueOf(dict, "Kids").trimmed();
        // A leaf is told by its type, or by having no Kids; other nodes are walked from left to
        // right, which gives the page order.
        if (valueOf(dict, "Type").trimmed() == "/Page" || kids.isEmpty()) {
            out->append(node);
            return;
        }
        static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+\\d+\\s+R"));
        for (auto m = ref.globalMatch(QString::fromLatin1(kids)); m.hasNext();)
            collectPages(m.next().captured(1).toInt(), depth + 1, out);
    }

    // Reads the next run of regular characters and moves *i past it. The result is empty at a
    // delimiter or at the end of the data.
    QByteArray token(qsizetype* i) const
    {
        *i = skipWhite(m_d, *i);
        const qsizetype end = skipRegular(m_d, *i);
        const QByteArray t = m_d.mid(*i, end - *i);
        *i = end;
        return t;
    }

    void readCrossReferences()
    {
        // The last startxref is the valid one, since each incremental update appends its own.
        const qsizetype start = m_d.lastIndexOf("startxref");
        if (start < 0)
            return;
        qsizetype i = start + 9;
        bool ok = false;
        qsizetype at = token(&i).toLongLong(&ok);
        if (!ok)
            return;
        m_lastXref = at;
        // Tables are followed from the newest back through Prev. Remembering the offsets visited
        // ends the loop if the chain runs in a circle.
        QSet<qsizetype> seen;
        while (at >= 0 && at < m_d.size() && !seen.contains(at)) {
            seen.insert(at);
            i = at;
            if (token(&i) != "xref")
                return;   // a cross-reference stream: not written here
            for (;;) {
                const qsizetype before = i;
                // Each subsection begins with its first object number and a count: "7 2" announces
                // the entries of objects 7 and 8.
                const QByteArray first = token(&i);
                if (first == "trailer" || first.isEmpty())
                    break;
                const int from = first.toInt();
                const int count = token(&i).toInt(&ok);
                if (!ok) {
                    i = before;
                    break;
                }
                for (int k = 0; k < count; ++k) {
                    const qsizetype offset = token(&i).toLongLong();
                    token(&i);
                    // The type token has to be read before the lookup: with the two conditions
                    // swapped, a known object would leave its "n" unread and shift the entries
                    // after it. Known numbers are kept, because the newer table was read first.
                    if (token(&i) == "n" && !m_offsets.contains(from + k))
                        m_offsets.insert(from + k, offset);
                }
            }
            i = skipWhite(m_d, i);
            const QByteArray trailer = m_d.mid(i, skipValue(m_d, i) - i);
            // The trailer and size of the newest table hold; older tables add the objects it
            // doesn't list.
            if (m_trailer.isEmpty()) {
                m_trailer = trailer;
                m_size = valueOf(trailer, "Size").trimmed().toInt();
            }
            const QByteArray prev = valueOf(trailer, "Prev").trimmed();
            // Without a Prev entry, -1 ends the loop.
            at = prev.isEmpty() ? -1 : prev.toLongLong();
        }
    }

    // Kept by reference, so the array must outlive this object. The offsets are positions in it.
    const QByteArray& m_d;
    QHash<int, qsizetype> m_offsets;
    QByteArray m_trailer;
    qsizetype m_lastXref = -1;
    int m_size = 0;
};

}  // namespace

// The map is read entry by entry, each at the end of its line as the PDF
// writer puts it: bytes that are no entry (a map the writer garbled) are
// passed over instead of taking the entries after them along.
QMap<uint, QString> toUnicodeEntries(const QByteArray& cmap)
{
    // Anchored at the end of the line only, so garbage in front of an entry on the same line does
    // no harm.
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]*)>\\s*$"));
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]*)>|\\[((?:\\s*<[0-9A-Fa-f]*>)*)\\s*\\])\\s*$"));
    static const QRegularExpression arrayItem(QStringLiteral("<([0-9A-Fa-f]*)>"));
    // Every four hex digits make one UTF-16 unit, so "D83DDE00" becomes a surrogate pair and a few
    // digits left over at the end are dropped.
    auto text = [](const QString& digits) {
        QString t;
        for (int i = 0; i + 4 <= digits.size(); i += 4)
            t += QChar(char16_t(digits.mid(i, 4).toUShort(nullptr, 16)));
        return t;
    };
    QMap<uint, QString> out;
    QString section;
    for (const QByteArray& raw : cmap.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.endsWith(u"beginbfchar") || line.endsWith(u"beginbfrange")) {
            section = line.endsWith(u"bfchar") ? QStringLiteral("bfchar") : QStringLiteral("bfrange");
            continue;
        }
        if (line.endsWith(u"endbfchar") || line.endsWith(u"endbfrange")) {
            section.clear();
            continue;
        }
        if (section == u"bfchar") {
            if (const auto m = single.match(line); m.hasMatch())
                out.insert(m.captured(1).toUInt(nullptr, 16), text(m.captured(2)));
            continue;
        }
        if (section != u"bfrange")
            continue;
        const auto m = range.match(line);
        if (!m.hasMatch())
            continue;
        const uint lo = m.captured(1).toUInt(nullptr, 16), hi = m.captured(2).toUInt(nullptr, 16);
        // Group 4 takes part in the match only for the array form, which lists a text for each
        // glyph.
        if (m.capturedStart(4) < 0) {
            // one start text, counted up glyph by glyph
            QString u = text(m.captured(3));
            // The last UTF-16 unit is counted up: <0003> <0005> <0041> gives 3 = A, 4 = B and 5 =
            // C. An empty start text adds no entry.
            for (uint g = lo; g <= hi && !u.isEmpty(); ++g) {
                out.insert(g, u);
                u.back() = QChar(char16_t(u.back().unicode() + 1));
            }
        } else {
            uint g = lo;
            // Stops at whichever ends first, the array or the range, so a list of the wrong length
            // can't write beyond hi.
            for (auto it = arrayItem.globalMatch(m.captured(4)); it.hasNext() && g <= hi; ++g)
                out.insert(g, text(it.next().captured(1)));
        }
    }
    return out;
}

namespace {

QByteArray hex4(uint v) { return QByteArray::number(v, 16).toUpper().rightJustified(4, '0'); }

QByteArray toUnicodeMap(const QMap<uint, QString>& entries)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (auto it = entries.begin(); it != entries.end();) {
        QByteArray block;
        int n = 0;
        // A bfchar block may hold at most 100 entries, so 250 entries become blocks of 100, 100
        // and 50.
        for (; it != entries.end() && n < 100; ++it, ++n) {
            block += '<' + hex4(it.key()) + "> <";
            // Texts are written as UTF-16 units one after another; a ligature's letters or a
            // surrogate pair stay together in one hex string.
            for (const QChar c : it.value())
                block += hex4(c.unicode());
            block += ">\n";
        }
        out += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The bytes of a string operand, hex or literal.
QByteArray stringBytes(const QByteArray& s)
{
    QByteArray out;
    if (s.startsWith('<')) {
        QByteArray digits;
        for (const char c : s.mid(1, s.size() - 2))
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits += c;
        // A missing last digit counts as 0, as PDF has it: <901FA> is 90 1F A0.
        if (digits.size() % 2)
            digits += '0';
        return QByteArray::fromHex(digits);
    }
    for (qsizetype i = 1; i + 1 < s.size(); ++i) {
        char c = s.at(i);
        if (c != '\\') {
            out += c;
            continue;
        }
        c = s.at(++i);
        if (c >= '0' && c <= '7') {
            int v = 0;
            // Takes up to three octal digits, short of the closing parenthesis: \101 is 1 * 64 + 0
            // * 8 + 1 = 65, the letter A. The loop ends one past the last digit, so i steps back
            // before the outer loop moves on.
            for (int k = 0; k < 3 && i < s.size() - 1 && s.at(i) >= '0' && s.at(i) <= '7'; ++k, ++i)
                v = v * 8 + (s.at(i) - '0');
            --i;
            out += char(v);
        } else if (c == '\r' || c == '\n') {
            // A backslash before a line break continues the string on the next line and adds no
            // byte; CR LF counts as one break.
            if (c == '\r' && i + 1 < s.size() && s.at(i + 1) == '\n')
                ++i;
        } else {
            const char* from = "nrtbf";
            const char* to = "\n\r\t\b\f";
            // The two lists run in parallel, so n becomes a line feed and so on. Other characters,
            // among them parentheses and the backslash, stand for themselves.
            const char* k = std::strchr(from, c);
            out += k ? to[k - from] : c;
        }
    }
    return out;
}

// A text-showing operator of a page's content, outside any ActualText
// span the writer made itself.
struct Shown {
    qsizetype from = 0, to = 0;   // its operands' start, the operator's end
    struct Glyph {
        int font;   // the font's object
        uint cid;
        QString drawn;   // the character drawn there, where known
    };
    QVector<Glyph> glyphs;
};

// Walks the content once, gathering operands until an operator uses them. The results are in
// content order with offsets into it, which the rewriting in restoreDrawnText depends on. Text in
// a font missing from fonts is left out.
QVector<Shown> shownText(const QByteArray& content, const QHash<QByteArray, int>& fonts)
{
    QVector<Shown> out;
    QList<std::pair<qsizetype, qsizetype>> operands;
    QVector<bool> spans;   // the open marked contents: ActualText or not
    int actualText = 0, font = -1;
    auto glyphsOf = [&](const QByteArray& s, Shown* shown) {
        const QByteArray bytes = stringBytes(s);
        // Codes are two bytes, high byte first, as Identity-H has them: 00 41 is glyph 65. An odd
        // byte at the end is ignored.
        for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
            shown->glyphs.append({font, uint(uchar(bytes[k])) << 8 | uchar(bytes[k + 1]), {}});
    };
    for (qsizetype i = 0;;) {
        i = skipWhite(content, i);
        if (i >= content.size())
            break;
        const char c = content.at(i);
        const bool number = std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
        if (!isRegular(c) || number) {
            const qsizetype end = skipValue(content, i);
            operands.append({i, end});
            i = end;
            continue;
        }
        const qsizetype end = skipRegular(content, i);
        const QByteArray op = content.mid(i, end - i);
        auto operand = [&](qsizetype k) {
            return content.mid(operands[k].first, operands[k].second - operands[k].first);
        };
        // These words look like operators but are operands; taken as operators they would clear
        // the operands gathered so far.
        if (op == "true" || op == "false" || op == "null") {
            operands.append({i, end});
            i = end;
            continue;
        }
        if (op == "Tf" && operands.size() >= 2) {
            const QByteArray name = operand(operands.size() - 2);
            // A font not in the table sets -1, so that text shown with it isn't counted under the
            // font chosen before.
            font = name.startsWith('/') ? fonts.value(name.mid(1), -1) : -1;
        } else if (op == "BDC") {
            // Marked contents nest, so the stack remembers which of them carry an ActualText and
            // the counter tells whether one is open at any level.
            const bool actual = !operands.isEmpty() && operand(operands.size() - 1).contains("/ActualText");
            spans.append(actual);
            actualText += actual;
        } else if (op == "BMC") {
            spans.append(false);
        } else if (op == "EMC" && !spans.isEmpty()) {
            actualText -= spans.takeLast();
        } else if ((op == "Tj" || op == "TJ" || op == "'" || op == "\"") && !operands.isEmpty() && actualText == 0 &&
                   font >= 0) {
            Shown shown;
            // The " operator takes two spacing numbers before its string. The span must open in
            // front of them, or its BDC would come between the operands and their operator.
            shown.from = op == "\"" ? operands.first().first : operands.last().first;
            shown.to = end;
            const QByteArray s = operand(operands.size() - 1);
            if (op == "TJ") {
                // Array elements are strings and position adjustments; the numbers are passed
                // over, as they draw nothing.
                for (qsizetype k = 1; k < s.size();) {
                    k = skipWhite(s, k);
                    if (k >= s.size() || s.at(k) == ']')
                        break;
                    const qsizetype e = skipValue(s, k);
                    if (s.at(k) == '<' || s.at(k) == '(')
                        glyphsOf(s.mid(k, e - k), &shown);
                    k = std::max(e, k + 1);
                }
            } else {
                glyphsOf(s, &shown);
            }
            out.append(shown);
        } else if (op == "ID") {
            // an inline image's data runs to "EI"
            qsizetype ei = end;
            do
                ei = content.indexOf("EI", ei + 1);
            while (ei > 0 && !(isWhite(content.at(ei - 1)) && (ei + 2 == content.size() || !isRegular(content.at(ei + 2)))));
            i = ei < 0 ? content.size() : ei + 2;
            operands.clear();
            continue;
        }
        // Whatever the operator was, its operands are used up.
        operands.clear();
        i = end == i ? i + 1 : end;
    }
    return out;
}

QByteArray actualText(const QString& text)
{
    // FEFF marks the string as UTF-16. For "A" the result is /Span<</ActualText<FEFF0041>>>BDC,
    // where the first ">" closes the hex string and the other two the dictionary.
    QByteArray out = "/Span<</ActualText<FEFF";
    for (const QChar c : text)
        out += hex4(c.unicode());
    return out + ">>>BDC ";
}

// A font drawn with: each character's glyph, and the text the writer
// gave that glyph (the lowest code point of the texts written with it),
// looked up once.
class DrawnFont {
public:
    DrawnFont(const QFont& f, const QSet<char32_t>& written) : m_raw(QRawFont::fromFont(f))
    {
        // Glyph 0 means the font has no such character and is left out, so characters it can't
        // draw aren't all taken for one another.
        for (const char32_t t : written)
            if (const quint32 g = glyphOf(t); g != 0) {
                // Keeping the lowest code point makes the result independent of the set's order:
                // if space and no-break space share a glyph and both were written, the glyph
                // stands for U+0020.
                const auto known = m_writtenFor.constFind(g);
                if (known == m_writtenFor.cend() || t < *known)
                    m_writtenFor.insert(g, t);
            }
    }
    // 0 where the font does not draw it
    char32_t writtenAs(char32_t c)
    {
        const auto known = m_written.constFind(c);
        if (known != m_written.cend())
            return *known;
        // An unknown glyph, 0 included, finds no entry and gives 0. That answer is cached as well.
        const char32_t w = m_writtenFor.value(glyphOf(c));
        m_written.insert(c, w);
        return w;
    }

private:
    quint32 glyphOf(char32_t c) const
    {
        return m_raw.isValid() ? m_raw.glyphIndexesForString(QString::fromUcs4(&c, 1)).value(0) : 0;
    }
    QRawFont m_raw;
    QHash<quint32, char32_t> m_writtenFor;
    QHash<char32_t, char32_t> m_written;
};

// Calls f with each character of a run drawn (control characters draw nothing).
template <class F>
void forEachCharacter(const QString& text, F f)
{
    // toUcs4 joins surrogate pairs, so f sees whole code points.
    for (const char32_t c : text.toUcs4())
        if (c >= 0x20)
            f(c);
}

QString textOf(char32_t c) { return QString::fromUcs4(&c, 1); }

// The one code point a text is, else 0.
char32_t codePointOf(const QString& text)
{
    // A ligature's text such as "fi" has two code points and gives 0, which keeps it out of the
    // comparison.
    const QList<uint> u = text.toUcs4();
    return u.size() == 1 ? char32_t(u[0]) : 0;
}

}  // namespace

void restoreDrawnText(QByteArray& pdf, const DrawnText& drawn)
{
    // Until the append at the very end the PDF isn't touched, so each early return leaves it as it
    // was.
    const PdfFile file(pdf);
    // In an encrypted file the strings and streams are not readable as they stand, and plain ones
    // could not be added.
    if (!file.isReadable() || valueOf(file.trailer(), "Encrypt").size() > 0)
        return;
    const QList<int> pages = file.pages();
    // Drawn and written pages are matched by index, so differing counts make any comparison
    // meaningless.
    if (pages.size() != drawn.pages().size())
        return;

    // The pages' fonts (name -> object) and contents, each font's texts as written.
    struct Font {
        int toUnicode = -1;
        // written stays as read and serves to recognize glyphs; mapped starts out equal and takes
        // the corrections.
        QMap<uint, QString> written, mapped;
    };
    QHash<int, Font> fonts;
    QVector<QHash<QByteArray, int>> fontsOf(pages.size());
    // -1 marks contents that are not a single reference, such as an array of streams. The spans
    // are left out on such a page, while the fonts' maps are still corrected.
    QVector<int> contents(pages.size(), -1);
    for (int p = 0; p < pages.size(); ++p) {
        QByteArray page;
        if (!file.object(pages[p], &page))
            return;
        contents[p] = referenceOf(valueOf(page, "Contents"));
        const QByteArray resources = file.resolved(valueOf(page, "Resources"));
        for (const auto& [name, value] : entriesOf(file.resolved(valueOf(resources, "Font")))) {
            const int n = referenceOf(value);
            if (n < 0)
                continue;
            // A font used on several pages is read once, but each page needs its own name for it.
            if (fonts.contains(n)) {
                fontsOf[p].insert(name, n);
                continue;
            }
            QByteArray dict;
            // Other fonts are passed over, because shownText relies on the two-byte codes of
            // Identity-H.
            if (!file.object(n, &dict) || valueOf(dict, "Subtype").trimmed() != "/Type0" ||
                valueOf(dict, "Encoding").trimmed() != "/Identity-H")
                continue;
            Font f;
            f.toUnicode = referenceOf(valueOf(dict, "ToUnicode"));
            QByteArray cmap;
            if (f.toUnicode < 0 || !file.decodedStream(f.toUnicode, &cmap))
                continue;
            f.written = f.mapped = toUnicodeEntries(cmap);
            fonts.insert(n, f);
            fontsOf[p].insert(name, n);
        }
    }

    // What each character drawn was written as, and how often each was
    // drawn so: a text written for several characters is ambiguous.
    QSet<char32_t> written;
    for (const Font& f : std::as_const(fonts))
        for (const QString& t : f.written)
            if (const char32_t c = codePointOf(t))
                written.insert(c);
    // In the same order as drawn.fonts(), since a run's font number indexes both.
    std::vector<DrawnFont> drawnFonts;
    for (const QFont& f : drawn.fonts())
        drawnFonts.emplace_back(f, written);
    QHash<char32_t, QHash<char32_t, int>> drawnAs;   // text written -> characters drawn, how often
    for (const QVector<DrawnText::Run>& runs : drawn.pages())
        for (const DrawnText::Run& run : runs)
            forEachCharacter(run.text, [&](char32_t c) {
                // If a glyph written as A was drawn five times as Greek Alpha and twice as A, then
                // drawnAs[A] holds Alpha = 5 and A = 2.
                if (const char32_t w = drawnFonts[size_t(run.font)].writtenAs(c))
                    ++drawnAs[w][c];
            });
    // Each glyph's text in the maps: the character most often drawn with it.
    QHash<char32_t, char32_t> chosen;
    QSet<char32_t> ambiguous;
    for (auto it = drawnAs.cbegin(); it != drawnAs.cend(); ++it) {
        char32_t best = 0;
        int most = 0;
        // On a tie the lower code point wins, as the order of a hash is not fixed. In the example
        // above Alpha is chosen for A, and A becomes ambiguous.
        for (auto c = it->cbegin(); c != it->cend(); ++c)
            if (c.value() > most || (c.value() == most && c.key() < best)) {
                most = c.value();
                best = c.key();
            }
        if (best != it.key())
            chosen.insert(it.key(), best);
        if (it->size() > 1)
            ambiguous.insert(it.key());
    }
    QList<int> changedMaps;
    for (auto f = fonts.begin(); f != fonts.end(); ++f) {
        // Each entry is looked up once by its old text, so one replacement can't set off another.
        // Texts of several code points give 0, which chosen doesn't hold.
        for (QString& t : f->mapped)
            if (const auto c = chosen.constFind(codePointOf(t)); c != chosen.cend())
                t = textOf(*c);
        if (f->mapped != f->written)
            changedMaps << f.key();
    }

    QByteArray update;
    QList<std::pair<int, qsizetype>> objects;   // number, offset of the new object
    // Offsets in the cross-reference table count from the start of the file, so the length of the
    // existing PDF is added to the position in the update.
    const qsizetype base = pdf.size();
    auto addObject = [&](int n, const QByteArray& head, const QByteArray& data) {
        // The offset must be taken before the object's text is appended.
        objects.append({n, base + update.size()});
        update += QByteArray::number(n) + " 0 obj\n<< /Length " + QByteArray::number(data.size()) + head +
                  " >>\nstream\n" + data + "\nendstream\nendobj\n";
    };
    for (const int f : std::as_const(changedMaps))
        addObject(fonts[f].toUnicode, {}, toUnicodeMap(fonts[f].mapped));

    // Where characters of one text were drawn side by side, page by page:
    // the glyphs written as that text are the characters drawn so, in the
    // same order; where the counts agree, a glyph whose map says another
    // character is wrapped in an ActualText span that says its own.
    for (int p = 0; p < pages.size() && !ambiguous.isEmpty(); ++p) {
        QHash<char32_t, QVector<char32_t>> drawnHere;
        for (const DrawnText::Run& run : drawn.pages()[p])
            forEachCharacter(run.text, [&](char32_t c) {
                const char32_t w = drawnFonts[size_t(run.font)].writtenAs(c);
                if (ambiguous.contains(w))
                    drawnHere[w] << c;
            });
        QByteArray content;
        if (drawnHere.isEmpty() || contents[p] < 0 || !file.decodedStream(contents[p], &content))
            continue;
        QVector<Shown> shown = shownText(content, fontsOf[p]);
        // The pointers lead into shown, which must not grow or be copied from here on until drawn
        // is filled in.
        QHash<char32_t, QVector<Shown::Glyph*>> writtenHere;
        for (Shown& s : shown)
            for (Shown::Glyph& g : s.glyphs)
                if (const char32_t w = codePointOf(fonts[g.font].written.value(g.cid)); ambiguous.contains(w))
                    writtenHere[w] << &g;
        for (auto it = drawnHere.cbegin(); it != drawnHere.cend(); ++it) {
            const QVector<Shown::Glyph*> glyphs = writtenHere.value(it.key());
            // With equal counts the k-th glyph is the k-th character drawn: A, Alpha, A falls to
            // three glyphs in turn. Otherwise no assignment can be relied on, and these glyphs
            // keep the text of the map.
            if (glyphs.size() == it->size())
                for (qsizetype k = 0; k < glyphs.size(); ++k)
                    glyphs[k]->drawn = textOf(it->at(k));
        }
        QByteArray changed;
        qsizetype copied = 0;
        for (const Shown& s : std::as_const(shown)) {
            QString text;
            bool differs = false;
            for (const Shown::Glyph& g : s.glyphs) {
                const QString mapped = fonts[g.font].mapped.value(g.cid);
                differs = differs || (!g.drawn.isEmpty() && g.drawn != mapped);
                // ActualText replaces the text of everything inside the span, so the other glyphs
                // of the operator must contribute their mapped text too.
                text += g.drawn.isEmpty() ? mapped : g.drawn;
            }
            if (!differs)
                continue;
            // Copies what lies between the last span and this operator, then the operator inside
            // its span. With copied = 0, from = 40 and to = 60, bytes 0 to 39 go first, 40 to 59
            // are wrapped, and copying resumes at 60.
            changed += content.mid(copied, s.from - copied) + actualText(text) + content.mid(s.from, s.to - s.from) +
                       " EMC";
            copied = s.to;
        }
        // An operator's end lies past 0, so 0 means that nothing was wrapped and the content can
        // stay.
        if (copied == 0)
            continue;
        changed += content.mid(copied);
        // qCompress puts a four-byte length in front, which FlateDecode doesn't know; the zlib
        // data begins after it.
        addObject(contents[p], " /Filter /FlateDecode", qCompress(changed).mid(4));
    }
    if (objects.isEmpty())
        return;
    // Sorted by object number for the table; each object gets a subsection of its own, so gaps
    // between the numbers don't matter.
    std::sort(objects.begin(), objects.end());
    const qsizetype xref = base + update.size();
    update += "xref\n";
    // An entry must be exactly 20 bytes long: ten digits, a space, five digits, a space, n and CR
    // LF. Offset 1234 is written as 0000001234.
    for (const auto& [n, offset] : objects)
        update += QByteArray::number(n) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
    // The size stays the same, because the update replaces existing objects and adds no new
    // numbers.
    update += "trailer\n<< /Size " + QByteArray::number(file.size());
    for (const char* key : {"Root", "Info", "ID"})
        if (const QByteArray v = valueOf(file.trailer(), key); !v.isEmpty())
            update += " /" + QByteArray(key) + ' ' + v;
    // Prev leads to the former table, through which a reader finds the objects not replaced here.
    update += " /Prev " + QByteArray::number(file.lastCrossReference()) + " >>\nstartxref\n" +
              QByteArray::number(xref) + "\n%%EOF\n";
    pdf += update;
}

}  // namespace report
