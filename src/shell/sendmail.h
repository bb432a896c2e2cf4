#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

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
    Failed,     // nothing marked: due again at the next activation
};
struct Result {
    Outcome outcome = Outcome::NotDue;
    QString error;
    QStringList files;   // attachment names mailed
};
// The whole run for today (the Clock).
Result sendDue();

}  // namespace dailymail

// The invisible sender window the main window's e-mail timer calls.
class TF_SendMail : public QWidget {
    Q_OBJECT
public:
    explicit TF_SendMail(QWidget* parent = nullptr);
    Q_INVOKABLE void sendmail();

private:
    QDate m_toldFailure;   // the day whose failure was shown
};
