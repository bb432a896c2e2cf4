// A price or an amount paid below zero typed into the purchase windows is
// refused where it is typed, with its reason, the text kept to be mended,
// and the book stays as it was: the line dialog on the entry page and on
// the pending page, a price worked back from a typed amount, 实付金额 on the
// entry page and in the approval dialog.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/docframe.h"
#include "coreui/entrypage.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "purchasefixture.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgjh_sele.h"
#include "support/bookimage.h"
#include "support/clerkkeys.h"
#include "support/typing.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <functional>

namespace {

class PurchaseSigns : public PurchaseFixture {
protected:
    void TearDown() override
    {
        ui->onModal = nullptr;
        PurchaseFixture::TearDown();
    }
    // The line dialog opened on the page's line as the clerk opens it
    // (修改), handed to act shown and active, closed after.
    void inLineDialog(TF_Cgjh* w, bool pending, const std::function<void(TF_Cgjh_Sele*)>& act)
    {
        const auto modify = [&] { pending ? w->btnTab2ModiClick() : w->btnModiClick(); };
        EXPECT_EQ(clerk::inDialog<TF_Cgjh_Sele>(*ui, modify, act), 1);
    }
    static TF_Cgjh* shownReceiptWindow()
    {
        TF_Cgjh* w = openReceiptWindow();
        clerk::showDocWindow(w);
        return w;
    }
};

TEST_F(PurchaseSigns, LineDialogRefusesAPriceBelowZeroOnBothPages)
{
    struct Case {
        const char* page;       // "entry" or "pending"
        const char* field;      // typed into: "tgpjjj" (price) or "tzje" (amount)
        const char* typed;
        QString refusal;
        bool keptInBox;         // the box keeps the text, selected, with the focus
    };
    const Case cases[] = {
        {"entry", "tgpjjj", "-3", "参考进价不能为负数！", true},
        {"entry", "tgpjjj", "－3", "参考进价不能为负数！", true},
        {"pending", "tgpjjj", "-3", "参考进价不能为负数！", true},
        // a total below zero is refused as typed, before the price it would make
        {"entry", "tzje", "-6", "总金额不能为负数！", true},
        {"pending", "tzje", "-6", "总金额不能为负数！", true},
    };
    TF_Cgjh* w = shownReceiptWindow();
    entryLine(w, "G001", 10, 2);
    savedPending("CJ", "CJ26031510001", "2026-03-15", {line("G001", 8, 3)}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.field + " " + c.typed);
        const bool pending = QLatin1String(c.page) == QLatin1String("pending");
        w->cxPage->setCurrentIndex(pending ? 1 : 0);
        ASSERT_TRUE(pending ? F_DataModule->Q_Shsp.active() : F_DataModule->Q_Jhsp.active());
        ui->clear();
        const QString before = bookImage();
        inLineDialog(w, pending, [&](TF_Cgjh_Sele* d) {
            auto* box = d->findChild<CurrencyEdit*>(QLatin1String(c.field));
            clerk::press(Qt::Key_Return);   // from the quantity to the price
            if (box == d->tzje)
                clerk::press(Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), box);
            typeText(box, QString::fromUtf8(c.typed));
            clerk::press(Qt::Key_F5);
            QApplication::processEvents();
            EXPECT_EQ(ui->texts(), QStringList{c.refusal});
            EXPECT_TRUE(d->isVisible());
            if (c.keptInBox) {
                EXPECT_EQ(QApplication::focusWidget(), box);
                EXPECT_EQ(box->selectedText(), QString::fromUtf8(c.typed));
            }
            clerk::shot(d, QStringLiteral("sign_line_%1").arg(&c - cases));
        });
        EXPECT_EQ(bookImage(), before);
    }
}

TEST_F(PurchaseSigns, PaidBelowZeroIsRefusedOnTheEntryPageAndInTheApprovalDialog)
{
    TF_Cgjh* w = shownReceiptWindow();
    entryLine(w, "G001", 12.5, 2);
    w->updateBottomJe();
    savedPending("CJ", "CJ26031510001", "2026-03-15", {line("G001", 8, 3)}, 0);
    struct Case {
        const char* where;   // "entry" or "approval"
        const char* typed;
    };
    const Case cases[] = {{"entry", "-3"}, {"entry", "-0.01"}, {"approval", "-3"}, {"approval", "-28"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.typed);
        ui->clear();
        ui->modalShown.clear();
        const QString before = bookImage();
        const QString refusal = QStringLiteral("实付金额不能为负数！");
        if (QLatin1String(c.where) == QLatin1String("entry")) {
            w->cxPage->setCurrentIndex(0);
            w->entry->tsfje->setFocus(Qt::TabFocusReason);
            clerk::type(QString::fromLatin1(c.typed));
            clerk::press(Qt::Key_F5);   // saves, as the window's key
            QApplication::processEvents();
            EXPECT_EQ(ui->texts(), QStringList{refusal});
            EXPECT_EQ(QApplication::focusWidget(), w->entry->tsfje);
            clerk::shot(w, "sign_entry_paid");
            // mended, it saves
            w->entry->tsfje->setText(QString());
        } else {
            w->cxPage->setCurrentIndex(1);
            EXPECT_EQ(clerk::inDialog<TF_Cgjh_Check>(*ui, [&] { w->btnRChkClick(); }, [&](TF_Cgjh_Check* d) {
                EXPECT_EQ(QApplication::focusWidget(), d->tsfje);
                clerk::type(QString::fromLatin1(c.typed));
                clerk::press(Qt::Key_F5);
                QApplication::processEvents();
                EXPECT_EQ(ui->texts(), QStringList{refusal});
                EXPECT_TRUE(d->isVisible());
                clerk::shot(d, "sign_approval_paid");
                clerk::press(Qt::Key_Escape);
            }), 1);
        }
        EXPECT_EQ(bookImage(), before);
    }
    EXPECT_EQ(getScalar("select j_status from jxc_jhd"), "0");
    EXPECT_EQ(getScalar("select count(*) from jxc_jhd"), "1");
}

// A price or quantity typed into a line's cell of the entry or the pending
// page is read as the line dialog's boxes read it: a figure of the wrong
// sign is refused with the same reason (a quantity of none: the dialog in
// its own words), the line keeps its figures and the book stays as it was;
// a figure of the right sign is written with its amount and the totals.
TEST_F(PurchaseSigns, GridCellsRefuseWhatTheLineDialogRefuses)
{
    struct Case {
        const char* page;    // "entry" or "pending"
        const char* where;   // "cell" or "dialog" (the quantity box of the line dialog)
        const char* field;
        const char* typed;
        QString refusal;     // empty: written
        double price, qty;   // the line after it (the entry line of G001 10 × 2, the pending of G002 8 × 3)
    };
    const Case cases[] = {
        {"entry", "cell", "jh_dj", "-3", "单价不能为负数！", 10, 2},
        {"entry", "cell", "jh_dj", "-0.01", "单价不能为负数！", 10, 2},
        {"entry", "cell", "jh_sl", "-2", "数量必须大于0！", 10, 2},
        {"entry", "dialog", "jh_sl", "-2", "数量必须大于0！", 10, 2},
        {"entry", "cell", "jh_sl", "0", "数量必须大于0！", 10, 2},
        {"entry", "dialog", "jh_sl", "0", "数量不能为0！", 10, 2},
        {"entry", "cell", "jh_sl", "", "数量必须大于0！", 10, 2},
        {"pending", "cell", "jh_dj", "-3", "单价不能为负数！", 8, 3},
        {"pending", "cell", "jh_sl", "-1", "数量必须大于0！", 8, 3},
        {"pending", "dialog", "jh_sl", "-1", "数量必须大于0！", 8, 3},
        {"pending", "cell", "jh_sl", "", "数量必须大于0！", 8, 3},
        // an emptied price is a price of nothing, as the box reads it
        {"entry", "cell", "jh_dj", "", "", 0, 2},
        {"entry", "cell", "jh_sl", "3", "", 0, 3},
        {"pending", "cell", "jh_sl", "4", "", 8, 4},
        {"pending", "cell", "jh_dj", "0", "", 0, 4},
    };
    savedPending("CJ", "CJ26031510001", "2026-03-15", {line("G002", 8, 3)}, 0);
    TF_Cgjh* w = shownReceiptWindow();
    entryLine(w, "G001", 10, 2);
    ASSERT_NE(w->entry->jsn->text(), "CJ26031510001");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.where + " " + c.field + "=" + c.typed);
        const bool pending = QLatin1String(c.page) == QLatin1String("pending");
        w->cxPage->setCurrentIndex(pending ? 1 : 0);
        DataGrid* grid = pending ? w->pending->cxGrid3View : w->entry->cxGridView;
        const QString table = pending ? "jxc_jhsp where g_sn='G002'" : "jxc_jhsp where g_sn='G001'";
        ui->clear();
        const QString before = bookImage();
        if (QLatin1String(c.where) == QLatin1String("cell")) {
            clerk::typeInCell(grid->view(), 0, grid->columnIndex(c.field), QString::fromUtf8(c.typed));
        } else {
            inLineDialog(w, pending, [&](TF_Cgjh_Sele* d) {
                EXPECT_EQ(QApplication::focusWidget(), d->tsl);
                clerk::type(QString::fromUtf8(c.typed));
                clerk::press(Qt::Key_F5);
                QApplication::processEvents();
                // the text stays in the box to be mended
                EXPECT_EQ(QApplication::focusWidget(), d->tsl);
            });
        }
        QApplication::processEvents();
        EXPECT_EQ(num("select jh_dj from " + table), c.price);
        EXPECT_EQ(num("select jh_sl from " + table), c.qty);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(ui->texts(), QStringList{c.refusal});
            EXPECT_EQ(bookImage(), before);
            continue;
        }
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(",").toStdString();
        EXPECT_EQ(num("select jh_zje from " + table), c.price * c.qty);
        if (pending)
            EXPECT_EQ(num("select j_yfje from jxc_jhd"), c.price * c.qty);
        else
            EXPECT_EQ(w->entry->tyfje->value(), c.price * c.qty);
    }
    clerk::shot(w, "sign_cells");
}

}  // namespace
