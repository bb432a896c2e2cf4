#pragma once
#include "core/docservice.h"

#include <QString>
#include <QStringList>

// The receivable and payable registers (jxc_ysyfk_dj): registrations of a
// receivable or payable (YS, YF) and receipts or payments (SK, FK) with
// their write-off. Approval posts them into the balance ledger jxc_ysyfk;
// a write-off adds a negative YS/YF row linked by gl_djh2 and a discount
// row of the goods "00000000" in the stock ledger.
//
// Every write is one transaction on accountDb() as curAdminName, reads the
// document again inside and answers refusals as text (docs::Outcome);
// questions go through docs::Ask before the transaction opens.
namespace registers {

struct Kind {
    QString key;            // "YS": number prefix and k_djlx
    QString type;           // "kh" / "ghs": side of the ledger
    QString text;           // k_djtxt
    QString payText;        // k_fkfs of the document
    bool receipt = false;   // SK/FK: the amount lowers the balance and may carry a write-off
    int flag = 1;
    QString partyTable, partyCode, partyName;   // jxc_khxx, kh_sn, kh_name
    QString partyWord;      // "客户" / "供货商": in log texts
    QString amountWord;     // "应收款", "收款" ...: "<word>不能为0！"
    QString confirmWord;    // "应收款", "收款" ...: "您确定要审核该<word>信息吗！"
    QString deleteWord;     // delete question: receipts say "应收款" too
    // log texts: %1 party name, %2 amount (%3 number for the un-approval of receipts)
    QString addLog, modifyLog, approveLog, unapproveLog;
    // the write-off of a receipt or payment
    QString offKey, offText, offPayText, offNote, stockFlag;
    bool offProfit = false;

    QString amountColumn() const { return receipt ? QStringLiteral("k_sfje") : QStringLiteral("k_yfje"); }
    QString zeroRefusal() const { return amountWord + QStringLiteral("不能为0！"); }
};

// The row of a register kind ("YS", "SK", "YF", "FK"); throws
// std::out_of_range for any other.
const Kind& kind(const QString& key);

struct Entry {
    QString party, date, handler, note;
    double amount = 0;     // received/paid for receipts, owed for registrations
    double writeOff = 0;   // receipts and payments only
};

// A new unapproved document under the next number of its date (drawn over
// ledger and documents); Outcome::number is it.
docs::Outcome add(const Kind& k, const Entry& e);
// Changes an unapproved document (number and party stay); refuses one that
// is gone or approved meanwhile.
docs::Outcome modify(const Kind& k, const QString& number, const Entry& e);
// Deletes an unapproved document; refuses an approved one.
docs::Outcome remove(const Kind& k, const QString& number);
// Posts the document and re-chains the party's balances from its date, and
// marks it approved, all at once. A document approved meanwhile is left
// alone (Outcome::stale). The question, when given, is asked first.
docs::Outcome approve(const Kind& k, const QString& number, const docs::Ask& ask = {});
// Takes the posting back (with a receipt's write-off and discount row) and
// marks it unapproved, all at once.
docs::Outcome unapprove(const Kind& k, const QString& number, const docs::Ask& ask = {});

// Re-chains the balances of the side's parties (every party of the side when
// codes is empty) from the date, one transaction for all.
void recalcParties(const QString& type, const QStringList& codes, const QString& date);

}  // namespace registers
