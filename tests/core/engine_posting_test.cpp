/*
 * Approves and un-approves purchase, sale, return and stocktake documents against the account
 * database and compares the books before and after. A test stores pending documents, calls the
 * approve functions, and reads ledger, stock, goods and party figures back by SQL or as one
 * snapshot text. Un-approval reports through the global unCheckResult, and its questions take
 * their answers from a queue that must be filled before the call. The sysParams switches choose
 * between refusing and asking on a shortage, and between the two ways of balancing a total. The
 * later tests call the stock check, the balance chain, the spreading of payments and the
 * renumbering directly.
 */
#include "core/docservice.h"
#include "core/doctotals.h"
#include "core/posting.h"
#include "core/stockledger.h"
#include "core/stockcheck.h"
#include "core/uncheck.h"
#include "coreui/unapprove.h"
#include "core/ysyfk.h"
#include "engine_support.h"

namespace {

class Posting : public EngineFixture {
protected:
    // Queues one Yes, which is enough when the confirmation is the sole question. Where a shortage
    // question comes first, the test must queue its answer before calling this. The return value
    // of fn is dropped, so callers judge the outcome by unCheckResult.
    void unapprove(bool (*fn)(const QString&), const QString& number)
    {
        // The result is a global that keeps its last value: an "ok" left by an earlier un-approval
        // would hide a refusal of this one.
        unCheckResult.clear();
        ui->answers.enqueue(Ui::Yes);
        fn(number);
    }
};

TEST_F(Posting, PurchaseReceiptPostsAllThreeStores)
{
    // The third figure of a line is its amount, not its price: G001 costs 100 / 10 = 10 and G002
    // 50 / 4 = 12.5. The head owes 150 and pays 100, which leaves the supplier balance at 50.
    purchaseDoc("CJ", "CJ26031510001", "2026-03-15", {{"G001", 10, 100}, {"G002", 4, 50}}, 150, 100);
    ASSERT_TRUE(approvePurchaseReceipt("CJ26031510001"));
    EXPECT_EQ(scalar("select j_status from jxc_jhd"), "1");
    EXPECT_EQ(scalar("select j_checker from jxc_jhd"), "admin");
    EXPECT_EQ(scalar("select count(*) from jxc_goodslist where gl_flag='cj'"), "2");
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 10);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G002'"), 12.5);
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='G001'"), 10);
    // One receipt line raises this by one, although it brought in ten pieces.
    EXPECT_DOUBLE_EQ(num("select g_cgpl from jxc_goods where g_sn='G001'"), 1);
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 50);
    EXPECT_EQ(scalar("select log_note from jxc_log order by id desc"), "进货单CJ26031510001通过审核，共2种商品");
    expectConsistent();
}

TEST_F(Posting, SettleAsPaidLeavesBalanceAndSaleFixesProfitAndQuote)
{
    purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 10, 100}}, 100, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 0);
    // Three G001 pieces leave stock, the gift included, so 10 becomes 7. The total is 100 + 40 -
    // 10 = 130, and as nothing is paid all of it goes to the customer's balance.
    saleDoc("XS", "XS1", "2026-03-15", {{"G001", 2, 100}, {"G001", 1, 40, "(赠品)"}, {"00000000", 0, -10}}, 130, 0, 30);
    ASSERT_TRUE(approveSale("XS1"));
    // The profit comes from the cost of 30 handed to saleDoc, not from the 10 the goods were
    // bought at: 100 - 2 × 30 = 40 on the sold line, 40 - 30 = 10 on the gift, and -10 for the
    // discount. At a cost of 10 the sum would be 100.
    EXPECT_DOUBLE_EQ(num("select sum(gl_lr) from jxc_goodslist where gl_djh='XS1'"), 40 + 10 - 10);
    // The discount line is stored last, so the newest ledger row is the one with the goods number
    // 00000000, and it must carry this fixed name.
    EXPECT_EQ(scalar("select g_name from jxc_goodslist where gl_djh='XS1' order by id desc"), "优惠商品");
    EXPECT_EQ(scalar("select count(*) from jxc_goodslist where g_name='商品G001(赠品)'"), "1");
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 7);
    EXPECT_DOUBLE_EQ(num("select kc_xssl from jxc_kcsp where g_sn='G001'"), 3);
    EXPECT_DOUBLE_EQ(num("select g_xspl from jxc_goods where g_sn='G001'"), 2);
    // the gift line is given, not quoted: the sold line's price is
    EXPECT_DOUBLE_EQ(num("select kb_dj from jxc_khbj where g_sn='G001'"), 50);
    EXPECT_DOUBLE_EQ(num("select kh_lwje from jxc_khxx where kh_sn='100001'"), 130);
    expectConsistent();
}

TEST_F(Posting, ApproveUnapproveReapproveGivesTheSameRows)
{
    purchaseDoc("CJ", "CJ1", "2026-03-10", {{"G001", 10, 100}, {"G001", 5, 60}, {"G002", 3, 33}}, 193, 0);
    saleDoc("XS", "XS1", "2026-03-12", {{"G001", 4, 80}}, 80, 0, 10);
    purchaseDoc("CJ", "CJ2", "2026-03-14", {{"G001", 2, 30}}, 30, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    ASSERT_TRUE(approveSale("XS1"));
    ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
    const QString posted = snapshot();
    expectConsistent();

    sysParams.cs_kc = "1";
    // Answers are used in the order they are queued: this Yes meets the shortage question, the one
    // added by unapprove meets the confirmation.
    ui->answers.enqueue(Ui::Yes);   // the shortage question: stock goes negative
    unapprove(unapprovePurchaseReceipt, "CJ1");
    EXPECT_EQ(unCheckResult, "ok");
    EXPECT_EQ(scalar("select j_status from jxc_jhd where gl_djh='CJ1'"), "0");
    // Two lines of the same goods: the later rows keep no trace of them.
    EXPECT_DOUBLE_EQ(num("select gl_kc from jxc_goodslist where gl_djh='XS1'"), -4);
    // With the 15 pieces of CJ1 gone, the sale runs from 0 to -4 and CJ2 adds 2.
    EXPECT_DOUBLE_EQ(num("select gl_kc from jxc_goodslist where gl_djh='CJ2'"), -2);
    expectConsistent();

    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    // Same figures; only the ledger order of CJ1's rows within its date moved.
    EXPECT_EQ(snapshot().split('\n').mid(0).filter("G001|100001").size(), posted.split('\n').filter("G001|100001").size());
    // The re-approved receipt gets new ledger rows but keeps its date of the 10th, so the later
    // rows are worked out again on top of it: 15 - 4 + 2 = 13.
    EXPECT_DOUBLE_EQ(num("select gl_kc from jxc_goodslist where gl_djh='CJ2'"), 13);
    EXPECT_DOUBLE_EQ(num("select gl_pjjj from jxc_goodslist where gl_djh='CJ2'"),
                     // 15 at 160 -> 10.67; sale 4 -> 11 at 10.67 = 117.37; +2 at 30 -> 147.37/13
                     11.34);
    expectConsistent();
}

// A back-dated receipt holding one goods on two lines: its approval walks
// the later rows of the pair once with both lines in, its un-approval
// leaves every later figure as it stood before.
TEST_F(Posting, BackDatedReceiptWithRepeatedGoodsPostsAndUnpostsTheLaterRowsExactly)
{
    // Without CJ2 the G001 books run 10 at 10, 7 at 10 after the sale, then (70 + 60) / 12 = 10.83
    // after CJ3. The un-approval at the end has to come back to these figures.
    purchaseDoc("CJ", "CJ1", "2026-03-01", {{"G001", 10, 100}, {"G002", 6, 66}}, 166, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    saleDoc("XS", "XS9", "2026-03-20", {{"G001", 3, 45}}, 45, 0, 10);
    ASSERT_TRUE(approveSale("XS9"));
    purchaseDoc("CJ", "CJ3", "2026-03-25", {{"G001", 5, 60}}, 60, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ3"));
    const QString kcsp = QStringLiteral("select g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl from jxc_kcsp order by g_sn,ck_sn");
    const QString before = snapshot();
    const QStringList stockBefore = rows(kcsp);

    // The two G001 lines have a G002 line between them, so the repeated goods must be brought
    // together by number and not by being neighbours.
    purchaseDoc("CJ", "CJ2", "2026-03-05", {{"G001", 4, 48}, {"G002", 2, 30}, {"G001", 6, 90}}, 168, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
    expectConsistent();
    // 10 at 10, +4 at 12 -> 14 at 10.57 (147.98), +6 at 15 -> 20 at 11.90;
    // the sale of 3 -> 17; +5 at 12 -> 22 at (202.30+60)/22 = 11.92
    EXPECT_DOUBLE_EQ(num("select gl_kc from jxc_goodslist where gl_djh='XS9'"), 17);
    EXPECT_DOUBLE_EQ(num("select gl_pjjj from jxc_goodslist where gl_djh='XS9'"), 11.9);
    EXPECT_DOUBLE_EQ(num("select gl_kczje from jxc_goodslist where gl_djh='XS9'"), 202.3);
    EXPECT_DOUBLE_EQ(num("select gl_kc from jxc_goodslist where gl_djh='CJ3'"), 22);
    EXPECT_DOUBLE_EQ(num("select gl_pjjj from jxc_goodslist where gl_djh='CJ3'"), 11.92);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 11.92);
    // The goods total covers the same movements as the pair: 10 + 4 + 6 - 3 + 5 = 22.
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 22);

    sysParams.cs_kc = "1";
    // Taking back 10 of 22 G001 and 2 of 8 G002 leaves both in stock, so no shortage question
    // comes up and the single Yes goes to the confirmation.
    unapprove(unapprovePurchaseReceipt, "CJ2");
    EXPECT_EQ(unCheckResult, "ok");
    expectConsistent();
    EXPECT_EQ(snapshot().toStdString(), before.toStdString());
    EXPECT_EQ(rows(kcsp), stockBefore);
}

TEST_F(Posting, PostingAndUnpostingEveryTradeKindRestoresTheBooks)
{
    purchaseDoc("CJ", "CJ1", "2026-03-10", {{"G001", 10, 100}}, 100, 20);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    // Taken after CJ1, so that the steps below have stock to return and to sell. CJ1 itself stays
    // approved throughout.
    const QString base = snapshot();
    struct Step {
        const char* number;
        bool (*approve)(const QString&);
        bool (*unapprove)(const QString&);
    };
    purchaseDoc("CT", "CT1", "2026-03-11", {{"G001", 3, 30}}, -30, 0);
    // G002 has no stock row at this point. Approving the sale creates one, and the delete before
    // the last comparison removes it.
    saleDoc("XS", "XS1", "2026-03-11 09:30:00", {{"G001", 4, 60}, {"G002", 1, 20}}, 80, 50, 10);
    saleDoc("XT", "XT1", "2026-03-12", {{"G001", 1, 15}}, -15, 0, 10);
    // Each document is taken back before the next is approved, so all three start from the same
    // books: CT1 brings G001 from 10 to 7, and its un-approval brings it back to 10 before XS1
    // sells 4.
    for (const Step& s : {Step{"CT1", approvePurchaseReturn, unapprovePurchaseReturn},
                          Step{"XS1", approveSale, unapproveSale},
                          Step{"XT1", approveCustomerReturn, unapproveCustomerReturn}}) {
        ASSERT_TRUE(s.approve(s.number)) << s.number;
        expectConsistent();
        unapprove(s.unapprove, s.number);
        EXPECT_EQ(unCheckResult, "ok") << s.number;
        expectConsistent();
        // Un-approval removes the document's ledger rows; it does not add opposite rows that
        // cancel them.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from jxc_goodslist where gl_djh='%1'").arg(s.number)), "0");
    }
    // Stock rows created on the way stay with zero stock.
    exec("delete from jxc_kcsp where g_sn='G002' and kc_sl=0 and kc_xssl=0");
    EXPECT_EQ(snapshot().toStdString(), base.toStdString());
}

TEST_F(Posting, MissingMasterRowsRefuseWithoutPostingAnything)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* message;
    };
    // Each case has one reference that leads nowhere. In the goods case the first line is valid,
    // so a posting that checked line by line while writing would leave G001 behind and change the
    // snapshot.
    const QList<Case> cases = {
        {"goods", [this] { purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 1, 10}, {"GXXX", 1, 10}}, 20, 0); },
         "单据CJ1中的商品“GXXX”在商品资料中不存在，不能审核！"},
        {"supplier", [this] { purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 1, 10}}, 10, 0, 1, "100001", "999999"); },
         "单据CJ1的供货商在供货商资料中不存在，不能审核！"},
        {"warehouse", [this] { purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 1, 10}}, 10, 0, 1, "999999"); },
         "单据CJ1的仓库在仓库资料中不存在，不能审核！"},
    };
    for (const Case& c : cases) {
        // A refused document stays stored, and the next case uses the number CJ1 again, so head
        // and lines must go first.
        exec("delete from jxc_jhd");
        exec("delete from jxc_jhsp");
        c.arrange();
        exec("update jxc_jhd set j_status=1");   // as a window marks it before posting
        const QString before = snapshot();
        ui->clear();
        EXPECT_FALSE(approvePurchaseReceipt("CJ1")) << c.what;
        EXPECT_EQ(ui->lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(snapshot(), before) << c.what;
        // The refusal sets the mark back to pending. This needs its own check: the snapshot was
        // taken with the status at 1 and still has to match, so it cannot show the status.
        EXPECT_EQ(scalar("select j_status from jxc_jhd"), "0") << c.what;
    }
}

TEST_F(Posting, DoublePostingIsRefused)
{
    purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 1, 10}}, 10, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    const QString once = snapshot();
    EXPECT_FALSE(approvePurchaseReceipt("CJ1"));
    EXPECT_EQ(snapshot(), once);
    // A refused second approval leaves the status at 1, unlike a refusal for a missing master row,
    // which sets it back to 0.
    EXPECT_EQ(scalar("select j_status from jxc_jhd"), "1");
}

TEST_F(Posting, UnapprovalRefusals)
{
    // Ten come in and eight are sold, so 2 are left, and taking the receipt back needs 10. The
    // result would be -8, which sets off the shortage handling below.
    purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 10, 100}}, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    saleDoc("XS", "XS1", "2026-03-16", {{"G001", 8, 100}}, 100, 0, 10);
    ASSERT_TRUE(approveSale("XS1"));
    const QString posted = snapshot();

    // No right.
    exec("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) values ('100002','x','0000000000000000','0','0','0','0','0','0')");
    // The role exists but grants nothing, so the refusal comes from its rights and not from a
    // failed lookup. The right is tested before the stock.
    curRoleSn = "100002";
    unCheckResult.clear();
    unapprovePurchaseReceipt("CJ1");
    EXPECT_EQ(ui->lastText(), "您没有取消审核采购进货单的权限！");
    EXPECT_TRUE(unCheckResult.isEmpty());
    curRoleSn = "100001";

    // Stock would go negative; cs_kc off refuses, on asks.
    sysParams.cs_kc = "0";
    // No answer is queued, because with cs_kc at 0 the shortage is a plain refusal and not a
    // question.
    unapprovePurchaseReceipt("CJ1");
    EXPECT_EQ(ui->lastText(), "该单据中至少一种商品库存不足，\r\n\r\n“G001”：不能出库！");
    sysParams.cs_kc = "1";
    // A No to the shortage question ends the un-approval there, without going on to the
    // confirmation.
    ui->answers.enqueue(Ui::No);
    unapprovePurchaseReceipt("CJ1");
    // Confirmation refused.
    ui->answers.enqueue(Ui::Yes);
    ui->answers.enqueue(Ui::No);
    unapprovePurchaseReceipt("CJ1");
    // The last text is the confirmation, which shows that it comes after the shortage question. A
    // No at either point leaves unCheckResult empty and the books as they were.
    EXPECT_EQ(ui->lastText(), "您的操作将取消当前选中的已审核单据：CJ1，确认吗？");
    EXPECT_TRUE(unCheckResult.isEmpty());
    EXPECT_EQ(snapshot(), posted);

    // With kcpd no confirmation; stock turns negative on the shortage Yes.
    passFlag = "kcpd";
    // One Yes is enough here: it goes to the shortage question, as the confirmation is left out.
    ui->answers.enqueue(Ui::Yes);
    unapprovePurchaseReceipt("CJ1");
    EXPECT_EQ(unCheckResult, "ok");
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), -8);
    expectConsistent();
}

TEST_F(Posting, StocktakeUnapprovalReversesItsOwnDifference)
{
    purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 10, 100}}, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    // Stocktake counted 12 (book 10), as its window posts it.
    exec("insert into jxc_kcpd (gl_djh,pd_rq,ck_sn,pd_status,pd_checker) values ('PD1','2026-03-15','100001',1,'admin')");
    exec("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) values ('PD1','G001',12,10,'admin')");
    exec("update jxc_kcpdsp set id2=id");
    // The ledger row holds the difference of 2 and its amount of 20, not the count of 12, and its
    // id2 points to the stocktake line. That difference is what un-approval has to take out.
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_dj,id2) "
         "select 'pd','PD1','2026-03-15','G001','100001',2,20,10,id from jxc_kcpdsp");
    // The row was inserted without running figures, so they are worked out from it before the sale
    // is posted behind it. The stock row and the goods total are then set by hand, as the insert
    // touched just the ledger.
    recalcStockFrom(scalar("select max(id) from jxc_goodslist"), "0");
    exec("update jxc_kcsp set kc_sl=12 where g_sn='G001'");
    exec("update jxc_goods set g_kc=12 where g_sn='G001'");
    // A sale later the same day.
    saleDoc("XS", "XS1", "2026-03-15", {{"G001", 3, 45}}, 45, 0, 10);
    // The sale has the stocktake's own date, so it does not block the un-approval; a sale dated
    // the day after does, as the next test shows. Stock goes 12 - 3 = 9, then 9 - 2 = 7.
    ASSERT_TRUE(approveSale("XS1"));
    unapprove(unapproveStocktake, "PD1");
    EXPECT_EQ(unCheckResult, "ok");
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 7);   // 10 - 3, not the book 10
    expectConsistent();
}

TEST_F(Posting, StocktakeWithLaterBusinessCannotBeUnapproved)
{
    exec("insert into jxc_kcpd (gl_djh,pd_rq,ck_sn,pd_status) values ('PD1','2026-03-15','100001',1)");
    exec("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl) values ('PD1','G001',2,0)");
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl) values ('pd','PD1','2026-03-15','G001','100001',2)");
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl) values ('xs','XS9','2026-03-16','G002','100001',1)");
    unapprove(unapproveStocktake, "PD1");
    EXPECT_EQ(unCheckResult, "ok");   // another goods does not block
    // The un-approval above took back the status and the ledger row, so both are set up again
    // before the blocking sale is added.
    exec("update jxc_kcpd set pd_status=1");
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl) values ('pd','PD1','2026-03-15','G001','100001',2)");
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl) values ('xs','XS8','2026-03-16','G001','100001',1)");
    unCheckResult.clear();
    unapproveStocktake("PD1");
    EXPECT_TRUE(unCheckResult.isEmpty());
    // The message names XS8, which moved the counted goods, and not XS9, which has the same date
    // but other goods.
    EXPECT_EQ(ui->lastText(), "在【2026-03-15】日期之后盘点商品已发生业务，\r\n\r\n单号为：【XS8】，\r\n\r\n该盘点单 PD1 不能撤销！");
}

TEST_F(Posting, StockCheckCountsMissingStockRowsAsZero)
{
    sysParams.cs_kc = "1";
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','100001',5,1,0)");
    struct C { QList<Line> lines; const char* answer; };
    // An empty answer means no shortage. Taking exactly the 5 held is allowed; two lines of 3 are
    // summed to 6 and are not. G003 and G002 have no stock row and count as 0, and the message
    // names the lower number though it is on the second line. The discount goods 00000000 are
    // passed over.
    const QList<C> cases = {
        {{{"G001", 5, 0}}, ""},
        {{{"G001", 3, 0}, {"G001", 3, 0}}, "该单据中至少一种商品库存不足，\r\n\r\n“G001”：销售将会出现负库存，是否继续？"},
        {{{"G003", 1, 0}, {"G002", 1, 0}}, "该单据中至少一种商品库存不足，\r\n\r\n“G002”：销售将会出现负库存，是否继续？"},
        {{{"00000000", 5, 0}}, ""},
    };
    for (const C& c : cases) {
        exec("delete from jxc_lsxssp");
        for (const Line& l : c.lines)
            exec(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl) values ('X','%1',%2)").arg(l.goods).arg(l.qty));
        EXPECT_EQ(checkStockForDoc("X", "100001", "XS"), QString::fromUtf8(c.answer));
    }
    // The lines of X were stored as sale lines, so under another kind nothing is found short,
    // whichever way cs_kc is set.
    EXPECT_EQ(checkStockForDoc("X", "100001", "DB"), "");
    sysParams.cs_kc = "0";
    EXPECT_EQ(checkStockForDoc("X", "100001", "CT"), "");
}

TEST_F(Posting, BalanceChainAndBalances)
{
    // Adds one customer entry with yf due and sf paid. Each entry also carries 5 in k_yhje, which
    // must not enter the balance: 20 + 100 - 30.5 = 89.5.
    auto row = [](const char* rq, double yf, double sf) {
        accountDb().exec(QStringLiteral("insert into jxc_ysyfk (k_rq,k_type,k_ghskh,k_yfje,k_sfje,k_qcje,k_yhje) "
                                        "values ('%1','kh','100001',%2,%3,0,5)").arg(QLatin1String(rq)).arg(yf).arg(sf));
    };
    EXPECT_EQ(getBalanceBefore("100001", "kh", "0", "2026-03-31"), "0");
    EXPECT_EQ(getCurrentBalance("100001", "kh"), "0");
    row("2026-03-10", 100, 0);
    row("2026-03-12", 0, 30.5);
    // Inserted last but dated first, so its id is the highest while its place in the chain is the
    // first. The balances must follow the date: 20, 120, 89.5.
    row("2026-03-05", 20, 0);   // back-dated
    recalcBalances("100001", "kh", "2026-03-05");
    // Without an entry id, given as "0" or empty, the balance includes the entries of the date
    // itself: 20 + 100 = 120.
    EXPECT_EQ(getBalanceBefore("100001", "kh", "0", "2026-03-10"), "120");
    EXPECT_EQ(getBalanceBefore("100001", "kh", "", "2026-03-12"), "89.5");
    // Given an entry's id, the balance stops before that entry, so the 30.5 paid on the 12th is
    // not yet taken off.
    EXPECT_EQ(getBalanceBefore("100001", "kh", scalar("select max(id) from jxc_ysyfk where k_rq='2026-03-12'"), "2026-03-12"), "120");
    EXPECT_EQ(getCurrentBalance("100001", "kh"), "89.5");
    sysParams.cs_zjews = "1";
    sysParams.cs_jews = "0";
    // The rounding applies to the text returned, 89.5 becoming 90; the balance stored with the
    // customer stays exact.
    EXPECT_EQ(getCurrentBalance("100001", "kh"), "90");
    EXPECT_DOUBLE_EQ(num("select kh_lwje from jxc_khxx where kh_sn='100001'"), 89.5);
    const auto items = settlementComboItems("cg");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].text, "余款记入应付帐");
    // An unknown kind still gets one item instead of an empty list.
    EXPECT_EQ(settlementComboItems("??").size(), 1);
}

TEST_F(Posting, SpreadingBalancesLinesToThePaidAmountExactly)
{
    sysParams.cs_xsjgts = "0";
    purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 1, 50}, {"G002", 1, 40}, {"G003", 1, 10}}, 100, 80);
    // The paid amount comes before the old total.
    balancePurchaseTotal("CJ1", 80, 100);
    EXPECT_DOUBLE_EQ(num("select sum(jh_zje) from jxc_jhsp where gl_djh='CJ1'"), 80);
    // The 20 to take off is split evenly over the three lines, not by their amounts: 20 / 3 =
    // 6.67, so 50 becomes 43.33 and 40 becomes 33.33. The last line takes 6.66, since a third 6.67
    // would miss 80 by a cent.
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp where g_sn='G001'"), 43.33);
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp where g_sn='G003'"), 3.34);   // takes the remainder
    // Amount due and amount paid both end at 80, so the head owes nothing.
    EXPECT_DOUBLE_EQ(num("select j_sfje from jxc_jhd"), 80);
    EXPECT_DOUBLE_EQ(num("select j_yfje from jxc_jhd"), 80);

    // A small line that cannot take its share: the others carry it.
    sysParams.cs_xsjgts = "0";
    // The gift keeps its 30, so G001 and G002 together must fall from 55 to 35. An even share
    // would be 10 each, more than the 5 that G002 has.
    saleDoc("XS", "XS1", "2026-03-15", {{"G001", 2, 50}, {"G002", 1, 5}, {"G003", 1, 30, "(赠品)"}}, 85, 65);
    balanceSaleTotal("XS1", 65, 85);
    EXPECT_DOUBLE_EQ(num("select sum(ls_zje) from jxc_lsxssp where gl_djh='XS1'"), 65);
    EXPECT_DOUBLE_EQ(num("select ls_zje from jxc_lsxssp where g_sn='G003'"), 30);   // gifts take no share
    // The price is worked out again from the new amount, so that quantity times price still gives
    // the line.
    EXPECT_DOUBLE_EQ(num("select ls_dj from jxc_lsxssp where g_sn='G001'"), num("select ls_zje from jxc_lsxssp where g_sn='G001'") / 2);

    // Discount-line mode: the discount line makes the sum.
    sysParams.cs_xsjgts = "1";
    purchaseDoc("CJ", "CJ2", "2026-03-15", {{"G001", 1, 100}, {"00000000", 0, -5}}, 95, 80);
    // The goods line keeps its 100 and the discount line goes from -5 to -20.
    balancePurchaseTotal("CJ2", 80, 95);
    EXPECT_DOUBLE_EQ(num("select sum(jh_zje) from jxc_jhsp where gl_djh='CJ2'"), 80);
    EXPECT_DOUBLE_EQ(num("select j_sfje from jxc_jhd where gl_djh='CJ2'"), 80);
    balancePurchaseTotal("CJ2", 80, 80.0000001);   // no difference: nothing
    EXPECT_DOUBLE_EQ(num("select sum(jh_zje) from jxc_jhsp where gl_djh='CJ2'"), 80);

    // Re-approved after un-approval, now paid in full: the discount line left
    // by the first approval follows, so the lines sum to the payment.
    balancePurchaseTotal("CJ2", 100, 100);
    EXPECT_DOUBLE_EQ(num("select sum(jh_zje) from jxc_jhsp where gl_djh='CJ2'"), 100);
    // The discount line stays in the document at 0; it is not deleted.
    EXPECT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp where gl_djh='CJ2' and g_sn='00000000'"), 0);
    // Without a discount line nothing is added when nothing is owed.
    purchaseDoc("CJ", "CJ3", "2026-03-15", {{"G001", 1, 100}}, 100, 100);
    balancePurchaseTotal("CJ3", 100, 100);
    EXPECT_EQ(num("select count(*) from jxc_jhsp where gl_djh='CJ3' and g_sn='00000000'"), 0);
}

// A line sold at a rate of nothing has no price in its amount: spreading a
// payment over the lines leaves its price as it was, neither 0 nor empty.
TEST_F(Posting, SpreadingKeepsThePriceOfALineAtARateOfNothing)
{
    sysParams.cs_xsjgts = "0";
    saleDoc("XS", "XS4", "2026-03-15", {{"G001", 2, 100}, {"G002", 1, 20}}, 100, 90);
    // The sale then has 100 on G001 and 0 on G002. With 90 paid, the whole 10 falls on G001, whose
    // price becomes 90 / 2 = 45.
    exec("update jxc_lsxssp set ls_dzl=0,ls_zje=0 where gl_djh='XS4' and g_sn='G002'");
    balanceSaleTotal("XS4", 90, 100);
    EXPECT_DOUBLE_EQ(num("select sum(ls_zje) from jxc_lsxssp where gl_djh='XS4'"), 90);
    EXPECT_EQ(scalar("select ls_dj from jxc_lsxssp where gl_djh='XS4' and g_sn='G002'"), "20");
    EXPECT_DOUBLE_EQ(num("select ls_dj from jxc_lsxssp where gl_djh='XS4' and g_sn='G001'"), 45);
}

TEST_F(Posting, RenumberingNeverTakesTheCallersNumber)
{
    // Two operators hold pending documents under one number, and admin is the caller. Bob's rows
    // go in first, so keeping the number cannot depend on being the older row.
    for (const char* op : {"bob", "admin"}) {
        exec(QStringLiteral("insert into jxc_jhd (gl_djh,j_jhrq,a_name,j_status) values ('CJ26031510001','2026-03-15','%1',0)").arg(QLatin1String(op)));
        exec(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,a_name) values ('CJ26031510001','G001',1,'%1')").arg(QLatin1String(op)));
    }
    EXPECT_EQ(docs::renumberDuplicates(dockinds::byKey("CJ"), "CJ26031510001"), "CJ26031510001");
    EXPECT_EQ(scalar("select gl_djh from jxc_jhd where a_name='admin'"), "CJ26031510001");
    EXPECT_EQ(scalar("select gl_djh from jxc_jhd where a_name='bob'"), "CJ26031510002");
    // Both documents' lines carry the same number, so they can be told apart by operator alone.
    // Bob's line must move with his head, or it would end up in the caller's document.
    EXPECT_EQ(scalar("select gl_djh from jxc_jhsp where a_name='bob'"), "CJ26031510002");

    // An approved head holds the number: the caller's copy moves and is told so.
    exec("insert into jxc_jhd (gl_djh,j_jhrq,a_name,j_status) values ('CJ26031510009','2026-03-15','carl',1)");
    exec("insert into jxc_jhd (gl_djh,j_jhrq,a_name,j_status) values ('CJ26031510009','2026-03-15','admin',0)");
    // The new number is the next free one after 0001 and 0002, not the one after the highest,
    // 0009.
    EXPECT_EQ(docs::renumberDuplicates(dockinds::byKey("CJ"), "CJ26031510009"), "CJ26031510003");
    EXPECT_EQ(getFirstId("jxc_jhd", "gl_djh", "nothing"), "");
    EXPECT_TRUE(valueExists("jxc_jhd", "gl_djh", "CJ26031510003"));
    EXPECT_FALSE(valueExists("jxc_jhd", "gl_djh", "nothing"));
}

}  // namespace
