#pragma once
#include "coreui/docframe.h"

// The department requisition window (kind LY): goods issued from a
// warehouse to a department at cost. Entered, kept pending, approved,
// queried and printed on the document frame, driven by describe().
class TF_Bmly : public TF_DocFrame {
    Q_OBJECT
public:
    explicit TF_Bmly(QWidget* parent = nullptr);
    static DocKind describe();   // bmly_kind.cpp

    Q_INVOKABLE void FormActivate() override;
    // The total of the number's lines (every operator's lines under it).
    void updateBottomJe() override;
    // Line buttons; the warehouse is fixed while lines exist.
    void setButtons() override;
    void btnOKClick() override;
    void btnAddOldClick() override;
    void btnDelClick() override;
    // 材料套料领用(F3)
    void btnAddNewClick() { issueKit(); }

    // Enter in the barcode box: one more of the goods at cost.
    void tSptmKeyDown();
    bool checkDj(const QString& number) override;
    // 单据审核(&Z): the selected pending requisition after the question.
    void btnRChkClick() override;
    bool setPrinPara(const QString& number, const QString& flag) override;
    void btnPrin_WClick() { printEntry(); }
    void btnPrin_XClick() { previewEntry(); }
    double entryTotal() const;
};
