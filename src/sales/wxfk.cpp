/*
 * Collects a sale's money by a payment code through the gateway, one request at a time.
 * FormActivate resets the dialog and looks for a payment of the sale still waiting. btnFkClick
 * records a claim, btnFkcxClick looks one up; both pass through send to m_job, whose finished
 * signal runs received. That judges the reply against the number and fee sent, updates the record
 * and notes the amount paid, which btnCancelClick hands back in payAmount. A non-empty payPending
 * keeps the pay button disabled whenever setBusy runs.
 */
#include "sales/wxfk.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/numberinput.h"
#include "core/payrecords.h"
#include "core/payutil.h"
#include "platform/os/programfolder.h"
#include "platform/ui/ui.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

https::Options TF_Wxfk::transport;

// Cuts a leading https prefix in either case, then all trailing slashes, so the fixed path is
// joined by exactly one. A blank host gives an empty string, which btnFkClick and send take as "no
// gateway set".
QString TF_Wxfk::endpointFor(const QString& host)
{
    QString h = host.trimmed();
    if (h.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        h = h.mid(8);
    while (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    return h.isEmpty() ? QString() : QStringLiteral("https://") + h + QStringLiteral("/pay/gateway");
}

TF_Wxfk::Gateway TF_Wxfk::gatewaySetting()
{
    QSettings ini(ProgramFolder::file(QStringLiteral("paygateway.ini")), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Gateway"));
    // A relative certificate path is taken from the program's folder, not from the working
    // directory. An absent file or key leaves the value empty, and send then keeps the certificate
    // setting of transport.
    QString ca = ini.value(QStringLiteral("CaFile")).toString().trimmed();
    if (!ca.isEmpty() && QFileInfo(ca).isRelative())
        ca = ProgramFolder::file(ca);
    return {endpointFor(ini.value(QStringLiteral("Host")).toString()), ca};
}

TF_Wxfk::TF_Wxfk(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("微信支付宝付款"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    tsqm = new QLineEdit;
    tsqm->setMaxLength(64);
    tddh = new QLineEdit;
    tddh->setMaxLength(32);
    tzje = new QLineEdit;
    tzje->setMaxLength(10);
    rfk = new QPlainTextEdit;
    rfk->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("授权码：")), 0, 0);
    g->addWidget(tsqm, 0, 1, 1, 2);
    auto* hint = new QLabel(QStringLiteral("手机微信钱包或支付宝付款的二维码"));
    hint->setStyleSheet(QStringLiteral("color: gray"));
    g->addWidget(hint, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("销售单号：")), 2, 0);
    g->addWidget(tddh, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("付款金额：")), 3, 0);
    g->addWidget(tzje, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("元")), 3, 2);
    g->addWidget(new QLabel(QStringLiteral("返回信息：")), 4, 0, Qt::AlignTop);
    g->addWidget(rfk, 4, 1, 1, 2);
    v->addLayout(g);
    busyLabel = new QLabel(QStringLiteral("正在等待支付网关回复……"));
    busyLabel->setVisible(false);
    v->addWidget(busyLabel);
    auto* h = new QHBoxLayout;
    btnFk = new QPushButton(QStringLiteral("付款(F5)"));
    btnFkcx = new QPushButton(QStringLiteral("付款查询(F6)"));
    btnStop = new QPushButton(QStringLiteral("放弃等待"));
    btnCancel = new QPushButton(QStringLiteral("退出(Esc)"));
    btnStop->setVisible(false);
    h->addStretch();
    for (QPushButton* b : {btnFk, btnFkcx, btnStop, btnCancel}) {
        // Buttons in a dialog are auto-default, and Enter would press the one holding the focus.
        // Turned off, Enter is left to keyPressEvent, which only moves the focus on.
        b->setAutoDefault(false);
        b->setDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    resize(460, 320);
    connect(btnFk, &QPushButton::clicked, this, [this] { btnFkClick(); });
    connect(btnFkcx, &QPushButton::clicked, this, [this] { btnFkcxClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(&m_job, &https::PostJob::finished, this, [this](const https::Result& r) { received(r); });
}

void TF_Wxfk::FormActivate()
{
    rfk->clear();
    btnFkcx->setVisible(false);
    payPending.clear();
    tsqm->clear();
    tddh->setText(payDocNo);
    // a sale's payment is recorded under the sale's number, never a typed one
    m_fixedNo = !payDocNo.isEmpty();
    tddh->setReadOnly(m_fixedNo);
    // the record query asks after a waiting payment; it collects nothing
    m_queryOnly = modiDateFlag == QLatin1String(payrecords::kQueryOnly);
    btnFk->setVisible(!m_queryOnly);
    tsqm->setReadOnly(m_queryOnly);
    const Gateway g = gatewaySetting();
    endpoint = g.endpoint;
    m_caFile = g.caFile;
    // the amount as money is shown: "12.50", not "12.5"
    const std::optional<double> yuan = numberinput::read(payAmount);
    // An amount that cannot be read is shown as it came; btnFkClick reads the box again and
    // refuses it there.
    const std::optional<qint64> fen = yuan ? payprotocol::toFen(*yuan) : std::nullopt;
    tzje->setText(fen ? payprotocol::yuanText(*fen) : payAmount);
    m_paidDocNo.clear();
    m_paidAmount.clear();
    m_claimId = m_queryId = 0;
    // Needs payPending, m_fixedNo and m_queryOnly set before it, since it derives the read-only
    // fields and the pay button from them.
    setBusy(false);
    tsqm->setFocus();
    // a payment of the sale still waiting (a stall, a time-out, a window
    // closed meanwhile) is asked after before anything else
    if (payDocNo.isEmpty())
        return;
    if (const payrecords::Waiting w = payrecords::waitingOf(payDocNo); w.id)
        offerQuery(QStringLiteral("本单有一笔%1元的收款（订单号%2）尚未确认，请按“付款查询(F6)”查询该笔收款。")
                       .arg(payprotocol::yuanText(w.fen), w.orderNo));
    else if (m_queryOnly)
        rfk->setPlainText(QStringLiteral("本单没有尚未确认的收款。"));
}

// Callers run setBusy(false) first, as that shows the dialog idle again. payPending is only tested
// for being empty, so any text would do; it keeps later setBusy calls from enabling the pay
// button.
void TF_Wxfk::offerQuery(const QString& why)
{
    btnFkcx->setVisible(true);
    payPending = QStringLiteral("1");
    rfk->setPlainText(why);
    // only the query can follow: the money may have gone
    btnFk->setEnabled(false);
}

static payprotocol::Merchant merchant()
{
    return {sysParams.cs_mchid, sysParams.cs_key, companyJc, localIp};
}

void TF_Wxfk::btnFkClick()
{
    // F5 as the button: not while a payment waits for its query
    if (busy() || !btnFk->isEnabled() || m_queryOnly)
        return;
    const QString code = tsqm->text().trimmed();
    if (code.isEmpty()) {
        showMessage(QStringLiteral("授权码不能为空！"));
        return;
    }
    const std::optional<double> yuan = numberinput::read(tzje->text());
    const std::optional<qint64> fen = yuan ? payprotocol::toFen(*yuan) : std::nullopt;
    if (!fen || *fen <= 0) {
        showMessage(QStringLiteral("付款金额必须大于0！"));
        return;
    }
    // Checked before the claim: a claim recorded without a request to follow would leave the sale
    // with a waiting payment that was never asked for.
    if (endpoint.isEmpty()) {
        showMessage(QStringLiteral("未设置支付网关地址，不能收款！"));
        return;
    }
    // recorded as waiting before it goes: the gateway may take the money
    // whatever becomes of the reply
    const payrecords::Claim claim = payrecords::claim(
        {tddh->text(), code, *fen, localIp, sysParams.cs_mchid, modiDateFlag, curAdminName});
    if (!claim.refusal.isEmpty()) {
        showMessage(claim.refusal);   // the transaction has ended
        return;
    }
    payPending.clear();
    m_claimId = claim.id;
    m_sentCode = code;
    m_sentFee = *fen;
    m_sentAmount = payprotocol::yuanText(*fen);
    send(payprotocol::Kind::Pay, payprotocol::micropay(merchant(), code, claim.orderNo, *fen, makeNonce()),
         claim.orderNo);
}

void TF_Wxfk::btnFkcxClick()
{
    if (busy())
        return;
    // the sale's waiting payment, by its own order number; its success
    // counts for the amount it asked for
    const payrecords::Waiting w = payrecords::waitingOf(tddh->text());
    if (!w.id) {
        // settled meanwhile (another workstation's query)
        payPending.clear();
        btnFkcx->setVisible(false);
        // payPending is already cleared, so this enables the pay button again.
        setBusy(false);
        showMessage(QStringLiteral("本单没有尚未确认的收款。"));
        return;
    }
    m_queryId = w.id;
    // The fee comes from the record, not from the box. With 1250 fen recorded and 13.00 in the
    // box, the reply is judged against 1250 and 12.50 goes back to the sale.
    m_sentFee = w.fen;
    m_sentAmount = payprotocol::yuanText(w.fen);
    send(payprotocol::Kind::Query, payprotocol::query(merchant(), w.orderNo, makeNonce()), w.orderNo);
}

void TF_Wxfk::send(payprotocol::Kind kind, const payprotocol::Request& request, const QString& orderNo)
{
    m_kind = kind;
    m_sentNo = orderNo;
    // The order number is typed: only a plain one names the request file.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    // A number such as "A/1" fails the pattern because of its slash, and a nonce names the file
    // instead.
    const QString name = (plain.match(m_sentNo).hasMatch() ? m_sentNo : makeNonce()) + QStringLiteral(".xml");
    // The file gets the body without its first three bytes; the posted body keeps them.
    writeUtf8File(name, QString::fromUtf8(request.body.mid(3)));
    m_requestFile = ProgramFolder::file(QStringLiteral("tmp/") + name);
    if (endpoint.isEmpty()) {
        // This stops a query when no gateway is set; btnFkClick has already refused a payment in
        // that case.
        QFile::remove(m_requestFile);
        showMessage(QStringLiteral("未设置支付网关地址，不能收款！"));
        return;
    }
    // Set before the start, so that the setBusy(false) in received comes after it however soon the
    // job ends.
    setBusy(true);
    // A copy, because transport is shared by all dialogs and must not pick up this one's
    // certificate file.
    https::Options options = transport;
    if (!m_caFile.isEmpty())
        options.caFile = m_caFile;
    m_job.start(endpoint, request.body, "text/xml; charset=UTF-8", options);
}

void TF_Wxfk::received(const https::Result& result)
{
    setBusy(false);
    QFile::remove(m_requestFile);
    using payprotocol::Outcome;
    const bool pay = m_kind == payprotocol::Kind::Pay;
    if (!result.ok) {
        // The request may have reached the gateway: a pay request is not
        // sent again, the query tells what became of it.
        if (pay)
            offerQuery(QStringLiteral("支付网关没有回复。顾客如已付款，请按“付款查询(F6)”确认，不要重新付款。"));
        // After a failed query the record still waits and payPending is unchanged, so the query
        // can simply be repeated.
        Ui::get().notice(QStringLiteral("错误提示: ") + result.error, QStringLiteral("系统提示"), true);
        emit replied();
        return;
    }
    rfk->setPlainText(QString::fromUtf8(result.body));
    const payprotocol::Reply reply = payprotocol::parse(result.body);
    const payprotocol::Verdict verdict = payprotocol::interpret(reply, m_kind, sysParams.cs_key, m_sentNo, m_sentFee);
    if (pay) {
        // Every parsed reply to a pay request is recorded under its claim, whatever the outcome. A
        // query's reply touches its record only when it is settled or unpaid; otherwise the
        // payment goes on waiting.
        payrecords::settle(m_claimId, verdict.outcome, reply);
        // only a reply that settles the request frees the sale for another
        if (verdict.outcome != Outcome::Paid && verdict.outcome != Outcome::Failed &&
            verdict.outcome != Outcome::Refused) {
            btnFkcx->setVisible(true);
            payPending = QStringLiteral("1");
        }
    } else if (verdict.settled) {
        payrecords::confirm(m_queryId, reply);
    } else if (verdict.unpaid) {
        // The query found the payment not made: the record is released and payPending cleared,
        // which lets the customer be charged again.
        payrecords::release(m_queryId, payprotocol::tradeStateText(reply.value("trade_state")));
        payPending.clear();
        btnFkcx->setVisible(false);
    }
    if (verdict.settled) {
        if (!pay) {
            payPending.clear();
            btnFkcx->setVisible(false);
        }
        // The sale's number from the box, not m_sentNo, which is the order number of the request.
        m_paidDocNo = tddh->text();
        m_paidAmount = m_sentAmount;
    }
    // Called a second time because payPending may have changed since the first call, and the pay
    // button depends on it.
    setBusy(false);
    showMessage(verdict.message);
    emit replied();
}

void TF_Wxfk::btnStopClick()
{
    if (!busy())
        return;
    m_job.cancel();
    QFile::remove(m_requestFile);
    setBusy(false);
    // the gateway may still take the money: the query tells
    if (m_kind == payprotocol::Kind::Pay) {
        offerQuery(QStringLiteral("已放弃等待支付网关的回复。顾客如已付款，请按“付款查询(F6)”确认。"));
    } else {
        rfk->setPlainText(QStringLiteral("已放弃等待支付网关的回复。"));
    }
    emit replied();
}

void TF_Wxfk::btnCancelClick()
{
    // While a request runs, the first press only gives up the wait; it takes another to close the
    // dialog.
    if (busy()) {
        btnStopClick();
        return;
    }
    // Only money the gateway confirmed goes back to the sale.
    if (!m_paidAmount.isEmpty())
        payAmount = m_paidAmount;
    // Accepted even when nothing was collected; paidDocNo() is empty in that case.
    accept();
}

void TF_Wxfk::setBusy(bool on)
{
    for (QLineEdit* e : {tsqm, tddh, tzje})
        e->setReadOnly(on || (e == tddh && m_fixedNo) || (e != tddh && m_queryOnly));
    // a payment waiting for its query is followed by the query alone
    btnFk->setEnabled(!on && payPending.isEmpty());
    btnFkcx->setEnabled(!on);
    busyLabel->setVisible(on);
    btnStop->setVisible(on);
}

// F5 and F6 follow the visibility of their buttons, while the click handlers themselves refuse
// when busy. Escape does not reach QDialog, whose reject would close the window without handing
// back the paid amount.
void TF_Wxfk::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F5:
        if (!btnFk->isHidden())
            btnFkClick();
        return;
    case Qt::Key_F6:
        if (!btnFkcx->isHidden())
            btnFkcxClick();
        return;
    case Qt::Key_Escape:
        btnCancelClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TF_Wxfk::closeEvent(QCloseEvent* e)
{
    // Only the wait ends here. The record of a pay request stays waiting, and the next
    // FormActivate for the sale offers its query.
    if (busy()) {
        m_job.cancel();
        QFile::remove(m_requestFile);
        setBusy(false);
    }
    QDialog::closeEvent(e);
}
