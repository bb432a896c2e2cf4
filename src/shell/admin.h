#pragma once
#include <QDialog>

class DataGrid;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

// 操作员设置: the operators of jxc_admin with their role; add and modify
// through TF_Admin_Add / TF_Admin_Modi, copy and paste from the menu.
class TF_Admin : public QDialog {
    Q_OBJECT
public:
    explicit TF_Admin(QWidget* parent = nullptr);

    DataGrid* cxGrid1;
    QLineEdit* tkey;
    QMenu* PopupMenu1;
    QAction* N_Paste;

    // copy buffer
    QString copyName, copyRole, copyPwd;
    double copyZreoje = 0;
    bool copyFlag = false;

public slots:
    void FormActivate();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnCopyClick();
    void btnPasteClick();
    void btnQueryClick();
    void FormClose();
};
