#pragma once
#include "coreui/kindcheck.h"

// The approval dialog of a pending sale.
class TF_Spxs_Check : public TF_KindCheck {
    Q_OBJECT
public:
    explicit TF_Spxs_Check(QWidget* parent = nullptr);
};
