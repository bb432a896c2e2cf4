// The register routines of core: postings into the balance ledger with the
// write-offs of receipts and payments, each write one transaction that
// reads the document again, and the balance chains kept exact.
#include "finance/financefixture.h"

#include "support/workstation.h"

#include <functional>
#include <limits>

namespace {

using Registers = FinanceFixture;

// A receivable of 100 and a receipt of 95 with a write-off of 5 leave the
// customer at 0; a payment with a write-off of 3 does the same on the
// supplier side; un-approving takes back every row it wrote.
TEST_F(Registers, ReceiptWithWriteOffSettlesAndUnapprovalRestores)
{
    const QString ys = approved("YS", "100002", "2026-03-10", 100);
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 100);
    const QString sk = approved("SK", "100002", "2026-03-12", 95, 5);
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 0);
    EXPECT_DOUBLE_EQ(partyBalance("100002", "kh"), 0);
    // the receipt row and its write-off row, linked by the receipt number
    EXPECT_DOUBLE_EQ(num("select k_sfje from jxc_ysyfk where gl_djh='" + sk + "'"), 95);
    const db::Result off = accountDb().queryNative(
        "select gl_djh,k_yfje,k_djtxt,k_djlx,k_note,k_fkfs from jxc_ysyfk where gl_djh2='" + sk + "'");
    ASSERT_EQ(off.rows.size(), 1);
    EXPECT_TRUE(off.rows[0][0].toString().startsWith("YS260312"));
    EXPECT_DOUBLE_EQ(off.rows[0][1].toDouble(), -5);
    EXPECT_EQ(off.rows[0][2].toString(), "增加应收款(抹零)");
    EXPECT_EQ(off.rows[0][4].toString(), "收款单抹零登记：" + sk);
    EXPECT_EQ(off.rows[0][5].toString(), "应收款");
    // the discount row of the stock ledger in the default warehouse
    const db::Result goods = accountDb().queryNative(
        "select gl_flag,g_sn,gl_zje,gl_lr,ck_sn,ghs_name,gl_djh from jxc_goodslist where gl_djh2='" + sk + "'");
    ASSERT_EQ(goods.rows.size(), 1);
    EXPECT_EQ(goods.rows[0][0].toString(), "xs");
    EXPECT_EQ(goods.rows[0][1].toString(), "00000000");
    EXPECT_DOUBLE_EQ(goods.rows[0][2].toDouble(), -5);
    EXPECT_DOUBLE_EQ(goods.rows[0][3].toDouble(), -5);
    EXPECT_EQ(goods.rows[0][4].toString(), "100001");
    EXPECT_EQ(goods.rows[0][5].toString(), "华东商贸");
    EXPECT_EQ(goods.rows[0][6].toString(), off.rows[0][0].toString());
    EXPECT_TRUE(getScalar("select log_note from jxc_log order by id desc").contains("审核收款，客户：华东商贸，金额：95"));
    expectChainsExact();

    // a payment of a payable: write-off row YF and a purchase discount row without profit
    approved("YF", "100002", "2026-03-10", 50);
    const QString fk = approved("FK", "100002", "2026-03-11", 47, 3);
    EXPECT_DOUBLE_EQ(balance("100002", "ghs"), 0);
    EXPECT_DOUBLE_EQ(num("select k_yfje from jxc_ysyfk where k_djlx='YF' and gl_djh2='" + fk + "'"), -3);
    EXPECT_EQ(getScalar("select gl_flag from jxc_goodslist where gl_djh2='" + fk + "'"), "cj");
    EXPECT_DOUBLE_EQ(num("select gl_lr from jxc_goodslist where gl_djh2='" + fk + "'"), 0);
    expectChainsExact();

    // un-approval removes exactly what approval wrote
    ASSERT_TRUE(registers::unapprove(kind("SK"), sk).ok());
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh='" + sk + "' or gl_djh2='" + sk + "'"), 0);
    EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh2='" + sk + "'"), 0);
    EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh2='" + fk + "'"), 1);
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 100);
    EXPECT_EQ(getScalar("select k_checker from jxc_ysyfk_dj where gl_djh='" + sk + "'"), "");
    ASSERT_TRUE(registers::unapprove(kind("YS"), ys).ok());
    EXPECT_DOUBLE_EQ(partyBalance("100002", "kh"), 0);
    expectChainsExact();
}

// Write-offs in either direction and none: a negative write-off raises the
// balance; a write-off of 0 writes no write-off or discount row.
TEST_F(Registers, WriteOffsOfEitherSign)
{
    struct Case {
        double writeOff;
        int offRows;
        double balanceAfter;
    };
    const Case cases[] = {{0, 0, 10}, {-2, 1, 12}, {4, 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writeOff);
        exec("delete from jxc_ysyfk");
        exec("delete from jxc_ysyfk_dj");
        exec("delete from jxc_goodslist");
        approved("YS", "100002", "2026-03-01", 100);
        const QString sk = approved("SK", "100002", "2026-03-02", 90, c.writeOff);
        EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh2='" + sk + "'"), c.offRows);
        EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh2='" + sk + "'"), c.offRows);
        if (c.offRows) {
            EXPECT_DOUBLE_EQ(num("select gl_zje from jxc_goodslist where gl_djh2='" + sk + "'"), -c.writeOff);
        }
        EXPECT_DOUBLE_EQ(balance("100002", "kh"), c.balanceAfter);
        expectChainsExact();
    }
}

// The write-off's number is the next YS number of the date over ledger and
// documents: a registration saved afterwards gets a higher one, and
// un-approving either never touches the other's row.
TEST_F(Registers, WriteOffNumbersAreDrawnOverLedgerAndDocuments)
{
    const QString ys1 = approved("YS", "100002", "2026-03-05", 100);
    const QString sk = approved("SK", "100002", "2026-03-05", 90, 10);
    const QString off = getScalar("select gl_djh from jxc_ysyfk where gl_djh2='" + sk + "'");
    EXPECT_GT(off, ys1);
    const QString ys2 = approved("YS", "100002", "2026-03-05", 30);
    EXPECT_GT(ys2, off);
    ASSERT_TRUE(registers::unapprove(kind("YS"), ys2).ok());
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh='" + off + "'"), 1);
    ASSERT_TRUE(registers::unapprove(kind("SK"), sk).ok());
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh='" + ys1 + "'"), 1);
    expectChainsExact();
}

// What a document needs before it is written, and what an approved one
// refuses; nothing is written by a refusal.
TEST_F(Registers, RefusalsWriteNothing)
{
    struct Case {
        const char* kind;
        registers::Entry entry;
        const char* refusal;
    };
    const Case cases[] = {
        {"YS", {"100002", "2026-03-10", "100001", "", 0, 0}, "应收款不能为0！"},
        {"FK", {"100002", "2026-03-10", "100001", "", 0, 3}, "付款不能为0！"},
        {"SK", {"100002", "2026-03-10", "", "", 5, 0}, "经办人不能为空！"},
        {"YF", {"", "2026-03-10", "100001", "", 5, 0}, "请选择供货商！"},
        {"YS", {"999999", "2026-03-10", "100001", "", 5, 0}, "请选择客户！"},
    };
    for (const Case& c : cases) {
        const docs::Outcome o = registers::add(kind(c.kind), c.entry);
        EXPECT_EQ(o.refusal, QString::fromUtf8(c.refusal));
    }
    EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj"), 0);

    const QString n = approved("YS", "100002", "2026-03-10", 100);
    registers::Entry change{"100002", "2026-03-10", "100001", "", 80, 0};
    EXPECT_EQ(registers::modify(kind("YS"), n, change).refusal, "该单据已审核，不能修改！");
    EXPECT_EQ(registers::remove(kind("YS"), n).refusal, "该单据已审核，不能删除！");
    EXPECT_DOUBLE_EQ(num("select k_yfje from jxc_ysyfk_dj where gl_djh='" + n + "'"), 100);
    // a negative amount is a document like any other
    approved("YS", "100002", "2026-03-11", -30);
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 70);
}

// Approval is one transaction: a failure after the ledger row was written
// leaves neither the row nor a changed balance, and a later approval posts
// once. Rows of an earlier approval that never completed are not counted twice.
TEST_F(Registers, ApprovalIsAllOrNothing)
{
    approved("YS", "100002", "2026-03-01", 100);
    const QString sk = entered("SK", "100002", "2026-03-05", 40, 2);
    accountDb().execNative("create trigger refuse_check before update of k_check on jxc_ysyfk_dj "
                           "begin select raise(abort,'磁盘已满'); end");
    EXPECT_THROW(registers::approve(kind("SK"), sk), std::exception);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh='" + sk + "' or gl_djh2='" + sk + "'"), 0);
    EXPECT_EQ(count("select count(*) from jxc_goodslist"), 0);
    EXPECT_DOUBLE_EQ(partyBalance("100002", "kh"), 100);
    accountDb().execNative("drop trigger refuse_check");

    // rows an interrupted approval of an older release left behind
    exec("insert into jxc_ysyfk (gl_djh,k_rq,k_type,k_ghskh,k_djlx,k_sfje,k_yfje,k_qcje,k_ljje) values ('" + sk +
         "','2026-03-05','kh','100002','SK',40,0,0,60)");
    ASSERT_TRUE(registers::approve(kind("SK"), sk).ok());
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh='" + sk + "'"), 1);
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 58);
    // approving again posts nothing more
    const docs::Outcome again = registers::approve(kind("SK"), sk);
    EXPECT_TRUE(again.stale);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh='" + sk + "'"), 1);
    // so is un-approval: a failure leaves the posting and the approval
    accountDb().execNative("create trigger refuse_uncheck before update of k_check on jxc_ysyfk_dj "
                           "begin select raise(abort,'磁盘已满'); end");
    EXPECT_THROW(registers::unapprove(kind("SK"), sk), std::exception);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh2='" + sk + "'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_goodslist where gl_djh2='" + sk + "'"), 1);
    accountDb().execNative("drop trigger refuse_uncheck");
    expectChainsExact();
}

// A back-dated approval re-chains the party's later rows only: earlier rows
// and other parties keep what they hold.
TEST_F(Registers, BackDatedApprovalRechainsOnlyLaterRows)
{
    approved("YS", "100002", "2026-03-01", 100);
    approved("YS", "100002", "2026-03-10", 20);
    approved("SK", "100002", "2026-03-12", 50);
    approved("YS", "100001", "2026-03-03", 7);
    // an earlier row and another party's row, deliberately off
    exec("update jxc_ysyfk set k_ljje=101 where k_ghskh='100002' and k_rq='2026-03-01'");
    exec("update jxc_ysyfk set k_ljje=8 where k_ghskh='100001'");
    approved("SK", "100002", "2026-03-05", 30, 1);
    EXPECT_DOUBLE_EQ(num("select k_ljje from jxc_ysyfk where k_ghskh='100002' and k_rq='2026-03-01'"), 101);
    EXPECT_DOUBLE_EQ(num("select k_ljje from jxc_ysyfk where k_ghskh='100001'"), 8);
    const db::Result later = accountDb().queryNative(
        "select k_ljje from jxc_ysyfk where k_type='kh' and k_ghskh='100002' and k_rq>'2026-03-01' order by k_rq,id");
    QList<double> got;
    for (const auto& r : later.rows)
        got << r[0].toDouble();
    EXPECT_EQ(got, (QList<double>{71, 70, 90, 40}));
    EXPECT_DOUBLE_EQ(partyBalance("100002", "kh"), 40);
}

// Two workstations on one book: while one operator reads the approval
// question, the other approves the same document, or a back-dated one of
// the same party. The first is refused in the one case and chains exactly
// after the other's row in the other.
TEST_F(Registers, WorkstationsApprovingAtOnce)
{
    approved("YS", "100002", "2026-03-01", 100);
    const QString sk = entered("SK", "100002", "2026-03-10", 30);
    const QString early = entered("SK", "100002", "2026-03-05", 20, 5);
    Workstation other("bob");

    docs::Outcome meanwhile;
    const docs::Outcome first = registers::approve(kind("SK"), sk, [&](const QString& q) {
        EXPECT_EQ(q, "您确定要审核该收款信息吗！");
        meanwhile = other.run([&] { return registers::approve(kind("SK"), sk); });
        return true;
    });
    EXPECT_TRUE(meanwhile.ok());
    EXPECT_FALSE(first.ok());
    EXPECT_TRUE(first.stale);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where gl_djh='" + sk + "'"), 1);
    EXPECT_EQ(getScalar("select k_checker from jxc_ysyfk_dj where gl_djh='" + sk + "'"), "bob");

    // the back-dated receipt approved by the other while this one un-approves
    const docs::Outcome undo = registers::unapprove(kind("SK"), sk, [&](const QString&) {
        meanwhile = other.run([&] { return registers::approve(kind("SK"), early); });
        return true;
    });
    EXPECT_TRUE(meanwhile.ok());
    EXPECT_TRUE(undo.ok()) << undo.refusal.toStdString();
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 75);
    expectChainsExact();

    // the other un-approves what this one is about to un-approve
    const docs::Outcome late = registers::unapprove(kind("SK"), early, [&](const QString&) {
        meanwhile = other.run([&] { return registers::unapprove(kind("SK"), early); });
        return true;
    });
    EXPECT_TRUE(meanwhile.ok());
    EXPECT_TRUE(late.stale);
    EXPECT_DOUBLE_EQ(balance("100002", "kh"), 100);
    EXPECT_EQ(count("select count(*) from jxc_goodslist"), 0);
    expectChainsExact();
}

// The recalculation rebuilds the chains from the date for one party or the
// whole side; rows before the date stay as they are.
TEST_F(Registers, RecalculationRebuildsFromTheDate)
{
    approved("YS", "100002", "2026-02-01", 100);
    approved("SK", "100002", "2026-03-02", 40);
    approved("YS", "100001", "2026-03-03", 9);
    exec("update jxc_ysyfk set k_ljje=k_ljje+13");
    exec("update jxc_khxx set kh_lwje=0");
    registers::recalcParties("kh", {"100002"}, "2026-03-01");
    EXPECT_DOUBLE_EQ(num("select k_ljje from jxc_ysyfk where k_ghskh='100002' and k_rq='2026-02-01'"), 113);
    EXPECT_DOUBLE_EQ(num("select k_ljje from jxc_ysyfk where k_ghskh='100002' and k_rq='2026-03-02'"), 73);
    EXPECT_DOUBLE_EQ(partyBalance("100002", "kh"), 73);
    EXPECT_DOUBLE_EQ(partyBalance("100001", "kh"), 0);
    registers::recalcParties("kh", {}, "2000-01-01");
    expectChainsExact();
    EXPECT_DOUBLE_EQ(partyBalance("100001", "kh"), 9);
}

// A settled period is closed to registers too: the settlement left one
// carry-forward row per party on its last day, and a document saved,
// changed, approved or un-approved on or before it is refused naming that
// day, with nothing written.
TEST_F(Registers, SettledPeriodIsClosed)
{
    const QString early = approved("YS", "100002", "2026-10-20", 100);
    const QString pending = entered("SK", "100002", "2026-11-03", 30);
    execSql("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values ('2026-11-01','2026-10-31','商品销售单',1,1,1)");
    const QString ledger = getScalar("select count(*)&'|'&sum(k_ljje) from jxc_ysyfk");
    const QString settled = QStringLiteral("数据已结算至2026-10-31");

    struct Case {
        const char* what;
        std::function<docs::Outcome()> run;
    };
    const registers::Entry backDated{"100002", "2026-10-31", "100001", "", 30, 0};
    const Case cases[] = {
        {"add", [&] { return registers::add(kind("SK"), backDated); }},
        {"modify", [&] { return registers::modify(kind("SK"), pending, backDated); }},
        {"unapprove", [&] { return registers::unapprove(kind("YS"), early); }},
        {"approve", [&] {
             exec("update jxc_ysyfk_dj set k_rq='2026-10-05' where gl_djh='" + pending + "'");
             return registers::approve(kind("SK"), pending);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const docs::Outcome o = c.run();
        EXPECT_FALSE(o.ok());
        EXPECT_TRUE(o.refusal.contains(settled)) << o.refusal.toStdString();
    }
    EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj"), 2);
    EXPECT_EQ(getScalar("select count(*)&'|'&sum(k_ljje) from jxc_ysyfk"), ledger);
    EXPECT_EQ(count("select coalesce(k_check,0) from jxc_ysyfk_dj where gl_djh='" + early + "'"), 1);
    // after the day everything goes on
    exec("update jxc_ysyfk_dj set k_rq='2026-11-03' where gl_djh='" + pending + "'");
    EXPECT_TRUE(registers::approve(kind("SK"), pending).ok());
}

// Whoever calls them, the registers refuse amounts and dates the book
// cannot keep, with the reason and nothing written; a document stored so
// before (around the routines) is not approved into the ledger.
TEST_F(Registers, AmountsAndDatesTheBookCannotKeepAreRefusedAndNotPosted)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString range = QStringLiteral("超出了帐套能保存的数值范围！");
    struct Case {
        const char* key;
        QString date;
        double amount, writeOff;
        QString refusal;
    };
    const Case cases[] = {
        {"YS", "2026-03-10", inf, 0, "应收款不是有效的数字！"},
        {"YF", "2026-03-10", nan, 0, "应付款不是有效的数字！"},
        {"SK", "2026-03-10", 1e20, 0, "收款“100000000000000000000”" + range},
        {"FK", "2026-03-10", -1e13, 0, "付款“-10000000000000”" + range},
        {"SK", "2026-03-10", 95, inf, "抹零金额不是有效的数字！"},
        {"FK", "2026-03-10", 95, 1e15, "抹零金额“1000000000000000”" + range},
        {"YS", "abc", 100, 0, "“abc”不是有效的日期！"},
        {"YS", "", 100, 0, "日期不能为空！"},
        {"YF", "2026-02-30", 100, 0, "“2026-02-30”不是有效的日期！"},
        {"SK", "2026-13-01", 100, 0, "“2026-13-01”不是有效的日期！"},
    };
    const QString mine = entered("YS", "100002", "2026-03-10", 100);
    auto state = [] {
        return getScalar("select count(*)||'/'||total(k_yfje)||'/'||total(k_sfje)||'/'||group_concat(k_rq) from "
                         "jxc_ysyfk_dj") +
               getScalar("select count(*) from jxc_ysyfk");
    };
    const QString before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.date.toStdString());
        const registers::Entry e{QStringLiteral("100002"), c.date, QStringLiteral("100001"), QStringLiteral(""), c.amount,
                                 c.writeOff};
        const docs::Outcome added = registers::add(kind(c.key), e);
        EXPECT_EQ(added.refusal, c.refusal);
        if (QLatin1String(c.key) == QLatin1String("YS")) {
            const docs::Outcome modified = registers::modify(kind("YS"), mine, e);
            EXPECT_EQ(modified.refusal, c.refusal);
        }
        EXPECT_EQ(state(), before);
    }
    // stored so around the routines: approval refuses, nothing posted
    const std::pair<const char*, QString> stored[] = {
        {"update jxc_ysyfk_dj set k_rq='2026-02-30'", "单据%1的日期：“2026-02-30”不是有效的日期！"},
        {"update jxc_ysyfk_dj set k_yfje=1e20", "单据%1的应收款“100000000000000000000”" + range},
    };
    for (const auto& [sql, refusal] : stored) {
        SCOPED_TRACE(sql);
        exec("update jxc_ysyfk_dj set k_rq='2026-03-10',k_yfje=100");
        exec(QString::fromUtf8(sql));
        const docs::Outcome o = registers::approve(kind("YS"), mine);
        EXPECT_EQ(o.refusal, refusal.arg(mine));
        EXPECT_EQ(count("select count(*) from jxc_ysyfk"), 0);
        EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj where k_check<>0"), 0);
    }
}

}  // namespace
