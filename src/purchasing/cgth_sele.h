#pragma once
#include "coreui/basket.h"

// The line dialog of purchase returns ("商品信息(采购退货)"); editMode
// says which line it serves.
class TF_Cgth_Sele : public TF_LineDialog {
    Q_OBJECT
public:
    explicit TF_Cgth_Sele(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnOKClick() override;
};
