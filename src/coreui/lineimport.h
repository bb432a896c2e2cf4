#pragma once
#include "coreui/sheetimport.h"

#include <QVariantMap>
#include <functional>
#include <optional>

class TF_DocFrame;

// The document the imported lines go to: the entry page's draft as its
// window has it when the workbook is read.
struct ImportTarget {
    QString number;      // the draft's number ("CJ26031510001")
    QString warehouse;   // the warehouse's key ("100001")
    QString date;        // the document date ("2026-03-15 10:20:00")
};

// A row of the workbook checked into the work row it stages: the line as it
// would be imported, and its verdict.
struct StagedLine {
    QString goods;
    double price = 0;
    double qty = 0;
    double amount = 0;
    StagedVerdict verdict;
    QVariantMap more;   // further work-row columns the kind's lines take ("t_ph": the remark, "ts_cbj": the cost)
};

// What tells one line import from another: its pages, its template's
// column map, the window whose entry page it fills, and its checks.
struct LineImportKind {
    SheetImportText text;
    QVector<ImportColumn> columns;
    gridexport::RowKeys keys;             // the columns of the goods' code and name ({.code = 0, .name = 1})
    int noteWidth = 160;                  // the preview's 提示信息 column
    std::function<TF_DocFrame*()> frame;  // the window served
    // Checks row r of the sheet into the line it stages; none skips the
    // row (counted apart, as 跳过).
    std::function<std::optional<StagedLine>(const ImportSheet& sheet, int row, const ImportTarget& to)> check;
};

// The line import of a document kind: reads the workbook by the kind's
// column map, stages every row with its verdict in the operator's work
// rows (one transaction), previews them, and copies the importable ones
// into the draft of the window's entry page.
//   TF_Cgjh_Import::TF_Cgjh_Import(QWidget* p) : TF_LineImport(receiptImport(), p) {}
class TF_LineImport : public SheetImportWizard {
    Q_OBJECT
public:
    explicit TF_LineImport(LineImportKind kind, QWidget* parent = nullptr);
    DataGrid* cxGridView;
    int rowsSkipped = 0;   // besides the rows read and refused

    void FormActivate() override;
    // Reads and stages the workbook; false after the refusal shown when
    // nothing could be staged.
    bool readFile(const QString& path);
    // Copies the staged rows that may be imported into the draft and
    // closes with the counts; after a refusal the rows stay staged.
    void btnImportClick() override;

protected:
    bool stageFile(const QString& path) override { return readFile(path); }
    void openStaged() override;

private:
    // The work-row column of the verdict: ts_dzl, or ghs_sn where the
    // kind's lines take a discount rate from ts_dzl (the document service
    // reads it there too).
    QString verdictColumn() const;
    void stage(const StagedLine& line);

    LineImportKind m_kind;
};
