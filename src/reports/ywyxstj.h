#pragma once
#include "coreui/statframe.h"

#include <QDialog>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class DataGrid;

// 业务员销售统计: the sales detail page (documents, goods summary and
// ledger lines of a salesman's approved sales and returns), which the
// window always opens on, and the performance page: per salesman what was
// sold, taken back, collected and is outstanding, and the commission.
class TF_Ywyxstj : public TF_StatWindow {
    Q_OBJECT
public:
    explicit TF_Ywyxstj(QWidget* parent = nullptr);
    static StatDesc desc();          // the performance page
    static StatDesc detailDesc();    // the sales detail page
    QTabWidget* cxPage;
    StatPanel* detail;               // 业务员销售明细
    DataGrid* cxGrid11;              // the lines of the current document
    DataGrid* cxGrid21;              // the ledger rows of the current goods
    QLabel* Label4;
    QLabel* spxsmx;
    QPushButton* btn_Search1;        // 查询: the query dialog
    QPushButton* btn_Chakan2;        // 查看单据 of the performance: to the documents
    QAction* btnRExcel;              // 导出为Excel(&E) of the goods' ledger rows
    QAction* btnRExcel2;             // the same of the salesmen
    void FormActivate() override;
    void openQueryDialog();          // 查询
    void showDocumentLines();        // the current document's lines below
    void showGoodsLines();           // the current goods' ledger rows below
};

// The query dialog of the sales detail: warehouse, document type and
// customer; kept between openings.
class TF_Ywyxstj_Cx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ywyxstj_Cx(QWidget* parent = nullptr);
    QComboBox* comCk;
    QComboBox* comDj;
    QLineEdit* tKh;
    QPushButton* btnSearch;
    QFrame* RzPanel_Kh;
    DataGrid* cxGridKh;
    QPushButton *btnOk2, *btnExit2, *btnOk, *btnExit;
    bool confirmed = false;
    void activate();
    void pickCustomer();             // 确定 of the customer list
};
