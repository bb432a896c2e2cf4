#pragma once
#include "platform/net/smtp.h"
#include "shell/xtcs.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

struct ListStatement;

// The daily e-mail: the previous day's lists, exported as workbooks from the
// statements the windows show, mailed once a day to the mailbox of the
// settings (jxc_email). The day counts as sent only after the server took
// the mail; a failure is written to the operation log and told once a day.
namespace dailymail {

struct Attachment {
    QString flag;       // e_fj1 .. e_fj4
    QString file;       // name the recipient sees
    ListStatement (*statement)();
};
// The four lists in their order.
const QList<Attachment>& attachments();

// Writes the list of the day (every party, every warehouse) to the path as
// a workbook; false with the reason.
bool exportList(const ListStatement& statement, const QDate& day, const QString& path, QString* error);

enum class Outcome {
    NotDue,     // switched off, no mailbox type, or already sent today
    Sent,
    Failed,     // nothing marked: the day stays due
};
struct Result {
    Outcome outcome = Outcome::NotDue;
    QString error;
    smtp::Failure failure = smtp::Failure::None;
    QStringList files;   // attachment names mailed
};

// The connection settings every mail goes with, but the mailbox's own: the
// time-outs and the authority trusted (the system's when empty).
inline smtp::Server transport;
// The server to send through for the mailbox.
smtp::Server serverFor(const MailAccount& account);

// The mail settings of jxc_email while the day's mail is due.
struct Settings {
    QString recipient;
    MailAccount account;
    QStringList attachmentFlags;   // e_fj1 .. e_fj4 that are on
    // the settings a refused login was given with: unchanged, the same
    // login would be refused again
    QString fingerprint() const;
};
std::optional<Settings> dueSettings();

// The day's mail, written and ready to go.
struct Ready {
    smtp::Server server;
    smtp::Message message;
    std::shared_ptr<const void> folder;   // holds the attachments until sent
};
// Writes the lists of the previous day into a folder of their own. Failed
// with the reason, NotDue when another workstation sent it meanwhile, else
// Sent (meaning: ready to go) with the attachment names.
Result prepare(const Settings& settings, Ready* ready);
// What the server's answer makes of the day: marked sent only when accepted.
Result finish(const smtp::Result& sent, const QStringList& files);
// The whole run for today (the Clock), in the caller's thread.
Result sendDue();

// When a failed daily mail may be tried again: at once when the mail
// settings changed since; with the same settings, after a refused login
// never (providers lock a mailbox that keeps failing to log in), after any
// other failure an hour later.
class RetryPolicy {
public:
    bool allows(const QString& fingerprint, const QDateTime& now) const;
    void failed(smtp::Failure failure, const QString& fingerprint, const QDateTime& now);
    void sent();

private:
    QString m_failedWith;   // the settings' fingerprint at the last failure
    bool m_refusedLogin = false;
    QDateTime m_lastFailure;
};

}  // namespace dailymail

// The invisible sender window the main window's e-mail timer calls. The
// daily mail's lists are written here; the mail goes on a thread of its own,
// so that the program stays usable while the server is slow.
class TF_SendMail : public QWidget {
    Q_OBJECT
public:
    explicit TF_SendMail(QWidget* parent = nullptr);
    Q_INVOKABLE void sendmail();
    Q_INVOKABLE bool sending() const { return m_job.running(); }
    // The program's exit: a mail under way is given up unsent (the day
    // stays due) and the log says so.
    Q_INVOKABLE void abandon();

signals:
    void done();   // a daily mail that went off came to its end

private:
    void sent(const smtp::Result& result);
    void failed(const dailymail::Result& r);

    smtp::SendJob m_job;
    dailymail::RetryPolicy m_retry;
    QString m_fingerprint;
    QString m_book;        // the account the mail in flight belongs to
    QStringList m_files;
    QDate m_toldFailure;   // the day whose failure was shown
};
