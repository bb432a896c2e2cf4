#pragma once
#include <QDialog>

class QRadioButton;
class QWidget;

// 软件数据清理(系统初始化): empties the open book (basic information kept, or
// everything), after an optional backup; or hands over to the set-up guide.
class TF_Sjql : public QDialog {
    Q_OBJECT
public:
    explicit TF_Sjql(QWidget* parent = nullptr);

    QWidget* page1;
    QWidget* page2;
    QRadioButton* rSele11;
    QRadioButton* rSele12;
    QRadioButton* rSele21;
    QRadioButton* rSele23;

public slots:
    void FormActivate();
    void btnOkClick();
    void btnOK2Click();
    void btnExitClick();
    void FormKeyDown(int key);
    bool backup();
};
