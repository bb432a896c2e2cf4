#include "platform/db/dataset.h"

#include "platform/os/heap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <limits>
#include <sqlite3.h>

namespace db {

// ---------------------------------------------------------------- Field

QString Field::name() const { return m_ds->m_columns.value(m_index).name; }

QVariant Field::value() const
{
    if (m_index < 0)
        return {};
    if (m_ds->m_state == Dataset::State::Edit || m_ds->m_state == Dataset::State::Insert)
        return m_ds->m_editRow.value(m_index);
    const int r = m_ds->currentRawRow();
    const QVector<QVariant>* row = r < 0 ? nullptr : m_ds->rowAt(r);
    return row ? row->value(m_index) : QVariant();
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const { return valueText(value(), m_ds->m_columns.value(m_index).declType); }

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? qint64(std::llround(d)) : 0;
    }
    return v.toLongLong();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v.toString().toDouble() != 0;
    return v.toDouble() != 0;
}

void Field::setValue(const QVariant& v) { m_ds->setField(m_index, v); }

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(Connection* conn, const QString& name, QObject* parent)
    : QObject(parent), m_conn(conn), m_name(name)
{
}

namespace {
void dropJob(std::shared_ptr<ReaderJob>& job);
// The child of a list that stands for requestTotals() waiting for the first
// page on its way (whenFirstPageIn's context): one at a time, gone when the
// list is opened again or its totals are no longer wanted.
constexpr char kTotalsAfterPage[] = "jxc_totalsAfterPage";
QObject* totalsAfterPage(const QObject* list)
{
    return list->findChild<QObject*>(QLatin1String(kTotalsAfterPage), Qt::FindDirectChildrenOnly);
}
int g_pageSize = 200;
int g_windowRows = 5000;
constexpr int kMarkEvery = 256;
// the longest list of a shared book whose marks are taken in one pass on
// the window's thread when a far row is read there (a pass of a few tens
// of ms)
constexpr qint64 kMarksHereUpTo = 50000;

// The marks of a list worked out from each value of its first order
// term with how many rows have it: the mark of a row is that value with
// the place before the value's first row (-1), and how many rows on from
// there the mark's row is.
struct CountedMarks {
    qint64 seen = 0;                    // rows of the values before
    qint64 next = kMarkEvery - 1;       // the row of the next mark
    template <class Out>
    void add(const QVector<QVariant>& valueAndCount, Out&& out)
    {
        const qint64 n = valueAndCount.value(1).toLongLong();
        for (; next < seen + n; next += kMarkEvery)
            out(QVector<QVariant>{valueAndCount.value(0), qint64(-1), next + 1 - seen});
        seen += std::max<qint64>(n, 0);
    }
};

QString quotedName(const QString& name) { return '"' + QString(name).replace('"', QLatin1String("\"\"")) + '"'; }

// What the book is as the connection sees it: other connections' commits
// change the first, its own writes the second.
std::array<qint64, 2> versionOf(Connection& c)
{
    return {c.queryNative(QStringLiteral("pragma data_version")).rows.value(0).value(0).toLongLong(),
            qint64(sqlite3_total_changes64(c.handle()))};
}

// A piece of a walk over every row: at most this many rows, and it ends
// at the first row after kPieceMs (the rows a piece is counted off past
// are not timed; it reads at least one row)
int g_pieceRows = 20000;
constexpr qint64 kPieceMs = 40;

// A single select that SQLite can wrap as a sub-query.
bool pageable(const QString& native)
{
    const QString head = native.trimmed().left(8).toLower();
    return head.startsWith(QLatin1String("select")) || head.startsWith(QLatin1String("with"));
}

QString withoutSemicolon(QString s)
{
    s = s.trimmed();
    while (s.endsWith(';'))
        s.chop(1);
    return s;
}

bool wordAt(const QString& sql, qsizetype i, QLatin1String w)
{
    const qsizetype end = i + w.size();
    return (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_')) && end <= sql.size() &&
           QStringView(sql).mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0 &&
           (end == sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == u'_'));
}

// Where the statement's final ORDER BY starts (outside brackets and
// quotes), -1 when it has none or a LIMIT follows it.
qsizetype finalOrderAt(const QString& sql)
{
    qsizetype order = -1;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            if (end < 0)
                return -1;
            i = end;   // a doubled quote reads as two quoted parts
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && wordAt(sql, i, QLatin1String("order"))) {
            qsizetype j = i + 5;
            while (j < sql.size() && sql[j].isSpace())
                ++j;
            if (wordAt(sql, j, QLatin1String("by")))
                order = i;
        } else if (depth == 0 && order >= 0 && wordAt(sql, i, QLatin1String("limit"))) {
            return -1;
        }
    }
    return order;
}

// The statement without its final ORDER BY, which a count or a total does
// not need: through an index the order walks the whole table in random
// order, without one it sorts every row in memory. Kept when a LIMIT
// follows (the order then decides which rows count), and when it is the
// rows' id: the table's own order costs nothing, and without it SQLite
// would rather walk a date index over every row of a period of all time.
QString withoutFinalOrder(const QString& sql)
{
    static const QRegularExpression byId(QStringLiteral("^\\s*(\\w+\\.)?id(\\s+(asc|desc))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const qsizetype order = finalOrderAt(sql);
    if (order < 0)
        return sql;
    const qsizetype by = sql.indexOf(QLatin1String("by"), order + 5, Qt::CaseInsensitive);
    return byId.match(sql.mid(by + 2)).hasMatch() ? sql : sql.left(order);
}

// The terms of an ORDER BY clause, split at its top-level commas.
QStringList orderTerms(const QString& clause)
{
    QStringList terms;
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < clause.size(); ++i) {
        const QChar c = clause[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const qsizetype end = clause.indexOf(c == u'[' ? QChar(u']') : c, i + 1);
            if (end < 0)
                return {};
            i = end;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            terms << clause.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    terms << clause.mid(from).trimmed();
    return terms;
}
}  // namespace

void Dataset::setDefaultPageSize(int rows) { g_pageSize = std::max(1, rows); }
int Dataset::defaultPageSize() { return g_pageSize; }
void Dataset::setWindowRows(int rows) { g_windowRows = std::max(1, rows); }
int Dataset::windowRows() { return g_windowRows; }

void Dataset::setSql(const QString& sql)
{
    close();
    m_sql = sql;
    m_baseTable.clear();
    // a sort or filter named the old statement's columns
    m_sortField.clear();
    m_sortDesc = false;
    m_sqlFilter.clear();
    m_sqlFilterValues.clear();
    m_totalsSource.clear();
    m_totalsSourceFields.clear();
    m_totalsCountField.clear();
    m_marksCountSource.clear();
    m_reversedSource.clear();
}

void Dataset::setMarksSql(const QString& sql) { m_marksCountSource = sql; }

void Dataset::setReversedSql(const QString& sql) { m_reversedSource = sql; }

void Dataset::setTotalsSql(const QString& sql, const QStringList& fields, const QString& countField)
{
    m_totalsSource = sql;
    m_totalsSourceFields = fields;
    m_totalsCountField = countField;
}

void Dataset::reset()
{
    m_columns.clear();
    m_rows = {};
    m_visible = {};
    m_base = 0;
    m_known = 0;
    m_pos = 0;
    m_bof = true;
    m_count = -1;
    m_order.clear();
    m_keyed = false;
    m_reversedSql.clear();
    m_reversedGiven = false;
    dropMarks();
    m_marksFailed = false;
    m_marksRetaken = 0;
    m_sums.clear();
    m_askedFields.clear();
    dropTotalsJob();
    m_tail = {};
    m_tailFrom = 0;
    m_tailRetaken = false;
    dropJob(m_tailJob);
    m_keptPos = -1;
    m_keptRow = {};
    m_span = -1;
    dropJob(m_pageJob);
    dropJob(m_rowsJob);
    m_rowsFailures = 0;
    ++m_generation;
    if (!m_renewing) {
        ++m_listGeneration;
        m_pageWaiters.clear();
        delete totalsAfterPage(this);
    }
}

QString Dataset::wrappedSql(bool ordered) const
{
    QString s = QStringLiteral("select * from (") + (ordered ? m_pageSql : withoutFinalOrder(m_pageSql)) +
                QStringLiteral("\n)");
    if (!m_sqlFilter.isEmpty())
        s += QStringLiteral(" where ") + m_sqlFilter;
    if (ordered && !m_sortField.isEmpty())
        s += QStringLiteral(" order by ") + quotedColumn(m_sortField) + (m_sortDesc ? QStringLiteral(" desc") : QString());
    return s;
}

QString Dataset::selectSql(bool reversed, const QString& key) const
{
    QString s = QStringLiteral("select * from (") +
                (reversed && m_sortField.isEmpty() ? m_reversedSql : m_pageSql) + QStringLiteral("\n)");
    QStringList where;
    if (!m_sqlFilter.isEmpty())
        where << m_sqlFilter;
    if (!key.isEmpty())
        where << key;
    if (!where.isEmpty())
        s += QStringLiteral(" where (") + where.join(QStringLiteral(") and (")) + ')';
    if (!m_sortField.isEmpty())
        s += QStringLiteral(" order by ") + quotedColumn(m_sortField) +
             (m_sortDesc != reversed ? QStringLiteral(" desc") : QString());
    return s + QStringLiteral(" limit :jxc_page_limit offset :jxc_page_offset");
}

void Dataset::takeOrder()
{
    m_order.clear();
    m_keyed = false;
    m_reversedSql.clear();
    m_reversedGiven = false;
    if (!m_sortField.isEmpty()) {
        m_order.push_back({fieldIndex(m_sortField), m_sortDesc});
    } else {
        const qsizetype at = finalOrderAt(m_pageSql);
        if (at < 0) {
            // no order of its own: read from its start only, or from the
            // end by the caller's statement of the rows turned round
            if (!m_reversedSource.isEmpty()) {
                const QStringList own = m_conn->translate(m_reversedSource);
                if (own.size() == 1 && pageable(own[0])) {
                    m_reversedSql = withoutSemicolon(own[0]);
                    m_reversedGiven = true;
                }
            }
            return;
        }
        const qsizetype by = m_pageSql.indexOf(QLatin1String("by"), at + 5, Qt::CaseInsensitive);
        static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression plain(QStringLiteral("^(?:[\"`\\[]?\\w+[\"`\\]]?\\.)?[\"`\\[]?(\\w+)[\"`\\]]?$"));
        QStringList flipped;
        for (const QString& term : orderTerms(m_pageSql.mid(by + 2))) {
            QString base = term;
            bool desc = false;
            const auto d = direction.match(term);
            if (d.hasMatch()) {
                desc = d.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
                base = term.left(d.capturedStart()).trimmed();
            }
            // a collation or a place for NULLs would not simply turn round
            if (base.isEmpty() || base.contains(QLatin1String("collate"), Qt::CaseInsensitive) ||
                base.contains(QLatin1String("nulls"), Qt::CaseInsensitive))
                return;
            flipped << base + (desc ? QStringLiteral(" asc") : QStringLiteral(" desc"));
            int column = -1;
            bool ordinal = false;
            const int n = base.toInt(&ordinal);
            if (ordinal) {
                column = n >= 1 && n <= m_columns.size() ? n - 1 : -1;
            } else if (const auto m = plain.match(base); m.hasMatch()) {
                // the result's one column of that name
                for (int c = 0; c < m_columns.size(); ++c)
                    if (m_columns[c].name.compare(m.captured(1), Qt::CaseInsensitive) == 0) {
                        if (column >= 0) {
                            column = -1;
                            break;
                        }
                        column = c;
                    }
            }
            m_order.push_back({column, desc});
        }
        m_reversedSql = m_pageSql.left(at) + QStringLiteral("order by ") + flipped.join(',');
    }
    // rows follow each other by the values of the order's columns when
    // the order goes down to the rows' id: no two rows share them
    bool byId = false;
    for (const OrderTerm& t : std::as_const(m_order)) {
        if (t.column < 0)
            return;
        byId = byId || m_columns[t.column].name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
    }
    m_keyed = byId;
}

// The rows after (or before) the given one in the statement's order, as a
// condition over the result's columns: a page next to those held is read
// from that row on, not counted off from the start.
Dataset::PageKey Dataset::pageKey(const QVector<QVariant>& row, bool after) const
{
    return keyOf(shapeOf(m_order, m_columns), orderValues(m_order, row), after);
}

Dataset::OrderShape Dataset::shapeOf(const QVector<OrderTerm>& order, const QVector<Column>& columns)
{
    OrderShape shape;
    for (const OrderTerm& t : order) {
        shape.quoted << quotedName(columns[t.column].name);
        shape.descending << t.descending;
    }
    shape.idAlone = order.size() == 1 &&
                    columns[order[0].column].name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
    return shape;
}

QVector<QVariant> Dataset::orderValues(const QVector<OrderTerm>& order, const QVector<QVariant>& row)
{
    QVector<QVariant> values;
    values.reserve(order.size());
    for (const OrderTerm& t : order)
        values << row.value(t.column);
    return values;
}

Dataset::PageKey Dataset::keyOf(const OrderShape& shape, const QVector<QVariant>& values, bool after)
{
    PageKey key;
    QStringList any;
    QStringList equal;
    QVariantList equalValues;
    for (qsizetype i = 0; i < shape.quoted.size(); ++i) {
        const QVariant v = values.value(i);
        if (v.isNull() || !v.isValid())
            return {};
        const QString& c = shape.quoted[i];
        // NULLs come first in an ascending order
        const bool greater = after != shape.descending[i];
        const QString beyond = greater ? c + QStringLiteral(">?") : '(' + c + QStringLiteral("<? or ") + c +
                                                                       QStringLiteral(" is null)");
        QStringList conj = equal;
        conj << beyond;
        any << conj.join(QStringLiteral(" and "));
        key.values += equalValues;
        key.values << v;
        equal << c + QStringLiteral("=?");
        equalValues << v;
    }
    key.condition = '(' + any.join(QStringLiteral(") or (")) + ')';
    // the first term's own bound as well: the terms after it name other
    // tables (a summary's place among its goods' groups), so the or above
    // is checked only once a row is made whole, and each row before the
    // page (each goods' groups) would be worked out first
    if (shape.quoted.size() > 1) {
        const QString& c = shape.quoted[0];
        const bool greater = after != shape.descending[0];
        key.condition = (greater ? c + QStringLiteral(">=? and (")
                                 : '(' + c + QStringLiteral("<=? or ") + c + QStringLiteral(" is null) and (")) +
                        key.condition + ')';
        key.values.prepend(values.value(0));
    }
    // ordered by the id alone: the same bound for a walk of the ids in the
    // statement itself
    if (shape.idAlone) {
        const QVariant& v = values.value(0);
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            if (after != shape.descending[0])
                key.idFrom = v.toLongLong() + 1;
            else
                key.idTo = v.toLongLong() - 1;
        }
    }
    return key;
}

Params Dataset::pageParams(qint64 limit, qint64 offset, const PageKey& key) const
{
    return paramsOf(m_params, m_sqlFilterValues, limit, offset, key);
}

Params Dataset::paramsOf(Params p, const QVariantList& filterValues, qint64 limit, qint64 offset, const PageKey& key)
{
    p.named.insert(QStringLiteral("jxc_page_limit"), limit);
    p.named.insert(QStringLiteral("jxc_page_offset"), offset);
    // the filter's values follow the statement's own positional ones, a
    // key's come last
    p.positional += filterValues;
    return withKey(std::move(p), key);
}

Params Dataset::withKey(Params p, const PageKey& key)
{
    // always bound, NULL without a key: an unbound name would take a
    // positional value
    p.named.insert(QStringLiteral("jxc_id_from"), key.idFrom);
    p.named.insert(QStringLiteral("jxc_id_to"), key.idTo);
    p.positional += key.values;
    return p;
}

QVector<QVector<QVariant>> Dataset::readRows(const QString& sql, const Params& params, bool reversed)
{
    QVector<QVector<QVariant>> rows;
    QVector<Column> cols;
    const bool first = m_columns.isEmpty();
    m_conn->eachRowNative(sql, params, first ? &cols : nullptr, [&rows](const QVector<QVariant>& row) {
        rows.push_back(row);
        return true;
    });
    if (first)
        m_columns = std::move(cols);
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

Dataset::RowsRead Dataset::planRead(qint64 start, int rows, bool takeMarksHere)
{
    RowsRead r;
    r.start = start;
    r.rows = rows = std::max(1, rows);
    const qint64 end = m_base + m_rows.size();
    r.next = !m_rows.isEmpty() && start == end;
    const PageKey after = r.next && m_keyed ? pageKey(m_rows.last(), true) : PageKey();
    // only an order down to the id turns round exactly: rows that tie
    // would come back in another order and a page edge could repeat or
    // skip one of them
    const bool reversible = m_keyed || m_reversedGiven;
    // far from what is held and from both ends: after the nearest mark
    PageKey afterMark;
    qint64 mark = -1;
    if (after.condition.isEmpty() && !r.next && m_keyed && farFromEnds(start)) {
        forgetStaleMarks();
        // marks on their way from a reader and not here yet: this one page
        // is counted off from the nearer end rather than waiting for them
        // a pass over a long list of a shared book here held the book and
        // the window for minutes (a preview's pages, read again after each
        // commit elsewhere, one pass after another at a million rows): its
        // marks are taken on a reader and this page counted off meanwhile
        if (takeMarksHere && m_marks.isEmpty() && !m_marksJob) {
            if (readsElsewhere() && (m_count < 0 || m_count > kMarksHereUpTo))
                requestMarks(start);
            else
                takeMarks();
        }
        mark = start / kMarkEvery - 1;
        if (mark >= 0 && mark < m_marks.size())
            afterMark = pageKey(markRow(mark), true);
    }
    if (!afterMark.condition.isEmpty()) {
        r.sql = selectSql(false, afterMark.condition);
        r.params = pageParams(rows, start - (mark + 1) * kMarkEvery + markSkip(mark), afterMark);
    } else if (!after.condition.isEmpty()) {
        r.sql = selectSql(false, after.condition);
        r.params = pageParams(rows, 0, after);
    } else if (reversible && m_count >= 0 && m_count - start < start) {
        // nearer the end: counted off from there, in the opposite order
        const qint64 last = std::min(m_count, start + rows);
        r.sql = selectSql(true);
        r.params = pageParams(last - start, m_count - last);
        r.rows = int(last - start);
        r.reversed = true;
        r.forward = false;
    } else {
        r.sql = selectSql(false);
        r.params = pageParams(rows, start);
    }
    return r;
}

int Dataset::readAt(qint64 start, int rows)
{
    const RowsRead r = planRead(start, rows);
    return putRows(start, r.rows, readRows(r.sql, r.params, r.reversed), r.next, r.forward);
}

int Dataset::putRows(qint64 start, int rows, QVector<QVector<QVariant>> got, bool next, bool forward)
{
    const int n = got.size();
    if (next) {
        m_rows += got;
    } else {
        m_rows = std::move(got);
        m_base = start;
    }
    // a read past rows known to be there that finds none leaves the end
    // somewhere between
    const bool endFound = forward && n < rows && (n > 0 || start <= m_known);
    m_known = std::max(m_known, start + n);
    if (endFound) {
        // the end: fewer rows than a count said means others were deleted,
        // and rows read ahead of the count from the end are rows already read
        const bool fewer = m_count > start + n || !m_tail.isEmpty();
        m_tail = {};
        m_count = m_known = start + n;
        if (fewer || m_span > m_count) {
            m_pos = int(std::min<qint64>(m_pos, m_count));
            ++m_generation;
            QMetaObject::invokeMethod(this, &Dataset::changed, Qt::QueuedConnection);
        }
        // a list read again that ends before the count came: its current row by its id now
        placeKeptOnce();
        // the whole list held counts and sums itself: a count on its way
        // (the list's statement once more, beside this read) is not
        // waited for
        if (held() && m_totalsJob) {
            dropTotalsJob();
            QMetaObject::invokeMethod(this, &Dataset::totalsReady, Qt::QueuedConnection);
        }
    }
    return n;
}

bool Dataset::farFromEnds(qint64 start) const
{
    const qint64 fromEnd = m_count >= 0 ? m_count - start : start;
    return std::min(start, fromEnd) > farReach();
}

// one pass over the order's columns only, after a key's row where given
QString Dataset::marksSql(const QString& key) const
{
    QStringList cols;
    for (const OrderTerm& t : std::as_const(m_order))
        cols << quotedColumn(m_columns[t.column].name);
    return QStringLiteral("select ") + cols.join(',') + QStringLiteral(" from (") + selectSql(false, key) + ')';
}

qint64 Dataset::marksWanted(qint64 upTo) const
{
    return upTo < 0 ? -1 : (upTo + std::max(g_windowRows, kMarkEvery)) / kMarkEvery + 1;
}

QVector<QVariant> Dataset::markRow(qint64 mark) const
{
    QVector<QVariant> row(m_columns.size());
    for (int i = 0; i < m_order.size(); ++i)
        row[m_order[i].column] = m_marks[mark].value(i);
    return row;
}

qint64 Dataset::markSkip(qint64 mark) const
{
    return m_marks[mark].size() > m_order.size() ? m_marks[mark].value(m_order.size()).toLongLong() : 0;
}

QString Dataset::countedMarksSql() const
{
    const bool fits = m_order.size() == 2 && !m_order[1].descending && m_sqlFilter.isEmpty() && m_sortField.isEmpty();
    return fits ? m_marksCountPageSql : QString();
}

void Dataset::takeMarks()
{
    dropMarks();
    m_marksSeen = bookVersion();
    qint64 n = 0;
    const QString counted = countedMarksSql();
    CountedMarks marks;
    m_conn->eachRowNative(counted.isEmpty() ? marksSql() : counted, pageParams(-1, 0), nullptr,
                          [&](const QVector<QVariant>& row) {
        if (!counted.isEmpty())
            marks.add(row, [this](QVector<QVariant> m) { m_marks.push_back(std::move(m)); });
        else if (++n % kMarkEvery == 0)
            m_marks.push_back(row);
        return true;
    });
    m_marks.squeeze();
    m_marksWhole = true;
}

std::array<qint64, 2> Dataset::bookVersion() const { return versionOf(*m_conn); }

void Dataset::forgetStaleMarks()
{
    if (!m_placesKept && (!m_marks.isEmpty() || m_marksJob) && bookVersion() != m_marksSeen)
        dropMarks();
}

int Dataset::readStep() const
{
    // reading on in one direction, pages grow to half the window
    return std::clamp(int(m_rows.size()), g_pageSize, std::max(g_pageSize, g_windowRows / 2));
}

bool Dataset::ready(int raw)
{
    if (m_pageJob)
        return false;   // painted once the first page is in
    if (isHeld(raw))
        return true;
    if (!m_tail.isEmpty() && raw >= m_known)
        return false;   // between the rows read from either end: painted when counted
    // far into the rows a list read again spans: painted once its count is
    // in and they are read after a mark or from the nearer end, not
    // counted off from the start here
    if (spanAhead() && raw >= m_known && farFromEnds(raw - raw % g_pageSize) && readsElsewhere())
        return false;
    if (m_pageSql.isEmpty() || m_state == State::Inactive || !readsElsewhere())
        return rowAt(raw) != nullptr;
    const qint64 start = raw - raw % g_pageSize;
    const qint64 end = m_base + m_rows.size();
    const bool nextToHeld = !m_rows.isEmpty() && ((raw >= end && raw < end + readStep()) ||
                                                  (raw < m_base && raw >= m_base - readStep()));
    // among the first pages, or next to the rows held where the page is
    // read after a row's key or turned round from the near end: a short
    // read here (counted off from the start, a page near the end of a
    // million rows held the window for seconds)
    const bool fromEnd = (m_keyed || m_reversedGiven) && m_count >= 0 && !farFromEnds(start);
    if (start <= farReach() || (nextToHeld && (m_keyed || fromEnd)))
        return rowAt(raw) != nullptr;
    // a page on its way from a reader
    if (m_rowsJob && start >= m_rowsRead.start && start < m_rowsRead.start + m_rowsRead.rows)
        return false;
    if (rowsFailed())
        return rowAt(raw) != nullptr;
    // every cell of a row still to come asks: the book is looked at again
    // when the marks come in
    const bool byMarks = m_keyed && !m_marksFailed && farFromEnds(start);
    if (byMarks && m_awaited >= 0 && m_marksJob && start / kMarkEvery - 1 >= m_marks.size()) {
        m_awaited = start;
        return false;
    }
    // marks or a page of a book the list is no longer of would only be dropped
    if (bookChanged()) {
        renew(true);
        return isHeld(raw);
    }
    if (byMarks) {
        const bool taking = m_marksJob != nullptr;
        forgetStaleMarks();
        if (taking && !m_marksJob)
            ++m_marksRetaken;
        if (m_marksWhole || start / kMarkEvery - 1 < m_marks.size()) {
            m_marksRetaken = 0;
        } else {
            requestMarks(start);
            // a book written to faster than a pass goes: the place is read from
            // its nearer end here, while the marks are taken once more
            if (!m_marksJob || m_marksRetaken > 1)
                return rowAt(raw) != nullptr;
            m_awaited = start;
            return false;
        }
    }
    // far from the rows held: the page is read on a reader (after a mark,
    // from the nearer end, or counted off from the start), painted when it
    // comes; here it could hold the window for seconds
    readFarPage(start);
    return false;
}

qint64 Dataset::farReach()
{
    return 4 * qint64(std::max(g_windowRows, kMarkEvery));
}

int Dataset::readBefore(int rows)
{
    rows = int(std::min<qint64>(rows, m_base));
    if (rows <= 0 || m_rows.isEmpty())
        return 0;
    QVector<QVector<QVariant>> got;
    const PageKey before = m_keyed ? pageKey(m_rows.first(), false) : PageKey();
    const bool reversible = m_keyed || m_reversedGiven;
    if (!before.condition.isEmpty())
        got = readRows(selectSql(true, before.condition), pageParams(rows, 0, before), true);
    else if (reversible && m_count >= 0 && m_count - m_base < m_base)
        got = readRows(selectSql(true), pageParams(rows, m_count - m_base), true);
    else
        got = readRows(selectSql(false), pageParams(rows, m_base - rows), false);
    m_base -= got.size();
    got += m_rows;
    m_rows = std::move(got);
    return rows;
}

bool Dataset::bringIn(int raw)
{
    if (bookChanged()) {
        renew(true);
        if (raw >= knownRows() && m_count < 0) {
            // read past the rows read again (a grid painting a far row
            // asks ready() first): counted here, the count on its way had
            const bool awaited = m_totalsJob != nullptr;
            computeTotals();
            if (awaited) {
                dropTotalsJob();
                QMetaObject::invokeMethod(this, &Dataset::totalsReady, Qt::QueuedConnection);
            }
        }
        if (!isHeld(raw) && raw >= knownRows())
            return false;   // not there in the list as it is now
    }
    if (raw < 0 || m_pageSql.isEmpty() || !m_conn || m_state == State::Inactive || (m_count >= 0 && raw >= m_count))
        return false;
    if (isHeld(raw))
        return raw >= m_base && raw < m_base + m_rows.size();
    const qint64 end = m_base + m_rows.size();
    const int step = readStep();
    if (!m_rows.isEmpty() && raw >= end && raw < end + step)
        readAt(end, std::max<qint64>(step, raw - end + 1));
    else if (!m_rows.isEmpty() && raw < m_base && raw >= m_base - step)
        readBefore(int(std::max<qint64>(step, m_base - raw)));
    else
        readAt(raw - raw % g_pageSize, g_pageSize);
    trimAround(raw);
    return raw >= m_base && raw < m_base + m_rows.size();
}

void Dataset::trimAround(int raw)
{
    const int over = int(m_rows.size()) - g_windowRows;
    if (over <= 0 || m_filter)
        return;
    if (raw - m_base >= m_base + m_rows.size() - raw) {
        const int drop = int(std::min<qint64>(over, std::max<qint64>(0, raw - m_base)));
        m_rows.remove(0, drop);
        m_base += drop;
    }
    if (m_rows.size() > g_windowRows)
        m_rows.resize(g_windowRows);
    m_rows.squeeze();
}

const QVector<QVariant>* Dataset::rowAt(int raw) const
{
    takeFirstPage();
    if (raw >= m_base && raw < m_base + m_rows.size())
        return &m_rows[raw - m_base];
    if (!m_tail.isEmpty() && raw >= m_tailFrom && raw < m_tailFrom + m_tail.size())
        return &m_tail[raw - m_tailFrom];
    // past the rows read from the start: where that is, only the count says
    if (!m_tail.isEmpty() && raw >= m_known)
        settleLastRows();
    return const_cast<Dataset*>(this)->bringIn(raw) ? &m_rows[raw - m_base] : nullptr;
}

QVector<QVariant>* Dataset::rowAt(int raw)
{
    return const_cast<QVector<QVariant>*>(std::as_const(*this).rowAt(raw));
}

int Dataset::knownRows() const
{
    if (m_state == State::Inactive || m_pageJob)
        return 0;
    if (m_filter)
        return int(m_visible.size());
    if (!m_tail.isEmpty())
        return int(m_tailFrom + m_tail.size());
    return int(m_count >= 0 ? m_count : std::max(m_known, m_span));
}

bool Dataset::readLastRows(int waitMs)
{
    takeFirstPage();
    if (bookChanged())
        renew(false);
    if (!m_tail.isEmpty())
        return true;
    if (!lastRowsReadable())
        return false;
    const QVector<QVariant> headLast = *rowAt(int(m_known) - 1);
    std::array<qint64, 2> seen{};
    QVector<QVector<QVariant>> got;
    if (!lastPage(waitMs, &got, &seen))
        return false;
    // the last row read from the start among them: the list ends within them
    qsizetype at = -1;
    for (qsizetype i = got.size(); i-- > 0;)
        if (got[i] == headLast) {
            at = i;
            break;
        }
    if (got.size() < g_pageSize || (at >= 0 && m_keyed)) {
        // the whole list, or its rows after those read from the start: its
        // count is known ("at" names one row only where the order is keyed)
        m_count = m_known = got.size() < g_pageSize ? got.size() : m_known + (got.size() - at - 1);
        m_base = m_count - got.size();
        m_rows = std::move(got);
        QMetaObject::invokeMethod(this, &Dataset::rowsFetched, Qt::QueuedConnection);
        return true;
    }
    if (at >= 0)
        return false;   // rows that may repeat: where the list ends, only the count says
    m_tail = std::move(got);
    // a gap of at least a window of rows: a list read ahead at its end is a
    // long one, and no row read from the start looks next to the last rows
    m_tailFrom = m_known + std::max<qint64>(g_windowRows, m_known);
    // a list read again after a commit elsewhere: where its old count put
    // its end, so that the count moves them by the rows committed only
    m_tailFrom = std::max<qint64>(m_tailFrom, m_span - m_tail.size());
    m_tailSeen = seen;
    return true;
}

void Dataset::placeLastRows(qint64 count) const
{
    if (m_tail.isEmpty())
        return;
    auto* self = const_cast<Dataset*>(this);
    const qint64 size = m_tail.size();
    const qint64 at = count - size;
    // read in the book the count is of: they stand at its end; else they are
    // read again there
    const bool same = at >= m_known && lastRowsCounted();
    const qint64 by = at - m_tailFrom;
    if (m_pos >= m_tailFrom) {
        self->m_pos = int(std::clamp<qint64>(m_pos + by, 0, std::max<qint64>(count - 1, 0)));
        if (same) {
            self->m_rows = std::move(m_tail);
            self->m_base = at;
        } else {
            self->m_rows = {};
            self->m_base = 0;
        }
    }
    m_moved = {m_generation, m_generation + 1, {m_known, m_tailFrom, by}};
    m_tail = {};
    m_tailFrom = 0;
    ++self->m_generation;
    QMetaObject::invokeMethod(self, &Dataset::changed, Qt::QueuedConnection);
}

bool Dataset::lastRowsCounted() const
{
    return m_tailSeen == m_countSeen && m_countSeen == bookVersion();
}

bool Dataset::retakeLastRows()
{
    if (m_tail.isEmpty() || m_tailRetaken || lastRowsCounted())
        return false;
    // once: a book written to faster than a count goes has them read again
    // where the count puts them
    m_tailRetaken = true;
    const qint64 from = m_tailFrom;
    m_tail = {};
    if (!readLastRows() || !m_tail.isEmpty() || m_count < 0) {
        if (m_tail.isEmpty())
            m_pos = int(std::min<qint64>(m_pos, std::max(m_known - 1, qint64(0))));
        else if (m_tailFrom != from)
            m_pos = int(std::min<qint64>(m_tailFrom + m_tail.size() - 1, m_pos + m_tailFrom - from));
    } else {
        // shorter than a page now: counted by them
        m_pos = int(std::min<qint64>(m_pos, m_count - 1));
        ++m_generation;
    }
    requestTotals();
    QMetaObject::invokeMethod(this, &Dataset::changed, Qt::QueuedConnection);
    return true;
}

void Dataset::settleLastRows() const
{
    if (m_tail.isEmpty() && !spanAhead())
        return;
    auto* self = const_cast<Dataset*>(this);
    const bool awaited = m_totalsJob != nullptr;
    computeTotals();
    // the count on its way is had: whoever waits for it hears of it
    if (awaited) {
        self->dropTotalsJob();
        QMetaObject::invokeMethod(self, &Dataset::totalsReady, Qt::QueuedConnection);
    }
}

bool Dataset::rowsMoved(quint64 fromGeneration, MovedRows* moved) const
{
    if (m_moved.to != m_generation || m_moved.from != fromGeneration || m_moved.to == 0)
        return false;
    if (moved)
        *moved = m_moved.rows;
    return true;
}

void Dataset::readWhole()
{
    Result r = m_conn->query(m_sql, m_params);
    m_columns = std::move(r.columns);
    m_rows = std::move(r.rows);
    m_base = 0;
    m_count = m_known = m_rows.size();
    rebuildVisible();
}

void Dataset::open()
{
    if (!m_conn)
        throw DbError(QStringLiteral("数据集未连接数据库：") + m_name);
    openRows();
    m_countsRetaken = 0;
    m_pos = 0;
    m_bof = true;
    notify();
}

void Dataset::openRows()
{
    // taken before the first page: a commit between the two has the list
    // read again at its next page, never mixed. Taken before the rows held
    // go, too: a wait for another workstation's commit that the clerk gives
    // up leaves the list as it was.
    const std::array<qint64, 2> book = bookVersion();
    reset();
    m_book = book;
    translateSql();
    if (m_pageSql.isEmpty()) {
        readWhole();
    } else {
        try {
            readAt(0, g_pageSize);
            takeOrder();
        } catch (const DbError&) {
            // a statement SQLite will not take as a sub-query is read whole
            if (!m_sqlFilter.isEmpty() || !m_sortField.isEmpty())
                throw;
            reset();
            m_pageSql.clear();
            readWhole();
        }
    }
    m_state = State::Browse;
    if (m_filter) {
        fetchAll();
        rebuildVisible();
    }
    // read again while the first page was on its way: whoever waits for it
    // has it
    if (!m_pageWaiters.empty())
        runPageWaiters(false);
}

void Dataset::translateSql()
{
    const QStringList parts = m_conn->translate(m_sql);
    m_pageSql = parts.size() == 1 && pageable(parts[0]) ? withoutSemicolon(parts[0]) : QString();
    m_totalsPageSql.clear();
    if (!m_totalsSource.isEmpty() && !m_pageSql.isEmpty()) {
        const QStringList own = m_conn->translate(m_totalsSource);
        if (own.size() == 1 && pageable(own[0]))
            m_totalsPageSql = withoutFinalOrder(withoutSemicolon(own[0]));
    }
    m_marksCountPageSql.clear();
    if (!m_marksCountSource.isEmpty() && !m_pageSql.isEmpty()) {
        const QStringList own = m_conn->translate(m_marksCountSource);
        if (own.size() == 1 && pageable(own[0]))
            m_marksCountPageSql = withoutSemicolon(own[0]);
    }
}

void Dataset::followBook()
{
    takeFirstPage();
    if (bookChanged())
        renew(true);
}

bool Dataset::bookChanged() const
{
    if (m_renewing || m_placesKept || m_state != State::Browse || m_filter || m_pageSql.isEmpty() || !m_conn ||
        held())
        return false;
    return bookVersion() != m_book;
}

void Dataset::renew(bool count) const
{
    auto* self = const_cast<Dataset*>(this);
    m_renewing = true;
    // the current row as it is held: nothing is read from the old book now
    const int idCol = fieldIndex(QStringLiteral("id"));
    const qint64 known = knownRows();
    const qint64 pos = std::min<qint64>(m_pos, std::max<qint64>(known - 1, 0));
    const bool inTail = !m_tail.isEmpty() && pos >= m_tailFrom;
    const bool counted = m_count >= 0 || !m_tail.isEmpty();
    // a count on its way is dropped with the old book's rows: whoever waits
    // for it (a footer, a jump, a label) has the new book's
    const bool awaited = m_totalsJob != nullptr;
    QVector<QVariant> row;
    if (idCol >= 0 && known > 0 && isHeld(int(pos)))
        row = pos >= m_base && pos < m_base + m_rows.size() ? m_rows[pos - m_base] : m_tail[pos - m_tailFrom];
    const quint64 generation = m_generation;
    const qint64 tailFrom = m_tailFrom;
    // a field summed by code only is summed again
    const QStringList asked = m_askedFields;
    try {
        self->openRows();
    } catch (const DbError&) {
        m_renewing = false;
        throw;
    }
    m_askedFields = asked;
    // the rows it spanned are spanned until the count comes: the grid
    // stays where it was, a drag goes where it went, the rows painted are
    // read from the book as it is now
    if (m_count < 0 && known > m_known)
        m_span = known;
    if (inTail && self->readLastRows() && !m_tail.isEmpty()) {
        // Ctrl+End'd: the same place from the end among the new last rows
        self->m_pos = int(std::max<qint64>(knownRows() - (known - pos), m_tailFrom));
        // to the grid, the last rows moved as a count moves them: the rows
        // on screen and the selection go with them
        m_moved = {generation, m_generation, {tailFrom, tailFrom, m_tailFrom - tailFrom}};
        if (count || awaited)
            self->requestTotals();
    } else {
        placeKept(pos, std::move(row));
        // a list the grid spanned whole spans it again once counted
        if (awaited || (count && (counted || m_span > m_known)))
            self->requestTotals();
    }
    m_renewing = false;
    // the grids hear of it after the paint or read that noticed it
    QMetaObject::invokeMethod(self, &Dataset::changed, Qt::QueuedConnection);
}

void Dataset::keepOwnWrite(const std::array<qint64, 2>& before)
{
    // the dataset's own write, made in its rows too: they are still of one
    // book, unless another commit came meanwhile
    const std::array<qint64, 2> after = bookVersion();
    if (before == m_book && after[0] == before[0])
        m_book = after;
}

// row by value: the kept row it is often called with is cleared here
void Dataset::placeKept(qint64 pos, QVector<QVariant> row) const
{
    auto* self = const_cast<Dataset*>(this);
    m_keptPos = -1;
    m_keptRow = {};
    if (knownRows() == 0) {
        self->m_pos = 0;
        return;
    }
    self->m_pos = int(std::min<qint64>(pos, knownRows() - 1));
    const int idCol = fieldIndex(QStringLiteral("id"));
    if (idCol < 0 || !row.value(idCol).isValid())
        return;
    if (m_count < 0 && pos >= m_known) {
        // past the rows read again: at its place meanwhile, and found by
        // its id once the count (or the list's end) says where rows are
        m_keptPos = pos;
        m_keptRow = std::move(row);
        m_keptAt = m_pos;
        return;
    }
    if (const qint64 at = placeOf(m_pos, row, idCol); at >= 0)
        self->m_pos = int(at);
}

void Dataset::placeKeptOnce() const
{
    if (m_keptPos < 0)
        return;
    // the clerk went elsewhere meanwhile: he stays there
    if (m_pos != m_keptAt) {
        m_keptPos = -1;
        m_keptRow = {};
        return;
    }
    placeKept(m_keptPos, m_keptRow);
}

qint64 Dataset::placeOf(qint64 pos, const QVector<QVariant>& row, int idCol) const
{
    auto* self = const_cast<Dataset*>(this);
    const QVariant id = row.value(idCol);
    const auto nearest = [&] {
        qint64 best = -1;
        for (qint64 r = m_base; r < m_base + m_rows.size(); ++r)
            if (m_rows[r - m_base].value(idCol) == id && (best < 0 || std::abs(r - pos) < std::abs(best - pos)))
                best = r;
        return best;
    };
    if (!self->bringIn(int(pos)))
        return -1;
    if (const qint64 at = nearest(); at >= 0)
        return at;
    // a row committed or deleted before it moved it over a page's edge:
    // the pages either side, read on from the rows held
    const qint64 above = m_base - 1;
    if (self->bringIn(int(m_base + m_rows.size())))
        if (const qint64 at = nearest(); at >= 0)
            return at;
    if (above >= 0 && self->bringIn(int(above)))
        if (const qint64 at = nearest(); at >= 0)
            return at;
    // further: an order down to the id counts the rows before its key, as
    // the book has the row now: another workstation may have moved it (a
    // new date), and the key it had would find the row now in its old place
    if (!m_keyed || row.size() != m_columns.size())
        return -1;
    PageKey itself;
    itself.values << id;
    const QVector<QVector<QVariant>> now =
        m_conn->queryNative(selectSql(false, quotedColumn(m_columns[idCol].name) + QStringLiteral("=?")),
                            pageParams(1, 0, itself))
            .rows;
    if (now.isEmpty())
        return -1;
    const PageKey before = pageKey(now[0], false);
    if (before.condition.isEmpty())
        return -1;
    const qint64 at = m_conn->queryNative(QStringLiteral("select count(*) from (") +
                                              selectSql(false, before.condition) + ')',
                                          pageParams(-1, 0, before))
                          .rows.value(0)
                          .value(0)
                          .toLongLong();
    return self->bringIn(int(at)) && m_rows[at - m_base].value(idCol) == id ? at : -1;
}

bool Dataset::canFetchMore() const
{
    takeFirstPage();
    return m_count < 0 && m_state != State::Inactive;
}

void Dataset::fetchMore()
{
    takeFirstPage();
    if (bookChanged())
        renew(true);
    if (!canFetchMore() || !m_conn || m_pageSql.isEmpty())
        return;
    if (rowsAhead()) {
        // the rows after those read from the start stand before the last
        // rows read ahead, or within those a list read again spans:
        // counted, every row has its place
        settleLastRows();
        emit rowsFetched();
        return;
    }
    const int before = knownRows();
    const qint64 end = m_known;
    readAt(end, std::clamp(int(end), g_pageSize, std::max(g_pageSize, g_windowRows / 2)));
    trimAround(int(m_known) - 1);
    if (knownRows() != before)
        emit rowsFetched();
}

void Dataset::fetchAll()
{
    takeFirstPage();
    if (m_state == State::Inactive || held() || m_pageSql.isEmpty() || !m_conn)
        return;
    settleLastRows();
    const int before = knownRows();
    m_rows = readRows(selectSql(false), pageParams(-1, 0), false);
    m_base = 0;
    m_count = m_known = m_rows.size();
    rebuildVisible();
    if (knownRows() != before)
        emit rowsFetched();
}

void Dataset::fetchUntil(int position)
{
    takeFirstPage();
    // a walk on from the rows read from the start goes into the rows not
    // read: counted first, it goes on among the list's own places
    if (!m_tail.isEmpty() && position >= m_known && position < m_tailFrom)
        settleLastRows();
    while (canFetchMore() && position >= knownRows())
        fetchMore();
}

void Dataset::setPieceRows(int rows) { g_pieceRows = std::max(1, rows); }
int Dataset::pieceRows() { return g_pieceRows; }

namespace {
std::function<void()> g_betweenPieces;
}

std::function<void()> Dataset::setBetweenPiecesHook(std::function<void()> hook)
{
    return std::exchange(g_betweenPieces, std::move(hook));
}

Dataset::Pieces Dataset::pieces() const
{
    Pieces p;
    p.m_fromStart = selectSql(false);
    p.m_params = m_params;
    p.m_filterValues = m_sqlFilterValues;
    p.m_columns = m_columns;
    if (m_keyed) {
        p.m_order = m_order;
        // the key's condition is the same for any row whose order values
        // are there; a row with one NULL is gone on from by its place
        p.m_afterKey = selectSql(false, pageKey(QVector<QVariant>(m_columns.size(), qint64(0)), true).condition);
    }
    return p;
}

Dataset::Streamed Dataset::Pieces::read(Connection& c, const std::function<bool(const QVector<QVariant>&)>& f) const
{
    const int width = m_columns.size();
    const std::array<qint64, 2> book = versionOf(c);
    const OrderShape shape = shapeOf(m_order, m_columns);
    QVector<QVariant> last;
    qint64 done = 0;
    for (bool first = true;; first = false) {
        if (!first && g_betweenPieces)
            g_betweenPieces();
        if (!first && versionOf(c) != book)
            return Streamed::BookChanged;
        const PageKey key = first || m_order.isEmpty() ? PageKey() : keyOf(shape, orderValues(m_order, last), true);
        const bool keyed = !key.condition.isEmpty();
        int n = 0;
        bool stopped = false, cut = false;
        QElapsedTimer clock;
        c.eachRowNative(keyed ? m_afterKey : m_fromStart,
                        paramsOf(m_params, m_filterValues, -1, keyed ? 0 : done, key), nullptr,
                        [&](const QVector<QVariant>& row) {
            if (n++ == 0)
                clock.start();
            if (!f(row.size() == width ? row : row.mid(0, width))) {
                stopped = true;
                return false;
            }
            if (n < g_pieceRows && clock.elapsed() < kPieceMs)
                return true;
            last = row;
            cut = true;
            return false;
        });
        done += n;
        if (stopped)
            return Streamed::Stopped;
        if (!cut)
            return Streamed::Whole;
    }
}

Dataset::Streamed Dataset::forEachRow(const std::function<bool(const QVector<QVariant>&)>& f)
{
    if (m_state == State::Inactive)
        return Streamed::Whole;
    if (held()) {
        for (int p = 0; p < knownRows(); ++p)
            if (!f(m_rows[rawRow(p)]))
                return Streamed::Stopped;
        return Streamed::Whole;
    }
    // straight from SQLite, from the first row: rows held are only a window
    return pieces().read(*m_conn, f);
}

void Dataset::setSort(const QString& field, bool descending)
{
    if (m_pageSql.isEmpty() && m_state != State::Inactive)
        return;
    if (!field.isEmpty() && m_state != State::Inactive && fieldIndex(field) < 0)
        return;
    const QString sortField = std::exchange(m_sortField, field);
    const bool sortDesc = std::exchange(m_sortDesc, descending);
    // the list as it was (openRows), in its order
    reopenOrUndo([&] {
        m_sortField = sortField;
        m_sortDesc = sortDesc;
    });
}

void Dataset::setSqlFilter(const QString& condition, const QVariantList& values)
{
    const QString filter = std::exchange(m_sqlFilter, condition);
    const QVariantList filterValues = std::exchange(m_sqlFilterValues, condition.isEmpty() ? QVariantList() : values);
    // the list as it was (openRows), narrowed as it was
    reopenOrUndo([&] {
        m_sqlFilter = filter;
        m_sqlFilterValues = filterValues;
    });
}

void Dataset::reopenOrUndo(const std::function<void()>& undo)
{
    if (m_state == State::Inactive)
        return;
    try {
        reopen();
    } catch (const DbError&) {
        undo();
        throw;
    }
}

void Dataset::clearSqlFilter()
{
    if (m_sqlFilter.isEmpty())
        return;
    setSqlFilter({}, {});
}

void Dataset::addTotalFields(const QStringList& fields)
{
    for (const QString& f : fields)
        if (!m_totalFields.contains(f, Qt::CaseInsensitive))
            m_totalFields << f;
}

void Dataset::wantTotals(QObject* asker, const QStringList& fields)
{
    auto it = std::find_if(m_wanted.begin(), m_wanted.end(), [asker](const auto& w) { return w.first == asker; });
    if (fields.isEmpty()) {
        if (it != m_wanted.end())
            m_wanted.erase(it);
    } else if (it != m_wanted.end()) {
        it->second = fields;
    } else {
        m_wanted.emplace_back(asker, fields);
    }
    // askers gone since
    std::erase_if(m_wanted, [](const auto& w) { return w.first.isNull(); });
}

QStringList Dataset::totalFields() const
{
    QStringList all = m_totalFields;
    const auto add = [&all](const QStringList& fields) {
        for (const QString& f : fields)
            if (!all.contains(f, Qt::CaseInsensitive))
                all << f;
    };
    for (const auto& [asker, fields] : m_wanted)
        if (!asker.isNull())
            add(fields);
    add(m_askedFields);
    return all;
}

QString Dataset::totalsSql(QStringList* keys) const
{
    // the count and the wanted totals in one pass over the result
    QStringList cols{QStringLiteral("count(*)")};
    bool own = !m_totalsPageSql.isEmpty() && m_sqlFilter.isEmpty();
    for (const QString& f : totalFields()) {
        const int c = fieldIndex(f);
        if (c < 0 || keys->contains(m_columns[c].name))
            continue;
        *keys << m_columns[c].name;
        cols << QStringLiteral("total(") + quotedColumn(f) + ')';
        own = own && m_totalsSourceFields.contains(m_columns[c].name, Qt::CaseInsensitive);
    }
    if (own && !m_totalsCountField.isEmpty())
        cols[0] = QStringLiteral("coalesce(sum(\"%1\"),0)").arg(m_totalsCountField);
    return QStringLiteral("select ") + cols.join(',') + QStringLiteral(" from (") +
           (own ? m_totalsPageSql : wrappedSql(false)) + ')';
}

void Dataset::takeTotals(const QVector<QVariant>& row, const QStringList& keys) const
{
    if (!m_filter) {
        const int before = knownRows();
        const int was = m_pos;
        const bool spanned = spanAhead();
        placeLastRows(row.value(0).toLongLong());
        m_count = row.value(0).toLongLong();
        m_known = m_count;
        // a list read again: its current row where it is now
        placeKeptOnce();
        // the rows not read yet are there to scroll to
        if (knownRows() != before || m_pos != was || spanned)
            QMetaObject::invokeMethod(const_cast<Dataset*>(this), &Dataset::rowsFetched, Qt::QueuedConnection);
    }
    for (int i = 0; i < keys.size(); ++i)
        m_sums.insert(keys[i], row.value(i + 1).toDouble());
}

void Dataset::computeTotals() const
{
    // the totals of the book the rows are read from: a commit before or
    // during the count has the list read again and counted once more (a
    // book written to faster than that is counted as it is then)
    for (int tries = 0;; ++tries) {
        if (bookChanged())
            renew(false);
        if (!m_tail.isEmpty())
            m_countSeen = bookVersion();
        QStringList keys;
        const Result r = m_conn->queryNative(totalsSql(&keys), pageParams(-1, 0));
        if (tries < 2 && bookChanged())
            continue;
        takeTotals(r.rows.value(0), keys);
        return;
    }
}

bool Dataset::totalsKnown() const
{
    if (m_state == State::Inactive || held())
        return true;
    if (m_filter || m_count < 0)
        return false;
    for (const QString& f : totalFields()) {
        const int c = fieldIndex(f);
        if (c >= 0 && !m_sums.contains(m_columns[c].name))
            return false;
    }
    return true;
}

// A count, totals or marks being worked out on another thread, on one of
// the book's kept readers. The owner is cleared (under the lock) when the
// dataset goes or reopens, so results are posted only to a dataset that
// still waits for them; the running statement is stopped then.
struct ReaderJob {
    QMutex lock;
    Dataset* owner = nullptr;
    BookReader* reader = nullptr;
    bool posted = false;    // its result is on its way to the owner's thread
    QWaitCondition done;
    // the marks of a list: how many are wanted (-1 every one); the pass
    // stops once it has them
    std::atomic<qint64> wanted{-1};
    // a first page: its rows once posted, and whether they were read
    QVector<QVector<QVariant>> rows;
    bool ok = false;
};

namespace {
void dropJob(std::shared_ptr<ReaderJob>& job)
{
    if (!job)
        return;
    QMutexLocker l(&job->lock);
    job->owner = nullptr;
    if (job->reader)
        job->reader->stop();
    l.unlock();
    job.reset();
}

// The rows a reader's job put in, and whether they were read there; the
// job dropped.
bool takeRows(std::shared_ptr<ReaderJob>& job, QVector<QVector<QVariant>>& rows)
{
    const std::shared_ptr<ReaderJob> taken = job;
    bool read = false;
    {
        QMutexLocker l(&taken->lock);
        read = taken->posted && taken->ok;
        rows = std::move(taken->rows);
    }
    dropJob(job);
    return read;
}

// Runs work on a kept reader of the book at path, on the calling (pool)
// thread: false when the job was dropped or the book could not be read.
bool onReader(const std::shared_ptr<ReaderJob>& job, const QString& path,
              const std::function<void(Connection&)>& work)
{
    bool ok = false;
    try {
        BookReader reader(path);
        {
            QMutexLocker l(&job->lock);
            if (!job->owner)
                return false;
            job->reader = &reader;
        }
        try {
            work(reader.connection());
            ok = true;
        } catch (const DbError&) {
        }
        QMutexLocker l(&job->lock);
        job->reader = nullptr;
    } catch (const DbError&) {
    }
    // A total or the marks of a long list sort and group up to a page
    // cache's worth in memory on this thread, whose heap keeps the freed
    // pages: the pool's heaps held 40 MB they no longer used after a day's
    // windows at 3,000,000 ledger rows.
    heap::giveBack();
    return ok;
}

// What the readers brought while a write of this process off the window's
// thread held the book, or the window's thread waited for it
// (WriteOffWindow::active()), in the order it came: the marks
// of a list come in parts. The window's thread's alone.
struct HeldBack {
    QPointer<Dataset> owner;
    std::function<void(Dataset*)> f;
};
std::deque<HeldBack>& heldBack()
{
    static std::deque<HeldBack> held;
    return held;
}

void handHeldBack()
{
    if (WriteOffWindow::active()) {
        constexpr int kAgainMs = 50;
        QTimer::singleShot(kAgainMs, &handHeldBack);
        return;
    }
    while (!heldBack().empty()) {
        HeldBack h = std::move(heldBack().front());
        heldBack().pop_front();
        if (h.owner)
            h.f(h.owner);
    }
}

// f run on the owner's thread, once no such write holds the book
void handOver(Dataset* owner, std::function<void(Dataset*)> f)
{
    if (WriteOffWindow::active() || !heldBack().empty()) {
        if (heldBack().empty())
            QTimer::singleShot(0, &handHeldBack);
        heldBack().push_back({owner, std::move(f)});
        return;
    }
    f(owner);
}

// Runs f on the owner's thread, unless the owner dropped the job first;
// posted while the owner cannot go, and a dataset deleted before the
// event is handled takes the event with it.
void toOwner(const std::shared_ptr<ReaderJob>& job, std::function<void(Dataset*)> f)
{
    QMutexLocker l(&job->lock);
    if (!job->owner)
        return;
    Dataset* owner = job->owner;
    QMetaObject::invokeMethod(owner, [owner, f = std::move(f)]() mutable { handOver(owner, std::move(f)); },
                              Qt::QueuedConnection);
}

// A page read on one of the book's kept readers: its rows, and whether
// they were read, put in the job (its waiters woken), then arrived run on
// the owner's thread unless the owner dropped the job first.
std::shared_ptr<ReaderJob> pageElsewhere(Dataset* owner, const QString& path, const QString& sql, const Params& params,
                                         void (*arrived)(Dataset*, const std::shared_ptr<ReaderJob>&))
{
    auto job = std::make_shared<ReaderJob>();
    job->owner = owner;
    QThreadPool::globalInstance()->start([job, path, sql, params, arrived] {
        QVector<QVector<QVariant>> rows;
        const bool ok = onReader(job, path, [&](Connection& c) {
            c.eachRowNative(sql, params, nullptr, [&rows](const QVector<QVariant>& row) {
                rows.push_back(row);
                return true;
            });
        });
        {
            QMutexLocker l(&job->lock);
            job->rows = std::move(rows);
            job->ok = ok;
            job->posted = true;
            job->done.wakeAll();
        }
        toOwner(job, [job, arrived](Dataset* d) { arrived(d, job); });
    });
    return job;
}

// marks handed to the window's thread at a time while they are taken
constexpr int kMarksPerPost = 64;
// reads on a reader that may fail one after the other before the rows asked
// are read on the window's thread
constexpr int kReaderTries = 3;
// the rows of the list one statement of the marks' pass reads at most
// (65,000 with the window of 5,000 rows), and how long it goes on giving
// them: the book is free between statements
qint64 markRowsPerStatement()
{
    return std::max<qint64>(2 * kMarkEvery, 13 * qint64(g_windowRows));
}
constexpr qint64 kMarkStatementMs = 300;
}  // namespace

void Dataset::dropTotalsJob() { dropJob(m_totalsJob); }

bool Dataset::rowsFailed() const { return m_rowsFailures >= kReaderTries; }

void Dataset::dropMarks()
{
    dropJob(m_marksJob);
    m_marks = {};
    m_marksWhole = false;
    m_awaited = -1;
}

Dataset::~Dataset()
{
    dropTotalsJob();
    dropJob(m_marksJob);
    dropJob(m_pageJob);
    dropJob(m_tailJob);
    dropJob(m_rowsJob);
}

void Dataset::cancelMarks()
{
    if (m_marksJob)
        dropMarks();
}

bool Dataset::readsElsewhere() const
{
    // a code filter needs every row here; rows of an open transaction and
    // a book in memory are seen by this connection alone
    const QString path = m_conn ? m_conn->path() : QString();
    return !path.isEmpty() && !path.startsWith(':') && !path.startsWith(QLatin1String("file:")) && !m_filter &&
           m_conn->transactionDepth() == 0;
}

void Dataset::readFarPage(qint64 start)
{
    // a page within a window of one on its way (a screen across a page's
    // edge) is read next to it once that is in; one the clerk dragged
    // away from is no longer wanted
    if (m_rowsJob && std::abs(start - m_rowsRead.start) < std::max(g_windowRows, g_pageSize + 1))
        return;
    // the page of the row asked for and the next: a screen across a page's
    // edge comes in one read
    readElsewhere(planRead(start, 2 * g_pageSize, false));
}

void Dataset::readElsewhere(const RowsRead& r)
{
    dropJob(m_rowsJob);
    m_rowsRead = r;
    m_rowsSeen = bookVersion();
    m_rowsGeneration = m_generation;
    m_rowsJob = pageElsewhere(this, m_conn->path(), r.sql, r.params,
                              [](Dataset* d, const std::shared_ptr<ReaderJob>& job) {
                                  if (d->m_rowsJob == job)
                                      d->putRowsRead();
                              });
}

void Dataset::requestMarks(qint64 upTo)
{
    if (!m_keyed || m_pageSql.isEmpty() || m_state == State::Inactive || m_count < 0 || !farFromEnds(m_count / 2) ||
        !readsElsewhere())
        return;
    forgetStaleMarks();
    const qint64 wanted = marksWanted(upTo);
    if (m_marksJob) {
        // on their way: they go on as far as asked now
        qint64 w = m_marksJob->wanted.load();
        while (w >= 0 && (wanted < 0 || wanted > w) && !m_marksJob->wanted.compare_exchange_weak(w, wanted)) {
        }
        return;
    }
    if (m_marksWhole || m_marksFailed || (wanted >= 0 && m_marks.size() >= wanted))
        return;
    auto job = std::make_shared<ReaderJob>();
    job->owner = this;
    job->wanted = wanted;
    m_marksJob = job;
    const QString path = m_conn->path();
    const QString counted = countedMarksSql();
    // the marks taken before go on after the last of them, unless they come
    // from counts, which are read from their start again
    if (!counted.isEmpty() || m_marks.isEmpty())
        m_marks = {};
    PageKey after;
    if (!m_marks.isEmpty())
        after = pageKey(markRow(m_marks.size() - 1), true);
    else
        m_marksSeen = bookVersion();
    // Taken in short statements, each after the last row the one before
    // read: the book is free between them for other workstations' commits
    // (one statement over a million rows held it for seconds), and a
    // commit between them ends the pass, whose marks the window then drops.
    const OrderShape shape = shapeOf(m_order, m_columns);
    QVector<QVariant> anyValues(shape.quoted.size(), qint64(0));
    const QString sql = !counted.isEmpty() ? counted : marksSql(after.condition);
    const QString nextSql = counted.isEmpty() ? marksSql(keyOf(shape, anyValues, true).condition) : QString();
    const qint64 perStatement = markRowsPerStatement();
    const Params params = pageParams(counted.isEmpty() ? perStatement : -1, 0, after);
    const Params nextParams = pageParams(perStatement, 0);
    const qint64 had = m_marks.size();
    QThreadPool::globalInstance()->start([job, path, sql, params, nextSql, nextParams, shape, had, perStatement,
                                          byCounts = !counted.isEmpty(), placesKept = m_placesKept > 0] {
        QVector<QVector<QVariant>> chunk;
        const auto post = [&job](QVector<QVector<QVariant>> marks, bool last, bool ok, bool whole) {
            toOwner(job, [job, marks = std::move(marks), last, ok, whole](Dataset* d) {
                if (d->m_marksJob != job)
                    return;
                d->m_marks += marks;
                if (last) {
                    d->m_marksJob.reset();
                    d->m_marks.squeeze();
                    d->m_marksWhole = ok && whole;
                    d->m_marksFailed = !ok;
                }
                // the page the grid waits for can be read now
                if (d->m_awaited >= 0 && (last || d->m_awaited / kMarkEvery - 1 < d->m_marks.size())) {
                    const bool reached = d->m_awaited / kMarkEvery - 1 < d->m_marks.size() || !ok || whole;
                    const qint64 awaited = std::exchange(d->m_awaited, -1);
                    // stopped short of a place asked for meanwhile: on from there
                    if (!reached)
                        d->requestMarks(awaited);
                    emit d->rowsFetched();
                }
            });
        };
        qint64 n = 0, taken = had;
        bool whole = true;
        CountedMarks counted;
        const auto take = [&](QVector<QVariant> mark) {
            ++taken;
            chunk.push_back(std::move(mark));
            if (chunk.size() == kMarksPerPost)
                post(std::exchange(chunk, {}), false, true, false);
        };
        const bool ok = onReader(job, path, [&](Connection& c) {
            const auto bookSeen = [&c] {
                return c.queryNative(QStringLiteral("pragma data_version")).rows.value(0).value(0).toLongLong();
            };
            const qint64 book = bookSeen();
            QString piece = sql;
            Params pieceParams = params;
            qint64 read = 0;        // rows read by this pass
            qint64 limit = perStatement;
            bool sliced = !byCounts;
            for (;;) {
                qint64 rows = 0;
                bool wantedAll = false;
                QVector<QVariant> lastRow;
                QElapsedTimer held;
                held.start();
                qint64 firstRowMs = -1;
                c.eachRowNative(piece, pieceParams, nullptr, [&](const QVector<QVariant>& row) {
                    // the time to the first row (a sort) is paid by every
                    // statement: the rows after it are what is bounded
                    if (++rows == 1) {
                        firstRowMs = held.restart();
                    }
                    ++read;
                    if (byCounts)
                        counted.add(row, take);
                    else if (++n % kMarkEvery == 0)
                        take(row);
                    // as far as the grid needs them, not through the whole list
                    const qint64 wanted = job->wanted.load();
                    if (wanted >= 0 && taken >= wanted) {
                        wantedAll = true;
                        return false;
                    }
                    // a statement slow to give its rows lets the book go
                    // sooner than its rows run out
                    if (sliced && held.elapsed() >= kMarkStatementMs) {
                        lastRow = row;
                        return false;
                    }
                    if (sliced && rows == limit)
                        lastRow = row;
                    return true;
                });
                if (wantedAll) {
                    whole = false;
                    return;
                }
                // the list's end, or counts read in their one statement
                if (lastRow.isEmpty())
                    return;
                // another workstation's commit: these marks would be dropped,
                // unless the places are kept
                if (!placesKept && bookSeen() != book) {
                    whole = false;
                    return;
                }
                const PageKey next = keyOf(shape, lastRow, true);
                if (next.condition.isEmpty()) {
                    // a NULL in the order names no row to go on after: the
                    // rest in one statement, counted off
                    sliced = false;
                    piece = sql;
                    pieceParams = params;
                    pieceParams.named.insert(QStringLiteral("jxc_page_limit"), -1);
                    pieceParams.named.insert(QStringLiteral("jxc_page_offset"), read);
                    continue;
                }
                // a statement that sorts before its first row: fewer, longer
                // statements, each paying the sort once
                if (firstRowMs >= kMarkStatementMs)
                    limit *= 4;
                piece = nextSql;
                pieceParams = withKey(nextParams, next);
                pieceParams.named.insert(QStringLiteral("jxc_page_limit"), limit);
            }
        });
        post(std::move(chunk), true, ok, whole);
    });
}

bool Dataset::requestRows(int raw, int rows)
{
    if (m_pageJob || m_rowsJob)
        return false;   // the first page, or the rows asked before, on their way
    if (m_state == State::Inactive || raw < 0)
        return true;
    if (bookChanged())
        renew(true);
    // far into a list read again: its count first, as a grid waits for it,
    // not counted off from the start here
    if (spanAhead() && raw >= m_known && !m_pageSql.isEmpty() && !rowsFailed() && m_tail.isEmpty() &&
        readsElsewhere()) {
        requestTotals();
        return false;
    }
    qint64 end = qint64(raw) + std::max(rows, 1);
    if (m_count >= 0)
        end = std::min(end, m_count);
    qint64 first = raw;
    while (first < end && isHeld(int(first)))
        ++first;
    if (first >= end)
        return true;
    if (m_pageSql.isEmpty() || rowsFailed() || !m_tail.isEmpty() || spanAhead() || !readsElsewhere()) {
        for (qint64 r = first; r < end; ++r)
            if (!isHeld(int(r)))
                rowAt(int(r));
        return true;
    }
    // on from the rows held, or the page the first row is in
    const bool next = !m_rows.isEmpty() && first == m_base + m_rows.size();
    const qint64 start = next ? first : first - first % g_pageSize;
    const int n = int(std::max<qint64>(next ? readStep() : g_pageSize, end - start));
    // far into the list: its marks first, taken on a reader
    if (!next && m_keyed && farFromEnds(start)) {
        forgetStaleMarks();
        if (!m_marksWhole && !m_marksFailed && start / kMarkEvery - 1 >= m_marks.size()) {
            requestMarks(start);
            if (m_marksJob) {
                m_awaited = start;
                return false;
            }
        }
    }
    readElsewhere(planRead(start, n, false));
    return false;
}

Dataset::PlacesKept::PlacesKept(Dataset* d) : m_ds(d)
{
    if (d)
        ++d->m_placesKept;
}

Dataset::PlacesKept::~PlacesKept()
{
    if (m_ds)
        --m_ds->m_placesKept;
}

void Dataset::putRowsRead()
{
    QVector<QVector<QVariant>> rows;
    const bool read = takeRows(m_rowsJob, rows);
    const RowsRead& r = m_rowsRead;
    // of the list as it is now and of the book it was asked of only when
    // nothing was committed or read in their place since; else, painted or
    // asked again, they are asked again (a book changed since is read
    // again first)
    if (m_rowsGeneration == m_generation && (bookVersion() == m_rowsSeen || m_placesKept)) {
        if (!read) {
            // not read there again and again: read here when asked again,
            // as before readers (once is a commit elsewhere in its way)
            ++m_rowsFailures;
        } else if (rows.isEmpty() || !isHeld(int(r.start)) || !isHeld(int(r.start + rows.size() - 1))) {
            // rows read here meanwhile are not read in again
            if (r.reversed)
                std::reverse(rows.begin(), rows.end());
            const qint64 n = rows.size();
            if (!m_rows.isEmpty() && r.start == m_base + m_rows.size()) {
                putRows(r.start, r.rows, std::move(rows), true, r.forward);
            } else if (!m_rows.isEmpty() && n == r.rows && r.start + n == m_base) {
                m_base = r.start;
                rows += m_rows;
                m_rows = std::move(rows);
            } else {
                putRows(r.start, r.rows, std::move(rows), false, r.forward);
            }
            trimAround(int(r.start));
        }
        if (read)
            m_rowsFailures = 0;
    }
    emit rowsFetched();
}

void Dataset::cancelTotals()
{
    if (receivers(SIGNAL(totalsReady())) <= 1) {
        dropTotalsJob();
        delete totalsAfterPage(this);
    }
}

void Dataset::requestTotals()
{
    if (totalsKnown()) {
        QMetaObject::invokeMethod(this, &Dataset::totalsReady, Qt::QueuedConnection);
        return;
    }
    if (m_totalsJob)
        return;   // on its way
    // A count of the list's own statement waits for the first page on its
    // way: a list the page holds whole has its totals with it, and beside
    // it the count ran the statement a second time at once on the other
    // reader (the salesmen's performance, a few rows costly to work out).
    // A statement of its own that adds the list up runs at once.
    QStringList counted;
    if (m_pageJob && totalsSql(&counted).contains(wrappedSql(false))) {
        if (!totalsAfterPage(this)) {
            auto* waiting = new QObject(this);
            waiting->setObjectName(QLatin1String(kTotalsAfterPage));
            whenFirstPageIn(waiting, [this, waiting] {
                waiting->setObjectName({});
                waiting->deleteLater();
                requestTotals();
            });
        }
        return;
    }
    if (bookChanged()) {
        renew(false);
        if (totalsKnown()) {
            QMetaObject::invokeMethod(this, &Dataset::totalsReady, Qt::QueuedConnection);
            return;
        }
    }
    const quint64 generation = m_generation;
    const QString path = m_conn->path();
    if (!readsElsewhere()) {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation || m_state == State::Inactive)
                return;
            recordCount();
            for (const QString& f : totalFields())
                sum(f);
            emit totalsReady();
        });
        return;
    }
    auto job = std::make_shared<ReaderJob>();
    job->owner = this;
    m_totalsJob = job;
    // the book the count is of, for rows read from the end meanwhile
    m_countSeen = bookVersion();
    QStringList keys;
    const QString sql = totalsSql(&keys);
    const Params params = pageParams(-1, 0);
    const QStringList asked = totalFields();
    QThreadPool::globalInstance()->start([job, path, sql, params, keys, generation, asked] {
        QVector<QVariant> row;
        const bool ok = onReader(job, path, [&](Connection& c) { row = c.queryNative(sql, params).rows.value(0); });
        toOwner(job, [job, row, keys, ok, generation, asked](Dataset* owner) {
            if (owner->m_totalsJob != job)
                return;
            owner->m_totalsJob.reset();
            if (generation != owner->m_generation) {
                // the rows changed under it (counted here meanwhile, a filter
                // in code): asked again, or answered at once when known
                owner->requestTotals();
                return;
            }
            // counted while another commit changed the book: of which book,
            // nobody knows, so the list is read and counted again
            if (ok && owner->bookChanged() && owner->m_countsRetaken < 2) {
                ++owner->m_countsRetaken;
                owner->renew(false);
                owner->requestTotals();
                return;
            }
            // the last rows read ahead of it from another book than it counted
            if (ok && owner->retakeLastRows())
                return;
            if (ok) {
                owner->takeTotals(row, keys);
                // a footer shown meanwhile wants totals that were not asked
                // for: asked now, and whoever waits hears once all are in
                if (owner->totalFields() != asked) {
                    owner->requestTotals();
                    return;
                }
            } else if (owner->m_conn->isOpen()) {
                owner->computeTotals();   // the book could not be read there: here, then
            } else {
                return;   // the book was closed (a restore): nothing to total
            }
            emit owner->totalsReady();
        });
        QMutexLocker l(&job->lock);
        job->posted = true;
        job->done.wakeAll();
    });
}

bool Dataset::awaitCount(int ms)
{
    if (m_state == State::Inactive || m_count >= 0)
        return true;
    if (!readsElsewhere()) {
        recordCount();   // only this connection sees the rows: counted here
        return true;
    }
    requestTotals();
    if (const std::shared_ptr<ReaderJob> job = m_totalsJob) {
        QMutexLocker l(&job->lock);
        const QDeadlineTimer deadline(ms);
        while (!job->posted && job->done.wait(&job->lock, deadline)) {
        }
        const bool posted = job->posted;
        l.unlock();
        // only this dataset's own posted calls: nothing else runs meanwhile
        if (posted)
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    return m_count >= 0;
}

void Dataset::openElsewhere()
{
    if (!m_conn)
        throw DbError(QStringLiteral("数据集未连接数据库：") + m_name);
    if (!readsElsewhere()) {
        open();
        return;
    }
    reset();
    // the book the page is to be of, as open() takes it
    m_book = bookVersion();
    translateSql();
    const QString sql = m_pageSql.isEmpty() ? QString() : selectSql(false);
    try {
        if (!sql.isEmpty())
            m_columns = m_conn->columnsOf(sql);
    } catch (const DbError&) {
        m_columns.clear();
    }
    // not paged, or not taken as a sub-query: open() reads it whole here
    if (m_columns.isEmpty()) {
        open();
        return;
    }
    takeOrder();
    m_state = State::Browse;
    m_countsRetaken = 0;
    m_pos = 0;
    m_bof = true;
    m_pageJob = pageElsewhere(this, m_conn->path(), sql, pageParams(g_pageSize, 0),
                              [](Dataset* d, const std::shared_ptr<ReaderJob>& job) {
                                  if (d->m_pageJob == job)
                                      d->putFirstPage();
                              });
    notify();
}

bool Dataset::lastRowsReadable() const
{
    // only an order that turns round exactly gives the list's last rows
    return m_state == State::Browse && m_count < 0 && !m_filter && !m_pageSql.isEmpty() && m_conn && m_known > 0 &&
           (m_keyed || m_reversedGiven) && rowAt(int(m_known) - 1);
}

void Dataset::askLastRows()
{
    if (!m_pageJob && !bookChanged() && m_tail.isEmpty() && !m_tailJob && readsElsewhere() && lastRowsReadable())
        startLastPage();
}

void Dataset::startLastPage()
{
    m_tailJobSeen = bookVersion();
    m_tailJob = pageElsewhere(this, m_conn->path(), selectSql(true), pageParams(g_pageSize, 0),
                              [](Dataset* d, const std::shared_ptr<ReaderJob>& job) {
                                  if (d->m_tailJob == job)
                                      emit d->lastRowsIn();
                              });
}

bool Dataset::lastPage(int waitMs, QVector<QVector<QVariant>>* rows, std::array<qint64, 2>* seen)
{
    if (!m_tailJob && (waitMs < 0 || !readsElsewhere())) {
        *seen = bookVersion();
        *rows = readRows(selectSql(true), pageParams(g_pageSize, 0), true);
        return true;
    }
    if (!m_tailJob)
        startLastPage();
    const std::shared_ptr<ReaderJob> job = m_tailJob;
    QMutexLocker l(&job->lock);
    const QDeadlineTimer deadline(std::max(waitMs, 0));
    while (!job->posted && job->done.wait(&job->lock, deadline)) {
    }
    if (!job->posted)
        return false;
    const bool ok = job->ok;
    QVector<QVector<QVariant>> got = std::move(job->rows);
    l.unlock();
    dropJob(m_tailJob);
    if (!ok || bookVersion() != m_tailJobSeen)
        return lastPage(-1, rows, seen);   // not read there, or of a book changed since: here
    std::reverse(got.begin(), got.end());
    *rows = std::move(got);
    *seen = m_tailJobSeen;
    return true;
}

void Dataset::takeFirstPage() const
{
    if (m_pageJob)
        const_cast<Dataset*>(this)->putFirstPage();
}

void Dataset::putFirstPage()
{
    QVector<QVector<QVariant>> rows;
    const bool read = takeRows(m_pageJob, rows);
    // run here once the rows are in, not queued by a read again
    auto waiters = std::exchange(m_pageWaiters, {});
    // The reader's page is of the book the list is of only while no commit
    // came since that was taken (the reader began after it): else the list
    // is read again here, as a page of a changed book always is, and a
    // count on its way is asked again with it.
    if (bookVersion() != m_book) {
        renew(false);
    } else if (read) {
        putRows(0, g_pageSize, std::move(rows), false, true);
    } else {
        readAt(0, g_pageSize);
    }
    // asked for by code, the rows are in before it goes on, and whatever
    // follows the opening has run, as after open()
    notify();
    m_pageWaiters = std::move(waiters);
    runPageWaiters(true);
}

void Dataset::reopen()
{
    // the same list in another order or narrowed: the work waiting for its
    // first page runs with the page read now
    auto waiters = std::exchange(m_pageWaiters, {});
    try {
        open();
    } catch (const DbError&) {
        m_pageWaiters = std::move(waiters);
        throw;
    }
    if (!waiters.empty()) {
        m_pageWaiters = std::move(waiters);
        runPageWaiters(true);
    }
}

void Dataset::whenFirstPageIn(QObject* context, std::function<void()> f)
{
    if (!m_pageJob) {
        f();
        return;
    }
    m_pageWaiters.emplace_back(context, std::move(f));
}

void Dataset::runPageWaiters(bool now)
{
    auto waiters = std::exchange(m_pageWaiters, {});
    const quint64 list = m_listGeneration;
    for (auto& [context, f] : waiters) {
        // one of them opened the list again: the others were for the old one
        if (!context || list != m_listGeneration)
            continue;
        if (now) {
            f();
            continue;
        }
        QMetaObject::invokeMethod(context.data(), [self = QPointer<Dataset>(this), list, f] {
            if (self && self->m_listGeneration == list && self->active() && !self->m_pageJob)
                f();
        }, Qt::QueuedConnection);
    }
}

QString Dataset::quotedColumn(const QString& field) const
{
    const int c = fieldIndex(field);
    return quotedName(c >= 0 ? m_columns[c].name : field);
}

QString Dataset::likeCondition(const QStringList& fields, bool joinWithOr) const
{
    QStringList terms;
    for (const QString& f : fields)
        if (fieldIndex(f) >= 0)
            terms << quotedColumn(f) + QStringLiteral(" like ?");
    if (terms.isEmpty())
        return {};
    return '(' + terms.join(joinWithOr ? QStringLiteral(" or ") : QStringLiteral(" and ")) + ')';
}

void Dataset::openWith(const QVector<Column>& columns, const QVector<QVector<QVariant>>& rows)
{
    reset();
    m_pageSql.clear();
    m_columns = columns;
    m_rows = rows;
    m_count = m_known = rows.size();
    m_state = State::Browse;
    rebuildVisible();
    m_pos = 0;
    m_bof = true;
    notify();
}

void Dataset::close()
{
    if (m_state == State::Inactive)
        return;
    m_state = State::Inactive;
    // the rows go, and the memory they held with them
    const QVector<Column> cols = m_columns;
    reset();
    m_columns = cols;
    notify();
}

void Dataset::requery()
{
    if (m_pageJob) {
        reopen();   // nothing read yet to keep a place in
        return;
    }
    settleLastRows();   // the current row's place counted from the start
    const int idCol = fieldIndex(QStringLiteral("id"));
    const int cur = currentRawRow();
    const QVector<QVariant>* row = idCol >= 0 && cur >= 0 ? rowAt(cur) : nullptr;
    const QVariant id = row ? row->value(idCol) : QVariant();
    const int pos = m_pos;
    open();
    fetchUntil(pos);
    if (id.isValid()) {
        // where it was, or near: a long result is not searched from its start
        rowAt(rawRow(std::min(pos, std::max(0, knownRows() - 1))));
        for (int p = 0; p < knownRows(); ++p) {
            const int raw = rawRow(p);
            if (raw >= m_base && raw < m_base + m_rows.size() && m_rows[raw - m_base].value(idCol) == id) {
                m_pos = p;
                notify();
                return;
            }
            if (!m_filter && raw < m_base)
                p = int(m_base) - 1;
            else if (!m_filter && raw >= m_base + m_rows.size())
                break;
        }
        if (locate(QStringLiteral("id"), id))
            return;
    }
    if (knownRows() > 0)
        m_pos = std::min(pos, knownRows() - 1);
    notify();
}

void Dataset::rebuildVisible()
{
    m_visible.clear();
    if (!m_filter)
        return;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_filter(*this, i))
            m_visible.push_back(i);
}

void Dataset::first()
{
    takeFirstPage();
    m_pos = 0;
    m_bof = true;
    notify();
}

void Dataset::last()
{
    takeFirstPage();
    // the last rows are read from the end, not walked to
    if (!m_filter && m_count < 0 && m_state != State::Inactive)
        recordCount();
    m_pos = std::max(0, knownRows() - 1);
    m_bof = knownRows() == 0;
    notify();
}

void Dataset::next()
{
    takeFirstPage();
    if (m_pos < knownRows())
        ++m_pos;
    fetchUntil(m_pos);
    m_bof = false;
    notify();
}

void Dataset::prior()
{
    takeFirstPage();
    // up from the first of the last rows read ahead: their places first
    if (!m_tail.isEmpty() && m_pos == m_tailFrom)
        settleLastRows();
    if (m_pos > 0) {
        --m_pos;
        m_bof = false;
    } else {
        m_bof = true;
    }
    notify();
}

bool Dataset::eof() const
{
    takeFirstPage();
    return knownRows() == 0 || m_pos >= knownRows();
}

bool Dataset::bof() const
{
    takeFirstPage();
    return knownRows() == 0 || (m_pos == 0 && m_bof);
}

bool Dataset::isEmpty() const
{
    takeFirstPage();
    return knownRows() == 0 && recordCount() == 0;
}

int Dataset::recordCount() const
{
    if (m_state == State::Inactive)
        return 0;
    if (m_filter)
        return int(m_visible.size());
    if (m_count < 0)
        computeTotals();
    return int(m_count);
}

int Dataset::rawRowCount() const
{
    // without a filter every row is a position, read in as it is asked for
    return m_filter ? int(m_rows.size()) : recordCount();
}

int Dataset::recNo() const
{
    takeFirstPage();
    if (knownRows() == 0)
        return 0;
    return std::min(m_pos, knownRows() - 1) + 1;
}

void Dataset::setRecNo(int n)
{
    takeFirstPage();
    // a place between the rows read from either end, reached from the last
    // ones (the grid's current row moved up from them), stays as far from them
    if (!m_tail.isEmpty() && n - 1 >= m_known && n - 1 < m_tailFrom) {
        const bool fromEnd = m_pos >= m_tailFrom;
        const qint64 at = m_tailFrom;
        settleLastRows();
        if (fromEnd && m_moved.to == m_generation && m_moved.rows.from == at)
            n = int(n + m_moved.rows.by);
    }
    fetchUntil(n - 1);
    if (knownRows() == 0)
        return;
    m_pos = std::clamp(n - 1, 0, knownRows() - 1);
    notify();
}

int Dataset::currentRawRow() const
{
    takeFirstPage();
    if (knownRows() == 0)
        return -1;
    // at eof the fields read the last row, as a cursor past the end does
    return rawRow(std::min(m_pos, knownRows() - 1));
}

QVariant Dataset::value(int row, int col) const
{
    const QVector<QVariant>* r = rowAt(row);
    return r ? r->value(col) : QVariant();
}

bool Dataset::isHeld(int row) const
{
    return (row >= m_base && row < m_base + m_rows.size()) ||
           (!m_tail.isEmpty() && row >= m_tailFrom && row < m_tailFrom + m_tail.size());
}

static bool sameValue(const QVariant& a, const QVariant& b, bool ci)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const bool an = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int;
    const bool bn = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Int;
    if (an && bn)
        return a.toDouble() == b.toDouble();
    return valueText(a).compare(valueText(b), ci ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

bool Dataset::locate(const QString& field, const QVariant& value, bool caseInsensitive)
{
    const int c = fieldIndex(field);
    if (c < 0)
        return false;
    takeFirstPage();
    for (int i = 0;; ++i) {
        fetchUntil(i);
        if (i >= knownRows())
            return false;
        const QVector<QVariant>* row = rowAt(rawRow(i));
        if (row && sameValue(row->value(c), value, caseInsensitive)) {
            m_pos = i;
            notify();
            return true;
        }
    }
}

bool Dataset::locate(const QStringList& fieldsList, const QVariantList& values)
{
    QVector<int> cols;
    for (const QString& f : fieldsList) {
        const int c = fieldIndex(f);
        if (c < 0)
            return false;
        cols << c;
    }
    takeFirstPage();
    for (int i = 0;; ++i) {
        fetchUntil(i);
        if (i >= knownRows())
            return false;
        const QVector<QVariant>* row = rowAt(rawRow(i));
        bool all = row != nullptr;
        for (int k = 0; k < cols.size() && all; ++k)
            all = sameValue(row->value(cols[k]), values.value(k), true);
        if (all) {
            m_pos = i;
            notify();
            return true;
        }
    }
}

int Dataset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "a.g_sn" style names answer to their last part
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].origin.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Dataset::fieldByName(const QString& name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(m_name + QStringLiteral(": 找不到字段 '") + name + "'");
    return Field(this, i);
}

QString Dataset::baseTable() const
{
    if (!m_baseTable.isEmpty())
        return m_baseTable;
    for (const Column& c : m_columns)
        if (c.origin.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 && !c.table.isEmpty())
            return c.table;
    for (const Column& c : m_columns)
        if (!c.table.isEmpty())
            return c.table;
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(m_sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

void Dataset::append()
{
    if (m_state == State::Inactive)
        throw DbError(m_name + QStringLiteral(": 数据集未打开"));
    if (m_state != State::Browse)
        post();
    fetchAll();   // the new row goes after the last one
    m_editRow = QVector<QVariant>(m_columns.size());
    m_touched = QVector<bool>(m_columns.size(), false);
    m_state = State::Insert;
}

void Dataset::edit()
{
    if (m_state == State::Inactive)
        throw DbError(m_name + QStringLiteral(": 数据集未打开"));
    if (m_state != State::Browse)
        return;
    settleLastRows();
    const int r = currentRawRow();
    if (r < 0)
        throw DbError(m_name + QStringLiteral(": 没有可编辑的记录"));
    const QVector<QVariant>* row = rowAt(r);
    if (!row)
        throw DbError(m_name + QStringLiteral(": 没有可编辑的记录"));
    m_editRow = *row;
    m_touched = QVector<bool>(m_columns.size(), false);
    m_state = State::Edit;
}

void Dataset::setField(int col, const QVariant& v)
{
    if (col < 0 || col >= m_columns.size())
        throw DbError(m_name + QStringLiteral(": 字段不存在"));
    if (m_state == State::Browse)
        edit();
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(m_name + QStringLiteral(": 数据集不在编辑状态"));
    QVariant value = v;
    const QString& decl = m_columns[col].declType;
    if (value.typeId() == QMetaType::Bool)
        value = qint64(value.toBool() ? -1 : 0);
    else if (decl == QLatin1String("REAL") && value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok)
            value = d;
    } else if (decl == QLatin1String("REAL") && (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong))
        value = value.toDouble();
    m_editRow[col] = value;
    m_touched[col] = true;
}

void Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const QString table = baseTable();
    if (table.isEmpty() || !m_conn)
        throw DbError(m_name + QStringLiteral(": 无法确定要写入的表"));
    const int idCol = fieldIndex(QStringLiteral("id"));
    const std::array<qint64, 2> before = bookVersion();
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!m_touched[i] || i == idCol)
            continue;
        const Column& c = m_columns[i];
        if (!c.table.isEmpty() && c.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;   // a joined column is not written back
        names << '"' + (c.origin.isEmpty() ? c.name : c.origin) + '"';
        values << m_editRow[i];
    }
    if (m_state == State::Insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = names.isEmpty()
            ? QStringLiteral("insert into \"%1\" default values").arg(table)
            : QStringLiteral("insert into \"%1\" (%2) values (%3)").arg(table, names.join(','), marks.join(','));
        m_conn->execNative(sql, Params{{}, values});
        if (idCol >= 0)
            m_editRow[idCol] = m_conn->lastInsertId();
        m_rows.push_back(m_editRow);
        m_count = m_known = m_base + m_rows.size();
        rebuildVisible();
        const int raw = int(m_base + m_rows.size()) - 1;
        const int pos = m_filter ? int(m_visible.indexOf(raw)) : raw;
        m_pos = pos >= 0 ? pos : m_pos;
    } else {
        if (idCol < 0)
            throw DbError(m_name + QStringLiteral(": 没有 id 字段，无法保存"));
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets << n + "=?";
            values << m_editRow[idCol];
            m_conn->execNative(QStringLiteral("update \"%1\" set %2 where id=?").arg(table, sets.join(',')),
                               Params{{}, values});
        }
        if (QVector<QVariant>* row = rowAt(currentRawRow()))
            *row = m_editRow;
    }
    keepOwnWrite(before);
    m_sums.clear();
    dropTotalsJob();
    m_state = State::Browse;
    notify();
}

void Dataset::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        notify();
    }
}

void Dataset::deleteRecord()
{
    cancel();
    settleLastRows();
    const int r = currentRawRow();
    const QVector<QVariant>* row = r < 0 ? nullptr : rowAt(r);
    if (!row)
        throw DbError(m_name + QStringLiteral(": 没有可删除的记录"));
    const int idCol = fieldIndex(QStringLiteral("id"));
    const QString table = baseTable();
    if (idCol < 0 || table.isEmpty())
        throw DbError(m_name + QStringLiteral(": 无法删除：没有 id 字段"));
    const std::array<qint64, 2> before = bookVersion();
    m_conn->execNative(QStringLiteral("delete from \"%1\" where id=?").arg(table), Params{{}, {row->value(idCol)}});
    keepOwnWrite(before);
    m_rows.remove(r - m_base);
    dropMarks();
    // the statement's later rows moved up by one
    if (m_known > 0)
        --m_known;
    if (m_count > 0)
        --m_count;
    m_sums.clear();
    dropTotalsJob();
    rebuildVisible();
    if (m_pos >= knownRows() && m_pos > 0)
        m_pos = knownRows() - 1;
    notify();
}

void Dataset::setFilter(std::function<bool(const Dataset&, int)> f)
{
    fetchAll();   // a filter in code sees every row
    ++m_generation;
    ++m_listGeneration;
    m_filter = std::move(f);
    rebuildVisible();
    m_pos = 0;
    notify();
}

void Dataset::clearFilter()
{
    ++m_generation;
    ++m_listGeneration;
    m_filter = nullptr;
    rebuildVisible();
    m_pos = 0;
    notify();
}

bool Dataset::sumKnown(const QString& field) const
{
    const int c = fieldIndex(field);
    return c >= 0 && m_state != State::Inactive && !held() && !m_filter && m_sums.contains(m_columns[c].name);
}

double Dataset::sum(const QString& field) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        return 0;
    if (!held() && !m_filter) {
        const QString key = m_columns[c].name;
        if (!m_sums.contains(key)) {
            if (!totalFields().contains(field, Qt::CaseInsensitive))
                m_askedFields << field;
            computeTotals();
        }
        return m_sums.value(key);
    }
    const_cast<Dataset*>(this)->fetchAll();
    double s = 0;
    for (int p = 0; p < knownRows(); ++p) {
        const QVariant& v = m_rows[rawRow(p)][c];
        s += v.typeId() == QMetaType::QString ? v.toString().toDouble() : v.toDouble();
    }
    return s;
}

}  // namespace db
