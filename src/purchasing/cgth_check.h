#pragma once
#include "core/docservice.h"
#include "coreui/checkframe.h"

#include <optional>

class QLabel;
class QLineEdit;
class CurrencyEdit;

// The approval dialog of a pending purchase return ("单据审核确认"): it
// shows the return it is handed and gives back what the operator typed;
// the return window approves with it.
class TF_Cgth_Check : public TF_CheckFrame {
    Q_OBJECT
public:
    explicit TF_Cgth_Check(QWidget* parent = nullptr);
    QLabel *gl_djh, *sh_rq, *u_name, *sh_yfje, *ghs_name, *ck_name, *a_name;
    CurrencyEdit* tsfje;
    QLineEdit* tnote;

    // Shows the return modally over parent: the amount received and the
    // note typed when the operator approves; none when the dialog is left.
    static std::optional<docs::Approval> askApproval(const CheckedHead& ret, QWidget* parent);
    // Shows the return handed.
    Q_INVOKABLE void FormActivate();
    // Takes what was typed as the approval and closes.
    void saveCheckedValueTab2() override;

private:
    CheckedHead m_return;
    std::optional<docs::Approval> m_approval;
};
