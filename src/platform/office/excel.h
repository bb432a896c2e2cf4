#pragma once
#include <functional>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Excel workbooks: the imports read a sheet of a .xls or .xlsx file;
// everything the program writes is .xlsx.
namespace office {

// One worksheet as a rectangle of cells. Row 0 holds the column titles,
// the rows after it the data. A cell's value is a QString (never empty nor
// only spaces), a double (numbers and dates: dates are Excel day numbers),
// a bool, or null for an empty cell. Rows without any value are not kept,
// so the last row is the last one with data.
struct Sheet {
    QString name;
    QVector<QVector<QVariant>> rows;
    // Per row, the text the workbook shows for a cell whose number format
    // makes it differ from the plain value ("00012", "2024-03-05",
    // "￥1,234.00"), by column.
    QVector<QHash<int, QString>> shown;
    // Per row, the columns holding a formula whose result the file does not
    // carry (written by a program that does not compute, or one that asks
    // for every formula to be computed again on opening): their value is
    // unknown, not empty.
    QVector<QSet<int>> uncomputed;
    // The workbook's own row number (from 1) of each row, and its column
    // index (from 0, A) of column 0: rows without values are not kept.
    QVector<int> sourceRows;
    int sourceColumn = 0;
    // Merged areas of cells, as sheet rows and columns (inclusive).
    struct Area {
        int top, left, bottom, right;
    };
    QVector<Area> merged;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return rows.isEmpty() ? 0 : int(rows.first().size()); }
    // The value; null outside the rectangle.
    QVariant cell(int row, int column) const;
    // What the user sees in the cell, for text columns (codes, names,
    // notes): the formatted number, the date, TRUE/FALSE, the text.
    QString text(int row, int column) const;
    // The value as text, for number columns: a number in plain decimals,
    // a bool as 1 or 0, a text as it is (trimmed).
    QString numberText(int row, int column) const;
    // The names the columns are addressed by: the trimmed title text, or
    // "F" and the column's number (from 1) for a column without a title.
    QStringList titles() const;
    // Index of the first column with this title (trimmed, case-insensitive), -1 if none.
    int column(const QString& title) const;
    // The first of these titles that names a column, -1 if none does.
    int column(const QStringList& titles) const;
    // Whether the cell holds a formula without its result.
    bool isUncomputed(int row, int column) const;
    // The cell as the workbook names it: the column letters and the row
    // number ("E12"); the column's letters alone ("E").
    QString cellName(int row, int column) const;
    QString columnName(int column) const;
    // Whether the cell holds a value or a formula without its result.
    bool holds(int row, int column) const;
    // The merged areas over the title row that span several columns, cut
    // to the sheet's columns.
    QVector<Area> mergedTitles() const;
    // Makes the area's columns one: what a row holds under the others
    // moves to the first, only into an empty cell (nothing typed is
    // overwritten); the title row's too, so a title kept in a covered cell
    // becomes the area's when the first has none.
    void foldColumns(const Area& area);
    // Leaves the last row out (with what is kept of it beside its values).
    void dropLastRow();
    // Number of data rows (the rows after the titles).
    int dataRowCount() const { return rows.isEmpty() ? 0 : int(rows.size()) - 1; }
};

// Reads the sheet of a .xls or .xlsx workbook that holds the titles an
// import expects: the first visible worksheet with a row, among its first
// rows, that names at least two of them (one when only one is expected).
// That row becomes row 0; the rows above it (a caption, notes) are left
// out. Without such a sheet, or with no titles given, the first visible
// worksheet is read from its first row with data. Hidden sheets are never
// read. Merged title cells are kept as merged areas (Sheet::merged) and
// their columns as the file has them: the caller knows what the columns
// under such a title hold (Sheet::foldColumns). The file's own signature tells the two formats apart, so a
// workbook renamed to the other extension is still read. On failure
// returns false and sets *error to a text for the operator ("无法读取Excel
// 文件：" and the reason).
bool readSheet(const QString& path, const QStringList& expectedTitles, Sheet* sheet, QString* error = nullptr);
inline bool readFirstSheet(const QString& path, Sheet* sheet, QString* error = nullptr)
{
    return readSheet(path, {}, sheet, error);
}

// How a column of an export is written.
struct ColumnFormat {
    enum class Kind { Auto, Text, Number, Date, DateTime };
    Kind kind = Kind::Auto;
    // Excel number format for numbers ("￥#,##0.00;-￥#,##0.00", "0.000");
    // empty: General.
    QString numberFormat;
    // Width in pixels as the grid shows it; 0: Excel's default.
    int widthPixels = 0;
};

// Writes one sheet: a bold title row (left out when headers is empty), then
// the rows. Without column formats, numbers are written as numbers, bools
// as bools, dates as dates, null and empty texts as empty cells, anything
// else as text; a column's format writes its cells as texts (codes keep
// their leading zeros), numbers in the format or dates. The file is
// written at the path as given: the caller asks for an .xlsx name (see
// xlsxPathFor) and asks before replacing. An existing file is only
// replaced once the new one is complete. On failure returns false and sets
// *error ("无法写入Excel文件：" and the reason).
bool writeXlsx(const QString& path, const QString& sheetName, const QStringList& headers,
               const QVector<QVector<QVariant>>& rows, QString* error,
               const QVector<ColumnFormat>& columns = {});

// The .xlsx name for a chosen path: its extension replaced by (or given) "xlsx".
QString xlsxPathFor(const QString& path);

// The same as writeXlsx, the rows handed over one at a time by the source
// (which calls the sink once per row, in order) and written to disk as they
// come: an export of any length holds one row in memory.
using RowSink = std::function<void(const QVector<QVariant>&)>;
bool writeXlsxRows(const QString& path, const QString& sheetName, const QStringList& headers,
                   const std::function<void(const RowSink&)>& rows, QString* error,
                   const QVector<ColumnFormat>& columns = {});

// The same, each row handed over with the number format of each of its
// cells (empty: the column's; given, the cell is a figure in that format
// or a plain text, whatever its column holds), and the source answering
// false to give the export up: then nothing is written (an existing file
// stays as it was) and false is returned with *error empty.
//
// The workbook is put together from its rows at the end, the long part of
// a long export. finish, when given, runs that part: it calls close on a
// thread of its own, reading how far it is from done() (0 to 1) meanwhile,
// and answers false to give the file up, at once: the close then ends on
// its own, its half file removed. Without it the close runs here.
using FormattedRowSink = std::function<void(const QVector<QVariant>& row, const QStringList& numberFormats)>;
using CloseRunner =
    std::function<bool(const std::function<void()>& close, const std::function<double()>& done)>;
bool writeXlsxFormattedRows(const QString& path, const QString& sheetName, const QStringList& headers,
                            const std::function<bool(const FormattedRowSink&)>& rows, QString* error,
                            const QVector<ColumnFormat>& columns = {}, const CloseRunner& finish = {});

// The number a figure shown in a display format stands for ("￥1,234.50",
// "-12", "15%" is 0.15); invalid for a text that is not a figure.
QVariant shownNumber(const QString& shown);
// The display format a figure is shown in, read off its text: its
// currency sign, thousands separators and decimals ("￥1,234.50" ->
// "￥,0.00"); empty for a percentage or a text that is no figure.
QString shownFormat(const QString& shown);

// The number format Excel needs to show a number as the program's display
// format does ("￥,0.00;-￥,0.00" -> "￥#,##0.00;-￥#,##0.00").
QString excelNumberFormat(const QString& displayFormat);

}
