#pragma once
#include "core/dockinds.h"

#include <QString>

// Approval posting of the four trade kinds. Each routine runs as one
// transaction: it checks the document first (head present, not posted yet,
// warehouse, handler, party and every line's goods on file), then marks the
// head approved (status 1, operator as checker, today) and writes the
// receivable/payable row with the party's balance chain, one stock-ledger
// row per line, the stock table, the goods totals and the log. A refusal
// is shown as a notice, leaves the head unapproved and answers false.
//
// Callers run their own pre-checks (stock check, renumbering, balancing)
// before; a window that writes the approved status itself must do so in
// the same db::Transaction as the call.
// Posts the approval of the document of that kind and number and answers
// empty, or answers the refusal with nothing written. Joins the caller's
// transaction when one is open; shows nothing.
QString postApproval(const DocKindDef& kind, const QString& number);

bool approvePurchaseReceipt(const QString& number);
bool approvePurchaseReturn(const QString& number);
bool approveSale(const QString& number);
bool approveCustomerReturn(const QString& number);

namespace posting_testing {
// Called after each posted line (tests interrupt an approval here).
extern void (*afterLine)(int lineNo);
}
