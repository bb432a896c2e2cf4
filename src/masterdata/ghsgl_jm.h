#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Edits a party's short code; the supplier and customer lists share it.
// 保存 sets curGoodsSn to "1" for the caller.
class TF_Ghsgl_Jm : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Jm(QWidget* parent = nullptr);
    QLabel* lName;
    QLineEdit* tjm;
    QPushButton* btnSave;
    QPushButton* btnExit;
    void btnSaveClick();
};
