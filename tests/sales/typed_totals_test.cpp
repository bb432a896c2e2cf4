// A total typed into a line dialog is the line's amount, on a purchase
// receipt as on a sale: the price is the amount over the quantity in the
// money format, and what the document owes is the totals typed.
#include "coreui/formats.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_sele.h"
#include "sales/spxs_sele.h"
#include "salesfixture.h"
#include "support/clerkkeys.h"

#include <QLineEdit>
#include <QTest>

namespace {

using TypedTotals = SalesFixture;

TEST_F(TypedTotals, ATotalTypedIsTheLinesAmountOnAReceiptAsOnASale)
{
    sysParams.cs_xgdj = "1";   // a sale's total may be typed
    sysParams.cs_jhzk = "0";   // without line discounts a sale's total moves its price
    sysParams.cs_zjews = "0";
    freshOpen = "0";
    auto* receipts = static_cast<TF_DocFrame*>(Forms::byClassName("TF_Cgjh"));
    receipts->FormActivate();
    TF_DocFrame* sales = openSalesWindow();
    struct Window {
        const char* name;
        TF_DocFrame* w;
        QString lines, price, qty, amount;   // the line table and its columns
        std::function<int(const std::function<void()>&, const std::function<void(TF_LineDialog*)>&)> dialog;
    };
    const Window windows[] = {
        {"采购入库", receipts, "jxc_jhsp", "jh_dj", "jh_sl", "jh_zje",
         [&](const std::function<void()>& open, const std::function<void(TF_LineDialog*)>& act) {
             return clerk::inDialog<TF_Cgjh_Sele>(*ui, open, [&](TF_Cgjh_Sele* d) { act(d); });
         }},
        {"商品销售", sales, "jxc_lsxssp", "ls_dj", "ls_sl", "ls_zje",
         [&](const std::function<void()>& open, const std::function<void(TF_LineDialog*)>& act) {
             return clerk::inDialog<TF_Spxs_Sele>(*ui, open, [&](TF_Spxs_Sele* d) { act(d); });
         }},
    };
    const struct {
        const char* total;
        double price;   // the amount over the quantity of 3, to the cent
    } totals[] = {{"10", 3.33}, {"31", 10.33}, {"100", 33.33}, {"30", 10}};
    for (const Window& win : windows) {
        clerk::showDocWindow(win.w);
        // one of the goods scanned, three of them at 10.00
        win.w->entry->tSptm->setText("6901");
        QTest::keyClick(win.w->entry->tSptm, Qt::Key_Return);
        const QString n = win.w->entry->jsn->text();
        exec("update " + win.lines + " set " + win.price + "=10," + win.qty + "=3," + win.amount + "=30 where gl_djh='" +
             n + "'");
        win.w->openGridViewData(n);
        for (const auto& t : totals) {
            SCOPED_TRACE(std::string(win.name) + " " + t.total);
            ui->clear();
            ui->answers.enqueue(Ui::Yes);   // a sale below its cost is asked about
            EXPECT_EQ(win.dialog([&] { win.w->btnModiClick(); },
                                 [&](TF_LineDialog* d) {
                                     d->tzje->setFocus(Qt::TabFocusReason);
                                     clerk::type(QString::fromUtf8(t.total));
                                     clerk::press(Qt::Key_Tab);
                                     EXPECT_DOUBLE_EQ(d->tgpjjj->value(), t.price);
                                     EXPECT_DOUBLE_EQ(d->tzje->value(), QString::fromUtf8(t.total).toDouble());
                                     clerk::press(Qt::Key_F5);
                                 }),
                      1);
            ui->answers.clear();
            for (const QString& said : ui->texts())
                EXPECT_EQ(said, "打折后售价小于进价，继续销售吗?");
            const double typed = QString::fromUtf8(t.total).toDouble();
            EXPECT_DOUBLE_EQ(num("select " + win.amount + " from " + win.lines + " where gl_djh='" + n + "'"), typed);
            EXPECT_DOUBLE_EQ(num("select " + win.price + " from " + win.lines + " where gl_djh='" + n + "'"), t.price);
            win.w->updateBottomJe();
            EXPECT_DOUBLE_EQ(win.w->entry->tyfje->value(), typed);   // 应付 / 应收
            // opened again, the line shows the amount it keeps
            win.dialog([&] { win.w->btnModiClick(); },
                       [&](TF_LineDialog* d) { EXPECT_DOUBLE_EQ(d->tzje->value(), typed); });
        }
    }
}

}  // namespace
