/*
 * Runs the un-approval of a stock document for a window: a key picks the document kind,
 * docs::unapprove does the work and calls back into the Ui for its questions, and the outcome
 * becomes a notice and a bool. The functions named after a kind differ just in the key they hand
 * to unapproveShowing. Success is also left in the shared unCheckResult.
 */
#include "coreui/unapprove.h"

#include "core/docservice.h"
#include "core/loginstate.h"
#include "platform/ui/ui.h"

bool unapproveShowing(const QString& key, const QString& number, bool confirm)
{
    // Either confirm false or passFlag "kcpd" is enough to drop the confirmation, so passing
    // confirm as true does not force the question.
    const docs::Outcome o = docs::unapprove(
        dockinds::byKey(key), number, [](const QString& question) { return Ui::get().ask(question); },
        confirm && passFlag != QLatin1String("kcpd"));
    // shown once the transaction has ended
    if (!o.refusal.isEmpty())
        Ui::get().notice(o.refusal);
    if (!o.ok())
        return false;
    // Written on success alone: after a false return the earlier value still stands.
    unCheckResult = QStringLiteral("ok");
    return true;
}

bool unapprovePurchaseReceipt(const QString& number) { return unapproveShowing(QStringLiteral("CJ"), number); }
bool unapprovePurchaseReturn(const QString& number) { return unapproveShowing(QStringLiteral("CT"), number); }
bool unapproveProductionReceipt(const QString& number) { return unapproveShowing(QStringLiteral("SC"), number); }
bool unapproveRework(const QString& number) { return unapproveShowing(QStringLiteral("ST"), number); }
bool unapproveSale(const QString& number) { return unapproveShowing(QStringLiteral("XS"), number); }
bool unapproveCustomerReturn(const QString& number) { return unapproveShowing(QStringLiteral("XT"), number); }
bool unapproveRequisition(const QString& number) { return unapproveShowing(QStringLiteral("LY"), number); }
bool unapproveDeptReturn(const QString& number) { return unapproveShowing(QStringLiteral("LT"), number); }
bool unapproveStocktake(const QString& number) { return unapproveShowing(QStringLiteral("PD"), number); }
bool unapproveTransfer(const QString& number) { return unapproveShowing(QStringLiteral("DB"), number); }
bool unapproveLoss(const QString& number) { return unapproveShowing(QStringLiteral("BS"), number); }
bool unapproveOverflow(const QString& number) { return unapproveShowing(QStringLiteral("BY"), number); }
