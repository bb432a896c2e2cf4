#pragma once
#include "masterdata/partyedit.h"

// "供货商查找": hands its six criteria to the supplier list.
class TF_Ghsgl_Search : public PartySearch {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Search(QWidget* parent = nullptr) : PartySearch(supplierKind(), parent) {}

protected:
    PartyList* listWindow() override;
};
