#pragma once
#include "coreui/kindcheck.h"
#include "sales/spxs_add.h"
#include "sales/spxs_sele.h"

// The goods picker of customer returns ("增加商品(顾客退货)").
class TF_Xsth_Add : public TF_Spxs_Add {
    Q_OBJECT
public:
    explicit TF_Xsth_Add(QWidget* parent = nullptr);
};

// The line dialog of customer returns ("商品信息(顾客退货)"): the cost comes
// from the served document's warehouse, customer and date (the pending
// head's on the pending page).
class TF_Xsth_Sele : public TF_Spxs_Sele {
    Q_OBJECT
public:
    explicit TF_Xsth_Sele(QWidget* parent = nullptr);
};

// The approval dialog of a pending return.
class TF_Xsth_Check : public TF_KindCheck {
    Q_OBJECT
public:
    explicit TF_Xsth_Check(QWidget* parent = nullptr);
};
