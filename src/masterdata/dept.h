#pragma once
#include "masterdata/namelist.h"

class DataGrid;
class QLineEdit;
class QPushButton;

// "部门管理": departments, the counter-parties of requisitions and production.
class TF_Dept : public QDialog {
    Q_OBJECT
public:
    explicit TF_Dept(QWidget* parent = nullptr);
    DataGrid* cxGrid1;
    QLineEdit* tkey;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QPushButton* btnDel;
    QPushButton* btnOK;
    QPushButton* btnExit;
    void FormActivate();
    void searchKeys();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnOKClick();
};

// "部门信息": adds (editMode "add") or renames ("modi") a department.
class TF_Dept_Sele : public NameAddBase {
    Q_OBJECT
public:
    explicit TF_Dept_Sele(QWidget* parent = nullptr);
    void FormActivate();
    void btnSaveClick() override;
};
