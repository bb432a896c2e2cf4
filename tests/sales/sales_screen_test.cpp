// The sales window as a clerk reads it: the pending lines count their rows
// once.
#include "platform/ui/datagrid.h"
#include "salesfixture.h"
#include "support/entrysave.h"
#include "support/gridcuts.h"
#include "sales/xsth.h"
#include "sales/xsth_dialogs.h"

#include <QApplication>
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
