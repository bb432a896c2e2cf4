/*
 * Tests the administration windows by calling their handlers or by typing and clicking as a clerk
 * would, then checking the widgets, the book's tables and the files written. Answers to questions
 * are queued in ui before the handler that asks them runs, and the messages shown are read back
 * from it. The lists behind the reminder window belong to the shared F_DataModule, so those tests
 * look at both the window and the data module. The last test opens the windows by class name and
 * can save a picture of each.
 */
#include "admin_fixture.h"
#include "platform/os/programfolder.h"
#include "platform/ui/datagrid.h"
#include "support/clerkkeys.h"
#include "support/printedpages.h"
#include "shell/about.h"
#include "shell/backupform.h"
#include "shell/bqjl.h"
#include "shell/guide.h"
#include "shell/kcbj.h"
#include "shell/mryt.h"
#include "shell/nzjs.h"
#include "shell/pwdmodi.h"
#include "shell/register_admin.h"
#include "shell/rjbz.h"
#include "shell/role.h"
#include "shell/role_add.h"
#include "shell/sjql.h"
#include "shell/skin.h"
#include "shell/xtcs.h"
#include "shell/xtsd.h"
#include "shell/ztgl.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

using AdminWindows = AdminFixture;

// Without tips, opening and paging both ways must neither show a message nor leave text in the
// label. With two tips the first is shown, and the tip whose mr_state is '1' carries the current
// date.
TEST_F(AdminWindows, EmptyTipTableShowsNoTip)
{
    execSql("delete from jxc_mryt");
    TF_Mryt w;
    w.FormActivate();
    w.btnNextClick();
    w.btnPrevClick();
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_TRUE(w.lTip->text().isEmpty());

    execSql("insert into jxc_mryt (mr_ts,mr_state,mr_rq) values ('一','0','')");
    execSql("insert into jxc_mryt (mr_ts,mr_state,mr_rq) values ('二','0','')");
    w.FormActivate();
    EXPECT_EQ(w.lTip->text(), "一");
    w.btnNextClick();
    w.btnNextClick();   // past the last wraps to the first
    EXPECT_EQ(w.lTip->text(), "一");
    EXPECT_EQ(scalar("select mr_rq from jxc_mryt where mr_state='1'"), "2026-03-15");
}

// The stock alarm at login opens at once: the goods short come from one of
// the book's readers into the shown window, their count after them.
TEST_F(AdminWindows, StockAlarmOpensAtOnceAndItsGoodsFillIn)
{
    // A1 has 3 in stock against a least stock of 10 and is short; A2 has 9 against 5 and must not
    // be listed.
    execSql("insert into jxc_goods (g_sn,g_name,dw_name,gg_name,g_zdkc,g_kc,g_jy,gc_sn) values "
            "('A1','六角扳手','把','8寸',10,3,0,'1000'),('A2','钳子','把','',5,9,0,'1000')");
    TF_Kcbj w;
    w.show();
    w.FormActivate();
    const db::Dataset& q = F_DataModule->Q_Kcbj;
    // Right after opening, the first page is still to come and the grid is empty. This would fail
    // if FormActivate waited for the rows.
    EXPECT_TRUE(q.firstPageAhead());
    EXPECT_EQ(w.cxGrid3->model()->rowCount(), 0);
    // Rows and count may arrive at different times, so the wait is for both; waiting for the rows
    // alone could read the label too early.
    ASSERT_TRUE(clerk::waitUntil([&] { return w.cxGrid3->model()->rowCount() > 0 && !w.kctx->text().isEmpty(); }));
    EXPECT_EQ(w.cxGrid3->model()->rowCount(), 1);
    EXPECT_EQ(w.cxGrid3->cellText(0, "g_sn"), "A1");
    EXPECT_EQ(w.kctx->text(), QStringLiteral("1 条"));
    w.FormClose();
}

TEST_F(AdminWindows, ReminderCustomerFilterUsesThePickedCustomerOnly)
{
    // The name and short code of the first customer are the beginning of the second's. A filter
    // that matched by beginning would still find two rows, so only one that takes the exact
    // customer gives 1 条.
    execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kt_sn,kh_forbid) values ('200001','张记','ZJ','1000',0)");
    execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kt_sn,kh_forbid) values ('200002','张记二','ZJE','1000',0)");
    execSql("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_ljje) values ('kh','200001','2026-03-01',10)");
    execSql("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_ljje) values ('kh','200002','2026-03-02',20)");
    TF_Kcbj w;
    w.FormActivate();
    w.cxPage->setCurrentWidget(w.cxTab1);
    EXPECT_EQ(w.qktx->text(), "2 条");
    // The customer is picked by moving the shared customer list to its row, which btnKhOkClick
    // then takes over.
    ASSERT_TRUE(F_DataModule->Q_Khxx.locate("kh_sn", "200001"));
    w.btnKhOkClick();
    EXPECT_EQ(w.tKhName->text(), "张记");
    EXPECT_EQ(w.qktx->text(), "1 条");
    EXPECT_EQ(F_DataModule->Q_Sjtx1.fieldByName("k_ghskh").asString(), "200001");
}

TEST_F(AdminWindows, StockAlarmPrintsTheStockOfTheGoodsShort)
{
    // The report template is copied into the program folder the test runs with, so that it can be
    // removed again further down.
    QDir().mkpath(ProgramFolder::file(QStringLiteral("report")));
    QFile::copy(qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report/sjtxkc.fr3"),
                ProgramFolder::file(QStringLiteral("report\\sjtxkc.fr3")));
    companyName = QStringLiteral("岚禾商贸有限公司");
    execSql("insert into jxc_goods (g_sn,g_name,dw_name,gg_name,g_zdkc,g_kc,g_jy,gc_sn) values "
            "('A1','六角扳手','把','8寸',10,3,0,'1000')");
    // The stock lies in one warehouse only. Printing therefore happens twice, once for all
    // warehouses and once for 100001; choices without goods are skipped in the loop.
    execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl) values ('A1','100001',3)");
    // capture gets the address of this list, so the list has to outlive every print in the test.
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    TF_Kcbj w;
    w.FormActivate();
    w.cxPage->setCurrentWidget(w.cxTab3);
    for (int i = 0; i < w.comCk->count(); ++i) {   // all warehouses, then each
        w.comCk->setCurrentIndex(i);
        w.btnQueryKcClick();
        if (F_DataModule->Q_Kcbj.isEmpty())
            continue;
        SCOPED_TRACE(w.comCk->currentText().toStdString());
        w.btnPrintClick();
        ASSERT_FALSE(previews.isEmpty());
        const printed::Preview& p = previews.last();
        // A field the template names but the report could not supply would be listed here.
        EXPECT_EQ(p.pages.unknownFields.join(',').toStdString(), "");
        const QStringList page = p.page(0);
        // page is a list of texts, so contains asks for a whole entry: 3.00 is not found inside
        // 13.00.
        for (const QString& s : {QStringLiteral("岚禾商贸有限公司"), QStringLiteral("仓库：") + w.comCk->currentText(),
                                 QStringLiteral("A1"), QStringLiteral("六角扳手"), QStringLiteral("8寸"),
                                 QStringLiteral("10.00"), QStringLiteral("3.00")})
            EXPECT_TRUE(page.contains(s)) << s.toStdString() << " in " << page.join('|').toStdString();
    }
    EXPECT_EQ(previews.size(), 2);

    // without its template it says so and shows nothing
    QFile::remove(ProgramFolder::file(QStringLiteral("report\\sjtxkc.fr3")));
    // Asking for the print again with the template gone must leave the two earlier previews as the
    // only ones, and the message has to name the file.
    w.btnPrintClick();
    EXPECT_EQ(previews.size(), 2);
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("sjtxkc.fr3")));
}

// The stock alarm opens without counting its goods on the window's thread:
// the count of the goods short is worked out on a reader of its own and
// 库存提醒 tells it when it is in, as the list's footer does.
TEST_F(AdminWindows, StockAlarmTellsItsCountWhenCountedElsewhere)
{
    // The page size applies to every dataset, so it is put back at the end. The checks in the loop
    // are EXPECT and not ASSERT, which lets the test reach that line even when one of them fails.
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(2);
    TF_Kcbj w;
    struct Case {
        int shortGoods;
        int stocked;   // goods above their least stock
    } cases[] = {{0, 2}, {1, 2}, {5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortGoods);
        execSql("delete from jxc_goods where g_sn<>'00000000'");
        // The first shortGoods rows get a stock of 3 and the rest 30, against a least stock of 10.
        // The last case makes seven goods, five of them short, which is more than a page of two
        // holds.
        for (int i = 0; i < c.shortGoods + c.stocked; ++i)
            execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_zdkc,g_kc,g_jy,gc_sn) values "
                                   "('A%1','扳手%1',10,%2,0,'1000')")
                        .arg(i)
                        .arg(i < c.shortGoods ? 3 : 30));
        w.FormActivate();
        // more goods short than a page holds are not counted here
        if (c.shortGoods > 2) {
            EXPECT_FALSE(F_DataModule->Q_Kcbj.totalsKnown());
            EXPECT_EQ(w.kctx->text(), "");
        }
        clerk::showActive(&w);
        const QString told = QString::number(c.shortGoods) + " 条";
        // The total arrives after the window has opened, so the text is waited for. By then the
        // grid's footer must show the same number.
        EXPECT_TRUE(clerk::waitUntil([&] { return w.kctx->text() == told; })) << w.kctx->text().toStdString();
        EXPECT_EQ(w.cxGrid3->footerText("g_name"), QString::number(c.shortGoods));
        w.FormClose();
    }
    db::Dataset::setDefaultPageSize(savedPage);
}

TEST_F(AdminWindows, CleanUpF6ClearsFromEitherPageKeepingBasicData)
{
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('999','箱')");
    execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_status) values ('JH1','2026-01-01',1)");
    TF_Sjql w;
    w.FormActivate();
    // F6 asks about the backup first and the deletion second; the answers have to be queued in
    // that order.
    ui->answers.enqueue(Ui::No);    // no backup
    ui->answers.enqueue(Ui::Yes);   // delete
    w.FormKeyDown(Qt::Key_F6);   // page 1: the basic information is kept
    EXPECT_EQ(ui->lastText(), "删除完成！");
    EXPECT_EQ(scalar("select count(*) from jxc_jhd"), "0");
    EXPECT_EQ(scalar("select dw_name from jxc_dw where dw_sn='999'"), "箱");
    execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_status) values ('JH1','2026-01-01',1)");
    // Both runs end with the same message, so the first one is removed to keep it from passing for
    // the second.
    ui->messages.clear();
    w.FormActivate();
    w.rSele11->setChecked(true);
    w.FormKeyDown(Qt::Key_F5);
    // The window is never shown in this test. isVisibleTo tells whether the page would be visible
    // if the window were, where isVisible would be false in any case.
    EXPECT_TRUE(w.page2->isVisibleTo(&w));
    w.FormKeyDown(Qt::Key_F5);   // page 2: the page-1 key does nothing
    EXPECT_TRUE(w.page2->isVisibleTo(&w));
    ui->answers.enqueue(Ui::Yes);      // back up first
    ui->answers.enqueue(Ui::Yes);      // delete
    w.FormKeyDown(Qt::Key_F6);
    EXPECT_EQ(ui->lastText(), "删除完成！");
    EXPECT_EQ(scalar("select count(*) from jxc_jhd"), "0");
    EXPECT_EQ(scalar("select dw_name from jxc_dw where dw_sn='999'"), "箱");
    // Just one file, because the backup was refused in the first run and accepted in the second.
    EXPECT_EQ(QDir(folder()).entryList({"*.DAT"}).size(), 1);
    EXPECT_TRUE(ui->saw("备份成功！备份文件保存在" + folder() + "/" + curZtName + "26_03_15_10_30_00.DAT"));
}

TEST_F(AdminWindows, PasswordChangeAndScreenLockCompareCleanedText)
{
    TF_PwdModi p;
    p.FormActivate();
    // The quote is the point of this password: changing it and unlocking have to treat the
    // character alike, or the password just set would not open the lock.
    p.tnewpwd->setText("a'b");
    p.tnewpwd2->setText("a'c");
    p.btnOKClick();
    EXPECT_EQ(ui->lastText(), "两次密码输入不一致，不能修改密码！");
    p.tnewpwd2->setText("a'b");
    p.btnOKClick();
    EXPECT_EQ(ui->lastText(), "密码修改成功！");
    TF_Xtsd lock;
    lock.FormActivate();
    lock.tpwd->setText("wrong");
    lock.btnOKClick();
    EXPECT_EQ(ui->lastText(), "用户密码错误，请重新输入！");
    lock.tpwd->setText("a'b");
    lock.btnOKClick();
    EXPECT_EQ(lock.result(), QDialog::Accepted);
}

TEST_F(AdminWindows, SkinRowIsMadeForAnOperatorWithoutOne)
{
    TF_Skin s;
    s.setAdminSkin();
    EXPECT_EQ(scalar("select skin_name from jxc_skin where a_name='admin'"), "iMaginary");
    EXPECT_EQ(TF_Skin::currentSkin(), "iMaginary");
    // An unknown skin name must leave the current skin as it was.
    s.ChangeSkin("NoSuchSkin");
    EXPECT_EQ(TF_Skin::currentSkin(), "iMaginary");
    for (const QString& n : TF_Skin::skinNames())
        EXPECT_FALSE(n.contains("DevExpress") || n.contains("Office") || n.contains("VisualStudio")) << n.toStdString();
}

// The 便签's colour menu names its colours as a clerk says them, and the
// one clicked colours what is typed next.
TEST_F(AdminWindows, NoteColourMenuNamesItsColoursInChinese)
{
    TF_Bqjl w;
    w.FormActivate();
    clerk::showActive(&w);
    QPushButton* colour = nullptr;
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("颜色"))
            colour = b;
    ASSERT_NE(colour, nullptr);
    // The menu has to be open when the click returns, because it is then looked up as the active
    // popup.
    clerk::click(colour);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(clerk::menuItems(menu), QStringList({"黑色", "红色", "深红色", "蓝色", "深蓝色", "深绿色", "橙色", "紫色",
                                                   "灰色"}));
    clerk::shot(menu, "bqjl_colours");
    // Action 1 is the second entry, 红色. The click goes to the middle of its rectangle in the menu,
    // and textColor then gives the colour at the caret.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().value(1)).center());
    EXPECT_EQ(w.bqNote->textColor(), QColor(Qt::red));
}

// The 便签 opens at a readable size with its size picker showing it, and a
// size the clerk chose stays with the text it was chosen for: the picker
// shows it again wherever the caret is in that text.
TEST_F(AdminWindows, NotePadOpensReadableAndKeepsTheSizeChosen)
{
    TF_Bqjl w;
    const auto open = [&] {
        w.FormActivate();
        clerk::showActive(&w);
        w.bqNote->setFocus(Qt::OtherFocusReason);
    };
    const auto closeByEsc = [&] {
        clerk::press(Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    };
    // Qt takes the format of the character before the caret, or of the one after it at the start
    // of a block. The size read here therefore depends on where the caret stands.
    const auto sizeAtCaret = [&] { return w.bqNote->textCursor().charFormat().font().pointSize(); };
    // A note left by an earlier run would make the first case start with text, so the file is
    // removed before and after.
    QFile::remove(TF_Bqjl::noteFile());
    struct Case {
        const char* what;
        bool emptySaved;   // else none yet
    } cases[] = {{"no note yet", false}, {"a note saved empty", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.emptySaved) {
            // Opening and closing without typing is what writes the empty note. Both cases must
            // then open at size 12 and type at that size.
            open();
            closeByEsc();
            ASSERT_TRUE(QFile::exists(TF_Bqjl::noteFile()));
        }
        open();
        EXPECT_EQ(w.sSize->value(), 12);
        clerk::type("plain");
        clerk::press(Qt::Key_Left);
        EXPECT_EQ(sizeAtCaret(), 12);
        w.bqNote->clear();
        closeByEsc();
    }

    // a size chosen in the picker, then typed in, is kept with the note
    open();
    clerk::type("small ");
    w.sSize->setFocus(Qt::TabFocusReason);
    // Selecting all first makes the typed 20 replace the 12 in the picker. The focus has to move
    // there and back, since typing goes to the widget that has it.
    clerk::press(Qt::Key_A, Qt::ControlModifier);
    clerk::type("20");
    w.bqNote->setFocus(Qt::TabFocusReason);
    clerk::type("LARGE");
    closeByEsc();
    open();
    EXPECT_EQ(w.bqNote->toPlainText(), "small LARGE");
    // Reopened, the caret stands before "small", typed at 12. After Ctrl+End it follows "LARGE",
    // typed at 20, and the picker has to change with it.
    EXPECT_EQ(w.sSize->value(), 12);   // the caret at the start
    clerk::press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.sSize->value(), 20);
    EXPECT_EQ(sizeAtCaret(), 20);
    clerk::shot(&w, "bqjl_sizes");
    closeByEsc();
    QFile::remove(TF_Bqjl::noteFile());
}

TEST_F(AdminWindows, EveryWindowIsRegisteredAndRendered)
{
    // Forms::byClassName can find the windows only after they have been registered.
    registerAdminForms();
    // Pictures are saved only when JXC_SHOTS names a folder. Without it the windows are still
    // opened and the other checks still run.
    const QString shots = qEnvironmentVariable("JXC_SHOTS");
    // the help page as this build ships it
    for (const char* f : {"readme.htm", "help.css"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(JXC_PROGRAM_FOLDER "/") + f, file(f))) << f;
    const QStringList names = {"TF_Kcbj", "TF_Skin", "TF_Mryt", "TF_Bqjl", "TF_PwdModi", "TF_Xtsd", "TF_Rjbz",
                               "TF_About", "TF_Xtcs", "TF_Admin", "TF_Role", "TF_Ztgl", "TF_Backup",
                               "TF_Backup2", "TF_Sjql", "TF_Nzjs", "TF_Guide"};
    for (const QString& n : names) {
        QWidget* w = Forms::byClassName(n);
        ASSERT_NE(w, nullptr) << n.toStdString();
        Forms::activate(w);
        if (n == "TF_Role") {
            // The mode is set before FormActivate and cleared right after, so that it does not
            // carry over to the windows that follow.
            editMode = "add";
            auto* d = Forms::get<TF_Role_Add>();
            d->FormActivate();
            editMode.clear();
            d->chkTree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            if (!shots.isEmpty()) {
                EXPECT_TRUE(d->grab().save(shots + "/admin_role_add.png"));
            }
        }
        if (n == "TF_Xtcs" && !shots.isEmpty()) {
            auto* x = static_cast<TF_Xtcs*>(w);
            x->adjustSize();
            // This window has tabs and gets one picture for each, numbered from 1. The others get
            // a single one named after the class, so TF_Kcbj becomes admin_kcbj.png.
            for (int i = 0; i < x->pages->count(); ++i) {
                x->pages->setCurrentIndex(i);
                EXPECT_TRUE(x->grab().save(shots + QStringLiteral("/admin_xtcs_%1.png").arg(i + 1)));
            }
        } else if (!shots.isEmpty()) {
            EXPECT_TRUE(w->grab().save(shots + "/admin_" + n.mid(3).toLower() + ".png"));
        }
        // byClassName gives a plain QWidget; the comparison of the name is what makes the
        // static_cast to the window's own class valid.
        if (n == "TF_Ztgl")
            static_cast<TF_Ztgl*>(w)->FormClose();
        if (n == "TF_Rjbz") {
            EXPECT_TRUE(static_cast<TF_Rjbz*>(w)->WebBrowser1->toPlainText().contains("帐套和操作员"));
        }
    }
}

}  // namespace
