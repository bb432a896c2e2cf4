/*
 * Enters the windows for suppliers, customers, warehouses, employees and departments in the Forms
 * registry, pairing each class with its name as text. The function only registers and opens
 * nothing, so it belongs before the first lookup of one of these windows by name. A new window of
 * this group needs its include above and one line in the list.
 */
#include "masterdata/register_masterdata_parties.h"

#include "masterdata/ckgl.h"
#include "masterdata/dept.h"
#include "masterdata/ghsgl.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/ghsgl_jm.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/ghsgl_search.h"
#include "masterdata/ghsgl_type.h"
#include "masterdata/khbj.h"
#include "masterdata/khgl.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_import.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_search.h"
#include "masterdata/khgl_type.h"
#include "masterdata/khgl_type_sele.h"
#include "masterdata/user.h"
#include "masterdata/user2.h"
#include "masterdata/user_search.h"
#include "masterdata/zone.h"
#include "platform/ui/forms.h"

void registerMasterdataPartyForms()
{
    // The template argument is checked by the compiler, the text beside it is not. A slip in the
    // text still builds and leaves the window filed under the wrong name, so change both together
    // when a class is renamed.
    Forms::registerClass<TF_Ghsgl>(QStringLiteral("TF_Ghsgl"));
    Forms::registerClass<TF_Ghsgl_Add>(QStringLiteral("TF_Ghsgl_Add"));
    Forms::registerClass<TF_Ghsgl_Modi>(QStringLiteral("TF_Ghsgl_Modi"));
    Forms::registerClass<TF_Ghsgl_Search>(QStringLiteral("TF_Ghsgl_Search"));
    Forms::registerClass<TF_Ghsgl_Jm>(QStringLiteral("TF_Ghsgl_Jm"));
    Forms::registerClass<TF_Ghsgl_Import>(QStringLiteral("TF_Ghsgl_Import"));
    Forms::registerClass<TF_Ghsgl_Type>(QStringLiteral("TF_Ghsgl_Type"));
    Forms::registerClass<TF_Zone>(QStringLiteral("TF_Zone"));
    Forms::registerClass<TF_Khgl>(QStringLiteral("TF_Khgl"));
    Forms::registerClass<TF_Khgl_Add>(QStringLiteral("TF_Khgl_Add"));
    Forms::registerClass<TF_Khgl_Modi>(QStringLiteral("TF_Khgl_Modi"));
    Forms::registerClass<TF_Khgl_Search>(QStringLiteral("TF_Khgl_Search"));
    Forms::registerClass<TF_Khgl_Import>(QStringLiteral("TF_Khgl_Import"));
    Forms::registerClass<TF_Khgl_Type>(QStringLiteral("TF_Khgl_Type"));
    Forms::registerClass<TF_Khgl_Type_Sele>(QStringLiteral("TF_Khgl_Type_Sele"));
    Forms::registerClass<TF_Khbj>(QStringLiteral("TF_Khbj"));
    // The _Sele windows are classes of their own and need their own entries; registering TF_Khbj
    // does not cover TF_Khbj_Sele.
    Forms::registerClass<TF_Khbj_Sele>(QStringLiteral("TF_Khbj_Sele"));
    Forms::registerClass<TF_Ckgl>(QStringLiteral("TF_Ckgl"));
    Forms::registerClass<TF_Ckgl_Add>(QStringLiteral("TF_Ckgl_Add"));
    Forms::registerClass<TF_Ckgl_Modi>(QStringLiteral("TF_Ckgl_Modi"));
    Forms::registerClass<TF_Ckgl_Search>(QStringLiteral("TF_Ckgl_Search"));
    Forms::registerClass<TF_User>(QStringLiteral("TF_User"));
    Forms::registerClass<TF_User_Add>(QStringLiteral("TF_User_Add"));
    Forms::registerClass<TF_User_Modi>(QStringLiteral("TF_User_Modi"));
    Forms::registerClass<TF_User_Search>(QStringLiteral("TF_User_Search"));
    // TF_User and TF_User2 are two separate windows whose names differ by one digit, so take care
    // which of them a caller asks for.
    Forms::registerClass<TF_User2>(QStringLiteral("TF_User2"));
    Forms::registerClass<TF_Dept>(QStringLiteral("TF_Dept"));
    Forms::registerClass<TF_Dept_Sele>(QStringLiteral("TF_Dept_Sele"));
}
