#pragma once
#include "coreui/basket.h"

// The line dialog of purchase receipts ("商品信息(采购进货)"); editMode
// says which line it serves.
class TF_Cgjh_Sele : public TF_LineDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh_Sele(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnOKClick() override;
};
