/*
 * Mails the previous day's lists as workbooks, at most once a day, with the jxc_email row holding
 * both the settings and the day of the last mail. dueSettings decides whether one is due, prepare
 * writes the workbooks and the message, and finish records the day after a successful transfer.
 * sendDue runs these steps in one go, while TF_SendMail starts the transfer as a job and finishes
 * in its sent slot. RetryPolicy holds that window back after a failure.
 */
#include "shell/sendmail.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "coreui/liststatements.h"
#include "platform/db/dataset.h"
#include "platform/net/smtp.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/ui.h"
#include "shell/xtcs.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace dailymail {

// The order here is the order of the attachments in the mail. The flag is the jxc_email column
// that switches a list on and also the key kept in attachmentFlags.
const QList<Attachment>& attachments()
{
    static const QList<Attachment> list = {
        {QStringLiteral("e_fj1"), QStringLiteral("商品销售汇总表.xlsx"), &liststatements::salesSummary},
        {QStringLiteral("e_fj2"), QStringLiteral("出库统计表.xlsx"), &liststatements::issueStatistics},
        {QStringLiteral("e_fj3"), QStringLiteral("入库统计表 .xlsx"), &liststatements::receiptStatistics},
        {QStringLiteral("e_fj4"), QStringLiteral("商品库存.xlsx"), &liststatements::stockList}};
    return list;
}

bool exportList(const ListStatement& statement, const QDate& day, const QString& path, QString* error)
{
    const QString sql = liststatements::unbound(statement.sql);
    db::Dataset ds(&accountDb());
    ds.setSql(sql);
    const QVariantMap values = liststatements::dayValues(day);
    // Binds only the day values whose names occur in the statement. The \b stops a name from
    // matching the start of a longer one: ":d" is not found in ":day".
    for (auto it = values.begin(); it != values.end(); ++it)
        if (sql.contains(QRegularExpression(QStringLiteral(":%1\\b").arg(it.key()))))
            ds.params().named.insert(it.key(), it.value());
    // the grid the window would show, never shown: its columns, formats
    // and widths go into the workbook
    DataGrid grid;
    grid.setDataset(&ds);
    addColumns(&grid, statement.columns);
    applyListColumns(&grid, statement.columns);
    // Opened last, once the parameters are bound and the grid has its columns.
    ds.open();
    return gridexport::writeRows(grid, path, QStringLiteral("Sheet1"), error);
}

namespace {

bool on(const QString& value) { return isTrue(value); }

// Has no where clause: jxc_email is treated as a single row, just as dueSettings reads only the
// first.
void markSent(const QString& today)
{
    accountDb().exec(QStringLiteral("update jxc_email set e_date=:d"), db::Params::of({{QStringLiteral("d"), today}}));
}

}  // namespace

// Copies the common transport settings and replaces host, user and password; the sender address
// doubles as the login name.
smtp::Server serverFor(const MailAccount& account)
{
    smtp::Server s = transport;
    s.host = account.server;
    s.user = account.sender;
    s.password = account.password;
    return s;
}

// The zero character keeps the parts apart, so "ab" and "c" differ from "a" and "bc". Attachment
// flags are not included, so changing only those does not lift a retry wait.
QString Settings::fingerprint() const
{
    return QStringList{recipient, account.sender, account.server, account.password}.join(QChar(0));
}

std::optional<Settings> dueSettings()
{
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const db::Result row = accountDb().query(QStringLiteral("select * from jxc_email"));
    if (row.rows.isEmpty())
        return std::nullopt;
    // Finds a column by name regardless of case; a missing one reads as empty text instead of
    // raising an error.
    auto value = [&](const QString& name) {
        for (int i = 0; i < row.columns.size(); ++i)
            if (row.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return db::valueText(row.rows[0][i], row.columns[i].declType);
        return QString();
    };
    if (value(QStringLiteral("e_date")) == today || !on(value(QStringLiteral("e_send"))))
        return std::nullopt;
    const int type = value(QStringLiteral("e_lx")).toInt();
    if (type != 1 && type != 2)
        return std::nullopt;
    Settings s;
    s.recipient = value(QStringLiteral("e_email")).trimmed();
    s.account = mailAccountFor(type, s.recipient, value(QStringLiteral("e_smtp")), value(QStringLiteral("e_sqpwd")));
    for (const Attachment& a : attachments())
        if (on(value(a.flag)))
            s.attachmentFlags << a.flag;
    return s;
}

// Fills *ready only when the outcome is Sent, which at this stage means ready to go. Failed is
// preset, so the early error returns need to set only the text.
Result prepare(const Settings& settings, Ready* ready)
{
    Result r;
    r.outcome = Outcome::Failed;
    if (!settings.account.complete() || settings.recipient.isEmpty()) {
        r.error = QStringLiteral("邮箱地址、SMTP邮件服务器或授权密码没有设置");
        return r;
    }
    const QDate todayDate = Clock::today();
    // The lists cover yesterday, while e_date holds the day of sending; the two must not be mixed
    // up.
    const QDate day = todayDate.addDays(-1);
    const QString subject = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 日数据报表");
    // QTemporaryDir deletes its folder when destroyed, and the message names the workbooks by
    // path, so ownership is shared through Ready to keep the files until the transfer is over.
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid()) {
        r.error = QStringLiteral("无法建立临时文件夹");
        return r;
    }
    smtp::Message m;
    m.from = settings.account.sender;
    m.to = {settings.recipient};
    m.subject = subject;
    m.body = subject + QStringLiteral("，详见附件。");
    m.highPriority = true;
    for (const Attachment& a : attachments()) {
        if (!settings.attachmentFlags.contains(a.flag))
            continue;
        const QString path = QDir(folder->path()).filePath(a.file);
        QString error;
        if (!exportList(a.statement(), day, path, &error)) {
            r.error = a.file + QStringLiteral("：") + error;
            r.files.clear();
            return r;
        }
        m.attachments.append({path, a.file});
        r.files.append(a.file);
    }
    // another workstation may have sent it while the lists were written
    if (getScalar(QStringLiteral("select e_date from jxc_email")) == todayDate.toString(QStringLiteral("yyyy-MM-dd"))) {
        r.outcome = Outcome::NotDue;
        r.files.clear();
        return r;
    }
    ready->server = serverFor(settings.account);
    ready->message = m;
    ready->folder = folder;
    r.outcome = Outcome::Sent;
    return r;
}

Result finish(const smtp::Result& sent, const QStringList& files)
{
    Result r;
    r.files = files;
    // A failed transfer returns before markSent, so the mail stays due.
    if (!sent.ok) {
        r.outcome = Outcome::Failed;
        r.failure = sent.failure;
        r.error = sent.error.isEmpty() ? QStringLiteral("邮件服务器没有接收") : sent.error;
        return r;
    }
    markSent(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    r.outcome = Outcome::Sent;
    return r;
}

// Waits for the transfer to end, and neither consults RetryPolicy nor writes to the log.
Result sendDue()
{
    const std::optional<Settings> settings = dueSettings();
    if (!settings)
        return {};
    Ready ready;
    const Result r = prepare(*settings, &ready);
    if (r.outcome != Outcome::Sent)
        return r;
    return finish(smtp::send(ready.server, ready.message), r.files);
}

// After a refused login, waiting does not help: only other settings or a call of sent() allow a
// new try. Other failures wait 3600 seconds, so after one at 10:00 a try at 10:59 is held back and
// one at 11:00 goes ahead.
bool RetryPolicy::allows(const QString& fingerprint, const QDateTime& now) const
{
    // settings changed since the failure are the clerk's correction: tried
    // at the next timer
    if (!m_lastFailure.isValid() || fingerprint != m_failedWith)
        return true;
    if (m_refusedLogin)
        return false;
    // A failure time later than now means the clock was set back; without the second test the wait
    // would stretch until the clock had caught up.
    return m_lastFailure.secsTo(now) >= 3600 || m_lastFailure > now;
}

void RetryPolicy::failed(smtp::Failure failure, const QString& fingerprint, const QDateTime& now)
{
    m_lastFailure = now;
    m_failedWith = fingerprint;
    m_refusedLogin = failure == smtp::Failure::Login;
}

void RetryPolicy::sent()
{
    m_refusedLogin = false;
    m_failedWith.clear();
    // An invalid time makes allows() agree at once.
    m_lastFailure = QDateTime();
}

}  // namespace dailymail

TF_SendMail::TF_SendMail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_SendMail"));
    setWindowTitle(QStringLiteral("发送邮件"));
    connect(&m_job, &smtp::SendJob::finished, this, &TF_SendMail::sent);
}

// Starts a mail if one is due and returns without waiting for the transfer. done() is emitted from
// sent() only, so the early returns here give no signal.
void TF_SendMail::sendmail()
{
    // Cleared before anything else, so one raised flag leads to one attempt; loadSystemParameters
    // raises it again while the mail is still due.
    emailDue = QStringLiteral("0");
    // Comes before m_fingerprint, m_files and m_book are assigned, as these still describe the
    // running job.
    if (m_job.running())
        return;
    dailymail::Result r;
    dailymail::Ready ready;
    try {
        const std::optional<dailymail::Settings> settings = dailymail::dueSettings();
        if (!settings)
            return;
        m_fingerprint = settings->fingerprint();
        if (!m_retry.allows(m_fingerprint, Clock::now()))
            return;
        r = dailymail::prepare(*settings, &ready);
    } catch (const std::exception& e) {
        r.outcome = dailymail::Outcome::Failed;
        r.error = QString::fromUtf8(e.what());
    }
    if (r.outcome == dailymail::Outcome::Failed)
        failed(r);
    if (r.outcome != dailymail::Outcome::Sent)
        return;
    // Kept for sent(), which runs after this method has returned: the files for the result, and
    // the database path to notice a change of account set.
    m_files = r.files;
    m_book = accountDb().path();
    m_job.start(ready.server, ready.message, ready.folder);
}

void TF_SendMail::sent(const smtp::Result& result)
{
    // another account opened meanwhile: its day is not the one mailed
    if (accountDb().path() != m_book) {
        emit done();
        return;
    }
    dailymail::Result r;
    try {
        r = dailymail::finish(result, m_files);
    } catch (const std::exception& e) {
        r.outcome = dailymail::Outcome::Failed;
        r.error = QString::fromUtf8(e.what());
    }
    if (r.outcome == dailymail::Outcome::Sent) {
        m_retry.sent();
        writeLog(QStringLiteral("发送每日数据报表邮件，附件%1个").arg(r.files.size()));
    } else {
        failed(r);
    }
    emit done();
}

// Does nothing unless a transfer is running. e_date is not touched, so the cancelled mail remains
// due.
void TF_SendMail::abandon()
{
    if (!m_job.running())
        return;
    m_job.cancel();
    // the log of the book the mail was written from
    if (accountDb().path() == m_book)
        writeLog(QStringLiteral("退出系统时每日数据报表邮件正在发送，没有发出，下次登录后重新发送"));
}

// Every failure is logged and starts the retry wait, but the message box appears once a day: a
// second failure on the same day returns at the date comparison.
void TF_SendMail::failed(const dailymail::Result& r)
{
    m_retry.failed(r.failure, m_fingerprint, Clock::now());
    writeLog(QStringLiteral("每日数据报表邮件发送失败：") + r.error);
    const QDate today = Clock::today();
    if (m_toldFailure == today)
        return;
    m_toldFailure = today;
    // These texts describe the rules in RetryPolicy::allows, so a change to its waiting time has
    // to be repeated here.
    const QString when = r.failure == smtp::Failure::Login
        ? QStringLiteral("修改邮件设置之前不再重新发送。")
        : QStringLiteral("一小时后启用主窗口时将重新发送。");
    showMessage(QStringLiteral("每日数据报表邮件发送失败，") + when + QStringLiteral("\r\n\r\n") + r.error);
}
