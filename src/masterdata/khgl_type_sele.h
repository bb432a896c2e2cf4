#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// "客户类型修改": renames the type on which Q_Khtype stands.
class TF_Khgl_Type_Sele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Khgl_Type_Sele(QWidget* parent = nullptr);
    QLineEdit* tname;
    QPushButton* btnSave;
    QPushButton* btnExit;
    void FormActivate();
    void btnSaveClick();

private:
    QString m_oldName;
};
