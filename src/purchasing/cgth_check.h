#pragma once
#include "coreui/checkframe.h"

class QLabel;
class QLineEdit;
class CurrencyEdit;

// The approval dialog of a pending purchase return ("单据审核确认").
class TF_Cgth_Check : public TF_CheckFrame {
    Q_OBJECT
public:
    explicit TF_Cgth_Check(QWidget* parent = nullptr);
    QLabel *gl_djh, *sh_rq, *u_name, *sh_yfje, *ghs_name, *ck_name, *a_name;
    CurrencyEdit* tsfje;
    QLineEdit* tnote;
    qint64 headId = 0;   // the pending head shown (FormActivate)
    Q_INVOKABLE void FormActivate();
    void saveCheckedValueTab2() override;
};
