#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// "员工查询": hands its four criteria to the employee list.
class TF_User_Search : public QDialog {
    Q_OBJECT
public:
    explicit TF_User_Search(QWidget* parent = nullptr);
    QLineEdit* tname;
    QLineEdit* tduty;
    QLineEdit* ttele;
    QLineEdit* taddress;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    void FormActivate();
    void searchData();
};
