#pragma once
#include "masterdata/partyedit.h"

// "修改客户": edits the customer on which Q_Khxx stands.
class TF_Khgl_Modi : public PartyEdit {
    Q_OBJECT
public:
    explicit TF_Khgl_Modi(QWidget* parent = nullptr) : PartyEdit(customerKind(), true, parent) {}
};
