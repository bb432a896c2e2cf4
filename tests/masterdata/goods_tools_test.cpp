/*
 * Drives the goods list and its tool dialogs on seeded goods and checks the result in jxc_goods,
 * in the recorded messages and in the shared dataset Q_Goods. A test loads the list, puts the
 * dataset cursor or the grid selection on its goods, then calls the handler of a menu item
 * directly. Where a dialog opens, ui->onModal plays the operator and hands back the dialog's
 * result, so it has to be set before the click. Answers to questions are likewise queued before
 * the question is asked. Direct SQL changes reach the list through a reload, which is why they
 * come before list().
 */
#include "goods_support.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_batch.h"
#include "masterdata/spxxgl_modi.h"
#include "coreui/formats.h"
#include "masterdata/goodsclasstree.h"
#include "platform/ui/datagrid.h"
#include "platform/os/programfolder.h"
#include "platform/ui/forms.h"
#include "support/printedpages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

// The goods list's disable items and the batch tools that change columns
// of the selected goods: wholesale prices, minimum stock, short code.

namespace {

// Seeds A1, B1 and C1 in the built-in class. The tests also count on the discount goods 00000000,
// which is in the book without being added here.
class GoodsTools : public GoodsFixture {
protected:
    void SetUp() override
    {
        GoodsFixture::SetUp();
        addGoods("A1", QStringLiteral("甲"));
        addGoods("B1", QStringLiteral("乙"));
        addGoods("C1", QStringLiteral("丙"));
    }

    // The shipped templates beside the program.
    static void shipTemplates(std::initializer_list<const char*> names)
    {
        // QFile::copy creates no folder, so the report folder has to exist first. It does not
        // overwrite either: a template already there stays as it is.
        QDir().mkpath(ProgramFolder::file(QStringLiteral("report")));
        for (const char* n : names)
            QFile::copy(QDir(qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report")).filePath(QLatin1String(n)),
                        ProgramFolder::file(QStringLiteral("report\\") + QLatin1String(n)));
    }

    // Disabled goods are included by default, so that a test can locate the discount goods. The
    // box is set before selectGoods so that the reload goes by it.
    TF_Spxxgl* list(bool withDisabled = true)
    {
        auto* w = Forms::get<TF_Spxxgl>();
        w->FormActivate();
        w->chkDisp->setChecked(withDisabled);
        w->selectGoods();
        return w;
    }

    // Selects the rows of these goods in the grid, the first one focused.
    void select(TF_Spxxgl* w, const QStringList& codes)
    {
        db::Dataset& q = F_DataModule->Q_Goods;
        QList<int> rows;
        // Record numbers are collected before anything is selected, because each locate moves the
        // cursor.
        for (const QString& c : codes) {
            EXPECT_TRUE(q.locate("g_sn", c)) << c.toStdString();
            rows << q.recNo();
        }
        q.setRecNo(rows.first());
        QItemSelectionModel* sm = w->cxGrid->view()->selectionModel();
        sm->clearSelection();
        // Record numbers count from 1 and model rows from 0, so record 3 is row 2. Select without
        // Clear adds each row to those before it, and Rows widens the index in column 0 to the
        // whole row.
        for (int r : rows)
            sm->select(w->cxGrid->view()->model()->index(r - 1, 0),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Set again because selecting rows may have moved the cursor; the first of the given codes
        // has to end up focused.
        q.setRecNo(rows.first());
    }

    // Gives 1 for a disabled goods and 0 for an enabled one. A code that does not exist gives 0 as
    // well.
    static int jy(const QString& code)
    {
        return count("select count(*) from jxc_goods where g_jy<>0 and g_sn=:c", {{"c", code}});
    }
};

// ------------------------------------------------------------ disable

struct ForbidCase {
    const char* code;
    // What the check mark of the menu item has to show once the menu is prepared.
    bool disabledBefore;
    bool checked;        // state of "禁用(&S)" after the click
    bool disabledAfter;
};

// The handler receives the new check state as its argument, as a click would pass it. Ordinary
// goods follow that state, while the discount goods stays disabled even when the state says
// enable.
TEST_F(GoodsTools, SingleDisableTogglesAndNeverEnablesTheDiscountGoods)
{
    accountDb().exec("update jxc_goods set g_jy=1 where g_sn='B1'");
    const ForbidCase cases[] = {
        {"A1", false, true, true},
        {"B1", true, false, false},
        {"00000000", true, false, true},
    };
    for (const ForbidCase& c : cases) {
        SCOPED_TRACE(c.code);
        auto* w = list(false);
        // The discount goods and disabled goods are listed only with the box checked.
        w->chkDisp->setChecked(true);
        // The reload brings the disabled goods into the dataset; without it the locate for B1 or
        // 00000000 would have nothing to find.
        w->selectGoods();
        ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", c.code));
        // The check mark is worked out from the focused goods when the menu is prepared, so the
        // locate has to come first.
        w->prepareListMenu();
        EXPECT_EQ(w->btnRForbid->isChecked(), c.disabledBefore);
        // Unchecked without a reload: the goods stays focused, and the handler has to check the
        // box again itself for the later expectation to hold.
        w->chkDisp->setChecked(false);
        w->btnRForbidClick(c.checked);
        EXPECT_EQ(jy(c.code), c.disabledAfter ? 1 : 0);
        // The list shows disabled goods afterwards.
        EXPECT_TRUE(w->chkDisp->isChecked());
        EXPECT_TRUE(F_DataModule->Q_Goods.locate("g_sn", c.code));
    }
}

// One click flips each selected goods by its own state: A1 goes from 0 to 1 and B1 from 1 to 0.
// The discount goods is the exception and keeps its 1.
TEST_F(GoodsTools, BatchDisableTogglesEachSelectedGoods)
{
    accountDb().exec("update jxc_goods set g_jy=1 where g_sn='B1'");
    auto* w = list();
    select(w, {"A1", "B1", "00000000"});

    // The first round is answered with No and must leave both flags as they were.
    ui->answers.enqueue(Ui::No);
    w->btnRForbidPlClick();
    EXPECT_EQ(ui->lastText(),
              QStringLiteral("您的操作将禁用选中的所有商品，\r\n\r\n已禁用的商品将会解除禁用。\r\n\r\n确认吗？"));
    EXPECT_EQ(ui->messages.last().title, QStringLiteral("信息提醒"));
    EXPECT_EQ(jy("A1"), 0);
    EXPECT_EQ(jy("B1"), 1);

    // Selected afresh so that the second round does not depend on what the refused one left
    // selected.
    select(w, {"A1", "B1", "00000000"});
    ui->answers.enqueue(Ui::Yes);
    w->btnRForbidPlClick();
    EXPECT_EQ(jy("A1"), 1);
    EXPECT_EQ(jy("B1"), 0);
    // A plain flip would have made this 0.
    EXPECT_EQ(jy("00000000"), 1);
    EXPECT_EQ(jy("C1"), 0);   // not selected
    EXPECT_TRUE(w->chkDisp->isChecked());
}

// ------------------------------------------------------ wholesale prices

struct PfjCase {
    const char* name;
    int target;      // 0..4 level prices, 5 preset sale price
    int base;        // item of "批发价="
    double factor;
    int range;       // 0 current class, 1 all goods
    const char* column;
    // In the order A1, S1 (the sub-class goods) and 00000000.
    double a1, s1, zero;   // expected values of the column afterwards
};

// The tool sets target = base * factor for the goods in range. Each case checks one column on
// three goods, which shows both the arithmetic and which goods were left alone.
TEST_F(GoodsTools, WholesalePricesFollowTargetBaseFactorAndRange)
{
    // A1 in the default class, S1 in a sub-class of it, and the discount goods.
    accountDb().exec("insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_key,gc_pid,gc_cid) values "
                     "('1000001','子类','ZL',3,2,3)");
    // addGoods files the goods under class 1000; the update after it moves the goods into the
    // sub-class.
    addGoods("S1", QStringLiteral("子类商品"));
    accountDb().exec("update jxc_goods set gc_sn='1000001',gc_cid=3 where g_sn='S1'");
    // In the first case A1 gets 10 * 1.1 = 11 while S1 keeps 20, since the current class does not
    // take in its sub-class. In the second, all goods are in range: 4, 6 and 2 times 1.5 give 6, 9
    // and 3. The last gives 10 * 1.2345 = 12.345, so the result is not cut to two decimals.
    const PfjCase cases[] = {
        {"sale price +10% of the class only", 5, 0, 1.1, 0, "g_sj", 11, 20, 0},
        {"level 1 from preset cost, all goods", 0, 6, 1.5, 1, "g_sj1", 6, 9, 3},
        {"level 3 from last cost, class", 2, 7, 2, 0, "g_sj3", 14, 0, 0},
        {"level 5 from average cost, all", 4, 8, 0.5, 1, "g_sj5", 4, 1, 0.5},
        {"level 2 from level 4, all", 1, 4, 1.2345, 1, "g_sj2", 12.345, 0, 0},
    };
    for (const PfjCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Prices are put back for each case because the one before has overwritten a column. The
        // zeros in the target columns tell an untouched goods from a computed one: in the third
        // case S1 would become 18 if the range were too wide.
        accountDb().exec("update jxc_goods set g_sj=10,g_jj=4,g_scjj=7,g_pjjj=8,g_sj1=0,g_sj2=0,g_sj3=0,"
                         "g_sj4=10,g_sj5=0 where g_sn='A1'");
        accountDb().exec("update jxc_goods set g_sj=20,g_jj=6,g_scjj=9,g_pjjj=2,g_sj1=0,g_sj2=0,g_sj3=0,"
                         "g_sj4=0,g_sj5=0 where g_sn='S1'");
        accountDb().exec("update jxc_goods set g_sj=0,g_jj=2,g_scjj=0,g_pjjj=1,g_sj1=0,g_sj2=0,g_sj3=0,"
                         "g_sj4=0,g_sj5=0 where g_sn='00000000'");
        auto* w = list();
        ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "A1"));
        // Runs while the click below is waiting on the dialog. The selections and the factor must
        // be back at their defaults on each opening, whatever the case before had chosen.
        ui->onModal = [&](QWidget* d) {
            auto* p = qobject_cast<TF_Spxxgl_Pfj*>(d);
            EXPECT_EQ(p->lClass->text(), QStringLiteral("默认类别"));
            EXPECT_EQ(p->comTarget->currentIndex(), 0);
            EXPECT_EQ(p->comBase->currentIndex(), 0);
            EXPECT_EQ(p->comRange->currentIndex(), 0);
            EXPECT_DOUBLE_EQ(p->tFactor->value(), 1);
            p->comTarget->setCurrentIndex(c.target);
            p->comBase->setCurrentIndex(c.base);
            p->tFactor->setValue(c.factor);
            p->comRange->setCurrentIndex(c.range);
            p->btnSaveClick();
            return p->result();
        };
        w->btnRPfjClick();
        // The callback refers to the loop's c, so it is dropped before the case ends.
        ui->onModal = nullptr;
        const QString sql = QStringLiteral("select %1 from jxc_goods where g_sn=:c").arg(c.column);
        // Compared with a tolerance, as a product such as 10 * 1.2345 need not be exact in binary.
        EXPECT_NEAR(num(sql, {{"c", "A1"}}), c.a1, 1e-9);
        EXPECT_NEAR(num(sql, {{"c", "S1"}}), c.s1, 1e-9);
        EXPECT_NEAR(num(sql, {{"c", "00000000"}}), c.zero, 1e-9);
        EXPECT_TRUE(ui->messages.isEmpty());   // no confirmation, no message
    }
}

// --------------------------------------------------------- minimum stock

TEST_F(GoodsTools, MinimumStockIsSetForTheSelectedGoodsAfterConfirmation)
{
    // A starting value of 3 differs from both the dialog's initial 0 and the 12 entered, so B1
    // still at 3 proves it was not written.
    accountDb().exec("update jxc_goods set g_zdkc=3");
    auto* w = list();
    select(w, {"A1", "C1"});
    // Runs the dialog once with the given answer to its question. The entry box has to start at 0
    // on the second run too, although 12 was entered in the first.
    auto run = [&](Ui::Answer a) {
        ui->onModal = [&, a](QWidget* d) {
            auto* z = qobject_cast<TF_Spxxgl_Zdkc*>(d);
            EXPECT_EQ(z->lCount->text(), "2");
            EXPECT_DOUBLE_EQ(z->tZdkc->value(), 0);
            z->tZdkc->setValue(12);
            // Queued before F5 is sent: sendEvent returns after the key has been handled, so the
            // question is asked and answered inside that call.
            ui->answers.enqueue(a);
            // F5 confirms like the button.
            QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
            QCoreApplication::sendEvent(z, &f5);
            return z->result();
        };
        w->btnRZdkcClick();
        ui->onModal = nullptr;
    };
    run(Ui::No);
    EXPECT_EQ(ui->lastText(), QStringLiteral("您确定要修改选中商品的最低库存吗！"));
    EXPECT_EQ(count("select count(*) from jxc_goods where g_zdkc=12"), 0);

    // The selection is made again for the second run, which needs the same two goods whatever the
    // first run did to the grid.
    select(w, {"A1", "C1"});
    run(Ui::Yes);
    EXPECT_EQ(ui->lastText(), QStringLiteral("成功修改：2  个商品信息。"));
    EXPECT_EQ(ui->messages.last().title, QStringLiteral("系统提示"));
    EXPECT_DOUBLE_EQ(num("select g_zdkc from jxc_goods where g_sn='A1'"), 12);
    EXPECT_DOUBLE_EQ(num("select g_zdkc from jxc_goods where g_sn='C1'"), 12);
    EXPECT_DOUBLE_EQ(num("select g_zdkc from jxc_goods where g_sn='B1'"), 3);
    // Forms::get hands back the dialog that was shown, so its result can still be read after it
    // has closed.
    EXPECT_EQ(Forms::get<TF_Spxxgl_Zdkc>()->result(), QDialog::Accepted);
}

// ------------------------------------------------------------ short code

struct JmCase {
    const char* typed;
    const char* stored;
};

// Each case edits B1 through the dialog and reads the stored code back. A1 holds KEEP throughout,
// which would show an update that reached beyond the focused goods.
TEST_F(GoodsTools, ShortCodeIsStoredTrimmedUpperCasedAndCleaned)
{
    accountDb().exec("update jxc_goods set g_jm='KEEP' where g_sn='A1'");
    // "  x1y " loses its outer spaces and becomes X1Y. An empty entry is a valid one: it clears
    // the stored code.
    const JmCase cases[] = {
        {"abc", "ABC"},
        {"  x1y ", "X1Y"},
        {"", ""},
    };
    for (const JmCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // With OLD stored before each case, the empty result has to come from a write of this
        // case.
        accountDb().exec("update jxc_goods set g_jm='OLD' where g_sn='B1'");
        // Reloads after the direct update, so the dialog is offered OLD and not the code of the
        // case before.
        auto* w = list();
        ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "B1"));
        ui->onModal = [&](QWidget* d) {
            auto* j = qobject_cast<TF_Spxxgl_JmModi*>(d);
            EXPECT_EQ(j->lName->text(), QStringLiteral("乙"));
            EXPECT_EQ(j->tjm->text(), "OLD");
            j->tjm->setText(QString::fromUtf8(c.typed));
            j->btnSaveClick();
            return j->result();
        };
        w->btnRModiJmClick();
        ui->onModal = nullptr;
        EXPECT_EQ(text("select g_jm from jxc_goods where g_sn='B1'"), QString::fromUtf8(c.stored));
        EXPECT_EQ(text("select g_jm from jxc_goods where g_sn='A1'"), "KEEP");
    }
}

TEST_F(GoodsTools, ShortCodeEditDropsSearchCharactersAndForgetsThePreviousGoods)
{
    auto* j = Forms::get<TF_Spxxgl_JmModi>();
    auto* w = list();
    ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "A1"));
    j->FormActivate();
    j->tjm->clear();
    j->tjm->setFocus();
    // The characters are sent as key events because setText would not pass through the key
    // handling being tested. The key code is 0 and the event's text carries the character; ' % ,
    // and = are dropped, which leaves abc.
    for (QChar ch : QStringLiteral("a'%b,=c")) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(j->tjm, &k);
    }
    EXPECT_EQ(j->tjm->text(), "abc");

    // An empty list: the activation keeps nothing of the goods before.
    w->tkey->setText(QStringLiteral("没有这个商品"));
    w->hcjSx();
    // With the dataset closed there is no current goods for the next activation to read.
    F_DataModule->Q_Goods.close();
    j->FormActivate();
    // The id -1 stands for no goods. If the id of A1 survived here, the save below would write ZZ
    // to a goods that is no longer in the list.
    EXPECT_EQ(j->goodsId, -1);
    EXPECT_TRUE(j->tjm->text().isEmpty());
    j->tjm->setText("ZZ");
    j->btnSaveClick();
    EXPECT_EQ(count("select count(*) from jxc_goods where g_jm='ZZ'"), 0);
}

// ------------------------------------------------------------- cost flag

TEST_F(GoodsTools, CostFlagIsSetAndClearedForTheSelectedGoods)
{
    auto* w = list();
    struct Step {
        bool on;
        Ui::Answer answer;
        const char* question;
        const char* report;    // empty when nothing is done
        int flagged;           // goods with the flag afterwards
    };
    // The steps build on each other: a refused set leaves 0 flagged goods, a confirmed one gives
    // 2, and the clearing brings the count back to 0.
    const Step steps[] = {
        {true, Ui::No, "您的操作将选中的商品预设进价作为销售成本价，确定修改吗？", "", 0},
        {true, Ui::Yes, "您的操作将选中的商品预设进价作为销售成本价，确定修改吗？",
         "成功设置：2  个商品预设进价作为销售成本价。", 2},
        {false, Ui::Yes, "您的操作将取消选中的商品预设进价作为销售成本价，确定修改吗？",
         "成功取消：2  个商品预设进价作为销售成本价。", 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.question);
        select(w, {"A1", "C1"});
        // Emptied for each step, so the first message is the question and the last one the report.
        ui->clear();
        ui->answers.enqueue(st.answer);
        st.on ? w->btnRGdcbjClick() : w->btnRGdcbj2Click();
        EXPECT_EQ(ui->messages.first().text, QString::fromUtf8(st.question));
        EXPECT_EQ(ui->messages.first().title, QStringLiteral("信息提醒"));
        // An empty report means the answer was No; then the question must be the single message.
        if (*st.report)
            EXPECT_EQ(ui->lastText(), QString::fromUtf8(st.report));
        else
            EXPECT_EQ(ui->messages.size(), 1);
        EXPECT_EQ(count("select count(*) from jxc_goods where g_gdcbj<>0"), st.flagged);
        EXPECT_EQ(count("select count(*) from jxc_goods where g_gdcbj<>0 and g_sn='B1'"), 0);
    }
}

// ---------------------------------------------------------- class change

TEST_F(GoodsTools, ClassChangeMovesTheSelectedGoodsIntoTheChosenClass)
{
    // The key 3 and the gc_cid 7 differ on purpose of the check: the tree is addressed by the key,
    // while the goods must receive the gc_cid.
    accountDb().exec("insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_key,gc_pid,gc_cid) values "
                     "('1001','新类','XL',3,1,7)");
    auto* w = list();
    select(w, {"A1", "C1"});
    // The root is no class to move into.
    ui->onModal = [&](QWidget* d) {
        // OK is pressed twice without a usable choice, first with nothing clicked and then on the
        // root. Each press must add one message and leave the dialog open, which is then left by
        // its exit button.
        auto* c = qobject_cast<TF_Spxxgl_Class*>(d);
        EXPECT_EQ(c->lCount->text(), "2");
        c->btnOKClick();   // nothing clicked yet
        EXPECT_EQ(ui->lastText(), QStringLiteral("请选择商品类别！"));
        c->DBTreeView->selectKey(1);
        c->DBTreeViewClick();
        c->btnOKClick();
        EXPECT_EQ(ui->messages.size(), 2);
        EXPECT_EQ(ui->lastText(), QStringLiteral("请选择商品类别！"));
        c->btnExitClick();
        return c->result();
    };
    w->btnRModiLbClick();
    // curGoodsSn is shared between windows, so it has to be empty after a cancelled choice as well
    // as after a completed one; a leftover value could be taken up by the next window.
    EXPECT_TRUE(curGoodsSn.isEmpty());
    EXPECT_EQ(count("select count(*) from jxc_goods where gc_sn='1001'"), 0);

    select(w, {"A1", "C1"});
    ui->onModal = [&](QWidget* d) {
        auto* c = qobject_cast<TF_Spxxgl_Class*>(d);
        // Selecting the key in code is followed by the click handler, which takes the node over as
        // the choice and shows its name.
        c->DBTreeView->selectKey(3);
        c->DBTreeViewClick();
        EXPECT_EQ(c->lClass->text(), QStringLiteral("新类"));
        c->btnOKClick();
        return c->result();
    };
    w->btnRModiLbClick();
    ui->onModal = nullptr;
    EXPECT_TRUE(curGoodsSn.isEmpty());
    // The class code and gc_cid have to change together, or the goods would point at two different
    // classes.
    EXPECT_EQ(count("select count(*) from jxc_goods where gc_sn='1001' and gc_cid=7"), 2);
    EXPECT_EQ(count("select count(*) from jxc_goods where g_sn in ('A1','C1') and gc_sn='1001'"), 2);
    EXPECT_EQ(text("select gc_sn from jxc_goods where g_sn='B1'"), "1000");
    EXPECT_EQ(count("select count(*) from jxc_goods where g_sn in ('A1','C1')"), 2);   // codes kept
}

// ------------------------------------------------------------ price tags

TEST_F(GoodsTools, PriceTagsCoverTheFocusedOrTheListedGoods)
{
    // The tag template has to be beside the program before the first print click.
    shipTemplates({"goodsprice.fr3"});
    companyJc = QStringLiteral("某店");
    accountDb().exec("insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_key,gc_pid,gc_cid) values "
                     "('1000001','子类','ZL',3,2,3)");
    // The name shares a character with that of A1, so the search key in the last case matches
    // goods in two classes.
    addGoods("S1", QStringLiteral("甲子"));
    // Only gc_sn moves to the sub-class and gc_cid stays 2. The case for class 2 still expects S1
    // to be left out, so the class has to be matched by gc_sn.
    accountDb().exec("update jxc_goods set gc_sn='1000001' where g_sn='S1'");
    accountDb().exec("update jxc_goods set g_jy=1 where g_sn='C1'");
    auto* w = list(false);
    db::Dataset& p = F_DataModule->Q_GoodsPrin;
    // Walks the print dataset from its first record, so the codes come back in printing order.
    auto codes = [&] {
        QStringList c;
        for (p.first(); !p.eof(); p.next())
            c << p.fieldByName("g_sn").asString();
        return c;
    };

    ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "B1"));
    w->btnRPrinSeleClick();
    EXPECT_EQ(codes(), QStringList{"B1"});
    EXPECT_EQ(p.fieldByName("company").asString(), QStringLiteral("某店"));
    EXPECT_EQ(ui->modalShown.last(), "report::PreviewWindow");

    struct TagCase {
        const char* name;
        qint64 classKey;   // 1 the root
        const char* key;
        bool withDisabled;
        QStringList expected;
    };
    // The discount goods is absent from every list, even with disabled goods shown. In the last
    // case class 3 holds S1 alone, yet A1 is expected too: with a key given, the search covers all
    // classes.
    const TagCase cases[] = {
        {"root, no key: every enabled goods but the discount goods", 1, "", false, {"A1", "B1", "S1"}},
        {"root, disabled shown", 1, "", true, {"A1", "B1", "C1", "S1"}},
        {"a class alone, not its sub-classes", 2, "", false, {"A1", "B1"}},
        {"a key replaces the class", 3, "甲", false, {"A1", "S1"}},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No reload comes between these settings and the click, so the print handler has to pick
        // its goods from the box, the tree and the key itself.
        w->chkDisp->setChecked(c.withDisabled);
        w->DBTreeView->selectKey(c.classKey);
        w->tkey->setText(QString::fromUtf8(c.key));
        w->btnRPrinAllClick();
        EXPECT_EQ(codes(), c.expected);
    }
}

TEST_F(GoodsTools, GoodsListAndTagsPrintTheirGoods)
{
    shipTemplates({"goodsprice.fr3", "spxx.fr3"});
    companyName = QStringLiteral("岚禾商贸有限公司");
    companyJc = QStringLiteral("某店");
    accountDb().exec("update jxc_goods set g_jj=12.5,g_sj=19.9,g_kc=7 where g_sn='B1'");
    QList<printed::Preview> previews;
    // Has to be in place before the first print click. The previews arrive in click order: the tag
    // at index 0, the goods list at index 1.
    printed::capture(ui, folder(), &previews);
    auto* w = list(false);
    ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "B1"));
    const QString name = F_DataModule->Q_Goods.fieldByName("g_name").asString();
    w->btnRPrinSeleClick();
    w->btnRPrinGoodsClick();
    // An ASSERT because the lines below index both previews.
    ASSERT_EQ(previews.size(), 2);
    for (const auto& p : previews)
        EXPECT_EQ(p.pages.unknownFields.join(',').toStdString(), "");
    // The figures are checked as printed text with two decimals: 19.9 appears as ￥19.90 on the
    // tag, and 12.5 and 7 appear as 12.50 and 7.00 in the list.
    const QStringList tag = previews[0].page(0), goods = previews[1].page(0);
    EXPECT_TRUE(tag.contains(QStringLiteral("某店")));
    EXPECT_TRUE(tag.contains(name));
    EXPECT_TRUE(tag.contains(QStringLiteral("￥19.90")));
    EXPECT_TRUE(goods.contains(QStringLiteral("岚禾商贸有限公司")));
    for (const QString& s : {QStringLiteral("B1"), name, QStringLiteral("12.50"), QStringLiteral("19.90"), QStringLiteral("7.00")})
        EXPECT_TRUE(goods.contains(s)) << s.toStdString() << " in " << goods.join('|').toStdString();
}

// ------------------------------------------------------------ copy, paste

TEST_F(GoodsTools, PasteIsOfferedOncePerCopy)
{
    auto* w = list();
    // The enabled state is refreshed when the menu is prepared, so each check of it follows such a
    // call.
    w->prepareListMenu();
    EXPECT_FALSE(w->btnRPaste->isEnabled());
    ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "B1"));
    w->btnRCopyClick();
    w->prepareListMenu();
    EXPECT_TRUE(w->btnRPaste->isEnabled());
    // The copy remembers the row's id, not the goods code.
    EXPECT_EQ(w->copiedId, F_DataModule->Q_Goods.fieldByName("id").asString());
    w->btnRPasteClick();
    EXPECT_TRUE(ui->modalShown.contains("TF_Spxxgl_Add"));
    // passFlag is shared state for the paste and must not outlast the add dialog.
    EXPECT_TRUE(passFlag.isEmpty());
    w->prepareListMenu();
    EXPECT_FALSE(w->btnRPaste->isEnabled());
}

// ---------------------------------------------------------------- modify

TEST_F(GoodsTools, ModifyFromTheListComesBackToTheSameGoodsSelected)
{
    sysParams.cs_pyjm = "0";
    auto* w = list();
    ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "C1"));
    QString seen;
    ui->onModal = [&](QWidget* d) {
        // Read while the dialog is open, because openFrom has to be empty again by the time the
        // click returns.
        seen = openFrom;
        auto* m = qobject_cast<TF_Spxxgl_Modi*>(d);
        m->g_name->setText(QStringLiteral("丙改"));
        m->saveValue();
        return m->result();
    };
    w->btnModi2Click();
    ui->onModal = nullptr;
    EXPECT_EQ(seen, "spxxgl_modi");
    EXPECT_TRUE(openFrom.isEmpty());
    // After the save the cursor must be back on C1 with the new name already in the dataset, and
    // the grid selection must be that same record.
    db::Dataset& q = F_DataModule->Q_Goods;
    EXPECT_EQ(q.fieldByName("g_sn").asString(), "C1");
    EXPECT_EQ(q.fieldByName("g_name").asString(), QStringLiteral("丙改"));
    EXPECT_EQ(w->cxGrid->selectedRecNos(), QList<int>{q.recNo()});
    EXPECT_EQ(w->DBTreeView->currentKey(), 2);   // the dialog leaves the tree on its second node
}

TEST_F(GoodsTools, ListOpensNoBatchToolWhileEmpty)
{
    auto* w = list(false);
    // The dataset is closed before its rows are deleted, and selectGoods then opens it on an empty
    // table.
    F_DataModule->Q_Goods.close();
    accountDb().exec("delete from jxc_goods");
    w->selectGoods();
    ASSERT_TRUE(F_DataModule->Q_Goods.isEmpty());
    // With no goods to work on, each of these handlers has to return before it opens a dialog or
    // shows a message, the single disable included.
    w->btnRPfjClick();
    w->btnRZdkcClick();
    w->btnRModiJmClick();
    w->btnRDeleLbClick();
    w->btnRModiLbClick();
    w->btnRForbidPlClick();
    w->btnRForbidClick(true);
    EXPECT_TRUE(ui->modalShown.isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
}

}  // namespace

#include "masterdata/namelist.h"

namespace {

// Runs when a screenshot folder is set and saves one picture for each tool window.
TEST_F(GoodsTools, Screenshots)
{
    if (shots().isEmpty())
        GTEST_SKIP() << "JXC_SHOTS not set";
    auto* w = list();
    select(w, {"A1", "B1"});
    struct Shot {
        const char* file;
        std::function<QWidget*()> prepare;
    };
    // Each entry activates its form without running it as a modal dialog. The forms that work on
    // selected rows get recNos first, and the class picker gets curGoodsSn, since FormActivate is
    // where they would read them.
    const Shot all[] = {
        {"goods_pfj", [] { auto* d = Forms::get<TF_Spxxgl_Pfj>(); d->FormActivate(); return static_cast<QWidget*>(d); }},
        {"goods_zdkc", [w] { auto* d = Forms::get<TF_Spxxgl_Zdkc>(); d->recNos = w->selectedRecNos(); d->FormActivate(); return static_cast<QWidget*>(d); }},
        {"goods_jmmodi", [] { auto* d = Forms::get<TF_Spxxgl_JmModi>(); d->FormActivate(); return static_cast<QWidget*>(d); }},
        {"goods_dele", [w] { auto* d = Forms::get<TF_Spxxgl_Dele>(); d->recNos = w->selectedRecNos(); d->FormActivate(); return static_cast<QWidget*>(d); }},
        {"goods_class_pick", [] { curGoodsSn = "2"; auto* d = Forms::get<TF_Spxxgl_Class>(); d->FormActivate(); return static_cast<QWidget*>(d); }},
        {"goods_dwgl", [] { auto* d = Forms::get<TF_Dwgl>(); d->FormActivate(); return static_cast<QWidget*>(d); }},
        {"goods_color", [] { auto* d = Forms::get<TF_Color>(); d->FormActivate(); return static_cast<QWidget*>(d); }},
        {"goods_hjxx", [] { auto* d = Forms::get<TF_HJxx>(); d->FormActivate(); return static_cast<QWidget*>(d); }},
        {"goods_dwgl_add", [] { auto* d = Forms::get<TF_Dwgl_Add>(); d->FormActivate(); return static_cast<QWidget*>(d); }},
    };
    for (const Shot& s : all) {
        QWidget* d = s.prepare();
        // Shown before the grab so that the layout is in place, and hidden afterwards so that the
        // windows do not pile up.
        d->show();
        EXPECT_TRUE(d->grab().save(shots() + "/" + s.file + ".png")) << s.file;
        d->hide();
    }
}

}  // namespace
