#pragma once
#include <QDialog>

class QTextBrowser;

// 软件帮助: the help page readme.htm with technical support, the daily tip
// and the about box.
class TF_Rjbz : public QDialog {
    Q_OBJECT
public:
    explicit TF_Rjbz(QWidget* parent = nullptr);
    QTextBrowser* WebBrowser1;
public slots:
    void FormActivate();
    void btnSupportClick();
    void btnTipClick();
    void btnAboutClick();
};
