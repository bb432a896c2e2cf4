// Controls of the purchase windows beyond their buttons: right-click menus,
// prices and quantities typed into the grids, re-sorting the goods lists,
// the keys of the return window, the query supplier chooser.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/basket.h"
#include "coreui/docframe.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"
#include "platform/ui/forms.h"
#include "purchasefixture.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_add.h"
#include "purchasing/cgth_sele.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QLayout>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include "coreui/formats.h"

namespace {
// Drives the purchase windows through their widgets and handlers, then compares the dialogs shown,
// the SQL of the lists and the rows in the database. A test opens or activates a window, enters
// lines, types into a cell or triggers an action, and reads the outcome with num or from a
// dataset. Windows and dialogs share state through the data module and variables such as
// goodsAddFrom, which is set before a picker is activated. Answers to questions are queued before
// the step that asks them.
class PurchaseControls : public PurchaseFixture {
protected:
    // A null menu gives an empty list, the same as a menu without items, so callers can compare
    // either with an empty expectation.
    static QStringList captions(QMenu* m)
    {
        QStringList out;
        if (m)
            for (QAction* a : m->actions())
                out << a->text();
        return out;
    }
    // Types text into the cell of the first row and leaves it.
    static void typeInto(DataGrid* g, const QString& field, const QString& text)
    {
        // No editor comes back for a column that is not edited in place. The assertion leaves only
        // this helper, so the calling test goes on with its own checks.
        QLineEdit* e = beginCellEdit(g, 0, field);
        ASSERT_NE(e, nullptr) << field.toStdString();
        e->setText(text);
        // Setting the text alone does not finish an edit in Qt; the signal is raised by hand so
        // that the cell's value is taken without moving the focus.
        emit e->editingFinished();
    }
};

TEST_F(PurchaseControls, LettersTypedIntoANumberCellAreRefusedInChinese)
{
    TF_Cgjh* w = openReceiptWindow();
    entryLine(w, "G001", 10, 2);
    QTableView* v = w->entry->cxGridView->view();
    // The keys go to the view, which opens the editor on its current cell, so the quantity cell
    // has to be current first.
    v->setCurrentIndex(v->model()->index(0, w->entry->cxGridView->columnIndex("jh_sl")));
    QTest::keyClicks(v, "a");   // typing on the cell opens its edit
    // Item views create their editors as children of the viewport, which is where the line edit
    // has to be looked for.
    auto* e = v->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, "bc");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(ui->lastText(), "请输入有效的数字！");
    // The quantity entered by entryLine survives the refused text.
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 2);
}

// A number the book cannot keep is refused with the reason the number
// boxes give; text that is no number with the short request. The line
// keeps its figures either way.
TEST_F(PurchaseControls, ANumberCellSaysWhyItRefusesANumber)
{
    TF_Cgjh* w = openReceiptWindow();
    entryLine(w, "G001", 10, 2);
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    };
    // The range message needs text that reads as a number. Full-width digits with commas do, and
    // so does 1e400, although it is beyond a double; "nan" and "12元" do not and get the short
    // request.
    const Case cases[] = {
        {"jh_sl", "1e13", "“1e13”超出了帐套能保存的数值范围！"},
        {"jh_dj", "-9999999999999", "“-9999999999999”超出了帐套能保存的数值范围！"},
        {"jh_dj", "１,０００,０００,０００,０００", "“１,０００,０００,０００,０００”超出了帐套能保存的数值范围！"},
        {"jh_sl", "1e400", "“1e400”超出了帐套能保存的数值范围！"},
        {"jh_sl", "12元", "请输入有效的数字！"},
        {"jh_dj", "nan", "请输入有效的数字！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared each round because the whole list of messages is compared: one refusal must show
        // exactly one message.
        ui->clear();
        typeInto(w->entry->cxGridView, c.field, QString::fromUtf8(c.text));
        EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8(c.message)});
        // Price and quantity are both read whichever was typed into, so a refusal that disturbs
        // the other figure is noticed. The table holds one line, so no condition is needed.
        EXPECT_DOUBLE_EQ(num("select jh_dj from jxc_jhsp"), 10);
        EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 2);
    }
}

TEST_F(PurchaseControls, ADateAfterTodayIsKeptOnlyWhenMeant)
{
    TF_Cgjh* w = openReceiptWindow();
    const QDate today = Clock::today();
    const struct {
        // With No the date falls back to today, with Yes it stays three days ahead.
        Ui::Answer answer;
        QDate kept;
    } cases[] = {{Ui::No, today}, {Ui::Yes, today.addDays(3)}};
    for (const auto& c : cases) {
        w->dateCgCloseUp();
        // Both rounds start from today, so the date kept afterwards is the result of the answer.
        w->entry->dateCg->setDate(today);
        ui->clear();
        // Queued first because the question is asked while setDate is still running.
        ui->answers.enqueue(c.answer);
        w->entry->dateCg->setDate(today.addDays(3));
        EXPECT_TRUE(ui->saw(QStringLiteral("您选择的日期：%1，\r\n\r\n大于计算机的当前日期：%2，\r\n\r\n确认继续吗？")
                                .arg(today.addDays(3).toString("yyyy-MM-dd"), today.toString("yyyy-MM-dd"))))
            << ui->lastText().toStdString();
        EXPECT_EQ(w->entry->dateCg->date(), c.kept);
    }
    // today and before are never asked about
    w->dateCgCloseUp();
    ui->clear();
    w->entry->dateCg->setDate(today.addDays(-1));
    EXPECT_TRUE(ui->texts().isEmpty());
}

TEST_F(PurchaseControls, MenusOfBothWindowsCarryTheirItems)
{
    TF_Cgjh* r = openReceiptWindow();
    // The static cast checks nothing at run time, so the class name in the string and the type in
    // the cast must be changed together.
    auto* t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    t->FormActivate();
    struct Case {
        const char* what;
        QMenu* menu;
        QStringList items;
    } cases[] = {
        {"receipt entry", r->barPopupMenu, {"新增商品(&U)", "修改商品(&V)", "删除商品(&W)", "隐藏条码输入面板(&Z)"}},
        {"receipt pending heads", r->barPopupMenu2, {"单据审核(&W)", "查看单据(&X)", "删除单据(&Y)", "导出Excel表(&E)", "打印(&Z)"}},
        {"receipt pending lines", r->barPopupMenu3, {"增加商品(&X)", "修改商品(&Y)", "删除商品 (&Z)"}},
        {"receipt query", r->barPopupMenu4, {"查看单据(&Y)", "取消审核(&Z)"}},
        {"return entry", t->barPopupMenu, {"增加商品(&V)", "修改商品(&W)", "删除商品(&X)"}},
        {"return pending heads", t->barPopupMenu2, {"查看单据(&Y)", "审核单据(&Z)"}},
        {"return pending lines", t->barPopupMenu3, {}},
        {"return query", t->barPopupMenu4, {"查看单据(&Y)", "取消审核(&Z)"}},
    };
    for (const Case& c : cases) {
        // The menu's parent tells which window has to prepare it. A null menu is handed to the
        // receipt window, so prepareMenu has to accept null.
        TF_DocFrame* w = c.menu && c.menu->parent() == t ? static_cast<TF_DocFrame*>(t) : r;
        w->prepareMenu(c.menu);
        EXPECT_EQ(captions(c.menu), c.items) << c.what;
    }
}

TEST_F(PurchaseControls, EntryMenuFollowsTheLinesAndTheBarcodePanel)
{
    TF_Cgjh* w = openReceiptWindow();
    QAction* modi = TF_DocFrame::menuItem(w->barPopupMenu, "btnRModi");
    QAction* del = TF_DocFrame::menuItem(w->barPopupMenu, "btnRDel");
    QAction* tm = TF_DocFrame::menuItem(w->barPopupMenu, "btnRTm");
    // With no lines there is nothing to modify or delete, while adding stays possible.
    w->prepareMenu(w->barPopupMenu);
    EXPECT_FALSE(modi->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    EXPECT_TRUE(TF_DocFrame::menuItem(w->barPopupMenu, "btnRAdd")->isEnabled());

    tm->trigger();   // hides the panel shown at activation
    // Prepared again after each change, as the menu would be on its next opening; the caption must
    // now offer to show the panel.
    w->prepareMenu(w->barPopupMenu);
    EXPECT_FALSE(w->entry->RzPanel_Tm->isVisible());
    EXPECT_EQ(tm->text(), "显示条码输入面板(&Z)");

    entryLine(w, "G001", 10, 2);
    w->prepareMenu(w->barPopupMenu);
    EXPECT_TRUE(modi->isEnabled());
    // Deleting asks first, so the Yes must be waiting before the action is triggered.
    ui->answers.enqueue(Ui::Yes);
    del->trigger();
    EXPECT_TRUE(ui->saw("您确定要删除当前选中的商品吗！"));
    EXPECT_EQ(num("select count(*) from jxc_jhsp"), 0);
}

TEST_F(PurchaseControls, PendingMenusFollowRightsAndButtons)
{
    TF_Cgjh* w = openReceiptWindow();
    entryLine(w, "G001", 10, 2);
    // Answers the question raised by the save. The saved receipt then appears as the one pending
    // document on the second page.
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    w->pending->btn_Dele->setEnabled(false);   // as without right 17
    w->pending->btnDele->setEnabled(false);
    // The head menu follows btn_Dele and the line menu follows btnDele, two buttons with nearly
    // the same name.
    w->prepareMenu(w->barPopupMenu2);
    w->prepareMenu(w->barPopupMenu3);
    EXPECT_FALSE(TF_DocFrame::menuItem(w->barPopupMenu2, "btnRDel2")->isEnabled());
    EXPECT_FALSE(TF_DocFrame::menuItem(w->barPopupMenu3, "btnRDelSp")->isEnabled());
    // Modifying stays enabled, which shows that the menu is not switched off as a whole.
    EXPECT_TRUE(TF_DocFrame::menuItem(w->barPopupMenu3, "btnRModiSp")->isEnabled());
    // a disabled item does nothing even when triggered from code
    TF_DocFrame::menuItem(w->barPopupMenu2, "btnRDel2")->trigger();
    EXPECT_EQ(num("select count(*) from jxc_jhd"), 1);
}

TEST_F(PurchaseControls, PricesAndQuantitiesTypedIntoTheEntryGrid)
{
    TF_Cgjh* w = openReceiptWindow();
    struct Case {
        const char* field;
        const char* text;
        // Figures expected in the line afterwards. Each round starts at price 10 and quantity 2,
        // so a refused entry shows as 10, 2 and 20.
        double price, qty, amount;
    } cases[] = {
        {"jh_dj", "12.5", 12.5, 2, 25},
        {"jh_dj", "-5", 10, 2, 20},   // a negative price is refused
        {"jh_dj", "", 0, 2, 0},       // empty price becomes 0
        {"jh_sl", "3", 10, 3, 30},
        {"jh_sl", "0", 10, 2, 20},    // a quantity of nothing is refused
        {"jh_sl", "-2", 10, 2, 20},
    };
    for (const Case& c : cases) {
        // The queries below name no line, so the table must hold just the one entered for this
        // case.
        exec("delete from jxc_jhsp");
        entryLine(w, "G001", 10, 2);
        // Brings the totals up to the fresh line before the edit, so that the later check sees the
        // effect of the typing.
        w->updateBottomJe();
        typeInto(w->entry->cxGridView, c.field, c.text);
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        EXPECT_DOUBLE_EQ(num("select jh_dj from jxc_jhsp"), c.price);
        EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), c.qty);
        // The amount is worked out again from the two figures: 12.5 times 2 gives 25, and 10 times
        // 3 gives 30.
        EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp"), c.amount);
        EXPECT_DOUBLE_EQ(w->entry->tyfje->value(), c.amount);   // totals follow
    }
    // text that is no number: the handler's message, the line unchanged
    exec("delete from jxc_jhsp");
    entryLine(w, "G001", 10, 2);
    typeInto(w->entry->cxGridView, "jh_sl", "两个");
    EXPECT_TRUE(ui->saw("请输入有效的数字！"));
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 2);
    // other columns are not edited in place
    EXPECT_EQ(beginCellEdit(w->entry->cxGridView, 0, "g_name"), nullptr);
    // Size and layout are settled before the editor opens, so that it sits on its cell in the
    // picture.
    w->resize(1100, 680);
    w->layout()->activate();
    QLineEdit* open = beginCellEdit(w->entry->cxGridView, 0, "jh_sl");
    ASSERT_NE(open, nullptr);
    shot(w, "cgjh_entry_celledit");
    // Finishes the edit with the quantity the line already has, so no editor is left open and the
    // figures do not move.
    open->setText("2");
    emit open->editingFinished();
}

TEST_F(PurchaseControls, PendingLineTypedIntoUpdatesTheHeadAndKeepsTheLineSelected)
{
    TF_Cgjh* w = openReceiptWindow();
    entryLine(w, "G001", 10, 2);
    // The lines start at 20 each, 10 times 2 and 20 times 1, which makes a head total of 40.
    entryLine(w, "G002", 20, 1);
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    w->cxPage->setCurrentIndex(1);
    db::Dataset& lines = F_DataModule->Q_Shsp;
    ASSERT_EQ(lines.recordCount(), 2);
    // Row 1 is the second line, G002. Editing a row other than the first is what lets the last
    // check tell a kept selection from a reset one.
    QLineEdit* e = beginCellEdit(w->pending->cxGrid3View, 1, "jh_sl");
    ASSERT_NE(e, nullptr);
    e->setText("4");
    emit e->editingFinished();
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp where g_sn='G002'"), 80);
    // 20 for the untouched G001 plus the new 80 for G002. The head in the database must follow,
    // not only the figures on the screen.
    EXPECT_DOUBLE_EQ(num("select j_yfje from jxc_jhd"), 100);
    // The dataset's current row must still be the edited one after the update.
    EXPECT_EQ(lines.fieldByName("g_sn").asString(), "G002");
}

TEST_F(PurchaseControls, ReturnLinesAndBasketAreNotEditedInPlace)
{
    auto* t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    t->FormActivate();
    entryLine(t, "G001", 10, 2);
    EXPECT_EQ(beginCellEdit(t->entry->cxGridView, 0, "th_dj"), nullptr);
    // Tells the picker which window it serves and must be set before its FormActivate.
    goodsAddFrom = "cgth";
    auto* p = static_cast<TF_Cgth_Add*>(Forms::byClassName("TF_Cgth_Add"));
    p->FormActivate();
    p->appendBasketRow("G001", 10, 1);
    p->openBasket();
    // The same grid column takes typing in the receipt picker, as the next test shows, so being
    // read-only belongs to the return picker.
    EXPECT_EQ(beginCellEdit(p->cxGrid1View, 0, "ts_sl"), nullptr);
}

TEST_F(PurchaseControls, BasketCellsTypedIntoFollowTheSameRules)
{
    openReceiptWindow();
    goodsAddFrom = "cgjh";
    auto* p = static_cast<TF_Cgjh_Add*>(Forms::byClassName("TF_Cgjh_Add"));
    p->FormActivate();
    struct Case {
        const char* field;
        const char* text;
        double price, qty, amount;
        // The message expected for a refused entry. The four refused cases keep 10, 2 and 20.
        QString refusal;   // the row keeping its figures
    } cases[] = {
        {"ts_dj", "-5", 10, 2, 20, "单价不能为负数！"},
        {"ts_dj", "7.25", 7.25, 2, 14.5, ""},
        {"ts_sl", "0", 10, 2, 20, "数量必须大于0！"},
        {"ts_sl", "-2", 10, 2, 20, "数量必须大于0！"},
        {"ts_sl", "", 10, 2, 20, "数量必须大于0！"},
        {"ts_sl", "5", 10, 5, 50, ""},
    };
    for (const Case& c : cases) {
        // One basket row per case, since the figures are read back without a condition.
        exec("delete from jxc_tempspxf");
        p->appendBasketRow("G001", 10, 2);
        // The row is added first and the basket opened afterwards, so that the grid has the row to
        // edit.
        p->openBasket();
        ui->clear();
        typeInto(p->cxGrid1View, c.field, c.text);
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        // Compares the full list, so an accepted entry must show no message at all and a refused
        // one exactly its own.
        EXPECT_EQ(ui->texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_DOUBLE_EQ(num("select ts_dj from jxc_tempspxf"), c.price);
        EXPECT_DOUBLE_EQ(num("select ts_sl from jxc_tempspxf"), c.qty);
        EXPECT_DOUBLE_EQ(num("select ts_zje from jxc_tempspxf"), c.amount);
    }
}

TEST_F(PurchaseControls, PickerMenusAndDirectAdd)
{
    openReceiptWindow();
    goodsAddFrom = "cgjh";
    auto* p = static_cast<TF_Cgjh_Add*>(Forms::byClassName("TF_Cgjh_Add"));
    p->FormActivate();
    EXPECT_EQ(captions(p->barPopupMenu), QStringList{"加入选中商品(&Z)"});
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(captions(p->barPopupMenu2), (QStringList{"修改(&X)", "删除(&Y)", "删除全部(&Z)"}));
    p->sortGoods("g_name", false);
    shot(p, "cgjh_add");
    // cs_tmzdsc: the focused goods straight into the basket with the default quantity
    sysParams.cs_tmzdsc = "1";
    p->tsl->setValue(3);
    // AutoSelect takes the goods the dataset stands on, so the cursor is placed before the call.
    F_DataModule->Q_GoodsJh.first();
    p->AutoSelect();
    EXPECT_DOUBLE_EQ(num("select ts_sl from jxc_tempspxf"), 3);
    // A default quantity of 0 must be refused. The count of 1 below is the row from the first
    // call, so nothing was added.
    p->tsl->setValue(0);
    p->AutoSelect();
    EXPECT_TRUE(ui->saw("默认添加数量必须大于0！"));
    EXPECT_EQ(num("select count(*) from jxc_tempspxf"), 1);
    ui->answers.enqueue(Ui::Yes);
    p->btnRDelAll->trigger();
    EXPECT_TRUE(ui->saw("您确定要删除当前全部商品吗！"));
    EXPECT_EQ(num("select count(*) from jxc_tempspxf"), 0);
}

TEST_F(PurchaseControls, GoodsListsReSortInTheDatabase)
{
    // An ordering already in the statement is replaced; the next check covers a statement without
    // one, where it is appended.
    EXPECT_EQ(resortedSql("select * from jxc_goods where g_jy=0 order by g_cgpl desc", "g_name", true),
              "select * from jxc_goods where g_jy=0 order by g_name desc");
    EXPECT_EQ(resortedSql("select * from t", "a.g_sn", false), "select * from t order by a.g_sn");

    // Stocks of 5 and 9 put G001 first in ascending order, while the name and the descending
    // number put G002 first. A sort that did nothing could not satisfy all three cases.
    exec("update jxc_goods set g_kc=5 where g_sn='G001'");
    exec("update jxc_goods set g_kc=9 where g_sn='G002'");
    openReceiptWindow();
    goodsAddFrom = "cgjh";
    auto* p = static_cast<TF_Cgjh_Add*>(Forms::byClassName("TF_Cgjh_Add"));
    p->FormActivate();
    db::Dataset& q = F_DataModule->Q_GoodsJh;
    struct Case {
        const char* field;
        bool desc;
        const char* orderBy;
        const char* first;
    } cases[] = {
        {"g_name", false, " order by g_name", "G002"},   // 扳手 before 螺丝刀
        {"g_sn", true, " order by g_sn desc", "G002"},
        {"kc_sl", false, " order by g_kc", "G001"},      // stock sorts by the total stock
    };
    for (const Case& c : cases) {
        p->sortGoods(c.field, c.desc);
        // The statement's end shows that the database does the ordering, and the first row shows
        // that the changed query was run again.
        EXPECT_TRUE(q.sql().endsWith(c.orderBy)) << q.sql().toStdString();
        q.first();
        EXPECT_EQ(q.fieldByName("g_sn").asString(), c.first) << c.field;
    }
    // With the supplier box ticked the columns need the prefix a., and the stock column kc_sl
    // still maps to g_kc.
    p->chkGhs->setChecked(true);
    EXPECT_EQ(p->sortExpression("kc_sl"), "a.g_kc");
    EXPECT_EQ(p->sortExpression("g_name"), "a.g_name");

    auto* t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    t->FormActivate();
    goodsAddFrom = "cgth";
    auto* tp = static_cast<TF_Cgth_Add*>(Forms::byClassName("TF_Cgth_Add"));
    // The setting decides which table alias carries the stock: b for "1", d for "0". The name is
    // sorted through a in both.
    for (const char* kc : {"1", "0"}) {
        sysParams.cs_kc = kc;
        sysParams.cs_ct = "0";
        // Activated again after the settings change, so the list is set up for them before it is
        // sorted.
        tp->FormActivate();
        tp->sortGoods("kc_sl", true);
        // An active dataset shows that the sorted statement could be opened, which a check of its
        // text would not.
        EXPECT_TRUE(F_DataModule->Q_GoodsTh.active()) << kc;
        EXPECT_TRUE(F_DataModule->Q_GoodsTh.sql().endsWith(QString(kc) == "1" ? " order by b.kc_sl desc"
                                                                              : " order by d.kc_sl desc"));
        tp->sortGoods("g_name", false);
        EXPECT_TRUE(F_DataModule->Q_GoodsTh.sql().endsWith(" order by a.g_name"));
    }
}

TEST_F(PurchaseControls, SupplierGoodsAreThoseOfItsApprovedReceipts)
{
    // G001 approved from 100001 into warehouse W1; G002 approved from 100001
    // into W2 and pending into W1; G003 approved from another supplier
    exec("insert into jxc_goods (g_sn,g_name,g_sptm,dw_name,g_jj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy) values "
         "('G003','钳子','6903','把',30,0,0,0,0,0)");
    // Status 1 is approved and 0 pending. CJ3 is the trap: it would bring G002 into W1 if pending
    // receipts counted. CJ4 does the same for another supplier's goods.
    const struct {
        const char *number, *supplier, *warehouse, *goods;
        int status;
    } receipts[] = {{"CJ1", "100001", "W1", "G001", 1}, {"CJ2", "100001", "W2", "G002", 1},
                    {"CJ3", "100001", "W1", "G002", 0}, {"CJ4", "100009", "W1", "G003", 1}};
    for (const auto& r : receipts) {
        // The call with three texts fills %1 to %3 in one step, and the following one puts the
        // status into %4.
        exec(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,a_name,j_status,j_jsfs,"
                            "j_yhje) values ('%1','%2','%3','2026-03-15',0,0,'100001','admin',%4,1,0)")
                 .arg(r.number, r.supplier, r.warehouse)
                 .arg(r.status));
        exec(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name) values ('%1','%2',1,1,1,'admin')")
                 .arg(r.number, r.goods));
    }
    // Every goods gets stock 1 in both warehouses, so stock cannot explain a difference between
    // the lists; only the receipts can.
    for (const char* w : {"W1", "W2"})
        for (const char* g : {"G001", "G002", "G003"})
            exec(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl) values ('%1','%2',1)").arg(g, w));
    openReceiptWindow();
    goodsAddFrom = "cgjh";
    auto* p = static_cast<TF_Cgjh_Add*>(Forms::byClassName("TF_Cgjh_Add"));
    p->FormActivate();
    const struct {
        bool warehouse;
        const char* ck;
        QStringList listed;
    } cases[] = {{false, "W1", {"G001", "G002"}}, {true, "W1", {"G001"}}, {true, "W2", {"G002"}}};
    // Without the warehouse box both approved goods are listed. With it, W1 leaves G001, since
    // G002 is only pending there, and W2 leaves G002.
    for (const auto& c : cases) {
        // Supplier, warehouse and warehouse box are set before the click, because the click is
        // what loads the list.
        p->addGhsSn = QStringLiteral("100001");
        p->addCkSn = QString::fromLatin1(c.ck);
        p->chkCk->setChecked(c.warehouse);
        // Unticked first so that the click always ticks it; the previous round left it ticked.
        // setChecked does not emit clicked, so only click acts like the user.
        p->chkGhs->setChecked(false);
        p->chkGhs->click();
        db::Dataset* q = p->activeGoods();
        QStringList listed;
        for (q->first(); !q->eof(); q->next())
            listed << q->fieldByName("g_sn").asString();
        // The order of the list is not under test here, so both sides are compared sorted.
        listed.sort();
        EXPECT_EQ(listed, c.listed) << c.warehouse << c.ck;
        // The footer has to count the filtered goods, not the whole goods table.
        EXPECT_EQ(p->activeGrid()->footerText("g_sn"), QStringLiteral("记录数：%1").arg(c.listed.size()));
    }
}

TEST_F(PurchaseControls, ReturnWindowKeys)
{
    auto* t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    t->FormActivate();
    // Forgets dialogs shown during activation, so the emptiness check below speaks of F2 alone.
    ui->modalShown.clear();
    // F2 on the entry page searches the query page, it opens no picker
    EXPECT_TRUE(t->FormKeyDown(Qt::Key_F2));
    EXPECT_TRUE(ui->modalShown.isEmpty());
    EXPECT_TRUE(F_DataModule->Q_Thd.active());
    // F5 saves even while the supplier finder shows
    t->btnSeleGhsClick();
    // Without a visible finder the F5 and Esc checks would prove nothing, so the test stops here.
    ASSERT_FALSE(t->entry->partyFinder->isHidden());
    t->FormKeyDown(Qt::Key_F5);
    // The refusal of an empty document is the proof that F5 reached the save.
    EXPECT_TRUE(ui->saw("单据中没有业务发生，不能保存！"));
    // Esc hides the finder first
    t->FormKeyDown(Qt::Key_Escape);
    EXPECT_TRUE(t->entry->partyFinder->isHidden());
}

TEST_F(PurchaseControls, ReturnLineDialogAsksForTheReturnPrice)
{
    auto* t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    t->FormActivate();
    auto* d = static_cast<TF_Cgth_Sele*>(Forms::byClassName("TF_Cgth_Sele"));
    goodsAddFrom = "cgth";
    // The mode and the goods number are shared variables and must be in place before FormActivate
    // sets up the dialog.
    editMode = "cgth_add";
    curGoodsSn = "G001";
    d->FormActivate();
    EXPECT_EQ(d->lprice->text(), "退货单价：");
    EXPECT_TRUE(d->lscjj->isHidden());
    shot(d, "cgth_sele");
    // Put back so that a later test does not begin with a return line still being added.
    editMode.clear();
    curGoodsSn.clear();
}

TEST_F(PurchaseControls, QuerySupplierChooserFillsTheBoxAndSearches)
{
    // A second supplier, so that the choice by name further down has a row of its own to find.
    exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_forbid,ghs_default,ghs_lwje) values ('100002','电料行','DLH',0,0,0)");
    TF_Cgjh* w = openReceiptWindow();
    w->cxPage->setCurrentIndex(2);
    w->query->btnGhsSele->click();
    ASSERT_NE(w->partyChooser, nullptr);
    EXPECT_FALSE(w->partyChooser->isHidden());
    w->partyChooser->allBox->click();
    EXPECT_EQ(w->query->tGhsname3->text(), "全部供货商");
    EXPECT_TRUE(w->partyChooser->isHidden());
    // "%%" as a LIKE pattern matches every name, so the words for all suppliers shown in the box
    // are not themselves searched for.
    EXPECT_TRUE(F_DataModule->Q_GhsDJ.params().named.value("s").toString() == "%%");

    w->resize(1100, 680);
    w->layout()->activate();
    w->query->tGhsname3->setText("电料");
    // Called directly because setText, unlike typing, does not emit textEdited.
    w->chooserTyped(w->query->tGhsname3);
    shot(w, "cgjh_query_chooser");
    EXPECT_FALSE(w->partyChooser->isHidden());
    db::Dataset& list = F_DataModule->Q_Ghsxx;
    // The chooser takes the dataset's current row, so moving the cursor here stands for picking
    // the supplier in the list.
    ASSERT_TRUE(list.locate("ghs_sn", QString("100002")));
    w->FormKeyDown(Qt::Key_F5);   // takes the chooser's row, saves nothing
    EXPECT_EQ(w->query->tGhsname3->text(), "电料行");
    EXPECT_TRUE(w->partyChooser->isHidden());
    // This message would mean that F5 had gone on to the save, as it does in the return window
    // while its finder shows.
    EXPECT_FALSE(ui->saw("单据中没有业务发生，不能保存！"));
    // the return window has no chooser
    auto* t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    // The chooser is not created at all in the return window, so code using the pointer must allow
    // for null; the button exists but is hidden.
    EXPECT_EQ(t->partyChooser, nullptr);
    EXPECT_TRUE(t->query->btnGhsSele->isHidden());
}
}  // namespace
