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
//   if (const auto a = TF_Cgjh_Check::askApproval(selectedPendingHead(def(), "ghs_name"), kind().dueUnit))
//       approvePending(headId, number, *a);
class TF_Cgjh_Check : public TF_CheckFrame {
    Q_OBJECT
public:
    explicit TF_Cgjh_Check(QWidget* parent = nullptr);
    QLabel *gl_djh, *sh_rq, *sh_yfje, *ghs_name, *a_name;
    CurrencyEdit* tsfje;
    QComboBox* comJsfs;
    QLineEdit* tnote;

    // Shows the receipt modally (dueUnit after its amount due): the paid
    // amount, settlement and note typed when the operator approves; none
    // when the dialog is left.
    static std::optional<docs::Approval> askApproval(const CheckedHead& receipt, const QString& dueUnit);
    // Shows the receipt handed.
    Q_INVOKABLE void FormActivate();
    // Takes what was typed as the approval and closes.
    void saveCheckedValueTab2() override;

private:
    CheckedHead m_receipt;
    QString m_dueUnit;
    std::optional<docs::Approval> m_approval;
};
