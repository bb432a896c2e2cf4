/*
 * Handles a customer's return document: entry, saving, approval and printing, on top of TF_Spxs.
 * FormActivate starts a fresh entry unless one is being kept, and copySale fills it from the sale
 * named in zdthDocNo. updateBottomJe works out the amount due from the lines and ends in
 * setButtons, which locks customer and warehouse while there are lines. returnedSale carries the
 * copied sale's number on to btnOKClick, which saves it with the document.
 */
#include "sales/xsth.h"

#include "coreui/inputrules.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "coreui/formats.h"
#include "coreui/partyfinder.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TF_Xsth::TF_Xsth(QWidget* parent) : TF_Spxs(describe(), parent) { setObjectName(QStringLiteral("F_Xsth")); }

void TF_Xsth::FormActivate()
{
    if (keepsEntry())
        return;
    const QDate t = Clock::today();
    query->tdate1->setDate(t.addMonths(-1).addDays(1 - t.day()));
    query->tdate2->setDate(t);
    futureDateAnswer = QStringLiteral("0");
    entry->tsfje->setValue(0);
    entry->showPayable(0);
    goodsAddFrom = m_kind.entryKey;
    returnedSale.clear();
    // Signals are blocked so that going back to the first page does not set off the page-change
    // handling in the middle of the reset.
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);
    applyRights();
    pending->btn_Date->setVisible(!m_kind.dateWindow.isEmpty() && Forms::registeredNames().contains(m_kind.dateWindow));
    resetEntryParty();
    entry->partyBox->setEnabled(true);
    entry->btnSeleGhs->setVisible(true);
    entry->tnote->clear();
    entry->RzPanel_Tm->show();
    entry->RzPanel_Tm->raise();
    entry->tSptm->setFocus();
    entry->dateCg->blockSignals(true);
    entry->dateCg->setDate(t);
    entry->dateCg->blockSignals(false);
    entry->jsn->setText(freshNumber(t.toString(QStringLiteral("yyyy-MM-dd"))));
    fillHandlers();
    fillWarehouses();
    setGhsList(entry->partyFinder->order->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    applyFormats();
    // Taken and cleared at once, so the next activation does not copy the same sale again.
    const QString sale = zdthDocNo;
    zdthDocNo.clear();
    openGridViewData(entry->jsn->text());
    if (!sale.isEmpty())
        copySale(sale);
    setButtons();
    FormResize();
}

// Returns false, with the entry untouched, when no sale with ls_status 1 has this number, when its
// customer, warehouse or user row is missing (the joins drop it), or when the user declines a
// repeated return.
bool TF_Xsth::copySale(const QString& sale)
{
    const DocKindDef& xs = dockinds::byKey(m_kind.returnKind.isEmpty() ? QStringLiteral("XS") : m_kind.returnKind);
    const db::Result h = accountDb().query(
        QStringLiteral("select a.ls_yfje,a.ls_sfje,a.ls_note,b.kh_name,a.kh_sn,c.ck_name,d.u_name,a.ls_th from jxc_lsxsd a,"
                       "jxc_khxx b,jxc_ckxx c,jxc_user d where a.kh_sn=b.kh_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn "
                       "and a.gl_djh=:n and a.ls_status=1"),
        db::Params::of({{"n", sale}}));
    if (h.rows.isEmpty())
        return false;
    const auto& r = h.rows[0];
    // a sale returned whole once would be credited to the customer twice
    if (r[7].toInt() == 1 &&
        !Ui::get().ask(QStringLiteral("销售单%1已经整单退货，再次整单退货将重复退款，确认继续吗？").arg(sale)))
        return false;
    const docs::Outcome o = docs::addDraftLinesFrom(def(), entry->jsn->text(), docDate(), xs, sale);
    // The lines may have been filed under another number than the one passed in, so the box and
    // the grid take the number returned.
    entry->jsn->setText(o.number);
    openGridViewData(o.number);
    returnedSale = sale;
    entry->tnote->setText(r[2].toString());
    entry->partyBox->setText(r[3].toString());
    *m_kind.partySource.current = r[4].toString();
    // A name no longer in the list gives index -1, which leaves the box without a selection.
    entry->comCk->setCurrentIndex(entry->comCk->findText(r[5].toString()));
    entry->comUser->setCurrentIndex(entry->comUser->findText(r[6].toString()));
    // the amount due includes the sale's discount line: returning it all
    // leaves the customer's account where it was before the sale
    updateBottomJe();
    // Must follow updateBottomJe, which may put the amount due in this box; what was paid on the
    // sale replaces it.
    entry->tsfje->setValue(r[1].toDouble());
    return true;
}

void TF_Xsth::setButtons()
{
    showLineButtons();
    const bool has = m_kind.entryLines->active() && !m_kind.entryLines->isEmpty();
    // customer and warehouse are the lines' once there are lines
    entry->partyBox->setEnabled(!has);
    entry->btnSeleGhs->setEnabled(!has);
    entry->comCk->setEnabled(!has);
}

void TF_Xsth::updateBottomJe()
{
    // Rounded before it is shown, so that the amount due and the amount paid agree. With cs_xsje
    // other than "0" the paid box keeps what it holds.
    double due = ownLinesTotal(entry->jsn->text(), def().dueSkipsDiscountLine);
    if (isTrue(sysParams.cs_zjews))
        due = roundTo(due, totalDecimals());
    entry->showPayable(due);
    if (sysParams.cs_xsje == QLatin1String("0"))
        entry->tsfje->setValue(due);
    setButtons();
}

void TF_Xsth::btnAddOldClick()
{
    // A disabled button sends no clicks, so this stops calls that come by another way.
    if (!entry->btnAddOld->isEnabled())
        return;
    if (entry->partyBox->text().trimmed().isEmpty()) {
        showMessage(m_kind.partySource.missingMessage());
        return;
    }
    TF_Spxs::btnAddOldClick();
}

void TF_Xsth::btnOKClick()
{
    const QString party = customerForSave();
    if (party.isEmpty())
        return;
    // The one flag picks the wording of the question and tells saveEntry whether to approve, so
    // the two cannot differ.
    const bool approveNow = !settingOff(sysParams.cs_shdj);
    const QString question =
        approveNow ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“退货查询”中取消审核！")
                   : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");
    docs::Head h;
    h.party = party;
    h.settlement = 1;
    h.extra = {{QStringLiteral("th_qk"), 0}};
    // Only a return copied from a sale names that sale; one entered by hand leaves both fields
    // unset.
    if (!returnedSale.isEmpty()) {
        h.returnedKind = &dockinds::byKey(m_kind.returnKind);
        h.returnedNumber = returnedSale;
    }
    saveEntry(h, question, approveNow, false);
}

bool TF_Xsth::checkDj(const QString& number) { return approveSaved(number); }

void TF_Xsth::setShspList()
{
    TF_DocFrame::setShspList();
    db::Dataset& h = F_DataModule->Q_Shdj;
    // Read after the base class has set up the list; with no rows the name is blanked, so no
    // earlier customer stays on show.
    pending->ghsname->setText(h.active() && !h.isEmpty() ? h.fieldByName(QStringLiteral("kh_name")).asString() : QString());
}

bool TF_Xsth::setPrinPara(const QString& number, const QString& flag)
{
    QMap<QString, QString> extra;
    // Only flag "1" adds the amounts, as they are read from the entry boxes and describe the
    // document being entered.
    if (flag == QLatin1String("1"))
        extra = entryCustomerVariables(this, entry->yfje->property("value").toDouble(), entry->tsfje->value());
    return loadDocumentReport(number, flag, xsthTemplate, extra);
}
