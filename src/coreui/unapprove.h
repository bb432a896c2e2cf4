#pragma once
#include <QString>

// The windows' un-approval of each stock document kind: docs::unapprove
// (core/docservice.h) with its questions asked through the Ui before the
// transaction and its refusal shown through the Ui after it has ended.
// Each returns true when un-approved (and sets unCheckResult to "ok", which
// older callers read); a refusal or No returns false.
// With passFlag "kcpd" (un-approving several at once) the confirmation is
// not asked.
bool unapprovePurchaseReceipt(const QString& number);   // CJ
bool unapprovePurchaseReturn(const QString& number);    // CT
bool unapproveProductionReceipt(const QString& number); // SC
bool unapproveRework(const QString& number);            // ST
bool unapproveSale(const QString& number);              // XS
bool unapproveCustomerReturn(const QString& number);    // XT
bool unapproveRequisition(const QString& number);       // LY
bool unapproveDeptReturn(const QString& number);        // LT
bool unapproveStocktake(const QString& number);         // PD
bool unapproveTransfer(const QString& number);          // DB
bool unapproveLoss(const QString& number);              // BS
bool unapproveOverflow(const QString& number);          // BY

// The same for the kind of that key ("CJ"); true when un-approved. Without
// confirm the confirmation is not asked (un-approving several at once).
bool unapproveShowing(const QString& key, const QString& number, bool confirm = true);
