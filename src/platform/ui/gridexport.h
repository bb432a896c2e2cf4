#pragma once
#include "platform/office/excel.h"

#include <functional>

class DataGrid;
struct GridTable;

// "导出": a grid written to an .xlsx workbook as the grid shows it.
namespace gridexport {

// How each column of the grid's exportTable() is written: the grid's number
// format, dates as dates (a column whose every value in the table is a date), the
// grid's width; text columns stay texts.
QVector<office::ColumnFormat> columnFormats(const DataGrid& grid, const GridTable& table);

// Writes the grid's rows to the path as the grid shows them, streamed from
// its dataset, and under them the footer's totals as the grid shows them
// (labels as texts, figures as numbers in their formats: putTotals),
// "合计" in the first empty cell where no label names them; false with the
// reason in error. A long list shows its progress with 取消 to the end,
// the file put together off the window's thread: stopped, it leaves no
// file (an existing one as it was) and the reason is "导出已取消". Its
// rows are of one moment of the book: read first, and read again while
// other workstations commit meanwhile, for as long as the clerk waits.
bool writeRows(const DataGrid& grid, const QString& path, const QString& sheetName, QString* error);

// Tests hold the workbook's close with it (run on the close's thread).
std::function<void()> setClosingHook(std::function<void()> hook);

// Asks for the file (an .xlsx name; "x.xls" becomes "x.xlsx"), asks before
// replacing a file that is there, writes the grid and says where it was
// written or why it was not. Answers the file written, empty when none.
QString exportGrid(const DataGrid& grid, const QString& sheetName = QStringLiteral("Sheet1"));
// 导出 of a list: a grid without rows says there is nothing to export and
// asks for no file; else exportGrid.
QString exportList(const DataGrid& grid);
// Whether the grid shows a row.
bool hasRows(const DataGrid& grid);

// The file dialog and the question of exportGrid: the .xlsx path to write,
// empty when the operator chose none or would not replace the file there.
QString chooseFile(const QString& caption = QStringLiteral("导出"), const QString& suggested = {});

// Writes a table to a chosen file and says where or why not; false on failure.
bool writeAndTell(const QString& path, const QString& sheetName, const QStringList& headers,
                  const QVector<QVector<QVariant>>& rows, const QVector<office::ColumnFormat>& columns = {});

}
