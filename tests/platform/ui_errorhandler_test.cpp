/*
 * Checks how a failure reaches the operator. ErrorHandler::handle puts up one notice with the text
 * in lower case, unless the message names the account database jxc.mdb, which gives a fixed text
 * and runs the exit action. ErrorHandler::guard turns exceptions into the same notices and returns
 * false. The fixture swaps the exit action for a counter, so a test can see the program end
 * without ending. The last test sets two connections on one book against each other to watch the
 * cursor.
 */
#include "platform/db/connection.h"
#include "platform/ui/errorhandler.h"
#include "support/programfixture.h"

#include <QPushButton>
#include <stdexcept>

namespace {

class ErrorHandlerTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ErrorHandler::setExitAction([this] { ++exits; });
    }
    void TearDown() override
    {
        // The action holds this fixture's pointer, so it must be gone before the fixture is.
        ErrorHandler::setExitAction(nullptr);
        ProgramFixture::TearDown();
    }
    int exits = 0;
};

const QString unreadable = QStringLiteral("数据库格式不可识别！\r\n\r\n系统将退出！");

TEST_F(ErrorHandlerTest, ShowsLowerCasedTextOrEndsForTheAccountDatabase)
{
    struct Case {
        QString message;
        QString shown;
        bool ends;
    } cases[] = {
        {"Table 'JXC_Goods' Not Found", "table 'jxc_goods' not found", false},
        {"无法打开数据库 D:\\JXC\\Data\\JXC.MDB", unreadable, true},
        {"Unrecognized database format 'c:\\jxc\\data\\Jxc.Mdb'.", unreadable, true},
        // another account set's file is not the built-in database
        {"Could not find file 'C:\\JXC\\DATA\\JXC_100002.MDB'",
         "could not find file 'c:\\jxc\\data\\jxc_100002.mdb'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ui->clear();
        // One fixture serves all the cases, so the count and the messages start afresh for each.
        exits = 0;
        ErrorHandler::handle(c.message);
        ASSERT_EQ(ui->messages.size(), 1);
        EXPECT_EQ(ui->messages[0].kind, "notice");
        EXPECT_EQ(ui->messages[0].title, QStringLiteral("系统提示"));
        EXPECT_EQ(ui->messages[0].text, c.shown);
        EXPECT_EQ(exits, c.ends ? 1 : 0);
    }
}

TEST_F(ErrorHandlerTest, GuardCatchesEveryKindOfException)
{
    int after = 0;
    EXPECT_FALSE(ErrorHandler::guard([&] {
        throw db::DbError(QStringLiteral("Syntax Error in FROM clause"));
        // Not reached: the throw leaves the lambda first, so only the last guard raises after, to
        // 1.
        ++after;
    }));
    EXPECT_FALSE(ErrorHandler::guard([] { throw std::out_of_range("List index out of bounds (-1)"); }));
    // An int carries no text, so the notice falls back to 未知错误.
    EXPECT_FALSE(ErrorHandler::guard([] { throw 42; }));
    EXPECT_TRUE(ErrorHandler::guard([&] { ++after; }));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(ui->texts(), QStringList({"syntax error in from clause", "list index out of bounds (-1)",
                                        QStringLiteral("未知错误")}));
    EXPECT_EQ(exits, 0);
}

TEST_F(ErrorHandlerTest, ExceptionFromASignalHandlerReachesTheGuard)
{
    // The path an event takes: a button's click runs a window's handler
    // through Qt's signal machinery; the failure must unwind through it.
    QPushButton button;
    int before = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++before;
        throw db::DbError(QStringLiteral("Could not use 'JXC.MDB'; file already in use."));
    });
    // click() emits within the call, so the throw passes through it while guard is still on the
    // stack.
    EXPECT_FALSE(ErrorHandler::guard([&] { button.click(); }));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(ui->lastText(), unreadable);
    EXPECT_EQ(exits, 1);
}

}  // namespace

#include <QGuiApplication>

namespace {

// While the book is held elsewhere the cursor shows the wait, and it is
// the arrow again once the wait is over, whatever its end.
TEST_F(ErrorHandlerTest, BusyBookShowsTheWaitCursorMeanwhile)
{
    db::Connection mine, other;
    mine.open(file("book.db"), true);
    mine.execNative("create table t (id integer)");
    mine.close();
    mine.open(file("book.db"), false);
    other.open(file("book.db"), false);
    mine.setBusyTimeout(200);
    installBusyCursor();
    // Setting a hook returns the one before it; this takes out the cursor's hook so the recorder
    // can wrap it.
    const auto cursorHook = db::setBusyWaitHook(nullptr);
    QList<int> shapes;   // the override cursor's shape at each call, -1 for none
    db::setBusyWaitHook([&](bool on) {
        // Run first, so the shape noted is the one this call left behind.
        cursorHook(on);
        const QCursor* c = QGuiApplication::overrideCursor();
        shapes << (c ? int(c->shape()) : -1);
    });
    other.begin();
    EXPECT_THROW(mine.execNative("insert into t values (1)"), db::DbError);
    other.rollback();
    // The recorder refers to locals of this test and must not outlive them.
    db::setBusyWaitHook(nullptr);
    EXPECT_EQ(shapes, (QList<int>{int(Qt::WaitCursor), -1}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
