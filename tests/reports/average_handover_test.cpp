// The stock query hands its goods row and warehouse to the average-cost edit.
#include "coreui/formats.h"
#include "platform/ui/keyedcombo.h"
#include "reports/kccx.h"
#include "reports/ledgermaint.h"
#include "reports/register_ledger.h"
#include "reportsfixture.h"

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

}  // namespace
