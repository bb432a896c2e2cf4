#pragma once
#include <QDialog>

class DataGrid;
class QLabel;
class QPushButton;
class QStackedWidget;

// The kit import "配料信息导入": components of the kit passFlag from the
// first sheet of a workbook (column 1 component number, column 2
// quantity), checked into the operator's staging rows and copied when
// they pass.
class TF_Spxxgl_PlImport : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_PlImport(QWidget* parent = nullptr);

    QStackedWidget* pages;
    QLabel* urlExcel;
    QPushButton *btnOpen, *btnNext3, *btnExit3, *btnPrev4, *btnImport, *btnExit4;
    DataGrid* cxGrid4;
    int rowCount = 0;
    int problemCount = 0;

    void FormActivate();
    void urlExcelClick();
    void btnOpenClick();
    // Reads and checks the workbook (the part of btnOpenClick after the
    // file dialog); false after a message when it cannot be read.
    bool readSheet(const QString& path);
    void btnNext3Click();
    void btnImportClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
