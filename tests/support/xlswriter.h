#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtEndian>
#include <array>
#include <variant>

// Just enough of a BIFF8 workbook in a compound file for the .xls reader:
// one worksheet with shared-string, number, whole-number (RK) cells, a
// date-formatted number, formulas without their result (as programs that
// do not compute write them) and merged areas. No Excel can be had here to make the import
// fixtures.
namespace testxls {
class XlsWriter {
public:
    // A formula cell whose result is left an empty text: never computed,
    // or a formula giving "" in a book whose other formulas have results.
    struct Uncomputed {};
    // A formula cell with its computed number.
    struct Computed {
        double result;
    };
    using Value = std::variant<QString, double, int, Uncomputed, Computed>;
    struct Cell {
        int row, column;
        Value value;
        bool date = false;
    };
    // Merged areas: first row, last row, first column, last column.
    QVector<std::array<quint16, 4>> merged;

    QByteArray workbook(const QString& sheetName, const QVector<Cell>& cells) const
    {
        // Shared strings.
        QStringList strings;
        for (const Cell& c : cells)
            if (auto s = std::get_if<QString>(&c.value); s && !strings.contains(*s))
                strings << *s;

        QByteArray globals;
        globals += record(0x0809, bof(0x0005));
        globals += record(0x0042, u16(1200));   // code page: UTF-16
        globals += record(0x0022, u16(0));      // 1900 dates
        for (int i = 0; i < 16; ++i)            // style XFs, then the two cell XFs
            globals += record(0x00E0, xf(0, true));
        globals += record(0x00E0, xf(0, false));    // 16: General
        globals += record(0x00E0, xf(14, false));   // 17: a built-in date format
        const int sheetOffsetAt = int(globals.size()) + 4;   // lbPlyPos inside BOUNDSHEET
        QByteArray bs = u32(0) + QByteArray(1, 0) + QByteArray(1, 0) + QByteArray(1, char(sheetName.size())) + QByteArray(1, 1)
                        + utf16(sheetName);
        globals += record(0x0085, bs);
        QByteArray sst = u32(quint32(strings.size())) + u32(quint32(strings.size()));
        for (const QString& s : strings)
            sst += u16(quint16(s.size())) + QByteArray(1, 1) + utf16(s);
        globals += record(0x00FC, sst);
        globals += record(0x000A, {});

        QByteArray sheet = record(0x0809, bof(0x0010));
        int rows = 0, cols = 0;
        for (const Cell& c : cells) {
            rows = std::max(rows, c.row + 1);
            cols = std::max(cols, c.column + 1);
        }
        sheet += record(0x0200, u32(0) + u32(quint32(rows)) + u16(0) + u16(quint16(cols)) + u16(0));
        for (const Cell& c : cells) {
            const QByteArray at = u16(quint16(c.row)) + u16(quint16(c.column)) + u16(c.date ? 17 : 16);
            if (auto s = std::get_if<QString>(&c.value))
                sheet += record(0x00FD, at + u32(quint32(strings.indexOf(*s))));
            else if (auto d = std::get_if<double>(&c.value))
                sheet += record(0x0203, at + f64(*d));
            else if (auto i = std::get_if<int>(&c.value))
                sheet += record(0x027E, at + u32(quint32(*i) << 2 | 2));
            else if (auto f = std::get_if<Computed>(&c.value))   // the formula is "=1"
                sheet += record(0x0006, at + f64(f->result) + u16(0) + u32(0) + u16(3) + QByteArray(1, 0x1E) + u16(1));
            else
                sheet += record(0x0006, at + u32(3) + u32(0xFFFF0000) + u16(0) + u32(0) + u16(3) + QByteArray(1, 0x1E)
                                            + u16(1));
        }
        if (!merged.isEmpty()) {
            QByteArray m = u16(quint16(merged.size()));
            for (const auto& a : merged)
                m += u16(a[0]) + u16(a[1]) + u16(a[2]) + u16(a[3]);
            sheet += record(0x00E5, m);
        }
        sheet += record(0x000A, {});

        QByteArray stream = globals + sheet;
        qToLittleEndian<quint32>(quint32(globals.size()), stream.data() + sheetOffsetAt);
        return stream;
    }

    // The compound file around a "Workbook" stream (512-byte sectors: the
    // FAT first, then the stream, then the directory).
    static QByteArray compoundFile(QByteArray stream, const QString& streamName = QStringLiteral("Workbook"))
    {
        if (stream.size() < 4096)   // below this it would belong in the mini stream
            stream.append(QByteArray(4096 - stream.size(), '\0'));
        stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
        const quint32 streamSectors = quint32(stream.size() / 512);
        quint32 fatSectors = 1;
        while (fatSectors * 128 < fatSectors + streamSectors + 1)
            ++fatSectors;
        const quint32 firstStream = fatSectors, dirSector = fatSectors + streamSectors;

        QByteArray header(512, '\0');
        char* h = header.data();
        memcpy(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        qToLittleEndian<quint16>(0x003E, h + 24);
        qToLittleEndian<quint16>(0x0003, h + 26);
        qToLittleEndian<quint16>(0xFFFE, h + 28);
        qToLittleEndian<quint16>(9, h + 30);
        qToLittleEndian<quint16>(6, h + 32);
        qToLittleEndian<quint32>(fatSectors, h + 44);
        qToLittleEndian<quint32>(dirSector, h + 48);
        qToLittleEndian<quint32>(4096, h + 56);
        qToLittleEndian<quint32>(0xFFFFFFFE, h + 60);
        qToLittleEndian<quint32>(0xFFFFFFFE, h + 68);
        for (int i = 0; i < 109; ++i)
            qToLittleEndian<quint32>(quint32(i) < fatSectors ? quint32(i) : 0xFFFFFFFF, h + 76 + 4 * i);

        QByteArray fat(int(fatSectors) * 512, '\xFF');
        auto setFat = [&](quint32 i, quint32 v) { qToLittleEndian<quint32>(v, fat.data() + 4 * i); };
        for (quint32 i = 0; i < fatSectors; ++i)
            setFat(i, 0xFFFFFFFD);
        for (quint32 i = 0; i < streamSectors; ++i)
            setFat(firstStream + i, i + 1 < streamSectors ? firstStream + i + 1 : 0xFFFFFFFE);
        setFat(dirSector, 0xFFFFFFFE);

        QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0)
                         + entry(streamName, 2, 0xFFFFFFFF, firstStream, quint32(stream.size()))
                         + entry(QString(), 0, 0xFFFFFFFF, 0, 0) + entry(QString(), 0, 0xFFFFFFFF, 0, 0);
        return header + fat + stream + dir;
    }

private:
    static QByteArray u16(quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; }
    static QByteArray u32(quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; }
    static QByteArray f64(double v) { QByteArray b(8, '\0'); memcpy(b.data(), &v, 8); return b; }
    static QByteArray utf16(const QString& s)
    {
        QByteArray b;
        for (QChar ch : s)
            b += u16(ch.unicode());
        return b;
    }
    static QByteArray record(quint16 type, const QByteArray& data)
    {
        return u16(type) + u16(quint16(data.size())) + data;
    }
    static QByteArray bof(quint16 kind)
    {
        return u16(0x0600) + u16(kind) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(0x06);
    }
    static QByteArray xf(quint16 format, bool style)
    {
        return u16(0) + u16(format) + u16(style ? 0xFFF5 : 0x0001) + QByteArray(14, '\0');
    }
    static QByteArray entry(const QString& name, char type, quint32 child, quint32 start, quint32 size)
    {
        QByteArray e(128, '\0');
        const QByteArray n = utf16(name);
        memcpy(e.data(), n.constData(), size_t(n.size()));
        qToLittleEndian<quint16>(name.isEmpty() ? 0 : quint16(n.size() + 2), e.data() + 64);
        e[66] = type;
        e[67] = 1;
        qToLittleEndian<quint32>(0xFFFFFFFF, e.data() + 68);
        qToLittleEndian<quint32>(0xFFFFFFFF, e.data() + 72);
        qToLittleEndian<quint32>(child, e.data() + 76);
        qToLittleEndian<quint32>(start, e.data() + 116);
        qToLittleEndian<quint32>(size, e.data() + 120);
        return e;
    }
};
}  // namespace testxls
