#pragma once
#include "core/numberinput.h"
#include "platform/office/excel.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class DataGrid;
class QKeyEvent;
class QLabel;
class QProgressDialog;
class QPushButton;
class QStackedWidget;
class TF_DocFrame;

// The refusal of a file that cannot be read as a workbook.
QString unreadableWorkbookText();
// Reads the sheet of an import: the first visible sheet holding the
// titles it expects (office::readSheet); false after the refusal when the
// file cannot be read or the sheet has no columns.
bool readWorkbook(const QString& path, const QStringList& expectedTitles, office::Sheet* sheet);

// The preview of staged goods lines (the operator's work rows, Q_JhImport)
// with their verdict marks and notes.
void addStagedLineColumns(DataGrid* grid, int noteWidth = 160);
// Opens Q_JhImport on the operator's staged goods lines, ts_dzl's verdict
// shown as a mark.
void openStagedLines();

// The progress of a long import: a bar in a window over the importing one,
// shown once the work takes a moment, without a cancel button (the rows go
// in as one transaction).
class ImportProgress {
public:
    ImportProgress(QWidget* parent, const QString& label, int total);
    ~ImportProgress();
    // Rows done so far; repaints at each whole percent and at least every
    // tenth of a second, so long last steps do not leave it frozen.
    void step(int done);
    // A run that learns its size on the way: a total of 0 shows a busy bar.
    void step(int done, int total);
    void finish();

private:
    QProgressDialog* m_dialog;
    int m_total;
    int m_shown = -1;
    QElapsedTimer m_clock;
};

// An ImportProgress made at the first step, so a run that ends at once
// makes no window; close() takes it away before the run's notice.
class LazyProgress {
public:
    LazyProgress(QWidget* parent, const QString& label) : m_parent(parent), m_label(label) {}
    // done of total (0: a busy bar)
    void step(int done, int total);
    void close() { m_bar.reset(); }

private:
    QWidget* m_parent;
    QString m_label;
    std::unique_ptr<ImportProgress> m_bar;
};

// The verdict of one staged goods row (0 imported, 1 imported with a
// warning, 2 refused) and the note that tells why.
struct StagedVerdict {
    int verdict = 0;
    QString note = QStringLiteral("可顺利导入");
    // The sheet names the goods otherwise than the book: a warning, which
    // a refusal found after it replaces.
    void nameDiffers()
    {
        verdict = 1;
        note = QStringLiteral("商品名称和编号不一致");
    }
    void refuse(const QString& why)
    {
        verdict = 2;
        note = why;
    }
    // The quantity cell: left empty, or not above 0, refuses the row.
    void checkQuantity(const QString& text, double qty)
    {
        if (text.isEmpty())
            refuse(QStringLiteral("数量不能为空"));
        else if (qty <= 0)
            refuse(QStringLiteral("数量不能为零或负数"));
    }
    bool refused() const { return verdict == 2; }
    // The goods by its number in the book: missing, the row is refused;
    // named otherwise there, a warning.
    void checkGoods(const QString& sn, const QString& name);
};

// The number cells of one staged row (row as stageSheet counts it): a cell
// that is no number reads as 0, and the first such cell gives the row's
// refusal, naming the cell by its title.
struct StagedNumbers {
    int row;
    const QStringList& titles;
    QString refusal;
    double read(int title, const QString& text, numberinput::Sign sign = numberinput::Sign::Any);
};

// What tells one sheet import from another on its two pages.
struct SheetImportText {
    QString caption;        // window caption
    int width = 720;
    QString guide;          // the first page: how to fill the template
    QString legend;         // the second page: what the verdict column shows
    QString templateFile;   // under the program folder, opened by the link
    QString openTitle;      // the file dialog's title
};

// The two-step wizard of the sheet imports: the first page explains the
// template, opens it and reads a workbook into the operator's staging rows;
// the second lists the staged rows with their verdicts (grid columns added
// by the window) and imports them. F2 opens a file, F5 imports, Esc leaves.
class SheetImportWizard : public QDialog {
    Q_OBJECT
public:
    SheetImportWizard(const SheetImportText& text, QWidget* parent = nullptr);

    QLabel* urlExcel;
    QPushButton *btnOpen, *btnNext3, *btnExit3, *btnPrev4, *btnImport, *btnExit4;

    // Back to the first page with nothing read.
    Q_INVOKABLE virtual void FormActivate();
    void urlExcelClick();
    void btnOpenClick();
    // Shows the staged rows on the second page.
    void btnNext3Click();
    void btnPrev4Click() { FormActivate(); }
    virtual void btnImportClick() = 0;

    // The message after an import: rows read, imported and refused.
    static QString summary(int read, int refused);

    // Rows read from the last workbook and those refused.
    int rowsRead = 0, rowsRefused = 0;

protected:
    // Reads the workbook into the staging rows; false after a message when
    // nothing could be staged.
    virtual bool stageFile(const QString& path) = 0;
    // The statement (with its parameters) of the second page's rows.
    virtual void openStaged() = 0;

    // Stages the rows under the sheet's title row in one transaction, the
    // operator's earlier work rows cleared: stageRow stages a row and
    // answers whether it was refused. Counts the rows and opens the way to
    // the second page.
    void stageSheet(const office::Sheet& sheet, const std::function<bool(int row)>& stageRow);
    // Copies the staged rows that may be imported into the draft of the
    // window's entry page and closes with the counts; after a refusal the
    // wizard stays as it is.
    void importInto(TF_DocFrame* w);

    QStackedWidget* wizardPages() const { return m_pages; }
    DataGrid* stagedGrid() const { return m_grid; }
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_template;
    QString m_openTitle;
    QStackedWidget* m_pages;
    DataGrid* m_grid;
};
