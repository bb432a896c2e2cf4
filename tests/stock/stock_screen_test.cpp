// The stock windows as the clerk reads them: a fresh stocktake shows no
// totals of the document before it, and the transfer's quantity dialog
// refuses a quantity of 0 in its own words.
#include "stockfixture.h"

#include "core/masterledger.h"

#include "stock/kcdb.h"
#include "stock/kcdb_sele.h"
#include "stock/kcpd.h"
#include "support/clerkkeys.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using StockScreen = StockFixture;

// A stocktake saved, or left by Esc without saving, leaves the next empty
// entry page with totals of 0, not the counted and book quantities of the
// document before.
TEST_F(StockScreen, FreshStocktakeShowsNoTotalsOfTheDocumentBefore)
{
    EXPECT_TRUE(openWarehouseStock("G001", "100001", 7, 8).isEmpty());
    auto* w = static_cast<TF_Kcpd*>(Forms::byClassName(QStringLiteral("TF_Kcpd")));
    struct Case {
        const char* how;
        QList<Ui::Answer> answers;   // the save's or the close's question
        Qt::Key key;
    } cases[] = {
        {"saved with F5", {Ui::Yes}, Qt::Key_F5},
        {"left by Esc, not saved", {Ui::No}, Qt::Key_Escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        exec("delete from jxc_kcpd");
        exec("delete from jxc_kcpdsp");
        exec("delete from jxc_goodslist where gl_flag='pd'");
        Forms::activate(w);
        w->resize(1100, 680);
        clerk::showActive(w);
        w->entry->tSptm->setFocus();
        clerk::type(QStringLiteral("6901"));
        clerk::press(Qt::Key_Return);
        ASSERT_EQ(w->kind().entryLines->recordCount(), 1);
        EXPECT_EQ(w->entry->countedQty->text(), "7.00");
        EXPECT_EQ(w->entry->bookQty->text(), "7.00");
        for (Ui::Answer a : c.answers)
            ui->answers.enqueue(a);
        clerk::press(c.key);
        EXPECT_TRUE(ui->answers.isEmpty());
        if (c.key == Qt::Key_Escape) {
            EXPECT_FALSE(w->isVisible());
            Forms::activate(w);
        }
        EXPECT_TRUE(w->kind().entryLines->isEmpty());
        EXPECT_EQ(w->entry->countedQty->text(), "0.00");
        EXPECT_EQ(w->entry->bookQty->text(), "0.00");
        clerk::shot(w, QStringLiteral("kcpd_fresh_after_") + (c.key == Qt::Key_F5 ? "save" : "esc"));
        w->hide();
    }
}

// A quantity of 0 in the transfer's quantity dialog is refused with the
// dialog's own words, and nothing is staged.
TEST_F(StockScreen, TransferQuantityOfZeroIsRefusedInTheDialogsWords)
{
    EXPECT_TRUE(openWarehouseStock("G001", "100001", 5, 8).isEmpty());
    Forms::activate(Forms::byClassName(QStringLiteral("TF_Kcdb")));
    auto* d = static_cast<TF_Kcdb_Sele*>(Forms::byClassName(QStringLiteral("TF_Kcdb_Sele")));
    editMode = QStringLiteral("kcdb_add");
    goodsAddFrom = QStringLiteral("kcdb");
    curGoodsSn = QStringLiteral("G001");
    d->FormActivate();
    clerk::showActive(d);
    d->tsl->setFocus();
    d->tsl->selectAll();
    clerk::type(QStringLiteral("0"));
    clerk::press(Qt::Key_F5);
    EXPECT_EQ(ui->lastText(), "数量必须大于0，重新输入！");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(getScalar("select count(*) from jxc_tempspxf"), "0");
    d->hide();
    editMode.clear();
    goodsAddFrom.clear();
    curGoodsSn.clear();
}

}  // namespace
