/*
 * Builds the signed XML requests that take or query a scan payment, and turns the gateway's answer
 * into a verdict the caller can act on. micropay and query list their parameters and hand them to
 * build, which drops the empty ones, signs the rest and writes the body. On the way back, parse
 * flattens the XML into a Reply and interpret judges it: signatureValid recomputes the sign over
 * the reply's own fields, and mismatch compares a success with what was asked. No request is
 * remembered between calls, so the caller must pass interpret the order number and fee it sent for
 * those to be compared.
 */
#include "core/payprotocol.h"

#include "core/payutil.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace payprotocol {

namespace {

QString valueOf(const QString& entry)
{
    // Only the first '=' separates name from value, so "a=b=c" gives "b=c". An entry with no '='
    // counts as empty and withoutEmpty drops it.
    const int eq = entry.indexOf(u'=');
    return eq < 0 ? QString() : entry.mid(eq + 1);
}

// The gateway leaves empty parameters out of both the signature and the body.
QStringList withoutEmpty(const QStringList& params)
{
    QStringList out;
    for (const QString& p : params)
        if (!valueOf(p).isEmpty())
            out << p;
    return out;
}

Request build(QStringList params, const QString& key)
{
    params = withoutEmpty(params);
    Request r;
    // Both the text and the sign are taken while the list does not yet hold "sign"; added earlier,
    // the sign would be sorted into its own signed text.
    r.signedText = signedText(params, key);
    params << QStringLiteral("sign=") + sign(params, key);
    r.params = params;
    r.body = QByteArray("\xEF\xBB\xBF") + toXmlCdata(params).toUtf8();
    return r;
}

}  // namespace

std::optional<qint64> toFen(double yuan)
{
    // The bound keeps the product at 1e15 at most, which fits qint64 and is exact in a double;
    // llround has no defined result for NaN or a value out of range.
    if (!std::isfinite(yuan) || std::fabs(yuan) > 1e13)
        return std::nullopt;
    return qint64(std::llround(yuan * 100.0));
}

QString signedText(const QStringList& params, const QString& key)
{
    // Empties are dropped here as well as in build, because signatureValid passes a reply's fields
    // just as they came.
    QStringList sorted = withoutEmpty(params);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Added after the sort, so that the key stays last whatever the parameters are called.
    sorted << QStringLiteral("key=") + key;
    return joinParams(sorted);
}

QString sign(const QStringList& params, const QString& key)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(signedText(params, key).toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// totalFee is in fen: 4.00 yuan goes in as 400. The auth code is trimmed before build sees it, so
// the signed text and the body hold the same value.
Request micropay(const Merchant& m, const QString& authCode, const QString& outTradeNo, qint64 totalFee,
                 const QString& nonce)
{
    return build({QStringLiteral("auth_code=") + authCode.trimmed(), QStringLiteral("mch_id=") + m.mchId,
                  QStringLiteral("nonce_str=") + nonce, QStringLiteral("body=") + m.body,
                  QStringLiteral("out_trade_no=") + outTradeNo,
                  QStringLiteral("total_fee=") + QString::number(totalFee),
                  QStringLiteral("service=") + QLatin1String(kMicropay),
                  QStringLiteral("mch_create_ip=") + m.localIp},
                 m.key);
}

Request query(const Merchant& m, const QString& outTradeNo, const QString& nonce)
{
    return build({QStringLiteral("mch_id=") + m.mchId, QStringLiteral("nonce_str=") + nonce,
                  QStringLiteral("out_trade_no=") + outTradeNo, QStringLiteral("service=") + QLatin1String(kQuery)},
                 m.key);
}

Reply parse(const QByteArray& text)
{
    Reply r;
    QByteArray bytes = text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QXmlStreamReader xml(bytes);
    // Depth 1 is the root and depth 2 its children, the fields. Text nested deeper is skipped, and
    // when a name comes twice the last value stays, since insert replaces.
    int depth = 0;
    QString current;
    QString value;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1)
                sawRoot = true;
            else if (depth == 2) {
                current = xml.name().toString();
                value.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one element's text in several pieces, for instance plain text
            // beside CDATA, so they are joined until the end tag.
            if (depth == 2)
                value += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            // Tested before the depth goes down: the end tag of a field still sees depth 2, that
            // of the root sees 1.
            if (depth == 2)
                r.fields.insert(current, value);
            --depth;
            break;
        default:
            break;
        }
    }
    // A document cut short ends in an error after some fields were already read; they are cleared
    // so that no caller works with half a reply. Empty input has no root and ends the same way.
    r.wellFormed = sawRoot && !xml.hasError();
    if (!r.wellFormed)
        r.fields.clear();
    return r;
}

bool signatureValid(const Reply& reply, const QString& key)
{
    const QString given = reply.value(QStringLiteral("sign"));
    // With no key, the sign would rest on nothing but the reply's own text, which anyone could
    // compute, so an empty key matches nothing.
    if (given.isEmpty() || key.isEmpty())
        return false;
    QStringList params;
    for (auto it = reply.fields.cbegin(); it != reply.fields.cend(); ++it)
        if (it.key() != QLatin1String("sign"))
            params << it.key() + u'=' + it.value();
    return sign(params, key).compare(given, Qt::CaseInsensitive) == 0;
}

namespace {

// Each trade state a query answers: the record's text, the gateway's code
// first, and what the clerk reads of the money (a success's words name the
// amount and are made apart).
struct TradeState {
    const char* code;
    const char* record;
    const char* words;
};
constexpr TradeState kTradeStates[] = {
    {"SUCCESS", "SUCCESS—支付成功", "支付成功"},
    {"REFUND", "REFUND—转入退款", "该笔收款已转入退款，款项退回顾客"},
    {"NOTPAY", "NOTPAY—未支付", "顾客未付款，本笔没有收到款项"},
    {"CLOSED", "CLOSED—已关闭", "该笔收款已关闭，没有收到款项"},
    {"REVOKED", "REVOKED—已冲正", "该笔收款已撤销，没有收到款项"},
    {"USERPAYING", "USERPAYING—用户支付中", "顾客正在付款（例如正在输入支付密码），请稍后再按“付款查询(F6)”查询"},
    {"PAYERROR", "PAYERROR—支付失败(其他原因，如银行返回失败)", "支付失败（例如银行返回失败），没有收到款项"},
};

// The result points into the constant table, so it stays valid and must not be freed. Codes match
// in exact case; an unknown or empty one gives null.
const TradeState* tradeState(const QString& code)
{
    for (const TradeState& t : kTradeStates)
        if (code == QLatin1String(t.code))
            return &t;
    return nullptr;
}

}  // namespace

QString tradeStateText(const QString& state)
{
    const TradeState* t = tradeState(state);
    return t ? QString::fromUtf8(t->record) : QString();
}

QString yuanText(qint64 fen)
{
    return QString::number(double(fen) / 100.0, 'f', 2);
}

namespace {

// Why a success does not answer the request sent; empty when it does.
QString mismatch(const Reply& reply, const QString& sentNo, std::optional<qint64> sentFee)
{
    // An empty sentNo or an absent sentFee skips its own comparison; the currency is looked at
    // either way.
    if (!sentNo.isEmpty() && reply.value("out_trade_no") != sentNo)
        return QStringLiteral("支付网关返回的单号与本单不符，付款未确认！");
    if (sentFee) {
        const QString given = reply.value("total_fee").trimmed();
        // At most 15 digits, so toLongLong below cannot overflow. "4.00", "-400" and a missing fee
        // all fail here instead of being read as some other number.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
        if (!digits.match(given).hasMatch())
            return QStringLiteral("支付网关回复的付款金额“%1”无法读取（本单 %2 元），付款未确认！")
                .arg(given, yuanText(*sentFee));
        if (given.toLongLong() != *sentFee)
            return QStringLiteral("支付网关回复的付款金额为 %1 元，本单应收 %2 元，金额不符，付款未确认！")
                .arg(yuanText(given.toLongLong()), yuanText(*sentFee));
    }
    // the request names no currency: the gateway's default, yuan, is the only one asked for
    const QString currency = reply.value("fee_type").trimmed();
    // A reply that names no currency passes.
    if (!currency.isEmpty() && currency.compare(QLatin1String("CNY"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("支付网关回复的币种为 %1，本单以人民币收款，付款未确认！").arg(currency);
    return {};
}

// The amount a success took, in yuan ("4.00"): the reply's, which a
// believed success holds equal to the amount asked.
QString takenYuan(const Reply& reply, std::optional<qint64> sentFee)
{
    // "400" gives "4.00". Without a readable fee the amount asked stands in, and without that the
    // text is empty, which makes stateWords fall back to the table's plain words.
    bool ok = false;
    const qint64 fen = reply.value("total_fee").trimmed().toLongLong(&ok);
    return ok ? yuanText(fen) : sentFee ? yuanText(*sentFee) : QString();
}

// A query's trade state as the clerk reads it: what became of the money.
// The gateway's code stays in the record (tradeStateText).
QString stateWords(const QString& state, const QString& yuan)
{
    if (state == QLatin1String("SUCCESS") && !yuan.isEmpty())
        return QStringLiteral("支付成功，收款%1元").arg(yuan);
    const TradeState* t = tradeState(state);
    return t ? QString::fromUtf8(t->words) : QStringLiteral("支付网关没有说明该笔收款的结果，付款未确认，请稍后再查询");
}

}  // namespace

Verdict interpret(const Reply& reply, Kind kind, const QString& key, const QString& sentNo,
                  std::optional<qint64> sentFee)
{
    Verdict v;
    if (!reply.wellFormed) {
        v.outcome = Outcome::Unreadable;
        v.message = QStringLiteral("支付网关的返回信息无法读取，付款未确认！");
        return v;
    }
    if (reply.value("status") != QLatin1String("0")) {
        v.outcome = Outcome::Failed;
        v.message = kind == Kind::Pay ? QStringLiteral("支付失败") : QStringLiteral("查询失败");
        return v;
    }
    // Whatever is recorded or handed back to the sale rests on this reply:
    // one that the merchant key did not sign is not believed.
    if (!signatureValid(reply, key)) {
        v.outcome = Outcome::Forged;
        v.message = QStringLiteral("支付网关返回信息的签名不符，付款未确认！");
        return v;
    }
    // A pay reply succeeds on result_code alone; a query's result_code only says that the query
    // worked, so its trade_state must be SUCCESS too.
    const bool success = reply.value("result_code") == QLatin1String("0") &&
                         (kind == Kind::Pay || reply.value("trade_state") == QLatin1String("SUCCESS"));
    if (success) {
        const QString why = mismatch(reply, sentNo, sentFee);
        if (!why.isEmpty()) {
            // a success for another order is as good as a forged one
            v.outcome = !sentNo.isEmpty() && reply.value("out_trade_no") != sentNo ? Outcome::Forged : Outcome::Mismatch;
            v.message = why;
            return v;
        }
    }
    if (reply.value("result_code") != QLatin1String("0")) {
        // need_query means the payment may still go through, so it must not be treated as refused:
        // settle closes the row for Refused but keeps it waiting for NeedQuery.
        v.outcome = reply.value("need_query") == QLatin1String("Y") ? Outcome::NeedQuery : Outcome::Refused;
        v.message = reply.value("err_msg");
        // the gateway's own word says nothing to the clerk
        if (kind == Kind::Pay && reply.value("err_code") == QLatin1String("ORDERREPEAT"))
            v.message = QStringLiteral("支付网关已收到过本次付款的订单号（订单号重复），本次没有扣款。\r\n"
                                       "请重新扫码收款，系统将使用新的订单号。");
        return v;
    }
    // Goes by the field and not by kind, so a pay reply that carries a trade_state also ends as
    // QueryState.
    if (reply.has("trade_state")) {
        const QString state = reply.value("trade_state");
        v.outcome = Outcome::QueryState;
        v.message = stateWords(state, takenYuan(reply, sentFee));
        v.settled = state == QLatin1String("SUCCESS");
        // REFUND, USERPAYING and unknown states set neither settled nor unpaid, so a false settled
        // alone does not mean that nothing was taken.
        v.unpaid = QStringList{QStringLiteral("NOTPAY"), QStringLiteral("CLOSED"), QStringLiteral("REVOKED"),
                               QStringLiteral("PAYERROR")}
                       .contains(state);
        return v;
    }
    if (kind == Kind::Query) {
        // A query reply without a trade state says nothing about the money.
        v.outcome = Outcome::QueryState;
        v.message = stateWords(QString(), QString());
        return v;
    }
    // Only a pay reply with result_code 0 and no trade_state gets here, and mismatch has already
    // accepted it.
    v.outcome = Outcome::Paid;
    v.message = stateWords(QStringLiteral("SUCCESS"), takenYuan(reply, sentFee));
    v.settled = true;
    return v;
}

}  // namespace payprotocol
