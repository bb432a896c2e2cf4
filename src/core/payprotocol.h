#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The scan-to-pay requests and the reading of the gateway's replies. No
// widgets and no network here: the window sends what this builds and hands
// back what came.
namespace payprotocol {

inline constexpr char kMicropay[] = "unified.trade.micropay";
inline constexpr char kQuery[] = "unified.trade.query";

// Yuan to fen by rounding: 0.29 yuan must be 29 fen, and 0.29 * 100 is
// 28.999... in binary. Nothing when the amount is not finite or too large.
std::optional<qint64> toFen(double yuan);

struct Merchant {
    QString mchId;
    QString key;        // only ever signed with, never sent
    QString body;       // goods description (company short name)
    QString localIp;
};

struct Request {
    QStringList params;   // "name=value" in body order, sign last
    QString signedText;   // what the MD5 was taken over (holds the key)
    QByteArray body;      // byte-order mark + XML: the HTTP body
};

// Sorted case-insensitively, empty values left out, "key=<key>" last.
QString signedText(const QStringList& params, const QString& key);
// 32 upper-case hexadecimal digits of the MD5 of the signed text's UTF-8.
QString sign(const QStringList& params, const QString& key);

Request micropay(const Merchant& m, const QString& authCode, const QString& outTradeNo, qint64 totalFee,
                 const QString& nonce);
Request query(const Merchant& m, const QString& outTradeNo, const QString& nonce);

struct Reply {
    bool wellFormed = false;
    QMap<QString, QString> fields;   // children of the root element
    QString value(const QString& name) const { return fields.value(name); }
    bool has(const QString& name) const { return fields.contains(name); }
};

// Reads the reply text (a byte-order mark is allowed).
Reply parse(const QByteArray& text);
// The reply carries a sign that matches its other non-empty fields and the key.
bool signatureValid(const Reply& reply, const QString& key);

enum class Kind { Pay, Query };

enum class Outcome {
    Failed,      // status not 0: nothing recorded
    Refused,     // result_code not 0 and no query asked
    NeedQuery,   // to be recorded as pending; the query button shows
    Paid,        // pay reply succeeded: a paid row is recorded
    QueryState,  // query reply: its trade state, nothing recorded
    Unreadable,  // no reply or not XML: nothing recorded
    Forged,      // signature does not match the key, or a success for another order: nothing recorded
    Mismatch,    // a success for another amount or currency: nothing recorded
};

struct Verdict {
    Outcome outcome = Outcome::Unreadable;
    QString message;      // shown under "系统提示", in the clerk's words and yuan
    bool settled = false; // the money was taken: Paid, or a query saying SUCCESS
    bool unpaid = false;  // a query's state says nothing was taken (NOTPAY, CLOSED, REVOKED, PAYERROR)
};

// The trade state's text for a query reply as the record keeps it, the
// gateway's code first ("NOTPAY—未支付"; "" for an unknown state).
QString tradeStateText(const QString& state);

// sentNo and sentFee: the order number and the amount in fen the request
// was sent for. A success counts only when its order number, amount and
// currency (yuan, the only one sent) are those: another number would credit
// another sale, another amount money that was not taken.
Verdict interpret(const Reply& reply, Kind kind, const QString& key, const QString& sentNo = QString(),
                  std::optional<qint64> sentFee = std::nullopt);

// Fen as yuan with two decimals ("0.01").
QString yuanText(qint64 fen);

}  // namespace payprotocol
