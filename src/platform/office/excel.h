#pragma once
#include <functional>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Excel workbooks: the imports read the first sheet of a .xls or .xlsx
// file; everything the program writes is .xlsx.
namespace office {

// One worksheet as a rectangle of cells. Row 0 holds the column titles,
// the rows after it the data. A cell is a QString (never empty), a double
// (numbers and dates: dates arrive as Excel day numbers), a bool, or null
// for an empty cell. The rectangle spans the cells that hold a value, so
// empty rows and columns before the first title are not part of it.
struct Sheet {
    QString name;
    QVector<QVector<QVariant>> rows;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return rows.isEmpty() ? 0 : int(rows.first().size()); }
    // Null outside the rectangle.
    QVariant cell(int row, int column) const;
    // The names the columns are addressed by: the title text, or "F" and
    // the column's number (from 1) for a column without a title.
    QStringList titles() const;
    // Index of the first column with this title (case-insensitive), -1 if none.
    int column(const QString& title) const;
    // Number of data rows (the rows after the titles).
    int dataRowCount() const { return rows.isEmpty() ? 0 : int(rows.size()) - 1; }
};

// Reads the first worksheet of a .xls or .xlsx workbook. The file's own
// signature tells the two apart, so a workbook renamed to the other
// extension is still read. On failure returns false and sets *error to a
// text for the operator ("无法读取Excel文件：" and the reason).
bool readFirstSheet(const QString& path, Sheet* sheet, QString* error = nullptr);

// Writes one sheet: a bold title row (left out when headers is empty), then
// the rows. Numbers are written as numbers, bools as bools, dates as
// "yyyy-MM-dd" texts, null and empty texts as empty cells, anything else as
// text. A path ending in ".xls" is written as ".xlsx" beside it; the file
// actually written is reported in *writtenPath. An existing file is only
// replaced once the new one is complete. On failure returns false and sets
// *error ("无法写入Excel文件：" and the reason).
bool writeXlsx(const QString& path, const QString& sheetName, const QStringList& headers,
               const QVector<QVector<QVariant>>& rows, QString* error,
               QString* writtenPath = nullptr);

// The same, the rows handed over one at a time by the source (which calls
// the sink once per row, in order) and written to disk as they come: an
// export of any length holds one row in memory.
using RowSink = std::function<void(const QVector<QVariant>&)>;
bool writeXlsxRows(const QString& path, const QString& sheetName, const QStringList& headers,
                   const std::function<void(const RowSink&)>& rows, QString* error,
                   QString* writtenPath = nullptr);

// The path writeXlsx writes for a requested path.
QString xlsxPathFor(const QString& path);

}
