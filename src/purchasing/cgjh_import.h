#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;
class DataGrid;

// The line import of purchase receipts ("采购单据导入"): goods lines read
// from the first sheet of a workbook (goods number, name, price, quantity,
// remark), checked row by row and copied into the receipt being entered.
class TF_Cgjh_Import : public QDialog {
    Q_OBJECT
public:
    explicit TF_Cgjh_Import(QWidget* parent = nullptr);
    QStackedWidget* steps;
    QLabel* urlExcel;
    QPushButton *btnOpen, *btnNext3, *btnExit3, *btnPrev4, *btnImport, *btnExit4;
    DataGrid* cxGridView;
    int rowsRead = 0, rowsImported = 0, rowsRefused = 0;

    Q_INVOKABLE void FormActivate();
    void urlExcelClick();
    void btnOpenClick();
    // Reads and stages the workbook; false when nothing could be staged.
    bool readFile(const QString& path);
    void btnNext3Click();
    void btnPrev4Click();
    void btnImportClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
