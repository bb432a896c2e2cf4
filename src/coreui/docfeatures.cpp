/*
 * Carries out the frame's steps for saving, approving, printing, issuing kits and un-approving.
 * saveEntry completes a head from the entry fields, stores it through savePendingHead, approves or
 * prints on request and then calls FormActivate for the next document. Dialogs are opened by class
 * name and exchange data with the frame through shared variables such as editMode, curGoodsSn and
 * passFlag, so these must be set before a window opens and cleared after it. Runs over a whole
 * list copy the document numbers first and then work through the copy.
 */
#include "coreui/docframe.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/ysyfk.h"
#include "coreui/formats.h"
#include "coreui/kitchooser.h"
#include "coreui/unapprove.h"
#include "coreui/inputrules.h"
#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QDateEdit>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// What the frame offers kinds that switch it on in their descriptor: gift
// lines, discount rates, the stock policy and prepayment question of
// saving, the kit issue, approval through a dialog, un-approving all and
// whole returns. Writes go through the document service; its refusals are
// shown once its transaction has ended.

namespace {
// Un-approving several documents in one run skips the per-document
// question; the state is reset however the run ends.
struct BatchUnapprove {
    // passFlag also carries the kit chooser's "ok", so this mark must not outlive the run.
    BatchUnapprove() { passFlag = QStringLiteral("kcpd"); }
    ~BatchUnapprove() { passFlag.clear(); }
};

docs::Ask askUi()
{
    return [](const QString& q) { return Ui::get().ask(q); };
}
}  // namespace

// Builds the goods columns of a line query; goods and line are the table aliases used in it. With
// aliases b and a and a gift column zp, the name becomes "(b.g_name+nz(a.zp,'')) as g_name". nz
// turns a null gift text into '', as adding null would lose the name. The column zhdj exists just
// for kinds with a rate column.
QString TF_DocFrame::lineGoodsColumns(const QString& goods, const QString& line) const
{
    QString cols = def().lineGift.isEmpty()
                       ? goods + QStringLiteral(".g_name")
                       : QStringLiteral("(%1.g_name+nz(%2.%3,'')) as g_name").arg(goods, line, def().lineGift);
    if (!def().lineRate.isEmpty())
        cols += QStringLiteral(",%1 as zhdj")
                    .arg(discountedPriceSql(line + QLatin1Char('.') + def().linePrice, line + QLatin1Char('.') + def().lineQty,
                                            line + QLatin1Char('.') + def().lineRate,
                                            line + QLatin1Char('.') + def().lineAmount));
    return cols;
}

// The gift window needs a gift column, a configured gift window and a gift text on the current
// row. The column name is tested first so that fieldByName is not called with an empty one.
QString TF_DocFrame::lineWindowFor(db::Dataset& rows, const QString& giftColumn) const
{
    const bool gift = !giftColumn.isEmpty() && !m_kind.giftWindow.isEmpty() &&
                      !rows.fieldByName(giftColumn).asString().isEmpty();
    return gift ? m_kind.giftWindow : m_kind.lineWindow;
}

void TF_DocFrame::openLineDialog(db::Dataset& lines, const QString& mode)
{
    const QString window = lineWindowFor(lines, def().lineGift);
    editMode = mode;
    curGoodsSn = lines.fieldByName(QStringLiteral("g_sn")).asString();
    Forms::showByClassName(window);
    editMode.clear();
    curGoodsSn.clear();
}

void TF_DocFrame::startTradeEntry(const QString& returnKind)
{
    const QDate t = Clock::today();
    // The query range runs from the first of the current month to today: on 15 March it is 1 to 15
    // March.
    query->tdate1->setDate(QDate(t.year(), t.month(), 1));
    query->tdate2->setDate(t);
    selectFlag.clear();
    futureDateAnswer = QStringLiteral("0");
    entry->tsfje->setValue(0);
    entry->showPayable(0);
    goodsAddFrom = m_kind.entryKey;
    // With signals blocked, going back to the first page does not set off the handlers of a page
    // change.
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);

    applyRights();
    // whole returns are the return kind's business
    const DocKindDef& ret = dockinds::byKey(returnKind);
    // Any one of the return kind's three rights is enough to enable the button.
    actions->named(QStringLiteral("btn_Zdth"))
        ->setEnabled(allowed(ret.entryRight) || allowed(ret.approveRight) || allowed(ret.unapproveRight));

    const bool ext = isTrue(sysParams.cs_ysdh);
    entry->lsn2->setVisible(ext);
    entry->tsn2->setVisible(ext);
    pending->cxGrid2View->setColumnVisible(QStringLiteral("gl_djh2"), ext);
    query->queryGrids[0]->setColumnVisible(QStringLiteral("gl_djh2"), ext);
    // saveEntry reads this field even while it is hidden, so text left in it would go into the
    // next document.
    entry->tsn2->clear();

    resetEntryParty();
    entry->tnote->clear();

    entry->RzPanel_Tm->hide();
    if (entry->btnAddOld->isEnabled()) {
        entry->RzPanel_Tm->show();
        entry->RzPanel_Tm->raise();
        entry->tSptm->setFocus();
    }
}

// Returns true once the document is stored, even if its approval is then refused or its print
// cannot be prepared; false means that nothing was stored. h is a copy: the caller presets what
// the entry page does not supply, and the rest is overwritten below.
bool TF_DocFrame::saveEntry(docs::Head h, const QString& question, bool approveNow, bool printAfter)
{
    // a toolbar click leaves a typed paid amount where it is: read it first
    if (CurrencyEdit::refuseUnread(this))
        return false;
    if (!entryPeriodOpen())
        return false;
    if (!Ui::get().ask(question))
        return false;
    // Disabled before the work starts, so that a second click cannot save again meanwhile.
    entry->btnOK->setEnabled(false);
    const SaveButtonBack back{entry->btnOK};
    // The rounded amount is put back into the field because h.paid is read from there further
    // down. With one decimal, 12.34 is saved as 12.3.
    if (entry->tsfje && isTrue(sysParams.cs_zjews))
        entry->tsfje->setValue(roundTo(entry->tsfje->value(), totalDecimals()));
    // A kind without a warehouse box keeps the warehouse its caller put into the head.
    h.warehouse = entry->comCk ? warehouseKey() : h.warehouse;
    h.handler = handlerKey();
    h.date = docDate();
    h.note = entry->tnote->text().trimmed();
    if (entry->tsn2)
        h.externalNumber = entry->tsn2->text().trimmed();
    if (entry->tsfje)
        h.paid = entry->tsfje->value();
    h.logPending = !approveNow;
    // An empty number means a refusal that savePendingHead has already shown, so no second message
    // is needed.
    const QString number = savePendingHead(h);
    if (number.isEmpty())
        return false;
    entry->jsn->setText(number);
    if (approveNow) {
        // Just the first ten characters, the date without a time, go into the check. A refusal
        // leaves the stored document pending and the run goes on to printing.
        const QString refused = approvalRefusal(number, docDate().left(10));
        if (refused.isEmpty())
            checkDj(number);
        else
            showMessage(refused);
    }
    if (printAfter) {
        if (setPrinPara(number, QStringLiteral("2")))
            docprint::printReport(frxReport1, false);
        F_DataModule->Q_GoodsPrin.close();
    }
    // the next document starts here, also after a save that printed
    keepEntryOnActivate = QStringLiteral("0");
    FormActivate();
    return true;
}

QString TF_DocFrame::savePendingHead(const docs::Head& h)
{
    const docs::Outcome saved = docs::savePending(def(), entry->jsn->text(), h);
    if (saved.ok())
        return saved.number;
    showMessage(saved.refusal);   // the transaction has ended
    // A stale entry is started afresh. The flag must be "0" before FormActivate runs, as after a
    // successful save.
    if (saved.stale) {
        keepEntryOnActivate = QStringLiteral("0");
        FormActivate();
    }
    return {};
}

void TF_DocFrame::deleteEntryLine()
{
    db::Dataset& q = *m_kind.entryLines;
    if (!q.active() || q.isEmpty())
        return;
    const docs::Outcome o = deleteLineAsked(false);
    if (o.declined)
        return;
    // A refusal does not return early: the grid, buttons and totals are reloaded either way, so
    // the page shows what the database holds now.
    if (!o.ok())
        showMessage(o.refusal);
    openGridViewData(entry->jsn->text());
    setButtons();
    updateBottomJe();
}

bool TF_DocFrame::approveSaved(const QString& number)
{
    // The head id is given as 0 because a save hands back just the number.
    const docs::Outcome o = docs::approve(def(), docs::Doc{number, 0}, {}, askUi());
    if (!o.refusal.isEmpty())
        showMessage(o.refusal);
    return o.ok();
}

bool TF_DocFrame::approvePending(qint64 headId, const QString& number, const docs::Approval& a)
{
    const docs::Outcome o = docs::approve(def(), docs::Doc::pending(headId, number), a, askUi());
    if (!o.refusal.isEmpty())
        showMessage(o.refusal);   // what was typed is not kept
    return o.ok();
}

void TF_DocFrame::approveSelected()
{
    if (selectedPendingNumber().isEmpty() || !pending->btn_Check->isEnabled() || m_kind.approveWindow.isEmpty())
        return;
    if (!pendingPeriodOpen())
        return;
    // refused before the dialog, as a settled period is
    const QString refused =
        approvalRefusal(selectedPendingNumber(), F_DataModule->Q_Shdj.fieldByName(def().headDate).asString());
    if (!refused.isEmpty()) {
        showMessage(refused);
        return;
    }
    // The dialog does the approving. The list is searched again even after a cancel.
    Forms::showByClassName(m_kind.approveWindow);
    searchPending();
}

// Looks first for goods without a stock row in the warehouse, then for goods with too little
// stock. Both are needed, since the second query joins jxc_kcsp and would pass over goods that
// have no row there. Each names one goods at most. Where negative stock is allowed the operator is
// asked and may be asked twice; otherwise the first find ends the save.
bool TF_DocFrame::saveStockAllows()
{
    if (m_kind.saveStockVerb.isEmpty())
        return true;
    const bool negativeAllowed = !settingOff(sysParams.cs_kc);
    const QString verb = m_kind.saveStockVerb;
    // arg(name, verb) fills both places in one pass, so a goods name that itself contains "%2"
    // stays as it is.
    const QString refuse = QStringLiteral("当前仓库中商品‘%1’库存不足，\r\n\r\n不能%2。");
    const db::Params p = db::Params::of({{"n", entry->jsn->text()}, {"op", curAdminName}, {"ck", warehouseKey()}});
    // a goods the warehouse keeps no row of
    const db::Result missing = accountDb().query(
        QStringLiteral("select top 1 b.g_name from %1 a,jxc_goods b where a.g_sn=b.g_sn and a.g_sn<>'00000000' and "
                       "a.gl_djh=:n and a.a_name=:op and a.g_sn not in (select g_sn from jxc_kcsp where ck_sn=:ck) "
                       "order by a.id")
            .arg(def().lineTable),
        p);
    if (!missing.rows.isEmpty()) {
        const QString name = missing.rows[0][0].toString();
        if (!negativeAllowed) {
            showMessage(refuse.arg(name, verb));
            return false;
        }
        if (!Ui::get().ask(QStringLiteral("当前仓库中商品‘%1’不存在，\r\n\r\n%2将会出现负库存，是否继续？").arg(name, verb)))
            return false;
    }
    // quantities of the lines of one goods added up
    const db::Result shortGoods = accountDb().query(
        QStringLiteral("select top 1 c.g_name from (select g_sn,sum(%2) as kcsl from %1 where gl_djh=:n and a_name=:op "
                       "group by g_sn) a,jxc_kcsp b,jxc_goods c where a.g_sn=b.g_sn and a.g_sn=c.g_sn and "
                       "a.kcsl>b.kc_sl and b.ck_sn=:ck")
            .arg(def().lineTable, def().lineQty),
        p);
    // Two lines of 6 against a stock of 10 are found here as 12 > 10, though each line alone would
    // fit.
    if (shortGoods.rows.isEmpty())
        return true;
    const QString name = shortGoods.rows[0][0].toString();
    if (!negativeAllowed) {
        showMessage(refuse.arg(name, verb));
        return false;
    }
    return Ui::get().ask(QStringLiteral("当前仓库中商品‘%1’库存不足，\r\n\r\n%2将会出现负库存，是否继续？").arg(name, verb));
}

// Asks when the rest goes to the balance (settlement 1) and the customer's prepayment does not
// cover the amount; in other cases it agrees without a question. A prepayment is a negative
// balance, hence the sign change: a balance of -300 is 300 prepaid, and 500 owed brings up the
// question. The small tolerance keeps floating-point residue from counting as a shortage.
bool TF_DocFrame::prepaymentAllows(const QString& party, int settlement, double owed)
{
    if (!m_kind.prepaymentQuestion || settlement != 1 || !isTrue(sysParams.cs_cs001))
        return true;
    const double prepaid = -getBalanceBefore(party, def().partyTypeCode(), QStringLiteral("0"),
                                             QStringLiteral("9999-12-31"))
                                .toDouble();
    if (!(prepaid < owed - 0.000001))
        return true;
    return Ui::get().ask(QStringLiteral("该客户当前的预付款余额为：%1，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？")
                             .arg(sqlnum::plain(prepaid)));
}

void TF_DocFrame::issueKit()
{
    if (m_kind.kitWindow.isEmpty() || !entry->btnAddOld->isEnabled())
        return;
    // Cleared before the chooser opens, so that an "ok" left from earlier is not taken for its
    // answer.
    passFlag.clear();
    editMode = m_kind.entryKey;
    auto* chooser = qobject_cast<TF_KitChooser*>(Forms::byClassName(m_kind.kitWindow));
    Forms::showModal(chooser);
    editMode.clear();
    if (passFlag != QLatin1String("ok") || !chooser)
        return;
    passFlag.clear();
    const QString kit = chooser->kit();
    const double q = chooser->quantity();
    const QString ck = warehouseKey();
    const db::Params p = db::Params::of({{"kit", kit}, {"ck", ck}, {"q", q}});
    // A part is short when the stock less the need for all kits falls below zero: 5 in stock, 2
    // per kit and 3 kits give -1.
    db::Result shortPart = accountDb().query(
        QStringLiteral("select top 1 a.g_sn from jxc_kcsp a,jxc_plxx b where a.g_sn=b.pl_gsn and b.g_sn=:kit and "
                       "a.ck_sn=:ck and a.kc_sl-b.pl_sl*:q<0 order by a.id"),
        p);
    // The join above cannot return a part with no stock row in this warehouse, so such parts are
    // looked for separately, and just when no shortage was found yet.
    if (shortPart.rows.isEmpty())
        shortPart = accountDb().query(QStringLiteral("select top 1 pl_gsn from jxc_plxx where g_sn=:kit and pl_gsn not in "
                                                     "(select g_sn from jxc_kcsp where ck_sn=:ck)"),
                                      db::Params::of({{"kit", kit}, {"ck", ck}}));
    if (!shortPart.rows.isEmpty()) {
        const QString c = shortPart.rows[0][0].toString();
        // The same setting as in saveStockAllows decides between refusing and asking.
        if (settingOff(sysParams.cs_kc)) {
            showMessage(QStringLiteral("至少一个配料：%1，库存数量小于出库数量，不能出库！").arg(c));
            return;
        }
        if (!Ui::get().ask(QStringLiteral("至少一个配料：%1，库存数量小于出库数量，出库后将产生负库存，继续出库吗?").arg(c)))
            return;
    }
    const docs::Outcome o = docs::addKitLines(def(), servedDoc(false), docDate(), kit, q, ck);
    if (!o.ok()) {
        showMessage(o.refusal);
        return;
    }
    // Replaces whatever note was typed with the kit's name and quantity.
    entry->tnote->setText(QStringLiteral("%1：【数量：%2】").arg(chooser->kitName(), sqlnum::plain(q)) + m_kind.kitNote);
    // The entry takes over the number the service answered before the grid is loaded by it.
    entry->jsn->setText(o.number);
    openGridViewData(o.number);
    setButtons();
    updateBottomJe();
}

// Prints the pending list or the first view of the first query page. The second case demands that
// this view is the current one, so that what is printed is what the operator sees.
void TF_DocFrame::printListedDocuments(bool pending)
{
    if (!pending && currentView() != 0) {
        showMessage(QStringLiteral("连续打印只能在“单据表”进行。"));
        return;
    }
    const DocKind::QueryView& v = m_kind.queryPages[0].views[0];
    db::Dataset& h = pending ? F_DataModule->Q_Shdj : *v.list;
    if (!h.active() || h.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您的操作将打印当前查询中的所有单据，\r\n\r\n将直接打印不做预览，确认打印吗？")))
        return;
    // The pending list goes by gl_djh; a query view may name its own number column.
    const QString field = pending || v.numberField.isEmpty() ? QStringLiteral("gl_djh") : v.numberField;
    QStringList numbers;
    for (int r = 0; r < h.rawRowCount(); ++r)
        numbers << h.value(r, h.fieldIndex(field)).toString();
    // one after the other, without the print-style chooser
    const QString chooser = sysParams.cs_cs011;
    sysParams.cs_cs011 = QStringLiteral("0");
    for (const QString& n : numbers) {
        if (!setPrinPara(n, QStringLiteral("2")))
            break;   // its template is missing: it was said once
        docprint::printReport(frxReport1, false);
    }
    // The loop above leaves by break, not by return, so that the setting is put back and the print
    // query closed after a missing template too.
    sysParams.cs_cs011 = chooser;
    F_DataModule->Q_GoodsPrin.close();
}

void TF_DocFrame::unapproveAll()
{
    if (!query->btn_UnChk->isEnabled())
        return;
    if (currentView() != 0) {
        showMessage(QStringLiteral("取消审核只能在单据表进行！"));
        return;
    }
    const DocKind::QueryView& v = m_kind.queryPages[0].views[0];
    db::Dataset& h = *v.list;
    if (!h.active() || h.isEmpty() || !m_kind.unapprove)
        return;
    if (!Ui::get().ask(QStringLiteral("您的操作将取消当前界面中所有已审核的单据，\r\n\r\n（如需取消审核某个单据，请按【否(N)】！），"
                                      "\r\n\r\n如果在取消审核结束后仍有未取消审核的单据，\r\n\r\n请单独取消审核！")))
        return;
    const QString field = v.numberField.isEmpty() ? QStringLiteral("gl_djh") : v.numberField;
    // The numbers are copied out first, so the loop does not depend on the list's rows while
    // documents change state.
    QStringList numbers;
    for (int r = 0; r < h.rawRowCount(); ++r)
        numbers << h.value(r, h.fieldIndex(field)).toString();
    int done = 0;
    {
        // The inner block ends the batch before the list is searched again and the result shown,
        // so passFlag is already cleared by then.
        BatchUnapprove batch;
        for (const QString& n : numbers) {
            // A document that fails does not stop the run. With 10 listed and 2 failing, the
            // message reports 10 and 8.
            if (m_kind.unapprove(n))
                ++done;
        }
    }
    searchQuery();
    showMessage(QStringLiteral("取消审核完成，共 %1 个单据，\r\n\r\n取消审核 %2 个单据，\r\n\r\n如果有未取消审核的单据，\r\n\r\n请单独取消审核！")
                    .arg(numbers.size())
                    .arg(done));
}

// Does not write the return itself: it leaves the number in zdthDocNo and closes the window as
// accepted. The number must be set before done(), which ends the dialog.
void TF_DocFrame::returnWhole()
{
    if (currentView() != 0) {
        showMessage(QStringLiteral("整单退货只能在单据表进行！"));
        return;
    }
    const QString n = selectedQueryNumber();
    if (n.isEmpty())
        return;
    zdthDocNo = n;
    QDialog::done(QDialog::Accepted);
}
