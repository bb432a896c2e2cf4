// The list frame on the receipt statistics: the period menu, the pickers,
// the kind filter, the rights over money columns, export and print.
#include "coreui/statframe.h"
#include "platform/os/clock.h"
#include "reports/ledgerlists.h"
#include "reportsfixture.h"
#include "support/clerkkeys.h"
#include "platform/ui/exportfooter.h"
#include "platform/ui/gridexport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

TEST(PeriodMenu, ItemsGiveTheirDates)
{
    struct Case {
        const char* today;
        const char* item;
        const char* from;
        const char* to;
    } cases[] = {
        {"2026-03-01", "本月(&Y)", "2026-03-01", "2026-03-01"},
        {"2026-01-15", "上月(&Z)", "2025-12-01", "2025-12-31"},
        {"2026-01-15", "最近一月(&X)", "2025-12-01", "2026-01-15"},
        {"2026-03-10", "最近七天(&W)", "2026-03-03", "2026-03-10"},
        {"2026-03-01", "昨天(&U)", "2026-02-28", "2026-02-28"},
        {"2026-03-10", "前天(&V)", "2026-03-08", "2026-03-08"},
        {"2026-03-10", "今天(&T)", "2026-03-10", "2026-03-10"},
        {"2026-03-10", "所有时间(&A)", "2000-01-01", "9999-12-31"},
    };
    for (const Case& c : cases) {
        const auto [a, b] = periodOf(QString::fromUtf8(c.item), QDate::fromString(c.today, "yyyy-MM-dd"));
        EXPECT_EQ(a.toString("yyyy-MM-dd").toStdString(), c.from) << c.item;
        EXPECT_EQ(b.toString("yyyy-MM-dd").toStdString(), c.to) << c.item;
    }
}

class ReceiptStats : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        ledger("cj", "CJ260301-0001", "2026-03-01", "G001", "100001", "100002", 5, 10, 10, "首批");
        ledger("cj", "CJ260305-0001", "2026-03-05", "G002", "100002", "100002", 20, 4, 4);
        ledger("sc", "SC260310-0001", "2026-03-10", "G001", "100001", "100002", 6, 3, 13);
        ledger("xs", "XS260311-0001", "2026-03-11", "G001", "100001", "100002", 15, 2, 11);
        ledger("cj", "CJ260220-0001", "2026-02-20 09:30:00", "G002", "100001", "100001", 21, 1, 1);
        ledger("cj", "", "2026-03-02", "G001", "100001", "", 5, 99, 99);   // opening stock: never listed
        ledger("cj", "CJ260320-0001", "2026-03-20 17:45:00", "00000000", "100001", "100002", -3, 1, 0);
    }
    void TearDown() override
    {
        Clock::setReal();
        ReportsFixture::TearDown();
    }
    TF_Rktj* window() { return open<TF_Rktj>("TF_Rktj"); }
};

TEST_F(ReceiptStats, ListsReceiptsOfTheMonthNewestFirstAndNarrowsByParty)
{
    TF_Rktj* w = window();
    StatPanel* p = w->panel;
    EXPECT_EQ(p->tdate1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(p->tdate2->date(), QDate(2026, 3, 20));
    // a row dated on the last day with a time of day is in
    EXPECT_EQ(column(p->grid(), "gl_djh"),
              QStringList({"CJ260320-0001", "SC260310-0001", "CJ260305-0001", "CJ260301-0001"}));
    EXPECT_EQ(p->grid()->footerText("gl_kdrq"), "4");
    EXPECT_EQ(p->grid()->footerText("gl_djh"), "记录数：");
    reportShot(w, "rktj");

    // a department keeps its production receipts, a supplier its purchases
    ASSERT_TRUE(p->pickParty("d100002"));
    EXPECT_EQ(column(p->grid(), "gl_djh"), QStringList({"SC260310-0001"}));
    EXPECT_EQ(curGhsSn, "d100002");
    ASSERT_TRUE(p->pickParty("100002"));
    EXPECT_EQ(column(p->grid(), "gl_djh"), QStringList({"CJ260320-0001", "CJ260305-0001", "CJ260301-0001"}));
    // typing without choosing keeps the party; an emptied edit drops it
    p->tGhsName->setText("东");
    p->search();
    EXPECT_EQ(p->grid()->dataset()->recordCount(), 3);
    p->tGhsName->clear();
    p->search();
    EXPECT_EQ(p->grid()->dataset()->recordCount(), 4);

    // the key: goods code, name, short code, note; the percent sign cannot be typed
    clerk::showActive(w);
    p->tKey->setFocus();
    clerk::type("%LSD");
    EXPECT_EQ(p->tKey->text(), "LSD");
    clerk::press(Qt::Key_F2);
    EXPECT_EQ(column(p->grid(), "gl_djh"), QStringList({"SC260310-0001", "CJ260301-0001"}));
    p->tKey->setText("首批");
    p->search();
    EXPECT_EQ(column(p->grid(), "gl_djh"), QStringList({"CJ260301-0001"}));
    p->tKey->clear();

    // "上月" through the menu: the row with a time of day on the last day counts
    p->setPeriod("上月(&Z)");
    EXPECT_EQ(column(p->grid(), "gl_djh"), QStringList({"CJ260220-0001"}));
    // Esc closes the window, also over an open picker
    p->btnGhsSele->click();
    EXPECT_TRUE(p->partyPanel->isVisible());
    clerk::press(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ReceiptStats, ClassPickerAndKindFilter)
{
    TF_Rktj* w = window();
    StatPanel* p = w->panel;
    EXPECT_EQ(p->tsplb->text(), "所有类别");
    // the root lists the discount goods too; a class keeps its goods only
    EXPECT_TRUE(column(p->grid(), "g_sn").contains("00000000"));
    ASSERT_TRUE(F_DataModule->Q_GClass5.locate("gc_sn", "002"));
    p->pickClass();
    EXPECT_EQ(p->tsplb->text(), "五金");
    EXPECT_EQ(column(p->grid(), "gl_djh"), QStringList({"CJ260305-0001"}));
    ASSERT_TRUE(F_DataModule->Q_GClass5.locate("gc_sn", ""));
    p->pickClass();

    // the kind filter works on the loaded rows; the next query clears it
    p->filterKind(2);
    EXPECT_EQ(shown(p->grid(), "gl_djh"), QStringList({"SC260310-0001"}));
    p->filterKind(0);
    EXPECT_EQ(shown(p->grid(), "gl_djh").size(), 4);
    p->filterKind(1);
    EXPECT_EQ(shown(p->grid(), "gl_djh").size(), 3);
    p->search();
    EXPECT_EQ(shown(p->grid(), "gl_djh").size(), 4);
}

TEST_F(ReceiptStats, RestrictedOperatorSeesHisWarehousesOnly)
{
    sysParams.cs_cgyh = "1";
    curRoleSn = "100002";
    curAdminSn = "100002";
    TF_Rktj* w = window();
    EXPECT_EQ(column(w->panel->grid(), "gl_djh"), QStringList({"CJ260305-0001"}));
    curAdminSn = "100009";   // listed in no warehouse
    w->panel->search();
    EXPECT_TRUE(w->panel->grid()->dataset()->isEmpty());
    curRoleSn = "100001";    // the administrator sees every warehouse
    w->panel->search();
    EXPECT_EQ(w->panel->grid()->dataset()->recordCount(), 4);
}

// Without the cost right the price and amount stay out of the grid, its
// export and its print.
TEST_F(ReceiptStats, MoneyFollowsTheRightsOnScreenInExportAndPrint)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    TF_Rktj* w = window();
    StatPanel* p = w->panel;
    EXPECT_TRUE(p->grid()->columnVisible("gl_zje"));
    office::Sheet all = exported(p, "rktj");
    EXPECT_GE(all.column("总金额"), 0);
    EXPECT_EQ(all.dataRowCount(), 4);
    EXPECT_EQ(all.text(1, all.column("单据号")), "CJ260320-0001");
    {
        // the footer's totals under the rows, as the grid shows them
        office::Sheet whole;
        ASSERT_TRUE(office::readFirstSheet(QDir(folder()).filePath("rktj.xlsx"), &whole));
        ASSERT_EQ(whole.dataRowCount(), 5);
        EXPECT_TRUE(gridexport::endsWithTotals(whole));
        const QStringList fields = p->grid()->visibleFields();
        for (const char* f : {"gl_djh", "gl_zje"})
            EXPECT_EQ(whole.text(5, int(fields.indexOf(f))), p->grid()->footerText(f)) << f;
    }
    p->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].text.contains("入库统计表"));
    EXPECT_TRUE(previews[0].text.contains("CJ260305-0001"));
    EXPECT_TRUE(previews[0].text.contains("2026-03-01"));

    showCostRight = false;
    w = window();
    EXPECT_FALSE(p->grid()->columnVisible("gl_zje"));
    EXPECT_FALSE(p->grid()->columnVisible("gl_dj"));
    EXPECT_FALSE(p->btn_Prin->isEnabled());
    office::Sheet bare = exported(p, "rktj_nocost");
    EXPECT_EQ(bare.column("总金额"), -1);
    EXPECT_EQ(bare.column("单价"), -1);
    EXPECT_EQ(bare.dataRowCount(), 4);
    p->printList();
    EXPECT_EQ(previews.size(), 1);
}

TEST_F(ReceiptStats, ViewsTheDocumentOfTheRow)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    exec("insert into jxc_jhd (gl_djh,j_jhrq,ghs_sn,ck_sn,j_status,a_name) values "
         "('CJ260305-0001','2026-03-05','100002','100002',1,'admin')");
    exec("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje) values ('CJ260305-0001','G002',4,20,80)");
    TF_Rktj* w = window();
    StatPanel* p = w->panel;
    ASSERT_TRUE(p->result()->locate("gl_djh", "CJ260305-0001"));
    p->viewDocument();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].text.contains("CJ260305-0001"));
    EXPECT_TRUE(previews[0].text.contains("扳手"));
    // an empty list views nothing
    p->tKey->setText("没有这种商品");
    p->search();
    p->viewDocument();
    EXPECT_EQ(previews.size(), 1);
}

// A window of a document view and a summary view: the summary hides the
// amount and the margin as the document view does, on screen and in its
// export, and neither prints without the right.
TEST_F(ReceiptStats, SummaryViewHidesMoneyAsTheDocumentViewDoes)
{
    StatDesc d;
    d.caption = QStringLiteral("汇总");
    d.money = StatDesc::CostRight;
    StatView lines;
    lines.caption = QStringLiteral("单据");
    lines.list = &F_DataModule->Q_Rktj;
    lines.report = QStringLiteral("rktjb");
    lines.sql = [](const StatFilter&) {
        return QStringLiteral("select * from jxc_goodslist where gl_djh<>'' and gl_kdrq>=:d1 and gl_kdrq<=:d2 "
                              "order by gl_kdrq desc,id");
    };
    lines.columns = {{"单据号", "gl_djh", 120}, {"总金额", "gl_zje", 80, DocColumn::Money, DocColumn::Sum}};
    StatView summary;
    summary.caption = QStringLiteral("汇总");
    summary.list = &F_DataModule->Q_Jxchz;
    summary.report = QStringLiteral("rktjb");
    summary.sql = [](const StatFilter&) {
        return QStringLiteral("select g_sn,sum(gl_sl) as gl_sl,sum(gl_zje) as gl_zje,sum(gl_zje-gl_sl*gl_pjjj) as "
                              "gl_lr from jxc_goodslist where gl_djh<>'' and gl_kdrq>=:d1 and gl_kdrq<=:d2 group by "
                              "g_sn order by g_sn");
    };
    summary.columns = {{"商品编号", "g_sn", 90},
                       {"数量", "gl_sl", 70, DocColumn::Qty, DocColumn::Sum},
                       {"总金额", "gl_zje", 80, DocColumn::Money, DocColumn::Sum},
                       {"毛利", "gl_lr", 80, DocColumn::Money, DocColumn::Sum}};
    d.views = {lines, summary};
    showCostRight = false;
    TF_StatWindow w(d);
    w.FormActivate();
    StatPanel* p = w.panel;
    ASSERT_EQ(p->viewButtons.size(), 2);
    p->viewButtons[1]->click();
    EXPECT_EQ(p->currentView(), 1);
    EXPECT_EQ(column(p->grid(), "g_sn"), QStringList({"00000000", "G001", "G002"}));
    for (int view = 0; view < 2; ++view)
        EXPECT_FALSE(p->grids[view]->columnVisible("gl_zje")) << view;
    EXPECT_FALSE(p->grids[1]->columnVisible("gl_lr"));
    const office::Sheet s = exported(p, "summary_nocost");
    EXPECT_GE(s.column("数量"), 0);
    EXPECT_EQ(s.column("总金额"), -1);
    EXPECT_EQ(s.column("毛利"), -1);
    EXPECT_FALSE(p->btn_Prin->isEnabled());
}

}  // namespace
