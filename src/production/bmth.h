#pragma once
#include "production/deptdoc.h"

// The department return window (kind LT): goods a department gives back
// out of its approved requisitions, each line tied to the requisition line
// it returns. Its fourth page lists the requisitions still outstanding,
// to be returned whole (整单退回) or released as consumed (取消退回).
class TF_Bmth : public TF_DeptDoc {
    Q_OBJECT
public:
    explicit TF_Bmth(QWidget* parent = nullptr);
    static DocKind describe();   // bmth_kind.cpp

    // 整单退回 of the outstanding page: the entry page's lines become the
    // rest of the selected requisition, its department and warehouse.
    void btn_Zdrk4Click();
    // 取消退回: the selected requisition's rest counts as consumed.
    void btn_QxckClick();
    // Takes the requisition's department, warehouse and handler.
    void takeHeadOf(const QString& requisition);
    DocQueryPage* outstandingPage() const { return queryPages.value(1); }

protected:
    double scannedPrice(const QString& goods) const override { Q_UNUSED(goods) return 0; }
};

// What is left to return of the requisition line: its quantity less what
// approved returns took back, staged rows of the operator and lines of
// returns not yet approved (all but the staged row and the line excepted).
double returnableQty(qint64 requisitionLine, qint64 exceptStaged = 0, qint64 exceptLine = 0);
