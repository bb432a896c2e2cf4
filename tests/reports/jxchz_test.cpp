// The movement summary window on the list frame: its list, print and export.
#include "platform/db/dataset.h"
#include "platform/ui/keyedcombo.h"
#include "reports/jxchz.h"
#include "reports/register_ledger.h"
#include "reportsfixture.h"
#include "support/clerkkeys.h"
#include "support/pagereads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTableView>
#include <QTest>
#include <sqlite3.h>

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

// Goods worth eleven digits, with a long name, print each figure and the
// name whole: the name wraps in its row, the figures stay whole on theirs.
TEST_F(MovementSummary, LargeFiguresAndLongNamesPrintWhole)
{
    const QString name = QStringLiteral("不锈钢内六角圆柱头螺钉加长型带弹垫平垫组合套装（镀锌）");
    exec("update jxc_goods set g_name='" + name + "' where g_sn='G002'");
    // with the 40.00 received on the 2nd: 46,912,343,432.12 in
    ledger("cj", "CJ260303-0001", "2026-03-03", "G002", "100001", "100002", 20, 10, 12);
    exec("update jxc_goodslist set gl_dj=4691234339.212,gl_zje=46912343392.12,gl_kczje=56294812118.54 "
         "where gl_djh='CJ260303-0001'");
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Jxchz>("TF_Jxchz");
    w->panel->printList();
    ASSERT_EQ(previews.size(), 1);
    const QStringList page = reporttest::textsOf(previews.last().pages.pages.value(0));
    EXPECT_TRUE(page.contains(QStringLiteral("46,912,343,432.12"))) << page.join('|').toStdString();
    EXPECT_TRUE(page.contains(name));
    printed::expectNothingCut(previews.last().pages, {name});
    EXPECT_TRUE(previews.last().text.contains(QStringLiteral("46,912,343,432.12")));
}

// Ctrl+End on the list that works each goods out as it reads it reads its
// last goods from the end, not every goods before them worked out first,
// and the goods before the last come after them in the list's order.
TEST_F(MovementSummary, CtrlEndReadsTheLastGoodsFromTheEnd)
{
    for (const char* sn : {"G003", "G004", "G005"}) {
        goods(sn, "套筒", "TT", "002", 8, 0);
        ledger("cj", "CJ260303-0001", "2026-03-03", sn, "100001", "100002", 8, 1, 1);
    }
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    auto* w = open<TF_Jxchz>("TF_Jxchz");
    w->show();
    StatPanel* p = w->panel;
    p->search();
    db::Dataset* q = p->result();
    ASSERT_TRUE(q->sql().contains("jxc_movement(")) << "the list reads goods by goods";
    ASSERT_TRUE(q->canFetchMore());
    QStringList listed;
    q->forEachRow([&](const QVector<QVariant>& row) {
        listed << row.value(q->fieldIndex("g_sn")).toString() + '|' + row.value(q->fieldIndex("glkc")).toString();
        return true;
    });
    ASSERT_EQ(listed.size(), 5);
    DataGrid* g = p->grid();
    g->view()->setFocus();
    int largest = 0;
    sqlite3_trace_v2(accountDb().handle(), SQLITE_TRACE_STMT, pagereads::largestOffset, &largest);
    QTest::keyClick(g->view(), Qt::Key_End, Qt::ControlModifier);
    clerk::waitUntil([&] { return q->recNo() == listed.size(); });
    EXPECT_EQ(q->recNo(), listed.size());
    for (int i = listed.size() - 1; i >= 0; --i) {
        EXPECT_EQ(q->fieldByName("g_sn").asString() + '|' + q->fieldByName("glkc").asString(), listed[i]);
        q->prior();
    }
    sqlite3_trace_v2(accountDb().handle(), 0, nullptr, nullptr);
    EXPECT_EQ(largest, 0) << "no page is counted off from the start";
    w->close();
    db::Dataset::setDefaultPageSize(savedPage);
}

}  // namespace
