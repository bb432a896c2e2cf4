#pragma once
#include <QDialog>

class CurrencyEdit;
class QLabel;
class QPushButton;

// The kit component dialog "添加配料" / "修改配料": one component of the kit
// passFlag, the goods curGoodsSn, editMode "add" or "modi" (the current
// row of Q_Plxx).
class TF_Spxxgl_Sele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Sele(QWidget* parent = nullptr);

    QLabel *gsn, *gname, *ggname, *dwname, *gsccs, *colorname, *gkc, *gbz;
    CurrencyEdit* tsl;
    QPushButton *btnOK, *btnCancel;
    // Set by the opener: the kit's rows are the operator's own provisional
    // rows under a key other operators may use too.
    bool perOperator = false;

    void FormActivate();
    void btnOKClick();
    void btnCancelClick() { reject(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
