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

namespace {

class PurchaseSigns : public PurchaseFixture {
protected:
    void TearDown() override
    {
        ui->onModal = nullptr;
        PurchaseFixture::TearDown();
    }
    static TF_Cgjh* shownReceiptWindow()
    {
        TF_Cgjh* w = openReceiptWindow();
        w->resize(1100, 680);
        clerk::showActive(w);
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
        {"entry", "tgpjjj", "-3", "“-3”不能为负数！", true},
        {"entry", "tgpjjj", "－3", "“－3”不能为负数！", true},
        {"pending", "tgpjjj", "-3", "“-3”不能为负数！", true},
        {"entry", "tzje", "-6", "商品“G001”的单价不能为负数！", false},
        {"pending", "tzje", "-6", "商品“G001”的单价不能为负数！", false},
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
        ui->modalShown.clear();
        const QString before = bookImage();
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<TF_Cgjh_Sele*>(m);
            if (!d)
                return 0;
            clerk::showActive(d);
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
            d->reject();
            return d->result();
        };
        if (pending)
            w->btnTab2ModiClick();
        else
            w->btnModiClick();
        EXPECT_EQ(ui->modalShown.count("TF_Cgjh_Sele"), 1);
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
        const QString refusal = QStringLiteral("“%1”不能为负数！").arg(QLatin1String(c.typed));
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
            ui->onModal = [&](QWidget* m) {
                auto* d = qobject_cast<TF_Cgjh_Check*>(m);
                if (!d)
                    return 0;
                clerk::showActive(d);
                EXPECT_EQ(QApplication::focusWidget(), d->tsfje);
                clerk::type(QString::fromLatin1(c.typed));
                clerk::press(Qt::Key_F5);
                QApplication::processEvents();
                EXPECT_EQ(ui->texts(), QStringList{refusal});
                EXPECT_TRUE(d->isVisible());
                clerk::shot(d, "sign_approval_paid");
                clerk::press(Qt::Key_Escape);
                return d->result();
            };
            w->btnRChkClick();
            EXPECT_EQ(ui->modalShown.count("TF_Cgjh_Check"), 1);
        }
        EXPECT_EQ(bookImage(), before);
    }
    EXPECT_EQ(getScalar("select j_status from jxc_jhd"), "0");
    EXPECT_EQ(getScalar("select count(*) from jxc_jhd"), "1");
}

}  // namespace
