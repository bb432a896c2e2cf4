#pragma once
#include "coreui/linedialog.h"

// The line dialog of requisitions ("领用商品设置"): quantity, cost and
// remark of one goods; editMode says which line it serves.
class TF_Bmly_Sele : public TF_LineDialog {
    Q_OBJECT
public:
    explicit TF_Bmly_Sele(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnOKClick() override;
};
