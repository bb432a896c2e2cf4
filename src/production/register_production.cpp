#include "production/register_production.h"

#include "platform/ui/forms.h"
#include "production/bmly.h"
#include "production/bmly_add.h"
#include "production/bmly_sele.h"

void registerProductionForms()
{
    Forms::registerClass<TF_Bmly>(QStringLiteral("TF_Bmly"));
    Forms::registerClass<TF_Bmly_Add>(QStringLiteral("TF_Bmly_Add"));
    Forms::registerClass<TF_Bmly_Sele>(QStringLiteral("TF_Bmly_Sele"));
}
