/*
 * Enters the sales windows and dialogs in the Forms registry, pairing each class with a text key.
 * It creates no form itself.
 */
#include "sales/register_sales.h"

#include "coreui/kitchooser.h"
#include "platform/ui/forms.h"
#include "sales/modidatexs.h"
#include "sales/prinsele.h"
#include "sales/spxs.h"
#include "sales/spxs_add.h"
#include "sales/spxs_check.h"
#include "sales/spxs_import.h"
#include "sales/spxs_price.h"
#include "sales/spxs_sele.h"
#include "sales/wxfk.h"
#include "sales/xsth.h"
#include "sales/xsth_dialogs.h"

void registerSalesForms()
{
    // The keys are plain strings that the compiler does not compare with the class names, so
    // renaming a class leaves its key as it was. Code that refers to a form by text, as
    // TF_ModiDateXs does with "TF_Spxs" and "TF_Xsth", depends on the exact spelling.
    Forms::registerClass<TF_ModiDateXs>(QStringLiteral("TF_ModiDateXs"));
    Forms::registerClass<TF_PrinSele>(QStringLiteral("TF_PrinSele"));
    Forms::registerClass<TF_Spxs>(QStringLiteral("TF_Spxs"));
    Forms::registerClass<TF_Spxs_Add>(QStringLiteral("TF_Spxs_Add"));
    Forms::registerClass<TF_Spxs_Add2>(QStringLiteral("TF_Spxs_Add2"));
    Forms::registerClass<TF_Spxs_Sele>(QStringLiteral("TF_Spxs_Sele"));
    Forms::registerClass<TF_Spxs_Sele2>(QStringLiteral("TF_Spxs_Sele2"));
    Forms::registerClass<TF_Spxs_Import>(QStringLiteral("TF_Spxs_Import"));
    Forms::registerClass<TF_Spxs_Check>(QStringLiteral("TF_Spxs_Check"));
    Forms::registerClass<TF_Price>(QStringLiteral("TF_Price"));
    // The one entry whose key differs from its class: the kit chooser from coreui serves under a
    // sales name.
    Forms::registerClass<TF_KitChooser>(QStringLiteral("TF_Spxs_Clsele"));
    Forms::registerClass<TF_Wxfk>(QStringLiteral("TF_Wxfk"));
    Forms::registerClass<TF_Xsth>(QStringLiteral("TF_Xsth"));
    Forms::registerClass<TF_Xsth_Add>(QStringLiteral("TF_Xsth_Add"));
    Forms::registerClass<TF_Xsth_Sele>(QStringLiteral("TF_Xsth_Sele"));
    Forms::registerClass<TF_Xsth_Check>(QStringLiteral("TF_Xsth_Check"));
}
