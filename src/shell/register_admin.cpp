/*
 * Ties each administration dialog type to its class name as a string, one template call per
 * window, so that windows can be looked up by name.
 */
#include "shell/register_admin.h"

#include "platform/ui/forms.h"
#include "shell/about.h"
#include "shell/admin.h"
#include "shell/admin_add.h"
#include "shell/admin_modi.h"
#include "shell/backup2.h"
#include "shell/backupform.h"
#include "shell/bqjl.h"
#include "shell/guide.h"
#include "shell/kcbj.h"
#include "shell/mryt.h"
#include "shell/nzjs.h"
#include "shell/pwdmodi.h"
#include "shell/rjbz.h"
#include "shell/role.h"
#include "shell/role_add.h"
#include "shell/sjql.h"
#include "shell/skin.h"
#include "shell/xtcs.h"
#include "shell/xtsd.h"
#include "shell/ztgl.h"
#include "shell/ztgl_add.h"
#include "shell/ztgl_backup.h"

// registerClass takes the type as a template argument, so a new window needs its header included
// above as well as its own call. The compiler does not compare the type with the string beside it;
// a mistyped name compiles and registers the window under the wrong key.
void registerAdminForms()
{
    Forms::registerClass<TF_Kcbj>(QStringLiteral("TF_Kcbj"));
    Forms::registerClass<TF_Skin>(QStringLiteral("TF_Skin"));
    // TF_Rjbz shows this window and TF_About from its own buttons.
    Forms::registerClass<TF_Mryt>(QStringLiteral("TF_Mryt"));
    Forms::registerClass<TF_Bqjl>(QStringLiteral("TF_Bqjl"));
    Forms::registerClass<TF_PwdModi>(QStringLiteral("TF_PwdModi"));
    Forms::registerClass<TF_Xtsd>(QStringLiteral("TF_Xtsd"));
    Forms::registerClass<TF_Rjbz>(QStringLiteral("TF_Rjbz"));
    Forms::registerClass<TF_About>(QStringLiteral("TF_About"));
    Forms::registerClass<TF_Xtcs>(QStringLiteral("TF_Xtcs"));
    Forms::registerClass<TF_Admin>(QStringLiteral("TF_Admin"));
    Forms::registerClass<TF_Admin_Add>(QStringLiteral("TF_Admin_Add"));
    Forms::registerClass<TF_Admin_Modi>(QStringLiteral("TF_Admin_Modi"));
    Forms::registerClass<TF_Role>(QStringLiteral("TF_Role"));
    // TF_Role opens this one window for both adding and modifying, with editMode telling which, so
    // roles have no separate window for modifying.
    Forms::registerClass<TF_Role_Add>(QStringLiteral("TF_Role_Add"));
    Forms::registerClass<TF_Ztgl>(QStringLiteral("TF_Ztgl"));
    Forms::registerClass<TF_Ztgl_Add>(QStringLiteral("TF_Ztgl_Add"));
    // Has no header of its own name above; its declaration comes in through one of the other
    // includes, as does that of TF_Ztgl_Restore.
    Forms::registerClass<TF_Ztgl_Modi>(QStringLiteral("TF_Ztgl_Modi"));
    Forms::registerClass<TF_Ztgl_BackUp>(QStringLiteral("TF_Ztgl_BackUp"));
    Forms::registerClass<TF_Ztgl_Restore>(QStringLiteral("TF_Ztgl_Restore"));
    Forms::registerClass<TF_Backup>(QStringLiteral("TF_Backup"));
    Forms::registerClass<TF_Backup2>(QStringLiteral("TF_Backup2"));
    Forms::registerClass<TF_Sjql>(QStringLiteral("TF_Sjql"));
    Forms::registerClass<TF_Nzjs>(QStringLiteral("TF_Nzjs"));
    Forms::registerClass<TF_Guide>(QStringLiteral("TF_Guide"));
}
