#pragma once
#include "platform/net/smtp.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// The mailbox the daily mail and the test mail use for a mail type
// (1 own mailbox, 2 the public one, read from publicmail.ini beside the
// program: empty until the installer fills it in).
struct MailAccount {
    QString sender;
    QString server;
    QString password;
    bool complete() const { return !sender.isEmpty() && !server.isEmpty() && !password.isEmpty(); }
};
MailAccount mailAccountFor(int type, const QString& address, const QString& server, const QString& password);

// 系统设置: company data (jxc_company), the business settings (jxc_xtcs)
// and the daily e-mail (jxc_email).
class TF_Xtcs : public QDialog {
    Q_OBJECT
public:
    explicit TF_Xtcs(QWidget* parent = nullptr);

    QTabWidget* pages;
    QLineEdit *tname, *tjc, *ttele, *tlxr, *taddress;
    QHash<QString, QCheckBox*> checks;      // bit columns of jxc_xtcs
    QRadioButton *rSpbh, *rPyjm;
    QCheckBox* chkCgyh;
    QHash<QString, QComboBox*> combos;      // item-index columns
    QSpinBox *sXsws, *sCbjs, *sJews, *sCs005, *sCs006;
    QDoubleSpinBox* tZdzk;
    QLineEdit* tHbfh;
    QGroupBox* gbEmail;
    QComboBox* comLx;
    QLabel *lSmtp, *lSqpwd;
    QLineEdit *tSmtp, *tSqpwd, *tEmail;
    QPushButton* btnMenu;
    QPushButton* btnTestMail;
    QLabel* lSending;           // shown while the test mail goes
    QPushButton* btnStopMail;   // gives the test mail up
    QCheckBox *chkFj1, *chkFj2, *chkFj3, *chkFj4;
    QGroupBox* gbPay;
    QCheckBox* chkWxzf;
    QLineEdit *tMchid, *tKey;
    QString employDate;

public slots:
    void FormActivate();
    void btnOKClick();
    bool saveValue();
    void btnDefaultClick();
    void btnEmailClick();
    void btnStopMailClick();
    bool sendingMail() const { return m_mail.running(); }
    void comLxPropertiesChange();
    void lyxsqmmClick();

signals:
    void mailDone();   // the test mail came to its end (sent, failed or given up)

protected:
    // Closing (Esc, 取消, 确定, the title bar) while the test mail is on its
    // way asks first, as quitting the program does; No keeps the window.
    void done(int result) override;

private:
    void mailSent(const smtp::Result& r);
    void setSending(bool on);
    void fillFromDatabase();
    bool mailAcceptable();

    smtp::SendJob m_mail;
};
