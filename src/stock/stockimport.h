#pragma once
#include "coreui/lineimport.h"

// The line imports of the stock documents. Rows without a goods number are
// skipped and reported as skipped.

// Counted quantities of a stocktake ("盘点数据导入"): 1st column the count,
// 2nd the goods number.
class TF_Kcpd_Import : public TF_LineImport {
    Q_OBJECT
public:
    explicit TF_Kcpd_Import(QWidget* parent = nullptr);
};

// Transfer lines ("库存调拨单导入"): goods number, name, unit,
// model (规格型号), an unused column, quantity; priced as picked lines are.
class TF_Kcdb_Import : public TF_LineImport {
    Q_OBJECT
public:
    explicit TF_Kcdb_Import(QWidget* parent = nullptr);
};
