#pragma once
#include "coreui/lineimport.h"

// The line import of requisitions ("部门领用单数据导入"): goods lines read
// from a workbook (goods number, name, quantity, remark), checked against
// the goods the requisition's warehouse holds and copied at cost into the
// requisition being entered.
class TF_Bmly_Import : public TF_LineImport {
    Q_OBJECT
public:
    explicit TF_Bmly_Import(QWidget* parent = nullptr);
};
