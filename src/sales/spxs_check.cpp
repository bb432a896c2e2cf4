/*
 * Hands TF_KindCheck the sales window, looked up on call, and key xs.
 */
#include "sales/spxs_check.h"

#include "platform/ui/forms.h"
#include "sales/spxs.h"

TF_Spxs_Check::TF_Spxs_Check(QWidget* parent)
    : TF_KindCheck([] { return static_cast<TF_DocFrame*>(Forms::get<TF_Spxs>()); }, QStringLiteral("xs"), parent)
{
}
