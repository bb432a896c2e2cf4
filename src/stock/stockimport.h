#pragma once
#include "coreui/sheetimport.h"

class TF_DocFrame;
struct DocKindDef;

// The sheet imports of the stock documents (stocktake counts, transfer
// lines): every row is staged with its verdict in the operator's work rows,
// the preview shows the operator's rows only, and the importable ones
// become lines of the entry page's document. Rows without a goods number
// are skipped and reported as skipped.
class TF_StockImport : public SheetImportWizard {
    Q_OBJECT
public:
    TF_StockImport(const SheetImportText& text, QVector<ImportColumn> columns, QWidget* parent = nullptr);
    DataGrid* cxGridView;
    int rowsSkipped = 0;   // besides the rows read and refused

    void FormActivate() override;
    bool readFile(const QString& path);
    void btnImportClick() override;
    // "导入完毕" with the rows read, imported, refused and skipped.
    QString importSummary() const;

protected:
    // The window served and its kind.
    virtual TF_DocFrame* frame() const = 0;
    // Stages one sheet row (its template columns' cells, trimmed, empty
    // for NULL); false skips it.
    virtual bool stageRow(const QStringList& cells) = 0;
    // A quantity cell: its number, or the verdict text of a bad one.
    static bool readQuantity(const QString& text, double& qty, QString& verdict);
    // Appends a staging row of the operator.
    static void stage(const QString& goods, double price, double qty, double amount, int verdict,
                      const QString& note, const QVariantMap& more = {});
    bool stageFile(const QString& path) override { return readFile(path); }
    void openStaged() override;

private:
    QVector<ImportColumn> m_columns;
};

// Counted quantities of a stocktake ("盘点数据导入"): 1st column the count,
// 2nd the goods number.
class TF_Kcpd_Import : public TF_StockImport {
    Q_OBJECT
public:
    explicit TF_Kcpd_Import(QWidget* parent = nullptr);

protected:
    TF_DocFrame* frame() const override;
    bool stageRow(const QStringList& cells) override;
};

// Transfer lines ("库存调拨单导入"): goods number, name, unit,
// model (规格型号), an unused column, quantity; priced as picked lines are.
class TF_Kcdb_Import : public TF_StockImport {
    Q_OBJECT
public:
    explicit TF_Kcdb_Import(QWidget* parent = nullptr);

protected:
    TF_DocFrame* frame() const override;
    bool stageRow(const QStringList& cells) override;
};
