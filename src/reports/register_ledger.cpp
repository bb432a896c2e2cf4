#include "reports/register_ledger.h"

#include "platform/ui/forms.h"
#include "reports/ledgermaint.h"

void registerLedgerReportForms()
{
    Forms::registerClass<TF_Kccx_Js>(QStringLiteral("TF_Kccx_Js"));
    Forms::registerClass<TF_Kccx_Jj>(QStringLiteral("TF_Kccx_Jj"));
    Forms::registerClass<TF_Jxctj_Tb>(QStringLiteral("TF_Jxctj_Tb"));
}
