/*
 * Declares the password dialog with its operator label, three entry fields and the two slots that
 * drive it.
 */
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

// 修改密码: the logged-in operator's password.
class TF_PwdModi : public QDialog {
    Q_OBJECT
public:
    explicit TF_PwdModi(QWidget* parent = nullptr);
    QLabel* lAdmin;
    QLineEdit* tOldPwd;
    QLineEdit* tnewpwd;
    QLineEdit* tnewpwd2;
public slots:
    void FormActivate();
    void btnOKClick();
};
