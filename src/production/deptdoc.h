#pragma once
#include "coreui/docframe.h"

namespace docs { struct Line; }

// A line's amount at the cost: to the total's decimals when amounts are rounded.
double deptLineAmount(double price, double qty);
// Writes a line dialog's values into the operator's staged row at the
// basket's current row.
void writeStagedRow(double price, double qty, double amount, const QString& remark);

// What the department document windows (requisitions, department returns,
// production receipts, rework) say where they differ.
struct DeptTexts {
    QString noDepartment;   // "请选择领用部门！"
    QString askApprove;     // the save approves at once
    QString askPending = QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
                                        "单据”面板中，进行修改及审核操作！");
    const QString* documentTemplate = nullptr;   // bmlyTemplate ...: the document report
    bool warehouseFixedWithLines = true;   // the warehouse the lines came from stays while they exist
    bool departmentFixedWithLines = false; // so does the department (returns: lines picked for it)
    bool paidIsDue = false;                // the head keeps the total as paid too (production)
};

// The frame of the department documents: a department as the party, lines
// at cost, approval and un-approval through the document service. A kind
// adds its descriptor, its texts and the hooks of its own (the barcode's
// price and stock rule, the line dialog's key).
class TF_DeptDoc : public TF_DocFrame {
    Q_OBJECT
public:
    TF_DeptDoc(const DocKind& kind, const DeptTexts& texts, QWidget* parent = nullptr);
    const DeptTexts& texts() const { return m_texts; }

    Q_INVOKABLE void FormActivate() override;
    // The total of the operator's own lines under the number.
    void updateBottomJe() override;
    void setButtons() override;
    void btnOKClick() override;
    void btnAddOldClick() override;
    void btnDelClick() override;
    bool checkDj(const QString& number) override;
    // 单据审核(&Z): the selected pending document after the question.
    void btnRChkClick() override;
    bool setPrinPara(const QString& number, const QString& flag) override;
    // The department confirmed in the panel becomes the window's own.
    void btnGhsOKClick() override;
    void btnPrin_WClick() { printEntry(); }
    void btnPrin_XClick() { previewEntry(); }
    double entryTotal() const;
    // Enter in the barcode box: one more of the goods at its price.
    void tSptmKeyDown();
    // The date of the document a line dialog or picker serves.
    QString servedDate() const;

protected:
    // The price a scanned goods gets, and whether one more of it may leave
    // the warehouse (asked or refused here).
    virtual double scannedPrice(const QString& goods) const = 0;
    virtual bool mayTakeOneMore(const QString& goods) { Q_UNUSED(goods) return true; }
    // The template of the document under the number.
    virtual QString templateOf(const QString& number) const { Q_UNUSED(number) return *m_texts.documentTemplate; }
    // Makes the department the window's own and shows it (curDeSn, which
    // the pickers and the save read, follows).
    void setDepartment(const QString& code, const QString& name);

    DeptTexts m_texts;

private:
    // Each window keeps its own department: the one last confirmed in it,
    // at first the first department by id (curDeSn is shared by them all).
    void showOwnDepartment();
    QString m_department;
};
