/*
 * Drives the main window through the life of one run: first login, activation, the timers it arms,
 * and the exit with its question, log line and backup. A test writes the settings tables first,
 * because activation reads them and arms the timers from them. It then calls the timer and key
 * handlers directly instead of waiting hours for real ticks. Results are read back as files in a
 * temporary backup folder, rows in the log table, queued user-interface messages and the count of
 * terminations. File names carry the program clock's time, so tests move or fix that clock to tell
 * one backup from another.
 */
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "mainform_fixture.h"
#include "platform/db/connection.h"
#include "platform/net_smtpsink.h"
#include "platform/os/clock.h"
#include "shell/backupform.h"
#include "shell/loading.h"
#include "shell/login.h"
#include "shell/sendmail.h"
#include "support/heldcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <atomic>

namespace {

// Adds a backup folder and helpers for the backup settings, the files written and the log to the
// main window fixture.
class MainFormLife : public MainFormFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the folder the next line builds on belongs to its set-up.
        MainFormFixture::SetUp();
        backups = folder() + "/备份";
        QDir().mkpath(backups);
    }
    // The one settings row of jxc_backup.
    void backupSettings(const QString& autoOn, const QString& hours, const QString& days, const QString& path,
                        const QString& exitOn)
    {
        // Old rows go first so the table holds a single row, however often a test calls this.
        execSql("delete from jxc_backup");
        // The values are spliced in as SQL text. Just the path is quoted, so "null" becomes a real
        // SQL null and "True" a literal.
        execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) "
                               "values (%1,%2,%3,'%4',%5)")
                    .arg(autoOn, hours, days, path, exitOn));
    }
    // Folders are left out, so a directory placed among the backups does not count as one. For one
    // book, sorting by name is also sorting by time, since the stamp runs from year to second in
    // fixed widths.
    QStringList backupFiles() const { return QDir(backups).entryList(QDir::Files, QDir::Name); }
    QString expectedName(const QDateTime& at) const
    {
        // For 9 August 2021, 14:05:07, the name is the book's name followed by
        // 21_08_09_14_05_07.DAT.
        return curZtName + at.toString("yy_MM_dd_HH_mm_ss") + ".DAT";
    }
    // Compares the whole note, so counting "退出系统" does not pick up the longer note about the
    // unsent mail that begins with the same words.
    int logCount(const QString& note) { return getScalar("select count(*) from jxc_log where log_note='" + note + "'").toInt(); }

    QString backups;
};

// A tick while a ledger tool writes the book on its worker: the backup
// comes once the write has ended, not during it, where its read would wait
// on the tool's lock.
TEST_F(MainFormLife, BackupDueDuringALedgerToolsWriteComesAfterIt)
{
    // The expected name is worked out again after the waits below, so the clock must stand still.
    Clock::setFixed(QDateTime(QDate(2021, 8, 9), QTime(14, 5, 7)));
    backupSettings("True", "2", "0", QDir::toNativeSeparators(backups), "False");
    {
        // Lives until the closing brace; leaving the block is what ends the write.
        const db::WriteOffWindow writing;
        form->TimerBackUpTimer();
        // Turns the event loop, giving a backup that wrongly ignored the write the chance to run
        // and be seen.
        QTest::qWait(1200);
        EXPECT_TRUE(backupFiles().isEmpty());
    }
    // The tick is not called again: the one that came during the write must have been put off, not
    // dropped.
    QTRY_COMPARE_WITH_TIMEOUT(backupFiles(), QStringList{expectedName(Clock::now())}, 5000);
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(MainFormLife, AutomaticBackupWritesAFileAtTheInterval)
{
    backupSettings("True", "2", "0", QDir::toNativeSeparators(backups), "False");
    form->FormActivate();
    ASSERT_TRUE(form->TimerBackUp.isActive());
    // The hours are turned into milliseconds: 2 hours give 7,200,000.
    EXPECT_EQ(form->TimerBackUp.interval(), 2 * 3600000);
    // A later activation leaves the running count alone.
    const int id = form->TimerBackUp.timerId();
    // The timer's id is compared because the interval would look the same after a restart, while a
    // restart at each activation would push the next backup further away.
    form->FormActivate();
    EXPECT_EQ(form->TimerBackUp.timerId(), id);

    const QDateTime first = Clock::now();
    form->TimerBackUpTimer();
    // Moves the program clock by the interval, so the second backup gets a name of its own and
    // does not land on the first.
    Clock::setFixed(first.addSecs(2 * 3600));
    form->TimerBackUpTimer();
    EXPECT_EQ(backupFiles(), (QStringList{expectedName(first), expectedName(first.addSecs(2 * 3600))}));
    EXPECT_TRUE(ui->messages.isEmpty());

    // The copy is a whole book.
    db::Connection copy;
    copy.open(backups + "/" + expectedName(first), false);
    // Opening the file and finding as many operators as in the live book shows that it is a usable
    // database and not just a file of the right name.
    EXPECT_EQ(copy.query("select a_name from jxc_admin").rows.size(),
              accountDb().query("select a_name from jxc_admin").rows.size());
}

// Both conditions must hold: the switch on and the hours above zero. Hours of null count as zero.
TEST_F(MainFormLife, BackupTimerIsArmedOnlyWithAutomaticBackupAndHours)
{
    struct Case {
        const char* autoOn;
        const char* hours;
        bool armed;
    } cases[] = {{"True", "1", true}, {"False", "1", false}, {"True", "0", false}, {"True", "null", false}};
    for (const Case& c : cases) {
        // Activation leaves a running timer alone, so without this stop the first, armed case
        // would make the later ones look armed too.
        form->TimerBackUp.stop();
        backupSettings(c.autoOn, c.hours, "0", backups, "False");
        form->FormActivate();
        EXPECT_EQ(form->TimerBackUp.isActive(), c.armed) << c.autoOn << " " << c.hours;
    }
}

// Running a backup from the window also stores its settings, so the timer follows them without a
// new activation.
TEST_F(MainFormLife, BackupWindowArmsTheTimerAtOnceAndNeverStopsIt)
{
    TF_Backup w;
    w.FormActivate();
    w.tpath->setText(backups);
    w.chkAuto->setChecked(true);
    w.sHours->setValue(3);
    ASSERT_TRUE(w.backupNow());
    EXPECT_EQ(backAuto, "1");
    ASSERT_TRUE(form->TimerBackUp.isActive());
    // 3 hours are 10,800,000 ms.
    EXPECT_EQ(form->TimerBackUp.interval(), 3 * 3600000);

    // Turning the automatic backup off stores it and clears the switch, but
    // the timer of this run goes on.
    w.chkAuto->setChecked(false);
    ASSERT_TRUE(w.backupNow());
    // The window sets "0" for off, while loading the settings from the table leaves "False"; code
    // that reads the switch has to cope with both.
    EXPECT_EQ(backAuto, "0");
    EXPECT_TRUE(form->TimerBackUp.isActive());
    EXPECT_EQ(getScalar("select back_auto from jxc_backup"), "False");
}

// The separator is added when it is missing and not doubled when it is there, in either slash
// style.
TEST_F(MainFormLife, TheBackupPathWithOrWithoutFinalSeparatorGivesTheSameFile)
{
    for (const QString& path : {QDir::toNativeSeparators(backups), QDir::toNativeSeparators(backups) + "\\",
                                backups + "/"}) {
        // Empties the folder between rounds, as a file left by the previous path could otherwise
        // satisfy the check.
        for (const QString& f : backupFiles())
            QFile::remove(backups + "/" + f);
        backupSettings("False", "0", "0", path, "False");
        // Called directly, the backup does not depend on the automatic switch or the hours, which
        // are both off here.
        form->backupDatabase();
        EXPECT_EQ(backupFiles(), QStringList{expectedName(Clock::now())}) << path.toStdString();
    }
}

// Sets a file's last-write time.
void touch(const QString& path, const QDateTime& at)
{
    QFile f(path);
    // An ASSERT in a helper leaves just the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // The file is closed and opened again so the time is set after the last write, which would
    // otherwise stamp it anew. ReadWrite keeps the content.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(at, QFileDevice::FileModificationTime));
}

// One day to keep means by date, not by 24 hours. At 14:05 on the 9th, the file from 09:00 on the
// 8th is 29 hours old and stays, while the one from 23:00 on the 7th goes.
TEST_F(MainFormLife, BackupDeletesOldBackupsAndKeepsOtherFiles)
{
    Clock::setFixed(QDateTime(QDate(2021, 8, 9), QTime(14, 5, 7)));
    const QDateTime old(QDate(2021, 8, 7), QTime(23, 0));
    const QDateTime recent(QDate(2021, 8, 8), QTime(9, 0));
    touch(backups + "/主帐套21_08_07_23_00_00.DAT", old);
    // Another book's backup is cleared as well: the name's pattern of book and time stamp decides,
    // not the current book.
    touch(backups + "/其它帐套(数据结算)21_08_07_22_00_00.DAT", old);
    touch(backups + "/主帐套21_08_08_09_00_00.DAT", recent);
    touch(backups + "/客户资料.DAT", old);   // not a backup of this program
    touch(backups + "/说明.txt", old);
    backupSettings("True", "1", "1", backups, "False");
    form->TimerBackUpTimer();
    QStringList kept{"主帐套21_08_08_09_00_00.DAT", expectedName(Clock::now()), "客户资料.DAT", "说明.txt"};
    // Brings the expected names into the order the folder listing uses; joining both lists makes a
    // failure print readable text.
    kept.sort();
    EXPECT_EQ(backupFiles().join(" | ").toStdString(), kept.join(" | ").toStdString());
}

// Both values mean no limit, so even a file dated more than a year before the clock's date
// survives.
TEST_F(MainFormLife, ZeroOrNoDaysKeepEveryBackup)
{
    Clock::setFixed(QDateTime(QDate(2021, 8, 9), QTime(14, 5, 7)));
    touch(backups + "/主帐套20_01_01_00_00_00.DAT", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    for (const char* days : {"0", "null"}) {
        backupSettings("False", "0", days, backups, "False");
        // Called without a backup before it, so the days setting alone decides what happens.
        form->deleteBackupFiles(backups);
        EXPECT_TRUE(backupFiles().contains("主帐套20_01_01_00_00_00.DAT")) << days;
    }
}

// The bad value must raise the error before the first file is removed, rather than be read as zero
// or as some number of days.
TEST_F(MainFormLife, DaysThatAreNoNumberAreAnErrorAndDeleteNothing)
{
    touch(backups + "/主帐套20_01_01_00_00_00.DAT", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    execSql("delete from jxc_backup");
    // the column is an integer one; a text gets there only by hand
    accountDb().execNative("insert into jxc_backup (back_days,back_path) values ('七','" + backups + "')");
    EXPECT_THROW(form->deleteBackupFiles(backups), db::DbError);
    EXPECT_TRUE(backupFiles().contains("主帐套20_01_01_00_00_00.DAT"));
}

// A timer tick has no caller to catch an error, so a failed backup ends in one message. The
// clean-up must not run after a failure, or the last good copies could be lost.
TEST_F(MainFormLife, AMissingOrUnwritableFolderIsReportedAndKeepsOldBackups)
{
    backupSettings("True", "1", "0", folder() + "/没有这个文件夹", "False");
    EXPECT_NO_THROW(form->TimerBackUpTimer());
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->lastText().startsWith("备份失败，文件夹不存在！")) << ui->lastText().toStdString();

    // A folder where the backup cannot be written: the old backup stays.
    touch(backups + "/主帐套20_01_01_00_00_00.DAT", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    // With one day to keep, the 2020 file would be deleted if the clean-up ran, so its survival
    // proves that it did not.
    backupSettings("True", "1", "1", backups, "False");
    // The copy is first written under the final name plus ".part". A folder of that name, itself
    // not empty, blocks it; being a folder, it does not show up in backupFiles().
    ASSERT_TRUE(QDir().mkpath(backups + "/" + expectedName(Clock::now()) + ".part/blocked"));
    ui->clear();
    EXPECT_NO_THROW(form->TimerBackUpTimer());
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->lastText().startsWith("备份失败，无法写入备份文件！")) << ui->lastText().toStdString();
    EXPECT_EQ(backupFiles(), QStringList{"主帐套20_01_01_00_00_00.DAT"});
}

// Esc goes through the exit question. A no must leave no trace: no termination, no log line and no
// backup. A yes brings each of them once.
TEST_F(MainFormLife, EscAsksBeforeExitAndTheExitBackupIsWritten)
{
    backupSettings("False", "0", "0", backups, "True");
    // The exit switch is read from the table on activation; a row written later would not be seen
    // at exit.
    form->FormActivate();
    ASSERT_EQ(backExit, "1");

    // The answer is queued before the key, because the question is asked and answered inside the
    // handler.
    ui->answers.enqueue(Ui::No);
    form->FormKeyDown(Qt::Key_Escape);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].kind, "ask");
    EXPECT_EQ(ui->messages[0].title, "信息提醒");
    EXPECT_EQ(ui->messages[0].text, "是否要退出系统？");
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(logCount("退出系统"), 0);
    EXPECT_TRUE(backupFiles().isEmpty());

    ui->answers.enqueue(Ui::Yes);
    form->FormKeyDown(Qt::Key_Escape);
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(logCount("退出系统"), 1);
    // The automatic backup is off, so this file can come from the exit alone.
    EXPECT_EQ(backupFiles(), QStringList{expectedName(Clock::now())});
}

// The copy lets the event loop run, so the timer can fire again inside the first call. That inner
// tick has to return without starting a backup.
TEST_F(MainFormLife, ATimerTickWhileABackupIsMadeStartsNoSecondOne)
{
    backupSettings("True", "1", "0", backups, "False");
    const QDateTime first = Clock::now();
    // the event loop turns during the copy: the next tick comes round
    std::atomic<bool> ticked{false};
    QTimer::singleShot(10, [&] {
        // One second on, a second backup would get another name and show as a second file instead
        // of hiding behind the first.
        Clock::setFixed(first.addSecs(1));
        form->TimerBackUpTimer();
        // Set after the inner tick has returned, so the copy is held until that tick has had its
        // full chance.
        ticked = true;
    });
    HeldCopy held([&] { return ticked.load(); });
    form->TimerBackUpTimer();
    EXPECT_TRUE(held.wentOnReady());
    // The name comes from the time the backup began, although the clock moved on during the copy.
    EXPECT_EQ(backupFiles(), QStringList{expectedName(first)});
    EXPECT_TRUE(ui->messages.isEmpty());
}

// While the exit copy runs, the program must not have terminated yet and a tick must start
// nothing. Once the exit is under way, the backup timer cannot be armed again.
TEST_F(MainFormLife, TheProgramEndsOnlyOnceTheExitBackupIsMadeAndNoTimerBackupFollows)
{
    backupSettings("True", "1", "0", backups, "True");
    form->FormActivate();
    ASSERT_TRUE(form->TimerBackUp.isActive());
    const QDateTime exitAt = Clock::now();
    // Starts at -1 so that a callback that never ran differs from a count of 0 seen during the
    // copy.
    int terminatedDuringCopy = -1;
    std::atomic<bool> looked{false};
    QTimer::singleShot(10, [&] {
        terminatedDuringCopy = terminated;
        // Gives a wrongly started backup its own name, so it would show in the list at the end.
        Clock::setFixed(exitAt.addSecs(1));
        form->TimerBackUpTimer();
        looked = true;
    });
    HeldCopy held([&] { return looked.load(); });
    ui->answers.enqueue(Ui::Yes);
    EXPECT_TRUE(form->FormClose());
    EXPECT_TRUE(held.wentOnReady());
    EXPECT_EQ(terminatedDuringCopy, 0);
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(form->TimerBackUp.isActive());
    Clock::setFixed(exitAt.addSecs(3600));
    // Neither arming the timer by hand nor calling its handler may write a file after the exit,
    // even an hour later.
    form->startBackupTimer(1);
    EXPECT_FALSE(form->TimerBackUp.isActive());
    form->TimerBackUpTimer();
    EXPECT_EQ(backupFiles(), QStringList{expectedName(exitAt)});
}

// The exit button takes the same path as Esc, question and log line included; with the exit switch
// off just the backup falls away.
TEST_F(MainFormLife, ExitWithoutExitBackupWritesNoFile)
{
    backupSettings("False", "0", "0", backups, "False");
    form->FormActivate();
    ui->answers.enqueue(Ui::Yes);
    form->btn_Tcxt->click();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(logCount("退出系统"), 1);
    EXPECT_TRUE(backupFiles().isEmpty());
}

TEST_F(MainFormLife, PostLoginTimerShowsTheDailyTipAndTheReminders)
{
    fake({"TF_Mryt", "TF_Kcbj"});
    // Login reaches the main window through this hook; a missing one ends the test here, before
    // the call.
    ASSERT_TRUE(TF_Login::startPostLoginTimer);
    TF_Login::startPostLoginTimer();
    EXPECT_TRUE(form->Timer1.isActive());
    EXPECT_EQ(form->Timer1.interval(), 200);
    EXPECT_TRUE(form->Timer1.isSingleShot());

    // The settings are compared as exact text. "0" and "False" turn a window off, while an empty
    // value leaves it on, and so does "false" in small letters, as the last row shows.
    struct Case {
        const char* mryt;
        const char* tx;
        QStringList windows;
    } cases[] = {{"", "", {"TF_Mryt", "TF_Kcbj"}},
                 {"True", "0", {"TF_Mryt"}},
                 {"0", "1", {"TF_Kcbj"}},
                 {"False", "False", {}},
                 {"false", "", {"TF_Mryt", "TF_Kcbj"}}};
    for (const Case& c : cases) {
        sysParams.cs_mryt = c.mryt;
        sysParams.cs_tx = c.tx;
        // The list of shown windows grows from call to call, so each case starts with an empty
        // one.
        shown.clear();
        form->Timer1Timer();
        // The handler is called by hand, so the timer's single-shot mode does not stop it; the
        // handler has to do that itself.
        EXPECT_FALSE(form->Timer1.isActive());
        EXPECT_EQ(shown, c.windows) << c.mryt << " / " << c.tx;
    }
}

// The mail is due while its stored date lies before today. The timer then waits 120,000 ms, two
// minutes, and stops itself at its tick whether or not a mail window could send.
TEST_F(MainFormLife, DailyMailTimerRunsOnceWhileTheMailIsDue)
{
    execSql("update jxc_email set e_send=1, e_date='2026-03-14'");
    form->FormActivate();
    ASSERT_EQ(emailDue, "1");
    ASSERT_TRUE(form->Timeremail.isActive());
    EXPECT_EQ(form->Timeremail.interval(), 120000);
    // Without a registered mail window the tick sends nothing.
    form->TimeremailTimer();
    EXPECT_FALSE(form->Timeremail.isActive());

    fake({"TF_SendMail"});
    // The day is still due, so activating again arms the timer that the last tick stopped.
    form->FormActivate();
    ASSERT_TRUE(form->Timeremail.isActive());
    form->TimeremailTimer();
    EXPECT_EQ(fakeWindow("TF_SendMail")->mailsSent, 1);

    // Today's date in the table marks the day as done, and activation no longer arms the timer.
    execSql("update jxc_email set e_date='2026-03-15'");
    form->FormActivate();
    EXPECT_FALSE(form->Timeremail.isActive());
}

// Quitting while the day's mail is still on its way: the exit question
// says so; 否 leaves it going, 是 gives it up with a line in the log, the
// day still due.
TEST_F(MainFormLife, QuittingDuringTheDailyMailSaysSoAndLogsIt)
{
    SKIP_WITHOUT_SMTP_SINK();
    // This sink mode keeps the mail under way long enough for both exit questions to be asked.
    SmtpSink sink(QStringLiteral("stall-data"));
    ASSERT_GT(sink.port(), 0);
    dailymail::transport.caFile = SmtpSink::certificate();
    dailymail::transport.timeoutSeconds = 30;
    execSql(QStringLiteral("update jxc_email set e_lx=1,e_email='boss@example.com',e_smtp='%1',e_sqpwd='CODE',e_send=1,"
                           "e_date='2026-03-14',e_fj1=0,e_fj2=0,e_fj3=0,e_fj4=1").arg(sink.host()));
    // Static so the factory lambda, which captures nothing, can reach the window that lives on
    // this test's stack.
    static TF_SendMail* sender = nullptr;
    TF_SendMail mail;
    sender = &mail;
    Forms::registerFactory(QStringLiteral("TF_SendMail"), [] { return static_cast<QWidget*>(sender); });
    form->FormActivate();
    form->TimeremailTimer();
    ASSERT_TRUE(mail.sending());

    // The notice about the mail is put in front of the usual question, in one message, so the user
    // answers just once.
    const QString question = QStringLiteral("今天的每日数据报表邮件正在发送，现在退出将停止发送，下次登录后重新发送。\r\n\r\n是否要退出系统？");
    ui->answers.enqueue(Ui::No);
    form->FormKeyDown(Qt::Key_Escape);
    EXPECT_EQ(ui->lastText(), question);
    EXPECT_TRUE(mail.sending());
    EXPECT_EQ(terminated, 0);

    ui->answers.enqueue(Ui::Yes);
    form->FormKeyDown(Qt::Key_Escape);
    EXPECT_EQ(ui->lastText(), question);
    EXPECT_EQ(terminated, 1);
    // A yes stops the sending before the test goes on; the unchanged date below is what makes the
    // next login send again.
    EXPECT_FALSE(mail.sending());
    EXPECT_EQ(logCount("退出系统时每日数据报表邮件正在发送，没有发出，下次登录后重新发送"), 1);
    EXPECT_EQ(logCount("退出系统"), 1);
    EXPECT_EQ(getScalar("select e_date from jxc_email"), "2026-03-14");
    // The factory stays registered after this test, so it must not keep pointing to a window that
    // is about to go out of scope.
    sender = nullptr;
    // The transport settings are global; the defaults are put back for the tests that follow.
    dailymail::transport = {};
}

TEST_F(MainFormLife, ActivationSetsCaptionPanesAndShowsTheWindow)
{
    productUrl = "www.example.cn";
    brandName = "岚禾";
    programVersion = "2021V2";
    // These two get values just so that the checks below can see activation clear them.
    freshOpen = "0";
    zdthDocNo = "X";
    form->FormActivate();
    EXPECT_TRUE(form->isVisible());
    // The window takes the screen's working area, so its status bar is on
    // the screen also where no window manager maximizes it (its least size
    // permitting).
    ASSERT_TRUE(form->screen());
    const QRect area = form->screen()->availableGeometry();
    const QSize least = form->minimumSizeHint();
    // The larger value wins in each direction: an area of 800x600 and a least size of 1024x500
    // would give 1024x600.
    EXPECT_EQ(form->geometry().size(), area.size().expandedTo(least))
        << area.width() << "x" << area.height() << " least " << least.width() << "x" << least.height();
    EXPECT_EQ(form->windowTitle(), "岚禾进销存管理系统 [" + companyJc + "] 2021V2");
    EXPECT_EQ(form->RzStatusPane_Help->text(), "按F1键查看帮助文档  www.example.cn");
    EXPECT_EQ(form->RzStatusPane_Btns->text(), "按F2键锁定屏幕");
    // the shipped help page's file address is no address to show
    const QString web = productUrl;
    productUrl = QUrl::fromLocalFile(file("readme.htm")).toString();
    form->FormActivate();
    EXPECT_EQ(form->RzStatusPane_Help->text(), "按F1键查看帮助文档");
    // Put back before the click below, which opens this address.
    productUrl = web;
    EXPECT_TRUE(freshOpen.isEmpty());
    EXPECT_TRUE(zdthDocNo.isEmpty());

    form->RzStatusPane_HelpClick();
    form->FormKeyDown(Qt::Key_F1);
    ASSERT_EQ(ui->shellOpened.size(), 2);
    EXPECT_EQ(ui->shellOpened[0], "http://www.example.cn");
    EXPECT_TRUE(ui->shellOpened[1].endsWith("/readme.htm"));

    fake({"TF_Xtsd"});
    form->FormKeyDown(Qt::Key_F2);
    EXPECT_EQ(shown, QStringList{"TF_Xtsd"});
    // These are globals that outlive the test.
    productUrl.clear();
    brandName.clear();
    programVersion.clear();
}

// FormShow answers whether the login succeeded and starts the post-login timer only then. The
// window stays hidden until the first activation, which also adds the company's short name to the
// title.
TEST_F(MainFormLife, FirstShowRunsTheLoginThenTheFirstActivationShowsTheWindow)
{
    initConstants();
    // The cancelled login comes first, while the timer has not been started by a successful one.
    for (bool logIn : {false, true}) {
        ui->onModal = [logIn](QWidget* w) {
            auto* login = qobject_cast<TF_Login*>(w);
            // EXPECT and an if stand in for ASSERT, which cannot be used in a lambda that returns
            // a value.
            EXPECT_TRUE(login);
            if (login) {
                // No real modal loop runs here, so the login window is activated by hand before
                // its button is pressed.
                login->FormActivate();
                logIn ? login->btnOKClick() : login->btnCancelClick();
            }
            return 0;
        };
        EXPECT_EQ(form->FormShow(), logIn);
        EXPECT_EQ(form->Timer1.isActive(), logIn);
    }
    EXPECT_EQ(form->RzStatusPane_Admin->text(), "操作员：admin");
    EXPECT_EQ(form->RzStatusPane_Rj->text(), "当前帐套:" + curZtName);
    EXPECT_EQ(form->windowTitle(), "岚禾进销存管理系统 2021V2");
    EXPECT_FALSE(form->isVisible());
    form->FormActivate();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "岚禾进销存管理系统 [" + companyJc + "] 2021V2");
    productUrl.clear();
    brandName.clear();
    programVersion.clear();
}

}  // namespace
