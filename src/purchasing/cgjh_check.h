#pragma once
#include "coreui/checkframe.h"

class QComboBox;
class QLabel;
class QLineEdit;
class CurrencyEdit;

// The approval dialog of a pending purchase receipt ("单据审核确认").
class TF_Cgjh_Check : public TF_CheckFrame {
    Q_OBJECT
public:
    explicit TF_Cgjh_Check(QWidget* parent = nullptr);
    QLabel *gl_djh, *sh_rq, *sh_yfje, *ghs_name, *a_name;
    CurrencyEdit* tsfje;
    QComboBox* comJsfs;
    QLineEdit* tnote;
    qint64 headId = 0;   // the pending head shown (FormActivate)
    Q_INVOKABLE void FormActivate();
    void saveCheckedValueTab2() override;
};
