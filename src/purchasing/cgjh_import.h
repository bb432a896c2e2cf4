#pragma once
#include "coreui/lineimport.h"

// The line import of purchase receipts ("采购单据导入"): goods lines read
// from the first sheet of a workbook (goods number, name, price, quantity,
// remark), checked row by row and copied into the receipt being entered.
class TF_Cgjh_Import : public TF_LineImport {
    Q_OBJECT
public:
    explicit TF_Cgjh_Import(QWidget* parent = nullptr);
};
