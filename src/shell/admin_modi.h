#pragma once
#include <QDialog>

class CurrencyEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;

// 修改操作员: edits the current row of Q_Admin.
class TF_Admin_Modi : public QDialog {
    Q_OBJECT
public:
    explicit TF_Admin_Modi(QWidget* parent = nullptr);

    QLineEdit* tname;
    QComboBox* comRole;
    QLineEdit* tpwd;
    QLineEdit* tpwd2;
    CurrencyEdit* tzreoje;
    QCheckBox* chkJy;
    QString rowId;

public slots:
    void FormActivate();
    void btnOKClick();
};

// The form both operator dialogs lay out (chkJy only in the modify one).
void layoutOperatorDialog(QDialog* d, QLineEdit* name, QComboBox* role, QLineEdit* pwd, QLineEdit* pwd2,
                          CurrencyEdit* amount, QCheckBox* disabled, void (*ok)(QDialog*));
