#pragma once
#include "coreui/linedialog.h"

// The counted-quantity dialog of stocktakes ("盘点商品设置"); editMode says
// which line it serves ("kcpd" an entry line, "kcpd_add" a new basket row,
// "kcpd_modi" a basket row, "kcpd_modish" a line of the pending stocktake
// shown).
class TF_Kcpd_Sele : public TF_LineDialog {
    Q_OBJECT
public:
    explicit TF_Kcpd_Sele(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnOKClick() override;
};
