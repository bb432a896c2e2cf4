#include "core/datamodule.h"
#include "core/payrecords.h"
#include "platform/os/clock.h"
#include "support/accountfixture.h"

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
    const payrecords::Payment pay{"XS2026121200001", "134567", 29, "192.168.1.5", "7551000001", "spxs", "张三"};
    const Reply paid = replyOf({{"out_trade_no", "XS2026121200001"}, {"service", "unified.trade.micropay"},
                                {"err_code", "E1"}, {"err_msg", "成功"}, {"trade_type", "pay.weixin.micropay"},
                                {"transaction_id", "T1"}, {"out_transaction_id", "W1"}, {"time_end", "20261212140500"},
                                {"total_fee", "31"}});
    for (Outcome o : {Outcome::Failed, Outcome::Refused, Outcome::QueryState, Outcome::Unreadable, Outcome::Forged,
                      Outcome::Mismatch})
        EXPECT_FALSE(payrecords::record(pay, o, paid)) << int(o);
    EXPECT_EQ(count(), 0);

    ASSERT_TRUE(payrecords::record(pay, Outcome::Paid, paid));
    const Reply pending = replyOf({{"out_trade_no", "ELSEWHERE"}, {"service", "s"}, {"err_code", "E"},
                                   {"err_msg", "需要用户输入支付密码"}, {"trade_type", "pay.alipay.micropay"},
                                   {"transaction_id", "T2"}, {"time_end", "x"}});
    ASSERT_TRUE(payrecords::record(pay, Outcome::NeedQuery, pending));
    ASSERT_EQ(count(), 2);

    const struct {
        int row;
        const char* column;
        const char* value;
    } cases[] = {
        {0, "gl_djh", "XS2026121200001"}, {0, "out_trade_no", "XS2026121200001"}, {0, "auth_code", "134567"},
        {0, "total_fee", "31"},           {0, "mch_create_ip", "192.168.1.5"},    {0, "service", "unified.trade.micropay"},
        {0, "err_code", "E1"},            {0, "err_msg", "成功"},                 {0, "trade_type", "pay.weixin.micropay"},
        {0, "transaction_id", "T1"},      {0, "out_transaction_id", "W1"},        {0, "mch_id", "7551000001"},
        {0, "time_end", "20261212140500"}, {0, "wx_flag", "spxs"},                {0, "wx_time", "2026-12-12 14:05:09"},
        {0, "a_name", "张三"},            {0, "refund_fee", ""},
        // pending: the number sent, not the reply's; no service nor error code
        {1, "gl_djh", "XS2026121200001"}, {1, "out_trade_no", "XS2026121200001"}, {1, "service", ""},
        {1, "total_fee", "29"},
        {1, "err_code", ""},              {1, "err_msg", "需要查询"},             {1, "trade_type", "pay.alipay.micropay"},
        {1, "transaction_id", "T2"},      {1, "time_end", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row(c.row).value(c.column), QString::fromUtf8(c.value)) << c.row << " " << c.column;
}

TEST_F(PayRecords, LongReplyTextsAreCutButNumbersKeptWhole)
{
    const payrecords::Payment pay{"XS1", QString(40, u'9'), 1, "fe80::1234:5678:9abc:def0", "M", "spxs", "a"};
    const QString no = "XS1" + QString(30, u'0');
    const Reply paid = replyOf({{"out_trade_no", no}, {"err_msg", QString(50, u'错')},
                                {"trade_type", QString(40, u't')}});
    ASSERT_TRUE(payrecords::record(pay, Outcome::Paid, paid));
    const auto r = row(0);
    EXPECT_EQ(r.value("err_msg"), QString(32, u'错'));
    EXPECT_EQ(r.value("trade_type"), QString(32, u't'));
    // A cut number could name another sale.
    EXPECT_EQ(r.value("gl_djh"), no);
    EXPECT_EQ(r.value("out_trade_no"), no);
    EXPECT_EQ(r.value("auth_code"), QString(40, u'9'));
    EXPECT_EQ(r.value("mch_create_ip"), "fe80::1234:5678:9abc:def0");
}

}  // namespace
