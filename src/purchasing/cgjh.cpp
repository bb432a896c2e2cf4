/*
 * Runs the purchase receipt window on top of the shared document frame: entry, approval of pending
 * receipts, undoing approvals, whole returns and printing. Lines are kept under the document
 * number drawn on activation, so each way of adding goods works on that number and then refreshes
 * the line buttons and the payable. The supplier of the entry is the global curGhsSn, and the
 * pending page reads its selected head from Q_Shdj.
 */
#include "purchasing/cgjh.h"

#include "platform/ui/forms.h"
#include "core/codes.h"
#include "core/lookups.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/reportvars.h"
#include "core/rights.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/basket.h"
#include "coreui/partyfinder.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/unapprove.h"
#include "coreui/inputrules.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"
#include "purchasing/cgjh_check.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const DocKindDef& receipt() { return dockinds::byKey(QStringLiteral("CJ")); }

}  // namespace

QMap<QString, QString> TF_Cgjh::entrySupplierVariables(const TF_DocFrame* w)
{
    const db::Result g = accountDb().query(QStringLiteral("select ghs_lxr,ghs_tele,ghs_address from jxc_ghsxx where ghs_sn=:g"),
                                           db::Params::of({{"g", curGhsSn}}));
    // The index follows the order of the select: 0 contact, 1 telephone, 2 address. Without a
    // supplier row each gives an empty text, so the report still gets all its variables.
    const auto supplier = [&](int i) { return g.rows.isEmpty() ? QString() : db::valueText(g.rows[0][i]); };
    return {{QStringLiteral("ghsName"), w->entry->partyBox->text().trimmed()},
            {QStringLiteral("ghsLxr"), supplier(0)},
            {QStringLiteral("ghsTele"), supplier(1)},
            {QStringLiteral("ghsAddress"), supplier(2)},
            {QStringLiteral("jhDate"), w->docDate()}};
}

TF_Cgjh::TF_Cgjh(QWidget* parent) : TF_DocFrame(describe(), parent)
{
    setObjectName(QStringLiteral("F_Cgjh"));
    actions->onTrigger(actions->named(QStringLiteral("btnAddNew")), [this] { btnAddNewClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btnInOut")), [this] { btnInOutClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btn_UnChkAll")), [this] { btn_UnChkAllClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btn_Zdth")), [this] { btn_ZdthClick(); });
    connect(entry->tSptm, &QLineEdit::returnPressed, this, [this] { tSptmKeyDown(); });
}

void TF_Cgjh::FormActivate()
{
    // Leaves before anything is reset, so an entry in progress keeps its number, date and lines
    // when the window is activated again.
    if (keepsEntry())
        return;
    startTradeEntry(QStringLiteral("CT"));
    const QDate t = Clock::today();
    // Signals are blocked so that setting the date here starts no date handler before the number
    // is drawn below.
    entry->dateCg->blockSignals(true);
    // With cs_djrq at "1" the last date stays for the next receipt, unless freshOpen is "0", which
    // forces today. freshOpen is cleared afterwards, so it counts for one activation.
    if (sysParams.cs_djrq != QLatin1String("1") || freshOpen == QLatin1String("0"))
        entry->dateCg->setDate(t);
    entry->dateCg->blockSignals(false);
    freshOpen.clear();

    // Must follow the date, since the number is drawn for docDate().
    entry->jsn->setText(
        getNewDocNoForDate(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("CJ"), docDate()));
    openGridViewData(entry->jsn->text());
    fillSettlementCombo(entry->comJsfs, QStringLiteral("cg"));
    // Entries are chosen by position, 1 or 0, so the order in which fillSettlementCombo() adds
    // them matters.
    entry->comJsfs->setCurrentIndex(sysParams.cs_activatets.toInt() == 1 ? 1 : 0);
    fillHandlers();
    fillWarehouses();
    setGhsList(entry->partyFinder->order->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    applyFormats();
    // lines left under the drawn number show with their totals at once
    showLineButtons();
    updateBottomJe();
    FormResize();
}

double TF_Cgjh::payable(const QString& number) const { return ownLinesTotal(number, true); }

void TF_Cgjh::updateBottomJe()
{
    double p = payable(entry->jsn->text());
    // Rounding happens here, after the lines are added up, and depends on the setting: with
    // totalDecimals() at 1, 10.26 shows as 10.3.
    if (isTrue(sysParams.cs_zjews))
        p = roundTo(p, totalDecimals());
    entry->showPayable(p);
    // With cs_cgje at "0" the paid box follows the payable on each update, so adding a line
    // replaces an amount typed there. With other values it is left alone.
    if (sysParams.cs_cgje == QLatin1String("0"))
        entry->tsfje->setValue(p);
}

void TF_Cgjh::btnAddOldClick()
{
    // Qt holds back clicks on a disabled button but not direct calls of this method, so the state
    // is tested here too.
    if (!entry->btnAddOld->isEnabled())
        return;
    // Tells the goods picker which window opened it; it has to be set before the picker is shown.
    goodsAddFrom = QStringLiteral("cgjh");
    Forms::showByClassName(QStringLiteral("TF_Cgjh_Add"));
    // The lines are read again by number, because the picker may have added some.
    openGridViewData(entry->jsn->text());
    showLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnAddNewClick()
{
    addNewGoods(QStringLiteral("cgjh_new"));
    openGridViewData(entry->jsn->text());
    showLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnInOutClick()
{
    Forms::showByClassName(QStringLiteral("TF_Cgjh_Import"));
    openGridViewData(entry->jsn->text());
    showLineButtons();
    updateBottomJe();
}

void TF_Cgjh::tSptmKeyDown()
{
    const QString code = entry->tSptm->text().trimmed();
    if (code.isEmpty())
        return;
    const QString goods = goodsOfBarcode(code);
    // An unknown barcode adds nothing; the box is emptied for the next scan.
    if (goods.isEmpty()) {
        entry->tSptm->clear();
        return;
    }
    // Adds one piece at the proposed purchase price, then shows the line whose number the service
    // returns.
    showScannedLine(
        docs::addOneOfGoods(receipt(), entry->jsn->text(), docDate(), goods,
                            TF_BasketPicker::proposedPurchasePrice(goods))
            .number);
    showLineButtons();
    updateBottomJe();
}

void TF_Cgjh::btnOKClick()
{
    if (!entryComplete())
        return;
    // Decides two things at once: the question put to the user and whether saveEntry() approves
    // the receipt or leaves it pending.
    const bool approveNow = !settingOff(sysParams.cs_shdj);
    const QString question =
        approveNow ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“采购入库查询”中取消审核！")
                   : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，可以在“待审核采\r\n\r\n购单”面板中，进行修改及审核操作！");
    docs::Head h;
    h.party = curGhsSn;
    // A combo without a selection reports -1, which is stored as 0, the first settlement entry.
    h.settlement = entry->comJsfs->currentIndex() < 0 ? 0 : entry->comJsfs->currentIndex();
    h.extra = {{QStringLiteral("j_th"), 0}};
    saveEntry(h, question, approveNow, isTrue(sysParams.cs_cs016));
}

bool TF_Cgjh::checkDj(const QString& number)
{
    return approveSaved(number);
}

// --- pending page -----------------------------------------------------------

void TF_Cgjh::btnRChkClick()
{
    // The tests run left to right, so the period is checked once a document is selected and the
    // button is enabled.
    if (selectedPendingNumber().isEmpty() || !pending->btn_Check->isEnabled() || !pendingPeriodOpen())
        return;
    // Taken before the approval dialog opens, so the approval applies to the row selected now even
    // if Q_Shdj moves meanwhile.
    const qint64 headId = F_DataModule->Q_Shdj.fieldByName(QStringLiteral("id")).asInteger();
    const CheckedHead r = selectedPendingHead(def(), QStringLiteral("ghs_name"));
    // A cancelled dialog returns no value and nothing is approved; the list is searched again
    // either way.
    if (const std::optional<docs::Approval> a = TF_Cgjh_Check::askApproval(r, kind().dueUnit))
        approvePending(headId, r.number, *a);
    searchPending();
}

// --- query page -------------------------------------------------------------

void TF_Cgjh::setShspList()
{
    TF_DocFrame::setShspList();
    db::Dataset& h = F_DataModule->Q_Shdj;
    // A closed or empty list clears the supplier name, so the last one does not linger.
    pending->ghsname->setText(h.active() && !h.isEmpty() ? h.fieldByName(QStringLiteral("ghs_name")).asString() : QString());
}

void TF_Cgjh::btn_UnChkAllClick() { unapproveAll(); }

void TF_Cgjh::btn_ZdthClick() { returnWhole(); }

bool TF_Cgjh::setPrinPara(const QString& number, const QString& flag)
{
    // prinFrom names the caller for the print selection window and is cleared afterwards, so it
    // can't be taken for a later caller's.
    if (isTrue(sysParams.cs_cs011)) {
        prinFrom = QStringLiteral("cgjh");
        Forms::showByClassName(QStringLiteral("TF_PrinSele"));
        prinFrom.clear();
    }
    QMap<QString, QString> extra;
    // Flag "1" prints from the entry page, so supplier, operator and amounts are read from its
    // boxes; other flags pass no extra variables.
    if (flag == QLatin1String("1")) {
        extra = entrySupplierVariables(this);
        // The amount in words is made from a text with exactly two decimals: 1234.5 goes in as
        // "1234.50".
        extra.insert({{QStringLiteral("aName"), curAdminName},
                      {QStringLiteral("gldjh2"), entry->tsn2->text()},
                      {QStringLiteral("xxyh"), QString()},
                      {QStringLiteral("xxyf"), printedAmount(entry->tyfje->value())},
                      {QStringLiteral("xxsf"), printedAmount(entry->tsfje->value())},
                      {QStringLiteral("yf"), amountInCapitals(QString::number(entry->tyfje->value(), 'f', 2))}});
    }
    return loadDocumentReport(number, flag, cgjhTemplate, extra);
}
