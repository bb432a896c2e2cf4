#pragma once
#include "coreui/sheetimport.h"

// The kit import "配料信息导入": components of the kit passFlag from the
// first sheet of a workbook (column 1 component number, column 2
// quantity), checked into the operator's staging rows and copied when
// they pass.
class TF_Spxxgl_PlImport : public SheetImportWizard {
    Q_OBJECT
public:
    explicit TF_Spxxgl_PlImport(QWidget* parent = nullptr);

    QStackedWidget* pages;
    DataGrid* cxGrid4;
    int rowCount = 0;
    int problemCount = 0;
    // Set by the opener: the kit's rows are the operator's own provisional
    // rows under a key other operators may use too.
    bool perOperator = false;

    void FormActivate() override;
    // Reads and checks the workbook (the part of btnOpenClick after the
    // file dialog); false after a message when it cannot be read.
    bool readSheet(const QString& path);
    void btnImportClick() override;

protected:
    bool stageFile(const QString& path) override { return readSheet(path); }
    void openStaged() override;
};
