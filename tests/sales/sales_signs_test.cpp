// A price, cost or amount received below zero typed into the sales windows
// is refused where it is typed, before any question (below cost, short
// stock), with its reason, and the book stays as it was: the sale and
// return line dialogs, 实收金额 on the entry page and in the approval dialog.
#include "coreui/formats.h"
#include "coreui/kindcheck.h"
#include "sales/spxs_check.h"
#include "sales/spxs_sele.h"
#include "sales/xsth.h"
#include "sales/xsth_dialogs.h"
#include "salesfixture.h"
#include "support/bookimage.h"
#include "support/clerkkeys.h"

#include <QLabel>
#include <QTabWidget>

namespace {

class SalesSigns : public SalesFixture {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        sysParams.cs_xgdj = "1";     // the price may be changed
        sysParams.cs_cs002 = "1";    // and the cost
        editSaleCostRight = true;
    }
    void TearDown() override
    {
        ui->onModal = nullptr;
        SalesFixture::TearDown();
    }
    static TF_DocFrame* shown(TF_DocFrame* w)
    {
        w->resize(1100, 680);
        clerk::showActive(w);
        return w;
    }
};

TEST_F(SalesSigns, LineDialogsRefuseAPriceOrCostBelowZeroBeforeAnyQuestion)
{
    struct Case {
        const char* window;   // "sale" or "return"
        const char* box;      // "tgpjjj" price, "tcbj" cost
        const char* typed;
        QString refusal;
    };
    const Case cases[] = {
        {"sale", "tgpjjj", "-3", "“-3”不能为负数！"},
        {"sale", "tcbj", "-1", "“-1”不能为负数！"},
        {"return", "tgpjjj", "-3", "“-3”不能为负数！"},
    };
    TF_Spxs* sale = openSalesWindow();
    sale->entry->tSptm->setText("6901");
    sale->tSptmKeyDown();
    auto* ret = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    ret->FormActivate();
    ret->entry->jsn->setText(docs::addDraftLine(ret->def(), ret->entry->jsn->text(), ret->docDate(),
                                                [] {
                                                    docs::Line l;
                                                    l.goods = "G001";
                                                    l.price = 15;
                                                    l.qty = 1;
                                                    l.amount = 15;
                                                    l.extra = {{"th_cbj", 10}, {"th_zcb", 10}, {"th_dzl", 1}};
                                                    return l;
                                                }())
                                 .number);
    ret->openGridViewData(ret->entry->jsn->text());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.box + " " + c.typed);
        TF_DocFrame* w = QLatin1String(c.window) == QLatin1String("sale") ? static_cast<TF_DocFrame*>(sale) : ret;
        shown(w);
        ui->clear();
        ui->answers.clear();
        const QString before = bookImage();
        bool seen = false;
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<TF_Spxs_Sele*>(m);
            if (!d)
                return 0;
            seen = true;
            clerk::showActive(d);
            auto* box = d->findChild<CurrencyEdit*>(QLatin1String(c.box));
            EXPECT_TRUE(box && box->isVisible() && box->isEnabled());
            box->setFocus(Qt::TabFocusReason);
            clerk::type(QString::fromUtf8(c.typed));
            clerk::press(Qt::Key_F5);
            QApplication::processEvents();
            // the reason alone: no question was asked about the line
            EXPECT_EQ(ui->texts(), QStringList{c.refusal});
            EXPECT_TRUE(d->isVisible());
            clerk::shot(d, QStringLiteral("sales_sign_%1").arg(&c - cases));
            d->reject();
            return d->result();
        };
        w->btnModiClick();
        EXPECT_TRUE(seen);
        EXPECT_EQ(bookImage(), before);
    }
}

TEST_F(SalesSigns, ReceivedBelowZeroIsRefusedOnTheEntryPageAndInTheApprovalDialog)
{
    TF_Spxs* w = openSalesWindow();
    shown(w);
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    const DocKindDef& xs = dockinds::byKey("XS");
    docs::Line l;
    l.goods = "G002";
    l.price = 30;
    l.qty = 1;
    l.amount = 30;
    l.extra = {{"ls_dzl", 1}, {"ls_cbj", 20}, {"ls_zcb", 20}, {"t_zp", ""}};
    docs::addDraftLine(xs, "XS26031500009", "2026-03-15", l);
    docs::Head h;
    h.party = h.handler = h.warehouse = "100001";
    h.date = "2026-03-15";
    h.settlement = 1;
    h.extra = {{"ls_th", 0}};
    ASSERT_TRUE(docs::savePending(xs, "XS26031500009", h).ok());
    for (const char* where : {"entry", "approval"}) {
        SCOPED_TRACE(where);
        ui->clear();
        const QString before = bookImage();
        if (QLatin1String(where) == QLatin1String("entry")) {
            w->cxPage->setCurrentIndex(0);
            w->entry->tsfje->setFocus(Qt::TabFocusReason);
            clerk::type(QStringLiteral("-3"));
            clerk::press(Qt::Key_F5);
            QApplication::processEvents();
            EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("“-3”不能为负数！")});
            EXPECT_EQ(QApplication::focusWidget(), w->entry->tsfje);
            clerk::shot(w, "sales_sign_entry_paid");
            w->entry->tsfje->setText(QString());
        } else {
            w->cxPage->setCurrentIndex(1);
            bool seen = false;
            ui->onModal = [&](QWidget* m) {
                auto* d = qobject_cast<TF_Spxs_Check*>(m);
                if (!d)
                    return 0;
                seen = true;
                clerk::showActive(d);
                d->tssje->setFocus(Qt::TabFocusReason);
                clerk::type(QStringLiteral("-3"));
                clerk::press(Qt::Key_F5);
                QApplication::processEvents();
                EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("“-3”不能为负数！")});
                EXPECT_TRUE(d->isVisible());
                clerk::shot(d, "sales_sign_approval_paid");
                d->reject();
                return d->result();
            };
            w->btnRChkClick();
            EXPECT_TRUE(seen);
        }
        EXPECT_EQ(bookImage(), before);
    }
    EXPECT_EQ(num("select ls_status from jxc_lsxsd"), 0);
}

}  // namespace
