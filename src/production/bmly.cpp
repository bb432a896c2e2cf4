#include "production/bmly.h"

#include "core/codes.h"
#include "core/lookups.h"
#include "core/proposals.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "coreui/partyfinder.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
const DocKindDef& requisition() { return dockinds::byKey(QStringLiteral("LY")); }
}  // namespace

TF_Bmly::TF_Bmly(QWidget* parent) : TF_DocFrame(describe(), parent)
{
    setObjectName(QStringLiteral("F_Bmly"));
    actions->onTrigger(actions->named(QStringLiteral("btnAddNew")), [this] { btnAddNewClick(); });
    connect(tSptm, &QLineEdit::returnPressed, this, [this] { tSptmKeyDown(); });
}

void TF_Bmly::tSptmKeyDown()
{
    QString code = tSptm->text().trimmed();
    if (code.isEmpty())
        return;
    // what follows a full-width comma is not the code
    code = code.section(QStringLiteral("，"), 0, 0);
    tSptm->setText(code);
    const db::Result g = accountDb().query(QStringLiteral("select g_sn from jxc_goods where g_sn=:c or g_sptm=:c"),
                                           db::Params::of({{"c", code}}));
    if (g.rows.isEmpty()) {
        showMessage(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
        return;
    }
    const QString goods = g.rows[0][0].toString();
    const QString ck = warehouseKey();
    // the stock against what the operator's own lines already take, plus one
    const db::Result held = accountDb().query(
        QStringLiteral("select coalesce(sum(ly_sl),0) from jxc_bmlysp where g_sn=:g and gl_djh=:n and a_name=:op"),
        db::Params::of({{"g", goods}, {"n", jsn->text()}, {"op", curAdminName}}));
    const double needed = held.rows.value(0).value(0).toDouble() + 1;
    if (getStockQty(ck, goods).toDouble() < needed) {
        if (settingOff(sysParams.cs_kc)) {
            showMessage(QStringLiteral("库存数量小于领用数量，不能出库！"));
            return;
        }
        if (!Ui::get().ask(QStringLiteral("库存数量小于领用数量，领用后将产生负库存，继续领用吗?")))
            return;
    }
    const docs::Outcome o =
        docs::addOneOfGoods(def(), jsn->text(), docDate(), goods, getCostPrice(goods, ck, docDate().left(10)));
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        return;
    }
    jsn->setText(o.number);
    tSptm->clear();
    openGridViewData(o.number);
    kind().entryLines->last();
    setButtons();
}

void TF_Bmly::FormActivate()
{
    if (keepsEntry())
        return;
    futureDateAnswer = QStringLiteral("0");
    selectFlag.clear();
    goodsAddFrom = kind().entryKey;
    resetEntryParty();
    tnote->clear();
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);
    applyRights();
    const QDate t = Clock::today();
    dateCg->blockSignals(true);
    dateCg->setDate(t);
    dateCg->blockSignals(false);
    jsn->setText(getNewDocNoForDate(def().headTable, QStringLiteral("gl_djh"), def().key, docDate()));
    query->tdate1->setDate(QDate(t.year(), t.month(), 1));
    query->tdate2->setDate(t);
    selectView(0);
    setGhsList(QStringLiteral("0"));
    fillHandlers();
    fillWarehouses();
    openGridViewData(jsn->text());
    applyFormats();
    // lines left under the drawn number show with their total at once
    setButtons();
    RzPanel_Tm->hide();
    if (btnAddOld->isEnabled()) {
        RzPanel_Tm->show();
        RzPanel_Tm->raise();
        tSptm->setFocus();
    }
    FormResize();
}

double TF_Bmly::entryTotal() const { return ownLinesTotal(jsn->text(), false); }

void TF_Bmly::updateBottomJe()
{
    double p = entryTotal();
    if (isTrue(sysParams.cs_zjews))
        p = roundTo(p, totalDecimals());
    if (total)
        total->setText(amountText(p));
}

void TF_Bmly::setButtons()
{
    const bool has = kind().entryLines->active() && !kind().entryLines->isEmpty();
    showLineButtons();
    comCk->setEnabled(!has);
    updateBottomJe();
}

void TF_Bmly::btnAddOldClick()
{
    if (!btnAddOld->isEnabled())
        return;
    goodsAddFrom = kind().entryKey;
    Forms::showByClassName(kind().addWindow);
    openGridViewData(jsn->text());
    setButtons();
}

void TF_Bmly::btnDelClick()
{
    db::Dataset& q = *kind().entryLines;
    if (!q.active() || q.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前选中的产品吗！")))
        return;
    // every line of the goods the operator entered under the number goes;
    // other operators' lines under it are theirs
    const QString goods = q.fieldByName(QStringLiteral("g_sn")).asString();
    QList<qint64> ids;
    for (int r = 1; r <= q.recordCount(); ++r) {
        q.setRecNo(r);
        if (q.fieldByName(QStringLiteral("g_sn")).asString() == goods)
            ids << q.fieldByName(QStringLiteral("id")).asInteger();
    }
    for (qint64 id : ids) {
        const docs::Outcome o = docs::deleteLine(def(), docs::Doc::draft(jsn->text()), id);
        if (!o.ok()) {
            showMessage(o.refusal);   // the transaction has ended
            break;
        }
    }
    openGridViewData(jsn->text());
    setButtons();
}

void TF_Bmly::btnOKClick()
{
    if (!btnOK->isEnabled())
        return;
    // in this order: lines, handler, warehouse, department
    if (!kind().entryLines->active() || kind().entryLines->isEmpty()) {
        showMessage(QStringLiteral("单据中没有业务发生，不能保存！"));
        return;
    }
    if (comUser->currentText().isEmpty()) {
        showMessage(QStringLiteral("请选择经办人！"));
        return;
    }
    if (comCk->currentText().isEmpty()) {
        showMessage(QStringLiteral("请选择仓库！"));
        return;
    }
    if (partyBox->text().trimmed().isEmpty() || curDeSn.isEmpty()) {
        showMessage(QStringLiteral("请选择领用部门！"));
        return;
    }
    const bool approveNow = !settingOff(sysParams.cs_shdj);
    const QString question =
        approveNow ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“部门领用查询”中取消审核！")
                   : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
                                    "单据”面板中，进行修改及审核操作！");
    docs::Head h;
    h.party = curDeSn;
    saveEntry(h, question, approveNow, false);
}

bool TF_Bmly::checkDj(const QString& number) { return approveSaved(number); }

void TF_Bmly::btnRChkClick()
{
    const QString number = selectedPendingNumber();
    if (number.isEmpty() || !btn_Check->isEnabled())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要审核当前选中的单据吗！")))
        return;
    checkDj(number);
    searchPending();
}

bool TF_Bmly::setPrinPara(const QString& number, const QString& flag)
{
    QMap<QString, QString> extra;
    if (flag == QLatin1String("1"))
        extra = {{QStringLiteral("jhDate"), docDate()},
                 {QStringLiteral("deName"), partyBox->text().trimmed()},
                 {QStringLiteral("chkrq"), QString()}};
    return loadDocumentReport(number, flag, bmlyTemplate, extra);
}
