// The compound-file library speaks GLib, whose headers must come before Qt's
// keywords are defined.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "platform/office/cellformat.h"
#include "platform/office/sheetbuilder.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <freexl.h>
#include <mutex>

namespace office::detail {

namespace {

// Workbooks of Excel 97 and later keep their cells in BIFF8 records in the
// "Workbook" stream; formula cells carry the result Excel last computed.
enum : quint16 {
    kFormula = 0x0006, kEof = 0x000A, kDateMode = 0x0022, kFilePass = 0x002F, kContinue = 0x003C,
    kBoundSheet = 0x0085, kMulRk = 0x00BD, kMergeCells = 0x00E5, kRString = 0x00D6, kXf = 0x00E0, kSst = 0x00FC, kLabelSst = 0x00FD,
    kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kString = 0x0207, kRk = 0x027E, kFormat = 0x041E,
    kBof = 0x0809,
};

template <typename T> struct GObjectRef {
    T* p = nullptr;
    ~GObjectRef()
    {
        if (p)
            g_object_unref(p);
    }
};

// One record and the CONTINUE records after it, as the pieces they are:
// a string split between them starts each piece with its own flags byte.
class Pieces {
public:
    explicit Pieces(QVector<QByteArrayView> pieces) : m_pieces(std::move(pieces)) {}

    bool failed() const { return m_failed; }
    quint8 u8()
    {
        if (!ensure())
            return 0;
        return quint8(m_pieces[m_piece][m_pos++]);
    }
    quint16 u16() { return quint16(u8() | (u8() << 8)); }
    quint32 u32() { return quint32(u16()) | (quint32(u16()) << 16); }
    void skip(qint64 n)
    {
        while (n-- > 0 && !m_failed)
            u8();
    }
    // An XLUnicodeString's characters, after its count and flags.
    QString chars(int count, bool wide)
    {
        QString out;
        out.reserve(count);
        for (int i = 0; i < count && !m_failed; ++i) {
            if (m_pos >= m_pieces.value(m_piece).size()) {
                // the string goes on in the next piece, with fresh flags
                ++m_piece;
                m_pos = 0;
                wide = (u8() & 0x01) != 0;
            }
            out.append(wide ? QChar(u16()) : QChar(u8()));
        }
        return out;
    }
    // An XLUnicodeRichExtendedString (the shared strings, labels, results).
    QString string(bool longCount = true)
    {
        const int count = longCount ? u16() : u8();
        const quint8 flags = u8();
        const int runs = (flags & 0x08) ? u16() : 0;
        const quint32 ext = (flags & 0x04) ? u32() : 0;
        QString s = chars(count, (flags & 0x01) != 0);
        skip(qint64(runs) * 4 + ext);
        return s;
    }

private:
    bool ensure()
    {
        while (m_piece < m_pieces.size() && m_pos >= m_pieces[m_piece].size()) {
            ++m_piece;
            m_pos = 0;
        }
        if (m_piece >= m_pieces.size()) {
            m_failed = true;
            return false;
        }
        return true;
    }

    QVector<QByteArrayView> m_pieces;
    qsizetype m_piece = 0, m_pos = 0;
    bool m_failed = false;
};

class Stream {
public:
    explicit Stream(const QByteArray& data) : m_data(data) {}

    // Moves to the record at offset; false past the end.
    void seek(qsizetype offset) { m_next = offset; }
    bool next()
    {
        m_at = m_next;
        if (m_at + 4 > m_data.size())
            return false;
        m_type = qFromLittleEndian<quint16>(m_data.constData() + m_at);
        const quint16 size = qFromLittleEndian<quint16>(m_data.constData() + m_at + 2);
        if (m_at + 4 + size > m_data.size()) {
            m_truncated = true;
            return false;
        }
        m_body = QByteArrayView(m_data.constData() + m_at + 4, size);
        m_next = m_at + 4 + size;
        return true;
    }
    bool truncated() const { return m_truncated; }
    quint16 type() const { return m_type; }
    QByteArrayView body() const { return m_body; }
    // The record with the CONTINUE records that follow it (which are taken).
    Pieces withContinues()
    {
        QVector<QByteArrayView> pieces{m_body};
        qsizetype at = m_next;
        while (at + 4 <= m_data.size() && qFromLittleEndian<quint16>(m_data.constData() + at) == kContinue) {
            const quint16 size = qFromLittleEndian<quint16>(m_data.constData() + at + 2);
            if (at + 4 + size > m_data.size())
                break;
            pieces.push_back(QByteArrayView(m_data.constData() + at + 4, size));
            at += 4 + size;
        }
        m_next = at;
        return Pieces(pieces);
    }

private:
    const QByteArray& m_data;
    qsizetype m_at = 0, m_next = 0;
    quint16 m_type = 0;
    QByteArrayView m_body;
    bool m_truncated = false;
};

quint16 u16At(QByteArrayView b, qsizetype at) { return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.data() + at) : 0; }
quint32 u32At(QByteArrayView b, qsizetype at) { return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.data() + at) : 0; }
double f64At(QByteArrayView b, qsizetype at)
{
    double d = 0;
    if (at + 8 <= b.size())
        std::memcpy(&d, b.data() + at, 8);
    return d;
}

double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

struct Globals {
    QStringList strings;
    QVector<quint16> xfFormat;   // format id of each cell style
    QHash<int, QString> formats;
    bool date1904 = false;
    bool protectedByPassword = false;
    struct Sheet {
        quint32 offset;
        QString name;
    };
    QVector<Sheet> sheets;       // visible worksheets
};

void readGlobals(Stream& s, Globals* g)
{
    while (s.next()) {
        const QByteArrayView b = s.body();
        switch (s.type()) {
        case kEof:
            return;
        case kFilePass:
            g->protectedByPassword = true;
            return;
        case kDateMode:
            g->date1904 = u16At(b, 0) == 1;
            break;
        case kXf:
            g->xfFormat.push_back(u16At(b, 2));
            break;
        case kFormat: {
            Pieces p({b});
            const int id = p.u16();
            const QString code = p.string();
            if (!p.failed())
                g->formats.insert(id, code);
            break;
        }
        case kBoundSheet: {
            Pieces p({b});
            const quint32 offset = p.u32();
            const quint8 state = p.u8() & 0x03;
            const quint8 kind = p.u8();
            const QString name = p.string(false);
            // 0: a worksheet; hidden (1) and very hidden (2) ones are not read
            if (!p.failed() && state == 0 && kind == 0)
                g->sheets.push_back({offset, name});
            break;
        }
        case kSst: {
            Pieces p = s.withContinues();
            p.u32();
            const quint32 unique = p.u32();
            for (quint32 i = 0; i < unique && !p.failed(); ++i) {
                QString str = p.string();
                if (!p.failed())
                    g->strings << str;
            }
            break;
        }
        default:
            break;
        }
    }
}

class CellSink {
public:
    CellSink(const Globals& g, SheetBuilder* b) : m_g(g), m_b(b) {}

    void number(quint16 row, quint16 col, quint16 xf, double v)
    {
        const QString code = formatOf(xf);
        QString shown;
        if (!code.isEmpty()) {
            shown = formatNumber(v, code, m_g.date1904);
            if (shown == generalText(v))
                shown.clear();
        }
        m_b->add(row, col, v, shown);
    }
    void text(quint16 row, quint16 col, const QString& t) { m_b->add(row, col, t); }
    void boolean(quint16 row, quint16 col, bool v) { m_b->add(row, col, v); }
    void uncomputed(quint16 row, quint16 col) { m_b->addUncomputed(row, col); }

private:
    QString formatOf(quint16 xf) const
    {
        if (xf >= m_g.xfFormat.size())
            return {};
        const int id = m_g.xfFormat.at(xf);
        return m_g.formats.value(id, builtInFormat(id));
    }

    const Globals& m_g;
    SheetBuilder* m_b;
};

// The text Excel shows for an error value, so that a number column
// refuses it rather than read it as nothing.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

bool readWorksheet(Stream& s, const Globals& g, SheetBuilder* builder, QString* reason)
{
    CellSink sink(g, builder);
    bool first = true;
    int pendingRow = -1, pendingCol = -1;   // a formula whose text result follows
    // Formulas whose result is an empty text: a spreadsheet program leaves
    // that for a formula giving "", a program that does not compute for
    // every formula. Unknown unless some formula of the sheet has a result.
    QVector<std::pair<quint16, quint16>> emptyResults;
    bool computed = false;
    while (s.next()) {
        const QByteArrayView b = s.body();
        const quint16 type = s.type();
        if (first && type != kBof) {
            *reason = reasonDamaged();
            return false;
        }
        first = false;
        const quint16 row = u16At(b, 0), col = u16At(b, 2), xf = u16At(b, 4);
        if (type == kFormula && b.size() >= 14)
            computed = computed || u16At(b, 12) != 0xFFFF || quint8(b[6]) != 3;
        switch (type) {
        case kEof:
            if (!computed)
                for (const auto& [r, c] : emptyResults)
                    sink.uncomputed(r, c);
            return true;
        case kNumber:
            sink.number(row, col, xf, f64At(b, 6));
            break;
        case kRk:
            sink.number(row, col, xf, rkValue(u32At(b, 6)));
            break;
        case kMulRk:
            for (qsizetype at = 4, c = col; at + 6 <= b.size() - 2; at += 6, ++c)
                sink.number(row, quint16(c), u16At(b, at), rkValue(u32At(b, at + 2)));
            break;
        case kLabelSst: {
            const quint32 i = u32At(b, 6);
            if (i >= quint32(g.strings.size())) {
                *reason = reasonDamaged();
                return false;
            }
            sink.text(row, col, g.strings.at(int(i)));
            break;
        }
        case kLabel:
        case kRString: {
            Pieces p = s.withContinues();
            p.skip(6);
            const QString t = p.string();
            if (!p.failed())
                sink.text(row, col, t);
            break;
        }
        case kBoolErr:
            if (b.size() >= 8 && b[7] == 0)
                sink.boolean(row, col, b[6] != 0);
            else if (b.size() >= 8)
                sink.text(row, col, errorText(quint8(b[6])));
            break;
        case kFormula:
            if (b.size() >= 14 && u16At(b, 12) == 0xFFFF) {
                switch (quint8(b[6])) {
                case 0:   // a text, in the STRING record that follows
                    pendingRow = row;
                    pendingCol = col;
                    break;
                case 1:
                    sink.boolean(row, col, b[8] != 0);
                    break;
                case 3:
                    emptyResults.push_back({row, col});
                    break;
                case 2:   // an error: what the cell shows
                    sink.text(row, col, errorText(quint8(b[8])));
                    break;
                default:
                    break;
                }
            } else if (b.size() >= 14) {
                sink.number(row, col, xf, f64At(b, 6));
            }
            break;
        case kMergeCells:
            for (qsizetype at = 2, n = 0; n < u16At(b, 0) && at + 8 <= b.size(); at += 8, ++n)
                builder->addMerge(u16At(b, at), u16At(b, at + 4), u16At(b, at + 2), u16At(b, at + 6));
            break;
        case kString:
            if (pendingRow >= 0) {
                Pieces p = s.withContinues();
                const QString t = p.string();
                if (!p.failed())
                    sink.text(quint16(pendingRow), quint16(pendingCol), t);
                pendingRow = pendingCol = -1;
            }
            break;
        default:
            break;
        }
    }
    *reason = reasonDamaged();   // the sheet has no end
    return false;
}

// Excel 5 and 95 books (a "Book" stream): read as before through freexl,
// which gives their dates as texts.
bool readOldBook(const QString& path, const SheetFound& found, QString* reason)
{
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        *reason = reasonDamaged();
        return false;
    }
    struct Close {
        const void* h;
        ~Close() { freexl_close(h); }
    } close{h};
    unsigned int sheets = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        *reason = reasonNoSheet();
        return false;
    }
    for (unsigned short i = 0; i < sheets; ++i) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_get_worksheet_name(h, i, &name) != FREEXL_OK || freexl_select_active_worksheet(h, i) != FREEXL_OK
            || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
            *reason = reasonDamaged();
            return false;
        }
        SheetBuilder builder;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                    continue;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    builder.add(r, c, double(v.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    builder.add(r, c, v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    builder.add(r, c, QString::fromUtf8(v.value.text_value));
                    break;
                default:
                    break;
                }
            }
        }
        Sheet sheet;
        if (!builder.build(&sheet, reason))
            return false;
        sheet.name = QString::fromUtf8(name ? name : "");
        if (found(std::move(sheet)))
            break;
    }
    return true;
}

GsfInput* childNamed(GsfInfile* ole, const char* wanted)
{
    const int n = gsf_infile_num_children(ole);
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(ole, i);
        if (name && g_ascii_strcasecmp(name, wanted) == 0)
            return gsf_infile_child_by_index(ole, i);
    }
    return nullptr;
}

}

bool readXls(const QString& path, const SheetFound& found, QString* reason)
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });

    GError* err = nullptr;
    GObjectRef<GsfInput> input{gsf_input_stdio_new(QFile::encodeName(path).constData(), &err)};
    if (err)
        g_error_free(err);
    err = nullptr;
    if (!input.p) {
        *reason = QStringLiteral("文件无法打开");
        return false;
    }
    GObjectRef<GsfInfile> ole{gsf_infile_msole_new(input.p, &err)};
    if (err)
        g_error_free(err);
    if (!ole.p) {
        *reason = reasonDamaged();
        return false;
    }
    GObjectRef<GsfInput> stream{childNamed(ole.p, "Workbook")};
    if (!stream.p) {
        if (GObjectRef<GsfInput> old{childNamed(ole.p, "Book")}; old.p)
            return readOldBook(path, found, reason);
        *reason = reasonNotExcel();   // a compound file, but a Word document or the like
        return false;
    }
    const gsf_off_t size = gsf_input_size(stream.p);
    if (size < 0 || size > 512ll * 1024 * 1024) {
        *reason = QStringLiteral("文件太大");
        return false;
    }
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (size > 0 && !gsf_input_read(stream.p, size_t(size), reinterpret_cast<guint8*>(data.data()))) {
        *reason = reasonDamaged();
        return false;
    }

    Stream s(data);
    Globals g;
    readGlobals(s, &g);
    if (g.protectedByPassword) {
        *reason = QStringLiteral("文件设置了密码保护");
        return false;
    }
    for (const Globals::Sheet& sh : g.sheets) {
        if (sh.offset >= quint32(data.size())) {
            *reason = reasonDamaged();
            return false;
        }
        s.seek(sh.offset);
        SheetBuilder builder;
        Sheet sheet;
        if (!readWorksheet(s, g, &builder, reason) || !builder.build(&sheet, reason))
            return false;
        sheet.name = sh.name;
        if (found(std::move(sheet)))
            break;
    }
    return true;
}

}
