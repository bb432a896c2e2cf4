#pragma once
#include "coreui/statframe.h"

// 发货成本统计: what sales, customer returns, requisitions and department
// returns took out of the warehouses and its cost, per ledger line or per
// goods and party.
class TF_Fhcb : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Fhcb(QWidget* parent = nullptr);
    static StatDesc desc();
};
