// The stock query hands its goods row and warehouse to the average-cost edit.
#include "coreui/formats.h"
#include "platform/ui/keyedcombo.h"
#include "reports/kccx.h"
#include "reports/ledgermaint.h"
#include "reports/register_ledger.h"
#include "reportsfixture.h"
#include "support/bookimage.h"
#include "support/clerkkeys.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

using AverageHandover = ReportsFixture;

TEST_F(AverageHandover, StockQueryOpensTheEditForItsRowAndWarehouse)
{
    registerLedgerReportForms();
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','100001',4,5,0)");
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','100002',6,5,0)");
    auto* w = open<TF_Kccx>("TF_Kccx");
    StatPanel* p = w->current;
    keyedcombo::selectKey(p->comCk, "100002");
    p->search();
    ASSERT_TRUE(p->result()->locate("g_sn", "G001"));
    ASSERT_TRUE(w->btn_Xgjj->isEnabled());
    QString shown;
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_Kccx_Jj*>(m);
        if (!d)
            return 0;
        shown = d->gsn->text() + "/" + d->RSN->text() + "/" + d->gkc->text();
        d->txjj->setValue(7);
        d->btnOKClick();
        return 1;
    };
    w->btn_XgjjClick();
    EXPECT_EQ(shown, "G001/100002/分仓库");
    EXPECT_EQ(getScalar("select kc_cbj from jxc_kcsp where ck_sn='100002'"), "7");
    EXPECT_EQ(getScalar("select kc_cbj from jxc_kcsp where ck_sn='100001'"), "5");
}

// The edit offers the 成本均价 of the row it was opened on (over all
// warehouses the average of the stock rows, not the goods' figure of the
// warehouse that posted last), and confirming it unchanged writes nothing.
TEST_F(AverageHandover, TheEditOffersTheRowsAverageAndAnUnchangedOneWritesNothing)
{
    registerLedgerReportForms();
    // 20 at 5.00 and 36 at 5.4356: 295.6816 for 56, an average of 5.28;
    // the goods' own average is the main warehouse's, posted last
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','100001',20,5,0)");
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','100002',36,5.4356,0)");
    exec("update jxc_goods set g_kc=56,g_pjjj=5,g_cbj=5 where g_sn='G001'");
    ledger("cj", "CJ26030210001", "2026-03-02", "G001", "100002", "100002", 5.4356, 36, 36);
    ledger("cj", "CJ26030310001", "2026-03-03", "G001", "100001", "100002", 5, 20, 20);
    struct Case {
        const char* warehouse;   // the page's warehouse; empty: all
        const char* typed;       // what the clerk types over 新均价; empty: nothing
        const char* offered;     // 当前均价 as the dialog shows it
        bool writes;
        const char* costs;       // kc_cbj of both warehouses afterwards
        const char* value;       // the row's 库存总值 afterwards
    };
    const Case cases[] = {
        {"", "", "￥5.28", false, "5|5.4356", "295.68"},
        {"", "5.28", "￥5.28", false, "5|5.4356", "295.68"},
        {"100002", "", "￥5.44", false, "5|5.4356", "195.84"},
        {"100002", "5.440", "￥5.44", false, "5|5.4356", "195.84"},
        {"", "6", "￥5.28", true, "6|6", "336.00"},
    };
    auto* w = open<TF_Kccx>("TF_Kccx");
    StatPanel* p = w->current;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.warehouse) + "/" + c.typed);
        exec("update jxc_kcsp set kc_cbj=5 where ck_sn='100001'");
        exec("update jxc_kcsp set kc_cbj=5.4356 where ck_sn='100002'");
        exec("update jxc_goods set g_pjjj=5,g_cbj=5 where g_sn='G001'");
        if (*c.warehouse)
            keyedcombo::selectKey(p->comCk, c.warehouse);
        else
            keyedcombo::selectKey(p->comCk, keyedcombo::allKey);
        p->search();
        ASSERT_TRUE(p->result()->locate("g_sn", "G001"));
        const QString before = bookImage();
        QString offered, proposed;
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<TF_Kccx_Jj*>(m);
            if (!d)
                return 0;
            d->FormActivate();
            clerk::showActive(d);
            offered = d->gbz->text();
            proposed = d->txjj->text();
            if (*c.typed)
                clerk::type(c.typed);
            clerk::shot(d, "average_offered");
            clerk::press(Qt::Key_F5);
            EXPECT_FALSE(d->isVisible());
            return d->result();
        };
        w->btn_XgjjClick();
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(proposed, QString(c.offered).mid(1));
        if (c.writes)
            EXPECT_NE(bookImage(), before);
        else
            EXPECT_EQ(bookImage(), before);
        EXPECT_EQ(getScalar("select kc_cbj from jxc_kcsp where ck_sn='100001'") + "|" +
                      getScalar("select kc_cbj from jxc_kcsp where ck_sn='100002'"),
                  c.costs);
        // the list read again, on the goods
        EXPECT_EQ(p->result()->fieldByName("g_sn").asString(), "G001");
        EXPECT_EQ(QString::number(p->result()->fieldByName("kczje").asFloat(), 'f', 2), c.value);
    }
}

}  // namespace
