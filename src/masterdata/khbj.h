#pragma once
#include <QDialog>

class CurrencyEdit;
class DataGrid;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A customer's own prices ("客户报价--" + name); curKhSn names the customer.
class TF_Khbj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Khbj(QWidget* parent = nullptr);
    DataGrid* cxGrid1;
    QFrame* pGoods;
    DataGrid* gridGoods;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QPushButton* btnDel;
    QPushButton* btnExport;
    QPushButton* btnExit;
    QPushButton* btnGoods;       // the small button beside "报价商品："
    QPushButton* btnGoodsOK;
    QPushButton* btnGoodsExit;
    void FormActivate();
    void FormClose();
    void btnAddClick();
    void btnGoodsOKClick();
    void btnModiClick();
    void btnDelClick();
    void btnExportClick();
    // Esc: hides the goods picker while it shows, else closes.
    void escape();
};

// "客户报价设置": one quote of the goods in curGoodsSn, editMode "add"/"modi".
class TF_Khbj_Sele : public QDialog {
    Q_OBJECT
public:
    explicit TF_Khbj_Sele(QWidget* parent = nullptr);
    QGroupBox* gbGoods;          // "商品信息"
    QLabel* lSn;
    QLabel* lName;
    QLabel* lGg;
    QLabel* lDw;
    QLabel* lSccs;
    QLabel* lColor;
    QLabel* lKc;
    QLabel* lBz;
    CurrencyEdit* tprice;
    QLineEdit* tnote;
    QPushButton* btnOK;
    QPushButton* btnExit;
    void FormActivate();
    void btnOKClick();
};
