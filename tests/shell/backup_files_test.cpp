/*
 * Checks how backup files are named and what copying the open account book leaves in the folder. A
 * copy is expected to grow under a name with .part added and to take the real name only when it is
 * whole, so the tests look at both names after success, refusal, failure, cancelling and a killed
 * process. BackupOnline works on a small book, while BackupWhileWorking fills it first so that a
 * copy can be held half way. Two of those tests hold the copy with HeldCopy until a flag set on
 * this thread's event loop is true; the last one holds it in a forked process.
 */
#include "core/datamodule.h"
#include "platform/db/connection.h"
#include "shell/backup.h"
#include "support/accountfixture.h"
#include "support/heldcopy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(BackupNames, NameIsTheSetFollowedByTheMomentAndDat)
{
    // Month, day and minute have one digit here, so the expected name shows that each part is
    // padded to two and the year is cut to two: 2021-8-9 14:05:07 gives 21_08_09_14_05_07.
    const QDateTime at(QDate(2021, 8, 9), QTime(14, 5, 7));
    EXPECT_EQ(backup::fileName("主帐套", at), "主帐套21_08_09_14_05_07.DAT");
    // Backslashes, a separator at the end and blanks around the folder must all come out as the
    // same path, with exactly one slash before the name.
    for (const char* folder : {"D:\\备份", "D:\\备份\\", "D:/备份", "D:/备份/", " D:\\备份 "})
        EXPECT_EQ(backup::filePath(QString::fromUtf8(folder), "主帐套", at), "D:/备份/主帐套21_08_09_14_05_07.DAT")
            << folder;
}

TEST(BackupNames, OnlyThisProgramsBackupNamesCount)
{
    // The set name may be empty and the extension may be in either case, but the moment needs all
    // six parts joined by underscores, and nothing may follow .DAT.
    struct Case {
        const char* name;
        bool backup;
    } cases[] = {
        {"主帐套21_08_09_14_05_07.DAT", true},
        {"主帐套(数据结算)21_08_09_14_05_07.DAT", true},
        {"21_08_09_14_05_07.DAT", true},
        {"主帐套21_08_09_14_05_07.dat", true},
        {"客户资料.DAT", false},
        {"主帐套21_08_09_14_05.DAT", false},
        {"主帐套21_08_09_14_05_07.DAT.part", false},
        {"主帐套21_08_09_14_05_07.txt", false},
        {"主帐套21-08-09-14-05-07.DAT", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backup::isBackupFileName(QString::fromUtf8(c.name)), c.backup) << c.name;
}

using BackupOnline = AccountFixture;

TEST_F(BackupOnline, CopyOfTheOpenBookIsCompleteAndReplacesAnOldFile)
{
    execSql("insert into jxc_log (log_time,a_name,log_note) values ('2026-03-15','admin','备份前')");
    const QString target = folder() + "/主帐套26_03_15_10_30_00.DAT";
    // The old content is no database, so the query on the copy below can succeed only if the file
    // was really replaced.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a database");
    old.close();
    QString error;
    ASSERT_TRUE(backup::backupOpenBook(target, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(target + ".part"));
    db::Connection copy;
    copy.open(target, false);
    EXPECT_EQ(copy.query("select count(*) from jxc_log where log_note='备份前'").rows.at(0).at(0).toInt(), 1);
}

TEST_F(BackupOnline, NoCopyWhileTheBookIsBeingWritten)
{
    // A tick while a document is being saved: no half-saved copy and no
    // wait on the open transaction; the next backup takes the saved book.
    const QString target = folder() + "/主帐套26_03_15_10_30_00.DAT";
    {
        // The transaction is open while the backup is asked for. The block ends its life before
        // the second backup, which must then hold the committed row.
        db::Transaction t(accountDb());
        execSql("insert into jxc_log (log_time,a_name,log_note) values ('2026-03-15','admin','保存中')");
        QString error;
        EXPECT_FALSE(backup::backupOpenBook(target, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(target));
        t.commit();
    }
    ASSERT_TRUE(backup::backupOpenBook(target));
    db::Connection copy;
    copy.open(target, false);
    EXPECT_EQ(copy.query("select count(*) from jxc_log where log_note='保存中'").rows.at(0).at(0).toInt(), 1);
}

TEST_F(BackupOnline, FailureIsReportedAndLeavesNoFile)
{
    // The test never creates the subfolder 没有, so the copy has nowhere to be written.
    const QString target = folder() + "/没有/主帐套26_03_15_10_30_00.DAT";
    QString error;
    EXPECT_FALSE(backup::backupOpenBook(target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(target + ".part"));
}

TEST_F(BackupOnline, StaleCopiesOfAKilledBackupAreClearedAndNoOtherFile)
{
    // what a backup killed half way left behind, and files that are not ours
    const QStringList stale{"主帐套26_03_14_10_30_00.DAT.part", "主帐套26_03_14_10_30_00.DAT.part-journal"};
    // A finished backup, and .part files whose stem is not a backup name. Clearing by the ending
    // alone would delete the last two.
    const QStringList kept{"主帐套26_03_13_10_30_00.DAT", "报表.xlsx.part", "客户.part-journal"};
    for (const QString& n : stale + kept) {
        QFile f(folder() + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The target's moment differs from that of the stale files, so the clearing has to cover the
    // folder and not just the target's own .part name.
    const QString target = folder() + "/主帐套26_03_15_10_30_00.DAT";
    ASSERT_TRUE(backup::backupOpenBook(target));
    for (const QString& n : stale)
        EXPECT_FALSE(QFile::exists(folder() + "/" + n)) << n.toStdString();
    for (const QString& n : kept)
        EXPECT_TRUE(QFile::exists(folder() + "/" + n)) << n.toStdString();
    EXPECT_FALSE(QFile::exists(target + ".part-journal"));
}

class BackupWhileWorking : public BackupOnline {
protected:
    void SetUp() override
    {
        BackupOnline::SetUp();
        // a book of many slices
        accountDb().begin();
        // 3000 notes of 2000 characters make about six million characters. One transaction around
        // the inserts spares a commit for each row.
        for (int i = 0; i < 3000; ++i)
            accountDb().execNative(
                QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('2026-03-15','admin',?)"),
                db::Params{{}, {QString(2000, QChar('x' + i % 3))}});
        accountDb().commit();
        target = folder() + "/主帐套26_03_15_10_30_00.DAT";
    }
    QString target;
};

TEST_F(BackupWhileWorking, TheEventLoopTurnsWhileTheCopyIsMade)
{
    // the copy goes on only once a timer of this thread has fired
    std::atomic<bool> fired{false};
    // Started before the backup, which blocks this function; it can fire in time only if
    // backupOpenBook turns the event loop itself.
    QTimer::singleShot(10, [&] { fired = true; });
    HeldCopy held([&] { return fired.load(); });
    QString error;
    ASSERT_TRUE(backup::backupOpenBook(target, &error)) << error.toStdString();
    EXPECT_TRUE(held.wentOnReady()) << "the timer fired while the copy was made";
    EXPECT_FALSE(backup::inProgress());
    db::Connection copy;
    copy.open(target, false);
    // Compared with the book's own count rather than 3000, so rows logged by anything else do not
    // matter.
    EXPECT_EQ(copy.query("select count(*) from jxc_log").rows.at(0).at(0).toInt(),
              accountDb().query("select count(*) from jxc_log").rows.at(0).at(0).toInt());
}

// 取消 (or Esc) only asks the copy to stop: the box stays up, saying so,
// and keeps the windows behind it shut until the worker has stopped.
TEST_F(BackupWhileWorking, CancelInTheProgressDialogKeepsTheOldBackupAndLeavesNoCopy)
{
    const std::function<void(QProgressDialog*)> asks[] = {
        [](QProgressDialog* dialog) {
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == "取消")
                    QTest::mouseClick(b, Qt::LeftButton);
        },
        [](QProgressDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
    };
    for (const auto& ask : asks) {
        // The address tells which entry is running. This works because ask is a reference into the
        // array; a copy would never match.
        SCOPED_TRACE(&ask == &asks[0] ? "取消" : "Esc");
        {
            // Written anew on each pass; the block closes the file, so its content is on disk
            // before the backup starts.
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older backup");
        }
        // the operator asks to stop once the progress dialog is up; the
        // copy goes on only once the dialog was seen still up after that
        std::atomic<bool> pressed{false}, stayed{false};
        QTimer watch;
        // Runs inside the backup's event loop. The first tick that finds the dialog checks its
        // texts and asks to stop; later ticks look whether it is still up with the cancelling
        // text, until one has seen it so.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog || stayed)
                return;
            if (pressed) {
                stayed = dialog->isVisible() && dialog->labelText() == "正在取消备份……";
                return;
            }
            EXPECT_EQ(dialog->objectName(), "WorkProgress");
            EXPECT_EQ(dialog->labelText(), "正在备份数据，请稍候……");
            ask(dialog);
            EXPECT_TRUE(dialog->isVisible()) << "the dialog went at once";
            // Set last, so the look at the dialog falls to a later tick and not to the one that
            // pressed.
            pressed = true;
        });
        watch.start(20);
        HeldCopy held([&] { return stayed.load(); });
        QString error;
        EXPECT_FALSE(backup::backupOpenBook(target, &error));
        EXPECT_EQ(error, db::BookCopy::cancelledText());
        EXPECT_TRUE(held.wentOnReady()) << "the dialog went before the copy stopped";
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "an older backup");
        // The second asterisk also catches a .part-journal.
        EXPECT_EQ(QDir(folder()).entryList({"*.part*"}, QDir::Files | QDir::Dirs), QStringList());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(BackupWhileWorking, ACopyOfAnotherProgramIsLeftAloneAndOneKilledHalfWayIsClearedNextTime)
{
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older backup");
    }
    // Another program (a workstation backing up into the same folder) makes
    // its copy: it stops after its first slice until told, then ends there,
    // as one killed would.
    int started[2], release[2];
    // The child reports on started and waits on release. Both pipes must exist before the fork for
    // the two processes to share them.
    ASSERT_EQ(pipe(started), 0);
    ASSERT_EQ(pipe(release), 0);
    const QString book = accountDb().path();
    const pid_t child = fork();
    if (child == 0) {
        ::close(started[0]);
        ::close(release[1]);
        // The child leaves through _exit on every path, so it never runs the rest of the tests or
        // the fixture's clean-up. Status 0 comes only from the callback, that is from the middle
        // of a copy; 1 means that run returned or threw.
        try {
            db::BookCopy(book, target).run([&](int, int) {
                char c = 1;
                (void)!::write(started[1], &c, 1);
                (void)!::read(release[0], &c, 1);
                ::_exit(0);
            });
        } catch (...) {
        }
        ::_exit(1);
    }
    ASSERT_GT(child, 0);
    ::close(started[1]);
    ::close(release[0]);
    char c = 0;
    // Blocks until the child has reached its first slice. Should the child die earlier, the read
    // ends with 0 instead of hanging, because this process has closed its own writing end.
    const bool copying = ::read(started[0], &c, 1) == 1;
    // while it copies, a backup here leaves its copy alone
    const bool here = copying && backup::backupOpenBook(folder() + "/主帐套26_03_15_10_45_00.DAT");
    // Must be looked up before release is closed, as that lets the child end. The results are kept
    // in variables and asserted only after waitpid, so a failed check cannot leave the child
    // waiting.
    const bool kept = QFile::exists(db::BookCopy::partPath(target));
    ::close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    ::close(started[0]);
    ASSERT_TRUE(copying);
    EXPECT_TRUE(here);
    EXPECT_TRUE(kept) << "the running copy of another program was removed";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended half way";

    // the ended copy left its file; the backup under the real name is the old one
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "an older backup");
    // The .part file is still there, since the child ended without any clean-up.
    EXPECT_TRUE(QFile::exists(db::BookCopy::partPath(target)));
    // The maker of that file is gone now, so this backup, though under another name, must clear
    // it.
    ASSERT_TRUE(backup::backupOpenBook(folder() + "/主帐套26_03_15_11_00_00.DAT"));
    EXPECT_EQ(QDir(folder()).entryList({"*.part*"}, QDir::Files), QStringList());
}

}  // namespace
