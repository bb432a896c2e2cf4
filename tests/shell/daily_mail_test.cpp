// The daily e-mail: the previous day's lists as workbooks, mailed to the
// local test server, the day marked sent only after the server took it.
#include "admin_fixture.h"
#include "coreui/liststatements.h"
#include "platform/net_smtpsink.h"
#include "platform/office/excel.h"
#include "platform/os/clock.h"
#include "shell/sendmail.h"

#include <QTemporaryDir>

namespace {

class DailyMail : public AdminFixture {
protected:
    void SetUp() override
    {
        AdminFixture::SetUp();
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
    static int attachmentCount(const QByteArray& eml) { return eml.count("Content-Disposition: attachment"); }
    // The list of the day as the mail writes it, read back.
    static office::Sheet exported(const ListStatement& st)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QString error;
        EXPECT_TRUE(dailymail::exportList(st, QDate(2026, 3, 14), path, &error)) << error.toStdString();
        office::Sheet sheet;
        EXPECT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
        return sheet;
    }
};

TEST_F(DailyMail, FourWorkbooksReachTheServerAndOnlyThenTheDayIsMarked)
{
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0);
    mailbox(sink.host());
    emailDue = "1";
    // called as the main window's timer calls it, by name
    TF_SendMail sender;
    ASSERT_TRUE(QMetaObject::invokeMethod(&sender, "sendmail", Qt::DirectConnection));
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
    again.sendmail();
    EXPECT_TRUE(sink.message(2).isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(DailyMail, SubjectIsThePreviousDayAcrossTheMonthEnd)
{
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

// A send the server refuses or cannot take leaves the day due, is written to
// the operation log and told to the operator once a day.
TEST_F(DailyMail, FailedSendIsLoggedToldOnceAndLeavesTheDayDue)
{
    struct Case {
        const char* what;
        const char* mode;      // the sink's refusal; empty: no server at all
    } cases[] = {{"refused message", "reject-data"}, {"refused login", "reject-auth"}, {"no server", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("JXC_SMTP_SINK_MODE", c.mode);
        SmtpSink sink;
        qunsetenv("JXC_SMTP_SINK_MODE");
        mailbox(*c.mode ? sink.host() : QStringLiteral("127.0.0.1:1"));
        execSql("delete from jxc_log");
        ui->clear();
        TF_SendMail w;
        w.sendmail();
        EXPECT_EQ(scalar("select e_date from jxc_email"), "2026-03-13");
        EXPECT_EQ(scalar("select count(*) from jxc_log where log_note like '每日数据报表邮件发送失败%'"), "1");
        ASSERT_EQ(ui->messages.size(), 1);
        EXPECT_TRUE(ui->lastText().startsWith("每日数据报表邮件发送失败")) << ui->lastText().toStdString();
        w.sendmail();
        EXPECT_EQ(ui->messages.size(), 1);
        EXPECT_EQ(scalar("select count(*) from jxc_log where log_note like '每日数据报表邮件发送失败%'"), "2");
    }
}

TEST_F(DailyMail, NothingHappensWhenSwitchedOffOrWithoutMailbox)
{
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
    EXPECT_EQ(stock.numberText(1, stock.column("库存数量")), "10");
    EXPECT_EQ(stock.numberText(1, stock.column("库存金额")), "26");
}

}  // namespace
