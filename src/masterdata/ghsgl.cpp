/*
 * Adapts the general party list to suppliers by passing it the supplier kind and handing out the
 * matching dialogs, each fetched by type through Forms.
 */
#include "masterdata/ghsgl.h"

#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_import.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/ghsgl_search.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

TF_Ghsgl::TF_Ghsgl(QWidget* parent) : PartyList(supplierKind(), parent) {}

QDialog* TF_Ghsgl::addDialog() { return Forms::get<TF_Ghsgl_Add>(); }
QDialog* TF_Ghsgl::modiDialog() { return Forms::get<TF_Ghsgl_Modi>(); }
QDialog* TF_Ghsgl::searchDialog() { return Forms::get<TF_Ghsgl_Search>(); }

void TF_Ghsgl::btnImportClick()
{
    auto* w = Forms::get<TF_Ghsgl_Import>();
    Forms::showModal(w);
}

// The return path of searchDialog(): the search dialog reaches its list through this.
PartyList* TF_Ghsgl_Search::listWindow() { return Forms::get<TF_Ghsgl>(); }
