/*
 * Drives the setup guide TF_Guide and the clean-up window TF_Sjql through their handlers and
 * buttons, then reads the book's tables to see what happened. GuideAndCleanUp adds one row to each
 * table that state() looks at, and state() folds those tables into one string, so a clearing is
 * judged by comparing it with a constant. GuideClearing and CleanUpAnswers each run one test body
 * over a table of choices and answers. An answer has to be queued in ui->answers before the
 * handler that asks is called, and the guide's FormActivate has to come before its controls are
 * set, because it resets them.
 */
#include "admin_fixture.h"
#include "shell/guide.h"
#include "shell/loading.h"
#include "shell/sjql.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

// A book with basic data, stock and business: what each clearing keeps shows.
class GuideAndCleanUp : public AdminFixture {
protected:
    // The base class goes first, as the inserts need its book. A new book already has one goods
    // item, supplier, customer and operator, so those counts become 2; the stock, the document and
    // the ledger line come from here alone.
    void SetUp() override
    {
        AdminFixture::SetUp();
        execSql("insert into jxc_goods (g_sn,g_name,g_pjjj) values ('20000001','螺丝',2.5)");
        execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('20000001','100001',8,2.5)");
        // Balances of 40 and 15 rather than 0, so that the 0|0 check in GuideClearing shows they
        // were reset.
        execSql("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_lwje) values ('100001','甲厂',40)");
        execSql("insert into jxc_khxx (kh_sn,kh_name,kh_lwje) values ('100001','乙店',15)");
        execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100002','张三','100002','x')");
        execSql("insert into jxc_jhd (gl_djh,j_jhrq,j_status) values ('JH1','2026-01-01',1)");
        execSql("insert into jxc_goodslist (g_sn,ck_sn,gl_flag,gl_sl,gl_kc) values ('20000001','100001','cj',8,8)");
    }
    // goods|stock|suppliers|customers|operators|documents|ledger
    QString state()
    {
        // A sum over no rows is null and comes out as empty text, hence the gap in 1||1|1|1|0|0.
        // With the rows of SetUp the goods count is 1+1=2 and the stock is 8, which gives
        // 2|8|2|2|2|1|1.
        return QStringList{scalar("select count(*) from jxc_goods"), scalar("select sum(kc_sl) from jxc_kcsp"),
                           scalar("select count(*) from jxc_ghsxx"), scalar("select count(*) from jxc_khxx"),
                           scalar("select count(*) from jxc_admin"), scalar("select count(*) from jxc_jhd"),
                           scalar("select count(*) from jxc_goodslist")}
            .join('|');
    }
};

TEST_F(GuideAndCleanUp, GuideStartsOnItsFirstPageAndTrialUseLeavesTheBook)
{
    // Page, use and clearing choice are first moved off their defaults, so the checks below fail
    // unless FormActivate puts them back.
    TF_Guide g;
    g.pages->setCurrentIndex(3);
    g.rUse->setChecked(true);
    g.rClear4->setChecked(true);
    g.FormActivate();
    EXPECT_EQ(g.pages->currentIndex(), 0);
    EXPECT_TRUE(g.rData->isChecked());
    EXPECT_TRUE(g.rClear1->isChecked());
    EXPECT_EQ(g.btnOK1->text(), "确定");
    ASSERT_EQ(g.headings.size(), 5);
    for (QLabel* h : g.headings)
        EXPECT_EQ(h->text(), "欢迎使用" + brandName + "进销存管理系统");
    for (QLabel* f : g.feet)
        EXPECT_EQ(f->text(), "注：本向导适用于刚接触" + brandName + "软件的用户。目的在于为用户展现软件的设置及使用顺序。");

    // The caption of btnOK1 follows the choice: rUse leads on to the next page, rData ends the
    // guide.
    g.rUse->click();
    EXPECT_EQ(g.btnOK1->text(), "下一步");
    g.rData->click();
    EXPECT_EQ(g.btnOK1->text(), "确定");

    const QString before = state();
    g.btnOK1Click();
    EXPECT_EQ(g.result(), QDialog::Accepted);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(GuideAndCleanUp, CompanyPageNeedsTheFullNameAndWritesTheRow)
{
    // Known values in the row, so that the fields of page 1 can be seen to come from it.
    execSql("update jxc_company set c_name='旧名',c_jc='旧',c_tele='1',c_address='老街'");
    TF_Guide g;
    g.FormActivate();
    g.rUse->click();
    g.btnOK1Click();
    EXPECT_EQ(g.pages->currentIndex(), 1);
    EXPECT_EQ(g.tname->text(), "旧名");
    EXPECT_EQ(g.taddress->text(), "老街");

    // A name of blanks counts as missing. The refusal is silent: the page stays, no message
    // appears and the row keeps its old name.
    g.tname->setText("   ");
    g.btnNext2Click();
    EXPECT_EQ(g.pages->currentIndex(), 1);
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(scalar("select c_name from jxc_company"), "旧名");

    // Blanks around each value must be gone in the stored row, while the text itself arrives
    // unchanged.
    g.tname->setText(" 新公司 ");
    g.tjc->setText(" 新 ");
    g.ttele->setText(" 123 ");
    g.taddress->setText(" 新街 ");
    g.btnNext2Click();
    EXPECT_EQ(g.pages->currentIndex(), 2);
    EXPECT_EQ(scalar("select c_name&'|'&c_jc&'|'&c_tele&'|'&c_address from jxc_company"), "新公司|新|123|新街");

    // a book that lost its company row gets one instead of dropping the input
    execSql("delete from jxc_company");
    // Going back keeps the typed values in the fields, so the second btnNext2Click saves the same
    // name, this time with no row to update.
    g.btnPrev3Click();
    g.btnNext2Click();
    EXPECT_EQ(scalar("select count(*)&'|'&max(c_name) from jxc_company"), "1|新公司");
}

// state() of the fixture (a new book's own rows and the ones added above)
// after each clearing: the new book's rows only; basic data kept without
// stock; nothing changed
const char* const kEverythingGone = "1||1|1|1|0|0";
const char* const kBasicsKept = "2||2|2|2|0|0";
const char* const kUntouched = "2|8|2|2|2|1|1";

// One row of the clearing table. The field after must point at one of the constants above and not
// at a copy of its text, because the test compares that pointer to pick its extra checks.
struct ClearCase {
    const char* name;
    int choice;          // rClear1..rClear4
    Ui::Answer answer;
    int page;            // where the guide stands afterwards
    const char* after;   // state()
};

class GuideClearing : public GuideAndCleanUp, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(GuideClearing, DoesWhatTheChoiceSays)
{
    const ClearCase& c = GetParam();
    EXPECT_EQ(state(), kUntouched);
    TF_Guide g;
    g.FormActivate();
    g.pages->setCurrentIndex(2);
    // ClearCase counts the choices from 1 and the array from 0, so choice 4 is element 3, rClear4.
    QRadioButton* choice[] = {g.rClear1, g.rClear2, g.rClear3, g.rClear4};
    choice[c.choice - 1]->setChecked(true);
    // Queued before the click because the question is asked inside btnNext3Click. No leaves the
    // guide on page 2, Yes moves it to page 3.
    ui->answers.enqueue(c.answer);
    g.btnNext3Click();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].title, "信息提醒");
    EXPECT_EQ(ui->messages[0].text, c.choice == 4 ? "您确定不清除任何数据，准备进行下一步吗？"
                                                  : "您确定要进行数据清理操做吗？");
    EXPECT_EQ(g.pages->currentIndex(), c.page);
    EXPECT_EQ(state(), c.after);
    // This compares addresses, not text, which works because the cases use the same constants. A
    // full clearing still leaves the operator admin with an empty password, and a company row with
    // a name.
    if (c.after == kEverythingGone) {
        EXPECT_EQ(scalar("select a_name&'|'&a_pwd from jxc_admin"), "admin|");
        EXPECT_NE(scalar("select c_name from jxc_company"), "");
    }
    if (c.after == kBasicsKept) {   // balances went with their ledgers
        // The supplier and customer rows stay, so their counts in state() cannot show whether the
        // balances were cleared; this looks for any balance other than 0.
        EXPECT_EQ(scalar("select count(*) from jxc_ghsxx where ghs_lwje<>0") + "|"
                      + scalar("select count(*) from jxc_khxx where kh_lwje<>0"),
                  "0|0");
    }
}

// Choices 2 and 3 share one expected result, since both keep the goods, suppliers and customers
// and drop stock, documents and ledger. Choice 4 changes nothing with either answer; the answer
// decides only the page.
INSTANTIATE_TEST_SUITE_P(Choices, GuideClearing,
                         ::testing::Values(ClearCase{"AllNo", 1, Ui::No, 2, kUntouched},
                                           ClearCase{"AllYes", 1, Ui::Yes, 3, kEverythingGone},
                                           ClearCase{"KeepGoodsYes", 2, Ui::Yes, 3, kBasicsKept},
                                           ClearCase{"KeepPartiesYes", 3, Ui::Yes, 3, kBasicsKept},
                                           ClearCase{"SkipNo", 4, Ui::No, 2, kUntouched},
                                           ClearCase{"SkipYes", 4, Ui::Yes, 3, kUntouched}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuideAndCleanUp, PagesStepBackAndEscCloses)
{
    TF_Guide g;
    g.FormActivate();
    // Each page is paired with its own back handler and set directly, so the walk does not depend
    // on what the forward handlers check or write.
    const std::pair<int, void (TF_Guide::*)()> back[] = {
        {4, &TF_Guide::btnPrev5Click}, {3, &TF_Guide::btnPrev4Click},
        {2, &TF_Guide::btnPrev3Click}, {1, &TF_Guide::btnPrev2Click}};
    for (auto [page, prev] : back) {
        g.pages->setCurrentIndex(page);
        (g.*prev)();
        EXPECT_EQ(g.pages->currentIndex(), page - 1);
    }
    // The loop ends on page 0, so btnNext4Click is expected to reach page 4 from there and not
    // just the page after the current one.
    g.btnNext4Click();
    EXPECT_EQ(g.pages->currentIndex(), 4);
    g.FormKeyDown(Qt::Key_Escape);
    EXPECT_EQ(g.result(), QDialog::Rejected);
}

TEST_F(GuideAndCleanUp, CleanUpHandsOverToTheGuideAndClosesAfterIt)
{
    // With the defaults untouched, btnOkClick opens the guide instead of clearing anything itself,
    // and the clean-up window asks and tells nothing.
    TF_Sjql w;
    w.FormActivate();
    EXPECT_TRUE(w.rSele12->isChecked());
    EXPECT_TRUE(w.rSele21->isChecked());
    w.btnOkClick();
    EXPECT_EQ(ui->modalShown, QStringList{"TF_Guide"});
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// One row of the answers table: backup answers the first question and clear the second.
struct CleanUpCase {
    const char* name;
    bool everything;         // rSele23
    Ui::Answer backup, clear;
    int copies;              // backup files written
    bool done;               // "删除完成！" shown
    const char* after;
};

class CleanUpAnswers : public GuideAndCleanUp, public ::testing::WithParamInterface<CleanUpCase> {};

TEST_P(CleanUpAnswers, DecideWhatHappens)
{
    const CleanUpCase& c = GetParam();
    TF_Sjql w;
    w.FormActivate();
    // rSele11 takes the other way from the hand-over to the guide: the clearing is then done in
    // this window by btnOK2Click.
    w.rSele11->setChecked(true);
    w.btnOkClick();
    (c.everything ? w.rSele23 : w.rSele21)->setChecked(true);
    // Answers are taken in the order they are queued, so backup must come first. For BackupNoClear
    // that is Yes, then No: one copy is written and the book stays 2|8|2|2|2|1|1.
    ui->answers.enqueue(c.backup);
    ui->answers.enqueue(c.clear);
    w.btnOK2Click();
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_EQ(ui->messages.first().text, "系统初始化之前建议先备份数据库，现在是否备份数据库？");
    EXPECT_TRUE(ui->saw("是否要删除所有营业数据？"));
    EXPECT_EQ(ui->saw("删除完成！"), c.done);
    // The cases without a backup expect 0, so the folder must hold no other .DAT file.
    EXPECT_EQ(QDir(folder()).entryList({"*.DAT"}).size(), c.copies);
    EXPECT_EQ(state(), c.after);
    EXPECT_EQ(w.result(), c.done ? QDialog::Accepted : QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CleanUpAnswers,
    ::testing::Values(CleanUpCase{"NoBackupNoClear", false, Ui::No, Ui::No, 0, false, kUntouched},
                      CleanUpCase{"BackupNoClear", false, Ui::Yes, Ui::No, 1, false, kUntouched},
                      CleanUpCase{"KeepBasics", false, Ui::No, Ui::Yes, 0, true, kBasicsKept},
                      CleanUpCase{"Everything", true, Ui::No, Ui::Yes, 0, true, kEverythingGone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuideAndCleanUp, FailedBackupStopsTheCleanUp)
{
    const QString before = state();
    TF_Sjql w;
    w.FormActivate();
    w.rSele11->setChecked(true);
    w.btnOkClick();
    ui->answers.enqueue(Ui::Yes);   // back up first
    {
        // a save in progress on the book keeps the copy from being taken
        db::Transaction busy(accountDb());
        // The block ends the transaction right after this call, so state() below reads the book
        // with nothing pending.
        w.btnOK2Click();
    }
    EXPECT_TRUE(ui->lastText().startsWith("备份失败！"));
    EXPECT_FALSE(ui->saw("是否要删除所有营业数据？"));
    EXPECT_FALSE(ui->saw("删除完成！"));
    EXPECT_EQ(state(), before);
    // Only one answer was queued. An empty queue shows that the backup question took it, so the
    // clean-up stopped after that question and not before it.
    EXPECT_TRUE(ui->answers.isEmpty());
}

}  // namespace
