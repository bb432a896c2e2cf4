#pragma once
#include "coreui/sheetimport.h"

// The line import of requisitions ("部门领用单数据导入"): goods lines read
// from a workbook (goods number, name, quantity, remark), checked against
// the goods the requisition's warehouse holds and copied at cost into the
// requisition being entered.
class TF_Bmly_Import : public SheetImportWizard {
    Q_OBJECT
public:
    explicit TF_Bmly_Import(QWidget* parent = nullptr);
    DataGrid* cxGridView;

    // Reads and stages the workbook; false when nothing could be staged.
    bool readFile(const QString& path);
    void btnImportClick() override;

protected:
    bool stageFile(const QString& path) override { return readFile(path); }
    void openStaged() override { openStagedLines(); }
};
