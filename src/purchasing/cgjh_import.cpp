#include "purchasing/cgjh_import.h"

#include "core/numberinput.h"
#include "core/rounding.h"
#include "core/schema.h"
#include "platform/ui/forms.h"
#include "purchasing/cgjh.h"

namespace {
// The template's five columns, by their titles (so the detail list's own
// export reads back), else by their places.
enum Column { Goods, Name, Price, Quantity, Remark };

std::optional<StagedLine> checkRow(const ImportSheet& sheet, int r, const ImportTarget&)
{
    StagedLine l;
    l.goods = sheet.cell(r, Goods);
    const QString priceText = sheet.cell(r, Price).isEmpty() ? QStringLiteral("0") : sheet.cell(r, Price);
    const QString qtyText = sheet.cell(r, Quantity);
    // A cell that is no number the book can hold, or a negative price,
    // refuses its row, naming the cell; the other rows stay.
    const QStringList titles = sheet.titles();
    StagedNumbers cells{sheet.rowNumber(r), titles};
    l.price = cells.read(Price, priceText, numberinput::Sign::NotNegative);
    l.qty = qtyText.isEmpty() ? 0 : cells.read(Quantity, qtyText);
    l.amount = lineAmount(l.price, l.qty);
    l.verdict.checkGoods(l.goods, sheet.cell(r, Name));
    l.verdict.checkQuantity(qtyText, l.qty);
    if (!cells.refusal.isEmpty())
        l.verdict.refuse(cells.refusal);
    if (const QString why = sheet.tooLong(r); !why.isEmpty())
        l.verdict.refuse(why);
    l.more = {{QStringLiteral("t_ph"), sheet.cell(r, Remark)}};
    return l;
}

LineImportKind receiptImport()
{
    return {.text = {QStringLiteral("采购单据导入"), 760,
             QStringLiteral("请按模板的格式准备要导入的商品：第一列商品编号，第二列商品名称，第三列单价，"
                            "第四列数量，第五列备注；第一行为标题行。模板中标题为红色的列，要求必须输入！"),
             stagedLegend(), QStringLiteral("模板文件/采购进货单模板.xlsx"), QStringLiteral("打开")},
            .columns = {{{QStringLiteral("商品编号")}, true},
             {{QStringLiteral("商品名称")}},
             {{QStringLiteral("单价")}, true, true},
             {{QStringLiteral("数量")}, true, true},
             {{QStringLiteral("备注")}, false, false, textColumnLength(QStringLiteral("jxc_jhsp"), QStringLiteral("t_ph"))}},
            .keys = {.code = 0, .name = 1},
            .frame = [] { return static_cast<TF_DocFrame*>(Forms::get<TF_Cgjh>()); },
            .check = checkRow};
}
}  // namespace

TF_Cgjh_Import::TF_Cgjh_Import(QWidget* parent) : TF_LineImport(receiptImport(), parent) {}
