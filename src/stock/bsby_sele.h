#pragma once
#include "coreui/linedialog.h"

// The line dialog of losses and overflows ("商品信息(商品报损)" /
// "商品信息(商品报溢)"): quantity and note; editMode says which line it
// serves ("bsby" an entry line, "bsby_add" a new basket row, "bsby_modi" a
// basket row, "bsby_modish" a line of the pending document shown).
class TF_Bsby_Sele : public TF_LineDialog {
    Q_OBJECT
public:
    explicit TF_Bsby_Sele(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnOKClick() override;
};
