#pragma once
#include <QDialog>
#include <QStringList>

class CurrencyEdit;
class DataGrid;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;

// The fields a typed key looks in, in the employee list and chooser.
QStringList employeeKeyFields();

// "员工信息": the employees, who are the handlers of documents.
class TF_User : public QDialog {
    Q_OBJECT
public:
    explicit TF_User(QWidget* parent = nullptr);
    DataGrid* cxGrid1;
    QLineEdit* tkey;
    QPushButton* btnSearch;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QPushButton* btnDel;
    QPushButton* btnFind;
    QPushButton* btnAll;
    QPushButton* btnPrint;
    QPushButton* btnExit;
    QMenu* PopupMenu1;
    QAction* N_Forbid;
    // The search dialog's criteria: name, position, telephone, address.
    QStringList criteria = QStringList(4, QString());
    void FormActivate();
    void searchKeys();
    void btnFindClick();
    void filterData();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnPrintClick();
    void N_ForbidClick();
};

// "增加员工" / "修改员工": both work on Q_User.
class EmployeeEdit : public QDialog {
    Q_OBJECT
public:
    EmployeeEdit(bool modify, QWidget* parent = nullptr);
    QLineEdit* tname;
    QLineEdit* tduty;
    CurrencyEdit* ttc;
    QLineEdit* ttele;
    QLineEdit* taddress;
    QLineEdit* tnote;
    QCheckBox* cbCg;
    QCheckBox* cbXs;
    QCheckBox* cbKc;
    QCheckBox* cbJy;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    void FormActivate();
    void btnOKClick();

private:
    bool m_modify;
    qint64 m_id = 0;
};

class TF_User_Add : public EmployeeEdit {
    Q_OBJECT
public:
    explicit TF_User_Add(QWidget* parent = nullptr) : EmployeeEdit(false, parent) {}
};

class TF_User_Modi : public EmployeeEdit {
    Q_OBJECT
public:
    explicit TF_User_Modi(QWidget* parent = nullptr) : EmployeeEdit(true, parent) {}
};
