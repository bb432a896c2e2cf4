#include "core/payrecords.h"

#include "core/datamodule.h"
#include "platform/os/clock.h"

#include <cmath>

namespace payrecords {

namespace {

db::Connection& conn() { return accountDb(); }

qint64 fenOf(const QVariant& v) { return v.isNull() ? 0 : qint64(std::llround(v.toDouble())); }

// A reply's texts are cut to their columns' widths; numbers and ids are
// kept whole: a cut one could name another sale or payment.
QString fit(const QString& v, int width) { return v.left(width); }

QString now() { return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

}  // namespace

const DocKindDef& collectedKind()
{
    for (const DocKindDef* k : dockinds::all())
        if (k->paymentsHoldNumbers)
            return *k;
    Q_UNREACHABLE();
}

Standing standing(const QString& number, const QString& operatorName)
{
    const DocKindDef& k = collectedKind();
    Standing s;
    const db::Result head = conn().queryNative(
        QStringLiteral("select %1 from %2 where gl_djh=:n order by id limit 1").arg(k.headDue, k.headTable),
        db::Params::of({{"n", number}}));
    if (!head.rows.isEmpty()) {
        s.sale = true;
        s.dueFen = payprotocol::toFen(head.rows[0][0].toDouble()).value_or(0);
    } else {
        const db::Result lines = conn().queryNative(
            QStringLiteral("select count(*),total(%1) from %2 where gl_djh=:n and a_name=:op and g_sn<>'00000000'")
                .arg(k.lineAmount, k.lineTable),
            db::Params::of({{"n", number}, {"op", operatorName}}));
        s.sale = lines.rows[0][0].toInt() > 0;
        s.dueFen = payprotocol::toFen(lines.rows[0][1].toDouble()).value_or(0);
    }
    const db::Result paid = conn().queryNative(
        QStringLiteral("select total(case when coalesce(err_msg,'')=:w then 0 else total_fee end),"
                       "total(case when coalesce(err_msg,'')=:w then total_fee else 0 end) from jxc_wxfk where gl_djh=:n"),
        db::Params::of({{"n", number}, {"w", QString::fromUtf8(kWaiting)}}));
    s.paidFen = fenOf(paid.rows[0][0]);
    s.waitingFen = fenOf(paid.rows[0][1]);
    return s;
}

QString payRefusal(const QString& number, const Standing& s, qint64 fen)
{
    using payprotocol::yuanText;
    if (!s.sale)
        return QStringLiteral("单号%1下没有销售的商品，不能收款！").arg(number);
    if (s.waitingFen > 0)
        return QStringLiteral("本单有一笔%1元的收款尚未确认，\r\n\r\n请先按“付款查询(F6)”查询该笔收款！").arg(yuanText(s.waitingFen));
    if (s.owedFen() == 0)
        return s.paidFen > 0 ? QStringLiteral("本单已收款%1元，应收金额已经收齐，不能再次收款！").arg(yuanText(s.paidFen))
                             : QStringLiteral("本单的应收金额为0，不能收款！");
    if (fen > s.owedFen())
        return s.paidFen > 0 ? QStringLiteral("本单已收款%1元，还可收款%2元，付款金额不能超过%2元！")
                                   .arg(yuanText(s.paidFen), yuanText(s.owedFen()))
                             : QStringLiteral("付款金额不能超过本单的应收金额%1元！").arg(yuanText(s.owedFen()));
    return {};
}

Claim claim(const Payment& payment)
{
    db::Transaction t(conn());
    Claim c;
    c.refusal = payRefusal(payment.docNo, standing(payment.docNo, payment.operatorName), payment.totalFee);
    if (!c.refusal.isEmpty())
        return c;
    conn().execNative(
        QStringLiteral("insert into jxc_wxfk (gl_djh,auth_code,out_trade_no,total_fee,mch_create_ip,err_msg,mch_id,"
                       "wx_flag,wx_time,a_name) values (:n,:code,:n,:fee,:ip,:w,:mch,:flag,:time,:op)"),
        db::Params::of({{"n", payment.docNo},
                        {"code", payment.authCode},
                        {"fee", double(payment.totalFee)},
                        {"ip", payment.localIp},
                        {"w", QString::fromUtf8(kWaiting)},
                        {"mch", payment.mchId},
                        {"flag", payment.flag},
                        {"time", now()},
                        {"op", payment.operatorName}}));
    c.id = conn().lastInsertId();
    t.commit();
    return c;
}

void settle(qint64 id, payprotocol::Outcome outcome, const payprotocol::Reply& reply)
{
    using payprotocol::Outcome;
    const db::Params waiting = db::Params::of({{"id", id}, {"w", QString::fromUtf8(kWaiting)}});
    db::Transaction t(conn());
    switch (outcome) {
    case Outcome::Paid: {
        db::Params p = waiting;
        p.named.insert({
            {"no", reply.value("out_trade_no")},
            // a paid row holds the amount the gateway says it took
            {"fee", reply.value("total_fee").toDouble()},
            {"service", fit(reply.value("service"), 64)},
            {"err_code", fit(reply.value("err_code"), 32)},
            {"err_msg", fit(reply.value("err_msg"), 32)},
            {"trade_type", fit(reply.value("trade_type"), 32)},
            {"transaction_id", reply.value("transaction_id")},
            {"out_transaction_id", reply.value("out_transaction_id")},
            {"time_end", fit(reply.value("time_end"), 32)},
            {"time", now()},
        });
        conn().execNative(QStringLiteral("update jxc_wxfk set gl_djh=:no,out_trade_no=:no,total_fee=:fee,service=:service,"
                                         "err_code=:err_code,err_msg=:err_msg,trade_type=:trade_type,"
                                         "transaction_id=:transaction_id,out_transaction_id=:out_transaction_id,"
                                         "time_end=:time_end,wx_time=:time where id=:id and err_msg=:w"),
                          p);
        break;
    }
    case Outcome::NeedQuery: {
        db::Params p = waiting;
        p.named.insert({
            {"trade_type", fit(reply.value("trade_type"), 32)},
            {"transaction_id", reply.value("transaction_id")},
            {"out_transaction_id", reply.value("out_transaction_id")},
            {"time_end", fit(reply.value("time_end"), 32)},
        });
        conn().execNative(QStringLiteral("update jxc_wxfk set trade_type=:trade_type,transaction_id=:transaction_id,"
                                         "out_transaction_id=:out_transaction_id,time_end=:time_end "
                                         "where id=:id and err_msg=:w"),
                          p);
        break;
    }
    case Outcome::Failed:
    case Outcome::Refused:
        conn().execNative(QStringLiteral("delete from jxc_wxfk where id=:id and err_msg=:w"), waiting);
        break;
    default:
        break;
    }
    t.commit();
}

bool confirm(const QString& number, const payprotocol::Reply& reply)
{
    db::Transaction t(conn());
    const db::Result row = conn().queryNative(
        QStringLiteral("select id from jxc_wxfk where gl_djh=:n and err_msg=:w order by id desc limit 1"),
        db::Params::of({{"n", number}, {"w", QString::fromUtf8(kWaiting)}}));
    if (row.rows.isEmpty())
        return false;
    const QString service = reply.value("service");
    conn().execNative(
        QStringLiteral("update jxc_wxfk set service=:service,err_msg='',trade_type=coalesce(nullif(:trade_type,''),trade_type),"
                       "transaction_id=coalesce(nullif(:transaction_id,''),transaction_id),"
                       "out_transaction_id=coalesce(nullif(:out_transaction_id,''),out_transaction_id),"
                       "time_end=coalesce(nullif(:time_end,''),time_end),wx_time=:time where id=:id"),
        db::Params::of({{"service", fit(service.isEmpty() ? QString::fromLatin1(payprotocol::kQuery) : service, 64)},
                        {"trade_type", fit(reply.value("trade_type"), 32)},
                        {"transaction_id", reply.value("transaction_id")},
                        {"out_transaction_id", reply.value("out_transaction_id")},
                        {"time_end", fit(reply.value("time_end"), 32)},
                        {"time", now()},
                        {"id", row.rows[0][0]}}));
    t.commit();
    return true;
}

bool release(const QString& number)
{
    db::Transaction t(conn());
    const int gone = conn().execNative(QStringLiteral("delete from jxc_wxfk where gl_djh=:n and err_msg=:w"),
                                       db::Params::of({{"n", number}, {"w", QString::fromUtf8(kWaiting)}}));
    t.commit();
    return gone > 0;
}

QString holder(const QString& number)
{
    const db::Result r = conn().query(
        QStringLiteral("select top 1 a_name from jxc_wxfk where gl_djh=:n order by id desc"),
        db::Params::of({{"n", number}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

QString highestNumber(const QString& dayPrefix)
{
    const db::Result r = conn().queryNative(
        QStringLiteral("select max(gl_djh) from jxc_wxfk where gl_djh like :p and length(gl_djh)=:n and "
                       "substr(gl_djh,:f) not glob '*[^0-9]*'"),
        db::Params::of({{"p", dayPrefix + QLatin1Char('%')}, {"n", dayPrefix.size() + 5}, {"f", dayPrefix.size() + 1}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

double paidAmount(const QString& number)
{
    return double(standing(number, QString()).paidFen) / 100.0;
}

bool remove(qint64 id)
{
    return conn().exec(QStringLiteral("delete from jxc_wxfk where id=:id"), db::Params::of({{"id", id}})) > 0;
}

}  // namespace payrecords
