#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class CurrencyEdit;

// The approval dialog of a pending purchase return ("单据审核确认").
class TF_Cgth_Check : public QDialog {
    Q_OBJECT
public:
    explicit TF_Cgth_Check(QWidget* parent = nullptr);
    QLabel *gl_djh, *sh_rq, *u_name, *sh_yfje, *ghs_name, *ck_name, *a_name;
    CurrencyEdit* tsfje;
    QLineEdit* tnote;
    QPushButton *btnOK, *btnCancel;
    Q_INVOKABLE void FormActivate();
    void saveCheckedValueTab2();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
