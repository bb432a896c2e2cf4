#pragma once
#include <QDialog>

class QGridLayout;
class QPushButton;

// The approval dialog of a pending document ("单据审核确认"): the head's
// values in a grid, the approve and cancel buttons. Only F5 or a click on
// the approve button approves: Enter moves from field to field (a clerk
// typing 实付金额 and pressing Enter has posted nothing), and F5 right
// after typing approves with what was typed.
class TF_CheckFrame : public QDialog {
    Q_OBJECT
public:
    explicit TF_CheckFrame(QWidget* parent = nullptr);
    QGridLayout* checkGrid;   // inside the "待审核单据信息" box
    QPushButton *btnOK, *btnCancel;
    virtual void saveCheckedValueTab2() = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
