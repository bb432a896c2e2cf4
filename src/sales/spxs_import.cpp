/*
 * Turns worksheet rows into sale lines by describing the import to the shared TF_LineImport:
 * saleImport supplies the texts, the columns, the target window and checkRow. checkRow reads one
 * row, collects the reasons against it in the line's verdict and works out amount and cost. A bad
 * row is still returned with its refusals, not dropped, so checkRow gives back a line for every
 * row it is called on.
 */
#include "sales/spxs_import.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/numberinput.h"
#include "core/oplog.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "core/schema.h"
#include "platform/ui/forms.h"
#include "sales/spxs.h"

namespace {
// The order is that of the columns in saleImport, whose keys give code and name as the plain
// indexes 0 and 1; change all three together.
enum Column { Goods, Name, Price, Rate, Quantity, Remark };

std::optional<StagedLine> checkRow(const ImportSheet& sheet, int r, const ImportTarget& to)
{
    const double floor = sysParams.cs_zdzk.toDouble();
    // with discounts switched off the sales window shows no rate, so none
    // but 1 may come in unseen
    const bool discounts = isTrue(sysParams.cs_jhzk);
    StagedLine l;
    l.goods = sheet.cell(r, Goods);
    // An empty price counts as 0 and an empty rate as 1, no discount. An empty quantity gets no
    // such default: its blank text goes on to checkQuantity.
    const QString priceText = sheet.cell(r, Price).isEmpty() ? QStringLiteral("0") : sheet.cell(r, Price);
    const QString rateText = sheet.cell(r, Rate).isEmpty() ? QStringLiteral("1") : sheet.cell(r, Rate);
    const QString qtyText = sheet.cell(r, Quantity);
    // A cell that is no number refuses its row, naming the cell.
    const QStringList titles = sheet.titles();
    StagedNumbers cells{sheet.rowNumber(r), titles};
    l.price = cells.read(Price, priceText);
    const double rate = cells.read(Rate, rateText);
    l.qty = qtyText.isEmpty() ? 0 : cells.read(Quantity, qtyText);
    StagedVerdict& v = l.verdict;
    v.checkGoods(l.goods, sheet.cell(r, Name));
    v.checkQuantity(qtyText, l.qty);
    if (l.price < 0)
        v.refuse(QStringLiteral("单价不能为负数"));
    // the line dialogs' bounds on the rate hold for imported lines too
    if (rate <= 0)
        v.refuse(QStringLiteral("打折率错误"));
    else if (!discounts && rate != 1)
        v.refuse(QStringLiteral("未启用折扣功能，折扣只能为1"));
    else if (rate < floor)
        v.refuse(QStringLiteral("打折率不能低于最低折扣：%1").arg(sysParams.cs_zdzk));
    if (!cells.refusal.isEmpty())
        v.refuse(cells.refusal);
    if (const QString why = sheet.tooLong(r); !why.isEmpty())
        v.refuse(why);
    // The rate goes into the unit price first: 15 at rate 0.8 for 2 pieces gives 12 × 2 = 24.
    l.amount = lineAmount(l.price * rate, l.qty);
    // The cost is looked up only for a row not refused by now, so this must follow the checks
    // above; a refused row carries cost 0.
    const double cost = v.refused() ? 0 : getCostPrice(l.goods, to.warehouse, to.date.left(10));
    l.more = {{QStringLiteral("ts_dzl"), rate},
              {QStringLiteral("ts_cbj"), cost},
              {QStringLiteral("ts_zcb"), lineAmount(cost, l.qty)},
              {QStringLiteral("t_zp"), QString()},
              {QStringLiteral("t_ph"), sheet.cell(r, Remark)}};
    return l;
}

LineImportKind saleImport()
{
    return {.text = {QStringLiteral("销售单数据导入"), 760,
             QStringLiteral("请按模板的格式准备要导入的商品：第一列商品编号，第二列商品名称，第三列单价，"
                            "第四列折扣，第五列数量，第六列备注；第一行为标题行。"),
             stagedLegend(), QStringLiteral("模板文件/商品销售单模板.xlsx"), QStringLiteral("打开")},
            .columns = {{{QStringLiteral("商品编号")}, true},
             {{QStringLiteral("商品名称")}},
             {{QStringLiteral("单价")}, true, true},
             {{QStringLiteral("折扣")}, false, true},
             {{QStringLiteral("数量")}, true, true},
             {{QStringLiteral("备注")}, false, false,
              textColumnLength(QStringLiteral("jxc_lsxssp"), QStringLiteral("t_ph"))}},
            .keys = {.code = 0, .name = 1},
            .noteWidth = 200,
            .frame = [] { return static_cast<TF_DocFrame*>(Forms::get<TF_Spxs>()); },
            .check = checkRow};
}
}  // namespace

TF_Spxs_Import::TF_Spxs_Import(QWidget* parent) : TF_LineImport(saleImport(), parent) {}
