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
// thread: the window shows that it waits and can give the wait up.
class TF_Wxfk : public QDialog {
    Q_OBJECT
public:
    explicit TF_Wxfk(QWidget* parent = nullptr);

    // The gateway ("https://<host>/pay/gateway") and its time-outs: settings
    // of the installation; tests point them at their own gateway.
    static QString endpoint;
    static https::Options transport;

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
    void send(payprotocol::Kind kind, const payprotocol::Request& request);
    void received(const https::Result& result);
    void setBusy(bool on);

    https::PostJob m_job;
    payprotocol::Kind m_kind = payprotocol::Kind::Pay;
    QString m_requestFile;
    QString m_sentNo;
    QString m_sentCode;
    qint64 m_sentFee = 0;
    QString m_sentAmount;
    QString m_paidDocNo;
    QString m_paidAmount;
};
