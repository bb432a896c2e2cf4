/*
 * Enters eight window classes in the Forms registry, each under a string that spells its class
 * name. The compiler does not compare the string with the class beside it, so renaming a class
 * means changing both by hand.
 */
#include "reports/register_ledger.h"

#include "platform/ui/forms.h"
#include "reports/fhcb.h"
#include "reports/jxchz.h"
#include "reports/jxcmx.h"
#include "reports/ledgermaint.h"
#include "reports/xsmltj.h"
#include "reports/ywyxstj.h"

void registerLedgerReportForms()
{
    Forms::registerClass<TF_Kccx_Js>(QStringLiteral("TF_Kccx_Js"));
    Forms::registerClass<TF_Kccx_Jj>(QStringLiteral("TF_Kccx_Jj"));
    Forms::registerClass<TF_Jxctj_Tb>(QStringLiteral("TF_Jxctj_Tb"));
    Forms::registerClass<TF_Jxchz>(QStringLiteral("TF_Jxchz"));
    Forms::registerClass<TF_Jxcmx>(QStringLiteral("TF_Jxcmx"));
    Forms::registerClass<TF_Xsmltj>(QStringLiteral("TF_Xsmltj"));
    Forms::registerClass<TF_Fhcb>(QStringLiteral("TF_Fhcb"));
    Forms::registerClass<TF_Ywyxstj>(QStringLiteral("TF_Ywyxstj"));
}
