/*
 * Puts goods on a stocktake, each at most once. Single and multiple picks both go through held
 * first; several goods are then staged directly, while a single one opens the quantity dialog in
 * mode kcpd_add. refusalShown lasts for one pick and has to be cleared when the next begins, or a
 * repeated goods would be turned away without a message.
 */
#include "stock/kcpd_add.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "stock/kcpd.h"

namespace {
TF_BasketPicker::Options options()
{
    return TF_BasketPicker::Options::oneByOne(
        QStringLiteral("盘点商品添加"),
        QStringLiteral("把左侧选中的的商品添加到当前的盘点单据上！\n快捷键 F8"),
        &F_DataModule->Q_GoodsJh, &F_DataModule->Q_Goods2, QStringLiteral("PD"), [] { return Forms::get<TF_Kcpd>(); });
}
}  // namespace

TF_Kcpd_Add::TF_Kcpd_Add(QWidget* parent) : TF_StockPicker(options(), parent) {}

bool TF_Kcpd_Add::held(const QString& goods)
{
    // The basket is searched by operator and the document by its number, so goods picked earlier
    // but not yet moved to the document count as repeated too.
    const bool inBasket = !getScalar(QStringLiteral("select id from jxc_tempspxf where a_name=:op and g_sn=:g limit 1"),
                                     db::Params::of({{"op", curAdminName}, {"g", goods}}))
                               .isEmpty();
    const bool inDoc = !getScalar(QStringLiteral("select id from jxc_kcpdsp where gl_djh=:n and g_sn=:g limit 1"),
                                  db::Params::of({{"n", servedNumber()}, {"g", goods}}))
                            .isEmpty();
    if (!inBasket && !inDoc)
        return false;
    if (!refusalShown)
        showMessage(dockinds::byKey(QStringLiteral("PD")).repeatedGoodsRefusal);
    refusalShown = true;
    return true;
}

void TF_Kcpd_Add::stage(const QString& goods, double qty)
{
    // Book and cost are read at this moment, not taken from the picker's row. If the list proposed
    // 10 and the book is 8 by now, the line counts 10 against 8.
    const auto [book, cost] = TF_Kcpd::bookAndCost(goods, addCkSn, servedDate());
    TF_StockDoc::stageLine(dockinds::byKey(QStringLiteral("PD")), TF_Kcpd::countedLine(goods, qty, book, cost));
}

void TF_Kcpd_Add::btnSeleClick() { pickSelected(); }
void TF_Kcpd_Add::AutoSelect() { addFocused(); }
void TF_Kcpd_Add::beginPick() { refusalShown = false; }

// several goods at once are staged at their book quantity
void TF_Kcpd_Add::addWithDefaultQuantity(db::Dataset& goodsRow)
{
    const QString g = goodsRow.fieldByName(QStringLiteral("g_sn")).asString();
    if (!held(g))
        stage(g, goodsRow.fieldByName(QStringLiteral("kc_sl")).asFloat());
}

void TF_Kcpd_Add::pickOne(const QString& goods)
{
    if (!held(goods))
        editInLineDialog(QStringLiteral("kcpd_add"), goods);
}
