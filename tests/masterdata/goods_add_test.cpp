/*
 * Exercises the dialog that adds goods, from opening it and choosing a class to saving, and checks
 * the goods, stock, ledger and kit tables afterwards. Choosing the class proposes a code;
 * saveValue checks the fields, writes the rows, then clears the dialog and proposes the next code,
 * so a test that needs the saved code reads it before saving. Kit rows live under a provisional
 * key until the save moves them to the goods code. The globals goodsAddFrom, selectFlag and
 * passFlag tell the dialog who opened it or what to copy, and are read when it is activated.
 */
#include "goods_support.h"
#include "core/rights.h"
#include "coreui/formats.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "support/clerkkeys.h"
#include "support/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using GoodsAdd = GoodsFixture;

TEST_F(GoodsAdd, OpeningStockReachesGoodsStockAndLedgerInOneSave)
{
    auto* w = openGoodsAdd();
    chooseDefaultClass(w);
    EXPECT_EQ(w->g_sn->text(), "20000001");
    w->g_name->setText(QStringLiteral("测试商品"));
    w->g_kc->setValue(10);
    w->g_pjjj->setValue(5);
    // The opening amount follows from the two fields without a save: 10 pieces at 5 give 50.
    EXPECT_DOUBLE_EQ(w->tcbze->value(), 50);
    w->saveValue();
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();

    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='20000001'"), 10);
    EXPECT_DOUBLE_EQ(num("select g_jj from jxc_goods where g_sn='20000001'"), 5);   // filled from the average
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='20000001'"), 5);
    EXPECT_EQ(text("select g_jm from jxc_goods where g_sn='20000001'"), "CSSP");
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='20000001' and ck_sn='100001'"), 10);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='20000001'"), 5);
    // Opening stock enters the ledger as a "qc" row that carries quantity, amount and average, so
    // the figures here must agree with the goods row and the stock row written by the same save.
    EXPECT_EQ(text("select gl_flag from jxc_goodslist where g_sn='20000001'"), "qc");
    EXPECT_EQ(text("select gl_kdrq from jxc_goodslist where g_sn='20000001'"), "2021-01-01");
    EXPECT_DOUBLE_EQ(num("select gl_zje from jxc_goodslist where g_sn='20000001'"), 50);
    EXPECT_DOUBLE_EQ(num("select gl_kc from jxc_goodslist where g_sn='20000001'"), 10);
    EXPECT_DOUBLE_EQ(num("select gl_pjjj from jxc_goodslist where g_sn='20000001'"), 5);
    EXPECT_EQ(text("select ghs_name from jxc_goodslist where g_sn='20000001'"), QStringLiteral("期初建账"));
    EXPECT_EQ(text("select ck_name from jxc_goodslist where g_sn='20000001'"), QStringLiteral("主仓库"));
    // The dialog stays open, cleared, with the next code of the class proposed.
    EXPECT_EQ(w->g_name->text(), "");
    EXPECT_EQ(w->g_sn->text(), "20000002");
    w->FormClose();

    auto* list = Forms::get<TF_Spxxgl>();
    list->show();
    list->FormActivate();
    QApplication::processEvents();
    ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "20000001"));
    // The footer under the name column counts rows, while the one under g_kc adds up quantities.
    // The expected sum is built with the same format the grid uses, so it follows the quantity
    // decimals in force.
    EXPECT_EQ(list->cxGrid->footerText("g_name"), "1");
    EXPECT_EQ(list->cxGrid->footerText("g_kc"), formatFloat(summaryFormat(qtyDecimals), 10));
    if (!shots().isEmpty()) {
        list->resize(1150, 600);
        QApplication::processEvents();
        EXPECT_TRUE(list->grab().save(shots() + "/goods_list.png"));
    }
    list->hide();
}

TEST_F(GoodsAdd, PricesFollowTheSaveRules)
{
    struct Case {
        // A zero price is filled from the other one: 0 and 5 give 5 and 5, 4 and 0 give 4 and 4.
        // Two given prices are both kept. Rounding to two decimals applies as well: 2.345 is
        // stored as 2.35 in both columns.
        double jj, pjjj, wantJj, wantPjjj;
    } cases[] = {{0, 5, 5, 5}, {4, 5, 4, 5}, {4, 0, 4, 4}, {0, 2.345, 2.35, 2.35}};
    int n = 0;
    for (const Case& c : cases) {
        auto* w = openGoodsAdd();
        chooseDefaultClass(w);
        // Taken before the save, because saving replaces the field with the next proposed code.
        const QString code = w->g_sn->text();
        w->g_name->setText("P" + QString::number(++n));
        w->g_jj->setValue(c.jj);
        w->g_pjjj->setValue(c.pjjj);
        w->saveValue();
        EXPECT_DOUBLE_EQ(num("select g_jj from jxc_goods where g_sn=:c", {{"c", code}}), c.wantJj) << n;
        EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn=:c", {{"c", code}}), c.wantPjjj) << n;
        // The stock row's cost takes the purchase price and the ledger the average. The second
        // case tells them apart: 4 here, 5 in the ledger.
        EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn=:c", {{"c", code}}), c.wantJj) << n;
        EXPECT_DOUBLE_EQ(num("select gl_pjjj from jxc_goodslist where g_sn=:c", {{"c", code}}), c.wantPjjj) << n;
        EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn=:c", {{"c", code}}), 0) << n;
        w->FormClose();
    }
}

// The checks run in a fixed order: class, code, name, duplicate code, then the questions about
// barcode and name. Each step mends only what was last complained about, so the next save reaches
// the following check.
TEST_F(GoodsAdd, BadInputIsRefusedAndNothingIsStored)
{
    addGoods("20000001", QStringLiteral("已有"), "690001");
    auto* w = openGoodsAdd();
    const int before = count("select count(*) from jxc_goods");
    w->saveValue();
    EXPECT_EQ(ui->lastText(), QStringLiteral("类别名称必须填写！"));
    chooseDefaultClass(w);
    // Choosing the class has just filled the code, so it has to be emptied again to reach this
    // refusal.
    w->g_sn->clear();
    w->saveValue();
    EXPECT_EQ(ui->lastText(), QStringLiteral("商品编号必须填写！"));
    w->g_sn->setText("20000001");
    w->saveValue();
    EXPECT_EQ(ui->lastText(), QStringLiteral("商品名称必须填写！"));
    // The name is a duplicate too, yet the code is reported, which shows that a taken code is
    // refused before any question is asked.
    w->g_name->setText(QStringLiteral("已有"));
    w->saveValue();
    EXPECT_EQ(ui->lastText(), QStringLiteral("商品编号已经存在，请重新输入！"));
    w->g_sn->setText("X'; drop table jxc_goods;--");
    w->g_sptm->setText("690001");
    // The answer has to be queued before the save, since the question is asked and answered inside
    // that call. No abandons the save.
    ui->answers.enqueue(Ui::No);
    w->saveValue();
    EXPECT_EQ(ui->lastText(), QStringLiteral("商品条码已经存在，确认输入吗？"));
    w->g_sptm->clear();
    // With this box ticked a duplicate name raises a question. Further down it is unticked, and
    // the same name is then saved without one.
    w->chkAlert->setChecked(true);
    ui->answers.enqueue(Ui::No);
    w->saveValue();
    EXPECT_EQ(ui->lastText(), QStringLiteral("商品名称已经存在，确认输入吗？"));
    EXPECT_EQ(count("select count(*) from jxc_goods"), before);
    EXPECT_EQ(count("select count(*) from jxc_goodslist"), 0);
    // The quoted code is stored as typed once accepted.
    w->chkAlert->setChecked(false);
    w->saveValue();
    // The code contains a quote, so it is passed as a bound parameter here and not pasted into the
    // statement.
    EXPECT_EQ(count("select count(*) from jxc_goods where g_sn=:c", {{"c", "X'; drop table jxc_goods;--"}}), 1);
    w->FormClose();
}

TEST_F(GoodsAdd, KitRowsFollowTheSaveAndStayPerOperator)
{
    addGoods("C1", QStringLiteral("配料一"));
    auto* w = openGoodsAdd();
    chooseDefaultClass(w);
    const QString code = w->g_sn->text();
    // Another operator's provisional rows under his own key.
    accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values ('-1bob','C1',1,'bob')");
    // Inserted straight into the table under the dialog's own provisional key, so the dialog has
    // to reload its kit with reopenKit before it knows of the row.
    accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (:k,'C1',2,'admin')",
                     db::Params{{{"k", w->kitKey()}}, {}});
    w->reopenKit();
    w->g_name->setText(QStringLiteral("套件"));
    w->chkTssp->setChecked(true);
    w->saveValue();
    EXPECT_DOUBLE_EQ(num("select pl_sl from jxc_plxx where g_sn=:c", {{"c", code}}), 2);
    // The save may move only the rows under this dialog's key; bob's row also starts with -1 and
    // must stay where it is.
    EXPECT_EQ(count("select count(*) from jxc_plxx where g_sn='-1bob'"), 1);
    EXPECT_NE(num("select g_tssp from jxc_goods where g_sn=:c", {{"c", code}}), 0);
    w->FormClose();
}

// With the component picker open, F5 takes the picked goods and Esc leaves
// the picker, as its buttons say; neither saves nor closes the dialog and
// what was typed stays. Without it Esc closes the dialog.
TEST_F(GoodsAdd, ThePickersKeysActOnThePicker)
{
    addGoods("C1", QStringLiteral("配料一"));
    auto* w = openGoodsAdd();
    clerk::showActive(w);
    w->g_name->setFocus();
    typeText(w->g_name, QStringLiteral("新套件"));
    w->chkTssp->setChecked(true);
    QStringList modal;
    // Records the class of any modal window and rejects it at once, so F5 can be seen to open the
    // quantity or selection step without adding anything to the kit.
    ui->onModal = [&](QWidget* m) {
        modal << QString::fromLatin1(m->metaObject()->className());
        return int(QDialog::Rejected);
    };
    struct Case {
        const char* how;
        Qt::Key key;
        QStringList opened;   // what the key opened
    } cases[] = {{"F5 in the list", Qt::Key_F5, {"TF_Spxxgl_Sele"}}, {"Esc in the list", Qt::Key_Escape, {}},
                 {"Esc while typing", Qt::Key_Escape, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        modal.clear();
        QWidget* at = w->cxGridGoods->view();
        // The label is more than a trace text: its ending decides whether the picker is opened by
        // typing in the code box or by the button, so renaming a case can change what it does.
        if (QString::fromUtf8(c.how).endsWith(QStringLiteral("typing"))) {
            w->tspbh->setFocus();
            QTest::keyClicks(w->tspbh, "C");
            at = w->tspbh;
        } else {
            w->btnAddOld->click();
            at->setFocus();
        }
        ASSERT_TRUE(w->pickerPanel->isVisible());
        QTest::keyClick(at, c.key);
        EXPECT_FALSE(w->pickerPanel->isVisible());
        EXPECT_EQ(modal, c.opened);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
        EXPECT_EQ(w->g_name->text(), QStringLiteral("新套件"));
    }
    // With the picker closed, the same key now reaches the dialog itself.
    QTest::keyClick(w->g_name, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    w->FormClose();
}

// A code typed into the kit's 商品编号 box before 添加 was ever pressed
// opens the picker on the goods it matches, the first key already: not on
// an empty list, nor on the list another window left in the picker's query,
// nor offering a component the kit holds.
TEST_F(GoodsAdd, TypingTheKitsCodeFirstOpensThePickerOnTheMatches)
{
    addGoods("C1", QStringLiteral("配料一"));
    addGoods("C2", QStringLiteral("配料二"));
    addGoods("D1", QStringLiteral("包装盒"));
    struct Case {
        const char* what;
        const char* before;   // the picker's query as another window left it
        bool c1InKit;
        const char* typed;
        QStringList offered;
    } cases[] = {
        {"nothing loaded", nullptr, false, "C", {"C1", "C2"}},
        {"a code in full", nullptr, false, "C2", {"C2"}},
        {"another window's list", "select * from jxc_goods where g_sn='D1'", false, "C", {"C1", "C2"}},
        {"a component the kit holds", nullptr, true, "C", {"C2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The picker's query is shared and outlives the dialog, so it is closed to keep one case's
        // list out of the next.
        F_DataModule->Q_Goods1.close();
        auto* w = openGoodsAdd();
        // Loaded after the dialog was opened, so the stale list is still there when the first key
        // is typed.
        if (c.before)
            openQuery(F_DataModule->Q_Goods1, QString::fromUtf8(c.before));
        if (c.c1InKit) {
            accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (:k,'C1',1,'admin')",
                             db::Params{{{"k", w->kitKey()}}, {}});
            w->reopenKit();
        }
        clerk::showActive(w);
        w->chkTssp->click();
        ASSERT_TRUE(w->tspbh->isVisible());
        w->tspbh->setFocus(Qt::TabFocusReason);
        // The first character is sent alone because the picker must already open on it. The rest
        // follows through the focused widget: "C2" sends C, then 2, while "C" has nothing left to
        // send.
        QTest::keyClick(w->tspbh, c.typed[0]);
        ASSERT_TRUE(w->pickerPanel->isVisible());
        clerk::type(QString::fromLatin1(c.typed + 1));
        QStringList offered;
        const QAbstractItemModel* m = w->cxGridGoods->view()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            offered << m->index(row, 0).data().toString();
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(QApplication::focusWidget(), w->tspbh) << "the typing goes on in the box";
        // The dialog is closed without a save, so a provisional component row would otherwise
        // carry over to the next case.
        accountDb().exec("delete from jxc_plxx");
        w->FormClose();
    }
}

TEST_F(GoodsAdd, PurchaseWindowGetsTheNewCodeBackAndNoOpeningQuantity)
{
    sysParams.cs_pyjm = "0";
    goodsAddFrom = "cgjh";
    // This global works in both directions: it holds the caller's kind on the way in and is
    // replaced by the new goods code once the save succeeds.
    selectFlag = "cgjh";
    auto* w = Forms::get<TF_Spxxgl_Add>();
    w->FormActivate();
    EXPECT_TRUE(w->g_kc->isHidden());
    chooseDefaultClass(w);
    const QString code = w->g_sn->text();
    w->g_name->setText(QStringLiteral("进货新品"));
    // Set from code although the field is hidden, to show that the quantity is ignored for this
    // caller. The goods row stores 0, but one ledger row is still written.
    w->g_kc->setValue(7);
    w->saveValue();
    EXPECT_EQ(selectFlag, code);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn=:c", {{"c", code}}), 0);
    EXPECT_EQ(count("select count(*) from jxc_goodslist where g_sn=:c", {{"c", code}}), 1);
    w->FormClose();
}

TEST_F(GoodsAdd, PasteFillsFromTheCopiedGoods)
{
    addGoods("20000001", QStringLiteral("样品"));
    const QString id = text("select id from jxc_goods where g_sn='20000001'");
    // Carries the id of the goods to copy, not its code. It is needed only while the dialog opens
    // and is cleared right after, so a later opening does not paste again.
    passFlag = id;
    auto* w = openGoodsAdd();
    passFlag.clear();
    EXPECT_EQ(w->g_name->text(), QStringLiteral("样品"));
    // The code is the one field here that is not copied: 20000001 is taken, so the next one is
    // proposed.
    EXPECT_EQ(w->g_sn->text(), "20000002");
    EXPECT_EQ(w->ComDw->currentText(), QStringLiteral("台"));
    w->FormClose();
}

TEST_F(GoodsAdd, ScanFieldFillsFiveParts)
{
    auto* w = openGoodsAdd();
    // The parts are split at full-width commas. The first is not used, the second and third become
    // name and specification, and the last two are joined by a space as the manufacturer.
    w->tewm->setText(QStringLiteral("x，可乐，500ml，某厂，电话"));
    w->tewmKeyDown();
    EXPECT_EQ(w->g_name->text(), QStringLiteral("可乐"));
    EXPECT_EQ(w->gg_name->text(), QStringLiteral("500ml"));
    EXPECT_EQ(w->g_sccs->text(), QStringLiteral("某厂 电话"));
    // Plain commas do not separate parts, so this text stays in the field unchanged.
    w->tewm->setText(QStringLiteral("a,b,c,d,e"));
    w->tewmKeyDown();
    EXPECT_EQ(w->tewm->text(), "a,b,c,d,e");
    w->FormClose();
}

TEST_F(GoodsAdd, Screenshot)
{
    if (shots().isEmpty())
        GTEST_SKIP() << "JXC_SHOTS not set";
    auto* w = openGoodsAdd();
    chooseDefaultClass(w);
    w->g_name->setText(QStringLiteral("矿泉水"));
    w->gg_name->setText("550ml");
    w->g_kc->setValue(10);
    w->g_pjjj->setValue(5);
    w->g_sj->setValue(8);
    w->show();
    // Lets pending layout and paint events run, so the picture shows the finished window.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(shots() + "/goods_add.png"));
    w->hide();
    w->FormClose();
}

}  // namespace
