#include "sales/spxs.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/payrecords.h"
#include "core/proposals.h"
#include "core/reportvars.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "core/uncheck.h"
#include "core/ysyfk.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "coreui/partyfinder.h"
#include "platform/db/connection.h"
#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"
#include "sales/wxfk.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TF_Spxs::TF_Spxs(QWidget* parent) : TF_Spxs(describe(), parent) { setObjectName(QStringLiteral("F_Spxs")); }

TF_Spxs::TF_Spxs(const DocKind& kind, QWidget* parent) : TF_DocFrame(kind, parent)
{
    actions->onTrigger(actions->named(QStringLiteral("btnAddNew")), [this] { btnAddNewClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btnZpAdd")), [this] { btnZpAddClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btnInOut")), [this] { btnInOutClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btn_UnChkAll")), [this] { btn_UnChkAllClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btn_Zdth")), [this] { btn_ZdthClick(); });
    actions->onTrigger(actions->named(QStringLiteral("btnZpAdd2")), [this] { btnZpAdd2Click(); });
    actions->onTrigger(actions->named(QStringLiteral("btn_Lxdy")), [this] { printListedDocuments(true); });
    actions->onTrigger(actions->named(QStringLiteral("btn_Lxdy3")), [this] { printListedDocuments(false); });
    actions->onTrigger(actions->named(QStringLiteral("btnWxsk")), [this] { btnWxskClick(); });
    connect(entry->tSptm, &QLineEdit::returnPressed, this, [this] { tSptmKeyDown(); });
    // the money taken for the open sale shows as soon as the book has it
    if (def().paymentsHoldNumbers) {
        m_paymentWatch = new QTimer(this);
        m_paymentWatch->setInterval(kPaymentWatchMs);
        connect(m_paymentWatch, &QTimer::timeout, this, [this] { watchPayments(); });
        m_paymentWatch->start();
    }
}

QString TF_Spxs::customerForSave()
{
    // the entry's checks made the box's name the customer chosen
    return entryComplete() ? *m_kind.partySource.current : QString();
}

double TF_Spxs::minimumRate()
{
    bool ok = false;
    const double v = sysParams.cs_zdzk.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

QString TF_Spxs::minimumRateMessage()
{
    return QStringLiteral("商品的最低折扣为：“%1”，\r\n\r\n打折率不能低于最低折扣！").arg(sysParams.cs_zdzk);
}

void TF_Spxs::FormActivate()
{
    if (keepsEntry())
        return;
    // a paid sale left unsaved comes back under the head it was paid under
    if (paidDraft())
        m_keptHead = {m_paidNumber,
                      entry->partyBox->text(),
                      *m_kind.partySource.current,
                      entry->comJsfs->currentIndex(),
                      handlerKey(),
                      warehouseKey(),
                      entry->tnote->text(),
                      entry->tsn2->text(),
                      entry->dateCg->dateTime()};
    startTradeEntry(m_kind.returnKind);
    const QDateTime now = Clock::now();
    for (const char* b : {"btnZpAdd", "btnAddNew", "btnInOut"})
        actions->named(QString::fromLatin1(b))->setEnabled(entry->btnAddOld->isEnabled());
    extraButton(QStringLiteral("btnWxsk"))
        ->setVisible(isTrue(sysParams.cs_wxzf) && !sysParams.cs_mchid.isEmpty() && !sysParams.cs_key.isEmpty());
    // windows of the kind not in this program show no button
    const QStringList built = Forms::registeredNames();
    entry->btnInOut->setVisible(built.contains(QStringLiteral("TF_Spxs_Import")));
    pending->btn_Date->setVisible(built.contains(m_kind.dateWindow));

    // the date carries the time of day when cs_cs014 is on
    const bool withTime = isTrue(sysParams.cs_cs014);
    entry->dateCg->setDisplayFormat(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    entry->dateCg->blockSignals(true);
    if (sysParams.cs_djrq != QLatin1String("1") || freshOpen == QLatin1String("0"))
        entry->dateCg->setDateTime(now);
    entry->dateCg->blockSignals(false);
    freshOpen.clear();

    // a sale paid for but left unsaved comes back first
    const QString paid = docs::paidDraft(def());
    entry->jsn->setText(paid.isEmpty() ? freshNumber(entry->dateCg->date().toString(QStringLiteral("yyyy-MM-dd")))
                                       : paid);
    openGridViewData(entry->jsn->text());
    fillSettlementCombo(entry->comJsfs, QStringLiteral("xs"));
    entry->comJsfs->setCurrentIndex(sysParams.cs_activatets.toInt() == 1 ? 1 : 0);
    fillHandlers();
    fillWarehouses();
    setGhsList(entry->partyFinder->order->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    applyFormats();
    // the discount columns need the switch and the price right
    const bool rates = isTrue(sysParams.cs_jhzk) && showPriceRight;
    for (DataGrid* g : {entry->cxGridView, pending->cxGrid3View})
        for (const char* f : {"ls_dzl", "zhdj"})
            g->setColumnVisible(QString::fromLatin1(f), rates);
    pending->cxGrid3View->setColumnVisible(QStringLiteral("ls_cbj"), showCostRight);
    entry->cxGridView->setColumnVisible(QStringLiteral("ls_cbj"), showCostRight);
    showLineButtons();
    m_paidNumber.clear();
    takePaidState();
    if (!paid.isEmpty())
        restoreKeptHead();
    updateBottomJe();
    FormResize();
}

void TF_Spxs::restoreKeptHead()
{
    if (m_keptHead.number != entry->jsn->text()) {
        // The head it was paid under is not known here (kept by another
        // run of the program): the clerk names the customer again rather
        // than the default one taking what stays owed.
        entry->partyBox->clear();
        m_kind.partySource.current->clear();
        return;
    }
    entry->partyBox->setText(m_keptHead.partyName);
    *m_kind.partySource.current = m_keptHead.partyCode;
    if (m_keptHead.settlement >= 0 && m_keptHead.settlement < entry->comJsfs->count())
        entry->comJsfs->setCurrentIndex(m_keptHead.settlement);
    keyedcombo::selectKey(entry->comUser, m_keptHead.handler);
    keyedcombo::selectKey(entry->comCk, m_keptHead.warehouse);
    entry->tnote->setText(m_keptHead.note);
    entry->tsn2->setText(m_keptHead.externalNumber);
    entry->dateCg->blockSignals(true);
    entry->dateCg->setDateTime(m_keptHead.date);
    entry->dateCg->blockSignals(false);
}

bool TF_Spxs::paidDraft() const { return !m_paidNumber.isEmpty() && m_paidNumber == entry->jsn->text(); }

void TF_Spxs::takePaidState()
{
    const QString number = entry->jsn->text();
    // no record names the number: no holder, whoever is logged in
    const QString holder = docs::paymentHolder(def(), number);
    if (holder.isEmpty() || holder != curAdminName)
        return;
    m_paidAmount = payrecords::paidAmount(number);
    m_paidNumber = number;
}

namespace {
// What is known of a sale's money while one of its payments waits: what was
// taken already, and the part not yet known.
QString waitingText(const payrecords::Standing& s)
{
    const QString waiting = QStringLiteral("一笔%1元的收款尚未确认").arg(payprotocol::yuanText(s.waitingFen));
    return s.paidFen > 0 ? QStringLiteral("本单已收款%1元，另有%2").arg(payprotocol::yuanText(s.paidFen), waiting)
                         : QStringLiteral("本单有") + waiting;
}
}  // namespace

bool TF_Spxs::refusedAsPaid()
{
    // a payment settled elsewhere meanwhile locks the goods as well
    takePaidState();
    if (!paidDraft())
        return false;
    // what is known of the money: taken, or waiting for its query
    const payrecords::Standing s = payrecords::standing(m_paidNumber, curAdminName);
    showMessage(s.waitingFen > 0 ? waitingText(s) + QStringLiteral("，不能再改动商品！\r\n\r\n"
                                                                   "请按“微信收款(F6)”查询该笔收款。")
                            : QStringLiteral("本单已经按单号%1收款，不能再改动商品！\r\n\r\n请保存单据。").arg(m_paidNumber));
    return true;
}

void TF_Spxs::btnWxskClick()
{
    // the entry page's sale only, and only where the button is offered
    const QPushButton* b = extraButton(QStringLiteral("btnWxsk"));
    if (!b || b->isHidden() || !b->isEnabled() || cxPage->currentIndex() != 0)
        return;
    if (!m_kind.entryLines->active() || m_kind.entryLines->isEmpty()) {
        showMessage(QStringLiteral("单据中没有业务发生，不能收款！"));
        return;
    }
    // a payment settled elsewhere meanwhile (微信支付宝查询) counts as received
    takePaidState();
    if (paidDraft() && m_paidAmount > 0)
        entry->tsfje->setValue(m_paidAmount);
    // what is paid for this sale already counts: only the rest is offered,
    // and a payment still waiting is queried first (in the payment window)
    const payrecords::Standing s = payrecords::standing(entry->jsn->text(), curAdminName);
    if (s.waitingFen == 0) {
        if (const QString r = payrecords::payRefusal(entry->jsn->text(), s, s.owedFen()); !r.isEmpty()) {
            showMessage(r);
            return;
        }
    }
    double offered = double(s.owedFen()) / 100.0;
    if (s.paidFen == 0 && s.waitingFen == 0 && entry->tsfje->value() > 0 && entry->tsfje->value() < offered)
        offered = entry->tsfje->value();   // the part the customer pays now
    // the payment names the sale's number: it must be this draft's alone
    const QString number = paidDraft() ? entry->jsn->text() : ensureOwnNumber();
    payDocNo = number;
    payAmount = sqlnum::plain(offered);
    modiDateFlag = m_kind.entryKey;
    Forms::showModal(Forms::get<TF_Wxfk>());
    payDocNo.clear();
    payAmount.clear();
    modiDateFlag.clear();
    takePaidState();
    if (paidDraft() && m_paidAmount > 0)
        entry->tsfje->setValue(m_paidAmount);   // what the gateway took for the sale
}

void TF_Spxs::dropEntryLines()
{
    if (paidDraft()) {
        // the payment names this number: its goods wait here for the save,
        // or for the query of a payment whose outcome is not known
        const payrecords::Standing s = payrecords::standing(m_paidNumber, curAdminName);
        showMessage(s.waitingFen > 0 ? waitingText(s) + QStringLiteral("，顾客可能已经付款，商品已保留。\r\n\r\n"
                                                                       "下次打开销售窗口时请按“微信收款(F6)”查询该笔收款，再保存该单！")
                                : QStringLiteral("本单已经按单号%1收款，商品已保留，下次打开销售窗口时请保存该单！")
                                      .arg(m_paidNumber));
        return;
    }
    TF_DocFrame::dropEntryLines();
}

void TF_Spxs::btnDelClick()
{
    if (!refusedAsPaid())
        deleteEntryLine();
}

void TF_Spxs::btnModiClick()
{
    if (!refusedAsPaid())
        TF_DocFrame::btnModiClick();
}

void TF_Spxs::btnAddNewClick()
{
    if (!refusedAsPaid())
        issueKit();
}

void TF_Spxs::updateBottomJe()
{
    // the operator's own lines: another operator's draft under the number is not this sale's
    double due = ownLinesTotal(entry->jsn->text(), true);
    if (isTrue(sysParams.cs_zjews))
        due = roundTo(due, totalDecimals());
    entry->showPayable(due);
    if (paidDraft() && m_paidAmount > 0)
        entry->tsfje->setValue(m_paidAmount);   // what the customer paid through the gateway
    else if (sysParams.cs_xsje == QLatin1String("0"))
        entry->tsfje->setValue(due);
    const bool has = m_kind.entryLines->active() && !m_kind.entryLines->isEmpty();
    // prices, costs and stock checks of the lines refer to that warehouse
    entry->comCk->setEnabled(!has);
}

void TF_Spxs::btnAddOldClick()
{
    if (!entry->btnAddOld->isEnabled() || refusedAsPaid())
        return;
    goodsAddFrom = m_kind.entryKey;
    Forms::showByClassName(m_kind.addWindow);
    openGridViewData(entry->jsn->text());
    showLineButtons();
    updateBottomJe();
}

void TF_Spxs::btnZpAddClick()
{
    if (!entry->btnAddOld->isEnabled() || m_kind.giftAddWindow.isEmpty() || refusedAsPaid())
        return;
    goodsAddFrom = m_kind.entryKey;
    Forms::showByClassName(m_kind.giftAddWindow);
    openGridViewData(entry->jsn->text());
    showLineButtons();
    updateBottomJe();
}

void TF_Spxs::btnZpAdd2Click()
{
    if (selectedPendingNumber().isEmpty() || m_kind.giftAddWindow.isEmpty())
        return;
    goodsAddFrom = m_kind.pendingKey;
    Forms::showByClassName(m_kind.giftAddWindow);
    goodsAddFrom = m_kind.entryKey;
    setShspList();
}

void TF_Spxs::btnInOutClick()
{
    if (refusedAsPaid())
        return;
    Forms::showByClassName(QStringLiteral("TF_Spxs_Import"));
    openGridViewData(entry->jsn->text());
    showLineButtons();
    updateBottomJe();
}

bool TF_Spxs::rateAllowed(double rate)
{
    if (rate >= minimumRate())
        return true;
    showMessage(minimumRateMessage() + QStringLiteral("\r\n\r\n已恢复到无折扣状态！"));
    return false;
}

void TF_Spxs::lineEdited(bool pending, const QString& field, const QString& text)
{
    if (!pending && refusedAsPaid()) {
        openGridViewData(entry->jsn->text());
        return;
    }
    TF_DocFrame::lineEdited(pending, field, text);
}

void TF_Spxs::tSptmKeyDown()
{
    const QString code = entry->tSptm->text().trimmed();
    if (code.isEmpty())
        return;
    if (refusedAsPaid()) {
        entry->tSptm->clear();
        return;
    }
    const QString goods = goodsOfBarcode(code);
    if (goods.isEmpty()) {
        entry->tSptm->clear();
        return;
    }
    const double price = getSalePrice(*m_kind.partySource.current, goods).toDouble();
    double cost = getCostPrice(goods, warehouseKey(), entry->dateCg->date().toString(QStringLiteral("yyyy-MM-dd")));
    double totalCost = cost;
    if (isTrue(sysParams.cs_zjews))
        totalCost = roundTo(totalCost, totalDecimals());
    QVariantMap extra;
    for (const auto& [role, value] : std::initializer_list<std::pair<QString DocKindDef::*, QVariant>>{
             {&DocKindDef::lineRate, 1}, {&DocKindDef::lineNetAmount, price}, {&DocKindDef::lineGift, QStringLiteral("")},
             {&DocKindDef::lineCost, cost}, {&DocKindDef::lineTotalCost, totalCost}})
        if (!(def().*role).isEmpty())
            extra.insert(def().*role, value);
    showScannedLine(docs::addOneOfGoods(def(), entry->jsn->text(), docDate(), goods, price, extra).number);
    showLineButtons();
    updateBottomJe();
}

void TF_Spxs::btnOKClick()
{
    // the money of a payment in doubt is settled by its query before the sale's is booked
    if (const QString why = payrecords::waitingRefusal(entry->jsn->text(), QStringLiteral("保存")); !why.isEmpty()) {
        showMessage(why);
        return;
    }
    // what the gateway took is read afresh: a payment settled meanwhile (on
    // another workstation's query) is received with the sale, and the
    // question says so
    const QString raised = raisePaidToTaken();
    const QString party = customerForSave();
    if (party.isEmpty())
        return;
    if (!saveStockAllows())
        return;
    const int settlement = entry->comJsfs->currentIndex() < 0 ? 0 : entry->comJsfs->currentIndex();
    if (!prepaymentAllows(party, settlement, entry->tyfje->value() - entry->tsfje->value()))
        return;
    const bool approveNow = !settingOff(sysParams.cs_shdj);
    const QString question =
        approveNow ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“%1”中取消审核！")
                         .arg(m_kind.queryPages[0].caption)
                   : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");
    docs::Head h;
    h.party = party;
    h.settlement = settlement;
    h.extra = {{QStringLiteral("ls_th"), 0}};
    saveEntry(h, raised.isEmpty() ? question : raised + QStringLiteral("\r\n\r\n") + question, approveNow,
              isTrue(sysParams.cs_djzddy));
}

QString TF_Spxs::raisePaidToTaken()
{
    takePaidState();
    if (!paidDraft())
        return {};
    const qint64 shown = payprotocol::toFen(entry->tsfje->value()).value_or(0),
                 taken = payprotocol::toFen(m_paidAmount).value_or(0);
    if (shown >= taken)
        return {};
    entry->tsfje->setValue(m_paidAmount);
    return QStringLiteral("本单已通过微信支付宝收款%1元，实收金额已由%2元改为%1元。")
        .arg(payprotocol::yuanText(taken), payprotocol::yuanText(shown));
}

void TF_Spxs::showMoneyTaken()
{
    // a typed 实收 is the clerk's until F5, which raises it and says so
    if (entry->tsfje->hasFocus() || !m_kind.entryLines->active() || m_kind.entryLines->isEmpty())
        return;
    // a ledger tool writing on its worker would hold the read for its busy
    // wait: the watch looks again after it
    if (db::WriteOffWindow::active())
        return;
    raisePaidToTaken();
}

void TF_Spxs::watchPayments()
{
    // no read while a write of this workstation is open
    if (!isVisible() || cxPage->currentIndex() != 0 || accountDb().transactionDepth() > 0 ||
        db::WriteOffWindow::active())
        return;
    // a commit seen while the clerk types 实收 is looked at once he has left it
    if (entry->tsfje->hasFocus())
        return;
    // another workstation's commit is what can have settled a payment
    const qint64 version =
        accountDb().queryNative(QStringLiteral("pragma data_version")).rows.value(0).value(0).toLongLong();
    if (version == m_bookSeen)
        return;
    m_bookSeen = version;
    showMoneyTaken();
}

void TF_Spxs::changeEvent(QEvent* e)
{
    TF_DocFrame::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && cxPage->currentIndex() == 0)
        showMoneyTaken();
}

bool TF_Spxs::checkDj(const QString& number)
{
    // the prepayment question is the operator's before the approval's transaction
    const db::Result h = accountDb().query(
        QStringLiteral("select %1,%2,%3,%4,%5 from %6 where gl_djh=:n and %7=0")
            .arg(def().headParty, def().headSettlement, def().headDue, def().headPaid, QStringLiteral("id"),
                 def().headTable, def().headStatus),
        db::Params::of({{"n", number}}));
    if (!h.rows.isEmpty() &&
        !prepaymentAllows(h.rows[0][0].toString(), h.rows[0][1].toInt(), h.rows[0][2].toDouble() - h.rows[0][3].toDouble()))
        return false;
    return approveSaved(number);
}

QString TF_Spxs::approvalRefusal(const QString& number, const QString& date)
{
    // the money of a payment in doubt is settled by its query before the sale is approved
    if (const QString why = payrecords::waitingRefusal(number, QStringLiteral("审核")); !why.isEmpty())
        return why;
    const QString r = checkDocAllowed(number, date);
    return r == QLatin1String("ok") ? QString() : r;
}

void TF_Spxs::setShspList()
{
    TF_DocFrame::setShspList();
    db::Dataset& h = F_DataModule->Q_Shdj;
    pending->ghsname->setText(h.active() && !h.isEmpty() ? h.fieldByName(QStringLiteral("kh_name")).asString() : QString());
    const bool lines = F_DataModule->Q_Shsp.active() && !F_DataModule->Q_Shsp.isEmpty();
    actions->named(QStringLiteral("btnZpAdd2"))->setEnabled(lines && allowed(def().addPendingRight));
}

QMap<QString, QString> TF_Spxs::entryCustomerVariables(const TF_DocFrame* w, double due, double paid)
{
    const QString code = *w->kind().partySource.current;
    const db::Result g = accountDb().query(
        QStringLiteral("select kh_sn,kh_lxr,kh_tele,kh_address,kh_note from jxc_khxx where kh_sn=:k"),
        db::Params::of({{"k", code}}));
    const auto customer = [&](int i) { return g.rows.isEmpty() ? QString() : db::valueText(g.rows[0][i]); };
    const double owed = getCurrentBalance(code, QStringLiteral("kh")).toDouble();
    return {{QStringLiteral("khName"), w->entry->partyBox->text().trimmed()},
            {QStringLiteral("khBh"), customer(0)},
            {QStringLiteral("khLxr"), customer(1)},
            {QStringLiteral("khTele"), customer(2)},
            {QStringLiteral("khAddress"), customer(3)},
            {QStringLiteral("khNote"), customer(4)},
            {QStringLiteral("khqk"), printedAmount(owed)},
            {QStringLiteral("jhDate"), w->docDate()},
            {QStringLiteral("aName"), curAdminName},
            {QStringLiteral("xxyh"), QString()},
            {QStringLiteral("xxyf"), printedAmount(due)},
            {QStringLiteral("xxsf"), printedAmount(paid)},
            {QStringLiteral("yf"), amountInCapitals(QString::number(due, 'f', 2))},
            {QStringLiteral("ljqkje"), printedAmount(owed + due - paid)}};
}

bool TF_Spxs::setPrinPara(const QString& number, const QString& flag)
{
    if (isTrue(sysParams.cs_cs011)) {
        prinFrom = m_kind.entryKey;
        Forms::showByClassName(QStringLiteral("TF_PrinSele"));
        prinFrom.clear();
    }
    QMap<QString, QString> extra;
    if (flag == QLatin1String("1")) {
        extra = entryCustomerVariables(this, entry->tyfje->value(), entry->tsfje->value());
        extra.insert(QStringLiteral("gldjh2"), entry->tsn2->text());
    }
    return loadDocumentReport(number, flag, spxsTemplate, extra);
}
