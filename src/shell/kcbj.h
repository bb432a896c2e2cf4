#pragma once
#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;

// 今日事件提醒: goods below their minimum stock and customers who owe money.
class TF_Kcbj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kcbj(QWidget* parent = nullptr);

    QTabWidget* cxPage;
    QWidget* cxTab3;
    QWidget* cxTab1;
    QLineEdit* tkey;
    QComboBox* comCk;
    DataGrid* cxGrid3;
    QLineEdit* tKhName;
    DataGrid* cxGrid1;
    QFrame* RzPanel_Kh;
    QCheckBox* chkAll;
    DataGrid* gridKh;
    QLabel* kctx;
    QLabel* qktx;
    QString ckLoading = QStringLiteral("0");

public slots:
    void FormActivate();
    void FormClose();
    void fillWarehouses();
    void btnQueryKcClick();
    void btnQueryKhClick();
    void tKhNameKeyUp();
    void btnPickClick();
    void btnKhOkClick();
    void chkAllClick();
    void cxPageChange();
    void btnPrintClick();
    void btnExportClick();

private:
    // kctx once the count of the activation's search is in
    void showStockCount();
    bool m_countPending = false;
};
