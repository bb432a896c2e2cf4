#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QVector>
#include <map>
#include <zip.h>

// A .xlsx package put together part by part, to show the readers what
// other programs write: spreadsheet programs and the generator tools that
// write formulas without computing them.
namespace testxlsx {

inline bool writePackage(const QString& path, const std::map<QString, QByteArray>& parts)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto& [name, data] : parts) {
        // libzip takes the buffer over; give it its own copy.
        void* copy = malloc(size_t(data.size()));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        if (zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

inline const QByteArray kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// A worksheet part; after: what follows the cells (<mergeCells>...).
inline QByteArray worksheet(const QByteArray& sheetData, const QByteArray& after = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" + sheetData + "</sheetData>" + after + "</worksheet>";
}

struct SheetPart {
    QString name;
    QByteArray sheetData;
    QByteArray after;
};

// A package with these worksheets in order and the given shared strings;
// workbookTail goes at the end of the workbook part (<calcPr .../>).
inline std::map<QString, QByteArray> package(const QVector<SheetPart>& sheets, const QByteArray& sharedItems = {},
                                             const QByteArray& workbookTail = {})
{
    QByteArray list, rels;
    std::map<QString, QByteArray> parts;
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        list += "<sheet name=\"" + sheets[i].name.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n
                + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts["xl/worksheets/sheet" + n + ".xml"] = worksheet(sheets[i].sheetData, sheets[i].after);
    }
    rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts["_rels/.rels"] = kRootRels;
    parts["xl/workbook.xml"] = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                               "<sheets>" + list + "</sheets>" + workbookTail + "</workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels + "</Relationships>";
    parts["xl/sharedStrings.xml"] =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sharedItems + "</sst>";
    return parts;
}

// A package with one worksheet "Sheet1".
inline std::map<QString, QByteArray> onePackage(const QByteArray& sheetData, const QByteArray& sharedItems = {})
{
    return package({{QStringLiteral("Sheet1"), sheetData, {}}}, sharedItems);
}

inline QByteArray columnLetters(int column)
{
    QByteArray out;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        out.prepend(char('A' + (n - 1) % 26));
    return out;
}

// One <row> (row from 1) of inline texts and numbers; a text starting with
// "=" is a formula written without its result, as generator tools write
// it, one starting with "#" a formula whose result is that error value; a
// null value is no cell.
inline QByteArray row(int number, const QVector<QVariant>& cells)
{
    QByteArray out = "<row r=\"" + QByteArray::number(number) + "\">";
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant& v = cells[c];
        if (v.isNull())
            continue;
        const QByteArray ref = columnLetters(c) + QByteArray::number(number);
        const QString text = v.toString().toHtmlEscaped();
        if (v.typeId() == QMetaType::QString && text.startsWith(QLatin1Char('=')))
            out += "<c r=\"" + ref + "\"><f>" + text.mid(1).toUtf8() + "</f><v></v></c>";
        else if (v.typeId() == QMetaType::QString && text.startsWith(QLatin1Char('#')))
            out += "<c r=\"" + ref + "\" t=\"e\"><f>1/0</f><v>" + text.toUtf8() + "</v></c>";
        else if (v.typeId() == QMetaType::QString)
            out += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
        else
            out += "<c r=\"" + ref + "\"><v>" + text.toUtf8() + "</v></c>";
    }
    return out + "</row>";
}

// Rows from 1: the titles, then the data.
inline QByteArray rows(const QVector<QVector<QVariant>>& all)
{
    QByteArray out;
    for (int r = 0; r < all.size(); ++r)
        out += row(r + 1, all[r]);
    return out;
}

}  // namespace testxlsx
