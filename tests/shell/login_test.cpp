/*
 * Drives the login window against a fresh data folder and checks who is logged in afterwards, read
 * from globals such as loginDone and curAdminName, the jxc_log rows and the messages the scripted
 * Ui kept. A typical test builds TF_Login, calls FormActivate to fill the account-set and operator
 * lists, picks entries, types a password and then presses OK, Cancel or a key. The fixture puts
 * recorders into three static hooks of TF_Login, so a request to end the program is counted and
 * the test runs on. An editMode of "hb" opens the window as a shift change, where cancelling keeps
 * the operator already logged in. The login globals outlive a window, so tests that log in
 * repeatedly reset what would blur the next check.
 */
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "coreui/combos.h"
#include "shell/loading.h"
#include "shell/login.h"
#include "shellfixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

namespace {

class LoginTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        initConstants();   // the start-up window runs before the login
        terminated = 0;
        panes.clear();
        timerStarted = false;
        // The hooks are static: set once here, they serve however many login windows a test
        // builds.
        TF_Login::terminateApplication = [this] { ++terminated; };
        TF_Login::setStatusPanes = [this](const QString& a, const QString& b) { panes = {a, b}; };
        TF_Login::startPostLoginTimer = [this] { timerStarted = true; };
    }
    void TearDown() override
    {
        // The lambdas hold the address of this fixture object. Left in place, they would write
        // into a destroyed fixture when a later test opens a login window.
        TF_Login::terminateApplication = nullptr;
        TF_Login::setStatusPanes = nullptr;
        TF_Login::startPostLoginTimer = nullptr;
        ShellFixture::TearDown();
    }

    // Gives the texts in list order, so comparing with a whole list also checks the order and that
    // nothing else is offered.
    QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // Counts the rows of all operators in the book connected at the moment; after a change of
    // account set it reads the log of the chosen one. The note goes into the statement as it is,
    // so it must not contain a single quote.
    int logRows(const QString& note)
    {
        return getScalar("select count(*) from jxc_log where log_note='" + note + "'").toInt();
    }
    // Stores the password exactly as given, without the cleaning a typed one gets, so pass it in
    // its stored form: "o‘k", not "o'k", whose quote would also end the SQL literal. The role is
    // 100001, the same as admin's; a test needing another one updates the row afterwards. The
    // disabled value goes into both a_jy and a_jyt.
    void addOperator(const QString& sn, const QString& name, const QString& storedPwd, int disabled = 0)
    {
        execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_jy,a_jyt) values ('" + sn + "','" + name
                + "','100001','" + storedPwd + "'," + QString::number(disabled) + "," + QString::number(disabled)
                + ")");
    }
    // A second set "二号帐套" with its own book, marked as the default.
    void addDefaultSecondSet()
    {
        createAccountDb(file("data/jxc_100002.mdb"));
        // The old default is cleared before the new row is added, leaving one default. The window
        // then lists "二号帐套" at index 0 and the built-in set at index 1, the positions the tests
        // below select by.
        catalogue({"update jxc_xtzt set zt_default=False",
                   "insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                   "values ('100002','二号帐套',True,False,'','jxc_100002.mdb','')"});
    }

    // A failed ASSERT_TRUE leaves this helper alone: the failure is reported, but the calling test
    // goes on.
    void writeFile(const QString& relative, const char* content)
    {
        QFile f(file(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    int terminated = 0;
    // The last pair of status texts, the operator's at index 0 and the account set's at index 1.
    QStringList panes;
    bool timerStarted = false;
};

TEST_F(LoginTest, FreshFolderLogsInAdminWithEmptyPassword)
{
    TF_Login w;
    w.FormActivate();
    EXPECT_EQ(w.windowTitle(), "岚禾进销存管理系统 ---- 操作员登录");
    ASSERT_EQ(w.comZt->count(), 1);
    // An entry's key is the file name of its book, while its text is the name of the set; after
    // the login they are found in curZtDbName and curZtName.
    EXPECT_EQ(getCxComboKey(w.comZt, 0), "jxc.mdb");
    EXPECT_EQ(items(w.comAdmin), QStringList{"admin"});
    EXPECT_EQ(w.lMsg->text(), "初始密码为空");
    EXPECT_EQ(F_DataModule->accountDbFile, "jxc.mdb");

    w.btnOKClick();
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
    EXPECT_EQ(loginDone, "1");
    EXPECT_EQ(curAdminName, "admin");
    EXPECT_EQ(curAdminSn, "100001");
    EXPECT_EQ(curRoleSn, "100001");
    EXPECT_EQ(curZtDbName, "jxc.mdb");
    EXPECT_EQ(curZtName, w.comZt->itemText(0));
    EXPECT_FALSE(localIp.isEmpty());
    EXPECT_EQ(panes, (QStringList{"操作员：admin", "当前帐套:" + curZtName}));
    EXPECT_TRUE(timerStarted);
    EXPECT_EQ(logRows("登录系统"), 1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(terminated, 0);
    // the settings cache is filled from the book
    EXPECT_EQ(sysParams.cs_xsws, "2");
    EXPECT_EQ(amountDecimals, 2);
    EXPECT_TRUE(showCostRight);
}

// What is typed must be brought to the stored form before the two are compared: outer blanks go,
// and ASCII signs match their Chinese forms. So " abc  " matches "abc" and "x%y,z" matches
// "x％y，z", while "a--b" and "(a)+b-c/d" match unchanged.
TEST_F(LoginTest, PasswordsMatchAsTheyAreStoredCleaned)
{
    struct Case {
        const char* stored;   // as the operators window stores it
        const char* typed;
        bool ok;
    } cases[] = {
        {"abc", " abc  ", true},
        {"abc", "abd", false},
        {"abc", "", false},
        {"o‘k", "o'k", true},
        {"(a)+b-c/d", "(a)+b-c/d", true},
        {"a--b", "a--b", true},
        {"x％y，z", "x%y,z", true},
        {"", "", true},
        // exact, case included
        {"Secret1", "Secret1", true},
        {"Secret1", "SECRET1", false},
        {"Secret1", "secret1", false},
        // spliced into a statement this would open any operator
        {"abc", "x' or 'a'='a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.typed);
        // The cases share one operator number and name. Without the delete, findText would pick
        // the first 张三, who may still have the password of an earlier case.
        execSql("delete from jxc_admin where a_sn='100009'");
        addOperator("100009", "张三", QString::fromUtf8(c.stored));
        // A loginDone of "1" left by the case before would make a refused password look accepted.
        resetLoginState();
        ui->clear();
        TF_Login w;
        w.FormActivate();
        w.comAdmin->setCurrentIndex(w.comAdmin->findText("张三"));
        w.tpwd->setText(QString::fromUtf8(c.typed));
        w.btnOKClick();
        EXPECT_EQ(loginDone == "1", c.ok);
        if (c.ok) {
            EXPECT_EQ(curAdminName, "张三");
        } else {
            EXPECT_EQ(ui->lastText(), "用户密码不正确，请重新输入！");
            EXPECT_EQ(ui->messages.last().title, "系统提示");
            // After a refusal the field is empty and OK can be pressed again, so the clerk can
            // simply retype.
            EXPECT_TRUE(w.tpwd->text().isEmpty());
            EXPECT_TRUE(w.btnOK->isEnabled());
            EXPECT_TRUE(curAdminName.isEmpty());
        }
    }
}

// A book nobody may write is named at the login: the program cannot save in it.
TEST_F(LoginTest, ReadOnlyBookIsToldAtTheLoginAndNotEntered)
{
    const QString book = file("data/jxc.mdb");
    const auto rights = QFile::permissions(book);
    ASSERT_TRUE(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Connects again after the rights have changed, because a connection opened while the file was
    // writable could keep its write access.
    connectAccountDb("jxc.mdb");
    TF_Login w;
    w.FormActivate();
    w.btnOKClick();
    // The rights go back before the checks, so the book is writable again whatever they find.
    QFile::setPermissions(book, rights);
    EXPECT_EQ(ui->lastText(), "帐套数据库文件 data\\jxc.mdb 是只读的，不能保存任何数据！\r\n\r\n"
                              "请修改该文件及其所在文件夹的访问权限，然后再使用本系统。");
    EXPECT_TRUE(loginDone.isEmpty());
    EXPECT_TRUE(curAdminName.isEmpty());
    EXPECT_TRUE(w.btnOK->isEnabled());
}

// Another workstation holding the book: the login stays on its window
// with nothing written and nobody logged in; Esc then ends the program,
// F5 once the book is free logs in.
TEST_F(LoginTest, LoginOnABusyBookCompletesLaterOrNotAtAll)
{
    // A short wait keeps the attempts on the locked book from holding up the test.
    accountDb().setBusyTimeout(300);
    db::Connection other;
    other.open(accountDb().path(), false);
    TF_Login w;
    w.FormActivate();
    // The lock is taken after FormActivate has read the lists, so it is the login itself that
    // meets the busy book.
    other.begin();
    w.btnOKClick();
    EXPECT_EQ(ui->lastText(), "登录没有完成：" + db::busyText());
    // The message came up outside a transaction, so this workstation does not hold the book while
    // the clerk reads it.
    EXPECT_FALSE(ui->messages.last().inTransaction);
    EXPECT_TRUE(loginDone.isEmpty());
    EXPECT_TRUE(curAdminName.isEmpty());
    EXPECT_TRUE(w.btnOK->isEnabled());
    EXPECT_FALSE(timerStarted);
    other.rollback();
    EXPECT_EQ(logRows("登录系统"), 0);

    // The same window tries again. One log row after two attempts shows that the first left none
    // behind.
    w.btnOKClick();
    EXPECT_EQ(loginDone, "1");
    EXPECT_EQ(curAdminName, "admin");
    EXPECT_EQ(logRows("登录系统"), 1);

    // Back to nobody logged in, so the cancel below is that of a first login and has to end the
    // program.
    resetLoginState();
    TF_Login again;
    again.FormActivate();
    other.begin();
    again.btnOKClick();
    other.rollback();
    again.btnCancelClick();   // Esc
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(logRows("登录系统"), 1);
}

// editMode decides what Esc does: in a first login it ends the program and loginDone stays empty,
// under "hb" it sets loginDone to "1" without ending anything or writing a log row. A letter key
// does neither.
TEST_F(LoginTest, KeysLogInOrCancel)
{
    struct Case {
        int key;
        const char* mode;
        const char* loginDone;
        int terminated;
        int logins;
    } cases[] = {
        {Qt::Key_Return, "", "1", 0, 1},
        {Qt::Key_Enter, "", "1", 0, 1},
        {Qt::Key_F5, "", "1", 0, 1},
        {Qt::Key_Escape, "", "", 1, 0},
        {Qt::Key_Escape, "hb", "1", 0, 0},
        {Qt::Key_A, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + c.mode);
        // Empties the log so that the count below belongs to this case alone.
        execSql("delete from jxc_log");
        resetLoginState();
        editMode = c.mode;
        terminated = 0;
        TF_Login w;
        w.FormActivate();
        w.FormKeyDown(c.key);
        EXPECT_EQ(loginDone, c.loginDone);
        EXPECT_EQ(terminated, c.terminated);
        EXPECT_EQ(logRows("登录系统"), c.logins);
        if (c.logins == 1) {
            // a second Enter after the login does nothing more
            w.FormKeyDown(Qt::Key_Return);
            EXPECT_EQ(logRows("登录系统"), 1);
        }
    }
}

TEST_F(LoginTest, PasswordIsMaskedWithStars)
{
    TF_Login w;
    w.tpwd->setText("abc");
    // displayText is what the field draws; text() would still give "abc".
    EXPECT_EQ(w.tpwd->displayText(), "***");
}

// Admin logs in first, then 李四 takes over under a lesser role. The second login has to replace the
// operator, the status text and the cached rights, not just add a log row.
TEST_F(LoginTest, ShiftChangeLogsInTheNextOperator)
{
    addOperator("100002", "李四", "pw");
    execSql("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) "
            "values ('100002','店员','','','','','','','111111111111')");
    // addOperator gave 李四 the role of admin. Without this change the check that showCostRight
    // turns false would have nothing to show.
    execSql("update jxc_admin set r_sn='100002' where a_sn='100002'");
    {
        TF_Login first;
        first.FormActivate();
        first.btnOKClick();
        ASSERT_EQ(curAdminName, "admin");
        ASSERT_TRUE(showCostRight);
    }
    // The first login set this flag already; cleared, it tells whether the second one starts the
    // timer as well.
    timerStarted = false;
    editMode = "hb";
    TF_Login w;
    w.FormActivate();
    // Opening the window for a shift change empties loginDone although admin is still logged in,
    // so the "1" below comes from the new login.
    EXPECT_TRUE(loginDone.isEmpty());
    w.comAdmin->setCurrentIndex(w.comAdmin->findText("李四"));
    w.tpwd->setText("pw");
    w.btnOKClick();
    EXPECT_EQ(loginDone, "1");
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(curAdminName, "李四");
    EXPECT_EQ(curAdminSn, "100002");
    EXPECT_EQ(curRoleSn, "100002");
    EXPECT_EQ(panes.value(0), "操作员：李四");
    EXPECT_TRUE(timerStarted);
    EXPECT_EQ(logRows("登录系统"), 2);
    // The newest row comes first, so this is the second login; the row of admin lies below it.
    EXPECT_EQ(getScalar("select a_name from jxc_log where log_note='登录系统' order by id desc"), "李四");
    // the settings cache follows the new operator's role
    EXPECT_FALSE(showCostRight);
    EXPECT_EQ(cgjhTemplate, "cgjh2.fr3");
}

// The hint must change both ways: it goes when an operator with a password is chosen and comes
// back for admin, whose password is empty.
TEST_F(LoginTest, PasswordHintFollowsTheChosenOperator)
{
    addOperator("100002", "李四", "secret");
    TF_Login w;
    w.FormActivate();
    w.comAdmin->setCurrentIndex(w.comAdmin->findText("李四"));
    EXPECT_EQ(w.lMsg->text(), "");
    w.comAdmin->setCurrentIndex(w.comAdmin->findText("admin"));
    EXPECT_EQ(w.lMsg->text(), "初始密码为空");
}

TEST_F(LoginTest, ChoosingAnOperatorWithTheMouseMovesOnToThePassword)
{
    addOperator("100002", "李四", "pw");
    TF_Login w;
    w.FormActivate();
    w.show();
    w.activateWindow();
    // Focus and typed keys depend on the window being active, so the test stops here if it does
    // not become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.comAdmin, Qt::LeftButton);
    QAbstractItemView* list = w.comAdmin->view();
    ASSERT_TRUE(list->isVisible());
    QTest::qWait(QApplication::doubleClickInterval() + 50);   // the popup ignores the release that opened it
    const QRect item = list->visualRect(list->model()->index(w.comAdmin->findText("李四"), 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(w.comAdmin->currentText(), "李四");
    // The keys go to whichever widget has the focus, not to tpwd directly. If the focus had stayed
    // on the operator list, the password field would remain empty.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), "pw");
    EXPECT_EQ(w.tpwd->text(), "pw");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(loginDone, "1");
    EXPECT_EQ(curAdminName, "李四");
}

// Enter on the account set and on the operator moves on to the next
// field; the password's Enter logs in.
TEST_F(LoginTest, EnterMovesFromFieldToFieldAndLogsInFromThePassword)
{
    TF_Login w;
    w.FormActivate();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.comZt->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.comAdmin);
    EXPECT_TRUE(loginDone.isEmpty());
    // The keypad's Enter here and the main Return before and after it: both have to move on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), w.tpwd);
    EXPECT_TRUE(loginDone.isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(loginDone, "1");
    EXPECT_EQ(curAdminName, "admin");
}

// Enter on the operator, its drop-down open or closed, takes the operator
// and moves on to the password, as Enter does on the account set; it logs
// no one in with the password still empty. The keys come as the window
// system hands them to the window that has the keyboard (the drop-down's
// own while it is open).
TEST_F(LoginTest, EnterOnTheOperatorMovesOnToThePassword)
{
    addOperator("100002", "李四", "pw");
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "drop-down open" : "drop-down closed");
        // The first pass ends logged in; without this the check that Enter on the operator logs no
        // one in would fail in the second pass.
        loginDone.clear();
        ui->clear();
        TF_Login w;
        w.FormActivate();
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.comAdmin->setFocus();
        // Keys sent to the QWindow take Qt's own route to the focused widget, shortcuts included,
        // as those of a real keyboard do.
        QWindow* keys = w.windowHandle();
        if (open) {
            // Starts from admin so that the choice is really made in the drop-down. With admin at
            // index 0 and 李四 at 1, the loop below presses Down once.
            w.comAdmin->setCurrentIndex(w.comAdmin->findText("admin"));
            QTest::keyClick(keys, Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(w.comAdmin->view()->isVisible());
            // The open drop-down is a top-level window of its own, so from here on the keys have
            // to go to its handle.
            keys = w.comAdmin->view()->window()->windowHandle();
            ASSERT_NE(keys, nullptr);
            for (int i = w.comAdmin->currentIndex(); i < w.comAdmin->findText("李四"); ++i)
                QTest::keyClick(keys, Qt::Key_Down);
        } else {
            w.comAdmin->setCurrentIndex(w.comAdmin->findText("李四"));
        }
        if (open) {
            // an X server's Enter: the drop-down takes it as the choice,
            // then, in the same turn, it comes on to the window's keys with
            // the focus on the password already
            QKeyEvent enter(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(w.comAdmin->view(), &enter);
            w.FormKeyDown(Qt::Key_Return);
        } else {
            QTest::keyClick(keys, Qt::Key_Return);
        }
        // Runs whatever the Enter left queued, so that a late login or message would still show in
        // the checks below.
        QApplication::processEvents();
        EXPECT_FALSE(w.comAdmin->view()->isVisible());
        EXPECT_TRUE(loginDone.isEmpty());
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
        EXPECT_EQ(w.comAdmin->currentText(), "李四");
        EXPECT_EQ(QApplication::focusWidget(), w.tpwd);
        QTest::keyClicks(QApplication::focusWidget(), "pw");
        QTest::keyClick(w.windowHandle(), Qt::Key_Return);
        EXPECT_EQ(loginDone, "1");
        EXPECT_EQ(curAdminName, "李四");
    }
}

// 李四 is added with the disabled flags set to 1 and 王五 with 0, so 王五 alone joins admin in the list.
TEST_F(LoginTest, DisabledOperatorIsNotOffered)
{
    addOperator("100002", "李四", "", 1);
    addOperator("100003", "王五", "");
    TF_Login w;
    w.FormActivate();
    EXPECT_EQ(items(w.comAdmin), (QStringList{"admin", "王五"}));
}

TEST_F(LoginTest, DefaultSetComesFirstAndForbiddenSetIsNotListed)
{
    addDefaultSecondSet();
    catalogue({"insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
               "values ('100003','停用帐套',False,True,'','jxc_100003.mdb','')"});
    // the second book has an operator of its own
    {
        // A connection of its own, since the program is still on the built-in book; its block ends
        // before the login window opens the second one.
        db::Connection c;
        c.open(file("data/jxc_100002.mdb"), false);
        c.exec("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_jyt) values ('100002','二号','100001','',0)");
    }
    TF_Login w;
    w.FormActivate();
    // The catalogue has three sets, of which the forbidden one is left out.
    ASSERT_EQ(w.comZt->count(), 2);
    EXPECT_EQ(w.comZt->itemText(0), "二号帐套");
    EXPECT_EQ(getCxComboKey(w.comZt, 1), "jxc.mdb");
    EXPECT_EQ(F_DataModule->accountDbFile, "jxc_100002.mdb");
    EXPECT_EQ(items(w.comAdmin), (QStringList{"admin", "二号"}));

    // the connection follows the chosen set at once
    w.comZt->setCurrentIndex(1);
    EXPECT_EQ(F_DataModule->accountDbFile, "jxc.mdb");
    EXPECT_EQ(items(w.comAdmin), QStringList{"admin"});

    w.comZt->setCurrentIndex(0);
    w.btnOKClick();
    EXPECT_EQ(curZtDbName, "jxc_100002.mdb");
    EXPECT_EQ(curZtName, "二号帐套");
    EXPECT_EQ(logRows("登录系统"), 1);   // written into the chosen book
}

TEST_F(LoginTest, SetWhoseFileIsMissingOrUnreadableCannotBeEntered)
{
    catalogue({"update jxc_xtzt set zt_default=False",
               "insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
               "values ('100002','丢失帐套',True,False,'','jxc_100002.mdb','')"});
    // A null content means the file is missing; the text makes one that exists but is no database.
    // The cast gives both entries the same type, which the braced list needs in a range-for.
    for (const char* content : {static_cast<const char*>(nullptr), "no database, only text"}) {
        SCOPED_TRACE(content ? "unreadable" : "missing");
        // Removes what the pass before may have left, so the "missing" case really has no file.
        QFile::remove(file("data/jxc_100002.mdb"));
        if (content)
            writeFile("data/jxc_100002.mdb", content);
        resetLoginState();
        ui->clear();
        TF_Login w;
        w.FormActivate();
        EXPECT_EQ(w.comZt->itemText(0), "丢失帐套");
        // the list comes from the book still connected
        EXPECT_EQ(F_DataModule->accountDbFile, "jxc.mdb");
        EXPECT_TRUE(F_DataModule->ADOConn.isOpen());
        EXPECT_EQ(items(w.comAdmin), QStringList{"admin"});

        // Pressing OK must not log in to the built-in book just because that is the one still
        // connected: the set shown is 丢失帐套, and the message names its file.
        w.btnOKClick();
        EXPECT_NE(loginDone, "1");
        EXPECT_TRUE(curAdminName.isEmpty());
        ASSERT_FALSE(ui->messages.isEmpty());
        EXPECT_TRUE(ui->lastText().contains("jxc_100002.mdb")) << ui->lastText().toStdString();
        EXPECT_EQ(terminated, 0);

        // choosing the built-in set works
        w.comZt->setCurrentIndex(1);
        w.btnOKClick();
        EXPECT_EQ(loginDone, "1");
        EXPECT_EQ(curZtDbName, "jxc.mdb");
    }
}

// Without the catalogue there is no account set to choose. Opening the window reports this, OK
// refuses with one message of its own, and Cancel can still end the program.
TEST_F(LoginTest, MissingOrUnreadableCatalogueIsReportedAndRefusesTheLogin)
{
    for (const char* content : {static_cast<const char*>(nullptr), "no database, only text"}) {
        SCOPED_TRACE(content ? "unreadable" : "missing");
        QFile::remove(file("data/codeinfo.dll"));
        if (content)
            writeFile("data/codeinfo.dll", content);
        terminated = 0;
        ui->clear();
        TF_Login w;
        w.FormActivate();
        ASSERT_FALSE(ui->messages.isEmpty());
        EXPECT_TRUE(ui->messages.first().text.contains("codeinfo.dll")) << ui->messages.first().text.toStdString();
        EXPECT_EQ(w.comZt->count(), 0);
        // Drops the messages from opening the window, so the one counted below comes from OK.
        ui->clear();
        w.btnOKClick();
        EXPECT_NE(loginDone, "1");
        EXPECT_EQ(ui->messages.size(), 1);
        EXPECT_EQ(terminated, 0);
        w.btnCancelClick();
        EXPECT_EQ(terminated, 1);
    }
}

TEST_F(LoginTest, CancellingTheFirstLoginEndsTheProgramWithoutLog)
{
    TF_Login w;
    w.FormActivate();
    w.btnCancelClick();
    EXPECT_EQ(terminated, 1);
    EXPECT_NE(loginDone, "1");
    EXPECT_EQ(logRows("登录系统"), 0);
}

TEST_F(LoginTest, CancelledShiftChangeKeepsOperatorAndSet)
{
    addDefaultSecondSet();
    {
        TF_Login first;
        first.FormActivate();
        first.comZt->setCurrentIndex(1);   // the built-in set
        first.btnOKClick();
        ASSERT_EQ(curZtDbName, "jxc.mdb");
    }
    editMode = "hb";
    TF_Login w;
    w.FormActivate();
    EXPECT_TRUE(loginDone.isEmpty());
    EXPECT_EQ(F_DataModule->accountDbFile, "jxc_100002.mdb");   // follows the list while open
    w.btnCancelClick();
    EXPECT_EQ(loginDone, "1");
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(curAdminName, "admin");
    EXPECT_EQ(F_DataModule->accountDbFile, "jxc.mdb");
}

TEST_F(LoginTest, ClosingTheShiftChangeByTheTitleBarEndsTheProgram)
{
    editMode = "hb";
    // Stands for an operator already at work, as there is at a shift change.
    loginDone = "1";
    TF_Login w;
    w.FormActivate();
    // Same mode as the cancelled shift change above but the opposite outcome: btnCancelClick goes
    // back to the operator at work, while reject ends the program. The two paths must stay apart.
    w.reject();   // the title-bar close
    EXPECT_EQ(terminated, 1);
}

}  // namespace

namespace {
// The hint under the password tells of an empty password only, at the first
// login and at a shift change, for the operator listed first and the one chosen.
TEST_F(LoginTest, PasswordHintOnlyForAnEmptyPasswordAlsoAtAShiftChange)
{
    addOperator("100002", "李四", "");
    // Turns the fresh book round: admin, listed first, now has a password and 李四 has none, so no
    // hint may show until 李四 is chosen.
    execSql("update jxc_admin set a_pwd='secret' where a_name='admin'");
    struct Case {
        const char* mode;   // editMode of the window
        const char* chosen;
        const char* hint;
    } cases[] = {
        {"", "admin", ""},
        {"", "李四", "初始密码为空"},
        {"hb", "admin", ""},
        {"hb", "李四", "初始密码为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.chosen);
        editMode = QString::fromLatin1(c.mode);
        TF_Login w;
        // FormActivate is not called here; showing the window has to fill the lists and set the
        // hint.
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.comAdmin->currentText(), "admin");
        EXPECT_EQ(w.lMsg->text(), "");
        w.comAdmin->setCurrentIndex(w.comAdmin->findText(QString::fromUtf8(c.chosen)));
        EXPECT_EQ(w.lMsg->text(), QString::fromUtf8(c.hint));
        // Types the password of the chosen operator, so every case ends in a login that confirms
        // the choice.
        w.tpwd->setText(QString::fromUtf8(c.chosen) == "admin" ? "secret" : "");
        w.btnOKClick();
        EXPECT_EQ(curAdminName, QString::fromUtf8(c.chosen));
    }
    // editMode is global; the "hb" of the last case must not carry over into later code.
    editMode.clear();
}
}  // namespace
