#pragma once
#include "platform/office/excel.h"

#include <QDialog>
#include <QVector>

class GoodsClassTree;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// "导入商品信息": goods from the first sheet of a workbook into one class,
// with opening stock in one warehouse. Column titles are mapped to goods
// fields (jxc_importchk); the rows with a name are staged (jxc_importdata)
// and imported each in its own transaction.
class TF_Spxxgl_Import : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Import(QWidget* parent = nullptr);

    QStackedWidget* pages;
    QLabel* urlExcel;
    GoodsClassTree* DBTreeView;
    QLabel* lClass;
    QGroupBox *gbFields, *gbData;
    QTableWidget* cxGrid;    // mapping
    QTableWidget* cxGrid4;   // staging list
    QLabel* lTotalsLeftOut;  // the list's footer left out of the sheet
    QCheckBox *chkAuto, *chkAll, *chkName;
    QComboBox* comCk;
    QPushButton *btnStart, *btnExit, *btnPriv2, *btnNext2, *btnExit2, *btnOpen, *btnPrev3, *btnNext3, *btnExit3,
        *btnPrev4, *btnImport, *btnExit4;

    QString workbook;
    office::Sheet sheet;
    QString gcSn, gcCid;
    QVector<int> stagedSheetRow;   // staging row (in id order) -> sheet row
    bool staged = false;           // the staging list is of the sheet read
    bool totalsLeftOut = false;    // the sheet's last row was a list's footer, left out

    void FormActivate();
    void urlExcelClick();
    void btnStartClick();
    void DBTreeViewClick();
    void selectNode();
    void btnNext2Click();
    void btnOpenClick();
    // Reads the titles of the workbook into the mapping; false after a
    // message when it cannot be read or holds no sheet.
    bool readTitles(const QString& path);
    // Ticks a mapping row and sets its field (empty field: unticks).
    void mapColumn(int row, const QString& fieldId);
    void btnNext3Click();
    void setcxGrid4Value();
    void chkAllClick();
    // Ticks or unticks one staging row.
    void setStagedSelected(int row, bool on);
    void btnImportClick();

private:
    // False after the refusal when a mapped column holds a formula whose
    // result the file does not carry.
    bool formulasComputed();
    void fillMappingGrid();
    void fillStagingGrid();
    // The window as wide as the staging list's columns want, within the
    // screen, and the verdicts' column to the list's edge.
    void showVerdictsWhole();
};
