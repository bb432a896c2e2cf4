#pragma once
#include "coreui/docframe.h"

#include <functional>

// The purchase return window (kind CT). The pending and query pages'
// common handlers (btn_DeleClick, btnAddClick, btn_Chakan3Click, ...) are the
// frame's, driven by describe().
class TF_Cgth : public TF_DocFrame {
    Q_OBJECT
public:
    explicit TF_Cgth(QWidget* parent = nullptr);
    static DocKind describe();   // cgth_kind.cpp

    // This window names its search controls differently from the frame:
    // pending page tSptxt (the page's tchkKey) and btnSearch3 (its
    // btnSearch2); query page tchkKey (the page's tGhsname3) and btnSearch2
    // (its btnSearch3).
    QLineEdit* tSptxt;
    QPushButton* btnSearch3;
    QLineEdit* tchkKey;
    QPushButton* btnSearch2;
    // the labels above the query page's document and summary details
    QLabel *gname, *gname2;

    Q_INVOKABLE void FormActivate() override;
    void updateBottomJe() override;
    // Line buttons; party and warehouse are fixed while lines exist.
    void setButtons() override;
    void btnOKClick() override;
    void btnAddOldClick() override;
    void btnDelClick() override;
    // F5 saves and F9 changes the finder's supplier whether or not the
    // finder shows; F2 searches the query page from any page.
    bool FormKeyDown(int key) override;

    // pending page
    // Approves the return as saved; true when posted.
    bool checkDj(const QString& number) override;
    // The pre-approval check of returns (checkDocAllowed).
    QString approvalRefusal(const QString& number, const QString& date) override;
    // Approves the selected pending return with what its approval dialog
    // gathered. A refusal (the document was deleted or approved meanwhile,
    // the stock, the posting's checks) is shown.
    void btnRChkClick() override;
    void btnSearch3Click() { searchPending(); }   // pending search of this window
    void btn_Prin2Click() { printPendingList(); }

    // query page
    void btnSearch2Click() { searchQuery(); }     // query search of this window

    // printing
    bool setPrinPara(const QString& number, const QString& flag) override;
    void btnPrin_WClick() { printEntry(); }
    void btnPrin_XClick() { previewEntry(); }

    double payable() const;
};
