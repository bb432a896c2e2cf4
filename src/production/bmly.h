#pragma once
#include "production/deptdoc.h"

// The department requisition window (kind LY): goods issued from a
// warehouse to a department at cost. Entered, kept pending, approved,
// queried and printed on the document frame, driven by describe().
class TF_Bmly : public TF_DeptDoc {
    Q_OBJECT
public:
    explicit TF_Bmly(QWidget* parent = nullptr);
    static DocKind describe();   // bmly_kind.cpp

    // 材料套料领用(F3)
    void btnAddNewClick() { issueKit(); }
    // 导入商品: requisition lines from a workbook.
    void btnImportClick();

protected:
    double scannedPrice(const QString& goods) const override;
    // the stock against what the operator's own lines already take, plus one
    bool mayTakeOneMore(const QString& goods) override;
    // the combined query lists returns too: each prints on its own form
    QString templateOf(const QString& number) const override;
};
