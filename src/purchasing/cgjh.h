#pragma once
#include "coreui/docframe.h"

// The purchase receipt window (kind CJ): receipts are entered, kept
// pending, approved, queried and printed here. The pages, their common
// handlers (btn_DeleClick, btnAddClick, btn_Chakan3Click, ...) and the query
// views are the frame's, driven by describe().
class TF_Cgjh : public TF_DocFrame {
    Q_OBJECT
public:
    explicit TF_Cgjh(QWidget* parent = nullptr);
    static DocKind describe();   // cgjh_kind.cpp
    // The columns of purchase ledger rows, with the quantity and amount fields.
    static QList<DocColumn> ledgerColumns(const QString& qty, const QString& amount);
    // Report variables of the supplier and date of the entry page's document.
    static QMap<QString, QString> entrySupplierVariables(const TF_DocFrame* w);

    Q_INVOKABLE void FormActivate() override;
    void updateBottomJe() override;
    void btnOKClick() override;
    void btnAddOldClick() override;
    void btnAddNewClick();
    void btnInOutClick();
    void tSptmKeyDown();

    // pending page
    void btnSearch2Click() { searchPending(); }
    void setShspList() override;
    // Approves the selected pending receipt with what its approval dialog
    // gathered; a refusal (deleted or approved meanwhile, the posting's
    // checks) is shown.
    void btnRChkClick() override;
    void btn_PrinClick() { printPendingList(); }
    // Approves the receipt with its stored settlement; true when posted.
    bool checkDj(const QString& number) override;

    // query page
    void btnSearch3Click() { searchQuery(); }
    void btn_UnChkAllClick();
    void btn_ZdthClick();

    // printing
    bool setPrinPara(const QString& number, const QString& flag) override;
    void btnPrin_WClick() { printEntry(); }
    void btnPrin_XClick() { previewEntry(); }

private:
    double payable(const QString& number) const;
};
