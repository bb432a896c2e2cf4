#pragma once
#include <QDialog>

class QGridLayout;
class QPushButton;

// The approval dialog of a pending document ("单据审核确认"): the head's
// values in a grid, the approve and cancel buttons, F5 approves.
class TF_CheckFrame : public QDialog {
    Q_OBJECT
public:
    explicit TF_CheckFrame(QWidget* parent = nullptr);
    QGridLayout* checkGrid;   // inside the "待审核单据信息" box
    QPushButton *btnOK, *btnCancel;
    virtual void saveCheckedValueTab2() = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
