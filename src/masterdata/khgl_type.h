#pragma once
#include <QDialog>

class DataGrid;
class QPushButton;

// "客户类型": chooses a customer type for the customer dialog that opened it.
class TF_Khgl_Type : public QDialog {
    Q_OBJECT
public:
    explicit TF_Khgl_Type(QWidget* parent = nullptr);
    DataGrid* cxGrid1;
    QPushButton* btnModi;
    QPushButton* btnOK;
    QPushButton* btnExit;
    void FormActivate();
    void btnModiClick();
    void btnOKClick();
};
