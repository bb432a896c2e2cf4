#pragma once
#include "masterdata/namelist.h"

// "单位管理": the list of jxc_dw from which the goods dialogs take a name.
class TF_Dwgl : public NameListBase {
    Q_OBJECT
public:
    explicit TF_Dwgl(QWidget* parent = nullptr);
    void btnAddClick() override;
    void btnDelClick() override;
    // Refills the combo of the goods dialog named by openFrom and selects
    // the current row's name there.
    void setComValue() override;
};

// "增加单位": one new name with the next code.
class TF_Dwgl_Add : public NameAddBase {
    Q_OBJECT
public:
    explicit TF_Dwgl_Add(QWidget* parent = nullptr);
    void FormActivate();
    void btnSaveClick() override;
};
