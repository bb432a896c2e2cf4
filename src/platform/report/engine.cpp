#include "platform/report/engine.h"

#include "platform/db/dataset.h"
#include "platform/os/clock.h"
#include "platform/report/barcode.h"
#include "platform/report/expression.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>
#include <QSet>
#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace report {

void Variables::set(const QString& name, const QString& expression)
{
    const QString key = name.toLower();
    if (!m_values.contains(key))
        m_order << name;
    m_values.insert(key, expression);
}

bool Variables::contains(const QString& name) const { return m_values.contains(name.toLower()); }

QString Variables::expression(const QString& name) const { return m_values.value(name.toLower()); }

void Variables::clear()
{
    m_values.clear();
    m_order.clear();
}

namespace {

// Every row of a list, read in short pieces so that other workstations
// commit meanwhile: one that did between two pieces leaves the report with
// rows of two books, so it is not printed and the clerk is told.
void walkRows(db::Dataset* d, const std::function<bool(const QVector<QVariant>&)>& f)
{
    if (d->forEachRow(f) == db::Dataset::Streamed::BookChanged)
        throw db::DbError(QStringLiteral("读取报表数据期间其他工作站修改了帐套，请重新打印。"));
}

// How much taller than its cell (mm) a text that wraps must be to show
// whole at a readable size; 0 where it fits.
double extraHeight(const ReportObject& o, const QString& text);

class Context : public EvalContext {
public:
    Context(const Datasets& ds, const Variables& vars) : m_ds(ds), m_vars(vars) {}

    QString defaultDs;
    int page = 1, totalPages = 1, line = 0;
    QSet<QString> unknown;
    // aggregates kept from one layout to the next (null: none kept)
    QHash<QString, QVariant>* aggregates = nullptr;
    Tick ticker;

    // Called as rows are read: false once the work was stopped.
    bool tick()
    {
        if (!m_stopped && ticker && !ticker())
            m_stopped = true;
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }

    QVariant field(const QString& dataset, const QString& name) override
    {
        db::Dataset* d = m_ds.value(dataset);
        if (d && !d->active())
            return {};
        const int col = d ? d->fieldIndex(name) : -1;
        if (col < 0) {
            unknown.insert(dataset + u'.' + name);
            return {};
        }
        if (const auto it = m_streamed.find(dataset); it != m_streamed.end())
            return it.value()->value(col);
        const int row = rowOf(d);
        return row < 0 ? QVariant() : d->value(row, col);
    }

    QVariant name(const QString& id) override
    {
        if (id == u"Page#" || id == u"Page") return page;
        if (id == u"TotalPages#" || id == u"TotalPages") return totalPages;
        if (id == u"Line#" || id == u"Line") return line;
        if (id.compare(u"Date", Qt::CaseInsensitive) == 0) return moment().date().toString(QStringLiteral("yyyy-MM-dd"));
        if (id.compare(u"Time", Qt::CaseInsensitive) == 0) return moment().time().toString(QStringLiteral("HH:mm:ss"));
        if (m_vars.contains(id))
            return variable(id);
        if (!defaultDs.isEmpty()) {
            db::Dataset* d = m_ds.value(defaultDs);
            if (d && d->fieldIndex(id) >= 0)
                return field(defaultDs, id);
        }
        // any offered dataset that has the field
        for (auto it = m_ds.begin(); it != m_ds.end(); ++it)
            if (it.value() && it.value()->active() && it.value()->fieldIndex(id) >= 0)
                return field(it.key(), id);
        unknown.insert(id);
        return {};
    }

    QVariant variable(const QString& id)
    {
        const QString src = m_vars.expression(id);
        if (m_depth > 8)
            return src;
        const QString trimmed = src.trimmed();
        // A value set as a quoted text whose own quote breaks the
        // expression still shows: the text between the outer quotes.
        try {
            const Expression e = Expression::parse(trimmed);
            ++m_depth;
            const QVariant v = e.evaluate(*this);
            --m_depth;
            return v;
        } catch (const ReportError&) {
            m_depth = 0;
            if (trimmed.size() >= 2 && trimmed.startsWith(u'\'') && trimmed.endsWith(u'\''))
                return trimmed.mid(1, trimmed.size() - 2);
            return src;
        }
    }

    void forEachRow(const QString& dataset, const std::function<void()>& f) override
    {
        const QString name = dataset.isEmpty() ? defaultDs : dataset;
        db::Dataset* d = m_ds.value(name);
        if (!d || !d->active())
            return;
        // streamed, not read into the dataset: a total over a long result
        // keeps no rows
        const auto had = m_streamed.find(name);
        const QVector<QVariant>* saved = had != m_streamed.end() ? had.value() : nullptr;
        walkRows(d, [&](const QVector<QVariant>& row) {
            m_streamed[name] = &row;
            f();
            return tick();
        });
        if (saved)
            m_streamed[name] = saved;
        else
            m_streamed.remove(name);
    }

    QString defaultDataset() const override { return defaultDs; }

    std::optional<double> knownSum(const QString& dataset, const QString& name) override
    {
        const db::Dataset* d = m_ds.value(dataset);
        if (!d || !d->sumKnown(name))
            return std::nullopt;
        return d->sum(name);
    }

    QVariant aggregate(const QString& key, const QString& dataset, const std::function<QVariant()>& work) override
    {
        if (!aggregates)
            return work();
        const QString k = dataset + u'\n' + key;
        if (const auto it = aggregates->constFind(k); it != aggregates->constEnd())
            return *it;
        const QVariant v = work();
        if (!m_stopped)   // a stopped pass read only some of the rows
            aggregates->insert(k, v);
        return v;
    }

    // The data row in progress, as the dataset streams it.
    void setRow(const QString& dataset, const QVector<QVariant>* row) { m_streamed[dataset] = row; }
    void clearRow(const QString& dataset) { m_streamed.remove(dataset); }
    // The page's own bands read the dataset's current row, not the data row
    // in progress: a blank padding row must not blank the head of its page.
    using Rows = QHash<QString, const QVector<QVariant>*>;
    Rows takeRows() { return std::exchange(m_streamed, {}); }
    void restoreRows(Rows rows) { m_streamed = std::move(rows); }

private:
    static int rowOf(db::Dataset* d)
    {
        return d->currentRawRow();
    }
    QDateTime moment()
    {
        if (!m_moment.isValid())
            m_moment = m_vars.moment().isValid() ? m_vars.moment() : Clock::now();
        return m_moment;
    }

    const Datasets& m_ds;
    const Variables& m_vars;
    Rows m_streamed;
    int m_depth = 0;
    bool m_stopped = false;
    QDateTime m_moment;   // what Date and Time show on every page of the layout
};

class Layout {
public:
    // expandPage: the page whose texts are filled in (kAll, or kNone for a
    // pass that only counts pages). sink, when given, takes each finished
    // page, which is not kept; it returns false to stop.
    static constexpr int kAll = -1, kNone = -2;
    Layout(const Template& t, const Datasets& ds, Context& ctx, int totalPages, int expandPage = kAll,
           const PageSink* sink = nullptr)
        : m_t(t), m_ds(ds), m_ctx(ctx), m_expandPage(expandPage), m_sink(sink)
    {
        ctx.totalPages = totalPages;
        for (const Band& b : t.bands) {
            if (b.type == band::ReportTitle && !m_title) m_title = &b;
            if (b.type == band::PageHeader && !m_pageHeader) m_pageHeader = &b;
            if (b.type == band::PageFooter && !m_pageFooter) m_pageFooter = &b;
            if (b.type == band::ReportSummary && !m_summary) m_summary = &b;
        }
        m_bottom = t.page.height - t.page.marginBottom - (m_pageFooter ? m_pageFooter->height : 0);
    }

    // from: the start of the page fromPage gathered by an earlier pass, the
    // pages before it left empty; else from the first page.
    PreparedReport run(const PageStart* from = nullptr, int fromPage = 0)
    {
        m_out.page = m_t.page;
        int first = 0, firstRow = -1;
        if (from) {
            resume(*from, fromPage);
            first = from->band;
            firstRow = from->row;
        } else {
            startPage();
        }
        const QVector<Band>& bands = m_t.bands;
        for (int i = first; i < bands.size() && going(); ++i) {
            const Band& b = bands[i];
            const int row = i == first ? firstRow : -1;
            if (row < 0)
                begins(i, -1);
            if (b.type == band::Header) {
                m_ctx.defaultDs = datasetAfter(i);
                emitBand(b);
                m_header = b.reprintOnNewPage ? &b : nullptr;
            } else if (b.type == band::MasterData) {
                if (row < 0) {
                    // a data band without a header of its own repeats none
                    if (i == 0 || bands[i - 1].type != band::Header)
                        m_header = nullptr;
                    m_rowHeader = m_header;
                }
                runData(b, i, row);
            } else if (b.type == band::Footer) {
                // totals pushed onto a new page keep the column titles above them
                m_ctx.defaultDs = datasetBefore(i);
                emitBand(b, true);
                m_header = nullptr;
            }
        }
        if (m_summary && going()) {
            begins(int(bands.size()), -1);
            m_ctx.defaultDs = firstDataset();
            emitBand(*m_summary, true);
        }
        if (going())
            finishPage(true);
        if (m_ctx.stopped())
            m_stop = true;
        return m_out;
    }

    bool stopped() const { return m_stop; }
    bool going() const { return !m_stop && !m_ctx.stopped(); }
    // The pass from the first page notes where each page begins.
    void gatherStarts(QVector<PageStart>* starts) { m_starts = starts; }
    qint64 rowsTaken() const { return m_rowsTaken; }
    // Gathers the left edges of the texts placed, also where no text is filled in.
    void gatherTextLefts(std::set<int>* lefts) { m_lefts = lefts; }

private:
    int bandIndex(const Band* b) const { return b ? int(b - m_t.bands.constData()) : -1; }
    const Band* bandAt(int i) const { return i >= 0 && i < m_t.bands.size() ? &m_t.bands[i] : nullptr; }

    // The band (row) next is the first thing to begin on its page: there
    // the page's layout may start again.
    void begins(int band, int row)
    {
        if (!m_starts)
            return;
        const int page = int(m_out.pages.size()) - 1;
        if (m_starts->size() > page)
            return;
        PageStart s;
        s.band = band;
        s.row = row;
        s.header = bandIndex(m_header);
        s.rowHeader = bandIndex(m_rowHeader);
        s.keepPage = m_keepPage;
        s.keepY = m_keepY;
        s.y = m_y;
        s.rowTop = m_rowTop;
        s.contentTop = m_contentTop;
        s.used = m_used;
        // every page has something begin on it; were one passed over, no
        // start stands for it and its pages are laid out from the first
        while (m_starts->size() < page)
            m_starts->append(PageStart{-1});
        m_starts->append(s);
    }
    void resume(const PageStart& s, int page)
    {
        // the pages before are there, empty: the layout numbers its pages by them
        m_out.pages.resize(page + 1);
        m_ctx.page = page + 1;
        m_header = bandAt(s.header);
        m_rowHeader = bandAt(s.rowHeader);
        m_keepPage = s.keepPage;
        m_keepItem = 0;
        m_keepY = s.keepY;
        m_y = s.y;
        m_rowTop = s.rowTop;
        m_contentTop = s.contentTop;
        m_used = s.used;
    }
    QString datasetAfter(int i) const
    {
        for (int j = i + 1; j < m_t.bands.size(); ++j)
            if (m_t.bands[j].type == band::MasterData)
                return m_t.bands[j].dataset;
        return {};
    }
    QString datasetBefore(int i) const
    {
        for (int j = i - 1; j >= 0; --j)
            if (m_t.bands[j].type == band::MasterData)
                return m_t.bands[j].dataset;
        return {};
    }
    // A page number (or count) in a text of the page's own bands.
    static bool numbersPage(const Band& b, const ReportObject& o)
    {
        static const QRegularExpression page(QStringLiteral("\\[[^\\]]*\\b(Page|TotalPages)\\b"));
        return b.type != band::MasterData && o.kind == ObjectKind::Text && o.text.contains(u"Page") &&
               o.text.contains(page);
    }
    QString firstDataset() const
    {
        const QStringList names = m_t.datasetNames();
        return names.isEmpty() ? QString() : names.first();
    }

    // The rows are laid out from the list's count (mayGrow, a list only
    // counted): a long list's count comes from one of the book's kept
    // readers while the work's ticks turn the events (its box shows, 取消
    // stops it); counted here, it held the window with no box. False once
    // stopped.
    bool awaitCount(db::Dataset* d)
    {
        while (!d->awaitCount(kCountWaitMs))
            if (!m_ctx.tick())
                return false;
        return true;
    }
    static constexpr int kCountWaitMs = 20;
    // The rows of one page are read where they stand, as a grid reads
    // them, on one of the book's kept readers while the ticks turn the
    // events, a row far into a long list after one of its marks taken
    // there: the marks taken here held the window 9 s (the middle of all
    // time's movement detail at 1,000,000 ledger rows), and each page read
    // here 0.1-0.2 s, seconds on a busy disk. False once stopped.
    bool awaitRows(db::Dataset* d, int raw)
    {
        while (!d->requestRows(raw, db::Dataset::defaultPageSize())) {
            if (!m_ctx.tick())
                return false;
            QThread::msleep(kCountWaitMs);
            QCoreApplication::sendPostedEvents(d, QEvent::MetaCall);
        }
        return true;
    }

    // fromRow: the row the layout starts again at (-1: the band's start)
    void runData(const Band& b, int index, int fromRow)
    {
        db::Dataset* d = m_ds.value(b.dataset);
        m_ctx.defaultDs = b.dataset;
        if (!d || !d->active() || !awaitCount(d))
            return;
        if (fromRow < 0 && b.startNewPage && m_used)
            newPage();
        const int cols = qMax(1, b.columns);
        const double colWidth = m_t.page.printableWidth() / cols;
        int line = std::max(fromRow, 0);
        const auto takeRow = [&](const QVector<QVariant>* row) {
            if (line > fromRow)
                begins(index, line);
            ++m_rowsTaken;
            m_ctx.setRow(b.dataset, row);
            m_ctx.line = ++line;
            const int col = (line - 1) % cols;
            const Measured m = measure(b);
            if (col == 0) {
                if (m_y + m.height > m_bottom + 1e-6 && m_used)
                    newPage();
                m_keepPage = m_out.pages.size() - 1;
                m_keepItem = m_out.pages.last().items.size();
                m_keepY = m_y;
                m_rowTop = m_y;
                m_y += m.height;
                m_used = true;
            }
            place(b, m_t.page.marginLeft + col * colWidth, m_rowTop, m);
            return !m_stop && m_ctx.tick();
        };
        if (m_expandPage == kNone && !mayGrow(b)) {
            // nothing is filled in, so only how many rows there are counts:
            // a long list is counted, not read through on the window's thread
            const QVector<QVariant> none;
            for (int i = line, n = d->recordCount(); i < n && takeRow(&none); ++i) {
            }
        } else if (fromRow > 0) {
            // from a row far into the list: read where it is, as a grid reads
            // it, at the places the list counts while other workstations
            // commit (each commit had the page wait for a count and a pass
            // over the list again, never ending on a busy book)
            const db::Dataset::PlacesKept kept(d);
            QVector<QVariant> row(d->fieldCount());
            for (int p = fromRow, n = d->recordCount(); p < n; ++p) {
                const int raw = d->rawRow(p);
                if (!d->isHeld(raw) && !awaitRows(d, raw))
                    break;
                for (int c = 0; c < row.size(); ++c)
                    row[c] = d->value(raw, c);
                if (!takeRow(&row))
                    break;
            }
        } else {
            walkRows(d, [&](const QVector<QVariant>& row) { return takeRow(&row); });
        }
        m_ctx.clearRow(b.dataset);
        m_ctx.line = 0;
    }

    // Totals and the summary that spill onto a new page take the last data
    // row (and what followed it) along: they never stand alone on a page.
    void emitBand(const Band& b, bool keepWithData = false)
    {
        if (b.startNewPage && m_used)
            newPage();
        const Measured m = measure(b);
        if (m_y + m.height > m_bottom + 1e-6 && m_used) {
            if (keepWithData && m_keepPage == m_out.pages.size() - 1 && m_keepY > m_contentTop + 1e-6)
                carryLastRow();
            else
                newPage();
        }
        place(b, m_t.page.marginLeft, m_y, m);
        m_y += m.height;
        m_used = true;
    }

    // A band as its texts make it: the texts that wrap filled in, and how
    // far each row of cells (by its top) grows for the lines they take.
    struct Measured {
        QHash<int, QString> texts;    // by object index
        std::map<int, double> growth;  // by top in hundredths of a millimetre
        double height = 0;
    };
    static int rowKey(const ReportObject& o) { return qRound(o.top * 100); }
    // Bands of labels side by side keep their size, as does the page footer
    // set at the foot of the page. The rows of a long list keep theirs too:
    // growing rows must each be read and measured before the first page
    // shows, so a list of thousands is laid out from its count and a long
    // text shrinks in its cell instead.
    static constexpr int kMeasuredRows = 1000;
    bool mayGrow(const Band& b) const
    {
        if (b.columns > 1 || &b == m_pageFooter)
            return false;
        if (b.type == band::MasterData)
            if (const db::Dataset* d = m_ds.value(b.dataset); d && d->recordCount() > kMeasuredRows)
                return false;
        return std::any_of(b.objects.begin(), b.objects.end(),
                           [](const ReportObject& o) { return o.kind == ObjectKind::Text && o.wordWrap; });
    }
    Measured measure(const Band& b)
    {
        Measured m;
        m.height = b.height;
        if (!mayGrow(b))
            return m;
        double total = 0;
        for (int i = 0; i < b.objects.size(); ++i) {
            const ReportObject& o = b.objects[i];
            if (o.kind != ObjectKind::Text || !o.wordWrap)
                continue;
            const QString text = expandText(o.text, m_ctx, resolvedFormat(o.format), o.hideZeros);
            m.texts.insert(i, text);
            const double extra = extraHeight(o, text);
            if (extra > 0) {
                double& g = m.growth[rowKey(o)];
                total += qMax(0.0, extra - g);
                g = qMax(g, extra);
            }
        }
        // a band never grows past half the page: what is longer still
        // shrinks in its cell
        const double most = (m_bottom - m_t.page.marginTop) / 2;
        if (total > 0 && b.height + total > most) {
            const double keep = qMax(0.0, most - b.height) / total;
            for (auto& g : m.growth)
                g.second *= keep;
            total *= keep;
        }
        m.height = b.height + total;
        return m;
    }

    // again: the band repeats with the page (see ReportObject::ofPage)
    void place(const Band& b, double x, double y, const Measured& m, bool again = false)
    {
        if (m_lefts)
            for (const ReportObject& o : b.objects)
                if (o.kind == ObjectKind::Text && !numbersPage(b, o))
                    m_lefts->insert(qRound((x + o.left) * 2));
        PreparedPage& pg = m_out.pages.last();
        const int page = m_out.pages.size() - 1;
        // only where things go is wanted here (the page before the one
        // wanted is filled in too: its last row may move onto it)
        if (m_expandPage != kAll && page != m_expandPage && page + 1 != m_expandPage)
            return;
        for (int i = 0; i < b.objects.size(); ++i) {
            const ReportObject& o = b.objects[i];
            ReportObject r = o;
            r.left = x + o.left;
            r.top = y + o.top;
            r.ofPage = again || numbersPage(b, o);
            // rows above that grew push it down; its own row's growth stretches it
            const int key = rowKey(o);
            for (const auto& [top, g] : m.growth) {
                if (top < key)
                    r.top += g;
                else if (top == key)
                    r.height += g;
            }
            r.format = resolvedFormat(o.format);
            if (const auto t = m.texts.constFind(i); t != m.texts.constEnd())
                r.text = *t;
            else if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                r.text = expandText(o.text, m_ctx, o.kind == ObjectKind::Text ? r.format : QString(),
                                    o.hideZeros);
            pg.items.append(r);
        }
    }
    double placeBand(const Band& b, double x, double y, bool again = false)
    {
        const Measured m = measure(b);
        place(b, x, y, m, again);
        return m.height;
    }

    void carryLastRow()
    {
        QVector<ReportObject>& items = m_out.pages.last().items;
        const QVector<ReportObject> moved = items.mid(m_keepItem);
        items.resize(m_keepItem);
        const double height = m_y - m_keepY;
        // the carried row takes its column titles along, also when the
        // summary after the totals is what moves it
        const Band* const header = std::exchange(m_header, m_rowHeader);
        newPage();
        m_header = header;
        const double dy = m_y - m_keepY;
        m_keepPage = m_out.pages.size() - 1;
        m_keepItem = m_out.pages.last().items.size();
        m_keepY = m_y;
        for (ReportObject o : moved) {
            o.top += dy;
            m_out.pages.last().items.append(o);
        }
        m_y += height;
        m_used = true;
    }

    void startPage()
    {
        m_out.pages.append(PreparedPage{});
        m_ctx.page = m_out.pages.size();
        m_y = m_t.page.marginTop;
        m_used = false;
        auto rows = m_ctx.takeRows();
        const QString saved = m_ctx.defaultDs;
        m_ctx.defaultDs = firstDataset();
        if (m_out.pages.size() == 1 && m_title)
            m_y += placeBand(*m_title, m_t.page.marginLeft, m_y);
        if (m_pageHeader)
            m_y += placeBand(*m_pageHeader, m_t.page.marginLeft, m_y, m_out.pages.size() > 1);
        m_ctx.defaultDs = saved;
        if (m_header)
            m_y += placeBand(*m_header, m_t.page.marginLeft, m_y, true);
        m_ctx.restoreRows(std::move(rows));
        m_contentTop = m_y;
    }

    void finishPage(bool last = false)
    {
        if (m_pageFooter) {
            auto rows = m_ctx.takeRows();
            const QString saved = m_ctx.defaultDs;
            m_ctx.defaultDs = firstDataset();
            placeBand(*m_pageFooter, m_t.page.marginLeft, m_bottom, !last);
            m_ctx.defaultDs = saved;
            m_ctx.restoreRows(std::move(rows));
        }
        const int page = m_out.pages.size() - 1;
        if (m_sink) {
            // handed on and dropped: a long report holds one page at a time
            if (!(*m_sink)(page, m_out.pages.last()))
                m_stop = true;
            m_out.pages.last() = PreparedPage{};
        }
        if (m_expandPage >= 0 && page >= m_expandPage)
            m_stop = true;
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    const Template& m_t;
    const Datasets& m_ds;
    Context& m_ctx;
    const int m_expandPage;
    const PageSink* m_sink;
    std::set<int>* m_lefts = nullptr;
    QVector<PageStart>* m_starts = nullptr;
    qint64 m_rowsTaken = 0;
    bool m_stop = false;
    PreparedReport m_out;
    const Band* m_title = nullptr;
    const Band* m_pageHeader = nullptr;
    const Band* m_pageFooter = nullptr;
    const Band* m_summary = nullptr;
    const Band* m_header = nullptr;
    const Band* m_rowHeader = nullptr;   // the column titles of the last data row
    double m_y = 0, m_bottom = 0, m_rowTop = 0, m_contentTop = 0;
    // where the last data row begins: page, first item, top
    int m_keepPage = -1, m_keepItem = 0;
    double m_keepY = 0;
    bool m_used = false;   // something besides the repeated headers is on the page
};

}  // namespace

QString variableText(const Variables& variables, const Datasets& datasets, const QString& name)
{
    Context ctx(datasets, variables);
    return formatValue(ctx.variable(name));
}

PreparedReport prepare(const Template& t, const Datasets& datasets, const Variables& variables)
{
    if (t.page.height - t.page.marginTop - t.page.marginBottom <= 1)
        throw ReportError(QStringLiteral("报表页面设置无效：页面高度不足"));
    const int total = pageCount(t, datasets, variables);
    Context ctx(datasets, variables);
    PreparedReport r = Layout(t, datasets, ctx, total).run();
    // Bands that printed no row (an empty list, a dataset not offered) read
    // nothing above: their fields are looked up here.
    for (const Band& b : t.bands)
        for (const ReportObject& o : b.objects)
            for (const QString& src : expressionsOf(o.text)) {
                Expression e;
                try {
                    e = Expression::parse(src);
                } catch (const ReportError&) {
                    continue;
                }
                for (const auto& [dataset, field] : e.fields()) {
                    const QString ds = dataset.isEmpty() && b.type == band::MasterData ? b.dataset : dataset;
                    if (ds.isEmpty())
                        continue;
                    const db::Dataset* d = datasets.value(ds);
                    if (!d || (d->active() && d->fieldIndex(field) < 0))
                        ctx.unknown.insert(ds + u'.' + field);
                }
            }
    r.unknownFields = QStringList(ctx.unknown.begin(), ctx.unknown.end());
    r.unknownFields.sort();
    return r;
}

int pageCount(const Template& t, const Datasets& datasets, const Variables& variables, QList<int>* textColumns,
              PageMemo* memo, const Tick& tick)
{
    if (t.page.height - t.page.marginTop - t.page.marginBottom <= 1)
        throw ReportError(QStringLiteral("报表页面设置无效：页面高度不足"));
    // The page count is known after one pass that fills in nothing; fixed
    // band heights make the next pass lay out the same pages.
    Context ctx(datasets, variables);
    ctx.ticker = tick;
    const PageSink drop = [](int, PreparedPage&) { return true; };
    Layout l(t, datasets, ctx, 0, Layout::kNone, &drop);
    std::set<int> lefts;
    if (textColumns)
        l.gatherTextLefts(&lefts);
    if (memo) {
        *memo = PageMemo();
        l.gatherStarts(&memo->starts);
    }
    const int pages = l.run().pages.size();
    if (ctx.stopped())
        return -1;
    if (textColumns)
        *textColumns = QList<int>(lefts.begin(), lefts.end());
    return pages;
}

int layOutPages(const Template& t, const Datasets& datasets, const Variables& variables, int totalPages,
                const PageSink& sink)
{
    Context ctx(datasets, variables);
    Layout l(t, datasets, ctx, totalPages, Layout::kAll, &sink);
    const int pages = l.run().pages.size();
    return l.stopped() ? -1 : pages;
}

PreparedPage layOutPage(const Template& t, const Datasets& datasets, const Variables& variables, int totalPages,
                        int page)
{
    Context ctx(datasets, variables);
    PreparedPage out;
    const PageSink keep = [&](int index, PreparedPage& p) {
        if (index == page)
            out = std::move(p);
        return index < page;
    };
    Layout(t, datasets, ctx, totalPages, page, &keep).run();
    return out;
}

std::optional<PreparedPage> layOutPage(const Template& t, const Datasets& datasets, const Variables& variables,
                                       int totalPages, int page, PageMemo& memo, const Tick& tick)
{
    Context ctx(datasets, variables);
    ctx.aggregates = &memo.aggregates;
    ctx.ticker = tick;
    PreparedPage out;
    const PageSink keep = [&](int index, PreparedPage& p) {
        if (index == page)
            out = std::move(p);
        return index < page;
    };
    Layout l(t, datasets, ctx, totalPages, page, &keep);
    // from the page before: its last row may move onto this one
    const int from = page - 1;
    if (from >= 1 && from < memo.starts.size() && memo.starts[from].band >= 0)
        l.run(&memo.starts[from], from);
    else
        l.run();
    memo.rowsTaken += l.rowsTaken();
    if (ctx.stopped())
        return std::nullopt;
    return out;
}

namespace {
constexpr double kUnit = 10.0;   // painter units per millimetre

QRectF rectOf(const ReportObject& o)
{
    return QRectF(o.left * kUnit, o.top * kUnit, o.width * kUnit, o.height * kUnit);
}

int alignmentOf(const ReportObject& o)
{
    int a = 0;
    a |= o.hAlign == u"center" ? Qt::AlignHCenter : o.hAlign == u"right" ? Qt::AlignRight : Qt::AlignLeft;
    a |= o.vAlign == u"top" ? Qt::AlignTop : o.vAlign == u"bottom" ? Qt::AlignBottom : Qt::AlignVCenter;
    return a;
}

QFont fontOf(const ReportObject& o)
{
    QFont f(o.fontFamily);
    f.setPixelSize(qMax(1, qRound(o.fontSize * 254.0 / 72.0)));
    f.setBold(o.bold);
    f.setItalic(o.italic);
    f.setUnderline(o.underline);
    // Shaping gives the digits that follow Latin letters glyphs of their own
    // that the PDF text layer cannot map back: "CJ2603..." would be found as
    // "CJ". Plain glyphs print the same and keep saved PDFs searchable.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    return f;
}

// Where a text goes inside its cell's padding, and how.
QRectF innerOf(const ReportObject& o)
{
    return rectOf(o).adjusted(0.8 * kUnit, 0.2 * kUnit, -0.8 * kUnit, -0.2 * kUnit);
}
int flagsOf(const ReportObject& o) { return alignmentOf(o) | (o.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine); }

// Below three quarters of its size a text no longer reads well: a cell
// that wraps grows onto more lines first.
constexpr double kReadable = 0.75;

// Painter units at 254 dpi are pixels of this device: the layout measures
// on it what renderPage then draws.
QPaintDevice* measuringDevice()
{
    static QImage device = [] {
        QImage d(1, 1, QImage::Format_RGB32);
        d.setDotsPerMeterX(10000);
        d.setDotsPerMeterY(10000);
        return d;
    }();
    return &device;
}

QRectF needed(const QFont& f, QPaintDevice* device, const QRectF& inner, int flags, const QString& text)
{
    return QFontMetricsF(f, device).boundingRect(QRectF(inner.topLeft(), QSizeF(inner.width(), 1e7)), flags, text);
}

bool fitsIn(const QFont& f, QPaintDevice* device, const QRectF& inner, int flags, const QString& text)
{
    const QRectF need = needed(f, device, inner, flags, text);
    return need.width() <= inner.width() + 0.5 && need.height() <= inner.height() + 0.5;
}

// The font a text is drawn in: its own size where it fits the cell; a cell
// that may shrink first tries sizes down to kReadable; then, rather than
// be cut at the cell's edge, any text prints smaller (down to a third).
QFont fittingFont(const ReportObject& o, const QString& text, const QRectF& inner, QPaintDevice* device)
{
    const int flags = flagsOf(o);
    QFont f = fontOf(o);
    const int full = f.pixelSize();
    const int readable = qMax(1, qRound(full * kReadable));
    for (int px = full;; px = qMax(readable, px * 9 / 10)) {
        f.setPixelSize(px);
        if (fitsIn(f, device, inner, flags, text))
            return f;
        if (!o.shrinkToFit || px <= readable)
            break;
    }
    const int least = qMax(1, full / 3);
    for (int px = full;; px = qMax(least, px * 9 / 10)) {
        f.setPixelSize(px);
        if (px <= least || fitsIn(f, device, inner, flags, text))
            return f;
    }
}

// The largest size (down to a third) at which the text's lines fit the
// cell's width: a word longer than the cell cannot wrap.
QFont widthFittingFont(const ReportObject& o, const QString& text, const QRectF& inner, QPaintDevice* device)
{
    QFont f = fontOf(o);
    const int full = f.pixelSize();
    const int least = qMax(1, full / 3);
    for (int px = full;; px = qMax(least, px * 9 / 10)) {
        f.setPixelSize(px);
        if (px <= least || needed(f, device, inner, flagsOf(o), text).width() <= inner.width() + 0.5)
            return f;
    }
}

double extraHeight(const ReportObject& o, const QString& text)
{
    if (text.isEmpty() || !o.wordWrap)
        return 0;
    QPaintDevice* device = measuringDevice();
    const QRectF inner = innerOf(o);
    const int flags = flagsOf(o);
    QFont f = fontOf(o);
    // most texts fit on one line at their size: no wrapping to work out
    if (QFontMetricsF(f, device).horizontalAdvance(text) <= inner.width() && fitsIn(f, device, inner, flags, text))
        return 0;
    const int full = f.pixelSize();
    const int readable = qMax(1, qRound(full * kReadable));
    for (int px = full; o.shrinkToFit; px = qMax(readable, px * 9 / 10)) {
        f.setPixelSize(px);
        if (fitsIn(f, device, inner, flags, text))
            return 0;
        if (px <= readable)
            break;
    }
    // onto more lines, at the largest size whose lines fit the width
    f = widthFittingFont(o, text, inner, device);
    return qMax(0.0, (needed(f, device, inner, flags, text).height() - inner.height()) / kUnit);
}

void drawText(QPainter& p, const ReportObject& o)
{
    const QRectF r = rectOf(o);
    if (o.fill.isValid())
        p.fillRect(r, o.fill);
    if (!o.text.isEmpty()) {
        p.save();
        p.setPen(o.color);
        const QRectF inner = innerOf(o);
        p.setFont(fittingFont(o, o.text, inner, p.device()));
        p.setClipRect(r);
        p.drawText(inner, flagsOf(o), o.text);
        p.restore();
    }
    if (!o.frame.isEmpty()) {
        p.save();
        QPen pen(o.color, o.lineWidth * kUnit);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        const QString f = o.frame.toUpper();
        if (f.contains(u'L')) p.drawLine(r.topLeft(), r.bottomLeft());
        if (f.contains(u'R')) p.drawLine(r.topRight(), r.bottomRight());
        if (f.contains(u'T')) p.drawLine(r.topLeft(), r.topRight());
        if (f.contains(u'B')) p.drawLine(r.bottomLeft(), r.bottomRight());
        p.restore();
    }
}

}  // namespace

double shownScale(const ReportObject& o)
{
    if (o.kind != ObjectKind::Text || o.text.isEmpty())
        return 1;
    QPaintDevice* device = measuringDevice();
    const QRectF inner = innerOf(o);
    const QFont f = fittingFont(o, o.text, inner, device);
    if (!fitsIn(f, device, inner, flagsOf(o), o.text))
        return 0;
    return double(f.pixelSize()) / fontOf(o).pixelSize();
}

bool showsWhole(const ReportObject& o) { return shownScale(o) > 0; }

void renderPage(QPainter& p, const PreparedReport& r, int page, double dpiX, double dpiY)
{
    if (page < 0 || page >= r.pages.size())
        return;
    renderPage(p, r.pages[page], dpiX, dpiY);
}

void renderPage(QPainter& p, const PreparedPage& pg, double dpiX, double dpiY)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.scale(dpiX / 25.4 / kUnit, dpiY / 25.4 / kUnit);
    for (const ReportObject& o : pg.items) {
        switch (o.kind) {
        case ObjectKind::Text:
            drawText(p, o);
            break;
        case ObjectKind::Line: {
            p.save();
            p.setPen(QPen(o.color, o.lineWidth * kUnit));
            p.drawLine(QPointF(o.left * kUnit, o.top * kUnit),
                       QPointF((o.left + o.width) * kUnit, (o.top + o.height) * kUnit));
            p.restore();
            break;
        }
        case ObjectKind::Picture: {
            QImage img;
            if (!o.imageData.isEmpty() && img.loadFromData(o.imageData)) {
                QRectF target = rectOf(o);
                if (o.keepAspect) {
                    const QSizeF s = QSizeF(img.size()).scaled(target.size(), Qt::KeepAspectRatio);
                    target = QRectF(target.topLeft() + QPointF((target.width() - s.width()) / 2,
                                                               (target.height() - s.height()) / 2), s);
                }
                p.drawImage(target, img);
            }
            break;
        }
        case ObjectKind::Barcode:
            drawBarcode(p, rectOf(o), o.barcodeType, o.text.trimmed(), o.showText,
                        o.fontSize * 254.0 / 72.0, o.fontFamily);
            break;
        }
    }
    p.restore();
}

QVector<QStringList> tableOf(const PreparedPage& page, const QList<int>& textColumns, QVector<QStringList>* formats)
{
    QHash<int, int> colOf;
    for (int l : textColumns)
        colOf.insert(l, colOf.size());
    QMap<int, QStringList> byTop, formatByTop;
    for (const ReportObject& o : page.items) {
        if (o.kind != ObjectKind::Text || o.ofPage)
            continue;
        const auto col = colOf.constFind(qRound(o.left * 2));
        if (col == colOf.constEnd())
            continue;   // not a text the report places
        QStringList& row = byTop[qRound(o.top * 2)];
        QStringList& rowFormats = formatByTop[qRound(o.top * 2)];
        while (row.size() < colOf.size()) {
            row << QString();
            rowFormats << QString();
        }
        QString& cell = row[*col];
        rowFormats[*col] = cell.isEmpty() ? o.format : QString();
        cell = cell.isEmpty() ? o.text : cell + u' ' + o.text;
    }
    QVector<QStringList> rows;
    for (auto it = byTop.begin(); it != byTop.end(); ++it) {
        bool any = false;
        for (const QString& s : it.value())
            any = any || !s.trimmed().isEmpty();
        if (any) {
            rows << it.value();
            if (formats)
                *formats << formatByTop.value(it.key());
        }
    }
    return rows;
}

}  // namespace report
