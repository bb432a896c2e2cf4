#pragma once
#include "coreui/modidateparty.h"

// The head change of a pending requisition ("bmly"), department return
// ("bmth"), production receipt ("scrk") or rework ("sctk"): date (a new
// date gives a number of that date), department, warehouse, handler and note.
class TF_ModiDateLy : public TF_ModiDateParty {
    Q_OBJECT
public:
    explicit TF_ModiDateLy(QWidget* parent = nullptr);
    QComboBox* comBm;
};
