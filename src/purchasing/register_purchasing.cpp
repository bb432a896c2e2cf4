/*
 * Ties each purchasing window's class to a string name in the Forms registry, one call per window.
 */
#include "purchasing/register_purchasing.h"

#include "platform/ui/forms.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgjh_import.h"
#include "purchasing/cgjh_sele.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_add.h"
#include "purchasing/cgth_sele.h"
#include "purchasing/modidatejh.h"

void registerPurchasingForms()
{
    // The string is separate from the template argument, so renaming a class does not change it.
    // TF_ModiDateJh lists its callers as "TF_Cgjh" and "TF_Cgth", so keep those spellings the same
    // in both places.
    Forms::registerClass<TF_Cgjh>(QStringLiteral("TF_Cgjh"));
    Forms::registerClass<TF_Cgjh_Add>(QStringLiteral("TF_Cgjh_Add"));
    Forms::registerClass<TF_Cgjh_Sele>(QStringLiteral("TF_Cgjh_Sele"));
    Forms::registerClass<TF_Cgjh_Check>(QStringLiteral("TF_Cgjh_Check"));
    Forms::registerClass<TF_Cgjh_Import>(QStringLiteral("TF_Cgjh_Import"));
    Forms::registerClass<TF_Cgth>(QStringLiteral("TF_Cgth"));
    Forms::registerClass<TF_Cgth_Add>(QStringLiteral("TF_Cgth_Add"));
    Forms::registerClass<TF_Cgth_Sele>(QStringLiteral("TF_Cgth_Sele"));
    Forms::registerClass<TF_ModiDateJh>(QStringLiteral("TF_ModiDateJh"));
}
