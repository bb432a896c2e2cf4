#pragma once
#include <QString>

// The windows' un-approval of each stock document kind: docs::unapprove
// (core/docservice.h) with its questions asked through the Ui before the
// transaction and its refusal shown through the Ui after it has ended.
// Success sets unCheckResult to "ok"; a refusal or No leaves it untouched.
// With passFlag "kcpd" (un-approving several at once) the confirmation is
// not asked.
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

// The same for the kind of that key ("CJ"); true when un-approved. Without
// confirm the confirmation is not asked (un-approving several at once).
bool unapproveShowing(const QString& key, const QString& number, bool confirm = true);
