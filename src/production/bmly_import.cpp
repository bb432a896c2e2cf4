/*
 * Describes the requisition import to the shared line import form: its texts, columns, target
 * window and row check. The check turns each sheet row into a staged line carrying its verdict,
 * cost and amount, and a refused row is still returned, at price 0.
 */
#include "production/bmly_import.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/numberinput.h"
#include "core/oplog.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "core/schema.h"
#include "platform/ui/forms.h"
#include "production/bmly.h"

namespace {
enum Column { Goods, Name, Quantity, Remark };

std::optional<StagedLine> checkRow(const ImportSheet& sheet, int r, const ImportTarget& to)
{
    StagedLine l;
    l.goods = sheet.cell(r, Goods);
    const QString qtyText = sheet.cell(r, Quantity);
    const QStringList titles = sheet.titles();
    StagedNumbers cells{sheet.rowNumber(r), titles};
    // An empty cell counts as 0 without being parsed; checkQuantity later gets the text as well as
    // the number.
    l.qty = qtyText.isEmpty() ? 0 : cells.read(Quantity, qtyText);
    // the goods as the warehouse holds them
    const db::Result g = accountDb().query(
        QStringLiteral("select a.g_name from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_sn=:g and b.ck_sn=:w"),
        db::Params::of({{"g", l.goods}, {"w", to.warehouse}}));
    StagedVerdict& v = l.verdict;
    // Names are compared only when the goods were found; a missing stock row in the target
    // warehouse also counts as not found.
    if (!g.rows.isEmpty() && g.rows[0][0].toString() != sheet.cell(r, Name))
        v.nameDiffers();
    v.checkQuantity(qtyText, l.qty);
    if (!cells.refusal.isEmpty())
        v.refuse(cells.refusal);
    if (const QString why = sheet.tooLong(r); !why.isEmpty())
        v.refuse(why);
    if (g.rows.isEmpty())
        v.refuse(QStringLiteral("商品不存在"));
    // taken at cost
    l.price = v.refused() ? 0 : getCostPrice(l.goods, to.warehouse, to.date.left(10));
    // Worked out after all refusals, since a refused line's price of 0 makes its amount 0 too.
    // With cs_zjews on, the amount is rounded again to totalDecimals().
    l.amount = lineAmount(l.price, l.qty);
    if (isTrue(sysParams.cs_zjews))
        l.amount = roundTo(l.amount, totalDecimals());
    l.more = {{QStringLiteral("t_ph"), sheet.cell(r, Remark)}};
    return l;
}

LineImportKind requisitionImport()
{
    return {.text = {QStringLiteral("部门领用单数据导入"), 720,
             QStringLiteral("请按模板的格式准备要导入的商品：第一列商品编号，第二列商品名称，第三列数量，"
                            "第四列备注；第一行为标题行。"),
             stagedLegend(), QStringLiteral("模板文件/部门领用单模板.xlsx"), QStringLiteral("打开")},
            .columns = {{{QStringLiteral("商品编号")}, true},
             {{QStringLiteral("商品名称")}},
             {{QStringLiteral("数量")}, true, true},
             {{QStringLiteral("备注")}, false, false,
              textColumnLength(QStringLiteral("jxc_bmlysp"), QStringLiteral("t_ph"))}},
            .keys = {.code = 0, .name = 1},
            .frame = [] { return static_cast<TF_DocFrame*>(Forms::get<TF_Bmly>()); },
            .check = checkRow};
}
}  // namespace

TF_Bmly_Import::TF_Bmly_Import(QWidget* parent) : TF_LineImport(requisitionImport(), parent) {}
