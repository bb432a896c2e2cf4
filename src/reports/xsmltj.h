#pragma once
#include "coreui/statframe.h"

// 销售毛利统计表: sales and customer returns of a period with their cost,
// amount, margin and margin rate, per ledger line or per goods and customer.
class TF_Xsmltj : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Xsmltj(QWidget* parent = nullptr);
    static StatDesc desc();
};
