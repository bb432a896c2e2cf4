#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

// The screen lock: closes only with the operator's password.
class TF_Xtsd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Xtsd(QWidget* parent = nullptr);
    QLabel* lAdmin;
    QLineEdit* tpwd;
public slots:
    void FormActivate();
    void btnOKClick();
protected:
    void paintEvent(QPaintEvent*) override;
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;
private:
    bool m_unlocked = false;
};
