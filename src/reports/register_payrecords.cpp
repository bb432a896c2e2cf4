/*
 * Enters the single window class TF_Wxcx in Forms under its name.
 */
#include "reports/register_payrecords.h"

#include "platform/ui/forms.h"
#include "reports/wxcx.h"

void registerPayRecordForms() { Forms::registerClass<TF_Wxcx>(QStringLiteral("TF_Wxcx")); }
