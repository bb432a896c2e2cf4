#include "coreui/unapprove.h"

#include "core/docservice.h"
#include "core/loginstate.h"
#include "platform/ui/ui.h"

bool unapproveShowing(const QString& key, const QString& number, bool confirm)
{
    const docs::Outcome o = docs::unapprove(
        dockinds::byKey(key), number, [](const QString& question) { return Ui::get().ask(question); },
        confirm && passFlag != QLatin1String("kcpd"));
    // shown once the transaction has ended
    if (!o.refusal.isEmpty())
        Ui::get().notice(o.refusal);
    if (!o.ok())
        return false;
    unCheckResult = QStringLiteral("ok");
    return true;
}

void unapprovePurchaseReceipt(const QString& number) { unapproveShowing(QStringLiteral("CJ"), number); }
void unapprovePurchaseReturn(const QString& number) { unapproveShowing(QStringLiteral("CT"), number); }
void unapproveProductionReceipt(const QString& number) { unapproveShowing(QStringLiteral("SC"), number); }
void unapproveRework(const QString& number) { unapproveShowing(QStringLiteral("ST"), number); }
void unapproveSale(const QString& number) { unapproveShowing(QStringLiteral("XS"), number); }
void unapproveCustomerReturn(const QString& number) { unapproveShowing(QStringLiteral("XT"), number); }
void unapproveRequisition(const QString& number) { unapproveShowing(QStringLiteral("LY"), number); }
void unapproveDeptReturn(const QString& number) { unapproveShowing(QStringLiteral("LT"), number); }
void unapproveStocktake(const QString& number) { unapproveShowing(QStringLiteral("PD"), number); }
void unapproveTransfer(const QString& number) { unapproveShowing(QStringLiteral("DB"), number); }
void unapproveLoss(const QString& number) { unapproveShowing(QStringLiteral("BS"), number); }
void unapproveOverflow(const QString& number) { unapproveShowing(QStringLiteral("BY"), number); }
