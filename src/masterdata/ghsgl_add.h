#pragma once
#include "masterdata/partyedit.h"

// "添加供货商": a new supplier with its opening payable.
class TF_Ghsgl_Add : public PartyEdit {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Add(QWidget* parent = nullptr) : PartyEdit(supplierKind(), false, parent) {}
};
