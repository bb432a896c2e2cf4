/*
 * Offers goods for a requisition and puts the chosen ones in the basket one unit at a time. The
 * list is read for one warehouse, and each pick passes a stock check before it gets its cost at
 * the served document's date. The shortage answer is shared by the picks and cleared on activation
 * and when a pick begins.
 */
#include "production/bmly_add.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/proposals.h"
#include "coreui/inputrules.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "production/bmly.h"

namespace {
TF_BasketPicker::Options options()
{
    return TF_BasketPicker::Options::oneByOne(
        QStringLiteral("领用商品添加"),
        QStringLiteral("把左侧选中的的商品添加到当前的领用单据上！\n快捷键 F8"),
        &F_DataModule->Q_GoodsTh, &F_DataModule->Q_Goods2, QStringLiteral("LY"), [] { return Forms::get<TF_Bmly>(); });
}
}  // namespace

TF_Bmly_Add::TF_Bmly_Add(QWidget* parent) : TF_DeptPicker(options(), parent) {}

void TF_Bmly_Add::FormActivate()
{
    shortageAnswer.clear();
    TF_DeptPicker::FormActivate();
}

// A pending document supplies its own ly_rq from the current Q_Shdj record; otherwise the date
// comes from the open requisition window.
QString TF_Bmly_Add::servedDate() const
{
    if (servesPending())
        return F_DataModule->Q_Shdj.fieldByName(QStringLiteral("ly_rq")).asString();
    return Forms::get<TF_Bmly>()->docDate();
}

void TF_Bmly_Add::loadGoods()
{
    // goods without stock are offered only where negative stock is allowed
    openGoodsList(QStringLiteral("select a.*,b.kc_sl from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_jy=0 and "
                                 "a.g_sn<>'00000000'%1 and b.ck_sn=:ck%2 order by a.g_cgpl desc")
                      .arg(classCondition(QStringLiteral("a.")),
                           settingOff(sysParams.cs_kc) ? QStringLiteral(" and b.kc_sl>0") : QString()));
}

// g_sn exists in both joined tables, so a bare name would be ambiguous; only kc_sl is taken from
// the stock table.
QString TF_Bmly_Add::sortExpression(const QString& field) const
{
    if (field == QLatin1String("kc_sl"))
        return QStringLiteral("b.kc_sl");
    return QStringLiteral("a.") + field;
}

void TF_Bmly_Add::AddGoods(const QString& goods, double stock)
{
    // The row is added with quantity 1, so a stock of 0.5 is already short while exactly 1 passes
    // without a question.
    if (stock < 1 && !mayGoShortOnce(shortageAnswer, QStringLiteral("领用数量不能大于库存数量，重新输入！"),
                                     QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?")))
        return;
    appendBasketRow(goods, getCostPrice(goods, addCkSn, servedDate()), 1);
}

void TF_Bmly_Add::addWithDefaultQuantity(db::Dataset& q)
{
    AddGoods(q.fieldByName(QStringLiteral("g_sn")).asString(), q.fieldByName(QStringLiteral("kc_sl")).asFloat());
}
