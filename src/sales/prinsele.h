#pragma once
#include <QDialog>

class QPushButton;
class QRadioButton;

// The print-style chooser ("选择打印单据样式"): switches the template of
// sales documents (prinFrom "spxs") or purchase receipts ("cgjh").
class TF_PrinSele : public QDialog {
    Q_OBJECT
public:
    explicit TF_PrinSele(QWidget* parent = nullptr);
    QRadioButton *rPrin1, *rPrin2;
    QPushButton *btnOK, *btnCancel;
    Q_INVOKABLE void FormActivate();
    void rPrin1Click();
    void rPrin2Click();
    void btnOKClick() { accept(); }
    void btnCancelClick() { reject(); }
protected:
    void keyPressEvent(QKeyEvent* e) override;
};
