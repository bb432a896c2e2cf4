// The sales window as a clerk reads it: the pending lines count their rows
// once.
#include "platform/ui/datagrid.h"
#include "salesfixture.h"
#include "support/entrysave.h"
#include "support/gridcuts.h"
#include "support/clerkkeys.h"
#include "support/querycase.h"
#include "platform/os/clock.h"
#include "sales/xsth.h"
#include "sales/xsth_dialogs.h"
#include "sales/spxs_add.h"
#include "sales/spxs_sele.h"
#include "coreui/basket.h"
#include "coreui/formats.h"
#include "coreui/querypage.h"
#include "coreui/kitchooser.h"
#include "core/datamodule.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

using SalesScreen = SalesFixture;

TEST_F(SalesScreen, PendingLinesFooterCountsOnce)
{
    TF_Spxs* w = openSalesWindow();
    for (const char* code : {"6901", "6902"}) {
        w->entry->tSptm->setText(QString::fromLatin1(code));
        w->tSptmKeyDown();
    }
    entrysave::saveEntry(w, ui, false);
    w->cxPage->setCurrentIndex(1);
    DataGrid* g = w->pending->cxGrid3View;
    ASSERT_EQ(g->model()->rowCount(), 2);
    // a count is a whole number; sums show their decimals
    QStringList counts;
    for (int i = 0; i < g->columnCount(); ++i) {
        const QString f = g->column(i).field;
        const QString t = g->footerText(f);
        if (!t.isEmpty() && t.back().isDigit() && !t.contains(QLatin1Char('.')))
            counts << f;
    }
    EXPECT_EQ(counts, QStringList{QStringLiteral("g_sn")}) << counts.join(',').toStdString();
    EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("2"));
    EXPECT_EQ(g->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数："));
}

}  // namespace

namespace {
// The return's line dialog lists the customer's earlier sales of the goods
// as the other grids show them: dates whole, money with its sign and
// separators, none of it cut.
TEST_F(SalesScreen, ReturnLineDialogShowsItsHistoryFormatted)
{
    const DocKindDef& k = dockinds::byKey("XS");
    const QString n = docs::freshNumber(k, "2026-03-15");
    docs::Line l;
    l.goods = "G001";
    l.price = 999999999.99;
    l.qty = 1;
    l.amount = 999999999.99;
    l.extra = {{k.lineRate, 1}, {k.lineCost, 10}};
    docs::addDraftLine(k, n, "2026-03-15 10:30:00", l);
    docs::Head h;
    h.party = h.handler = h.warehouse = "100001";
    h.date = "2026-03-15 10:30:00";
    h.settlement = 1;
    const docs::Outcome o = docs::savePending(k, n, h);
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    ASSERT_TRUE(docs::approve(k, docs::Doc{o.number, 0}, {}, [](const QString&) { return true; }).ok());

    sysParams.cs_jhzk = "0";
    auto* r = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    r->FormActivate();
    r->entry->tSptm->setText("6901");
    r->tSptmKeyDown();
    bool looked = false;
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* d = qobject_cast<TF_Xsth_Sele*>(m)) {
            d->show();
            QApplication::processEvents();
            DataGrid* g = d->cxGridView;
            EXPECT_TRUE(g->isVisible());
            EXPECT_EQ(g->model()->rowCount(), 1);
            // the date as the book keeps it, with the time of day
            const QString date = g->cellText(0, "ls_xsrq");
            EXPECT_EQ(date, "2026-03-15 10:30:00");
            EXPECT_GE(g->columnWidth("ls_xsrq"), g->fontMetrics().horizontalAdvance(date) + 8);
            EXPECT_EQ(g->cellText(0, "ls_dj"), "￥999,999,999.99");
            EXPECT_EQ(g->cellText(0, "ls_zje"), "￥999,999,999.99");
            EXPECT_EQ(g->cellText(0, "ls_sl"), "1.00");
            EXPECT_EQ(gridcuts::of(g).join('\n').toStdString(), "");
            // no caption stands without its value: not the last purchase
            // price, nor the discounted price with discounts off
            QStringList alone;
            for (QGridLayout* grid : d->findChildren<QGridLayout*>())
                for (int i = 0; i < grid->count(); ++i) {
                    int row, col, rows, cols;
                    grid->getItemPosition(i, &row, &col, &rows, &cols);
                    auto* caption = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
                    QLayoutItem* next = grid->itemAtPosition(row, col + 1);
                    if (caption && caption->isVisible() && caption->text().endsWith("：") &&
                        (!next || !next->widget() || !next->widget()->isVisible()))
                        alone << caption->text();
                }
            EXPECT_EQ(alone.join(',').toStdString(), "");
            salesShot(d, "xsth_sele_history");
            looked = true;
            d->reject();
        }
        return 1;
    };
    r->btnModiClick();
    EXPECT_TRUE(looked);
}
}  // namespace

namespace {
// Up on the date's year asks about the date a year ahead; the question's
// box takes the focus from the date (which draws that date's number). No
// brings back today, and the sale shows today's number, also once the
// clerk has left the date.
TEST_F(SalesScreen, RefusedFutureDateShowsTheNumberOfTheDateKept)
{
    TF_Spxs* w = openSalesWindow();
    w->resize(1300, 720);
    clerk::showActive(w);
    const QString today = w->entry->jsn->text();
    ASSERT_EQ(today.mid(2, 6), Clock::today().toString("yyMMdd"));
    clerk::refuseYearAhead(*ui, w->entry->dateCg, w->entry->tnote);
    EXPECT_EQ(w->entry->dateCg->date(), Clock::today());
    EXPECT_EQ(w->entry->jsn->text().mid(2, 6), today.mid(2, 6));
    // the focus back on the date leaves it
    clerk::press(Qt::Key_Tab);
    EXPECT_EQ(w->entry->dateCg->date(), Clock::today());
    EXPECT_EQ(w->entry->jsn->text().mid(2, 6), today.mid(2, 6));
    clerk::shot(w, QStringLiteral("spxs_future_date_refused"));
    w->hide();
}
}  // namespace

namespace {
// The kit chooser opened by F3 shows its prices, quantities and stock as
// every grid shows them, and its footers count under "记录数：".
TEST_F(SalesScreen, KitChooserShowsItsFiguresFormatted)
{
    exec("update jxc_plxx set pl_sl=2 where pl_gsn='G002'");
    exec("update jxc_goods set g_sj=1234.5,g_kc=40 where g_sn='K001'");
    exec("update jxc_goods set g_kc=40 where g_sn='G002'");
    TF_Spxs* w = openSalesWindow();
    w->resize(1300, 720);
    clerk::showActive(w);
    bool seen = false;
    ui->onModal = [&](QWidget* m) -> int {
        auto* kit = qobject_cast<TF_KitChooser*>(m);
        if (!kit)
            return 0;
        seen = true;
        kit->FormActivate();
        kit->show();
        QApplication::processEvents();
        EXPECT_EQ(kit->kitGrid->cellText(0, "g_sj"), "￥1,234.50");
        const int g002 = F_DataModule->Q_Plxx.locate("pl_gsn", "G002") ? F_DataModule->Q_Plxx.recNo() - 1 : -1;
        EXPECT_GE(g002, 0);
        EXPECT_EQ(kit->partGrid->cellText(g002, "pl_sl"), "2.00");
        EXPECT_EQ(kit->partGrid->cellText(g002, "g_kc"), "40.00");
        EXPECT_EQ(kit->kitGrid->footerText("g_sn"), "记录数：1");
        EXPECT_EQ(kit->partGrid->footerText("pl_gsn"), "记录数：2");
        clerk::shot(kit, QStringLiteral("kit_chooser"));
        kit->hide();
        return 0;
    };
    clerk::press(Qt::Key_F3);
    ui->onModal = nullptr;
    EXPECT_TRUE(seen);
    w->hide();
}
}  // namespace

namespace {
// The field of the grid's column under the caption ("" when none).
QString fieldOf(const DataGrid* g, const QString& caption)
{
    for (int i = 0; i < g->columnCount(); ++i)
        if (g->column(i).caption == caption)
            return g->column(i).field;
    return {};
}

// The figures a clerk reads on the sales window as the other figures show:
// the lines' 折扣 in the rate's format, their quantity total by its
// thousands, the line dialog's 当前库存 and the basket's 打折率 and 折后价
// formatted; the query's 汇总表 keeps 生产厂商 hidden, origin switch on.
TEST_F(SalesScreen, RatesStockAndQuantityTotalsShowFormatted)
{
    sysParams.cs_chandi = "1";
    TF_Spxs* w = openSalesWindow();
    w->resize(1300, 720);
    clerk::showActive(w);
    entryLines(w, {saleLine("G001", 15, 1234, 0.8, 10), saleLine("G002", 30, 1, 1, 20)});
    DataGrid* g = w->entry->cxGridView;
    ASSERT_EQ(g->model()->rowCount(), 2);
    const int g001 = g->cellText(0, "g_sn") == "G001" ? 0 : 1;
    EXPECT_EQ(g->cellText(g001, "ls_dzl"), "0.8000");
    EXPECT_EQ(g->cellText(1 - g001, "ls_dzl"), "1.0000");
    EXPECT_EQ(g->footerText("ls_sl"), "1,235.00");
    salesShot(w, "spxs_rates_totals");

    QString stockShown, rate, discounted;
    bool picking = false;
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* sele = qobject_cast<TF_Spxs_Sele*>(m)) {
            sele->show();
            if (!picking) {
                stockShown = sele->gkc->text();
                clerk::shot(sele, "spxs_sele_stock");
                sele->reject();
                return 0;
            }
            sele->tdzl->setValue(0.8);
            sele->btnOKClick();
        } else if (auto* add = qobject_cast<TF_Spxs_Add*>(m)) {
            F_DataModule->Q_GoodsXs.locate("g_sn", "G002");
            picking = true;
            add->btnSeleClick();
            picking = false;
            add->show();
            QApplication::processEvents();
            DataGrid* basket = add->cxGrid1View;
            EXPECT_EQ(basket->model()->rowCount(), 1);
            rate = basket->cellText(0, fieldOf(basket, "打折率"));
            discounted = basket->cellText(0, fieldOf(basket, "折后价"));
            clerk::shot(add, "spxs_basket_rates");
            static_cast<QDialog*>(add)->reject();
        }
        return 0;
    };
    clerk::doubleClick(g->view(), g001);
    EXPECT_EQ(stockShown, "10.00");
    ui->answers.enqueue(Ui::Yes);   // G002 is on the sale already: once more
    ui->answers.enqueue(Ui::No);    // and the basket is left unsaved
    w->btnAddOldClick();
    ui->onModal = nullptr;
    EXPECT_EQ(rate, "0.8000");
    EXPECT_EQ(discounted, "￥24.00");

    w->cxPage->setCurrentIndex(2);
    DocQueryPage* q = w->queryPages[0];
    const int summary = viewNamed(w, QStringLiteral("汇总表"));
    ASSERT_GE(summary, 0);
    w->selectView(summary);
    EXPECT_GE(q->queryGrids[summary]->columnIndex("g_sccs"), 0);
    EXPECT_FALSE(q->queryGrids[summary]->columnVisible("g_sccs"));
    EXPECT_TRUE(q->queryGrids[summary]->columnVisible("g_bz"));
    w->hide();
}
}  // namespace
