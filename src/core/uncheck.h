#pragma once
#include <QString>

// Un-approval of the twelve stock document kinds: docs::unapprove
// (docservice.h) reads the kind's row of the table of kinds. The windows'
// routines by kind (unapprovePurchaseReceipt ...), which ask and show
// through the Ui, are coreui's (coreui/unapprove.h).

// Pre-checks the windows ask; both always answer "ok".
QString checkUnapproveAllowed(const QString& number);
QString checkDocAllowed(const QString& number, const QString& date);
// Whether an operator other than the approver may un-approve; always true.
bool allowUnapproveByOther(const QString& module, int right, const QString& approver);

namespace uncheck_testing {
// Called inside the transaction after each line whose stock is undone
// (steps 1..lines) and after each goods/warehouse pair recalculated once
// the ledger rows are gone (the steps after); tests interrupt an
// un-approval here.
extern void (*afterStep)(int step);
}
