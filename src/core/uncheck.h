#pragma once
#include <QString>

// Un-approval of the twelve stock document kinds. Each tests the kind's
// right, that the document is approved, its stock check and the operator's
// confirmation (skipped when passFlag is "kcpd") before it changes
// anything; then, in one transaction, it undoes the stock table and goods
// totals, deletes the document's ledger rows and recalculates each goods
// and warehouse pair once from the document's date, re-chains the party's
// balance (trade kinds), sets the head back to status 0 and writes the log.
// Success sets unCheckResult to "ok"; a refusal or No leaves it untouched.
void unapprovePurchaseReceipt(const QString& number);   // CJ
void unapprovePurchaseReturn(const QString& number);    // CT
void unapproveProductionReceipt(const QString& number); // SC
void unapproveRework(const QString& number);            // ST
void unapproveSale(const QString& number);              // XS
void unapproveCustomerReturn(const QString& number);    // XT
void unapproveRequisition(const QString& number);       // LY
void unapproveDeptReturn(const QString& number);        // LT
void unapproveStocktake(const QString& number);         // PD
void unapproveTransfer(const QString& number);          // DB
void unapproveLoss(const QString& number);              // BS
void unapproveOverflow(const QString& number);          // BY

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
