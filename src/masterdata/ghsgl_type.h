#pragma once
#include "masterdata/partytypes.h"

// Supplier types ("供货商类型设置"); 退出 hands the current type back to the
// supplier dialog that opened it.
class TF_Ghsgl_Type : public TypeListWindow {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Type(QWidget* parent = nullptr);
    void FormActivate();
    void btnOKClick() override;
    void btnDelClick() override;
    void btnExitClick();
};
