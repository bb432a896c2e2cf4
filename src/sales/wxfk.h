#pragma once
#include "core/payprotocol.h"
#include "platform/net/https.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "微信支付宝付款": collects a sale by the payment code on the customer's
// phone through the payment gateway. The request runs off the window's
// thread: the window shows that it waits and can give the wait up. A pay
// request is recorded as waiting, under an order number of its own, before
// it goes (payrecords::claim, which refuses a sale paid in full or with a
// payment still waiting); a reply that does not settle it, a time-out and a
// wait given up all leave it to the query of that order, never to another
// pay request: 付款(F5) stays disabled until the query has told.
class TF_Wxfk : public QDialog {
    Q_OBJECT
public:
    explicit TF_Wxfk(QWidget* parent = nullptr);

    // The gateway's address is the installation's: "paygateway.ini" beside
    // the program names its host (and the certificate authority of a
    // private gateway); the endpoint is "https://<host>/pay/gateway".
    struct Gateway {
        QString endpoint;   // empty: no host set
        QString caFile;
    };
    static Gateway gatewaySetting();
    static QString endpointFor(const QString& host);
    // The time-outs of a request.
    static https::Options transport;
    QString endpoint;   // read on activation

    QLineEdit *tsqm, *tddh, *tzje;
    QPlainTextEdit* rfk;
    QLabel* busyLabel;
    QPushButton *btnFk, *btnFkcx, *btnStop, *btnCancel;
    QString payPending;

    Q_INVOKABLE void FormActivate();
    void btnFkClick();
    void btnFkcxClick();
    void btnStopClick();
    void btnCancelClick();
    bool busy() const { return m_job.running(); }
    // The sale number and amount whose payment the gateway confirmed; empty
    // while none is.
    QString paidDocNo() const { return m_paidDocNo; }

signals:
    void replied();   // a request came to its end (answered, failed or given up)

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void send(payprotocol::Kind kind, const payprotocol::Request& request, const QString& orderNo);
    void received(const https::Result& result);
    void setBusy(bool on);
    // Shows the query button, and why, for a payment whose outcome is open.
    void offerQuery(const QString& why);

    https::PostJob m_job;
    payprotocol::Kind m_kind = payprotocol::Kind::Pay;
    QString m_requestFile;
    QString m_sentNo;
    QString m_sentCode;
    qint64 m_sentFee = 0;
    QString m_sentAmount;
    QString m_paidDocNo;
    QString m_paidAmount;
    QString m_caFile;
    qint64 m_claimId = 0;   // the waiting record of the pay request under way
    qint64 m_queryId = 0;   // the waiting record the query under way asks after
    bool m_queryOnly = false;
    bool m_fixedNo = false;   // the sale's own number: not to be typed over
};
