// The stock windows as the clerk reads them: a fresh stocktake shows no
// totals of the document before it, and the line dialogs refuse a
// quantity in their own words.
#include "stockfixture.h"

#include "core/masterledger.h"

#include "stock/kcdb.h"
#include "stock/kcdb_sele.h"
#include "stock/kcpd.h"
#include "support/clerkkeys.h"

#include <QApplication>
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
        clerk::showDocWindow(w);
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

// A quantity typed into a stock line dialog: a figure of none is refused in
// the dialog's own words, one of the wrong sign by the box, with the text
// kept in the box; nothing is staged either way. A stocktake counts none.
TEST_F(StockScreen, LineDialogsRefuseAQuantityInTheirOwnWords)
{
    EXPECT_TRUE(openWarehouseStock("G001", "100001", 5, 8).isEmpty());
    struct Case {
        const char* window;
        const char* dialog;
        const char* from;   // the window the dialog stages for
        const char* typed;
        QString refusal;    // empty: staged
    } cases[] = {
        {"TF_Kcdb", "TF_Kcdb_Sele", "kcdb", "0", "数量必须大于0，重新输入！"},
        {"TF_Kcdb", "TF_Kcdb_Sele", "kcdb", "-2", "数量必须大于0！"},
        {"TF_Bsby", "TF_Bsby_Sele", "bsby", "0", "数量不能为0，重新输入！"},
        {"TF_Kcpd", "TF_Kcpd_Sele", "kcpd", "-0.5", "数量不能为负数！"},
        {"TF_Kcpd", "TF_Kcpd_Sele", "kcpd", "0", ""},
    };
    curGoodsSn = QStringLiteral("G001");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.typed);
        exec("delete from jxc_tempspxf");
        ui->clear();
        Forms::activate(Forms::byClassName(QString::fromLatin1(c.window)));
        if (QLatin1String(c.from) == QLatin1String("kcpd"))   // the counted goods' picker knows the warehouse
            Forms::activate(Forms::byClassName(QStringLiteral("TF_Kcpd_Add")));
        auto* d = static_cast<TF_LineDialog*>(Forms::byClassName(QString::fromLatin1(c.dialog)));
        editMode = QString::fromLatin1(c.from) + QStringLiteral("_add");
        goodsAddFrom = QString::fromLatin1(c.from);
        d->FormActivate();
        clerk::showActive(d);
        d->tsl->setFocus();
        d->tsl->selectAll();
        clerk::type(QString::fromUtf8(c.typed));
        clerk::press(Qt::Key_F5);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(",").toStdString();
            EXPECT_EQ(getScalar("select count(*) from jxc_tempspxf where ts_sl=0"), "1");
        } else {
            EXPECT_EQ(ui->texts(), QStringList{c.refusal});
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), d->tsl);
            EXPECT_EQ(getScalar("select count(*) from jxc_tempspxf"), "0");
        }
        d->hide();
        for (QWidget* open : QApplication::topLevelWidgets())
            open->hide();
    }
    editMode.clear();
    goodsAddFrom.clear();
    curGoodsSn.clear();
}

}  // namespace
