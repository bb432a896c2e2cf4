#pragma once
#include "coreui/modidateparty.h"

// The date change of a pending sale ("spxs") or customer return ("xsth").
class TF_ModiDateXs : public TF_ModiDateParty {
    Q_OBJECT
public:
    explicit TF_ModiDateXs(QWidget* parent = nullptr);
    QComboBox* comKh;
};
