#pragma once
#include "coreui/modidateparty.h"

// The date change of a pending purchase receipt ("cgjh") or purchase
// return ("cgth").
class TF_ModiDateJh : public TF_ModiDateParty {
    Q_OBJECT
public:
    explicit TF_ModiDateJh(QWidget* parent = nullptr);
    QComboBox* comGhs;
};
