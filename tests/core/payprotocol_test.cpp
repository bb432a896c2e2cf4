/*
 * Checks the payment gateway protocol as plain text in and out, with no network or database. One
 * half builds signed requests from a fixed merchant and nonce and compares the signed text, the
 * digest and the XML body byte for byte. The other half runs replies through parse() and then
 * interpret(), which turns them into an outcome, a message for the operator and a settled flag.
 * Most of those replies come from reply(), which signs them with the merchant's key unless a case
 * asks otherwise. The later tests also pass the order number and the amount asked, and so narrow
 * what counts as a success.
 */
#include "core/payprotocol.h"

#include <gtest/gtest.h>

namespace {

using namespace payprotocol;

// 32 characters, fixed rather than random: the nonce is part of the signed text, so the digests
// written out below hold only for this value.
const QString kNonce = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEF");

// The key here must equal the default key of reply() and the one passed to interpret(), or the
// signatures in the tests below would not match. The company name can be replaced because an empty
// one changes which elements a request carries.
Merchant merchant(const QString& body = QStringLiteral("某公司"))
{
    return {QStringLiteral("7551000001"), QStringLiteral("k9Secret"), body, QStringLiteral("192.168.1.5")};
}

// Amounts in yuan are doubles, and many have no exact binary form: 0.29 * 100 gives
// 28.999999999999996, which would become 28 fen if the fraction were cut off. The same holds for
// 0.57, 1.15 and 19.99. The negative case tells rounding from adding a half and truncating, which
// would make -0.29 into -28.
TEST(PayProtocol, FenByRounding)
{
    const struct {
        double yuan;
        qint64 fen;
    } cases[] = {
        {12.34, 1234}, {0.01, 1}, {12.5, 1250}, {0.29, 29}, {0.57, 57}, {19.99, 1999},
        {1.15, 115},   {0, 0},    {-0.29, -29},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toFen(c.yuan), c.fen) << c.yuan;
    // No number of fen stands for these: NaN is no amount, and 1e300 lies far beyond the range of
    // qint64. The result is then empty instead of a zero that could pass for an amount.
    EXPECT_FALSE(toFen(std::nan("")).has_value());
    EXPECT_FALSE(toFen(1e300).has_value());
}

// Digests computed apart from this code, over the texts given here.
TEST(PayProtocol, SignedTextAndDigest)
{
    // The signed text lists the parameters by name in alphabetical order and puts the key last.
    // Empty values are left out altogether, as the second case shows for the company name and the
    // address. The first case passes the auth code with blanks around it, as " 134567 ", and
    // expects it trimmed before signing.
    const struct {
        const char* what;
        Request request;
        const char* signedText;
        const char* sign;
    } cases[] = {
        {"pay", micropay(merchant(), QStringLiteral(" 134567 "), "XS2026121200001", 29, kNonce),
         "auth_code=134567&body=某公司&mch_create_ip=192.168.1.5&mch_id=7551000001&nonce_str="
         "abcdefghijklmnopqrstuvwxyzABCDEF&out_trade_no=XS2026121200001&service=unified.trade.micropay&"
         "total_fee=29&key=k9Secret",
         "1BACF6498B347B269657F3927E955A7E"},
        {"pay, no company name nor address",
         micropay({"7551000001", "k9Secret", "", ""}, "134567", "XS2026121200001", 1234, kNonce),
         "auth_code=134567&mch_id=7551000001&nonce_str=abcdefghijklmnopqrstuvwxyzABCDEF&out_trade_no="
         "XS2026121200001&service=unified.trade.micropay&total_fee=1234&key=k9Secret",
         "1801173D44F2B92BC7499D89861544AC"},
        {"query", query(merchant(), "XS2026121200001", kNonce),
         "mch_id=7551000001&nonce_str=abcdefghijklmnopqrstuvwxyzABCDEF&out_trade_no=XS2026121200001&"
         "service=unified.trade.query&key=k9Secret",
         "BC6B99CC17ED73916EE3C35DC964E49D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared before the digest, since a differing text shows which parameter is off, while a
        // differing digest shows only that something is.
        EXPECT_EQ(c.request.signedText, QString::fromUtf8(c.signedText));
        // Stops the test here on an empty list, because last() must not be called on one.
        ASSERT_FALSE(c.request.params.isEmpty());
        EXPECT_EQ(c.request.params.last(), QStringLiteral("sign=") + c.sign);
        // The key is signed with, never sent.
        EXPECT_FALSE(c.request.body.contains("k9Secret"));
        EXPECT_FALSE(c.request.body.contains("<key>"));
    }
}

// The elements in the body follow the gateway's order, not the alphabetical one of the signed
// text: total_fee comes before service, and mch_create_ip after it. The blank after <xml> is part
// of the expected bytes.
TEST(PayProtocol, BodyInGatewayOrderWithByteOrderMark)
{
    const Request pay = micropay(merchant(""), "134567", "XS1", 1234, kNonce);
    // The signature is taken from the request itself, where mid(5) drops the leading "sign="; its
    // value is checked in the test above. This test is about the order and framing of the
    // elements.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
        "<xml> <auth_code><![CDATA[134567]]></auth_code><mch_id><![CDATA[7551000001]]></mch_id>"
        "<nonce_str><![CDATA[abcdefghijklmnopqrstuvwxyzABCDEF]]></nonce_str>"
        "<out_trade_no><![CDATA[XS1]]></out_trade_no><total_fee><![CDATA[1234]]></total_fee>"
        "<service><![CDATA[unified.trade.micropay]]></service>"
        "<mch_create_ip><![CDATA[192.168.1.5]]></mch_create_ip><sign><![CDATA[" +
        pay.params.last().mid(5).toLatin1() + "]]></sign></xml>";
    EXPECT_EQ(pay.body, expected);   // no body element when the company name is empty

    // This merchant has a company name and an address, yet neither goes into a query: sign follows
    // service directly, where a payment has mch_create_ip between them.
    const Request q = query(merchant(), "XS1", kNonce);
    EXPECT_TRUE(q.body.startsWith(QByteArray("\xEF\xBB\xBF<xml> <mch_id>")));
    EXPECT_FALSE(q.body.contains("auth_code"));
    EXPECT_FALSE(q.body.contains("total_fee"));
    EXPECT_TRUE(q.body.contains("<service><![CDATA[unified.trade.query]]></service><sign>"));
}

// Builds a gateway reply from the fields in the order given. Passing another key gives a reply
// with a wrong signature, and signIt = false one with no sign element at all. The fields are a
// list and not a map, so that a test controls their order.
QByteArray reply(QList<QPair<QString, QString>> fields, const QString& key = QStringLiteral("k9Secret"),
                 bool signIt = true)
{
    QStringList params;
    for (const auto& [n, v] : fields)
        params << n + u'=' + v;
    // Added after params was filled, so the signature does not cover itself.
    if (signIt)
        fields << qMakePair(QStringLiteral("sign"), sign(params, key));
    QByteArray out = "<xml>";
    for (const auto& [n, v] : fields)
        out += "<" + n.toUtf8() + "><![CDATA[" + v.toUtf8() + "]]></" + n.toUtf8() + ">";
    return out + "</xml>";
}

// The digest is a constant here, because a reply signed by reply() would also pass if signing and
// checking shared the same mistake. The text mixes CDATA with plain element content and starts
// with a byte order mark, so parse() has to cope with all of these.
TEST(PayProtocol, ReplySignatureCheckedAgainstDigestComputedApart)
{
    const QByteArray text = "\xEF\xBB\xBF<xml><status><![CDATA[0]]></status><result_code>0</result_code>"
                            "<mch_id>7551000001</mch_id><nonce_str>n1</nonce_str><out_trade_no>XS1</out_trade_no>"
                            "<total_fee>29</total_fee><err_msg></err_msg>"
                            "<sign>9A9FAA8A59F5958C6082903B1BC29B3B</sign></xml>";
    const Reply r = parse(text);
    ASSERT_TRUE(r.wellFormed);
    EXPECT_EQ(r.value("out_trade_no"), "XS1");
    // An element that is present but empty still counts as a field.
    EXPECT_TRUE(r.has("err_msg"));
    EXPECT_TRUE(signatureValid(r, "k9Secret"));
    EXPECT_FALSE(signatureValid(r, "other"));
    EXPECT_FALSE(signatureValid(r, ""));
    QByteArray altered = text;
    // The amount changes while the old signature stays. The pattern includes the tag so that no
    // other 29 in the text is touched.
    altered.replace("<total_fee>29<", "<total_fee>2900<");
    EXPECT_FALSE(signatureValid(parse(altered), "k9Secret"));
}

// interpret() is called without an order number or amount, so only the signature and the status
// fields decide. An unsigned reply with status 400 is still Failed, whereas one with status 0
// needs a valid signature, even if it only asks for a query. For a query, result_code 0 means that
// the query worked, not that the customer paid: only trade_state SUCCESS settles it, and a missing
// or unknown state does not.
TEST(PayProtocol, RepliesInterpreted)
{
    using F = QList<QPair<QString, QString>>;
    const struct {
        const char* what;
        QByteArray text;
        Kind kind;
        Outcome outcome;
        const char* message;
        bool settled;
    } cases[] = {
        {"paid", reply(F{{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}}), Kind::Pay, Outcome::Paid,
         "支付成功", true},
        {"pay failed", reply(F{{"status", "400"}, {"message", "x"}}, "k9Secret", false), Kind::Pay, Outcome::Failed,
         "支付失败", false},
        {"query failed", reply(F{{"status", "1"}}), Kind::Query, Outcome::Failed, "查询失败", false},
        {"refused", reply(F{{"status", "0"}, {"result_code", "1"}, {"err_msg", "余额不足"}}), Kind::Pay,
         Outcome::Refused, "余额不足", false},
        {"needs a query",
         reply(F{{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"}, {"err_msg", "需要用户输入支付密码"}}),
         Kind::Pay, Outcome::NeedQuery, "需要用户输入支付密码", false},
        {"still paying", reply(F{{"status", "0"}, {"result_code", "0"}, {"trade_state", "USERPAYING"}, {"total_fee", "1234"}}),
         Kind::Query, Outcome::QueryState, "顾客正在付款（例如正在输入支付密码），请稍后再按“付款查询(F6)”查询", false},
        {"query success", reply(F{{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"}, {"total_fee", "29"}}),
         Kind::Query, Outcome::QueryState, "支付成功，收款0.29元", true},
        {"unknown state", reply(F{{"status", "0"}, {"result_code", "0"}, {"trade_state", "ODD"}, {"total_fee", "5"}}),
         Kind::Query, Outcome::QueryState, "支付网关没有说明该笔收款的结果，付款未确认，请稍后再查询", false},
        {"query without state is not a payment", reply(F{{"status", "0"}, {"result_code", "0"}}), Kind::Query,
         Outcome::QueryState, "支付网关没有说明该笔收款的结果，付款未确认，请稍后再查询", false},
        {"forged success", reply(F{{"status", "0"}, {"result_code", "0"}}, "not the key"), Kind::Pay,
         Outcome::Forged, "支付网关返回信息的签名不符，付款未确认！", false},
        {"unsigned success", reply(F{{"status", "0"}, {"result_code", "0"}}, "k9Secret", false), Kind::Pay,
         Outcome::Forged, "支付网关返回信息的签名不符，付款未确认！", false},
        {"forged query success",
         reply(F{{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"}}, "not the key"), Kind::Query,
         Outcome::Forged, "支付网关返回信息的签名不符，付款未确认！", false},
        {"forged need query", reply(F{{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"}}, "x"), Kind::Pay,
         Outcome::Forged, "支付网关返回信息的签名不符，付款未确认！", false},
        {"empty reply", QByteArray(), Kind::Pay, Outcome::Unreadable, "支付网关的返回信息无法读取，付款未确认！", false},
        {"not XML", "<html><body>502", Kind::Pay, Outcome::Unreadable, "支付网关的返回信息无法读取，付款未确认！",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict v = interpret(parse(c.text), c.kind, "k9Secret");
        EXPECT_EQ(v.outcome, c.outcome);
        EXPECT_EQ(v.message, QString::fromUtf8(c.message));
        EXPECT_EQ(v.settled, c.settled);
    }
}

// With the order number passed, a success must name that order, and a missing number counts like a
// wrong one. Answers that report no payment, such as NOTPAY or a refusal, are taken without it,
// since they settle nothing.
TEST(PayProtocol, SuccessForAnotherOrderIsNotBelieved)
{
    using F = QList<QPair<QString, QString>>;
    const struct {
        const char* what;
        QByteArray text;
        Kind kind;
        Outcome outcome;
    } cases[] = {
        {"paid, same order", reply(F{{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}}), Kind::Pay,
         Outcome::Paid},
        {"paid, other order", reply(F{{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS2"}}), Kind::Pay,
         Outcome::Forged},
        {"paid, no order", reply(F{{"status", "0"}, {"result_code", "0"}}), Kind::Pay, Outcome::Forged},
        {"query success, other order",
         reply(F{{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"}, {"out_trade_no", "XS2"}}),
         Kind::Query, Outcome::Forged},
        {"query still paying, no order", reply(F{{"status", "0"}, {"result_code", "0"}, {"trade_state", "NOTPAY"}}),
         Kind::Query, Outcome::QueryState},
        {"refused, no order", reply(F{{"status", "0"}, {"result_code", "1"}}), Kind::Pay, Outcome::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict v = interpret(parse(c.text), c.kind, "k9Secret", "XS1");
        EXPECT_EQ(v.outcome, c.outcome);
        // Paid alone is enough here, because the one successful query in the table names another
        // order.
        EXPECT_EQ(v.settled, c.outcome == Outcome::Paid);
    }
}

// A success counts only for the amount and currency asked; the operator is
// told what the gateway answered.
TEST(PayProtocol, SuccessForAnotherAmountOrCurrencyIsNotBelieved)
{
    using F = QList<QPair<QString, QString>>;
    // Both name the right order, so the cases below differ only in amount and currency. Adding a
    // list with + makes a new one and leaves these two unchanged.
    const F paid{{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}};
    const F querySuccess{{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"}, {"out_trade_no", "XS1"}};
    // A missing fee_type is accepted as yuan, while USD is a mismatch even with the right figure.
    // The amount must be whole fen: "100.00" is reported as unreadable and not taken as 100 yuan.
    // In the altered case, replacing "[1]" hits only the amount, as the order number stands in the
    // text as "[XS1]".
    const struct {
        const char* what;
        QByteArray text;
        Kind kind;
        Outcome outcome;
        const char* message;
    } cases[] = {
        {"paid, amount asked", reply(paid + F{{"total_fee", "10000"}}), Kind::Pay, Outcome::Paid, "支付成功，收款100.00元"},
        {"paid in yuan named", reply(paid + F{{"total_fee", "10000"}, {"fee_type", "CNY"}}), Kind::Pay, Outcome::Paid,
         "支付成功，收款100.00元"},
        {"paid 1 fen of 10000", reply(paid + F{{"total_fee", "1"}}), Kind::Pay, Outcome::Mismatch,
         "支付网关回复的付款金额为 0.01 元，本单应收 100.00 元，金额不符，付款未确认！"},
        {"paid more than asked", reply(paid + F{{"total_fee", "100000"}}), Kind::Pay, Outcome::Mismatch,
         "支付网关回复的付款金额为 1000.00 元，本单应收 100.00 元，金额不符，付款未确认！"},
        {"paid, no amount", reply(paid), Kind::Pay, Outcome::Mismatch,
         "支付网关回复的付款金额“”无法读取（本单 100.00 元），付款未确认！"},
        {"paid, amount in yuan", reply(paid + F{{"total_fee", "100.00"}}), Kind::Pay, Outcome::Mismatch,
         "支付网关回复的付款金额“100.00”无法读取（本单 100.00 元），付款未确认！"},
        {"paid in dollars", reply(paid + F{{"total_fee", "10000"}, {"fee_type", "USD"}}), Kind::Pay, Outcome::Mismatch,
         "支付网关回复的币种为 USD，本单以人民币收款，付款未确认！"},
        {"query success for 1 fen", reply(querySuccess + F{{"total_fee", "1"}}), Kind::Query, Outcome::Mismatch,
         "支付网关回复的付款金额为 0.01 元，本单应收 100.00 元，金额不符，付款未确认！"},
        {"query success, amount asked", reply(querySuccess + F{{"total_fee", "10000"}}), Kind::Query,
         Outcome::QueryState, "支付成功，收款100.00元"},
        {"query not paid names no amount",
         reply(F{{"status", "0"}, {"result_code", "0"}, {"trade_state", "NOTPAY"}, {"total_fee", "0"}}), Kind::Query,
         Outcome::QueryState, "顾客未付款，本笔没有收到款项"},
        {"refused for another amount", reply(F{{"status", "0"}, {"result_code", "1"}, {"total_fee", "1"}, {"err_msg", "余额不足"}}),
         Kind::Pay, Outcome::Refused, "余额不足"},
        // the amount is part of what the gateway signed: changed on the way,
        // or given twice, it breaks the signature
        {"amount altered after signing", reply(paid + F{{"total_fee", "1"}}).replace("[1]", "[10000]"), Kind::Pay,
         Outcome::Forged, "支付网关返回信息的签名不符，付款未确认！"},
        {"amount given twice", reply(paid + F{{"total_fee", "1"}}).replace("</xml>", "<total_fee>10000</total_fee></xml>"),
         Kind::Pay, Outcome::Forged, "支付网关返回信息的签名不符，付款未确认！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The amount asked is in fen, so 10000 is the 100.00 yuan named in the messages.
        const Verdict v = interpret(parse(c.text), c.kind, "k9Secret", "XS1", 10000);
        EXPECT_EQ(v.outcome, c.outcome);
        EXPECT_EQ(v.message, QString::fromUtf8(c.message));
        // QueryState covers both a paid and an unpaid answer, so the outcome alone cannot tell
        // whether the sale is settled; the start of the expected message does.
        EXPECT_EQ(v.settled, c.outcome == Outcome::Paid || (c.outcome == Outcome::QueryState && c.kind == Kind::Query &&
                                                                QString::fromUtf8(c.message).startsWith(QStringLiteral("支付成功"))));
    }
}

// A known state gives its code, a dash and the text. The lookup is case-sensitive: "success" in
// lower case is unknown and gives an empty string.
TEST(PayProtocol, TradeStateTexts)
{
    const struct {
        const char* state;
        const char* text;
    } cases[] = {
        {"SUCCESS", "SUCCESS—支付成功"},        {"REFUND", "REFUND—转入退款"},
        {"NOTPAY", "NOTPAY—未支付"},            {"CLOSED", "CLOSED—已关闭"},
        {"REVOKED", "REVOKED—已冲正"},          {"USERPAYING", "USERPAYING—用户支付中"},
        {"PAYERROR", "PAYERROR—支付失败(其他原因，如银行返回失败)"}, {"success", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tradeStateText(c.state), QString::fromUtf8(c.text)) << c.state;
}

}  // namespace
