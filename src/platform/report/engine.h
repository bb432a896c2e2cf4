#pragma once
#include "platform/report/template.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QPainter;
namespace db { class Dataset; }

namespace report {

// One laid-out page: the objects with their texts filled in and their
// positions made absolute on the page (millimetres).
struct PreparedPage {
    QVector<ReportObject> items;
};

struct PreparedReport {
    PageSetup page;
    QVector<PreparedPage> pages;
    // Fields and names the template reads that neither a variable nor an
    // offered dataset has ("ds.field" or the bare name), sorted: they print
    // empty and total 0, so a template that names any is wrong for its data.
    QStringList unknownFields;
};

// Variables are held as expressions ("'text'" is the text); names are
// compared without regard to case.
class Variables {
public:
    void set(const QString& name, const QString& expression);
    bool contains(const QString& name) const;
    QString expression(const QString& name) const;
    QStringList names() const { return m_order; }
    void clear();
    // The moment Date and Time show: one for every page of a preview and of
    // what is printed from it. Unset, each layout takes the clock once.
    void setMoment(const QDateTime& at) { m_moment = at; }
    QDateTime moment() const { return m_moment; }

private:
    QHash<QString, QString> m_values;   // lower-cased name -> expression
    QStringList m_order;
    QDateTime m_moment;
};

using Datasets = QHash<QString, QPointer<db::Dataset>>;

// Lays the template out over the datasets: report title on the first page,
// page header and the data band's column titles on every page, one data
// band per row, footers with totals, report summary, page footer at the
// foot of every page.
PreparedReport prepare(const Template& t, const Datasets& datasets, const Variables& variables);

// The text a variable shows.
QString variableText(const Variables& variables, const Datasets& datasets, const QString& name);

// Long reports are laid out a page at a time, the rows streamed from their
// datasets, so that nothing grows with the result: a first pass counts the
// pages (it fills in no text), then each page is laid out and handed to
// the sink (index from 0), which returns false to stop.
// textColumns, when given, receives the columns of the exports' table (see
// tableOf) from the same pass.
using PageSink = std::function<bool(int page, PreparedPage& laidOut)>;

// Where a page's layout begins: the band that comes next (the data band's
// row), and where the layout stands on the page then.
struct PageStart {
    int band = 0;
    int row = -1;                     // of a data band; -1: the band from its start
    int header = -1, rowHeader = -1;  // the column titles repeated (bands), -1 none
    int keepPage = -1;                // where the last data row began
    double keepY = 0, y = 0, rowTop = 0, contentTop = 0;
    bool used = false;
};

// What laying a report out leaves for laying its pages out again: where
// each page begins (the pass that counts the pages gathers them), and the
// aggregates over whole datasets, the same on every page, once worked out.
struct PageMemo {
    QVector<PageStart> starts;   // by page
    QHash<QString, QVariant> aggregates;
    qint64 rowsTaken = 0;        // data rows laid out since the count, all passes
};

using Tick = std::function<bool()>;
// tick is called as rows are counted; false stops the count, answering -1.
int pageCount(const Template& t, const Datasets& datasets, const Variables& variables,
              QList<int>* textColumns = nullptr, PageMemo* memo = nullptr, const Tick& tick = {});
// Answers the pages laid out, -1 when the sink stopped.
int layOutPages(const Template& t, const Datasets& datasets, const Variables& variables, int totalPages,
                const PageSink& sink);
// One page alone (the pages before it are passed over without their texts).
PreparedPage layOutPage(const Template& t, const Datasets& datasets, const Variables& variables, int totalPages,
                        int page);
// The same from the start the memo holds for the page before it (its last
// row may move onto the page): the rows before that are not read. tick is
// called as rows are read (the page's own, and those of an aggregate worked
// out); false stops the layout, and nothing is answered.
std::optional<PreparedPage> layOutPage(const Template& t, const Datasets& datasets, const Variables& variables,
                                       int totalPages, int page, PageMemo& memo, const Tick& tick = {});

// Whether a laid-out text shows whole in its cell: false where the paper
// would cut it at the cell's edge. A text too long for its cell prints
// smaller; one that may wrap makes its band grow onto more lines before it
// shrinks below three quarters of its size (a band grows to half the
// page at most; what is longer still shrinks).
bool showsWhole(const ReportObject& o);
// The size a laid-out text prints at against its own (1 its own size, 0.75
// three quarters), 0 where it does not show whole.
double shownScale(const ReportObject& o);

// Paints one page; the painter's device has the given resolution.
void renderPage(QPainter& p, const PreparedReport& r, int page, double dpiX, double dpiY);
void renderPage(QPainter& p, const PreparedPage& page, double dpiX, double dpiY);

// The text objects of a laid-out page as rows of a table (for the
// spreadsheet, HTML and RTF exports, which write it a page at a time): a
// row per distinct top, rows without a text left out, the texts of the
// page (ReportObject::ofPage) too, so the table holds its titles once;
// a cell per column,
// the columns being the distinct left edges (in half millimetres) of every
// text the report places, as pageCount gathers them. formats, when given,
// receives the template's number format of each cell's text (empty for
// plain texts and for cells several texts share).
QVector<QStringList> tableOf(const PreparedPage& page, const QList<int>& textColumns,
                             QVector<QStringList>* formats = nullptr);

}  // namespace report
