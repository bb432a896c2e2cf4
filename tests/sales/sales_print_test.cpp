// What the sales and customer return windows print, read off the pages they
// preview: the pending list, each view of the query page and the approved
// document, each over the window's own data.
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "sales/xsth.h"
#include "salesfixture.h"
#include "support/entrysave.h"
#include "support/printedpages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

class SalesPrints : public printed::PrintsOf<SalesFixture> {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        startCapture();
    }

    // A document of the window from scanned barcodes (one of the goods per
    // scan, at the customer's price), saved with a note, approved when
    // asked; answers its number.
    QString saved(TF_Spxs* w, const QStringList& scans, const QString& note, bool approve)
    {
        w->FormActivate();
        for (const QString& code : scans) {
            w->entry->tSptm->setText(code);
            w->tSptmKeyDown();
        }
        w->entry->tnote->setText(note);
        w->updateBottomJe();
        return entrysave::saveEntry(w, ui, approve);
    }
    TF_Spxs* sales() { return openSalesWindow(); }
    TF_Xsth* returns()
    {
        zdthDocNo.clear();
        return static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    }
};

TEST_F(SalesPrints, PendingListsPrintTheirHeads)
{
    saved(sales(), {"6901"}, "", true);   // approved: not on the list
    const QString sale = saved(sales(), {"6901", "6901", "6902"}, "月底结清", false);
    const QString ret = saved(returns(), {"6902", "6902"}, "包装破损", false);
    const struct {
        TF_DocFrame* w;
        QString number, amount, note;
    } cases[] = {{sales(), sale, "60.00", "月底结清"}, {returns(), ret, "-60.00", "包装破损"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->windowTitle().toStdString());
        c.w->cxPage->setCurrentIndex(0);   // the pending page lists afresh when shown
        c.w->cxPage->setCurrentIndex(1);
        ASSERT_TRUE(previewOf([&] { c.w->pending->btn_Prin->click(); }));
        const printed::Preview& p = last();
        const QStringList page = p.page(0);
        expectShows(page, {"岚禾商贸有限公司", c.number, "2026-03-15", "普通客户", c.note});
        EXPECT_EQ(page.count(c.amount), 2);   // the row and the total
        EXPECT_TRUE(p.text.contains(c.number));
    }
}

TEST_F(SalesPrints, QueryViewsPrintWhatTheirGridsShow)
{
    const QString sale = saved(sales(), {"6901", "6901", "6902"}, "月底结清", true);
    const QString ret = saved(returns(), {"6902", "6902"}, "包装破损", true);
    const struct {
        TF_DocFrame* w;
        int view;
        QStringList shows;
    } cases[] = {
        {sales(), 0, {sale, "2026-03-15", "普通客户", "60.00", "月底结清"}},
        {sales(), 1, {"螺丝刀", "扳手", "2", "1", "3", "30.00", "60.00"}},
        {sales(), 2, {sale, "2026-03-15", "螺丝刀", "扳手", "15.00", "30.00", "3", "60.00"}},
        {returns(), 0, {ret, "2026-03-15", "普通客户", "-60.00", "包装破损"}},
        {returns(), 1, {"扳手", "2", "60.00"}},
        {returns(), 2, {ret, "扳手", "30.00", "2", "60.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->windowTitle().toStdString() + " view " + std::to_string(c.view));
        c.w->cxPage->setCurrentIndex(2);
        c.w->query->viewButtons[c.view]->click();
        ASSERT_TRUE(previewOf([&] { c.w->query->btn_Prin3->click(); }));
        const QStringList page = last().page(0);
        expectShows(page, QStringList{"岚禾商贸有限公司"} + c.shows);
    }
}

TEST_F(SalesPrints, ApprovedDocumentsPrintTheirLinesAndTotals)
{
    const QString sale = saved(sales(), {"6901", "6901", "6902"}, "月底结清", true);
    const QString ret = saved(returns(), {"6902", "6902"}, "包装破损", true);
    // the operator without the price right gets the forms without prices
    const struct {
        TF_DocFrame* w;
        QString number, title;
        QString* form;
        const char* formName;
        QStringList shows, hides;
    } cases[] = {
        {sales(), sale, "商品销售单", nullptr, "",
         {"螺丝刀", "扳手", "2", "1", "15.00", "30.00", "3", "60.00", "备注：月底结清"}, {}},
        {sales(), sale, "商品销售单", &spxsTemplate, "spxs4.fr3", {"螺丝刀", "扳手", "2", "1", "3", "备注：月底结清"},
         {"15.00", "60.00"}},
        {returns(), ret, "顾客退货单", nullptr, "", {"扳手", "2", "30.00", "60.00", "备注：包装破损"}, {}},
        {returns(), ret, "顾客退货单", &xsthTemplate, "xsth4.fr3", {"扳手", "2", "备注：包装破损"}, {"30.00", "60.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + c.formName);
        const QString kept = c.form ? *c.form : QString();
        if (c.form)
            *c.form = QString::fromLatin1(c.formName);
        c.w->cxPage->setCurrentIndex(2);
        c.w->query->viewButtons[0]->click();
        const DocKind::QueryView& view = c.w->kind().queryPages[0].views[0];
        ASSERT_TRUE(view.list->locate(view.numberField, c.number));
        ASSERT_TRUE(previewOf([&] { c.w->query->btn_Chakan3->click(); }));
        const printed::Preview& p = last();
        const QStringList page = p.page(0);
        expectShows(page, QStringList{"岚禾商贸有限公司", c.title, "单号：" + c.number, "日期：2026-03-15",
                                      "客户：普通客户"} +
                              c.shows);
        for (const QString& s : c.hides)
            EXPECT_FALSE(page.contains(s)) << s.toStdString();
        EXPECT_TRUE(p.text.contains(c.number));
        if (c.form)
            *c.form = kept;
    }
}

// The amounts under a sale's lines (the entry page's print and the approved
// document's) print in the money format of the lines, as the rate does.
TEST_F(SalesPrints, FooterAmountsAndRatesPrintInTheMoneyFormatOfTheLines)
{
    saved(sales(), {"6902"}, "", true);   // an earlier sale: the customer's balance
    TF_Spxs* w = sales();
    w->FormActivate();
    for (const QString code : {"6901", "6901", "6902"}) {
        w->entry->tSptm->setText(code);
        w->tSptmKeyDown();
    }
    w->updateBottomJe();
    w->entry->tsfje->setValue(40);
    ASSERT_TRUE(previewOf([&] { w->previewEntry(); }));
    const QStringList entry = last().page(0);
    const QString sale = entrysave::saveEntry(w, ui, true);
    w->cxPage->setCurrentIndex(2);
    w->query->viewButtons[0]->click();
    const DocKind::QueryView& view = w->kind().queryPages[0].views[0];
    ASSERT_TRUE(view.list->locate(view.numberField, sale));
    ASSERT_TRUE(previewOf([&] { w->query->btn_Chakan3->click(); }));
    const QStringList approved = last().page(0);

    static const QRegularExpression money(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    const struct {
        const char* print;
        QStringList page;
    } prints[] = {{"entry", entry}, {"approved", approved}};
    for (const auto& p : prints) {
        SCOPED_TRACE(p.print);
        expectShows(p.page, {"应收金额：60.00", "实收金额：40.00", "1.00"});
        for (const QString label : {"上次欠款：", "累计欠款："}) {
            const auto at = std::find_if(p.page.begin(), p.page.end(), [&](const QString& t) { return t.startsWith(label); });
            ASSERT_NE(at, p.page.end()) << label.toStdString();
            EXPECT_TRUE(money.match(at->mid(label.size())).hasMatch()) << at->toStdString();
        }
    }
}

}  // namespace
