#pragma once
#include <QDialog>

class CurrencyEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;

// 增加操作员 / 修改操作员: the two dialogs of the operators window. The
// modify dialog edits the current row of Q_Admin.
class TF_Admin_Add : public QDialog {
    Q_OBJECT
public:
    explicit TF_Admin_Add(QWidget* parent = nullptr);

    QLineEdit* tname;
    QComboBox* comRole;
    QLineEdit* tpwd;
    QLineEdit* tpwd2;
    CurrencyEdit* tzreoje;

public slots:
    void FormActivate();
    void btnOKClick();
};
