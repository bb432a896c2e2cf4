#pragma once
#include "coreui/lineimport.h"

// The line import of sales ("销售单数据导入"): goods lines read from the
// first sheet of a workbook (goods number, name, price, discount rate,
// quantity, remark), checked row by row and copied into the sale being
// entered.
class TF_Spxs_Import : public TF_LineImport {
    Q_OBJECT
public:
    explicit TF_Spxs_Import(QWidget* parent = nullptr);
};
