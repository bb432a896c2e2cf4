// The road of the stock documents through their windows: opening stock in
// two warehouses, a transfer that re-averages the destination's cost, a
// stocktake approved and un-approved, a loss and an overflow posted and
// un-posted; the stock rows stay the ledger's sums all along.
#include "stockfixture.h"

#include "coreui/formats.h"
#include "masterdata/goodsclasstree.h"
#include "platform/ui/datagrid.h"
#include "stock/bsby.h"
#include "stock/bsby_add.h"
#include "stock/bsby_sele.h"
#include "stock/kcdb.h"
#include "stock/kcdb_add.h"
#include "stock/kcdb_sele.h"
#include "stock/kcpd.h"
#include "stock/kcpd_add.h"
#include "stock/kcpd_sele.h"
#include "stock/qcjz.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {
class StockRoad : public StockFixture {
protected:
    QString filterTo;
};
}  // namespace

TEST_F(StockRoad, TransferMovesStockAndReaveragesTheDestination)
{
    opening("G001", "100001", 10, 5);
    opening("G001", "100002", 2, 8);
    auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
    EXPECT_TRUE(w->entry->jsn->text().startsWith("DB"));
    select(w->entry->comCk, "主仓库");
    select(w->entry->comCk2, "分仓库");

    // the picker: G001 through the quantity dialog, 4 at the source's cost
    ui->onModal = [&](QWidget* m) {
        if (auto* add = qobject_cast<TF_Kcdb_Add*>(m)) {
            EXPECT_EQ(F_DataModule->Q_DbGoods1.recordCount(), 1);   // the goods the source holds
            F_DataModule->Q_DbGoods1.locate("g_sn", "G001");
            add->btnSeleClick();
            stockShot(add, "kcdb_add", true);
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Kcdb_Sele*>(m)) {
            stockShot(sele, "kcdb_sele", true);
            EXPECT_DOUBLE_EQ(sele->tgpjjj->value(), 5);
            sele->tsl->setValue(4);
            sele->btnOKClick();
        }
        return 1;
    };
    w->btnAddOldClick();
    ASSERT_EQ(F_DataModule->Q_Dbsp.recordCount(), 1);
    EXPECT_FALSE(w->entry->comCk->isEnabled());   // the source is fixed while lines exist
    stockShot(w, "kcdb_entry");

    // the same warehouse on both sides is refused, nothing saved
    select(w->entry->comCk2, "主仓库");
    w->btnOKClick();
    EXPECT_TRUE(ui->saw("调出仓库与调入仓库不能相同！"));
    EXPECT_EQ(num("select count(*) from jxc_kcdbd"), 0);
    select(w->entry->comCk2, "分仓库");

    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_kcdbd");
    EXPECT_EQ(num("select db_status from jxc_kcdbd"), 0);

    // pending page: approve the selected transfer
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    EXPECT_EQ(F_DataModule->Q_Shdj.fieldByName("drck").asString(), "分仓库");
    stockShot(w, "kcdb_pending");
    ui->answers.enqueue(Ui::Yes);
    w->btnRChkClick();
    EXPECT_EQ(num("select db_status from jxc_kcdbd"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 6);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 6);
    // (2 x 8 + 4 x 5) / 6
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 6);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 5);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 12);
    expectStockIsLedger();

    // query page: listed, printed, un-approved and approved again
    w->cxPage->setCurrentIndex(2);
    w->searchQuery();
    ASSERT_EQ(F_DataModule->Q_Dbdjb.recordCount(), 1);
    EXPECT_EQ(F_DataModule->Q_Dbdjb1.recordCount(), 1);
    stockShot(w, "kcdb_query");
    // the advanced query: a destination the transfer does not go to lists nothing
    ui->onModal = [&](QWidget* m) {
        if (auto* cx = qobject_cast<TF_Kcdb_Cx*>(m)) {
            EXPECT_EQ(cx->comCk->itemText(0), "所有仓库");
            cx->comCk2->setCurrentIndex(cx->comCk2->findText(filterTo));
            stockShot(cx, "kcdb_cx", true);
            cx->btnOkClick();
        }
        return 1;
    };
    for (const auto& [to, rows] : {std::pair{"主仓库", 0}, std::pair{"分仓库", 1}}) {
        filterTo = QString::fromUtf8(to);
        w->btn_CxClick();
        EXPECT_EQ(F_DataModule->Q_Dbdjb.recordCount(), rows) << to;
    }
    w->selectView(1);
    w->selectView(0);   // a view of its own drops the filter
    EXPECT_TRUE(w->queryCkIn.isEmpty());
    w->setPrinPara(number, "2");
    ASSERT_TRUE(docprint::printReport(w->frxReport1, false));
    keepPrinted("kcdb_print");
    ui->answers.enqueue(Ui::Yes);
    w->btn_UnChkClick();
    EXPECT_EQ(num("select db_status from jxc_kcdbd"), 0);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 2);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 8);
    expectStockIsLedger();
    EXPECT_TRUE(w->checkDj(number));
    expectStockIsLedger();
}

TEST_F(StockRoad, TransferNeverTakesMoreThanTheSourceHolds)
{
    opening("G001", "100001", 3, 5);
    auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
    select(w->entry->comCk, "主仓库");
    select(w->entry->comCk2, "分仓库");
    // two lines of 2 each: the second would take the source below zero
    int asked = 0;
    ui->onModal = [&](QWidget* m) {
        if (auto* add = qobject_cast<TF_Kcdb_Add*>(m)) {
            F_DataModule->Q_DbGoods1.locate("g_sn", "G001");
            add->btnSeleClick();
            add->btnSeleClick();
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Kcdb_Sele*>(m)) {
            ++asked;
            sele->tsl->setValue(2);
            sele->btnOKClick();
        }
        return 1;
    };
    w->btnAddOldClick();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(ui->saw("调拨数量不能大于库存数量，重新输入！"));
    EXPECT_EQ(F_DataModule->Q_Dbsp.recordCount(), 1);
    // the barcode adds one at a time up to the stock, then refuses
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    EXPECT_DOUBLE_EQ(num("select sum(db_sl) from jxc_dbsp"), 3);
    ui->clear();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    EXPECT_TRUE(ui->saw("调拨数量不能大于库存数量，重新输入！"));
    EXPECT_DOUBLE_EQ(num("select sum(db_sl) from jxc_dbsp"), 3);
    // a goods the source does not hold is not found by its code
    w->entry->tSptm->setText("6902");
    w->tSptmKeyDown();
    EXPECT_TRUE(ui->saw("当前仓库中没有找到与该条码匹配的商品，请检查！"));
}

TEST_F(StockRoad, StocktakePostsItsDifferenceAndTakesItBack)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 4, 20);
    auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
    select(w->entry->comCk, "主仓库");
    // G001 counted 7 in the picker; G002 by its barcode, as the book says
    ui->onModal = [&](QWidget* m) {
        if (auto* add = qobject_cast<TF_Kcpd_Add*>(m)) {
            F_DataModule->Q_GoodsJh.locate("g_sn", "G001");
            add->btnSeleClick();
            add->btnSeleClick();   // counted once only
            stockShot(add, "kcpd_add", true);
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Kcpd_Sele*>(m)) {
            stockShot(sele, "kcpd_sele", true);
            EXPECT_DOUBLE_EQ(sele->tsl->value(), 10);
            sele->tsl->setValue(7);
            sele->btnOKClick();
        }
        return 1;
    };
    w->btnAddOldClick();
    EXPECT_TRUE(ui->saw("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！"));
    w->entry->tSptm->setText("6902");
    w->tSptmKeyDown();
    w->entry->tSptm->setText("6902");
    w->tSptmKeyDown();
    EXPECT_TRUE(ui->saw("该商品已经存在，不能重复盘点！"));
    ASSERT_EQ(F_DataModule->Q_Kcpdsp.recordCount(), 2);
    EXPECT_EQ(w->entry->countedQty->text(), "11.00");
    EXPECT_EQ(w->entry->bookQty->text(), "14.00");
    stockShot(w, "kcpd_entry");
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_kcpd");

    // the book moves between saving and approval: approval counts against it
    exec("update jxc_kcsp set kc_sl=11 where g_sn='G001' and ck_sn='100001'");
    exec("update jxc_goods set g_kc=11 where g_sn='G001'");
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn) values "
         "('by','BY0000','2021-01-01','G001',5,1,5,'100001')");
    w->cxPage->setCurrentIndex(1);
    stockShot(w, "kcpd_pending");
    ui->answers.enqueue(Ui::Yes);
    ui->answers.enqueue(Ui::Yes);   // the book moved since the count: approved all the same
    w->btnRChkClick();
    EXPECT_EQ(num("select pd_status from jxc_kcpd"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 7);
    EXPECT_DOUBLE_EQ(num("select gl_sl from jxc_goodslist where gl_flag='pd' and g_sn='G001'"), -4);
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_flag='pd'"), 1);   // G002 unchanged
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 7);
    expectStockIsLedger();

    w->cxPage->setCurrentIndex(2);
    w->searchQuery();
    ASSERT_EQ(F_DataModule->Q_Kcpdcx.recordCount(), 1);
    stockShot(w, "kcpd_query");
    w->setPrinPara(number, "2");
    ASSERT_TRUE(docprint::printReport(w->frxReport1, false));
    keepPrinted("kcpd_print");
    ui->answers.enqueue(Ui::Yes);
    w->btn_UnChkClick();
    EXPECT_EQ(num("select pd_status from jxc_kcpd"), 0);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 11);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 11);
    expectStockIsLedger();
}

TEST_F(StockRoad, LossAndOverflowPostAndUnpost)
{
    opening("G001", "100001", 10, 5);
    auto* w = openWindow<TF_Bsby>("TF_Bsby");
    select(w->entry->comCk, "主仓库");
    // one document of each kind: 3 lost, then 2 found
    auto enter = [&](int type, double qty, const QString& note) {
        w->entry->comType->setCurrentIndex(type);
        ui->onModal = [&](QWidget* m) {
            if (auto* add = qobject_cast<TF_Bsby_Add*>(m)) {
                F_DataModule->Q_GList8.locate("g_sn", "G001");
                add->btnSeleClick();
                stockShot(add, "bsby_add", true);
                // the basket's footer sums what goes on the document
                const QString qty = docs::stagingColumn(&DocKindDef::lineQty);
                EXPECT_FALSE(add->cxGrid1View->footerText(qty).isEmpty());
                EXPECT_EQ(add->cxGrid1View->footerText(qty), add->cxGrid1View->cellText(0, qty));
                add->btnOKClick();
            } else if (auto* sele = qobject_cast<TF_Bsby_Sele*>(m)) {
                stockShot(sele, "bsby_sele", true);
                sele->tsl->setValue(qty);
                sele->tnote->setText(note);
                sele->btnOKClick();
            }
            return 1;
        };
        w->btnAddOldClick();
        ASSERT_EQ(F_DataModule->Q_Bsby.recordCount(), 1);
        EXPECT_DOUBLE_EQ(F_DataModule->Q_Bsby.fieldByName("dj").asFloat(), 5);   // the warehouse's cost
        EXPECT_FALSE(w->entry->comType->isEnabled());
        ui->answers.enqueue(Ui::Yes);
        w->btnOKClick();
    };
    enter(0, 3, "破损");
    stockShot(w, "bsby_entry");
    enter(1, 2, "盘盈");
    const QString loss = getScalar("select gl_djh from jxc_bsd");
    const QString overflow = getScalar("select gl_djh from jxc_byd");
    EXPECT_TRUE(loss.startsWith("BS"));
    EXPECT_TRUE(overflow.startsWith("BY"));
    EXPECT_EQ(getScalar("select bs_note from jxc_bssp"), "破损");

    // the pending page lists both; each is approved as its own kind
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 2);
    stockShot(w, "bsby_pending");
    ui->answers.enqueue(Ui::Yes);
    w->btn_CheckClick();
    EXPECT_EQ(num("select bs_status from jxc_bsd"), 1);
    EXPECT_EQ(num("select by_status from jxc_byd"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 9);
    EXPECT_DOUBLE_EQ(num("select gl_sl from jxc_goodslist where gl_djh='" + loss + "'"), -3);
    EXPECT_DOUBLE_EQ(num("select gl_sl from jxc_goodslist where gl_djh='" + overflow + "'"), 2);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 9);
    expectStockIsLedger();

    // the query page lists one kind at a time, the losses first
    w->cxPage->setCurrentIndex(2);
    w->searchQuery();
    ASSERT_EQ(F_DataModule->Q_Bsby1.recordCount(), 1);
    stockShot(w, "bsby_query");
    w->setPrinPara(loss, "2");
    ASSERT_TRUE(docprint::printReport(w->frxReport1, false));
    keepPrinted("bsby_print_loss");
    w->setPrinPara(overflow, "2");
    ASSERT_TRUE(docprint::printReport(w->frxReport1, false));
    keepPrinted("bsby_print_overflow");
    // both un-posted from the document list of their kind
    for (const auto& [type, n] : {std::pair{1, overflow}, std::pair{0, loss}}) {
        w->comType3->setCurrentIndex(type);
        ASSERT_TRUE(F_DataModule->Q_Bsby1.locate("gl_djh", n));
        ui->answers.enqueue(Ui::Yes);
        w->btn_UnChkClick();
    }
    EXPECT_EQ(num("select bs_status from jxc_bsd"), 0);
    EXPECT_EQ(num("select by_status from jxc_byd"), 0);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 10);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 10);
    expectStockIsLedger();
}

// The whole road in one book, every step through its window.
TEST_F(StockRoad, OpeningTransferStocktakeLossAndOverflowKeepTheStockTheLedgers)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 6, 20);
    opening("G001", "100002", 2, 8);
    expectStockIsLedger();

    // transfer 4 of G001 to 分仓库, approved at once
    sysParams.cs_shdj = "1";
    auto* t = openWindow<TF_Kcdb>("TF_Kcdb");
    select(t->entry->comCk, "主仓库");
    select(t->entry->comCk2, "分仓库");
    t->entry->tSptm->setText("6901");
    for (int i = 0; i < 4; ++i)
        t->tSptmKeyDown(), t->entry->tSptm->setText("6901");
    ui->answers.enqueue(Ui::Yes);
    t->btnOKClick();
    EXPECT_EQ(num("select db_status from jxc_kcdbd"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 6);
    expectStockIsLedger();

    // a stocktake of 分仓库 counting G001 at 5 (book 6), approved, then
    // un-approved and approved again
    auto* p = openWindow<TF_Kcpd>("TF_Kcpd");
    select(p->entry->comCk, "分仓库");
    ui->onModal = [&](QWidget* m) {
        if (auto* add = qobject_cast<TF_Kcpd_Add*>(m)) {
            F_DataModule->Q_GoodsJh.locate("g_sn", "G001");
            add->btnSeleClick();
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Kcpd_Sele*>(m)) {
            sele->tsl->setValue(5);
            sele->btnOKClick();
        }
        return 1;
    };
    p->btnAddOldClick();
    ui->answers.enqueue(Ui::Yes);
    p->btnOKClick();
    const QString stocktake = getScalar("select gl_djh from jxc_kcpd");
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 5);
    p->cxPage->setCurrentIndex(2);
    p->searchQuery();
    ui->answers.enqueue(Ui::Yes);
    p->btn_UnChkClick();
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 6);
    expectStockIsLedger();
    EXPECT_TRUE(p->checkDj(stocktake));
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 5);

    // a loss of 2 G002 and an overflow of 1 G001 in 主仓库, then the loss un-posted
    auto* b = openWindow<TF_Bsby>("TF_Bsby");
    select(b->entry->comCk, "主仓库");
    for (int type : {0, 1}) {
        b->entry->comType->setCurrentIndex(type);
        ui->onModal = [&](QWidget* m) {
            if (auto* add = qobject_cast<TF_Bsby_Add*>(m)) {
                F_DataModule->Q_GList8.locate("g_sn", type == 0 ? "G002" : "G001");
                add->btnSeleClick();
                add->btnOKClick();
            } else if (auto* sele = qobject_cast<TF_Bsby_Sele*>(m)) {
                sele->tsl->setValue(type == 0 ? 2 : 1);
                sele->btnOKClick();
            }
            return 1;
        };
        b->btnAddOldClick();
        ui->answers.enqueue(Ui::Yes);
        b->btnOKClick();
    }
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G002' and ck_sn='100001'"), 4);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 7);
    b->cxPage->setCurrentIndex(2);
    b->searchQuery();
    F_DataModule->Q_Bsby1.locate("gl_djh", getScalar("select gl_djh from jxc_bsd"));
    ui->answers.enqueue(Ui::Yes);
    b->btn_UnChkClick();
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G002' and ck_sn='100001'"), 6);

    // every goods and warehouse: the stock row is the ledger's sum, the
    // goods' total the sum of its stock rows
    expectStockIsLedger();
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 12);
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());
}
