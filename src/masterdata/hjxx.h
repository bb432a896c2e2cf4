#pragma once
#include "masterdata/namelist.h"

// "货架信息": the list of jxc_hjxx from which the goods dialogs take a name.
class TF_HJxx : public NameListBase {
    Q_OBJECT
public:
    explicit TF_HJxx(QWidget* parent = nullptr);
    void btnAddClick() override;
    void btnDelClick() override;
    // Refills the combo of the goods dialog named by openFrom and selects
    // the current row's name there.
    void setComValue() override;
};

// "增加货架信息": one new name with the next code.
class TF_Hjxx_Add : public NameAddBase {
    Q_OBJECT
public:
    explicit TF_Hjxx_Add(QWidget* parent = nullptr);
    void FormActivate();
    void btnSaveClick() override;
};
