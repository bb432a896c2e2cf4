#pragma once
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

// Changes the date, supplier, warehouse and handler of a pending purchase
// receipt ("cgjh") or purchase return ("cgth") selected on its window's
// pending page ("修改开单日期"). A new date gives the document a number of
// that date.
class TF_ModiDateJh : public QDialog {
    Q_OBJECT
public:
    explicit TF_ModiDateJh(QWidget* parent = nullptr);
    QLabel* gldjh;
    QDateEdit* dateCg;
    QComboBox *comCk2, *comGhs, *comUser;
    QPushButton *btnSave, *btnExit;

    QString oldNumber, oldDate;
    QString pickerState = QStringLiteral("0");

    Q_INVOKABLE void FormActivate();
    void dateCgChange();
    void dateCgCloseUp();
    void dateCgExit();
    // True when the document was written.
    bool btnSaveClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
