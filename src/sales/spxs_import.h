#pragma once
#include "coreui/sheetimport.h"

// The line import of sales ("销售单数据导入"): goods lines read from the
// first sheet of a workbook (goods number, name, price, discount rate,
// quantity, remark), checked row by row and copied into the sale being
// entered.
class TF_Spxs_Import : public SheetImportWizard {
    Q_OBJECT
public:
    explicit TF_Spxs_Import(QWidget* parent = nullptr);
    QStackedWidget* steps;
    DataGrid* cxGridView;

    // Reads and stages the workbook; false when nothing could be staged.
    bool readFile(const QString& path);
    void btnImportClick() override;

protected:
    bool stageFile(const QString& path) override { return readFile(path); }
    void openStaged() override;
};
