/*
 * Builds the column lists that the department documents' grids share: the goods columns, the heads
 * of the pending page and the ledger columns. Each builder returns a new list by value, so a
 * caller can start from goods(), append its own columns and call footers() once the columns to be
 * summed are in. pendingHeads() and ledger() do that last step themselves and return finished
 * lists.
 */
#pragma once
#include "coreui/dockind.h"
#include "coreui/liststatements.h"

// Columns the department documents' grids share.
namespace deptcols {
using Col = DocKind::Column;

// No footers are set here, because callers place these columns inside longer lists: ledger() puts
// them after the number and the date.
inline QList<Col> goods()
{
    return {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
            {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
            {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
            {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
            {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour}};
}

// "记录数：" and the count, sums in the fields named (countAndSums)
inline void footers(QList<Col>& cols, const QStringList& sums)
{
    // The sums are given as field names, not captions, so they have to match the second value of a
    // column.
    liststatements::countAndSums(cols, QStringLiteral("记录数："), sums);
}
// The heads of the pending page: number, date, total (the kind's due
// column), department, warehouse, handler, operator, note.
inline QList<Col> pendingHeads(const DocKindDef& k, const QString& dateCaption, const QString& amountCaption,
                               const QString& deptCaption)
{
    // Date, total and note take their field names from the kind's descriptor. The others are
    // fixed, so the pending rows have to carry gl_djh, de_name, ck_name, u_name and a_name under
    // those names.
    QList<Col> cols{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                    {dateCaption, k.headDate, 80},
                    {amountCaption, k.headDue, 80, Col::Money},
                    {deptCaption, QStringLiteral("de_name"), 120},
                    {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                    {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                    {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                    {QStringLiteral("备注"), k.headNote, 100}};
    footers(cols, {k.headDue});
    return cols;
}
// The columns of a ledger view (明细表): the ledger rows of the documents.
inline QList<Col> ledger(const QString& dateCaption, const QString& deptCaption, const QString& warehouseCaption)
{
    // The department's caption stands over ghs_name here, not de_name as on the pending page.
    QList<Col> cols{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120}, {dateCaption, QStringLiteral("gl_kdrq"), 80}};
    cols += goods();
    cols << Col{QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, Col::Money}
         << Col{QStringLiteral("数量"), QStringLiteral("gl_sl"), 60, Col::Qty}
         << Col{QStringLiteral("总成本"), QStringLiteral("gl_zje"), 80, Col::Money}
         << Col{deptCaption, QStringLiteral("ghs_name"), 120}
         << Col{warehouseCaption, QStringLiteral("ck_name"), 80}
         << Col{QStringLiteral("经办人"), QStringLiteral("u_name"), 60}
         << Col{QStringLiteral("操作员"), QStringLiteral("a_name"), 60}
         << Col{QStringLiteral("审核人"), QStringLiteral("gl_checker"), 60}
         << Col{QStringLiteral("审核日期"), QStringLiteral("gl_chkrq"), 80}
         << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    footers(cols, {QStringLiteral("gl_sl"), QStringLiteral("gl_zje")});
    return cols;
}
}  // namespace deptcols
