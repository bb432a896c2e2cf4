// The movement summary window on the list frame: its list, print and export.
#include "platform/ui/keyedcombo.h"
#include "reports/jxchz.h"
#include "reports/register_ledger.h"
#include "reportsfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

namespace {

class MovementSummary : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        registerLedgerReportForms();
        // before March, then March's movements (the fixture's clock: 2026-03-15)
        ledger("qc", "", "2026-02-01", "G001", "100001", "", 4, 10, 10);
        ledger("qc", "", "2026-02-01", "G001", "100002", "", 4, 6, 6);   // no movement in March
        ledger("cj", "CJ260301-0001", "2026-03-01", "G001", "100001", "100002", 4, 5, 15);
        ledger("xs", "XS260305-0001", "2026-03-05", "G001", "100001", "100002", 9, 3, 12);
        ledger("cj", "CJ260302-0001", "2026-03-02", "G002", "100002", "100002", 20, 2, 2);
        exec("update jxc_goodslist set gl_kczje=gl_kc*4 where g_sn='G001'");
        exec("update jxc_goodslist set gl_kczje=gl_kc*20,gl_pjjj=20 where g_sn='G002'");
    }
};

TEST_F(MovementSummary, ListsOpeningInOutAndClosingPerGoods)
{
    auto* w = open<TF_Jxchz>("TF_Jxchz");
    StatPanel* p = w->panel;
    EXPECT_EQ(p->tdate1->date(), QDate(2026, 3, 1));
    EXPECT_TRUE(p->switchBoxes.value("chkBq")->isChecked());
    DataGrid* g = p->grid();
    EXPECT_EQ(column(g, "g_sn"), (QStringList{"G001", "G002"}));
    // G001: opening 16 over both warehouses, in 5, out 3, closing 18 (the
    // quiet warehouse's 6 included)
    EXPECT_EQ(column(g, "gl_kc"), (QStringList{"16", "0"}));
    EXPECT_EQ(column(g, "rksl"), (QStringList{"5", "2"}));
    EXPECT_EQ(column(g, "cksl"), (QStringList{"3", "0"}));
    EXPECT_EQ(column(g, "glkc"), (QStringList{"18", "2"}));
    EXPECT_EQ(column(g, "glkczje"), (QStringList{"72", "40"}));
    reportShot(w, "jxchz");

    // one warehouse
    keyedcombo::selectKey(p->comCk, "100002");
    p->search();
    EXPECT_EQ(column(g, "g_sn"), (QStringList{"G002"}));
    p->switchBoxes.value("chkBq")->click();
    p->search();
    EXPECT_EQ(column(g, "g_sn"), (QStringList{"G001", "G002"}));
    EXPECT_EQ(column(g, "glkc"), (QStringList{"6", "2"}));
}

TEST_F(MovementSummary, PrintsAndExportsTheList)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Jxchz>("TF_Jxchz");
    w->panel->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.last().text.contains("进销存汇总表"));
    EXPECT_TRUE(previews.last().text.contains("螺丝刀"));
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty())
        QFile::copy(previews.last().pdf, shots + "/jxchz.pdf");
    const office::Sheet s = exported(w->panel, "jxchz");
    ASSERT_EQ(s.dataRowCount(), 2);
    EXPECT_EQ(s.numberText(1, s.column("期末数量")), "18");
}

}  // namespace
