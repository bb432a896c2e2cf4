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
    for (auto it = values.begin(); it != values.end(); ++it)
        if (sql.contains(QRegularExpression(QStringLiteral(":%1\\b").arg(it.key()))))
            ds.params().named.insert(it.key(), it.value());
    // the grid the window would show, never shown: its columns, formats
    // and widths go into the workbook
    DataGrid grid;
    grid.setDataset(&ds);
    addColumns(&grid, statement.columns);
    applyColumnFormats(&grid, statement.columns);
    ds.open();
    return gridexport::writeRows(grid, path, QStringLiteral("Sheet1"), error);
}

namespace {

bool on(const QString& value) { return isTrue(value); }

void markSent(const QString& today)
{
    accountDb().exec(QStringLiteral("update jxc_email set e_date=:d"), db::Params::of({{QStringLiteral("d"), today}}));
}

}  // namespace

Result sendDue()
{
    Result r;
    const QDate todayDate = Clock::today();
    const QString today = todayDate.toString(QStringLiteral("yyyy-MM-dd"));
    const db::Result row = accountDb().query(QStringLiteral("select * from jxc_email"));
    if (row.rows.isEmpty())
        return r;
    auto value = [&](const char* name) {
        for (int i = 0; i < row.columns.size(); ++i)
            if (row.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return db::valueText(row.rows[0][i], row.columns[i].declType);
        return QString();
    };
    if (value("e_date") == today || !on(value("e_send")))
        return r;
    const int type = value("e_lx").toInt();
    if (type != 1 && type != 2)
        return r;

    r.outcome = Outcome::Failed;
    const QString recipient = value("e_email").trimmed();
    const MailAccount account = mailAccountFor(type, recipient, value("e_smtp"), value("e_sqpwd"));
    if (!account.complete() || recipient.isEmpty()) {
        r.error = QStringLiteral("邮箱地址、SMTP邮件服务器或授权密码没有设置");
        return r;
    }

    const QDate day = todayDate.addDays(-1);
    const QString subject = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 日数据报表");
    QTemporaryDir folder;
    if (!folder.isValid()) {
        r.error = QStringLiteral("无法建立临时文件夹");
        return r;
    }
    smtp::Message m;
    m.from = account.sender;
    m.to = {recipient};
    m.subject = subject;
    m.body = subject + QStringLiteral("，详见附件。");
    m.highPriority = true;
    for (const Attachment& a : attachments()) {
        if (!on(value(a.flag.toLatin1().constData())))
            continue;
        const QString path = QDir(folder.path()).filePath(a.file);
        QString error;
        if (!exportList(a.statement(), day, path, &error)) {
            r.error = a.file + QStringLiteral("：") + error;
            return r;
        }
        m.attachments.append({path, a.file});
        r.files.append(a.file);
    }

    // another workstation may have sent it while the lists were written
    if (getScalar(QStringLiteral("select e_date from jxc_email")) == today) {
        r.outcome = Outcome::NotDue;
        r.files.clear();
        return r;
    }
    smtp::Server s;
    s.host = account.server;
    s.user = account.sender;
    s.password = account.password;
    const smtp::Result sent = smtp::send(s, m);
    if (!sent.ok) {
        r.error = sent.error.isEmpty() ? QStringLiteral("邮件服务器没有接收") : sent.error;
        return r;
    }
    markSent(today);
    r.outcome = Outcome::Sent;
    return r;
}

}  // namespace dailymail

TF_SendMail::TF_SendMail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_SendMail"));
    setWindowTitle(QStringLiteral("发送邮件"));
}

void TF_SendMail::sendmail()
{
    dailymail::Result r;
    try {
        r = dailymail::sendDue();
    } catch (const std::exception& e) {
        r.outcome = dailymail::Outcome::Failed;
        r.error = QString::fromUtf8(e.what());
    }
    emailDue = QStringLiteral("0");
    if (r.outcome == dailymail::Outcome::Sent) {
        writeLog(QStringLiteral("发送每日数据报表邮件，附件%1个").arg(r.files.size()));
        return;
    }
    if (r.outcome != dailymail::Outcome::Failed)
        return;
    // due again at the next activation of the main window; told once a day
    writeLog(QStringLiteral("每日数据报表邮件发送失败：") + r.error);
    const QDate today = Clock::today();
    if (m_toldFailure == today)
        return;
    m_toldFailure = today;
    showMessage(QStringLiteral("每日数据报表邮件发送失败，下次启用主窗口时将重新发送。\r\n\r\n") + r.error);
}
