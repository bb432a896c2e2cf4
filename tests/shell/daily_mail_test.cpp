// The daily e-mail: the previous day's lists as workbooks, mailed to the
// local test server, the day marked sent only after the server took it.
#include "admin_fixture.h"
#include "core/schema.h"
#include "coreui/liststatements.h"
#include "platform/db/dataset.h"
#include "platform/net_smtpsink.h"
#include "platform/office/excel.h"
#include "platform/os/clock.h"
#include "shell/sendmail.h"
#include "shell/xtcs.h"
#include "support/listexport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class DailyMail : public AdminFixture {
protected:
    void SetUp() override
    {
        AdminFixture::SetUp();
        dailymail::transport.caFile = SmtpSink::certificate();
        dailymail::transport.connectTimeoutSeconds = 5;
        dailymail::transport.timeoutSeconds = 10;
        execSql("insert into jxc_goods (g_sn,g_name,gc_sn,g_kc,g_pjjj,g_sj,dw_name) values ('A1','苹果','1000',7,2,5,'个')");
        execSql("insert into jxc_goods (g_sn,g_name,gc_sn,g_kc,g_pjjj,g_sj,dw_name) values ('B1','香蕉','1000',3,1,2,'把')");
        execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('A1','100001',7,2,3)");
        // approved sales yesterday (one at the day's last second), today,
        // and an unapproved one yesterday
        sale("XS1", "2026-03-14", 1, "A1", 2, 10);
        sale("XS2", "2026-03-14 23:59:59", 1, "A1", 1, 5);
        sale("XS3", "2026-03-15", 1, "B1", 4, 8);
        sale("XS4", "2026-03-14", 0, "B1", 9, 9);
        ledger("cj", "CJ1", "2026-03-14", "A1", 10, 2);
        ledger("sc", "SC1", "2026-03-14", "B1", 3, 1);
        ledger("cj", "CJ2", "2026-03-13", "B1", 5, 1);
        ledger("xs", "XS1", "2026-03-14", "A1", 2, 5);
        execSql("update jxc_goodslist set ghs_sn='100001' where gl_flag='xs'");
        ledger("ly", "LY1", "2026-03-14", "B1", 1, 1);
    }
    static void sale(const char* number, const char* date, int status, const char* goods, double qty, double amount)
    {
        execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_status) values "
                               "('%1','100001','100001','%2',%3)").arg(number, date).arg(status));
        execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje) values ('%1','%2',%3,%4)")
                    .arg(number, goods).arg(qty).arg(amount));
    }
    static void ledger(const char* flag, const char* number, const char* date, const char* goods, double qty, double price)
    {
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_dj,"
                               "gl_zje) values ('%1','%2','%3','%4','货','100001','主仓库',%5,%6,%7)")
                    .arg(flag, number, date, goods).arg(qty).arg(price).arg(qty * price));
    }
    void mailbox(const QString& server, const char* attachments = "1111")
    {
        accountDb().exec("update jxc_email set e_lx=1,e_email='boss@example.com',e_smtp=:s,e_sqpwd='CODE',e_send=1,"
                         "e_date='2026-03-13',e_fj1=:a,e_fj2=:b,e_fj3=:c,e_fj4=:d",
                         db::Params::of({{"s", server}, {"a", attachments[0] == '1'}, {"b", attachments[1] == '1'},
                                         {"c", attachments[2] == '1'}, {"d", attachments[3] == '1'}}));
    }
    void TearDown() override
    {
        dailymail::transport = {};
        AdminFixture::TearDown();
    }
    // Runs the daily mail as the main window's timer does, by name, and
    // waits for the mail that went off.
    static void run(TF_SendMail& sender)
    {
        QSignalSpy done(&sender, &TF_SendMail::done);
        ASSERT_TRUE(QMetaObject::invokeMethod(&sender, "sendmail", Qt::DirectConnection));
        if (sender.sending()) {
            ASSERT_TRUE(done.wait(20000));
        }
    }
    int failuresLogged() { return scalar("select count(*) from jxc_log where log_note like '每日数据报表邮件发送失败%'").toInt(); }
    static int attachmentCount(const QByteArray& eml) { return eml.count("Content-Disposition: attachment"); }
    // The list of the day as the mail writes it, its rows read back.
    static office::Sheet exported(const ListStatement& st)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QString error;
        EXPECT_TRUE(dailymail::exportList(st, QDate(2026, 3, 14), path, &error)) << error.toStdString();
        office::Sheet sheet;
        EXPECT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
        return listexport::rowsOf(sheet);
    }
};

TEST_F(DailyMail, FourWorkbooksReachTheServerAndOnlyThenTheDayIsMarked)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0);
    mailbox(sink.host());
    emailDue = "1";
    TF_SendMail sender;
    run(sender);
    EXPECT_EQ(sink.events().join(u'|'), "auth boss@example.com tls|data");
    const QByteArray eml = sink.message(1);
    ASSERT_FALSE(eml.isEmpty());
    EXPECT_EQ(attachmentCount(eml), 4);
    for (const char* name : {"商品销售汇总表.xlsx", "出库统计表.xlsx", "入库统计表 .xlsx", "商品库存.xlsx"})
        EXPECT_TRUE(eml.contains(QUrl::toPercentEncoding(QString::fromUtf8(name)))) << name;
    EXPECT_EQ(sink.envelope(1).value("to").toArray().first().toString(), "boss@example.com");
    EXPECT_TRUE(eml.contains("X-Priority: 1") || eml.contains("Importance: High"));
    EXPECT_EQ(scalar("select e_date from jxc_email"), "2026-03-15");
    EXPECT_EQ(emailDue, "0");

    // sent today: a second run sends nothing
    TF_SendMail again;
    run(again);
    EXPECT_TRUE(sink.message(2).isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(DailyMail, SubjectIsThePreviousDayAcrossTheMonthEnd)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0);
    mailbox(sink.host(), "0010");
    Clock::setFixed(QDateTime(QDate(2021, 3, 1), QTime(9, 0)));
    const dailymail::Result r = dailymail::sendDue();
    ASSERT_EQ(r.outcome, dailymail::Outcome::Sent) << r.error.toStdString();
    EXPECT_EQ(r.files, QStringList{"入库统计表 .xlsx"});
    EXPECT_EQ(attachmentCount(sink.message(1)), 1);
    const QByteArray subject = "2021-02-28 日数据报表";
    EXPECT_TRUE(sink.message(1).contains(subject.toBase64().left(16)) || sink.message(1).contains(subject));
    EXPECT_EQ(scalar("select e_date from jxc_email"), "2021-03-01");
}

// A failed send leaves the day due, is written to the operation log and told
// at once, the first time of the day. A refused login is not tried again
// until the mail settings change; any other failure an hour later.
TEST_F(DailyMail, FailedSendIsToldAtOnceAndTriedAgainOnlyAsTheFailureAllows)
{
    SKIP_WITHOUT_SMTP_SINK();
    struct Case {
        const char* what;
        const char* mode;        // the sink's refusal; empty: no server at all
        const char* attempt;     // what the server sees of one attempt
        bool retriedInAnHour;    // else only after the settings changed
        const char* reason;
    } cases[] = {
        {"refused message", "reject-data", "auth boss@example.com tls|data", true,
         "邮件服务器拒绝接收这封邮件（服务器回复：554 5.7.1 Message rejected: looks like spam）"},
        {"refused login", "reject-auth", "auth boss@example.com tls", false,
         "邮箱账号或授权密码不正确，邮件服务器拒绝登录（服务器回复：535 5.7.8 Authentication credentials invalid）"},
        {"no server", "", "", true, "无法连接邮件服务器 127.0.0.1:%1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        SmtpSink sink(QString::fromLatin1(c.mode));
        const int port = *c.mode ? sink.port() : closedPort();
        mailbox(QStringLiteral("127.0.0.1:%1").arg(port));
        const QString reason = QString::fromUtf8(c.reason).replace(QLatin1String("%1"), QString::number(port));
        const auto attempts = [&] { return sink.events().join(u'|'); };
        execSql("delete from jxc_log");
        ui->clear();
        TF_SendMail w;
        run(w);
        EXPECT_EQ(attempts(), QString::fromLatin1(c.attempt));
        EXPECT_EQ(scalar("select e_date from jxc_email"), "2026-03-13");
        EXPECT_EQ(failuresLogged(), 1);
        EXPECT_EQ(scalar("select log_note from jxc_log"), QStringLiteral("每日数据报表邮件发送失败：") + reason);
        ASSERT_EQ(ui->messages.size(), 1);
        EXPECT_EQ(ui->lastText(), QStringLiteral("每日数据报表邮件发送失败，") +
                                      (c.retriedInAnHour ? QStringLiteral("一小时后启用主窗口时将重新发送。")
                                                         : QStringLiteral("修改邮件设置之前不再重新发送。")) +
                                      QStringLiteral("\r\n\r\n") + reason);

        // the main window activated again and again within the hour
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(11, 29)));
        run(w);
        run(w);
        EXPECT_EQ(failuresLogged(), 1);
        // an hour later: tried again, told no more that day
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(11, 31)));
        run(w);
        EXPECT_EQ(failuresLogged(), c.retriedInAnHour ? 2 : 1);
        EXPECT_EQ(ui->messages.size(), 1);
        // the next day: the day stays due, its first failure is told
        Clock::setFixed(QDateTime(QDate(2026, 3, 16), QTime(9, 0)));
        run(w);
        EXPECT_EQ(failuresLogged(), c.retriedInAnHour ? 3 : 1);
        EXPECT_EQ(ui->messages.size(), c.retriedInAnHour ? 2 : 1);
        if (!c.retriedInAnHour) {
            EXPECT_EQ(attempts(), QString::fromLatin1(c.attempt));   // one login in all
            // the password corrected in the settings: tried at once
            execSql("update jxc_email set e_sqpwd='NEWCODE'");
            run(w);
            EXPECT_EQ(failuresLogged(), 2);
            EXPECT_EQ(attempts(), QString::fromLatin1(c.attempt) + u'|' + QString::fromLatin1(c.attempt));
        }
        EXPECT_EQ(scalar("select e_date from jxc_email"), "2026-03-13");
    }
}

// A setting the administrator corrects in the settings window (确定) is
// tried at the next timer of the same run, within the hour: a refused
// password, a refused recipient. Unchanged, nothing reaches the server.
TEST_F(DailyMail, ACorrectedSettingIsTriedAtTheNextTimer)
{
    SKIP_WITHOUT_SMTP_SINK();
    struct Case {
        const char* what;
        const char* mode;
        const char* address;
        const char* password;
        const char* told;
    } cases[] = {
        {"refused password", "reject-password=WRONG", "boss@example.com", "WRONG", "修改邮件设置之前不再重新发送。"},
        {"refused recipient", "reject-rcpt=bos@example.com", "bos@example.com", "CODE",
         "一小时后启用主窗口时将重新发送。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmtpSink sink(QString::fromLatin1(c.mode));
        ASSERT_GT(sink.port(), 0);
        execSql("delete from jxc_log");
        ui->clear();
        const auto save = [&](const QString& address, const QString& password) {
            TF_Xtcs w;
            w.FormActivate();
            w.comLx->setCurrentIndex(1);
            w.tEmail->setText(address);
            w.tSmtp->setText(sink.host());
            w.tSqpwd->setText(password);
            w.chkFj4->setChecked(true);
            w.btnOKClick();
        };
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        save(QString::fromLatin1(c.address), QString::fromLatin1(c.password));
        TF_SendMail sender;
        run(sender);
        ASSERT_EQ(failuresLogged(), 1);
        EXPECT_TRUE(ui->lastText().contains(QString::fromUtf8(c.told))) << ui->lastText().toStdString();
        const QStringList tried = sink.events();
        // the timer again with the same settings: nothing goes to the server
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 35)));
        run(sender);
        EXPECT_EQ(sink.events(), tried);

        save(QStringLiteral("boss@example.com"), QStringLiteral("CODE"));
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 40)));
        run(sender);
        ASSERT_FALSE(sink.message(1).isEmpty()) << sink.events().join(u'|').toStdString();
        EXPECT_EQ(sink.envelope(1).value("to").toArray().first().toString(), "boss@example.com");
        EXPECT_EQ(sink.envelope(1).value("password").toString(), "CODE");
        EXPECT_EQ(scalar("select e_date from jxc_email"), "2026-03-15");
        EXPECT_EQ(scalar("select count(*) from jxc_log where log_note='发送每日数据报表邮件，附件1个'"), "1");
        EXPECT_EQ(failuresLogged(), 1);
    }
}

// The mail goes off in the background: the program runs on while the
// server keeps silent, and the time-out set is the one that ends it.
TEST_F(DailyMail, SlowServerDoesNotHoldTheProgram)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink(QStringLiteral("stall-data"));
    ASSERT_GT(sink.port(), 0);
    mailbox(sink.host());
    dailymail::transport.timeoutSeconds = 2;
    TF_SendMail w;
    QSignalSpy done(&w, &TF_SendMail::done);
    QElapsedTimer clock;
    clock.start();
    w.sendmail();
    EXPECT_TRUE(w.sending());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(100);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GE(ticks, 10);   // the event loop turned all along
    EXPECT_EQ(ui->lastText(), QStringLiteral("每日数据报表邮件发送失败，一小时后启用主窗口时将重新发送。\r\n\r\n"
                                             "邮件服务器 127.0.0.1:%1 在 2 秒内没有回复").arg(sink.port()));
    EXPECT_EQ(scalar("select e_date from jxc_email"), "2026-03-13");
}

// A mail still under way when another account is opened belongs to the
// account it was written from: its end touches the other one in no way.
TEST_F(DailyMail, MailInFlightLeavesAnotherAccountAlone)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink(QStringLiteral("stall-data"));
    ASSERT_GT(sink.port(), 0);
    mailbox(sink.host());
    dailymail::transport.timeoutSeconds = 2;
    TF_SendMail w;
    QSignalSpy done(&w, &TF_SendMail::done);
    w.sendmail();
    ASSERT_TRUE(w.sending());
    createAccountDb(file("data/other.mdb"));
    connectAccountDb("other.mdb");
    execSql("delete from jxc_log");
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(failuresLogged(), 0);
}

TEST_F(DailyMail, NothingHappensWhenSwitchedOffOrWithoutMailbox)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0);
    mailbox(sink.host());
    for (const char* change : {"update jxc_email set e_send=0", "update jxc_email set e_lx=0",
                               "update jxc_email set e_date='2026-03-15'"}) {
        SCOPED_TRACE(change);
        mailbox(sink.host());
        execSql(change);
        EXPECT_EQ(dailymail::sendDue().outcome, dailymail::Outcome::NotDue);
    }
    EXPECT_TRUE(sink.message(1).isEmpty());
}

// The lists hold the previous day's rows of every warehouse and party.
TEST_F(DailyMail, ListsHoldThePreviousDay)
{
    // the producer stays out of it, origin switch on or off, as in the
    // sales query's 汇总表
    for (const char* origin : {"1", "0"}) {
        sysParams.cs_chandi = QLatin1String(origin);
        EXPECT_LT(exported(liststatements::salesSummary()).column("生产厂商"), 0) << origin;
    }
    const office::Sheet sales = exported(liststatements::salesSummary());
    ASSERT_EQ(sales.dataRowCount(), 1);
    EXPECT_EQ(sales.text(1, sales.column("商品编号")), "A1");
    EXPECT_EQ(sales.numberText(1, sales.column("数量")), "3");
    EXPECT_EQ(sales.numberText(1, sales.column("库存数量")), "7");

    const office::Sheet in = exported(liststatements::receiptStatistics());
    ASSERT_EQ(in.dataRowCount(), 2);
    EXPECT_EQ(in.text(1, in.column("单据号")) + in.text(2, in.column("单据号")), "CJ1SC1");

    const office::Sheet out = exported(liststatements::issueStatistics());
    ASSERT_EQ(out.dataRowCount(), 2);
    EXPECT_EQ(out.text(1, out.column("单据号")) + out.text(2, out.column("单据号")), "XS1LY1");

    // every warehouse's stock, whatever the operator's binding
    execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_asn) values ('100002','二号仓库','')");
    execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('A1','100002',3,4,0)");
    const office::Sheet stock = exported(liststatements::stockList());
    ASSERT_EQ(stock.dataRowCount(), 1);
    EXPECT_EQ(stock.numberText(1, stock.column("当前库存")), "10");
    EXPECT_EQ(stock.numberText(1, stock.column("库存总值")), "26");
}

// A day's list longer than the rows a list holds reaches the workbook whole,
// each row once and in the list's order.
TEST_F(DailyMail, ADayListLongerThanTheRowsHeldReachesTheWorkbookWhole)
{
    for (int i = 1; i <= 12; ++i)
        ledger("cj", QStringLiteral("CJ%1").arg(100 + i).toUtf8().constData(), "2026-03-14", "A1", i, 1);
    const int page = db::Dataset::defaultPageSize(), window = db::Dataset::windowRows();
    db::Dataset::setDefaultPageSize(2);
    db::Dataset::setWindowRows(3);
    const office::Sheet in = exported(liststatements::receiptStatistics());
    db::Dataset::setDefaultPageSize(page);
    db::Dataset::setWindowRows(window);
    ASSERT_EQ(in.dataRowCount(), 14);
    QStringList numbers;
    for (int r = 1; r <= in.dataRowCount(); ++r)
        numbers << in.text(r, in.column("单据号"));
    QStringList expected{"CJ1", "SC1"};
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("CJ%1").arg(100 + i);
    EXPECT_EQ(numbers, expected);
}

}  // namespace
