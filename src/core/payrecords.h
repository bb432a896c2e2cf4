#pragma once
#include "core/dockinds.h"
#include "core/payprotocol.h"

#include <QString>
#include <algorithm>

// The scan-to-pay records (jxc_wxfk): a payment the gateway confirmed
// (paid) and one whose outcome only a query can tell (waiting, err_msg
// "需要查询"). A pay request is recorded as waiting before it is sent: the
// gateway may take the money whatever becomes of its reply (a stall, a
// time-out, the program closed), so until a reply or a query settles it,
// the sale cannot be asked to pay again. No widgets; every write is one
// transaction on accountDb() and shows nothing.
namespace payrecords {

inline constexpr char kWaiting[] = "需要查询";

struct Payment {
    QString docNo;        // the sale's number as sent (out_trade_no)
    QString authCode;     // trimmed payment code
    qint64 totalFee = 0;  // fen
    QString localIp;
    QString mchId;
    QString flag;         // the window that collected ("spxs")
    QString operatorName;
};

// The kind whose sales scan-to-pay collects (its row holds paymentsHoldNumbers).
const DocKindDef& collectedKind();

// What the book holds for the sale under the number, in fen: what it owes
// (its head's due once saved, else the operator's draft lines, the
// discount line not counted), what confirmed payments took, and what
// payments waiting for their query may have taken.
struct Standing {
    bool sale = false;   // a head or lines of the operator stand under the number
    qint64 dueFen = 0, paidFen = 0, waitingFen = 0;
    qint64 owedFen() const { return std::max<qint64>(0, dueFen - paidFen); }
};
Standing standing(const QString& number, const QString& operatorName);
// Why a payment of fen cannot be asked for against the standing; empty when
// it can. A payment waiting for its query, a sale paid in full and an
// amount above what is still owed are refused.
QString payRefusal(const QString& number, const Standing& s, qint64 fen);

// Records the pay request about to be sent, as waiting, after reading the
// sale's standing again inside the transaction (another workstation may
// have paid or claimed it meanwhile). Answers the row's id, or the refusal
// with nothing written.
struct Claim {
    qint64 id = 0;
    QString refusal;
};
Claim claim(const Payment& payment);
// The claimed request's reply: Paid makes the row the paid row (gl_djh,
// out_trade_no and total_fee from the reply, its service and error
// fields); Failed and Refused delete it (the gateway took nothing);
// NeedQuery keeps it waiting with the reply's trade fields; any other
// outcome (no reply, one not believed) leaves it waiting for the query.
// A row no longer waiting is left as it is. The reply's texts longer than
// their columns are cut to the width.
void settle(qint64 id, payprotocol::Outcome outcome, const payprotocol::Reply& reply);
// A query said the number's waiting payment succeeded: the row becomes
// paid, once. False when no payment under the number was waiting (another
// workstation's query settled it): nothing more is counted.
bool confirm(const QString& number, const payprotocol::Reply& reply);
// A query said nothing was taken under the number: its waiting payments
// go. False when none was waiting.
bool release(const QString& number);

// The operator whose payment record names the number (the latest when
// several do); empty when none does.
QString holder(const QString& number);
// The highest number of the day's numbers ("XS260315") that records name,
// counting only numbers of that form (the prefix and five digits); empty
// when none does.
QString highestNumber(const QString& dayPrefix);
// The amount in yuan the confirmed payments under the number took; 0 when none.
double paidAmount(const QString& number);
// Deletes one record by its id; false when it was gone already.
bool remove(qint64 id);

}  // namespace payrecords
