#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// 使用向导: walks a new user through the start: trial or real use, the own
// company, clearing the book, the basic data windows.
class TF_Guide : public QDialog {
    Q_OBJECT
public:
    explicit TF_Guide(QWidget* parent = nullptr);

    QStackedWidget* pages;
    QList<QLabel*> headings;
    QList<QLabel*> feet;
    QRadioButton *rData, *rUse;
    QPushButton* btnOK1;
    QLineEdit *tname, *tjc, *ttele, *taddress;
    QRadioButton *rClear1, *rClear2, *rClear3, *rClear4;

public slots:
    void FormActivate();
    void FormKeyDown(int key);
    void rDataClick();
    void rUseClick();
    void btnOK1Click();
    void btnNext2Click();
    void btnNext3Click();
    void btnNext4Click();
    void btnNext5Click();
    void btnPrev2Click();
    void btnPrev3Click();
    void btnPrev4Click();
    void btnPrev5Click();
    void btnSet1Click();
    void btnSet2Click();
    void btnSet3Click();
    void btnSet6Click();
    void btnSet7Click();
    void btnUrlClick();
    void btnExit1Click();
    void setCompanyVaue();
};
