/*
 * Ties six finance window classes to the names Forms knows them by; the first four names are the
 * same strings as windowName in the register kinds.
 */
#include "finance/register_finance.h"

#include "finance/registerwindow.h"
#include "finance/statementwindow.h"
#include "platform/ui/forms.h"

void registerFinanceForms()
{
    Forms::registerClass<TF_Yskdj>(QStringLiteral("TF_Yskdj"));
    Forms::registerClass<TF_Ysksk>(QStringLiteral("TF_Ysksk"));
    Forms::registerClass<TF_Yfkdj>(QStringLiteral("TF_Yfkdj"));
    Forms::registerClass<TF_Yfkfk>(QStringLiteral("TF_Yfkfk"));
    Forms::registerClass<TF_Yskgl>(QStringLiteral("TF_Yskgl"));
    Forms::registerClass<TF_Yfkgl>(QStringLiteral("TF_Yfkgl"));
}
