#pragma once
#include "coreui/statframe.h"

// 业务员销售统计, its performance page: per salesman what was sold, taken
// back, collected and is outstanding in a period, and the commission; per
// customer the same for the chosen salesman.
class TF_Ywyxstj : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Ywyxstj(QWidget* parent = nullptr);
    static StatDesc desc();
};
