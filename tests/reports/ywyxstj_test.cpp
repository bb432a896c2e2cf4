// The salesman performance window on the list frame.
#include "reports/register_ledger.h"
#include "reports/ywyxstj.h"
#include "reportsfixture.h"

#include <QComboBox>

namespace {

class SalesmanWindow : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        registerLedgerReportForms();
        exec("insert into jxc_user (u_sn,u_name,u_tc,u_jy) values ('U1','周明',5,0)");
        exec("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje,ls_sfje,ls_yhje,ls_hkje) "
             "values ('XS260305-0001','100002','100001','U1','2026-03-05',1,1000,800,0,0)");
        exec("insert into jxc_ysyfk (k_djlx,k_rq,u_sn,k_ghskh,k_sfje,k_yfje) values "
             "('SK','2026-03-06','U1','100002',100,0)");
    }
};

TEST_F(SalesmanWindow, ListsEachSalesmanAndTheChosenOnesCustomers)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    StatPanel* p = w->panel;
    DataGrid* g = p->grid();
    const int row = column(g, "u_sn").indexOf("U1");
    ASSERT_GE(row, 0);
    EXPECT_EQ(column(g, "yfje").value(row), "1000");
    EXPECT_EQ(column(g, "sfje").value(row), "900");
    EXPECT_EQ(column(g, "wfje").value(row), "100");
    EXPECT_EQ(column(g, "tcje").value(row), "45");
    reportShot(w, "ywyxstj");
    p->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.last().text.contains("周明"));
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();

    p->comUser->setCurrentIndex(p->comUser->findText("周明"));
    p->selectView(1);
    p->search();
    g = p->grid();
    const int c = column(g, "kh_name").indexOf("华联超市");
    ASSERT_GE(c, 0);
    EXPECT_EQ(column(g, "hjje").value(c), "1000");
    EXPECT_EQ(column(g, "wfje").value(c), "100");
    reportShot(w, "ywyxstj_customers");
}

}  // namespace
