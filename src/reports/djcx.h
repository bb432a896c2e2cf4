#pragma once
#include "coreui/statframe.h"

class QLabel;

// The document query ("单据查询"): the approved documents of every
// stock-moving kind in one list, the goods lines of the current one below.
class TF_Djcx : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Djcx(QWidget* parent = nullptr);
    static StatDesc desc();
    QLabel* xxnr;
    DataGrid* cxGrid2;
    // The goods lines of the current document.
    void setDjDetail();
};
