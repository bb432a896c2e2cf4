/*
 * Binds text names to the production window classes, so that a window can be fetched or shown by a
 * string instead of its type. Receipt and rework have a window each but share one picker and one
 * line dialog.
 */
#include "production/register_production.h"

#include "platform/ui/forms.h"
#include "production/bmly.h"
#include "production/bmly_add.h"
#include "production/bmly_import.h"
#include "production/bmly_sele.h"
#include "production/bmth.h"
#include "production/bmth_dialogs.h"
#include "production/modidately.h"
#include "production/scrk.h"
#include "production/scrk_dialogs.h"

void registerProductionForms()
{
    Forms::registerClass<TF_Bmly>(QStringLiteral("TF_Bmly"));
    Forms::registerClass<TF_Bmly_Add>(QStringLiteral("TF_Bmly_Add"));
    Forms::registerClass<TF_Bmly_Sele>(QStringLiteral("TF_Bmly_Sele"));
    Forms::registerClass<TF_Bmly_Import>(QStringLiteral("TF_Bmly_Import"));
    Forms::registerClass<TF_Bmth>(QStringLiteral("TF_Bmth"));
    Forms::registerClass<TF_Bmth_Add>(QStringLiteral("TF_Bmth_Add"));
    Forms::registerClass<TF_Bmth_Sele>(QStringLiteral("TF_Bmth_Sele"));
    Forms::registerClass<TF_Scrk>(QStringLiteral("TF_Scrk"));
    Forms::registerClass<TF_Sctk>(QStringLiteral("TF_Sctk"));
    // The strings must stay equal to the names used elsewhere: TF_Scrk::describe puts TF_Scrk_Add
    // and TF_Scrk_Sele into its descriptor.
    Forms::registerClass<TF_Scrk_Add>(QStringLiteral("TF_Scrk_Add"));
    Forms::registerClass<TF_Scrk_Sele>(QStringLiteral("TF_Scrk_Sele"));
    Forms::registerClass<TF_ModiDateLy>(QStringLiteral("TF_ModiDateLy"));
}
