#pragma once
#include "masterdata/namelist.h"

// "颜色管理": the list of jxc_color from which the goods dialogs take a name.
class TF_Color : public NameListBase {
    Q_OBJECT
public:
    explicit TF_Color(QWidget* parent = nullptr);
    void btnAddClick() override;
    void btnDelClick() override;
    // Refills the combo of the goods dialog named by openFrom and selects
    // the current row's name there.
    void setComValue() override;
};

// "颜色": one new name with the next code.
class TF_Color_Add : public NameAddBase {
    Q_OBJECT
public:
    explicit TF_Color_Add(QWidget* parent = nullptr);
    void FormActivate();
    void btnSaveClick() override;
};
