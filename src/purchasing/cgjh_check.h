#pragma once
#include "core/docservice.h"
#include "coreui/checkframe.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class CurrencyEdit;

// The approval dialog of a pending purchase receipt ("单据审核确认"): it
// shows the receipt it is handed and gives back what the operator typed;
// the receipt window approves with it.
//   if (const auto a = TF_Cgjh_Check::askApproval(receipt))
//       approvePending(headId, receipt.number, *a);
class TF_Cgjh_Check : public TF_CheckFrame {
    Q_OBJECT
public:
    // The pending receipt as its window lists it.
    struct Receipt {
        QString number;         // "CJ26031510001"
        QString date;           // the receipt's date
        QString supplier;       // the supplier's name
        QString operatorName;   // who entered it
        double due = 0;         // 应付金额
        double paid = 0;        // 实付金额 stored, offered again
        int settlement = 0;     // stored settlement: 1 余款记入应付帐款
        QString note;
        QString dueUnit;        // after the amount due: "元"
    };

    explicit TF_Cgjh_Check(QWidget* parent = nullptr);
    QLabel *gl_djh, *sh_rq, *sh_yfje, *ghs_name, *a_name;
    CurrencyEdit* tsfje;
    QComboBox* comJsfs;
    QLineEdit* tnote;

    // Shows the receipt modally: the paid amount, settlement and note typed
    // when the operator approves; none when the dialog is left.
    static std::optional<docs::Approval> askApproval(const Receipt& receipt);
    // Shows the receipt handed.
    Q_INVOKABLE void FormActivate();
    // Takes what was typed as the approval and closes.
    void saveCheckedValueTab2() override;

private:
    Receipt m_receipt;
    std::optional<docs::Approval> m_approval;
};
