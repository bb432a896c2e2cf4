#pragma once
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DataGrid;
class QLineEdit;
class QMenu;
class QRect;
class QSize;
class QTableView;
class QWidget;

// A grid column as a descriptor names it: caption, field, width, the kind
// of value (which decides its format and when it shows) and its footer.
struct DocColumn {
    QString caption;
    QString field;
    int width = 80;
    // Money shows with the cost right, Price with the price right, Rate
    // (discount rates) and RatePrice (prices after discount) with the price
    // right and discounts switched on (cs_jhzk).
    enum Kind { Text, Money, Qty, Remark, Colour, Price, Rate, RatePrice } kind = Text;
    // footer: a sum of the column, the row count, or a fixed caption
    enum Footer { NoFooter, Sum, Count } footer = NoFooter;
    QString footerCaption;
    // a display format of the column's own, e.g. "0.00;-0.00"
    QString format;
    // the list holds the field but never shows it, whatever the rights and
    // switches: the sales summary's 生产厂商
    bool hidden = false;
};

void addColumns(DataGrid* grid, const QList<DocColumn>& cols);

// A window grows to the width its lists' columns want, within its screen
// (moved left where it would pass the screen's edge); never narrower.
// Answers how much wider it became, as its lists widen with it before the
// window has laid them out again.
int widenWithinScreen(QWidget* window, int wanted);
// The list's window widened as above so that `columns` pixels of columns
// show within the list; answers the room they then have. The list's edges
// (frame, row numbers, scroll bar) are reckoned, as a list on a page just
// turned to is laid out only later.
int widenToColumns(QTableView* list, int columns);
// Places a panel over its window at its size under the anchor (a box's
// rectangle in the window's coordinates), above it where there is no room
// below, moved left and made smaller where it would pass the window's
// edges: the panel's buttons and columns stay within the window.
void placeWithin(QWidget* panel, const QSize& size, const QRect& anchor);
// Whether the operator's rights and switches let the column show (always
// for kinds bound to none).
bool rightsShow(const DocColumn& c);
// The fields of the money, price and rate columns among cols that the
// operator's cost and price rights hide: what no print may show either.
QSet<QString> rightsHiddenFields(const QList<DocColumn>& cols);
// The fields of the other columns: what a print of their list may show an
// operator whom a right denies something.
QSet<QString> rightsShownFields(const QList<DocColumn>& cols);
// The money or quantity format of a Money, Price, Rate or Qty column and its
// visibility by rightsShow; other kinds are left alone.
void formatValueColumn(DataGrid* grid, const DocColumn& c);
// Formats, visibility (cost right, colour and remark switches) and footers
// of the columns; a null grid is skipped.
void applyColumnFormats(DataGrid* grid, const QList<DocColumn>& cols);
// applyColumnFormats for the lists of the statistics windows and for the
// workbooks written from them (the daily mail), so that both hold the same
// columns: besides, the shelf and the origin by their switches.
void applyListColumns(DataGrid* grid, const QList<DocColumn>& cols);

// In-place editing of chosen columns of a read-only grid: a click on a cell
// of such a column, or typing on it, opens an edit over the cell; leaving
// the edit with a changed text hands the grid's field and the text to
// commit (under the application-wide error handler), a text that is no
// number is refused; Esc drops it.
void makeCellsEditable(DataGrid* grid, const QStringList& fields,
                       const std::function<void(const QString& field, const QString& text)>& commit);
// Opens the edit over the cell of the row (0-based among the shown rows)
// and field; nullptr when that column is not editable.
QLineEdit* beginCellEdit(DataGrid* grid, int row, const QString& field);

// Re-sorting a list in the database by a column header: the statement is
// cut before its last "order" and " order by <expr>[ desc]" appended.
QString resortedSql(const QString& sql, const QString& expr, bool descending);
// Calls sort with the field of the header the operator clicks and whether
// the order is descending (each click on the same header flips it).
void sortByHeader(DataGrid* grid, const std::function<void(const QString& field, bool descending)>& sort);
// Shows the order of a list re-sorted from code on its header, without
// sorting again; an empty field clears the arrow.
void showSortIndicator(DataGrid* grid, const QString& field, bool descending);

// Builds a right-click menu on a grid; prepare runs before it opens.
QMenu* gridMenu(DataGrid* grid, QWidget* owner, const std::function<void()>& prepare = {});
// Opens an existing menu on another grid too; prepare runs before it opens.
void shareGridMenu(QMenu* menu, DataGrid* grid, const std::function<void()>& prepare = {});
