#pragma once
#include "platform/db/dataset.h"
#include "platform/db/sqlnumber.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QKeyEvent;
class QTableView;
class QAbstractItemModel;

// formatFloat, the display format of numbers: platform/db/sqlnumber.h.

// A column the window designs: what it shows and how.
struct GridColumn {
    enum class Display { Auto, Text, Check };

    QString caption;
    QString field;
    int width = 80;
    bool visible = true;
    // Auto: bit fields as check boxes, numbers right-aligned in the display
    // format (plain when it is empty), the rest as text.
    Display display = Display::Auto;
    QString displayFormat;
    // The column grows to its longest text as number columns grow to their
    // widest figure: for texts that must be read whole (an import's verdict).
    bool fitsText = false;
};

// What the footer shows under a column.
enum class Summary { None, Sum, Count, Text };

// The rows and columns a grid export writes: visible columns in their
// on-screen order, rows the filter lets through.
struct GridTable {
    QStringList headers;
    QVector<QVector<QVariant>> rows;
};

// A read-only table view over a db::Dataset with designed columns, footer
// summaries, a filter built in code, quick search, layout files and Excel
// export. The grid's current row and the dataset's current row follow each
// other both ways.
class DataGrid : public QFrame {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const { return m_ds; }

    // Columns
    int addColumn(const QString& caption, const QString& field, int width = 80, bool visible = true);
    int addColumn(const GridColumn& column);
    int columnCount() const { return m_columns.size(); }
    int columnIndex(const QString& field) const;      // -1 when no column shows that field
    const GridColumn& column(int index) const { return m_columns[index]; }
    void setColumnVisible(const QString& field, bool visible);
    bool columnVisible(const QString& field) const;
    void setColumnWidth(const QString& field, int width);
    int columnWidth(const QString& field) const;
    void setDisplayFormat(const QString& field, const QString& format);
    void setColumnDisplay(const QString& field, GridColumn::Display display);
    void setColumnFitsText(const QString& field);
    // The header text of the column showing that field.
    void setColumnCaption(const QString& field, const QString& caption);
    // Fields of the visible columns in their on-screen order.
    QStringList visibleFields() const;
    // Columns fill the width of the view in proportion to their designed
    // widths and cannot be dragged wider; off, widths are the operator's.
    void setAutoWidth(bool on);
    bool autoWidth() const { return m_autoWidth; }

    // Rows whose field is set (neither NULL nor empty) are written in the
    // colour; an empty field name writes every row plainly.
    void setRowColor(const QString& field, const QColor& color);

    // Footer: a sum or count under a column, formatted with the summary
    // format (the column's display format when empty), or a fixed text.
    void setSummary(const QString& field, Summary kind, const QString& format = {});
    void setFooterText(const QString& field, const QString& text);
    void clearSummaries();
    QString footerText(const QString& field) const;
    bool footerVisible() const;
    // The count and the sums the footer shows asked of the dataset off the
    // window's thread, as its first paint asks them (an export waits for
    // them before it reads its rows).
    void requestFooterTotals() const;
    // The footer under a column as an export writes it: a figure as the
    // number it shows, with the display format it is shown in (a total a
    // window put there itself, as its text shows it); a label as its text;
    // null where the footer shows nothing. A count or sum shown after a
    // caption of its own ("记录数：8") is the figure, its caption apart.
    QVariant footerValue(const QString& field, QString* displayFormat = nullptr, QString* caption = nullptr) const;

    // The text and check state a cell shows (row: 0-based among the rows
    // the filter lets through).
    QString cellText(int row, const QString& field) const;

    // Filter: rows where any (or all) of the fields is LIKE its pattern
    // ("%" any run, "_" one character, letter case ignored). Replaces the
    // dataset's filter; clearFilter shows every row.
    struct FilterItem {
        QString field;
        QString pattern;
    };
    void setFilter(const QList<FilterItem>& items, bool joinWithOr = true);
    void clearFilter();
    bool filterActive() const { return m_filterActive; }
    // Rows whose searched fields contain the key anywhere; an empty key
    // shows every row. Meant for a key typed letter by letter: over a
    // result not held whole (SQLite filters it) the search waits for a
    // short pause in the typing, then emits filterApplied.
    void quickSearch(const QString& key, const QStringList& fields);
    // setFilter after the same pause, on the same terms.
    void setFilterSoon(const QList<FilterItem>& items, bool joinWithOr = true);
    static constexpr int kTypingPauseMs = 150;
    // A search still waiting for the pause, applied now: a key that acts
    // on the rows (Down, F5) acts on the rows the search shows.
    void applyPendingFilter();

    // Selected rows as dataset record numbers (1-based), ascending.
    QList<int> selectedRecNos() const;

    // Layout file ProgramFolder + "Layout/<name>.ini": the columns' order,
    // widths and visibility. load turns automatic widths off when the file
    // exists and does nothing without it; save writes the file anew and
    // throws std::runtime_error when it cannot.
    static QString layoutFile(const QString& name);
    void loadLayout(const QString& name);
    void saveLayout(const QString& name) const;

    GridTable exportTable() const;
    // The export's rows one at a time, read straight from the dataset; f
    // answers false to stop.
    QStringList exportHeaders(QVector<int>* logicalColumns = nullptr) const;
    void forEachExportRow(const std::function<bool(const QVector<QVariant>&)>& f) const;
    // A dataset's row as the export writes it (the columns shown, in their
    // order, a check box ticked or not): worked out here, then usable on
    // any thread, for rows read elsewhere.
    std::function<QVector<QVariant>(const QVector<QVariant>&)> exportRowOf() const;
    // Writes exportTable() as an .xlsx workbook; false with the reason in
    // error when it cannot.
    bool exportToExcel(const QString& path, QString* error = nullptr,
                       const QString& sheetName = QStringLiteral("Sheet1")) const;

    // The text colour of a row (raw row of the dataset); an invalid colour
    // leaves the row as it is. With a field only that column's cells take it.
    void setRowColour(std::function<QColor(const db::Dataset&, int row)> colour, const QString& onlyField = {})
    {
        m_rowColour = std::move(colour);
        m_colourField = onlyField;
    }

    QTableView* view() const { return m_view; }
    QAbstractItemModel* model() const;

signals:
    // The footer was computed again; windows that put totals of their own
    // into the footer (setFooterText) do it here.
    void summariesUpdated();
    // A search put off for the typing pause was applied.
    void filterApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Model;
    class Footer;
    friend class Model;
    friend class Footer;

    void datasetChanged();
    // Shows the dataset's rows as they are now, from the top (a new result).
    void resetRows();
    // Its window closed: no rows shown until it is shown again.
    void releaseRows();
    bool closedWindow() const;
    // A row header of its own again, with room for the rows shown now only.
    void renewRowHeader();
    // A click on a header orders the rows by that column (SQLite sorts and
    // the first page is read again); a second click reverses the order.
    void sortByColumn(int logical);
    void showSortIndicator();
    bool headerClaimed() const;
    void syncCurrentFromDataset();
    // The rows not read yet counted, so that the end of the result can be
    // gone to (Ctrl+End, the scroll bar dragged down) or every row selected
    // (Ctrl+A) without reading to it. The count is asked of a reader off
    // the window's thread: when it is not in within a moment, false, and
    // the jump is made when it comes (busy cursor meanwhile), unless the
    // clerk does anything else first, the grid hides or the list reopens.
    enum class Jump { None, Key, Bar };
    bool countRows(Jump jump, const QKeyEvent* key = nullptr);
    void makeJump();
    // the last rows read ahead of the count shown, the last row current:
    // true when they were the whole list's end (counted by them)
    bool showLastRows();
    void lastRowsCame();
    // Ctrl+End or Ctrl+A pressed before the list's first page came: made
    // when it comes (busy cursor meanwhile), unless the clerk does anything
    // else first or the list reopens
    void awaitFirstPage(const QKeyEvent* key);
    void dropJump();
    // Rows painted blank while theirs are read elsewhere: "正在读取……"
    // over the rows until every row on screen is in.
    void rowsComing();
    class QLabel* m_comingSign = nullptr;
    bool m_comingLook = false;
    // the list's last rows read ahead of its count put in their places:
    // the selection and the rows on screen go with them
    void placeRows(const db::Dataset::MovedRows& moved);
    // The rows told anew with the view where it was: its top row (moved
    // by place) at the top, or at its end when it was there.
    void resetKeepingPlace(const std::function<int(int)>& place);
    bool jumpList() const;    // the list the waiting jump was asked of
    // a moment the window may wait for a count: a quick one jumps at once
    static constexpr int kQuickCountMs = 100;
    void viewCurrentChanged(int row);
    void applyAutoWidth();
    // wait: the count and sums of a paged result are asked here and now;
    // else they are worked out elsewhere and the footer fills in later
    void computeFooter(bool wait = false) const;
    void fitFooterTotals();
    void wantFooterTotals() const;
    QString formatCell(const GridColumn& c, const QVariant& v, const QString& declType) const;
    // A text cut short in its cell, to be read whole on hover; nothing when
    // it shows whole.
    QVariant cutText(int column, const QString& text) const;
    bool isCheck(const GridColumn& c, const QString& declType) const;

    QPointer<db::Dataset> m_ds;
    QVector<GridColumn> m_columns;
    struct FooterCell {
        Summary kind = Summary::None;
        QString format;
        QString text;
    };
    QVector<FooterCell> m_footer;
    mutable QStringList m_footerTexts;
    mutable bool m_footerDirty = true;
    mutable bool m_footerAwaits = false;   // computed without the totals still on their way
    QTableView* m_view = nullptr;
    Model* m_model = nullptr;
    Footer* m_footerBar = nullptr;
    bool m_autoWidth = false;
    bool m_syncing = false;
    int m_currentColumn = -1;          // the clerk's column, kept while the rows are told anew
    quint64 m_shownList = 0;    // Dataset::listGeneration() of the rows told
    bool m_filterActive = false;
    bool m_gridSorts = false;   // the sort indicator is the grid's own
    // Its window closed: the grid shows no rows and follows its dataset no
    // more until shown again (a dataset shared by several windows' lists).
    bool m_released = false;
    QPointer<QWidget> m_shownIn;    // the window it was last shown in, until that closed
    QMetaObject::Connection m_dsConn;
    QMetaObject::Connection m_fetchConn;
    QMetaObject::Connection m_totalsConn;
    QMetaObject::Connection m_lastRowsConn;
    Jump m_jump = Jump::None;       // waiting for the count
    int m_jumpKey = 0;
    Qt::KeyboardModifiers m_jumpModifiers;
    quint64 m_jumpList = 0;         // Dataset::listGeneration() it was asked of
    class QTimer* m_filterTimer = nullptr;
    std::function<void()> m_pendingFilter;
    std::function<QColor(const db::Dataset&, int)> m_rowColour;
    QString m_colourField;
};
