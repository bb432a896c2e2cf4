/*
 * Enters the goods windows in the Forms registry, each class paired with its name as text. It is a
 * plain list with no state of its own, and a new goods window needs both its include and a line
 * here.
 */
#include "masterdata/namelist.h"
#include "masterdata/register_masterdata_goods.h"

#include "masterdata/cgjh_goods_add.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_batch.h"
#include "masterdata/spxxgl_import.h"
#include "masterdata/spxxgl_modi.h"
#include "masterdata/spxxgl_move.h"
#include "masterdata/spxxgl_pic.h"
#include "masterdata/spxxgl_plimport.h"
#include "masterdata/spxxgl_sele.h"
#include "masterdata/tmdy.h"
#include "platform/ui/forms.h"

void registerMasterdataGoodsForms()
{
    // The text must repeat the class name letter for letter, since the compiler checks the
    // template argument but not the string.
    Forms::registerClass<TF_Spxxgl>("TF_Spxxgl");
    Forms::registerClass<TF_Spxxgl_Add>("TF_Spxxgl_Add");
    Forms::registerClass<TF_Spxxgl_Modi>("TF_Spxxgl_Modi");
    Forms::registerClass<TF_Cgjh_Goods_Add>("TF_Cgjh_Goods_Add");
    Forms::registerClass<TF_Spxxgl_Move>("TF_Spxxgl_Move");
    Forms::registerClass<TF_Spxxgl_Pfj>("TF_Spxxgl_Pfj");
    Forms::registerClass<TF_Spxxgl_Class>("TF_Spxxgl_Class");
    Forms::registerClass<TF_Spxxgl_Dele>("TF_Spxxgl_Dele");
    Forms::registerClass<TF_Spxxgl_Zdkc>("TF_Spxxgl_Zdkc");
    Forms::registerClass<TF_Spxxgl_JmModi>("TF_Spxxgl_JmModi");
    Forms::registerClass<TF_Spxxgl_Pic>("TF_Spxxgl_Pic");
    Forms::registerClass<TF_Spxxgl_Pic2>("TF_Spxxgl_Pic2");
    Forms::registerClass<TF_Spxxgl_Sele>("TF_Spxxgl_Sele");
    Forms::registerClass<TF_Spxxgl_PlImport>("TF_Spxxgl_PlImport");
    Forms::registerClass<TF_Spxxgl_Import>("TF_Spxxgl_Import");
    Forms::registerClass<TF_Tmdy>("TF_Tmdy");
    Forms::registerClass<TF_Tmdy_Modi>("TF_Tmdy_Modi");
    Forms::registerClass<TF_Dwgl>("TF_Dwgl");
    Forms::registerClass<TF_Dwgl_Add>("TF_Dwgl_Add");
    Forms::registerClass<TF_Color>("TF_Color");
    Forms::registerClass<TF_Color_Add>("TF_Color_Add");
    // Here the name has a capital J, while its add dialog below is spelt TF_Hjxx_Add; a lookup by
    // text has to keep that difference.
    Forms::registerClass<TF_HJxx>("TF_HJxx");
    Forms::registerClass<TF_Hjxx_Add>("TF_Hjxx_Add");
}
