/*
 * Tests the program's start from the loading window to the first login, each in its own program
 * folder. Some run programStart whole; others take its pieces by hand: a TF_DataModule first, then
 * createMissingDataFiles, then DataModuleCreate, which needs the files in place, and last
 * firstLogin. Modal windows are answered through ui->onModal, and the program's end is caught by
 * replaceable hooks, so the test process lives on. F_DataModule, the login state and those hooks
 * are global and must be put back after each test.
 */
#include "core/datamodule.h"
#include "platform/db/connection.h"
#include "core/loginstate.h"
#include "platform/os/singleinstance.h"
#include "platform/ui/errorhandler.h"
#include "shell/loading.h"
#include "shell/login.h"
#include "shell/startup.h"
#include "support/programfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QUrl>

namespace {

// Makes no data module or books itself, since what the folder holds before the start is what the
// tests vary. Whichever module a test or programStart leaves in F_DataModule is deleted in
// TearDown; if there is none, deleting the null pointer does nothing.
class StartupTest : public ProgramFixture {
protected:
    void TearDown() override
    {
        delete F_DataModule;
        F_DataModule = nullptr;
        // The hook is static and may hold a lambda that refers to a test's local counter, so it
        // must not outlive the test.
        TF_Login::terminateApplication = nullptr;
        resetLoginState();
        ProgramFixture::TearDown();
    }
    // The login window, when it shows, logs admin in or is cancelled.
    void answerLogin(bool logIn)
    {
        // logIn is captured by value because the handler runs after answerLogin has returned.
        ui->onModal = [logIn](QWidget* window) {
            auto* login = qobject_cast<TF_Login*>(window);
            login->FormActivate();
            logIn ? login->btnOKClick() : login->btnCancelClick();
            return login->result();
        };
    }
};

TEST_F(StartupTest, LoadingWindowStepsAndClosesOnTheThirdTick)
{
    TF_Loading w;
    EXPECT_EQ(w.size(), QSize(700, 323));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    w.show();   // activation
    EXPECT_EQ(w.windowTitle(), "岚禾进销存管理系统");
    EXPECT_EQ(brandName, "岚禾");
    EXPECT_EQ(programVersion, "2021V2");
    // the address in the status bar and the about window is the shipped help page
    EXPECT_EQ(productUrl, QUrl::fromLocalFile(file("readme.htm")).toString());
    EXPECT_TRUE(w.Timer1.isActive());
    EXPECT_EQ(w.Timer1.interval(), 1000);
    EXPECT_EQ(loadingStep, 1);
    QStringList shown{w.lMsg->text()};
    // The ticks are called directly, so the test need not wait for the timer. Activation shows the
    // first text, ticks one and two the second and third with the window still open, and the third
    // tick closes it and stops the timer.
    for (int tick = 0; tick < 2; ++tick) {
        w.Timer1Timer();
        shown << w.lMsg->text();
        EXPECT_TRUE(w.isVisible());
    }
    EXPECT_EQ(shown, (QStringList{"正在装载系统......", "正在设置环境参数......", "系统即将启动......"}));
    w.Timer1Timer();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Timer1.isActive());
}

TEST_F(StartupTest, FirstStartCreatesTheDataFilesAndAdminLogsIn)
{
    int loadingShown = 0;
    // One handler serves both windows. The loading window is ticked until its timer stops, which
    // the third tick brings about; the other window is taken as the login and confirmed as it
    // stands.
    ui->onModal = [&](QWidget* window) -> int {
        if (auto* l = qobject_cast<TF_Loading*>(window)) {
            ++loadingShown;
            l->FormActivate();
            while (l->Timer1.isActive())
                l->Timer1Timer();
            return l->result();
        }
        auto* login = qobject_cast<TF_Login*>(window);
        EXPECT_NE(login, nullptr);
        login->FormActivate();
        login->btnOKClick();
        return login->result();
    };
    programStart();
    EXPECT_EQ(loadingShown, 1);
    EXPECT_TRUE(QFileInfo::exists(file("data/jxc.mdb")));
    EXPECT_TRUE(QFileInfo::exists(file("data/codeinfo.dll")));
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(F_DataModule, nullptr);
    EXPECT_EQ(F_DataModule->accountDbFile, "jxc.mdb");
    EXPECT_TRUE(firstLogin());
    EXPECT_EQ(curAdminName, "admin");
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
}

TEST_F(StartupTest, UnreadableAccountDatabaseEndsTheProgram)
{
    QDir().mkpath(file("data"));
    for (const char* name : {"data/jxc.mdb", "data/codeinfo.dll"}) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no database, just some text long enough to be read as a header");
    }
    int exits = 0;
    // Counts the exit instead of leaving the process. The lambda refers to the local exits, so the
    // action is reset as soon as programStart returns.
    ErrorHandler::setExitAction([&] { ++exits; });
    programStart();
    ErrorHandler::setExitAction(nullptr);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(ui->lastText(), "数据库格式不可识别！\r\n\r\n系统将退出！");
}

// A first start cut short leaves only the half-made "<name>.new" files: the
// next start makes the books afresh and starts.
TEST_F(StartupTest, AnInterruptedFirstStartIsMadeGoodOnTheNext)
{
    QDir().mkpath(file("data"));
    for (const char* name : {"data/jxc.mdb.new", "data/jxc.mdb.new-journal", "data/codeinfo.dll.new"}) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    F_DataModule = new TF_DataModule;
    createMissingDataFiles();
    F_DataModule->DataModuleCreate();
    EXPECT_TRUE(accountDb().tableExists("jxc_skin"));
    // The pattern ends in a star so that it also finds "jxc.mdb.new-journal", not just the two
    // names ending in ".new".
    EXPECT_EQ(QDir(file("data")).entryList({"*.new*"}, QDir::Files), QStringList());
    TF_Login::terminateApplication = [] {};
    answerLogin(true);
    EXPECT_TRUE(firstLogin());
}

// A book without the tables (an empty file a copy or a cut start left) is
// as unreadable as one that is no database: the program says so and ends,
// nothing thrown past it.
TEST_F(StartupTest, ABookWithoutTheTablesEndsTheProgramWithItsMessage)
{
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "0 bytes" : "no tables");
        // The folder is emptied each round, so the second case does not meet the files of the
        // first.
        QDir(file("data")).removeRecursively();
        QDir().mkpath(file("data"));
        if (empty) {
            QFile f(file("data/jxc.mdb"));
            // Opening for writing is enough to create the file with 0 bytes; nothing is written to
            // it.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            db::Connection c;
            c.open(file("data/jxc.mdb"), true);
            c.execNative("create table other (id integer)");
        }
        ui->clear();
        int exits = 0;
        ErrorHandler::setExitAction([&] { ++exits; });
        programStart();
        ErrorHandler::setExitAction(nullptr);
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(ui->lastText(), "数据库格式不可识别！\r\n\r\n系统将退出！");
        // Each round starts without a module, as a real start does; the null pointer also keeps
        // TearDown from deleting it twice.
        delete F_DataModule;
        F_DataModule = nullptr;
    }
}

// A restore killed half way leaves its copy beside the book: the next
// start removes it, but not the copy a restore on another workstation is
// making now (it holds its book alone), nor a backup's.
TEST_F(StartupTest, ACopyARestoreLeftIsRemovedAtTheNextStart)
{
    QDir().mkpath(file("data"));
    const QStringList parts = {"data/jxc.mdb.part", "data/other.mdb.part", "data/账套26_03_15_09_53_09.DAT.part"};
    for (const QString& name : parts) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a book");
    }
    // Plays the other workstation. The hold is kept in a variable to the end of the test, so
    // other.mdb is still in use when createMissingDataFiles looks at the copies.
    const auto restoring = db::Connection::takeExclusiveUse(file("data/other.mdb"));
    ASSERT_TRUE(restoring);
    F_DataModule = new TF_DataModule;
    createMissingDataFiles();
    EXPECT_EQ(QDir(file("data")).entryList({"*.part"}, QDir::Files, QDir::Name),
              QStringList({"other.mdb.part", "账套26_03_15_09_53_09.DAT.part"}));
    F_DataModule->DataModuleCreate();
    EXPECT_TRUE(accountDb().tableExists("jxc_skin")) << "the book itself is untouched";
}

TEST_F(StartupTest, ExistingDataFilesAreKept)
{
    F_DataModule = new TF_DataModule;
    createMissingDataFiles();
    {
        db::Connection c;
        c.open(file("data/jxc.mdb"), false);
        c.exec("update jxc_company set c_jc='我的公司'");
    }
    // The second call finds both files present. Were the book made anew, the name written above
    // would be gone.
    createMissingDataFiles();
    db::Connection c;
    c.open(file("data/jxc.mdb"), false);
    EXPECT_EQ(c.query("select c_jc from jxc_company").rows.value(0).value(0).toString(), "我的公司");
}

TEST_F(StartupTest, CancelledFirstLoginEndsTheProgram)
{
    int terminated = 0;
    TF_Login::terminateApplication = [&] { ++terminated; };
    F_DataModule = new TF_DataModule;
    createMissingDataFiles();
    F_DataModule->DataModuleCreate();
    answerLogin(false);
    EXPECT_FALSE(firstLogin());
    EXPECT_EQ(terminated, 1);
}

TEST_F(StartupTest, SecondStartEndsAtOnce)
{
    const QString exe = QCoreApplication::applicationDirPath() + "/../bin/jxc";
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "program not built";
    // The test takes the name before it starts the program, which then has to find it held. If a
    // running copy already has it, the test is skipped.
    SingleInstance first("zvpelso");
    if (!first.acquired())
        GTEST_SKIP() << "another copy of the program is running";
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the program run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_LT(t.elapsed(), 3000);   // the start-up window alone would take three seconds
}

TEST(SingleInstanceTest, SecondHolderOfTheNameIsRefused)
{
    SingleInstance a("jxc_test_single");
    ASSERT_TRUE(a.acquired());
    // The first holder is still alive here, so the refusal works even within one process.
    SingleInstance b("jxc_test_single");
    EXPECT_FALSE(b.acquired());
}

}  // namespace
