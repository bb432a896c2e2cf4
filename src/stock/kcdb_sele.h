#pragma once
#include "coreui/linedialog.h"

// The quantity dialog of transfers ("商品信息(库存调拨)"): one goods with
// its stock in the source warehouse; editMode says which line it serves
// ("kcdb" an entry line, "kcdb_add" a new basket row, "kcdb_modi" a basket
// row, "kcdb_modish" a line of the pending transfer shown).
class TF_Kcdb_Sele : public TF_LineDialog {
    Q_OBJECT
public:
    explicit TF_Kcdb_Sele(QWidget* parent = nullptr);
    Q_INVOKABLE void FormActivate() override;
    void btnOKClick() override;
};
