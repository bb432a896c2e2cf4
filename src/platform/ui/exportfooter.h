#pragma once
#include "platform/office/excel.h"

// The footer a list's 导出 writes under its rows, and the same footer known
// again when the workbook comes back to an import: one shape for every list,
// written and read here only, so the two cannot drift apart.
// - a label is one text cell, where the grid shows it ("合计", "记录数：",
//   "商品合计:"); where the footer has none, "合计" in its first empty cell;
// - a figure (a sum, a count, a total the window put there) is a number
//   cell under its column, in the format the footer shows it in;
// - a count shown after its own caption in one cell ("记录数：8") is that
//   caption as the label and the count in the next cell (empty in the
//   footer), as the statistics lists show them; with no room there, one
//   number cell whose format carries the caption;
// - nothing else: no code, no name, no date.
class DataGrid;

namespace gridexport {

// The sheet columns an import names its rows by; -1 where it has none.
struct RowKeys {
    int code = -1;   // the goods' code ("商品编号")
    int name = -1;   // the goods' or party's name
};

// Puts the grid's footer row, as above.
void putTotals(const DataGrid& grid, const office::FormattedRowSink& put);

// Whether the sheet's last row is a list's footer as the export writes it:
// one label of a footer ("合计", "记录数：12", "商品合计:", "记录数" with the
// count beside it) and figures alone besides it (a count, also one kept as
// text, and sums); the export's own 合计 in the first cell it left empty;
// nothing in the code column but that label, and no label in the name
// column, which holds at most the count. Any other row, however it is
// worded, is a row of data.
bool endsWithTotals(const office::Sheet& sheet, RowKeys keys = {});

// What an import says of the footer it left out.
QString totalsLeftOutNote();

}  // namespace gridexport
