/*
 * Runs the department requisition window on the shared department document class, which the
 * constructor gives a kind and this window's texts. A scanned line is priced at warehouse cost and
 * checked against stock before one more unit is taken. Imported lines arrive through a separate
 * form, after which the grid is reread.
 */
#include "production/bmly.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/proposals.h"
#include "coreui/querypage.h"
#include "coreui/inputrules.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
DeptTexts requisitionTexts()
{
    DeptTexts t;
    t.noDepartment = QStringLiteral("请选择领用部门！");
    t.askApprove = QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“部门领用查询”中取消审核！");
    t.documentTemplate = &bmlyTemplate;
    return t;
}
}  // namespace

TF_Bmly::TF_Bmly(QWidget* parent) : TF_DeptDoc(describe(), requisitionTexts(), parent)
{
    setObjectName(QStringLiteral("F_Bmly"));
    actions->onTrigger(actions->named(QStringLiteral("btnAddNew")), [this] { btnAddNewClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btnImport")), [this] { btnImportClick(); });
    // the combined query's lines are looked at; they un-approve nothing
    queryPages.value(1)->btn_UnChk->hide();
}

double TF_Bmly::scannedPrice(const QString& goods) const
{
    return getCostPrice(goods, warehouseKey(), docDate().left(10));
}

// Adds one to what this operator's lines of the current document already hold. With 3 held, 4 must
// be in stock; with no lines the sum is 0, so 1 must be. When short, cs_kc switched off refuses
// outright; otherwise the user decides.
bool TF_Bmly::mayTakeOneMore(const QString& goods)
{
    const db::Result held = accountDb().query(
        QStringLiteral("select coalesce(sum(ly_sl),0) from jxc_bmlysp where g_sn=:g and gl_djh=:n and a_name=:op"),
        db::Params::of({{"g", goods}, {"n", entry->jsn->text()}, {"op", curAdminName}}));
    const double needed = held.rows.value(0).value(0).toDouble() + 1;
    if (getStockQty(warehouseKey(), goods).toDouble() >= needed)
        return true;
    if (settingOff(sysParams.cs_kc)) {
        showMessage(QStringLiteral("库存数量小于领用数量，不能出库！"));
        return false;
    }
    return Ui::get().ask(QStringLiteral("库存数量小于领用数量，领用后将产生负库存，继续领用吗?"));
}

QString TF_Bmly::templateOf(const QString& number) const
{
    return number.startsWith(QLatin1String("LT")) ? bmthTemplate : bmlyTemplate;
}

void TF_Bmly::btnImportClick()
{
    if (!entry->btnAddOld->isEnabled())
        return;
    // Set before the import form is shown, so the form opens with this document kind's key already
    // in place.
    goodsAddFrom = kind().entryKey;
    Forms::showByClassName(QStringLiteral("TF_Bmly_Import"));
    openGridViewData(entry->jsn->text());
    setButtons();
}
