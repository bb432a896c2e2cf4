#include "core/payrecords.h"

#include "core/datamodule.h"
#include "platform/os/clock.h"

namespace payrecords {

bool record(const Payment& payment, payprotocol::Outcome outcome, const payprotocol::Reply& reply)
{
    using payprotocol::Outcome;
    if (outcome != Outcome::Paid && outcome != Outcome::NeedQuery)
        return false;
    const bool paid = outcome == Outcome::Paid;
    // A reply's texts are cut to their columns' widths; numbers and ids are
    // kept whole: a cut one could name another sale or payment.
    const auto fit = [](const QString& v, int width) { return v.left(width); };
    const QString no = paid ? reply.value("out_trade_no") : payment.docNo;
    db::Params p;
    p.named = {
        {"gl_djh", no},
        {"auth_code", payment.authCode},
        {"out_trade_no", no},
        // a paid row holds the amount the gateway says it took
        {"total_fee", paid ? reply.value("total_fee").toDouble() : double(payment.totalFee)},
        {"mch_create_ip", payment.localIp},
        {"service", paid ? QVariant(fit(reply.value("service"), 64)) : QVariant()},
        {"err_code", paid ? QVariant(fit(reply.value("err_code"), 32)) : QVariant()},
        {"err_msg", paid ? fit(reply.value("err_msg"), 32) : QStringLiteral("需要查询")},
        {"trade_type", fit(reply.value("trade_type"), 32)},
        {"transaction_id", reply.value("transaction_id")},
        {"out_transaction_id", reply.value("out_transaction_id")},
        {"mch_id", payment.mchId},
        {"time_end", fit(reply.value("time_end"), 32)},
        {"wx_flag", payment.flag},
        {"wx_time", Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {"a_name", payment.operatorName},
    };
    accountDb().exec(QStringLiteral(
                         "insert into jxc_wxfk (gl_djh,auth_code,out_trade_no,total_fee,mch_create_ip,service,"
                         "err_code,err_msg,trade_type,transaction_id,out_transaction_id,mch_id,time_end,wx_flag,"
                         "wx_time,a_name) values (:gl_djh,:auth_code,:out_trade_no,:total_fee,:mch_create_ip,"
                         ":service,:err_code,:err_msg,:trade_type,:transaction_id,:out_transaction_id,:mch_id,"
                         ":time_end,:wx_flag,:wx_time,:a_name)"),
                     p);
    return true;
}

QString holder(const QString& number)
{
    const db::Result r = accountDb().query(
        QStringLiteral("select top 1 a_name from jxc_wxfk where gl_djh=:n order by id desc"),
        db::Params::of({{"n", number}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

QString highestNumber(const QString& dayPrefix)
{
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select max(gl_djh) from jxc_wxfk where gl_djh like :p and length(gl_djh)=:n and "
                       "substr(gl_djh,:f) not glob '*[^0-9]*'"),
        db::Params::of({{"p", dayPrefix + QLatin1Char('%')}, {"n", dayPrefix.size() + 5}, {"f", dayPrefix.size() + 1}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

double lastAmount(const QString& number)
{
    const db::Result r = accountDb().query(
        QStringLiteral("select top 1 total_fee from jxc_wxfk where gl_djh=:n order by id desc"),
        db::Params::of({{"n", number}}));
    return r.rows.isEmpty() ? 0 : r.rows[0][0].toDouble() / 100;
}

bool remove(qint64 id)
{
    return accountDb().exec(QStringLiteral("delete from jxc_wxfk where id=:id"), db::Params::of({{"id", id}})) > 0;
}

}  // namespace payrecords
