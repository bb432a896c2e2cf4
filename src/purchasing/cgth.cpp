/*
 * Runs the purchase return window from a fresh entry to the saved or approved document.
 * FormActivate draws a document number and, when zdthDocNo names an approved receipt, fills the
 * entry from it as a whole return. The number in entry->jsn ties the parts together: the grid, the
 * totals, the stock check and the delete handler all work on the lines stored under it. After
 * lines change, openGridViewData reads them again and updateBottomJe then brings buttons and
 * amounts into step. btnOKClick checks the stock and saves, while btnRChkClick approves a return
 * that was saved as pending.
 */
#include "purchasing/cgth.h"

#include "platform/ui/forms.h"
#include "core/codes.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rights.h"
#include "core/rounding.h"
#include "core/stockcheck.h"
#include "core/textutil.h"
#include "core/uncheck.h"
#include "coreui/unapprove.h"
#include "coreui/formats.h"
#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgth_check.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <optional>

namespace {
using Col = DocKind::Column;

const DocKindDef& purchaseReturn() { return dockinds::byKey(QStringLiteral("CT")); }

}  // namespace

TF_Cgth::TF_Cgth(QWidget* parent) : TF_DocFrame(describe(), parent)
{
    setObjectName(QStringLiteral("F_Cgth"));
    // this window's names of the search boxes and buttons of its pending
    // and query pages
    tSptxt = pending->tchkKey;
    // The names cross over: btnSearch2 of this window is the query page's btnSearch3, and
    // btnSearch3 is the pending page's btnSearch2. Code that reaches a button through pending or
    // query must use the page's name for it.
    btnSearch3 = pending->btnSearch2;
    tchkKey = query->tGhsname3;
    btnSearch2 = query->btnSearch3;
    gname = query->queryDetailLabels[0];
    gname2 = query->queryDetailLabels[1];
    tSptxt->setObjectName(QStringLiteral("tSptxt"));
    btnSearch3->setObjectName(QStringLiteral("btnSearch3"));
    tchkKey->setObjectName(QStringLiteral("tchkKey"));
    btnSearch2->setObjectName(QStringLiteral("btnSearch2"));
    gname->setObjectName(QStringLiteral("gname"));
    gname2->setObjectName(QStringLiteral("gname2"));
}

// Gives the total without rounding; updateBottomJe rounds it for display when cs_zjews is on.
double TF_Cgth::payable() const { return ownLinesTotal(entry->jsn->text(), false); }

void TF_Cgth::FormActivate()
{
    // An entry in progress is left as it stands. Going on would draw a new number and clear the
    // supplier, note and amounts.
    if (keepsEntry())
        return;
    futureDateAnswer = QStringLiteral("0");
    resetEntryParty();
    entry->btnSeleGhs->show();
    entry->partyBox->setEnabled(true);
    entry->showPayable(0);
    entry->tsfje->setValue(0);
    goodsAddFrom = QStringLiteral("cgth");
    // The number has to exist before the receipt's lines are copied and before the grid opens,
    // since both steps work by it.
    entry->jsn->setText(getNewDocNo(QStringLiteral("jxc_thd"), QStringLiteral("gl_djh"), QStringLiteral("CT")));
    entry->tnote->clear();
    // Signals are blocked so that going back to the first page does not run the handlers of a page
    // change; the date below is set the same way.
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);
    applyRights();
    entry->dateCg->blockSignals(true);
    entry->dateCg->setDate(Clock::today());
    entry->dateCg->blockSignals(false);
    openQuery(F_DataModule->Q_Ghsxx, QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 order by id"));
    selectView(0);
    // the period the receipt window opens on: this month
    const QDate t = Clock::today();
    query->tdate1->setDate(QDate(t.year(), t.month(), 1));
    query->tdate2->setDate(t);
    // Both lists must be filled before the receipt's handler and warehouse are looked up in them:
    // findText gives -1 for a name not listed, which leaves the box without a selection.
    fillHandlers();
    fillWarehouses();
    std::optional<double> receiptPaid;   // a whole return refunds what the receipt paid
    if (!zdthDocNo.isEmpty()) {
        // Only an approved receipt (j_status=1) whose supplier, warehouse and handler records
        // still exist is found. Without a row the window simply opens as an empty return.
        const db::Result r = accountDb().query(
            QStringLiteral("select a.*,b.ghs_name,c.ck_name,d.u_name from jxc_jhd a,jxc_ghsxx b,jxc_ckxx c,jxc_user d where "
                           "a.ghs_sn=b.ghs_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn and a.gl_djh=:n and a.j_status=1"),
            db::Params::of({{"n", zdthDocNo}}));
        if (!r.rows.isEmpty()) {
            // Finds a value of the one row by column name; the first match wins. An unknown name
            // gives an invalid QVariant, which reads as 0 or as empty text instead of failing.
            const auto col = [&](const char* name) {
                for (int i = 0; i < r.columns.size(); ++i)
                    if (r.columns[i].name == QLatin1String(name))
                        return r.rows[0][i];
                return QVariant();
            };
            receiptPaid = col("j_sfje").toDouble();
            entry->tnote->setText(col("j_note").toString());
            entry->partyBox->setText(col("ghs_name").toString());
            curGhsSn = col("ghs_sn").toString();
            entry->comCk->setCurrentIndex(entry->comCk->findText(col("ck_name").toString()));
            entry->comUser->setCurrentIndex(entry->comUser->findText(col("u_name").toString()));
            // The number handed back replaces the one shown, so the grid below opens the document
            // that the copied lines belong to.
            entry->jsn->setText(docs::addDraftLinesFrom(purchaseReturn(), entry->jsn->text(), docDate(),
                                                 dockinds::byKey(QStringLiteral("CJ")), zdthDocNo)
                             .number);
        }
    }
    openGridViewData(entry->jsn->text());
    // Cleared once used, otherwise the next activation would copy the same receipt again.
    zdthDocNo.clear();
    applyFormats();
    // lines that reappear under the drawn number show with their totals;
    // the paid amount of a whole return stays whatever cs_cgje says
    updateBottomJe();
    // Must come after updateBottomJe. For lines worth 500 on a receipt with 300 paid, cs_cgje "0"
    // first puts 500 in the paid box, and this puts the 300 back.
    if (receiptPaid)
        entry->tsfje->setValue(*receiptPaid);
}

// Supplier and warehouse are locked because the whole document is saved with one of each, and the
// stock check in btnOKClick compares all its lines with that one warehouse. Deleting the last line
// unlocks them again.
void TF_Cgth::setButtons()
{
    const bool has = F_DataModule->Q_Thsp.active() && !F_DataModule->Q_Thsp.isEmpty();
    showLineButtons();
    entry->partyBox->setEnabled(!has);
    entry->comCk->setEnabled(!has);
    entry->btnSeleGhs->setVisible(!has);
}

void TF_Cgth::updateBottomJe()
{
    setButtons();
    double p = payable();
    if (isTrue(sysParams.cs_zjews))
        p = roundTo(p, totalDecimals());
    entry->showPayable(p);
    // With cs_cgje "0" the paid amount follows the payable on each call and overwrites what was
    // typed. Callers that must keep another amount set it again afterwards, as FormActivate and
    // btnDelClick do.
    if (sysParams.cs_cgje == QLatin1String("0"))
        entry->tsfje->setValue(p);
}

void TF_Cgth::btnAddOldClick()
{
    // The supplier must be known first, because the picker can limit its list to goods bought from
    // that supplier.
    if (entry->partyBox->text().trimmed().isEmpty()) {
        showMessage(kind().partySource.missingMessage());
        return;
    }
    goodsAddFrom = QStringLiteral("cgth");
    Forms::showByClassName(QStringLiteral("TF_Cgth_Add"));
    openGridViewData(entry->jsn->text());
    updateBottomJe();
}

void TF_Cgth::btnDelClick()
{
    db::Dataset& q = F_DataModule->Q_Thsp;
    if (q.active() && !q.isEmpty() && Ui::get().ask(QStringLiteral("您确定要删除当前选中的商品吗！"))) {
        // A refusal does not end the handler: the lines are read again either way, so the grid
        // shows what is really stored.
        const docs::Outcome o = docs::deleteLine(purchaseReturn(), servedDoc(false),
                                                 q.fieldByName(QStringLiteral("id")).asInteger());
        if (!o.ok())
            showMessage(o.refusal);   // the transaction has ended
        openGridViewData(entry->jsn->text());
        entry->tsfje->setValue(payable());
    }
    // The amount is carried across updateBottomJe, which may overwrite it. If the question is
    // answered with no, a typed 80 therefore stays 80 even with cs_cgje "0"; after a confirmed
    // delete the box keeps the new line total set above.
    const double paid = entry->tsfje->value();
    updateBottomJe();
    entry->tsfje->setValue(paid);
}

void TF_Cgth::btnOKClick()
{
    if (!entryComplete())
        return;
    const QString ck = warehouseKey();
    // Quantities are summed per goods before they are compared, so lines of 3 and 4 of the same
    // goods count as 7 and are short against a stock of 5. Only the operator's own lines under
    // this number count. One short goods is enough to stop, and no row gives an empty name,
    // meaning nothing was found short.
    const QString shortName =
        accountDb()
            .query(QStringLiteral("select top 1 c.g_name from (select g_sn,sum(th_sl) as kcsl from jxc_thsp where gl_djh=:n "
                                  "and a_name=:op group by g_sn) a,jxc_kcsp b,jxc_goods c where a.g_sn=b.g_sn and "
                                  "a.g_sn=c.g_sn and a.kcsl>b.kc_sl and b.ck_sn=:ck"),
                   db::Params::of({{"n", entry->jsn->text()}, {"op", curAdminName}, {"ck", ck}}))
            .rows.value(0)
            .value(0)
            .toString();
    if (!shortName.isEmpty()) {
        // With cs_kc off a shortage ends the save; otherwise the operator may accept a negative
        // stock.
        if (settingOff(sysParams.cs_kc)) {
            showMessage(QStringLiteral("当前仓库中商品‘%1’库存不足，\r\n\r\n不能退货。").arg(shortName));
            return;
        }
        if (!Ui::get().ask(QStringLiteral("当前仓库中商品‘%1’库存不足，\r\n\r\n退货将会出现负库存，是否继续？").arg(shortName)))
            return;
    }
    // With cs_shdj off the return is stored as pending and approved later from the pending page;
    // otherwise saving approves it at once. The question put to the operator and the flag given to
    // saveEntry must both follow this value.
    const bool pendingOnly = settingOff(sysParams.cs_shdj);
    docs::Head h;
    h.party = curGhsSn;
    h.warehouse = ck;
    h.settlement = 1;   // 余款记入应付帐款
    h.extra = {{QStringLiteral("th_qk"), 0}};
    saveEntry(h,
              pendingOnly ? QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！")
                          : QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“退货查询”中取消审核！"),
              !pendingOnly, false);
}

bool TF_Cgth::checkDj(const QString& number)
{
    return approveSaved(number);
}

bool TF_Cgth::setPrinPara(const QString& number, const QString& flag)
{
    QMap<QString, QString> extra;
    // Only flag "1" adds values read from the entry page, the supplier's details and the payable
    // in capitals. For other flags the page may show a different document, so nothing is taken
    // from it.
    if (flag == QLatin1String("1")) {
        extra = TF_Cgjh::entrySupplierVariables(this);
        extra.insert(QStringLiteral("yf"), amountInCapitals(entry->yfje->text()));
    }
    return loadDocumentReport(number, flag, cgthTemplate, extra);
}

bool TF_Cgth::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F5:
        btnOKClick();
        return true;
    case Qt::Key_F9:
        btnGhsModiClick();
        return true;
    case Qt::Key_F2:
        searchQuery();
        return true;
    default:
        return TF_DocFrame::FormKeyDown(key);
    }
}

// Turns the "ok" of checkDocAllowed into an empty string, since callers take an empty result as
// permission and show any other text to the operator.
QString TF_Cgth::approvalRefusal(const QString& number, const QString& date)
{
    const QString ok = checkDocAllowed(number, date);
    return ok == QLatin1String("ok") ? QString() : ok;
}

void TF_Cgth::btnRChkClick()
{
    // The menu item approves as the button does: only with the approval right.
    const QString number = selectedPendingNumber();
    if (number.isEmpty() || !pending->btn_Check->isEnabled() || !pendingPeriodOpen())
        return;
    const QString refused = approvalRefusal(number, F_DataModule->Q_Shdj.fieldByName(def().headDate).asString());
    if (!refused.isEmpty()) {
        showMessage(refused);
        return;
    }
    // Read before the dialog opens, so the approval goes to the row that was selected when the
    // command was given.
    const qint64 headId = F_DataModule->Q_Shdj.fieldByName(QStringLiteral("id")).asInteger();
    if (const std::optional<docs::Approval> a =
            TF_Cgth_Check::askApproval(selectedPendingHead(def(), QStringLiteral("ghs_name")), this))
        approvePending(headId, number, *a);
    // The list is searched again even when the dialog was left without approving; the refusals
    // above return before this.
    searchPending();
}
