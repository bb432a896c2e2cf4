#pragma once
#include "core/payprotocol.h"

#include <QString>

// The scan-to-pay records (jxc_wxfk): one row when a payment succeeds and
// one when the gateway leaves it for a later query.
namespace payrecords {

struct Payment {
    QString docNo;        // the sale's number as sent (out_trade_no)
    QString authCode;     // trimmed payment code
    qint64 totalFee = 0;  // fen
    QString localIp;
    QString mchId;
    QString flag;         // the window that collected ("spxs")
    QString operatorName;
};

// Paid (gl_djh, out_trade_no and total_fee from the reply, its service and
// error fields) or pending (the number sent, err_msg "需要查询"). The reply's
// texts longer than their columns are cut to the width. Any other reply
// records nothing and gives false.
bool record(const Payment& payment, payprotocol::Outcome outcome, const payprotocol::Reply& reply);

// The operator whose payment record names the number (the latest when
// several do); empty when none does.
QString holder(const QString& number);
// The highest number of the day's numbers ("XS260315") that records name,
// counting only numbers of that form (the prefix and five digits); empty
// when none does.
QString highestNumber(const QString& dayPrefix);
// The amount in yuan of the latest record under the number; 0 when none.
double lastAmount(const QString& number);
// Deletes one record by its id; false when it was gone already.
bool remove(qint64 id);

}  // namespace payrecords
