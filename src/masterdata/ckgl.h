/*
 * Declares the windows for warehouses: a list with search, a find dialog, and one editing form
 * shared by adding and modifying. The two thin subclasses at the end of the editing part differ
 * only in the flag they hand to WarehouseEdit, so a field added there appears in both.
 */
#pragma once
#include <QDialog>
#include <QString>

class DataGrid;
class QAction;
class QMenu;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "仓库管理": the warehouse list.
class TF_Ckgl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ckgl(QWidget* parent = nullptr);
    DataGrid* cxGrid1;
    QLineEdit* tkey;
    QPushButton* btnSearch;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QPushButton* btnDel;
    QPushButton* btnFind;
    QPushButton* btnPrint;
    QPushButton* btnExit;
    QMenu* PopupMenu1;
    QAction* N_Add;
    QAction* N_Modi;
    QAction* N_Del;
    QAction* N_Find;
    QAction* N_All;
    QAction* N_Print;
    // The handlers are plain member functions, not slots, so a string-based connect cannot reach
    // them; use a lambda or a member pointer.
    void FormActivate();
    void searchKeys();
    void N_AllClick();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnFindClick();
    void btnPrintClick();
};

// "增加仓库" and "修改仓库": the same fields and the operators tree.
class WarehouseEdit : public QDialog {
    Q_OBJECT
public:
    WarehouseEdit(bool modify, QWidget* parent = nullptr);
    QLineEdit* tname;
    QLineEdit* tfzr;
    QLineEdit* ttele;
    QLineEdit* taddress;
    QLineEdit* tnote;
    QCheckBox* cbDefault;
    QCheckBox* cbPos;
    QTreeWidget* tvAdmin;
    QPushButton* btnSave;
    QPushButton* btnExit;
    // Not virtual: a version declared in TF_Ckgl_Add or TF_Ckgl_Modi would hide this one, and a
    // call through a WarehouseEdit pointer would still run this.
    void FormActivate();
    void btnSaveClick();
    // Checks the operator with that name (tests and callers that know it).
    void checkOperator(const QString& name, bool on);

private:
    // Takes operator codes, whereas checkOperator takes a displayed name.
    void buildTree(const QStringList& checkedCodes);
    bool m_modify;
    QString m_code;
    QString m_oldName;
};

class TF_Ckgl_Add : public WarehouseEdit {
    Q_OBJECT
public:
    explicit TF_Ckgl_Add(QWidget* parent = nullptr) : WarehouseEdit(false, parent) {}
};

class TF_Ckgl_Modi : public WarehouseEdit {
    Q_OBJECT
public:
    explicit TF_Ckgl_Modi(QWidget* parent = nullptr) : WarehouseEdit(true, parent) {}
};

// "仓库查找".
class TF_Ckgl_Search : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ckgl_Search(QWidget* parent = nullptr);
    QLineEdit* tname;
    QLineEdit* tfzr;
    QLineEdit* ttele;
    QLineEdit* taddress;
    QPushButton* btnOK;
    QPushButton* btnExit;
    void FormActivate();
    void btnOKClick();
};
