#include "sales/register_sales.h"

#include "platform/ui/forms.h"
#include "sales/prinsele.h"

void registerSalesForms()
{
    Forms::registerClass<TF_PrinSele>(QStringLiteral("TF_PrinSele"));
}
