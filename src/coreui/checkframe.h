#pragma once
#include <QDialog>
#include <QString>

class QGridLayout;
class QPushButton;
struct DocKindDef;

// What an approval dialog shows of a pending head, as the window listing it
// hands it over: amounts as they were entered (a return's positive).
struct CheckedHead {
    QString number;         // "CJ26031510001"
    QString date;           // the document date
    QString party;          // the supplier's or customer's name
    QString handler;        // the handler's name
    QString warehouse;      // the warehouse's name
    QString operatorName;   // who entered it
    double due = 0;         // 应付金额 / 应收金额
    double paid = 0;        // the paid amount stored, offered again
    int settlement = 0;     // stored settlement: 1 the rest goes to the balance
    QString note;
};
// The selected head of the pending list (Q_Shdj) of the kind; partyName:
// the list's field of the party's name ("ghs_name").
CheckedHead selectedPendingHead(const DocKindDef& k, const QString& partyName);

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
