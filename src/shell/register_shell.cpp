/*
 * Registers the shell's own two windows and then calls registerAdminForms, so one call covers both
 * groups.
 */
#include "shell/register_shell.h"

#include "platform/ui/forms.h"
#include "shell/designer.h"
#include "shell/register_admin.h"
#include "shell/sendmail.h"

void registerShellForms()
{
    Forms::registerClass<TF_Bbsj>(QStringLiteral("TF_Bbsj"));
    Forms::registerClass<TF_SendMail>(QStringLiteral("TF_SendMail"));
    registerAdminForms();
}
