#pragma once
#include "core/dockinds.h"

#include <QString>

// Approval posting of the twelve document kinds, read from their rows in
// the table of kinds. One transaction (joining the caller's when one is
// open): it checks the document first (head present, not posted yet, its
// warehouses, handler and party on file, every line's goods on file; a
// stocktake counts each goods once; a department return stays within what
// is still out on its requisition lines; a transfer takes no more than the
// giving warehouse holds while negative stock is forbidden), then marks the
// head approved (status 1, operator as checker, today), drops other pending
// heads of the number, writes the receivable/payable row with the party's
// balance chain (trade kinds), the stock-ledger rows, the stock table
// (creating missing rows), the goods totals, the moving average and the log.
// A stocktake takes the book quantity and cost of the approval and posts
// the difference to the count.
//
// Callers ask their own questions (stock shortage, renumbering, balancing)
// before; a window that writes the approved status itself must do so in
// the same db::Transaction as the call.
// Answers empty, or the refusal with nothing written (an approved mark the
// caller wrote is taken back). Shows nothing.
QString postApproval(const DocKindDef& kind, const QString& number);

namespace posting {
// A row of the party's receivable/payable chain entered (amount: what it
// adds to the balance) or taken out (minus that) at (date, id): every later
// row of the chain moves by the amount in one statement, and the party
// takes its newest balance. The rows before stay as they are.
void shiftLaterBalances(const QString& party, const QString& type, const QString& date, qint64 id, double amount);
}

namespace posting_testing {
// Called after each posted ledger row (tests interrupt an approval here).
extern void (*afterLine)(int lineNo);
}
