#pragma once
#include "coreui/checkframe.h"

#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class CurrencyEdit;
class TF_DocFrame;

// The approval dialog of the selected pending head of a window's kind
// ("单据审核确认"): number, date, amount due, party and operator from the
// head, the paid amount, the settlement (kinds with a settlement combo)
// and the note typed; approving goes through the window's approvePending.
class TF_KindCheck : public TF_CheckFrame {
    Q_OBJECT
public:
    // settlementKind: the combo's kind ("xs", "cg"); empty: no combo.
    TF_KindCheck(std::function<TF_DocFrame*()> frame, const QString& settlementKind, QWidget* parent = nullptr);
    QLabel *gl_djh, *sh_rq, *sh_yfje, *ghs_name, *a_name;
    CurrencyEdit* tssje;
    QComboBox* comJsfs = nullptr;
    QLineEdit* tnote;
    qint64 headId = 0;   // the pending head shown (FormActivate)
    Q_INVOKABLE void FormActivate();
    void saveCheckedValueTab2() override;

private:
    std::function<TF_DocFrame*()> m_frame;
    QString m_settlementKind;
    // the head as listed: the prepayment question weighs its party, its
    // stored settlement and its due against the amount typed
    QString m_party;
    int m_storedSettlement = 0;
    double m_due = 0;
};
