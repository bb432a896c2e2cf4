#pragma once
#include "coreui/statframe.h"

// 进销存汇总表: per goods the opening balance, receipts, issues and closing
// balance of a period, over all warehouses or one.
class TF_Jxchz : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Jxchz(QWidget* parent = nullptr);
    static StatDesc desc();
};
