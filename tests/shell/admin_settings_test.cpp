/*
 * Tests the system settings window TF_Xtcs: which tables a save writes, which input it refuses,
 * how the test mail runs and how defaults come back. The tests fill the window's controls, call
 * its handlers and read the settings, company and mail rows or the messages recorded in ui. Mail
 * goes to servers on the local machine, reached through the shared dailymail::transport that the
 * fixture sets before each test and resets after it. FormActivate reloads the controls, so it has
 * to come before a test sets them.
 */
#include "admin_fixture.h"
#include "platform/net_smtpsink.h"
#include "shell/sendmail.h"
#include "shell/xtcs.h"
#include "support/clerkkeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

namespace {

class AdminSettings : public AdminFixture {
protected:
    void SetUp() override
    {
        // The transport settings are shared by the whole program, so TearDown has to put them back
        // or later tests would run with them. The certificate lets the encrypted connection to the
        // local sink be verified, and the short limits keep a failing send from holding up the
        // run.
        AdminFixture::SetUp();
        dailymail::transport.caFile = SmtpSink::certificate();
        dailymail::transport.connectTimeoutSeconds = 5;
        dailymail::transport.timeoutSeconds = 10;
    }
    void TearDown() override
    {
        dailymail::transport = {};
        AdminFixture::TearDown();
    }
    // Clicks the test mail and waits for its end.
    static void sendTestMail(TF_Xtcs& w)
    {
        // The spy must exist before the click, or a mailDone sent early would be missed.
        QSignalSpy done(&w, &TF_Xtcs::mailDone);
        w.btnEmailClick();
        // A send that is refused at once leaves nothing under way, and waiting would then only run
        // out the time. The 20 seconds exceed the 5 and 10 seconds of the transport limits
        // together. A failed ASSERT here leaves this helper, not the test that called it.
        if (w.sendingMail()) {
            ASSERT_TRUE(done.wait(20000));
        }
    }
};

TEST_F(AdminSettings, SaveWritesOnlyShownSettingsAndKeepsTheRest)
{
    // a setting the window does not show
    ASSERT_EQ(scalar("select cs_zjbj from jxc_xtcs"), "True");
    // Read before the save so that it can be compared afterwards, like cs_zjbj above.
    const QString version = scalar("select cs_employdate from jxc_xtcs");
    TF_Xtcs w;
    w.FormActivate();
    // Twenty characters are typed and the first sixteen are stored, as the c_jc check below
    // expects.
    w.tjc->setText("一二三四五六七八九十一二三四五六七八九十");
    w.checks["cs_kc"]->setChecked(true);
    // Entry 0 turns the daily mail off: e_send and the attachment flag e_fj1 are both stored as
    // False.
    w.comLx->setCurrentIndex(0);
    ASSERT_TRUE(w.saveValue());
    EXPECT_EQ(scalar("select cs_zjbj from jxc_xtcs"), "True");
    EXPECT_EQ(scalar("select cs_employdate from jxc_xtcs"), version);
    EXPECT_EQ(scalar("select cs_kc from jxc_xtcs"), "True");
    // The save must change the one settings row and not add a second.
    EXPECT_EQ(scalar("select count(*) from jxc_xtcs"), "1");
    EXPECT_EQ(scalar("select c_jc from jxc_company"), "一二三四五六七八九十一二三四五六");
    EXPECT_EQ(scalar("select e_send from jxc_email"), "False");
    EXPECT_EQ(scalar("select e_fj1 from jxc_email"), "False");
}

// On a 1366×768 screen every number box of 系统参数 stands apart from the
// caption or check box after it, which names another value.
TEST_F(AdminSettings, NumberBoxesStandApartFromTheNextCaption)
{
    TF_Xtcs w;
    w.FormActivate();
    // The window takes its preferred size but at most 1366 by 728, so the gaps are measured at the
    // tightest layout.
    w.resize(std::min(w.sizeHint().width(), 1366), std::min(w.sizeHint().height(), 728));
    clerk::showActive(&w);
    w.pages->setCurrentIndex(1);
    // Positions are valid only once the layout of the newly chosen page has run.
    QApplication::processEvents();
    QWidget* page = w.pages->currentWidget();
    for (QAbstractSpinBox* box : page->findChildren<QAbstractSpinBox*>()) {
        SCOPED_TRACE(box->objectName().toStdString() + " " + std::to_string(box->x()));
        // Boxes may sit in nested containers, so positions are mapped to the page before they are
        // compared.
        const QRect at(box->mapTo(page, QPoint()), box->size());
        QWidget* next = nullptr;
        for (QWidget* o : page->findChildren<QWidget*>()) {
            const QRect r(o->mapTo(page, QPoint()), o->size());
            // Two widgets share a row when their vertical extents overlap; their tops need not be
            // equal.
            const bool sameRow = r.top() < at.bottom() && r.bottom() > at.top();
            // Keeps the nearest visible check box or label to the right of the number box within
            // the same parent. A candidate replaces next only if it starts further left.
            if (o->isVisible() && o->parentWidget() == box->parentWidget() && sameRow && r.left() > at.right() &&
                (!next || r.left() < next->mapTo(page, QPoint()).x()) && (qobject_cast<QCheckBox*>(o) || qobject_cast<QLabel*>(o)))
                next = o;
        }
        // A label counts as the caption of another value only if it ends in a full-width colon.
        // The static_cast holds because next is either a check box, caught just before, or a
        // label.
        if (!next || !(qobject_cast<QCheckBox*>(next) || static_cast<QLabel*>(next)->text().endsWith(u'：')))
            continue;   // a unit after its box ("行打印") stays beside it
        // QRect::right() is the last pixel inside the box. A box at x=100 that is 60 wide has
        // right() 159, so the next caption must start at 171 or later, which leaves 11 free
        // pixels.
        EXPECT_GE(next->mapTo(page, QPoint()).x() - at.right(), 12);
    }
    clerk::shot(&w, "xtcs_params_1366");
}

TEST_F(AdminSettings, FailedSaveLeavesEveryTableAsItWas)
{
    TF_Xtcs w;
    w.FormActivate();
    const QString before = scalar("select cs_xsws from jxc_xtcs");
    w.tname->setText("新公司");
    // Name and number go to two different tables, and both are stored before the mail row. The
    // checks below therefore show that a late failure undoes the earlier writes too.
    w.sXsws->setValue(4);
    execSql("drop table jxc_email");   // the last store fails
    EXPECT_THROW(w.saveValue(), db::DbError);
    EXPECT_EQ(scalar("select cs_xsws from jxc_xtcs"), before);
    EXPECT_NE(scalar("select c_name from jxc_company"), "新公司");
}

TEST_F(AdminSettings, MailChecksOnlyWhereTheMailGroupIsShown)
{
    // An address without @ and a fixed date: the first makes a checked save fail, the second shows
    // whether a save touched the row.
    execSql("update jxc_email set e_lx=1,e_email='nobody',e_smtp='',e_sqpwd='',e_date='2026-03-14'");
    // administrator: the stored address is refused
    TF_Xtcs w;
    w.FormActivate();
    EXPECT_FALSE(w.saveValue());
    EXPECT_EQ(ui->lastText(), "邮箱地址不对，请重新输入！");

    // another role: no mail checks and the mail row is left alone
    curRoleSn = "100002";
    // The role is looked at on activation, so curRoleSn has to be changed before this call.
    w.FormActivate();
    // isHidden() is used because the window was never shown, and isVisible() would then be false
    // for any child.
    EXPECT_TRUE(w.gbEmail->isHidden());
    ui->clear();
    EXPECT_TRUE(w.saveValue());
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(scalar("select e_email&'|'&e_date from jxc_email"), "nobody|2026-03-14");

    // checks table
    curRoleSn = "100001";
    // Each row breaks one rule. Type 2 needs only an address, and a@b fails for lack of a dot in
    // the domain; type 1 also needs a server and a password, and a bare localhost is not accepted
    // as a server.
    struct Case {
        int type;
        const char* address;
        const char* server;
        const char* pwd;
        const char* message;
    } cases[] = {
        {2, "", "", "", "邮箱地址必须输入！"},
        {2, "a@b", "", "", "邮箱地址不对，请重新输入！"},
        {1, "a@b.cn", "", "x", "SMTP邮件服务器和邮箱授权密码必须输入！"},
        {1, "a@b.cn", "localhost", "x", "SMTP邮件服务器不正确，请重新输入！"},
    };
    for (const Case& c : cases) {
        // Reloads the stored values, so nothing typed for one row carries over to the next.
        w.FormActivate();
        w.comLx->setCurrentIndex(c.type);
        w.tEmail->setText(c.address);
        w.tSmtp->setText(c.server);
        w.tSqpwd->setText(c.pwd);
        ui->clear();
        EXPECT_FALSE(w.saveValue()) << c.message;
        EXPECT_EQ(ui->lastText(), c.message);
    }
    // type 2 with an attachment: due again
    w.FormActivate();
    // Server and password are not needed for type 2, so the address alone lets the save through.
    // The date set at the start, 2026-03-14, is emptied by it.
    w.comLx->setCurrentIndex(2);
    w.tEmail->setText("boss@example.com");
    w.chkFj3->setChecked(true);
    EXPECT_TRUE(w.saveValue());
    EXPECT_EQ(scalar("select e_send from jxc_email"), "True");
    EXPECT_EQ(scalar("select e_fj3 from jxc_email"), "True");
    EXPECT_EQ(scalar("select e_date from jxc_email"), "");
}

TEST_F(AdminSettings, TestMailReachesTheLocalServerOrSaysWhyNot)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink;
    // Port 0 means that the sink did not start, and the cases below would then fail for the wrong
    // reason.
    ASSERT_GT(sink.port(), 0);
    SmtpSink refusing(QStringLiteral("reject-rcpt"));
    SmtpSink clear(QStringLiteral("plain"));
    // A port with nobody listening gives the connection error of the second case.
    const int closed = closedPort();
    TF_Xtcs w;
    w.FormActivate();
    w.comLx->setCurrentIndex(1);
    w.tEmail->setText("boss@example.com");
    w.tSqpwd->setText("AUTHCODE");
    const struct {
        QString server;
        QString message;
    } cases[] = {
        {sink.host(), QStringLiteral("邮件发送成功！")},
        {QStringLiteral("127.0.0.1:%1").arg(closed),
         QStringLiteral("邮件发送失败！\r\n无法连接邮件服务器 127.0.0.1:%1").arg(closed)},
        {refusing.host(),
         QStringLiteral("邮件发送失败！\r\n邮件服务器拒绝了收件人 boss@example.com（服务器回复：550 5.1.1 <boss@example.com>: "
                        "Recipient address rejected: User unknown in local recipient table）")},
        {clear.host(), QStringLiteral("邮件发送失败！\r\n邮件服务器 %1 不支持加密连接（STARTTLS），为保护邮箱密码，没有登录，"
                                      "邮件没有发送").arg(clear.host())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        // Only the server changes between cases; type, address and password stay as set above, as
        // the window is not activated again.
        w.tSmtp->setText(c.server);
        sendTestMail(w);
        EXPECT_EQ(ui->lastText(), c.message);
        EXPECT_TRUE(editMode.isEmpty());
    }
    // With type 1 the login name is the address typed in the window.
    // PublicMailboxIsTheInstallersAndShippedEmpty shows the other way, where it comes from
    // publicmail.ini.
    EXPECT_EQ(sink.envelope(1).value("user").toString(), "boss@example.com");
    EXPECT_TRUE(sink.envelope(1).value("tls").toBool());
    EXPECT_TRUE(sink.message(1).contains("Subject: =?UTF-8?B?"));
    EXPECT_TRUE(clear.events().isEmpty());   // the password never went out

    // the presets are the providers' encrypted submission ports
    QStringList presets;
    // A menu entry writes its server into tSmtp, so triggering them in turn and reading the field
    // gives the presets in menu order.
    for (QAction* a : w.btnMenu->findChild<QMenu*>()->actions()) {
        a->trigger();
        presets << w.tSmtp->text();
    }
    EXPECT_EQ(presets, (QStringList{"smtp.163.com:465", "smtp.qq.com:465", "smtp.sina.com:465"}));
}

// The test mail goes in the background: the window shows that it sends and
// lets the wait be given up; nothing is told of a mail given up.
TEST_F(AdminSettings, TestMailShowsThatItSendsAndCanBeGivenUp)
{
    // The checks below need a mail that stays under way until it is stopped, which a server that
    // gives no reply provides.
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    TF_Xtcs w;
    w.FormActivate();
    w.show();
    w.pages->setCurrentIndex(2);
    w.comLx->setCurrentIndex(1);
    w.tEmail->setText("boss@example.com");
    w.tSqpwd->setText("AUTHCODE");
    w.tSmtp->setText(QStringLiteral("127.0.0.1:%1").arg(silent.port()));
    QSignalSpy done(&w, &TF_Xtcs::mailDone);
    w.btnEmailClick();
    ASSERT_TRUE(w.sendingMail());
    EXPECT_FALSE(w.btnTestMail->isEnabled());
    EXPECT_FALSE(w.lSending->isHidden());
    EXPECT_FALSE(w.btnStopMail->isHidden());
    clerk::shot(&w, "xtcs_test_mail_sending");
    w.btnEmailClick();   // a second click while sending starts nothing
    w.btnStopMail->click();
    EXPECT_FALSE(w.sendingMail());
    EXPECT_TRUE(w.btnTestMail->isEnabled());
    EXPECT_TRUE(w.lSending->isHidden());
    // Giving up sends mailDone at once, within the click. The wait after it then makes sure that
    // no second signal and no message follow from the abandoned mail.
    EXPECT_EQ(done.size(), 1);
    EXPECT_FALSE(done.wait(1500));
    EXPECT_TRUE(ui->messages.isEmpty());

    // Esc while sending asks, as quitting does: No keeps the window and the
    // mail going, Yes closes it and gives the mail up
    w.btnEmailClick();
    ASSERT_TRUE(w.sendingMail());
    clerk::showActive(&w);
    // Queued before the key press because the question is asked while the key is handled.
    ui->answers.enqueue(Ui::No);
    clerk::press(Qt::Key_Escape);
    EXPECT_EQ(ui->texts(), QStringList{"测试邮件正在发送，现在关闭将停止发送。\r\n\r\n是否要关闭系统设置？"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.sendingMail());
    ui->answers.enqueue(Ui::Yes);
    clerk::press(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.sendingMail());
    // Two messages are the two questions, one for each Esc; the mail given up adds none.
    EXPECT_EQ(ui->messages.size(), 2);

    // with no mail under way Esc closes at once
    ui->clear();
    clerk::showActive(&w);
    clerk::press(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui->messages.isEmpty());
}

// The public mailbox is the installer's: with publicmail.ini beside the
// program empty (as shipped) nothing is sent; filled in, the test mail goes
// through it.
TEST_F(AdminSettings, PublicMailboxIsTheInstallersAndShippedEmpty)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0);
    QFile shipped(QStringLiteral(JXC_PROGRAM_FOLDER "/publicmail.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray empty = shipped.readAll();
    // Writes publicmail.ini into the test's own folder, so the shipped file is only read.
    auto writeIni = [&](const QByteArray& content) {
        QFile f(file("publicmail.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    TF_Xtcs w;
    w.FormActivate();
    // Type 2 sends through the public mailbox, so no server or password is entered here.
    w.comLx->setCurrentIndex(2);
    w.tEmail->setText("boss@example.com");
    // The first pass has no ini file at all, the second has the shipped one; both must be refused
    // with the same opening words.
    for (const bool shippedFile : {false, true}) {
        if (shippedFile)
            writeIni(empty);
        ui->clear();
        sendTestMail(w);
        EXPECT_TRUE(ui->lastText().startsWith("公共邮箱尚未设置，邮件没有发送！")) << ui->lastText().toStdString();
    }
    // Neither refused send reached the sink, so the mail sent below is its first, and envelope(1)
    // is the one to read.
    EXPECT_TRUE(sink.envelope(1).isEmpty());
    writeIni("[PublicMailbox]\nSender=shop@example.com\nServer=" + sink.host().toUtf8() + "\nPassword=CODE\n");
    sendTestMail(w);
    EXPECT_EQ(ui->lastText(), "邮件发送成功！");
    EXPECT_EQ(sink.envelope(1).value("user").toString(), "shop@example.com");
}

// The help pages the program opens are in the program folder, in Chinese.
TEST_F(AdminSettings, HelpPagesShipBesideTheProgram)
{
    struct Page {
        const char* name;
        const char* says;
    } pages[] = {{"readme.htm", "帐套"}, {"readme2.htm", "审核"}, {"readme3.htm", "授权密码"}};
    for (const Page& p : pages) {
        QFile f(QStringLiteral(JXC_PROGRAM_FOLDER "/") + p.name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << p.name;
        // Read as UTF-8 to match the charset the page declares; in another encoding the Chinese
        // word would not be found.
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains("charset=\"utf-8\"")) << p.name;
        EXPECT_TRUE(html.contains(QString::fromUtf8(p.says))) << p.name;
    }
}

TEST_F(AdminSettings, RestoreDefaultsRecreatesTheSettingsRow)
{
    // Moves the setting off its default of True, so that finding True again shows the row was
    // restored.
    execSql("update jxc_xtcs set cs_zjbj=0");
    TF_Xtcs w;
    w.FormActivate();
    // Restoring asks first; the Yes has to be waiting when btnDefaultClick puts the question.
    ui->answers.enqueue(Ui::Yes);
    w.btnDefaultClick();
    EXPECT_EQ(scalar("select cs_employdate from jxc_xtcs"), "1900-01-01");
    EXPECT_EQ(scalar("select cs_zjbj from jxc_xtcs"), "True");
    EXPECT_EQ(ui->lastText(), "默认系统设置已恢复！");
}

}  // namespace
