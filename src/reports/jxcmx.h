#pragma once
#include "coreui/statframe.h"

class QPushButton;

// 进销存明细表: the posted stock-ledger rows of a period with their kind, an
// in band, an out band and the balance after each row, or the opening rows;
// a row's document can be un-approved and the outbound costs re-priced.
class TF_Jxcmx : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Jxcmx(QWidget* parent = nullptr);
    static StatDesc desc();
    QPushButton *btn_UnChk = nullptr, *btn_Jgtb = nullptr;
    void FormActivate() override;
    void btn_UnChkClick();
    void btn_JgtbClick();
};
