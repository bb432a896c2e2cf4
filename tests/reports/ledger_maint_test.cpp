// The maintenance dialogs of the stock ledger, driven by keys: the
// recalculation, the average-cost edit and the outbound re-pricing.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"
#include "platform/os/clock.h"
#include "platform/ui/keyedcombo.h"
#include "reports/ledgermaint.h"
#include "support/accountfixture.h"
#include "support/clerkkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

namespace {

// Drives three stock ledger dialogs through key presses against a small account and checks both
// what the operator is told and what the tables hold afterwards. SetUp books one goods in two
// warehouses, so that a test can show a run changed the chosen warehouse and left the other alone.
// Answers to questions are queued on the shared ui before the key that raises them, and results
// are read back with plain SQL.
class LedgerMaint : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        amountDecimals = 2;
        qtyDecimals = 2;
        execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_asn) values ('100002','二号仓库','')");
        execSql("insert into jxc_goods (g_sn,g_name,g_pjjj,g_cbj) values ('A1','苹果',5,5)");
        execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('A1','100001',8,1,0)");
        execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('A1','100002',2,1,0)");
        // Each warehouse gets a receipt of 10 dated yesterday with its running balance gl_kc at 0,
        // so a balance of 10 later can only come from a recalculation.
        for (const char* w : {"100001", "100002"})
            execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_dj,gl_zje,gl_djh,gl_kc,"
                                   "gl_pjjj,gl_kczje) values ('cj','%1','A1','%2',10,12,120,'CJ1',0,0,0)")
                        .arg(Clock::today().addDays(-1).toString("yyyy-MM-dd"), QLatin1String(w)));
    }
    void TearDown() override
    {
        Forms::clear();
        AccountFixture::TearDown();
    }
    static QString scalar(const QString& sql) { return getScalar(sql); }
};

TEST_F(LedgerMaint, RecalculationAsksRunsOnTheChosenWarehouseAndTells)
{
    TF_Kccx_Js w;
    w.FormActivate();
    EXPECT_EQ(w.comCk->currentText(), "所有仓库");
    const QDate t = Clock::today();
    // The start defaults to the first day of the previous month: opened on 15 March, it shows 1
    // February.
    EXPECT_EQ(w.tdate1->date(), QDate(t.year(), t.month(), 1).addMonths(-1));
    w.tdate1->setDate(t.addYears(-1));
    keyedcombo::selectKey(w.comCk, "100002");
    clerk::showActive(&w);

    // No: closes, nothing written
    ui->answers.enqueue(Ui::No);
    // The answer must already be queued here, because the question comes up while the key press is
    // being handled.
    clerk::press(Qt::Key_F5);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(scalar("select sum(gl_kc) from jxc_goodslist"), "0");

    clerk::showActive(&w);
    ui->answers.enqueue(Ui::Yes);
    clerk::press(Qt::Key_F5);
    EXPECT_EQ(ui->lastText(), "重新计算完成！");
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(scalar("select gl_kc from jxc_goodslist where ck_sn='100002'"), "10");
    // The other warehouse has the same receipt, so its balance staying 0 shows that the run kept
    // to the chosen one.
    EXPECT_EQ(scalar("select gl_kc from jxc_goodslist where ck_sn='100001'"), "0");
    clerk::shot(&w, "ledger_recalc");
}

TEST_F(LedgerMaint, RestrictedOperatorChoosesOnlyOwnWarehouses)
{
    execSql("update jxc_xtcs set cs_cgyh=1");
    sysParams.cs_cgyh = "1";
    // This is a role code, not the warehouse of the same number: the one entry expected below is
    // 100001. The restriction has to be in place before FormActivate, after which the list is
    // checked.
    curRoleSn = "100002";
    TF_Jxctj_Tb w;
    w.FormActivate();
    ASSERT_EQ(w.comCk->count(), 1);
    EXPECT_EQ(keyedcombo::currentKey(w.comCk), "100001");
    EXPECT_FALSE(w.chkJg->isChecked());
}

TEST_F(LedgerMaint, AverageCostRefusesNegativeAndSetsTheWarehouse)
{
    TF_Kccx_Jj w;
    w.setGoods("A1", "苹果", "100001", "主仓库", 1);
    w.FormActivate();
    clerk::showActive(&w);
    w.txjj->setFocus();
    // Selecting the old price first makes the typed text replace it instead of joining it.
    w.txjj->selectAll();
    clerk::type("-3");
    clerk::press(Qt::Key_F5);
    EXPECT_EQ(ui->lastText(), "商品均价不能为负数！");
    EXPECT_TRUE(w.isVisible());
    w.txjj->setFocus();
    w.txjj->selectAll();
    clerk::type("6");
    clerk::press(Qt::Key_F5);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(scalar("select kc_cbj from jxc_kcsp where ck_sn='100001'"), "6");
    EXPECT_EQ(scalar("select kc_cbj from jxc_kcsp where ck_sn='100002'"), "1");
    clerk::shot(&w, "ledger_average");
}

// The tick of 修改原始单据的价格 reaches the run, which goes on a thread of
// its own: the sale's own line takes the cost only where it is ticked.
TEST_F(LedgerMaint, RepricingAsksAndTells)
{
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_dj,gl_zje,gl_djh,gl_cbj,"
                           "gl_pjjj,gl_kc) values ('xs','%1','A1','100001',2,30,60,'XS1',3,12,8)")
                .arg(Clock::today().toString("yyyy-MM-dd")));
    execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_cbj,ls_zcb) values ('XS1','A1',2,30,3,6)");
    execSql("update jxc_goodslist set gl_pjjj=12 where gl_flag='cj'");
    // The unticked pass must come first: the sale line's ls_cbj is not reset between passes, so
    // after a ticked run it would already be 12 and the expected 3 would fail.
    for (const auto& [ticked, lineCost] : {std::pair{false, "3"}, std::pair{true, "12"}}) {
        SCOPED_TRACE(ticked ? "ticked" : "not ticked");
        // Puts the ledger cost back to 3, so that the 12 checked below is the work of this pass
        // and not left from the one before.
        execSql("update jxc_goodslist set gl_cbj=3 where gl_flag='xs'");
        TF_Jxctj_Tb w;
        w.FormActivate();
        clerk::showActive(&w);
        w.chkJg->setChecked(ticked);
        ui->answers.enqueue(Ui::Yes);
        clerk::press(Qt::Key_F5);
        EXPECT_EQ(ui->lastText(), "单价同步完成！");
        // The ledger row takes the new cost in both passes; the tick decides only about the sale's
        // own line.
        EXPECT_EQ(scalar("select gl_cbj from jxc_goodslist where gl_flag='xs'"), "12");
        EXPECT_EQ(scalar("select ls_cbj from jxc_lsxssp where gl_djh='XS1'"), lineCost);
    }
}

}  // namespace
