#pragma once
#include "core/numberinput.h"
#include "platform/office/excel.h"
#include "platform/ui/exportfooter.h"

#include <QDialog>
#include <QString>
#include <algorithm>
#include <functional>

class DataGrid;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;

// The refusal of a file that cannot be read as a workbook.
QString unreadableWorkbookText();
// A column under a title merged over several columns whose cells hold
// something else than the title's field: it stays where it is, untitled.
struct CoveredColumn {
    int column;
    QString title;   // the merged title over it
};
// Reads the sheet of an import: the first visible sheet holding the
// titles of its template's columns (fields: in the template's order, each
// with the titles meaning it; office::readSheet); false after the
// refusal when the file cannot be read or the sheet has no columns.
// A title merged over the title cells of the columns after it is the title
// of what is typed under them only when the cells hold that field: no row
// holds two values under it, and the template's columns that follow it
// are in the sheet by their own titles (else the merge may have hidden
// the title of one, and the column under it is that one). Otherwise the
// columns stay as they are, and those holding data without a title of
// their own go to *covered. Fields from `placed` on are read only by their
// titles, not by their place in the template: no merge hides them.
// A list's footer its export wrote under the rows is left out, and only
// that row (gridexport::endsWithTotals, keys: the fields of the rows'
// code and name, -1 for none); *totalsLeftOut says whether it was.
bool readWorkbook(const QString& path, const QVector<QStringList>& fields, gridexport::RowKeys keys,
                  office::Sheet* sheet, bool* totalsLeftOut, QVector<CoveredColumn>* covered = nullptr,
                  int placed = -1);
// The refusal of the whole file when a cell of these sheet columns, below
// the titles, holds a formula whose result the file does not carry: its
// value is unknown, so none of the file is read. Empty when there is none.
QString uncomputedRefusal(const office::Sheet& sheet, const QVector<int>& columns);
// A text longer than the book keeps ("备注超过64个字符"); empty when it fits
// (a length of 0 has no limit).
QString tooLongText(const QString& title, const QString& text, int length);

// A column of an import's template.
struct ImportColumn {
    QStringList titles;      // its title in the template first, then others meaning the same
    bool required = false;   // a sheet with titles must have it
    bool number = false;     // read as a value; otherwise as the sheet shows it
    int length = 0;          // the most characters the book keeps; 0: no limit
    bool titledOnly = false; // read only from a sheet with titles, not by place
};

// The sheet of an import and its template's columns in it: by their titles
// when the sheet has them, in whatever order; by their place in the
// template when it has none (its first row is still the title row).
class ImportSheet {
public:
    // keys: the template's columns of the rows' goods code and name (-1: none)
    ImportSheet(QVector<ImportColumn> columns, gridexport::RowKeys keys)
        : m_columns(std::move(columns)), m_keys(keys)
    {
    }
    // Reads the workbook's sheet with these titles; false after the
    // refusal shown: an unreadable file, a sheet with titles that lacks a
    // required column, one without titles that is too narrow, or a formula
    // without its result in a column read. A column holding data under a
    // merged title that is not the title's field (readWorkbook) is left out.
    bool read(const QString& path);
    // The warning of a row holding something in a column left out as
    // untitled; empty when it holds nothing there.
    QString untitledNote(int row) const;
    // Whether the read left out a list's footer under the rows (readWorkbook).
    bool totalsLeftOut() const { return m_totalsLeftOut; }

    const office::Sheet& sheet() const { return m_sheet; }
    // Rows as the sheet counts them: row 0 holds the titles.
    int rowCount() const { return m_sheet.rowCount(); }
    // The workbook's own number of a row, for messages.
    int rowNumber(int row) const { return m_sheet.sourceRows.value(row, row + 1); }
    // The template's title of column i, and of all columns.
    QString title(int i) const { return m_columns[i].titles.first(); }
    QStringList titles() const;
    // The sheet column of template column i, -1 when the sheet lacks it.
    int at(int i) const { return m_at.value(i, -1); }
    // Column i's cell: a text as shown and trimmed, a number column's value
    // as text; empty when the sheet lacks the column.
    QString cell(int row, int i) const;
    // The first text cell of the row longer than the book keeps, as the
    // row's refusal; empty when all fit.
    QString tooLong(int row) const;

private:
    QVector<ImportColumn> m_columns;
    gridexport::RowKeys m_keys;
    bool m_totalsLeftOut = false;
    QVector<int> m_at;
    QVector<CoveredColumn> m_untitled;
    office::Sheet m_sheet;
};

// The counts an import ends with.
struct ImportCounts {
    int read = 0;            // rows read, a list's footer left out not among them
    int refused = 0;
    int skipped = 0;         // named when there are any
    int cancelled = -1;      // rows the clerk unticked; -1 where the import has no ticks
    bool totalsLeftOut = false;
};
// The message that tells them: read, imported, refused, then skipped,
// unticked and the footer left out.
QString importSummary(const ImportCounts& counts);

// The preview's note that the list's footer under the rows was left out
// (gridexport::totalsLeftOutNote), hidden until there is one.
QLabel* totalsLeftOutLabel(QWidget* parent = nullptr);

// The column mapping of a goods or party import (the operator's
// jxc_importchk) afresh: each title of the sheet, ticked with the field
// fieldOf gives it, unticked where it gives none.
void stageColumnMapping(const QStringList& titles, const std::function<QString(const QString& title)>& fieldOf);

// The SQL of the mark of a staged goods' or party's state
// (jxc_importdata.id_image): ✔ imported, ✘ refused, nothing before.
QString importStateMark();

// The second page's legend of the verdict marks of staged goods lines.
QString stagedLegend();
// The preview of staged goods lines (the operator's work rows, Q_JhImport)
// with their verdict marks and notes.
void addStagedLineColumns(DataGrid* grid, int noteWidth = 160);
// Opens Q_JhImport on the operator's staged goods lines, the verdict in
// that work-row column (ts_dzl, or ghs_sn) shown as a mark.
void openStagedLines(const QString& verdictColumn = QStringLiteral("ts_dzl"));

// The verdict of one staged goods row (0 imported, 1 imported with a
// warning, 2 refused) and the note that tells why.
struct StagedVerdict {
    int verdict = 0;
    QString note = QStringLiteral("可顺利导入");
    // A warning: the row may be imported. A refusal found before it stays
    // a refusal; one found after it replaces the note.
    void warn(const QString& why)
    {
        verdict = std::max(verdict, 1);
        note = why;
    }
    // The sheet names the goods otherwise than the book.
    void nameDiffers() { warn(QStringLiteral("商品名称和编号不一致")); }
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

// The number cells of one staged row (row: the workbook's row number): a
// cell that is no number reads as NaN, staged as no figure rather than a 0
// the clerk never typed, and the first such cell gives the row's refusal,
// naming the cell by its title.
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
    QString templateFile;   // under the program folder, opened by the link (openImportTemplate)
    QString openTitle;      // the file dialog's title
};

// The two-step wizard of the sheet imports: the first page explains the
// template, opens it and reads a workbook into the operator's staging rows;
// the second lists the staged rows with their verdicts (grid columns added
// by the window) and imports them. F2 opens a file, F5 imports, Esc leaves.
// Opens an import's template workbook (a path under the program folder)
// with the desktop; when it cannot, says where it should be.
void openImportTemplate(const QString& file);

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

    // The message after an import: rows read, imported, refused and, when
    // there are any, skipped; and the list's footer left out, when it was.
    static QString summary(int read, int refused, int skipped = 0, bool totalsLeftOut = false);

    // Rows read from the last workbook and those refused.
    int rowsRead = 0, rowsRefused = 0;
    // Whether the last workbook's footer of a list's export was left out.
    bool totalsLeftOut = false;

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
    QLabel* m_leftOut;
};
