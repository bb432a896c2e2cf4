// The sales window as a clerk reads it: the pending lines count their rows
// once.
#include "platform/ui/datagrid.h"
#include "salesfixture.h"
#include "support/entrysave.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

using SalesScreen = SalesFixture;

TEST_F(SalesScreen, PendingLinesFooterCountsOnce)
{
    TF_Spxs* w = openSalesWindow();
    for (const char* code : {"6901", "6902"}) {
        w->tSptm->setText(QString::fromLatin1(code));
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
