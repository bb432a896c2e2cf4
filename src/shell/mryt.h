#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;

// 每日一贴: one tip of jxc_mryt a day, with the previous and next tip.
class TF_Mryt : public QDialog {
    Q_OBJECT
public:
    explicit TF_Mryt(QWidget* parent = nullptr);

    QLabel* lTip;
    QCheckBox* chkShow;
    QString curTipId = QStringLiteral("0");

public slots:
    void FormActivate();
    void btnNextClick();
    void btnPrevClick();
    void btnExitClick();

private:
    void showTip(const QString& id, const QString& text);
};
