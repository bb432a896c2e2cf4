// What the transfer, stocktake and loss/overflow windows print, read off
// the pages they preview: the pending list, each view of the query page and
// the approved document, each over the window's own data.
#include "stock/bsby.h"
#include "stock/kcdb.h"
#include "stock/kcpd.h"
#include "stockfixture.h"
#include "support/printedpages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Holds the stock and the document makers the print tests share. SetUp books opening stock and
// starts the capture; a maker fills a window's entry page, saves one document and returns its
// number. The tests then press the window's print buttons and read the captured preview. The
// quantities are chained: the stocktake's book figures hold only once a transfer has been
// approved.
class StockPrints : public printed::PrintsOf<StockFixture> {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // Goods, warehouse, quantity, cost. An approved transfer takes 4 and 1 from these, leaving
        // the 6 and 3 that stocktake() gives as its book quantities.
        opening("G001", "100001", 10, 5);
        opening("G002", "100001", 4, 20);
        startCapture();
    }

    TF_Kcdb* transfers()
    {
        auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
        select(w->entry->comCk, "主仓库");
        select(w->entry->comCk2, "分仓库");
        return w;
    }
    TF_Kcpd* stocktakes()
    {
        auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
        select(w->entry->comCk, "主仓库");
        return w;
    }
    // the loss/overflow window on the kind of type (0 loss, 1 overflow)
    TF_Bsby* lossOrOverflow(int type)
    {
        auto* w = openWindow<TF_Bsby>("TF_Bsby");
        select(w->entry->comCk, "主仓库");
        // The kind is set before anything is saved, as it decides whether the document becomes a
        // loss or an overflow.
        w->entry->comType->setCurrentIndex(type);
        return w;
    }
    // A transfer of 4 screwdrivers at 5 and a wrench at 20 (sold at 15 and 30).
    QString transfer(bool approve)
    {
        // Each line is goods, price, quantity, amount and extra fields: 5 x 4 = 20 and 20 x 1 =
        // 20, so the pages total 5 pieces and 40. At the sale prices in db_sj it is 4 x 15 + 1 x
        // 30 = 90.
        return saved(transfers(),
                     {{"G001", 5, 4, 20, {{"db_sj", 15}}}, {"G002", 20, 1, 20, {{"db_sj", 30}}}}, "补货", approve);
    }
    // Counted 7 screwdrivers of 6 at 5 and 5 wrenches of 3 at 20 (the book after a transfer).
    QString stocktake(bool approve)
    {
        // The amount is that of the difference, not of the count: (7 - 6) x 5 = 5 and (5 - 3) x 20
        // = 40, together 45. The head sums the quantities: book 9, counted 12, difference 3.
        return saved(stocktakes(), {{"G001", 5, 7, 5, {{"kc_sl", 6}}}, {"G002", 20, 5, 40, {{"kc_sl", 3}}}},
                     "月末盘点", approve);
    }
    QString loss(bool approve)
    {
        return saved(lossOrOverflow(0), {{"G001", 5, 3, 15, {{"bs_note", "破损"}}}}, "仓库漏水", approve);
    }
    QString overflow(bool approve)
    {
        return saved(lossOrOverflow(1), {{"G002", 20, 2, 40, {{"by_note", "盘盈"}}}}, "多发退回", approve);
    }
};

TEST_F(StockPrints, PendingListsPrintTheirHeads)
{
    transfer(true);   // approved: not on the list
    // The declarators run from left to right, so the documents are saved in this order.
    const QString moved = transfer(false), counted = stocktake(false), lost = loss(false), found = overflow(false);
    // The first string of each row must be a document number, since the loop looks for shows[0] in
    // the preview's whole text as well.
    const struct {
        TF_DocFrame* w;
        QStringList shows;
    } cases[] = {
        {transfers(), {moved, "2026-03-15", "主仓库", "分仓库", "补货"}},
        {stocktakes(), {counted, "2026-03-15", "主仓库", "9.00", "12.00", "3.00", "月末盘点"}},
        {lossOrOverflow(0), {lost, found, "2026-03-15", "商品报损", "商品报溢", "主仓库", "仓库漏水", "多发退回"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->windowTitle().toStdString());
        // The tab widget signals only a change of index, so going through page 0 makes sure page 1
        // is really entered.
        c.w->cxPage->setCurrentIndex(0);   // the pending page lists afresh when shown
        c.w->cxPage->setCurrentIndex(1);
        ASSERT_TRUE(previewOf([&] { c.w->pending->btn_Prin->click(); }));
        const printed::Preview& p = last();
        expectShows(p.page(0), QStringList{"岚禾商贸有限公司"} + c.shows);
        EXPECT_TRUE(p.text.contains(c.shows[0]));
    }
}

TEST_F(StockPrints, QueryViewsPrintWhatTheirGridsShow)
{
    // All four are approved, because the query page lists approved documents only. The transfer
    // comes first so that the stocktake's book figures are true.
    const QString moved = transfer(true), counted = stocktake(true), lost = loss(true), found = overflow(true);
    const struct {
        TF_DocFrame* w;
        int view;
        QStringList shows;
        // Kept last with a default, so that only the overflow rows need to give it. It is separate
        // from the entry page's kind, which stays at loss in these rows.
        int lossKind = 0;   // the loss/overflow query's kind: 0 losses, 1 overflows
    } cases[] = {
        {transfers(), 0, {moved, "2026-03-15", "主仓库", "分仓库", "补货"}},
        {transfers(), 1, {"螺丝刀", "扳手", "4.00", "1.00", "5.00", "20.00", "40.00"}},
        {transfers(), 2, {moved, "2026-03-15", "主仓库", "分仓库", "螺丝刀", "扳手", "5.00", "4.00", "5.00", "40.00"}},
        {stocktakes(), 0, {counted, "2026-03-15", "主仓库", "9.00", "12.00", "3.00", "月末盘点"}},
        {stocktakes(), 1, {counted, "螺丝刀", "扳手", "6.00", "7.00", "1.00", "3.00", "5.00", "2.00", "5.00", "40.00", "45.00"}},
        {lossOrOverflow(0), 0, {"商品报损单据表", lost, "2026-03-15", "主仓库", "仓库漏水"}},
        {lossOrOverflow(0), 0, {"商品报溢单据表", found, "2026-03-15", "主仓库", "多发退回"}, 1},
        {lossOrOverflow(0), 1, {"商品报损汇总表", "G001", "螺丝刀", "3.00"}},
        {lossOrOverflow(0), 1, {"商品报溢汇总表", "G002", "扳手", "2.00"}, 1},
        {lossOrOverflow(0), 2, {"商品报损明细表", lost, "螺丝刀", "5.00", "3.00", "15.00", "破损"}},
        {lossOrOverflow(0), 2, {"商品报溢明细表", found, "扳手", "20.00", "2.00", "40.00", "盘盈"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->windowTitle().toStdString() + " view " + std::to_string(c.view));
        // The page is entered before the kind is chosen: entering it sets the loss/overflow kind
        // back to 0, which would undo an earlier choice.
        c.w->cxPage->setCurrentIndex(2);
        // The cast gives null for the transfer and stocktake windows, which have no kind to
        // choose.
        if (auto* b = qobject_cast<TF_Bsby*>(c.w))
            b->comType3->setCurrentIndex(c.lossKind);
        c.w->query->viewButtons[c.view]->click();
        ASSERT_TRUE(previewOf([&] { c.w->query->btn_Prin3->click(); }));
        expectShows(last().page(0), QStringList{"岚禾商贸有限公司"} + c.shows);
    }
}

TEST_F(StockPrints, ApprovedDocumentsPrintTheirLinesAndTotals)
{
    const QString moved = transfer(true), counted = stocktake(true), lost = loss(true), found = overflow(true);
    // the transfer form at the preset sale price is the one of cs_dbdj "1"
    const struct {
        TF_DocFrame* w;
        QString number;
        QStringList shows;
        // Null keeps the form that was set when the test began.
        const char* transferForm = nullptr;
        bool costs = true;   // the operator sees costs: the forms with them
        int lossKind = 0;    // the loss/overflow query's kind
    } cases[] = {
        {transfers(), moved,
         {"库存调拨单", "调出仓库：主仓库", "调入仓库：分仓库", "日期：2026-03-15", "螺丝刀", "扳手", "4.00", "1.00", "5.00", "5.00",
          "20.00", "40.00", "备注：补货"}},
        {transfers(), moved,
         {"库存调拨单", "调出仓库：主仓库", "调入仓库：分仓库", "螺丝刀", "扳手", "4.00", "1.00", "15.00", "30.00", "60.00",
          "90.00", "备注：补货"},
         "kcdbd2.fr3"},
        {stocktakes(), counted,
         {"库存盘点单", "盘点仓库：主仓库", "盘点日期：2026-03-15", "备注：月末盘点", "螺丝刀", "扳手", "6.00", "7.00", "1.00", "3.00", "5.00", "2.00", "9.00", "12.00",
          "5.00", "20.00", "40.00", "45.00"}},
        {lossOrOverflow(0), lost,
         {"商品报损单", "仓库：主仓库", "日期：2026-03-15", "螺丝刀", "3.00", "5.00", "15.00", "破损", "备注：仓库漏水"}},
        {lossOrOverflow(0), found,
         {"商品报溢单", "仓库：主仓库", "日期：2026-03-15", "扳手", "2.00", "20.00", "40.00", "盘盈", "备注：多发退回"},
         nullptr,
         true,
         1},
        {lossOrOverflow(0), lost, {"商品报损单", "仓库：主仓库", "螺丝刀", "3.00", "破损", "备注：仓库漏水"}, nullptr, false},
    };
    // The form's name and the cost right are globals, so they are put back after the loop for
    // whatever runs next.
    const QString kept = kcdbTemplate;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString() + " " + (c.transferForm ? c.transferForm : ""));
        // Set anew for each case, so that the sale price form of one row does not carry over to
        // the next.
        kcdbTemplate = c.transferForm ? QString::fromLatin1(c.transferForm) : kept;
        showCostRight = c.costs;
        c.w->cxPage->setCurrentIndex(2);
        if (auto* b = qobject_cast<TF_Bsby*>(c.w))
            b->comType3->setCurrentIndex(c.lossKind);
        c.w->query->viewButtons[0]->click();
        // The window's kind describes its list and number field, which lets one loop find the
        // document in all three windows.
        const DocKind::QueryView& view = c.w->kind().queryPages[0].views[0];
        // The button below prints the list's current row, so the document has to be located first.
        ASSERT_TRUE(view.list->locate(view.numberField, c.number));
        ASSERT_TRUE(previewOf([&] { c.w->query->btn_Chakan3->click(); }));
        const printed::Preview& p = last();
        expectShows(p.page(0), QStringList{"岚禾商贸有限公司", "单号：" + c.number} + c.shows);
        // The loss of 3 at 5 must still print its quantity 3.00, but neither the price 5.00 nor
        // the amount 15.00.
        if (!c.costs) {
            for (const char* cost : {"5.00", "15.00"})
                EXPECT_FALSE(p.page(0).contains(cost)) << cost;
        }
        EXPECT_TRUE(p.text.contains(c.number));
    }
    kcdbTemplate = kept;
    showCostRight = true;
}

// Without the cost right the grids hide the transfer's and the stocktake's
// prices and amounts; their document forms print them and have no form
// without: the print is refused, saying why, rather than showing them.
TEST_F(StockPrints, DocumentFormsWithHiddenCostsAreNotPrinted)
{
    const QString moved = transfer(true), counted = stocktake(true);
    const struct {
        TF_DocFrame* w;
        QString number;
    } cases[] = {{transfers(), moved}, {stocktakes(), counted}};
    // Taken away only after the documents are saved and the windows opened, so each window is
    // activated again below with the right already gone.
    showCostRight = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        c.w->FormActivate();
        c.w->cxPage->setCurrentIndex(2);
        c.w->query->viewButtons[0]->click();
        const DocKind::QueryView& view = c.w->kind().queryPages[0].views[0];
        ASSERT_TRUE(view.list->locate(view.numberField, c.number));
        // Previews pile up over the test, so an unchanged count shows that the click produced
        // none.
        const qsizetype before = previews.size();
        // Emptied so that the text checked below can only come from this click.
        ui->clear();
        c.w->query->btn_Chakan3->click();
        EXPECT_EQ(previews.size(), before);
        EXPECT_EQ(ui->lastText(), "您没有查看该报表中金额或价格的权限，不能打印！");
        // Besides the refused document form, printing the list itself is switched off too.
        EXPECT_FALSE(c.w->query->btn_Prin3->isEnabled());
    }
    showCostRight = true;
}

}  // namespace
