#pragma once
#include "coreui/docframe.h"

#include <functional>

// The purchase return window (kind CT).
class TF_Cgth : public TF_DocFrame {
    Q_OBJECT
public:
    explicit TF_Cgth(QWidget* parent = nullptr);
    static DocKind describe();

    Q_INVOKABLE void FormActivate() override;
    void updateBottomJe() override;
    void setButtons();
    void btnOKClick() override;
    void btnAddOldClick() override;
    void btnModiClick() override;
    void btnDelClick() override;

    // pending page
    // Approves the return as saved; true when posted.
    bool checkDj(const QString& number);
    // Approval from the dialog with the received amount and note.
    bool approveWith(const QString& number, double received, const QString& note);
    void btn_CheckClick();
    void btnRChkClick();
    void searchPending() override;
    void btnSearch3Click() { searchPending(); }   // pending search of this window
    void setShspList() override;
    Q_INVOKABLE void updateCheckShdjYfje();
    void btnAddClick();
    void btnTab2ModiClick();
    void btnDeleClick();
    void btn_DeleClick();
    void btn_DateClick();
    void btn_Prin2Click();
    QString selectedPendingNumber() const;

    // query page
    void searchQuery() override;
    void btnSearch2Click() { searchQuery(); }     // query search of this window
    void setThspList();
    void setThspList2();
    void setQueryDetail() override;
    void btn_UnChkClick();
    void btn_Chakan3Click();
    void btn_Prin3Click();

    // printing
    void setPrinPara(const QString& number, const QString& flag);
    void btn_ChaKanClick();
    void btnPrin_WClick() { printEntry(); }
    void btnPrin_XClick() { previewEntry(); }
    void printEntry() override;
    void previewEntry() override;

    double payable() const;

private:
    bool approveReturn(const QString& number, const std::function<void(qint64 headId)>& editHead);
};
