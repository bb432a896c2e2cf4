#include "shell/register_shell.h"

#include "platform/ui/forms.h"
#include "shell/designer.h"
#include "shell/register_admin.h"

void registerShellForms()
{
    Forms::registerClass<TF_Bbsj>(QStringLiteral("TF_Bbsj"));
    registerAdminForms();
}
