#pragma once
#include "masterdata/partyedit.h"

// "修改供货商": edits the supplier on which Q_Ghsxx stands.
class TF_Ghsgl_Modi : public PartyEdit {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Modi(QWidget* parent = nullptr) : PartyEdit(supplierKind(), true, parent) {}
};
