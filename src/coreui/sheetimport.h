#pragma once
#include "platform/office/excel.h"

#include <QDialog>
#include <QString>

class DataGrid;
class QKeyEvent;
class QLabel;
class QProgressDialog;
class QPushButton;
class QStackedWidget;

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
    // Rows done so far; repaints now and then.
    void step(int done);
    void finish();

private:
    QProgressDialog* m_dialog;
    int m_total;
    int m_shown = -1;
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

    // Back to the first page with nothing read (windows that count rows
    // reset their counts and call this).
    Q_INVOKABLE virtual void FormActivate();
    void urlExcelClick();
    void btnOpenClick();
    // Shows the staged rows on the second page.
    void btnNext3Click();
    void btnPrev4Click() { FormActivate(); }
    virtual void btnImportClick() = 0;

    // The message after an import: rows read, imported and refused.
    static QString summary(int read, int refused);

protected:
    // Reads the workbook into the staging rows; false after a message when
    // nothing could be staged.
    virtual bool stageFile(const QString& path) = 0;
    // The statement (with its parameters) of the second page's rows.
    virtual void openStaged() = 0;

    QStackedWidget* wizardPages() const { return m_pages; }
    DataGrid* stagedGrid() const { return m_grid; }
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_template;
    QString m_openTitle;
    QStackedWidget* m_pages;
    DataGrid* m_grid;
};
