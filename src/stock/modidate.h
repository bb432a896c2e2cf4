#pragma once
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class TF_DocFrame;

// The date change of a pending stock document ("修改开单日期"): the
// operator picks a new date and sees the number it gives; saving moves the
// head and its lines to that number and date. Serves the window whose
// entry key modiDateFlag holds ("kcdb", "kcpd", "bsby").
class TF_ModiDate : public QDialog {
    Q_OBJECT
public:
    explicit TF_ModiDate(QWidget* parent = nullptr);
    QLabel* gldjh;
    QDateEdit* dateCg;
    QPushButton *btnOK, *btnCancel;
    QString oldNumber, oldDate;
    QString pickerState = QStringLiteral("0");

    Q_INVOKABLE void FormActivate();
    void dateCgChange();
    void dateCgExit();
    // True when the document was moved.
    bool btnOKClick();
    // The stock window of an entry key; nullptr for any other.
    static TF_DocFrame* windowOf(const QString& entryKey);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
