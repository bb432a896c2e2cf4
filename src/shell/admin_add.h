#pragma once
#include <QDialog>

class CurrencyEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The fields both operator dialogs edit, laid out the same way; the modify
// dialog adds its 停用 box under them.
class OperatorDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* tname;
    QComboBox* comRole;
    QLineEdit* tpwd;
    QLineEdit* tpwd2;
    CurrencyEdit* tzreoje;

public slots:
    virtual void btnOKClick() = 0;

protected:
    explicit OperatorDialog(QWidget* parent);
    // Lays the fields out (disabled, when given, under them) with the
    // 确定(F5) / 取消(Esc) buttons.
    void layOut(QCheckBox* disabled);
};

// 增加操作员 / 修改操作员: the two dialogs of the operators window. The
// modify dialog edits the current row of Q_Admin.
class TF_Admin_Add : public OperatorDialog {
    Q_OBJECT
public:
    explicit TF_Admin_Add(QWidget* parent = nullptr);

public slots:
    void FormActivate();
    void btnOKClick() override;
};
