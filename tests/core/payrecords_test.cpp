#include "core/datamodule.h"
#include "core/payrecords.h"
#include "core/schema.h"
#include "platform/os/clock.h"
#include "support/accountfixture.h"
#include "support/bookdump.h"
#include "support/workstation.h"

#include <gtest/gtest.h>

namespace {

using namespace payprotocol;

class PayRecords : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9)));
    }
    static QMap<QString, QString> row(int n)
    {
        const db::Result r = accountDb().query(
            "select gl_djh,auth_code,out_trade_no,total_fee,mch_create_ip,service,err_code,err_msg,trade_type,"
            "transaction_id,out_transaction_id,mch_id,time_end,wx_flag,wx_time,a_name,refund_fee from jxc_wxfk "
            "order by id");
        QMap<QString, QString> out;
        if (n >= r.rows.size())
            return out;
        for (int i = 0; i < r.columns.size(); ++i)
            out.insert(r.columns[i].name, r.rows[n][i].toString());
        return out;
    }
    static int count() { return accountDb().query("select count(*) from jxc_wxfk").rows[0][0].toInt(); }
    // A draft line of the operator's sale under the number.
    static void draft(const QString& number, const QString& op, double amount)
    {
        accountDb().execNative("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,a_name) values "
                               "(:n,'G1',:a,1,:a,1,:op)",
                               db::Params::of({{"n", number}, {"a", amount}, {"op", op}}));
    }
    // The claim's row id; the claim must pass.
    static qint64 claimed(const payrecords::Payment& p)
    {
        const payrecords::Claim c = payrecords::claim(p);
        EXPECT_TRUE(c.refusal.isEmpty()) << c.refusal.toStdString();
        return c.id;
    }
    static QString dump() { return bookdump::tables({"jxc_wxfk", "jxc_lsxssp", "jxc_lsxsd"}); }
};

Reply replyOf(QMap<QString, QString> fields)
{
    Reply r;
    r.wellFormed = true;
    r.fields = fields;
    return r;
}

TEST_F(PayRecords, PaidAndPendingRowsAndNothingElse)
{
    // a paid row holds the gateway's figures, a pending one the amount sent
    draft("XS2026121200001", "张三", 1);
    const payrecords::Payment pay{"XS2026121200001", "134567", 29, "192.168.1.5", "7551000001", "spxs", "张三"};
    const Reply paid = replyOf({{"out_trade_no", "XS2026121200001-1"}, {"service", "unified.trade.micropay"},
                                {"err_code", "E1"}, {"err_msg", "成功"}, {"trade_type", "pay.weixin.micropay"},
                                {"transaction_id", "T1"}, {"out_transaction_id", "W1"}, {"time_end", "20261212140500"},
                                {"total_fee", "31"}});
    // the gateway took nothing: the request's row is closed, with the
    // reason and nothing taken, and its order number is not sent again
    for (Outcome o : {Outcome::Failed, Outcome::Refused}) {
        const payrecords::Claim c = payrecords::claim(pay);
        payrecords::settle(c.id, o, paid);
        EXPECT_EQ(c.orderNo, o == Outcome::Failed ? "XS2026121200001-1" : "XS2026121200001-2");
        EXPECT_EQ(row(count() - 1).value("total_fee"), "0") << int(o);
        EXPECT_EQ(row(count() - 1).value("err_msg"), o == Outcome::Failed ? "支付失败" : "成功") << int(o);
        EXPECT_EQ(payrecords::holder("XS2026121200001"), "");
        EXPECT_EQ(payrecords::standing("XS2026121200001", "张三").paidFen, 0);
    }
    // the records gone, their order numbers are not sent again
    accountDb().exec("delete from jxc_wxfk");

    payrecords::settle(claimed(pay), Outcome::Paid, paid);
    ASSERT_EQ(count(), 1);
    const Reply pending = replyOf({{"out_trade_no", "ELSEWHERE"}, {"service", "s"}, {"err_code", "E"},
                                   {"err_msg", "需要用户输入支付密码"}, {"trade_type", "pay.alipay.micropay"},
                                   {"transaction_id", "T2"}, {"time_end", "x"}});
    payrecords::settle(claimed(pay), Outcome::NeedQuery, pending);
    ASSERT_EQ(count(), 2);

    const struct {
        int row;
        const char* column;
        const char* value;
    } cases[] = {
        {0, "gl_djh", "XS2026121200001"}, {0, "out_trade_no", "XS2026121200001-1"}, {0, "auth_code", "134567"},
        {0, "total_fee", "31"},           {0, "mch_create_ip", "192.168.1.5"},    {0, "service", "unified.trade.micropay"},
        {0, "err_code", "E1"},            {0, "err_msg", "成功"},                 {0, "trade_type", "pay.weixin.micropay"},
        {0, "transaction_id", "T1"},      {0, "out_transaction_id", "W1"},        {0, "mch_id", "7551000001"},
        {0, "time_end", "20261212140500"}, {0, "wx_flag", "spxs"},                {0, "wx_time", "2026-12-12 14:05:09"},
        {0, "a_name", "张三"},            {0, "refund_fee", ""},
        // pending: the order sent, not the reply's; no service nor error code
        {1, "gl_djh", "XS2026121200001"}, {1, "out_trade_no", "XS2026121200001-4"}, {1, "service", ""},
        {1, "total_fee", "29"},
        {1, "err_code", ""},              {1, "err_msg", "需要查询"},             {1, "trade_type", "pay.alipay.micropay"},
        {1, "transaction_id", "T2"},      {1, "time_end", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row(c.row).value(c.column), QString::fromUtf8(c.value)) << c.row << " " << c.column;

    // replies not believed, and no reply at all, leave the request waiting
    accountDb().exec("delete from jxc_wxfk");
    for (Outcome o : {Outcome::Unreadable, Outcome::Forged, Outcome::Mismatch, Outcome::QueryState}) {
        payrecords::settle(claimed(pay), o, paid);
        EXPECT_EQ(row(0).value("err_msg"), "需要查询") << int(o);
        EXPECT_EQ(row(0).value("total_fee"), "29") << int(o);
        accountDb().exec("delete from jxc_wxfk");
    }
}

// A book made before the orders sent were remembered is given their table
// when it is opened, and what a newer book remembers survives the opening
// and the records' table made again: no order number goes out twice.
TEST_F(PayRecords, OrdersSentAreRememberedInOlderAndReopenedBooks)
{
    draft("XS2026121200001", "张三", 1);
    const payrecords::Payment pay{"XS2026121200001", "134567", 29, "192.168.1.5", "7551000001", "spxs", "张三"};
    accountDb().exec("drop table jxc_wxfk_sent");
    upgradeDatabase();
    EXPECT_EQ(payrecords::claim(pay).orderNo, "XS2026121200001-1");
    accountDb().exec("delete from jxc_wxfk");
    upgradeDatabase();
    createTable_jxc_wxfk();
    EXPECT_EQ(payrecords::claim(pay).orderNo, "XS2026121200001-2");
}

// One sale is paid once, whichever workstation asks: each claim reads what
// the book holds inside its transaction, and a query's success is counted
// once however many workstations hear it. Every refusal leaves the book as
// it was.
TEST_F(PayRecords, NoSaleIsPaidTwiceFromAnyWorkstation)
{
    draft("XS2026121200007", "admin", 25);
    Workstation other;   // the same operator at another counter
    auto pay = [](qint64 fen) {
        return payrecords::Payment{"XS2026121200007", "134567", fen, "10.0.0.1", "M", "spxs", curAdminName};
    };
    auto paidReply = [](qint64 fen) {
        return replyOf({{"out_trade_no", "XS2026121200007"}, {"total_fee", QString::number(fen)}});
    };
    auto claimThere = [&](qint64 fen) { return other.run([&] { return payrecords::claim(pay(fen)); }); };

    // here a request waits for its reply: there nothing may be asked
    const qint64 first = claimed(pay(2000));
    const struct {
        const char* step;
        qint64 fen;
        const char* refusal;
    } whileWaiting[] = {
        {"the rest", 500, "本单有一笔20.00元的收款尚未确认"},
        {"the whole again", 2000, "本单有一笔20.00元的收款尚未确认"},
    };
    for (const auto& c : whileWaiting) {
        SCOPED_TRACE(c.step);
        const QString before = dump();
        const payrecords::Claim cl = claimThere(c.fen);
        EXPECT_EQ(cl.id, 0);
        EXPECT_TRUE(cl.refusal.startsWith(QString::fromUtf8(c.refusal))) << cl.refusal.toStdString();
        EXPECT_EQ(dump(), before);
    }

    // paid 20 of 25: only the rest may be asked, and then nothing
    payrecords::settle(first, Outcome::Paid, paidReply(2000));
    const struct {
        const char* step;
        qint64 fen;
        const char* refusal;   // empty: claimed and paid
    } afterPaid[] = {
        {"more than the rest", 600, "本单已收款20.00元，还可收款5.00元"},
        {"the rest", 500, ""},
        {"anything more", 1, "本单已收款25.00元，应收金额已经收齐，不能再次收款！"},
    };
    for (const auto& c : afterPaid) {
        SCOPED_TRACE(c.step);
        const QString before = dump();
        const payrecords::Claim cl = claimThere(c.fen);
        if (*c.refusal) {
            EXPECT_TRUE(cl.refusal.startsWith(QString::fromUtf8(c.refusal))) << cl.refusal.toStdString();
            EXPECT_EQ(dump(), before);
        } else {
            ASSERT_TRUE(cl.refusal.isEmpty()) << cl.refusal.toStdString();
            other.run([&] { payrecords::settle(cl.id, Outcome::Paid, paidReply(c.fen)); });
        }
    }
    EXPECT_EQ(payrecords::standing("XS2026121200007", curAdminName).paidFen, 2500);

    // a waiting payment confirmed by the queries of both workstations counts once
    accountDb().exec("delete from jxc_wxfk");
    const qint64 waiting = claimed(pay(2500));
    payrecords::settle(waiting, Outcome::NeedQuery, replyOf({}));
    EXPECT_EQ(payrecords::waitingOf("XS2026121200007").id, waiting);
    const Reply success = replyOf({{"trade_state", "SUCCESS"}, {"total_fee", "2500"}, {"transaction_id", "T9"}});
    EXPECT_TRUE(payrecords::confirm(waiting, success));
    const QString confirmed = dump();
    EXPECT_FALSE(other.run([&] { return payrecords::confirm(waiting, success); }));
    EXPECT_FALSE(other.run([&] { return payrecords::release(waiting, "NOTPAY—未支付"); }));
    EXPECT_EQ(dump(), confirmed);
    const payrecords::Standing s = payrecords::standing("XS2026121200007", curAdminName);
    EXPECT_EQ(s.paidFen, 2500);
    EXPECT_EQ(s.waitingFen, 0);
    EXPECT_EQ(row(0).value("transaction_id"), "T9");

    // a query that says nothing was taken frees the sale for another payment
    accountDb().exec("delete from jxc_wxfk");
    const qint64 unpaid = claimed(pay(2500));
    EXPECT_TRUE(other.run([&] { return payrecords::release(unpaid, "NOTPAY—未支付"); }));
    EXPECT_EQ(row(0).value("total_fee"), "0");
    EXPECT_EQ(row(0).value("err_msg"), "NOTPAY—未支付");
    EXPECT_EQ(payrecords::waitingOf("XS2026121200007").id, 0);
    EXPECT_TRUE(payrecords::claim(pay(2500)).refusal.isEmpty());

    // no sale under the number: nothing to pay for
    const payrecords::Claim none = payrecords::claim({"XS2026121299999", "1", 100, "", "M", "spxs", curAdminName});
    EXPECT_EQ(none.refusal, "单号XS2026121299999下没有销售的商品，不能收款！");
}

TEST_F(PayRecords, LongReplyTextsAreCutButNumbersKeptWhole)
{
    const payrecords::Payment pay{"XS1", QString(40, u'9'), 1, "fe80::1234:5678:9abc:def0", "M", "spxs", "a"};
    const QString no = "XS1" + QString(30, u'0');
    const Reply paid = replyOf({{"out_trade_no", no}, {"err_msg", QString(50, u'错')},
                                {"trade_type", QString(40, u't')}});
    draft("XS1", "a", 1);
    payrecords::settle(claimed(pay), Outcome::Paid, paid);
    const auto r = row(0);
    EXPECT_EQ(r.value("err_msg"), QString(32, u'错'));
    EXPECT_EQ(r.value("trade_type"), QString(32, u't'));
    // A cut number could name another order; the row stays the sale's.
    EXPECT_EQ(r.value("gl_djh"), "XS1");
    EXPECT_EQ(r.value("out_trade_no"), no);
    EXPECT_EQ(r.value("auth_code"), QString(40, u'9'));
    EXPECT_EQ(r.value("mch_create_ip"), "fe80::1234:5678:9abc:def0");
}

}  // namespace
