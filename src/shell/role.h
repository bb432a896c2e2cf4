#pragma once
#include <QDialog>

class DataGrid;
class QPushButton;

// 角色管理: the roles of jxc_role; adding and modifying go through TF_Role_Add.
class TF_Role : public QDialog {
    Q_OBJECT
public:
    explicit TF_Role(QWidget* parent = nullptr);

    DataGrid* cxGrid1;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QPushButton* btnDel;
    QPushButton* btnExit;

public slots:
    void FormActivate();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void FormClose();
};
