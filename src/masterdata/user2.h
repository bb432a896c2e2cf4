#pragma once
#include <QDialog>

class DataGrid;
class QLineEdit;
class QPushButton;

// "选择经办人": finds an employee and refills the handler combo comUser of
// the document window named by openFrom.
class TF_User2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_User2(QWidget* parent = nullptr);
    DataGrid* cxGrid1;
    QLineEdit* tkey;
    QPushButton* btnSearch;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    void FormActivate();
    void FormClose();
    void searchKeys();
    void btnOKClick();
    void btnAddClick();
    void btnModiClick();
};

// The document window class and the employee condition of a caller key
// ("jh" -> TF_Cgjh, "where u_jy=0 and u_cg<>0"); empty for other keys.
struct HandlerCaller {
    QString className;
    QString filter;
};
HandlerCaller handlerCaller(const QString& key);
