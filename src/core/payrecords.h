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
// The caller mark (modiDateFlag) under which the payment window only asks
// after a waiting payment of payDocNo, for the record query, and collects
// nothing.
inline constexpr char kQueryOnly[] = "wxcx";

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
// have paid or claimed it meanwhile). Each request has an order number of
// its own, the sale's number and its sequence ("XS26031500001-2"): a
// gateway answers a query for an order with that order alone, and refuses
// a number it has seen, so none is claimed twice, whatever records were
// deleted since, nor after a restore of an older backup: the sequences
// taken are recorded outside the book too ("jxc_payorders.sent" in its
// folder and beside the program), committed before the book's transaction. Answers the row's id
// and that order number, or the refusal with nothing written (also when
// that record cannot be written).
struct Claim {
    qint64 id = 0;
    QString orderNo;
    QString refusal;
};
Claim claim(const Payment& payment);
// The claimed request's reply: Paid makes the row the paid row (total_fee
// from the reply, its service and error fields); Failed and Refused close
// it (the gateway took nothing: total_fee 0, err_msg the reason); NeedQuery
// keeps it waiting with the reply's trade fields; any other outcome (no
// reply, one not believed) leaves it waiting for the query. A row no
// longer waiting is left as it is. The reply's texts longer than their
// columns are cut to the width.
void settle(qint64 id, payprotocol::Outcome outcome, const payprotocol::Reply& reply);

// A payment waiting for its query: its row, sale, order number (the sale's
// number in a book written before orders had numbers of their own) and
// amount. id 0: none.
struct Waiting {
    qint64 id = 0;
    QString docNo, orderNo;
    qint64 fen = 0;
};
// The sale's latest waiting payment.
Waiting waitingOf(const QString& number);
// The waiting payment of the row; id 0 when the row is gone or no longer waits.
Waiting waitingRow(qint64 id);
// Why the sale's money cannot be booked (verb: "保存", "审核") while one of
// its payments waits for its query, with the way to the query; empty when
// none waits. Read by the document service inside its transaction.
QString waitingRefusal(const QString& number, const QString& verb);
// A query said the waiting payment of the row succeeded: the row becomes
// paid, once. False when it no longer waited (another workstation's query
// settled it): nothing more is counted.
bool confirm(qint64 id, const payprotocol::Reply& reply);
// A query said nothing was taken for the row's order: it is closed (total_fee
// 0, err_msg the state). False when it no longer waited.
bool release(qint64 id, const QString& why);

// The operator whose payment (paid or waiting) names the number (the latest
// when several do); empty when none does.
QString holder(const QString& number);
// The highest number of the day's numbers ("XS260315") that records name,
// counting only numbers of that form (the prefix and five digits); empty
// when none does.
QString highestNumber(const QString& dayPrefix);
// The amount in yuan the confirmed payments under the number took; 0 when none.
double paidAmount(const QString& number);
// The same in fen.
qint64 takenFen(const QString& number);
// What the book says of a sale that holds money taken by scan, read by the
// document service inside its transaction; each empty when nothing is
// against it. heldRefusal: the sale cannot be dropped (verb: "删除"), as
// its paid or waiting payments stand. paidRefusal: its paid amount (实收,
// yuan) is below what the gateway took. dueRefusal: what it would owe
// after a change of its lines (yuan) is below what the gateway took; the
// text names both amounts.
QString heldRefusal(const QString& number, const QString& verb);
QString paidRefusal(const QString& number, double paid);
QString dueRefusal(const QString& number, double due);
// Deletes one record by its id, unless it keeps track of money: a payment
// waiting for its query, or a paid one (the gateway holds that money for
// good). Answers why not; empty when deleted or gone already.
QString remove(qint64 id);
// Why remove would refuse the record as the book stands now; empty when it
// would delete it. Lets a window say no before asking to confirm.
QString removalRefusal(qint64 id);

// The orders sent for each sale are remembered apart from the records
// (jxc_wxfk_sent): a record deleted in the record query takes its order
// number with it, and a gateway refuses a number it has seen ("订单号重复").
// Made with the book's tables and on opening an older book; kept when the
// records' table is made again, as the gateway keeps what it saw.
void ensureSentOrders();

}  // namespace payrecords
