/*
 * Defines the two line imports of the stock documents, stocktake counts and transfer lines. Each
 * constructor gives TF_LineImport its texts, columns, key positions, document window and a check
 * function. The check turns one sheet row into a StagedLine with quantity, price, amount and
 * verdict, or returns nothing for a row to skip. Rows are also judged against the operator's rows
 * already staged in jxc_tempspxf, so their order in the sheet matters.
 */
#include "stock/stockimport.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "coreui/inputrules.h"
#include "platform/ui/forms.h"
#include "stock/kcdb.h"
#include "stock/kcpd.h"

#include <limits>
#include <stdexcept>

namespace {
// A quantity cell: its number, or the refusal of an empty or unreadable one.
bool readQuantity(const QString& text, double& qty, StagedVerdict& v)
{
    // Both failures return false, so the callers' range checks after && are not reached. An empty
    // cell leaves qty as the caller had it; an unreadable one sets it to NaN.
    if (text.isEmpty()) {
        v.refuse(QStringLiteral("数量不能为空"));
        return false;
    }
    try {
        qty = parseTypedNumber(text);
    } catch (const std::invalid_argument&) {
        v.refuse(QStringLiteral("数量不是有效的数字"));
        qty = std::numeric_limits<double>::quiet_NaN();   // staged as no figure
        return false;
    }
    return true;
}

// The goods staged in an earlier row of the sheet and not refused: the
// quantity they take (0 when none).
double stagedQuantity(const QString& goods)
{
    // sum() over no rows gives NULL, which coalesce turns into 0. Rows with ts_dzl 2 are the
    // refused ones and take nothing.
    return getScalar(QStringLiteral("select coalesce(sum(ts_sl),0) from jxc_tempspxf where a_name=:op and g_sn=:g and "
                                    "ts_dzl<>2"),
                     db::Params::of({{"op", curAdminName}, {"g", goods}}), ValueText::AsStored)
        .toDouble();
}

bool stagedBefore(const QString& goods)
{
    // Looks for a row instead of a quantity above 0, because a staged count of 0 is valid and must
    // still block a second count.
    return !getScalar(QStringLiteral("select id from jxc_tempspxf where a_name=:op and g_sn=:g and ts_dzl<>2 limit 1"),
                      db::Params::of({{"op", curAdminName}, {"g", goods}}))
                .isEmpty();
}

// --- stocktake counts

enum CountColumn { Count, CountedGoods };

std::optional<StagedLine> checkCount(const ImportSheet& sheet, int r, const ImportTarget& to)
{
    StagedLine l;
    // The enum values are positions in the constructor's .columns list; reordering one without the
    // other reads the wrong cells.
    l.goods = sheet.cell(r, CountedGoods);
    // Only a row with both cells empty is skipped. A count without a goods number goes on and is
    // refused below.
    if (l.goods.isEmpty() && sheet.cell(r, Count).isEmpty())
        return std::nullopt;
    const db::Result stock = accountDb().query(
        QStringLiteral("select kc_sl,kc_cbj from jxc_kcsp where g_sn=:g and ck_sn=:w order by id limit 1"),
        db::Params::of({{"g", l.goods}, {"w", to.warehouse}}));
    // Without a stock row both book quantity and cost are 0, so the line can still be built and
    // shown with its refusal.
    const double book = stock.rows.isEmpty() ? 0 : stock.rows[0][0].toDouble();
    l.price = stock.rows.isEmpty() ? 0 : stock.rows[0][1].toDouble();
    StagedVerdict& v = l.verdict;
    // A count of 0 is allowed: the goods may be used up.
    if (readQuantity(sheet.cell(r, Count), l.qty, v) && l.qty < 0)
        v.refuse(QStringLiteral("数量不能为负数"));
    // The chain gives the first reason that applies: unknown goods, then no stock row in this
    // warehouse, then a repeated count.
    if (getScalar(QStringLiteral("select g_sn from jxc_goods where g_sn=:g"), db::Params::of({{"g", l.goods}})).isEmpty())
        v.refuse(QStringLiteral("商品编号不正确"));
    else if (stock.rows.isEmpty())
        v.refuse(QStringLiteral("当前仓库中不存在该商品"));
    // each goods is counted once: not again beside the document's line or
    // an earlier row of the sheet
    else if (!getScalar(QStringLiteral("select id from jxc_kcpdsp where gl_djh=:n and g_sn=:g limit 1"),
                        db::Params::of({{"n", to.number}, {"g", l.goods}}))
                  .isEmpty() ||
             stagedBefore(l.goods))
        v.refuse(QStringLiteral("该商品已添加，不能重复添加"));
    l.amount = TF_Kcpd::countedLine(l.goods, l.qty, book, l.price).amount;
    // ts_je carries the book quantity here, beside the counted one in qty.
    l.more = {{QStringLiteral("ts_je"), book}};
    return l;
}

// --- transfer lines

enum TransferColumn { Goods, Name, Unit, Model, Colour, Quantity };

std::optional<StagedLine> checkTransfer(const ImportSheet& sheet, int r, const ImportTarget& to)
{
    StagedLine l;
    l.goods = sheet.cell(r, Goods);
    // A row lacking either the number or the name is skipped, even when it holds a quantity.
    if (l.goods.isEmpty() || sheet.cell(r, Name).isEmpty())
        return std::nullopt;
    StagedVerdict& v = l.verdict;
    const db::Result g = accountDb().query(
        QStringLiteral("select g_name,dw_name,gg_name,g_sj from jxc_goods where g_sn=:g"), db::Params::of({{"g", l.goods}}));
    // a sheet without the column (the query page's own export) has nothing to compare
    if (!g.rows.isEmpty()) {
        if (sheet.at(Unit) >= 0 && g.rows[0][1].toString() != sheet.cell(r, Unit))
            v.warn(QStringLiteral("单位不一致"));
        if (sheet.at(Model) >= 0 && g.rows[0][2].toString() != sheet.cell(r, Model))
            v.warn(QStringLiteral("规格型号位不一致"));
    }
    // Unknown goods count as a differing name too, and are then refused as well.
    if (g.rows.isEmpty() || g.rows[0][0].toString() != sheet.cell(r, Name))
        v.nameDiffers();
    if (g.rows.isEmpty())
        v.refuse(QStringLiteral("商品不存在"));
    // Unlike a count, a transfer of 0 is refused. The stock check below runs only for rows not
    // refused so far and with cs_kc off. With 5 on the document, 3 staged and 4 in this row, a
    // stock of 11 refuses and 12 passes. The 1e-9 absorbs rounding: 0.1 + 0.2 comes out slightly
    // above 0.3 and would otherwise be refused.
    if (readQuantity(sheet.cell(r, Quantity), l.qty, v) && l.qty <= 0)
        v.refuse(QStringLiteral("数量不能为零或负数"));
    // the source gives what the document and the sheet's rows take together
    if (!v.refused() && settingOff(sysParams.cs_kc) &&
        TF_Kcdb::quantityOnLines(to.number, l.goods, true) + stagedQuantity(l.goods) + l.qty >
            getStockQty(to.warehouse, l.goods).toDouble() + 1e-9)
        v.refuse(QStringLiteral("库存数量不足"));
    // priced as a picked line is
    l.price = g.rows.isEmpty() ? 0 : TF_Kcdb::transferPrice(l.goods, to.warehouse, to.date);
    // Column 3 of the query is g_sj. Unknown goods get 0 for both prices, since there is no row to
    // read.
    const double sale = g.rows.isEmpty() ? 0 : g.rows[0][3].toDouble();
    l.amount = TF_Kcdb::transferLine(l.goods, l.qty, l.price, sale).amount;
    l.more = {{QStringLiteral("ts_lsj"), sale}};
    return l;
}
}  // namespace

// Key positions count from 0, so .code = 1 is the second column, the goods number.
TF_Kcpd_Import::TF_Kcpd_Import(QWidget* parent)
    : TF_LineImport({.text = {QStringLiteral("盘点数据导入"), 760,
                      QStringLiteral("请按模板的格式准备要导入的盘点数据：第一列盘点数量，第二列商品编号；第一行为标题行。"),
                      stagedLegend(), QStringLiteral("模板文件/库存盘点模板.xlsx"), QStringLiteral("打开")},
                     .columns = {{{QStringLiteral("盘点数量"), QStringLiteral("数量")}, true, true}, {{QStringLiteral("商品编号")}, true}},
                     .keys = {.code = 1},
                     .frame = [] { return static_cast<TF_DocFrame*>(Forms::get<TF_Kcpd>()); },
                     .check = checkCount},
                    parent)
{
}

// The colour column is not read by checkTransfer, but it must stay listed so that Quantity keeps
// position 5, the sixth column.
TF_Kcdb_Import::TF_Kcdb_Import(QWidget* parent)
    : TF_LineImport({.text = {QStringLiteral("库存调拨单导入"), 760,
                      QStringLiteral("请按模板的格式准备要导入的商品：第一列商品编号，第二列商品名称，第三列单位，第四列规格型号，"
                                     "第六列数量；第一行为标题行。模板中标题为红色的列，要求必须输入！"),
                      stagedLegend(), QStringLiteral("模板文件/库存调拨单模板.xlsx"), QStringLiteral("打开")},
                     .columns = {{{QStringLiteral("商品编号")}, true},
                      {{QStringLiteral("商品名称")}, true},
                      {{QStringLiteral("单位")}},
                      {{QStringLiteral("规格型号")}},
                      {{QStringLiteral("颜色")}},
                      // 调拨数量: as the query page's lists title it
                      {{QStringLiteral("数量"), QStringLiteral("调拨数量")}, true, true}},
                     .keys = {.code = 0, .name = 1},
                     .frame = [] { return static_cast<TF_DocFrame*>(Forms::get<TF_Kcdb>()); },
                     .check = checkTransfer},
                    parent)
{
}
