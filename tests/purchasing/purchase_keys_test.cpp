// The purchase windows at the keyboard, keys and clicks sent as a clerk
// sends them: the line dialog and the approval dialog save what
// was typed just before F5, Enter moves through their fields and approves
// nothing; the barcode panel takes scan after scan; a grid cell closed with
// Enter or Tab is taken and leaves the panel; the picker's footer counts
// what its search shows; 全部取消 follows the un-approval right; amounts in
// labels carry the money format.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/basket.h"
#include "coreui/docframe.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/windowkeys.h"
#include "purchasefixture.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgjh_sele.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_check.h"
#include "support/clerkkeys.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

class PurchaseKeys : public PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        sysParams.cs_possk = "1";   // the remark shows
    }
    void TearDown() override
    {
        ui->onModal = nullptr;
        PurchaseFixture::TearDown();
    }
    // The cell of the grid's row (0-based) and field, clicked as a clerk
    // clicks it.
    static void clickCell(DataGrid* g, int row, const QString& field)
    {
        QTableView* v = g->view();
        const QModelIndex i = v->model()->index(row, g->columnIndex(field));
        ASSERT_TRUE(i.isValid());
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(i).center());
    }
    static TF_Cgjh* shownReceiptWindow()
    {
        TF_Cgjh* w = openReceiptWindow();
        clerk::showDocWindow(w);
        return w;
    }
};

TEST_F(PurchaseKeys, LineDialogSavesTheQuantityTypedJustBeforeF5)
{
    TF_Cgjh* w = shownReceiptWindow();
    entryLine(w, "G001", 10, 24);
    bool seen = false;
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_Cgjh_Sele*>(m);
        if (!d)
            return 0;
        seen = true;
        clerk::showActive(d);
        // it opens on the quantity, selected: typing replaces it
        EXPECT_EQ(QApplication::focusWidget(), d->tsl);
        EXPECT_EQ(d->tsl->selectedText(), "24.00");
        clerk::type(QStringLiteral("10"));
        clerk::press(Qt::Key_F5);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    };
    w->btnModiClick();
    ASSERT_TRUE(seen);
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 10);
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp"), 100);
}

// Amounts not rounded to whole units are still stored to the money
// decimals, as shown: 8.73 x 1.99 is 17.37, not 17.3727.
TEST_F(PurchaseKeys, LineDialogStoresTheAmountAsShown)
{
    sysParams.cs_zjews = "0";
    TF_Cgjh* w = shownReceiptWindow();
    entryLine(w, "G001", 10, 24);
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_Cgjh_Sele*>(m);
        if (!d)
            return 0;
        clerk::showActive(d);
        clerk::type(QStringLiteral("1.99"));
        clerk::press(Qt::Key_Return);
        clerk::type(QStringLiteral("8.73"));
        clerk::press(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(d->tzje->value(), 17.37);   // the amount field has the focus: plain text
        clerk::press(Qt::Key_F5);
        return d->result();
    };
    w->btnModiClick();
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp"), 17.37);
    w->updateBottomJe();
    EXPECT_DOUBLE_EQ(w->entry->tyfje->value(), 17.37);
}

// A total typed into the line dialog works back the price and is what the
// line is written with; a double-click on an
// earlier receipt takes its price and quantity, and a typed total no longer
// moves the price taken.
TEST_F(PurchaseKeys, LineDialogWorksBackATypedTotalAndTakesAnEarlierReceiptOnDoubleClick)
{
    const QString earlier = savedPending("CJ", "CJ26031000001", "2026-03-10", {line("G001", 7.5, 4)}, 0);
    ASSERT_TRUE(docs::approve(dockinds::byKey("CJ"), docs::Doc{earlier, 0}, {}, [](const QString&) { return true; })
                    .ok());
    TF_Cgjh* w = shownReceiptWindow();
    entryLine(w, "G001", 10, 3);
    const struct {
        const char* what;
        bool taken;   // the earlier receipt double-clicked first
        const char* total;
        double price, qty, amount;
    } cases[] = {{"total typed", false, "10", 3.33, 3, 10}, {"earlier receipt taken", true, "40", 7.5, 4, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clerk::inDialog<TF_Cgjh_Sele>(*ui, [&] { w->btnModiClick(); }, [&](TF_Cgjh_Sele* d) {
            if (c.taken) {
                QTableView* v = d->cxGridView->view();
                ASSERT_EQ(v->model()->rowCount(), 1);
                clerk::doubleClick(v, 0, d->cxGridView->columnIndex("jh_dj"));
                EXPECT_DOUBLE_EQ(d->tgpjjj->value(), 7.5);
                EXPECT_DOUBLE_EQ(d->tsl->value(), 4);
            }
            d->tzje->setFocus(Qt::TabFocusReason);
            clerk::type(QString::fromUtf8(c.total));
            clerk::press(Qt::Key_Tab);
            EXPECT_DOUBLE_EQ(d->tzje->value(), c.amount);
            clerk::press(Qt::Key_F5);
        }), 1);
        EXPECT_DOUBLE_EQ(num("select jh_dj from jxc_jhsp where gl_djh<>'" + earlier + "'"), c.price);
        EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp where gl_djh<>'" + earlier + "'"), c.qty);
        EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp where gl_djh<>'" + earlier + "'"), c.amount);
    }
}

// The line dialog keeps what the clerk typed or refuses it with the
// reason, and then writes nothing: a price or quantity that is no number or
// beyond the book (refused in its field, which keeps the text selected and
// the focus), a quantity below zero, and figures whose amount the book
// cannot keep. The line stays as it was.
TEST_F(PurchaseKeys, LineDialogRefusesWhatTheBookCannotKeepAndWritesNothing)
{
    struct Case {
        const char* qty;
        const char* price;
        const char* confirm;   // "F5" or "click" on 确定
        QString refusal;
        const char* keptIn;    // the field keeping the refused text: "tsl", "tgpjjj", or none
    };
    const QString range = QStringLiteral("超出了帐套能保存的数值范围！");
    const Case cases[] = {
        {"2", "abc", "F5", "“abc”不是有效的数字！", "tgpjjj"},
        {"2", "abc", "click", "“abc”不是有效的数字！", "tgpjjj"},
        {"2", "1e20", "F5", "“1e20”" + range, "tgpjjj"},
        {"abc", "12", "F5", "“abc”不是有效的数字！", "tsl"},
        {"99999999999999", "12", "F5", "“99999999999999”" + range, "tsl"},
        {"-3", "8.5", "F5", "数量必须大于0！", "tsl"},
        {"99999999999", "99999999", "F5", "商品“G001”的金额“9999999899900000000”" + range, nullptr},
    };
    TF_Cgjh* w = shownReceiptWindow();
    entryLine(w, "G001", 10, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " × " + c.price + " " + c.confirm);
        ui->clear();
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<TF_Cgjh_Sele*>(m);
            if (!d)
                return 0;
            clerk::showActive(d);
            clerk::type(QString::fromLatin1(c.qty));
            clerk::press(Qt::Key_Return);
            if (ui->messages.isEmpty()) {
                clerk::type(QString::fromLatin1(c.price));
                if (QLatin1String(c.confirm) == QLatin1String("click"))
                    clerk::click(d->btnOK);
                else
                    clerk::press(Qt::Key_F5);
                QApplication::processEvents();
            }
            EXPECT_EQ(ui->texts(), QStringList{c.refusal});
            EXPECT_TRUE(d->isVisible());
            if (c.keptIn) {
                auto* kept = d->findChild<CurrencyEdit*>(QLatin1String(c.keptIn));
                const QString typed = QString::fromLatin1(kept == d->tsl ? c.qty : c.price);
                EXPECT_EQ(QApplication::focusWidget(), kept);
                EXPECT_EQ(kept->text(), typed);
                EXPECT_EQ(kept->selectedText(), typed);
            }
            clerk::shot(d, QStringLiteral("refused_line_%1").arg(&c - cases));
            d->reject();
            return d->result();
        };
        w->btnModiClick();
        EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 24);
        EXPECT_DOUBLE_EQ(num("select jh_dj from jxc_jhsp"), 10);
        EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp"), 240);
        EXPECT_EQ(num("select count(*) from jxc_jhsp"), 1);
    }
}

TEST_F(PurchaseKeys, LineDialogEnterGoesQuantityPriceAmountRemarkAndSavesNothing)
{
    TF_Cgjh* w = shownReceiptWindow();
    entryLine(w, "G001", 10, 24);
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_Cgjh_Sele*>(m);
        if (!d)
            return 0;
        clerk::showActive(d);
        clerk::shot(d, "keys_line_dialog");
        clerk::screenShot("keys_screen_line_dialog");
        EXPECT_EQ(QApplication::focusWidget(), d->tsl);
        clerk::type(QStringLiteral("10"));
        clerk::press(Qt::Key_Return);
        // from the quantity to the price, not past it
        EXPECT_EQ(QApplication::focusWidget(), d->tgpjjj);
        EXPECT_EQ(d->tgpjjj->selectedText(), "10.00");
        EXPECT_EQ(d->tzje->text(), "￥100.00");   // the quantity was taken
        clerk::type(QStringLiteral("12"));
        clerk::press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d->tzje);
        EXPECT_DOUBLE_EQ(d->tzje->value(), 120);
        clerk::press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d->tnote);
        clerk::type(QStringLiteral("T9"));
        clerk::press(Qt::Key_Return);
        // past the history grid and the buttons, round to the quantity
        EXPECT_EQ(QApplication::focusWidget(), d->tsl);
        EXPECT_TRUE(d->isVisible());
        EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 24);
        // Enter on a button (reached by Tab) presses nothing either
        d->btnOK->setFocus(Qt::TabFocusReason);
        clerk::press(Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 24);
        clerk::press(Qt::Key_F5);
        return d->result();
    };
    w->btnModiClick();
    EXPECT_DOUBLE_EQ(num("select jh_dj from jxc_jhsp"), 12);
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 10);
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp"), 120);
    EXPECT_EQ(getScalar("select t_ph from jxc_jhsp"), "T9");
}

TEST_F(PurchaseKeys, ApprovalDialogEnterMovesOnAndF5ApprovesWhatWasTyped)
{
    TF_Cgjh* w = shownReceiptWindow();
    savedPending("CJ", "CJ26031510001", "2026-03-15", {line("G001", 10, 2)}, 15);
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    bool seen = false;
    ui->onModal = [&](QWidget* m) {
        auto* c = qobject_cast<TF_Cgjh_Check*>(m);
        if (!c)
            return 0;
        seen = true;
        clerk::showActive(c);
        clerk::shot(c, "keys_check_dialog");
        clerk::screenShot("keys_screen_check_dialog");
        EXPECT_GE(c->width(), 440);
        EXPECT_EQ(c->sh_yfje->text(), "20.00元");
        // opens on 实付金额, selected
        EXPECT_EQ(QApplication::focusWidget(), c->tsfje);
        EXPECT_EQ(c->tsfje->selectedText(), "15.00");
        clerk::type(QStringLiteral("7"));
        // Enter to move on approves nothing
        clerk::press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c->comJsfs);
        clerk::press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c->tnote);
        clerk::press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c->tsfje);
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(getScalar("select j_status from jxc_jhd"), "0");
        // typed again and approved at once with F5
        EXPECT_EQ(c->tsfje->selectedText(), "7.00");
        clerk::type(QStringLiteral("8"));
        clerk::press(Qt::Key_F5);
        EXPECT_FALSE(c->isVisible());
        return c->result();
    };
    w->btnRChkClick();
    ASSERT_TRUE(seen);
    EXPECT_EQ(getScalar("select j_status from jxc_jhd"), "1");
    EXPECT_DOUBLE_EQ(num("select j_yfje from jxc_jhd"), 20);
    EXPECT_DOUBLE_EQ(num("select j_sfje from jxc_jhd"), 8);
    // the rest went to the supplier's payable
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 12);
}

TEST_F(PurchaseKeys, ReturnApprovalDialogAndEntryLabelShowFormattedAmounts)
{
    sysParams.cs_zjews = "0";
    auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    zdthDocNo.clear();
    r->FormActivate();
    EXPECT_EQ(r->entry->yfje->text(), "￥0.00");
    entryLine(r, "G001", 3.1, 2);
    r->updateBottomJe();
    EXPECT_EQ(r->entry->yfje->text(), "￥6.20");
    exec("delete from jxc_thsp");
    const QString number = r->entry->jsn->text();
    savedPending("CT", number, "2026-03-15", {line("G001", 44.3, 2)}, 88.6);
    r->cxPage->setCurrentIndex(1);
    ui->onModal = [&](QWidget* m) {
        auto* c = qobject_cast<TF_Cgth_Check*>(m);
        if (!c)
            return 0;
        clerk::showActive(c);
        clerk::shot(c, "keys_return_check_dialog");
        EXPECT_EQ(c->sh_yfje->text(), "￥88.60");
        EXPECT_GE(c->width(), 440);
        clerk::press(Qt::Key_Escape);
        return c->result();
    };
    r->btnRChkClick();
    EXPECT_EQ(getScalar("select th_status from jxc_thd"), "0");
}

TEST_F(PurchaseKeys, BarcodePanelTakesScanAfterScan)
{
    TF_Cgjh* w = shownReceiptWindow();
    ASSERT_FALSE(w->entry->RzPanel_Tm->isHidden());
    ASSERT_EQ(QApplication::focusWidget(), w->entry->tSptm);
    for (const char* code : {"6901", "6902", "6901"}) {
        clerk::type(QString::fromLatin1(code));
        clerk::press(Qt::Key_Return);
        EXPECT_FALSE(w->entry->RzPanel_Tm->isHidden()) << code;
        EXPECT_EQ(QApplication::focusWidget(), w->entry->tSptm) << code;
        EXPECT_TRUE(w->entry->tSptm->text().isEmpty());
    }
    EXPECT_EQ(num("select count(*) from jxc_jhsp"), 2);
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp where g_sn='G001'"), 2);
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp where g_sn='G002'"), 1);
    clerk::shot(w, "keys_barcode_panel");
    clerk::screenShot("keys_screen_barcode_panel");
    // the keypad's Enter the same
    clerk::type(QStringLiteral("6902"));
    clerk::press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(w->entry->RzPanel_Tm->isHidden());
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp where g_sn='G002'"), 2);
    // no button of the window is a default one
    for (QPushButton* b : w->findChildren<QPushButton*>())
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
}

TEST_F(PurchaseKeys, GridCellEditClosedWithEnterOrTabIsTakenAndKeepsThePanel)
{
    TF_Cgjh* w = shownReceiptWindow();
    entryLine(w, "G001", 10, 2);
    ASSERT_FALSE(w->entry->RzPanel_Tm->isHidden());
    // Enter: the quantity typed on the cell is taken
    clickCell(w->entry->cxGridView, 0, "jh_sl");
    clerk::type(QStringLiteral("5"));
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->parentWidget(), w->entry->cxGridView->view()->viewport());
    clerk::press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 5);
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp"), 50);
    EXPECT_FALSE(w->entry->RzPanel_Tm->isHidden());
    EXPECT_DOUBLE_EQ(w->entry->tyfje->value(), 50);
    // Tab: the price typed on the cell is taken too
    clickCell(w->entry->cxGridView, 0, "jh_dj");
    clerk::type(QStringLiteral("12"));
    clerk::press(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(num("select jh_dj from jxc_jhsp"), 12);
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp"), 60);
    EXPECT_FALSE(w->entry->RzPanel_Tm->isHidden());
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    // the pending lines the same
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shsp.recordCount(), 1);
    clickCell(w->pending->cxGrid3View, 0, "jh_sl");
    clerk::type(QStringLiteral("3"));
    clerk::press(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 3);
    EXPECT_DOUBLE_EQ(num("select j_yfje from jxc_jhd"), 36);
    EXPECT_EQ(w->cxPage->currentIndex(), 1);
}

TEST_F(PurchaseKeys, PickerFooterCountsTheRowsTheSearchShows)
{
    TF_Cgjh* w = shownReceiptWindow();
    Q_UNUSED(w)
    goodsAddFrom = "cgjh";
    sysParams.cs_hcj = "0";   // the list follows each key typed
    auto* p = static_cast<TF_Cgjh_Add*>(Forms::byClassName("TF_Cgjh_Add"));
    p->FormActivate();
    clerk::showActive(p);
    ASSERT_EQ(QApplication::focusWidget(), p->tkey);
    EXPECT_EQ(p->cxGridView->footerText("g_sn"), "记录数：2");
    clerk::type(QStringLiteral("G001"));
    EXPECT_EQ(F_DataModule->Q_GoodsJh.recordCount(), 1);
    EXPECT_EQ(p->cxGridView->footerText("g_sn"), "记录数：1");
    clerk::type(QStringLiteral("X"));
    EXPECT_EQ(p->cxGridView->footerText("g_sn"), "记录数：0");
    clerk::press(Qt::Key_Backspace);
    clerk::press(Qt::Key_Backspace);
    EXPECT_EQ(p->cxGridView->footerText("g_sn"), "记录数：2");
    // searched on Enter (cs_hcj) the same
    sysParams.cs_hcj = "1";
    p->tkey->clear();
    p->tkey->setFocus();
    clerk::type(QStringLiteral("G002"));
    EXPECT_EQ(p->cxGridView->footerText("g_sn"), "记录数：2");
    clerk::press(Qt::Key_Return);
    EXPECT_EQ(p->cxGridView->footerText("g_sn"), "记录数：1");
    p->hide();
}

TEST_F(PurchaseKeys, UnapproveAllFollowsTheUnapprovalRight)
{
    // every purchasing right but un-approving receipts (12)
    exec("insert into jxc_role (r_sn,r_name,cggl) values ('100002','录入员','111111111110111111')");
    curRoleSn = "100002";
    TF_Cgjh* w = shownReceiptWindow();
    savedPending("CJ", "CJ26031510001", "2026-03-15", {line("G001", 10, 2)}, 20);
    ASSERT_TRUE(w->checkDj("CJ26031510001"));
    w->cxPage->setCurrentIndex(2);
    QPushButton* all = w->extraButton("btn_UnChkAll");
    ASSERT_NE(all, nullptr);
    EXPECT_FALSE(w->query->btn_UnChk->isEnabled());
    EXPECT_FALSE(all->isEnabled());
    clerk::click(all);
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(getScalar("select j_status from jxc_jhd"), "1");
    // with the right it is there and asks
    curRoleSn = "100001";
    w->FormActivate();
    w->cxPage->setCurrentIndex(2);
    EXPECT_TRUE(all->isEnabled());
    ui->answers.enqueue(Ui::No);
    clerk::click(all);
    EXPECT_TRUE(ui->saw("您的操作将取消当前界面中所有已审核的单据，\r\n\r\n（如需取消审核某个单据，请按【否(N)】！），"
                        "\r\n\r\n如果在取消审核结束后仍有未取消审核的单据，\r\n\r\n请单独取消审核！"));
}

}  // namespace
