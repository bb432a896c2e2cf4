#pragma once
#include "platform/office/excel.h"

// The footer a list's 导出 writes under its rows, known again when the
// workbook comes back to an import.
namespace gridexport {

// The sheet columns an import names its rows by; -1 where it has none.
struct RowKeys {
    int code = -1;   // the goods' code ("商品编号")
    int name = -1;   // the goods' or party's name
};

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
