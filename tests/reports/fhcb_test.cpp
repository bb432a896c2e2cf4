// The shipped-cost statistics on the list frame.
#include "reports/fhcb.h"
#include "reports/register_ledger.h"
#include "reportsfixture.h"

#include <QRegularExpression>

namespace {

// Seeds a small ledger, opens the shipped-cost window on it and checks the same figures in the
// grid, the print and the export. Setup writes a sale, a requisition and a receipt, and the
// receipt must stay out of the list. Previews are captured before a window prints, and a changed
// party, view or stored cost shows only after another search.
class ShippedCost : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        registerLedgerReportForms();
        exec("insert into jxc_dept (de_sn,de_name) values ('300001','生产部')");
        ledger("xs", "XS260305-0001", "2026-03-05", "G001", "100001", "100002", 15, 4);
        ledger("ly", "LY260306-0001", "2026-03-06", "G001", "100001", "300001", 5, 2);
        ledger("cj", "CJ260301-0001", "2026-03-01", "G001", "100001", "100002", 5, 10);
        // Only the sale gets a cost: 4 pieces at 5 make 20.
        exec("update jxc_goodslist set gl_cbj=5,gl_zcb=20 where gl_flag='xs'");
    }
};

TEST_F(ShippedCost, ListsWhatLeftByPartyWithItsCost)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Fhcb>("TF_Fhcb");
    StatPanel* p = w->panel;
    // The requisition comes first though it is dated a day after the sale, so the order is not by
    // date.
    EXPECT_EQ(column(p->grid(), "gl_djh"), (QStringList{"LY260306-0001", "XS260305-0001"}));
    // a requisition has no cost of its own
    EXPECT_EQ(column(p->grid(), "zje"), (QStringList{"", "20"}));
    reportShot(w, "fhcb");
    p->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.last().text.contains("发货成本统计"));
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();

    // The department's key carries a "d" before its number 300001; the other party below is picked
    // by its bare number.
    ASSERT_TRUE(p->pickParty("d300001"));
    p->search();
    EXPECT_EQ(column(p->grid(), "gl_djh"), (QStringList{"LY260306-0001"}));
    ASSERT_TRUE(p->pickParty("100002"));
    p->selectView(1);
    p->search();
    EXPECT_EQ(column(p->grid(), "zsl"), (QStringList{"4"}));
    EXPECT_EQ(column(p->grid(), "zje"), (QStringList{"20"}));
    const office::Sheet s = exported(p, "fhcb");
    EXPECT_EQ(s.dataRowCount(), 1);
}

// A cost of half a cent prints as the grid shows it (the nearest double
// of each lies a hair below the half).
TEST_F(ShippedCost, PrintedCostsRoundAsTheGridShowsThem)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Fhcb>("TF_Fhcb");
    StatPanel* p = w->panel;
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"43.175", "43.18"}, {"2.675", "2.68"}, {"1.005", "1.01"}, {"-8.345", "-8.35"}};
    // A half goes away from zero: 2.675 gives 2.68 and -8.345 gives -8.35.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("update jxc_goodslist set gl_zcb=%1 where gl_flag='xs'").arg(QLatin1String(c.stored)));
        p->search();
        // Row 1 is the sale, listed after the requisition.
        const QString grid = shown(p->grid(), "zje").value(1);
        EXPECT_EQ(QString(grid).remove(QRegularExpression(QStringLiteral("[^-0-9.]"))), QLatin1String(c.shown));
        p->printList();
        ASSERT_FALSE(previews.isEmpty());
        const QStringList page = previews.last().page(0);
        // The list must hold the figure as a whole text; a longer text containing it would not
        // match.
        EXPECT_TRUE(page.contains(QLatin1String(c.shown))) << page.join('|').toStdString();
    }
}

}  // namespace
