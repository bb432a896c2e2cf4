/*
 * Runs single delete, search, sorting and batch delete of the goods list against the account
 * database. The list dialog works on the shared dataset F_DataModule->Q_Goods, and its delete
 * button takes the current row, so a test locates the goods before pressing it. The batch dialog
 * is handed record numbers from the same dataset instead.
 */
#include "core/masterledger.h"
#include "goods_support.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_batch.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class GoodsList : public GoodsFixture {
protected:
    TF_Spxxgl* list()
    {
        auto* w = Forms::get<TF_Spxxgl>();
        w->FormActivate();
        return w;
    }
};

TEST_F(GoodsList, DeleteGuardAndDeleteOfAnOpeningOnlyGoods)
{
    addGoods("A1", QStringLiteral("用过"));
    addGoods("B1", QStringLiteral("期初"), {}, 3);
    addGoods("K1", QStringLiteral("套件"));
    // One purchase line is enough to block the delete, and the refusal quotes its document number.
    accountDb().exec("insert into jxc_jhsp (gl_djh,g_sn) values ('CG2603150001','A1')");
    writeOpeningStock("B1", "100001", QStringLiteral("主仓库"), "");
    // B1 has opening stock and is a component of kit K1. Neither blocks the delete; the component
    // row goes with the goods, so K1 is not left pointing at a missing code.
    accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('K1','B1',1)");
    auto* w = list();
    ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "A1"));
    w->btnDele2Click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("该商品已发生过业务，单据号：CG2603150001 不能删除！"));
    ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "B1"));
    ui->answers.enqueue(Ui::Yes);
    w->btnDele2Click();
    for (const char* t : {"jxc_goods", "jxc_kcsp", "jxc_goodslist"})
        EXPECT_EQ(count(QString("select count(*) from %1 where g_sn='B1'").arg(t)), 0) << t;
    EXPECT_EQ(count("select count(*) from jxc_plxx where pl_gsn='B1'"), 0);
}

TEST_F(GoodsList, SearchIsBoundAndFooterCountsEnabledGoodsOnly)
{
    addGoods("A1", QStringLiteral("苹果"), {}, 4);
    addGoods("B1", QStringLiteral("香蕉"), {}, 6);
    addGoods("C1", QStringLiteral("禁用的"), {}, 100);
    accountDb().exec("update jxc_goods set g_jy=1 where g_sn='C1'");
    sysParams.cs_hcj = "1";   // search on Enter: a new statement
    auto* w = list();
    EXPECT_EQ(F_DataModule->Q_Goods.recordCount(), 2);
    w->chkDisp->setChecked(true);
    w->selectGoods();
    EXPECT_EQ(F_DataModule->Q_Goods.recordCount(), 4);   // the discount goods too
    // 4 + 6 = 10: the 100 in stock of the disabled C1 stays out of the total.
    EXPECT_EQ(w->cxGrid->footerText("g_kc"), "10.00");
    // Spliced into the statement, this text would close the literal and match every row. No hits
    // means it was compared as plain text.
    w->tkey->setText("' or 1=1 --");
    w->hcjSx();
    EXPECT_EQ(F_DataModule->Q_Goods.recordCount(), 0);
    w->tkey->setText(QStringLiteral("香"));
    w->hcjSx();
    EXPECT_EQ(F_DataModule->Q_Goods.recordCount(), 1);
    // Sorting must keep the search in force, hence still one record.
    w->sortBy("g_kc", true);
    EXPECT_TRUE(F_DataModule->Q_Goods.sql().endsWith("order by a.g_kc desc"));
    EXPECT_EQ(F_DataModule->Q_Goods.recordCount(), 1);
}

TEST_F(GoodsList, BatchDeleteKeepsUsedAndBuiltInGoodsAndReports)
{
    addGoods("A1", QStringLiteral("甲"));
    addGoods("B1", QStringLiteral("乙"));
    addGoods("C1", QStringLiteral("丙"));
    accountDb().exec("insert into jxc_lsxssp (gl_djh,g_sn) values ('XS1','C1')");
    auto* w = list();
    w->chkDisp->setChecked(true);
    w->selectGoods();
    db::Dataset& q = F_DataModule->Q_Goods;
    q.locate("g_sn", "A1");
    const int a1 = q.recNo();
    auto* dele = Forms::get<TF_Spxxgl_Dele>();
    q.locate("g_sn", "00000000");
    const int zero = q.recNo();
    q.locate("g_sn", "C1");
    // Record numbers hold only for the rows as now loaded, so nothing may reload Q_Goods between
    // reading them and the delete. A1 comes last, after two goods that are refused, which shows
    // that a refusal does not end the run.
    dele->recNos = {zero, q.recNo(), a1};
    dele->FormActivate();
    ui->answers.enqueue(Ui::Yes);
    dele->btnOKClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("成功删除：1  个商品信息。"));
    // One line for each of the two goods kept.
    EXPECT_EQ(dele->memo->toPlainText().split('\n').size(), 2);
    EXPECT_EQ(count("select count(*) from jxc_goods where g_sn='A1'"), 0);
    EXPECT_EQ(count("select count(*) from jxc_goods where g_sn='00000000'"), 1);
}

}  // namespace
