#include "platform/db/dataset.h"

#include <QMutex>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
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
    return r < 0 ? QVariant() : m_ds->m_rows[r].value(m_index);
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
int g_pageSize = 200;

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
    qsizetype order = -1;
    int depth = 0;
    auto wordAt = [&](qsizetype i, QLatin1String w) {
        const qsizetype end = i + w.size();
        return (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_')) && end <= sql.size() &&
               QStringView(sql).mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0 &&
               (end == sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == u'_'));
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            if (end < 0)
                return sql;
            i = end;   // a doubled quote reads as two quoted parts
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && wordAt(i, QLatin1String("order"))) {
            qsizetype j = i + 5;
            while (j < sql.size() && sql[j].isSpace())
                ++j;
            if (wordAt(j, QLatin1String("by")))
                order = i;
        } else if (depth == 0 && order >= 0 && wordAt(i, QLatin1String("limit"))) {
            return sql;
        }
    }
    if (order < 0)
        return sql;
    const qsizetype by = sql.indexOf(QLatin1String("by"), order + 5, Qt::CaseInsensitive);
    return byId.match(sql.mid(by + 2)).hasMatch() ? sql : sql.left(order);
}
}  // namespace

void Dataset::setDefaultPageSize(int rows) { g_pageSize = std::max(1, rows); }
int Dataset::defaultPageSize() { return g_pageSize; }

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
}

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
    m_pos = 0;
    m_bof = true;
    m_partial = false;
    m_read = 0;
    m_count = -1;
    m_sums.clear();
    dropTotalsJob();
    ++m_generation;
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

Params Dataset::pageParams(qint64 limit, qint64 offset) const
{
    Params p = m_params;
    p.named.insert(QStringLiteral("jxc_page_limit"), limit);
    p.named.insert(QStringLiteral("jxc_page_offset"), offset);
    // the filter's values follow the statement's own positional ones
    p.positional += m_sqlFilterValues;
    return p;
}

bool Dataset::readPage(int rows)
{
    QVector<Column> cols;
    qint64 got = 0;
    const bool first = m_read == 0;
    m_conn->eachRowNative(wrappedSql() + QStringLiteral(" limit :jxc_page_limit offset :jxc_page_offset"),
                          pageParams(rows, m_read), first ? &cols : nullptr,
                          [this, &got, &cols, first](const QVector<QVariant>& row) {
                              if (first && got == 0)
                                  m_columns = cols;   // a filter in code reads fields by name
                              m_rows.push_back(row);
                              if (!m_filter || m_filter(*this, int(m_rows.size()) - 1))
                                  m_visible.push_back(int(m_rows.size()) - 1);
                              ++got;
                              return true;
                          });
    if (first && got == 0)
        m_columns = std::move(cols);
    m_read += got;
    m_partial = got == rows;
    if (!m_partial)
        m_count = m_filter ? -1 : m_read;
    return got > 0;
}

void Dataset::readWhole()
{
    Result r = m_conn->query(m_sql, m_params);
    m_columns = std::move(r.columns);
    m_rows = std::move(r.rows);
    m_read = m_rows.size();
    rebuildVisible();
}

void Dataset::open()
{
    if (!m_conn)
        throw DbError(QStringLiteral("数据集未连接数据库：") + m_name);
    reset();
    const QStringList parts = m_conn->translate(m_sql);
    m_pageSql = parts.size() == 1 && pageable(parts[0]) ? withoutSemicolon(parts[0]) : QString();
    m_totalsPageSql.clear();
    if (!m_totalsSource.isEmpty() && !m_pageSql.isEmpty()) {
        const QStringList own = m_conn->translate(m_totalsSource);
        if (own.size() == 1 && pageable(own[0]))
            m_totalsPageSql = withoutFinalOrder(withoutSemicolon(own[0]));
    }
    if (m_pageSql.isEmpty()) {
        readWhole();
    } else {
        try {
            readPage(g_pageSize);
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
    m_pos = 0;
    m_bof = true;
    notify();
}

void Dataset::fetchMore()
{
    if (!m_partial || !m_conn || m_state == State::Inactive)
        return;
    const int before = m_visible.size();
    readPage(int(std::clamp<qint64>(m_read, g_pageSize, 1 << 20)));
    if (m_visible.size() != before)
        emit rowsFetched();
}

void Dataset::fetchAll()
{
    if (!m_partial || !m_conn || m_state == State::Inactive)
        return;
    const int before = m_visible.size();
    readPage(std::numeric_limits<int>::max());
    m_partial = false;
    if (m_visible.size() != before)
        emit rowsFetched();
}

void Dataset::fetchUntil(int visibleRow)
{
    while (m_partial && visibleRow >= m_visible.size())
        fetchMore();
}

void Dataset::forEachRow(const std::function<bool(const QVector<QVariant>&)>& f)
{
    if (m_state == State::Inactive)
        return;
    if (!m_partial) {
        for (int r : std::as_const(m_visible))
            if (!f(m_rows[r]))
                return;
        return;
    }
    // what is held first, then the rest straight from SQLite
    for (int r : std::as_const(m_visible))
        if (!f(m_rows[r]))
            return;
    const int cols = m_columns.size();
    m_conn->eachRowNative(wrappedSql() + QStringLiteral(" limit :jxc_page_limit offset :jxc_page_offset"),
                          pageParams(-1, m_read), nullptr, [&](const QVector<QVariant>& row) {
                              if (!m_filter)
                                  return f(row);
                              // a filter in code needs the row in place to test it
                              m_rows.push_back(row.size() == cols ? row : row.mid(0, cols));
                              const bool pass = m_filter(*this, int(m_rows.size()) - 1);
                              const QVector<QVariant> taken = m_rows.takeLast();
                              return pass ? f(taken) : true;
                          });
}

void Dataset::setSort(const QString& field, bool descending)
{
    if (m_pageSql.isEmpty() && m_state != State::Inactive)
        return;
    if (!field.isEmpty() && m_state != State::Inactive && fieldIndex(field) < 0)
        return;
    m_sortField = field;
    m_sortDesc = descending;
    if (m_state != State::Inactive)
        open();
}

void Dataset::setSqlFilter(const QString& condition, const QVariantList& values)
{
    m_sqlFilter = condition;
    m_sqlFilterValues = condition.isEmpty() ? QVariantList() : values;
    if (m_state != State::Inactive)
        open();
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

QString Dataset::totalsSql(QStringList* keys) const
{
    // the count and the wanted totals in one pass over the result
    QStringList cols{QStringLiteral("count(*)")};
    bool own = !m_totalsPageSql.isEmpty() && m_sqlFilter.isEmpty();
    for (const QString& f : m_totalFields) {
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
    if (!m_filter)
        m_count = row.value(0).toLongLong();
    for (int i = 0; i < keys.size(); ++i)
        m_sums.insert(keys[i], row.value(i + 1).toDouble());
}

void Dataset::computeTotals() const
{
    QStringList keys;
    const Result r = m_conn->queryNative(totalsSql(&keys), pageParams(-1, 0));
    takeTotals(r.rows.value(0), keys);
}

bool Dataset::totalsKnown() const
{
    if (m_state == State::Inactive || !m_partial)
        return true;
    if (m_filter || m_count < 0)
        return false;
    for (const QString& f : m_totalFields) {
        const int c = fieldIndex(f);
        if (c >= 0 && !m_sums.contains(m_columns[c].name))
            return false;
    }
    return true;
}

// A count or totals being worked out on another thread, on one of the
// book's kept readers. The owner is cleared (under the lock) when the
// dataset goes or reopens, so the result is posted only to a dataset that
// still waits for it; the running statement is stopped then.
struct TotalsJob {
    QMutex lock;
    Dataset* owner = nullptr;
    BookReader* reader = nullptr;
};

void Dataset::dropTotalsJob()
{
    if (!m_totalsJob)
        return;
    QMutexLocker l(&m_totalsJob->lock);
    m_totalsJob->owner = nullptr;
    if (m_totalsJob->reader)
        m_totalsJob->reader->stop();
    l.unlock();
    m_totalsJob.reset();
}

Dataset::~Dataset() { dropTotalsJob(); }

void Dataset::cancelTotals()
{
    if (receivers(SIGNAL(totalsReady())) <= 1)
        dropTotalsJob();
}

void Dataset::requestTotals()
{
    if (totalsKnown()) {
        QMetaObject::invokeMethod(this, &Dataset::totalsReady, Qt::QueuedConnection);
        return;
    }
    if (m_totalsJob)
        return;   // on its way
    const quint64 generation = m_generation;
    const QString path = m_conn->path();
    // a code filter needs every row here; rows of an open transaction and a
    // book in memory are seen by this connection alone
    if (m_filter || m_conn->transactionDepth() > 0 || path.isEmpty() || path.startsWith(':') ||
        path.startsWith(QLatin1String("file:"))) {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation || m_state == State::Inactive)
                return;
            recordCount();
            for (const QString& f : std::as_const(m_totalFields))
                sum(f);
            emit totalsReady();
        });
        return;
    }
    auto job = std::make_shared<TotalsJob>();
    job->owner = this;
    m_totalsJob = job;
    QStringList keys;
    const QString sql = totalsSql(&keys);
    const Params params = pageParams(-1, 0);
    QThreadPool::globalInstance()->start([job, path, sql, params, keys, generation] {
        QVector<QVariant> row;
        bool ok = false;
        try {
            BookReader reader(path);
            {
                QMutexLocker l(&job->lock);
                if (!job->owner)
                    return;
                job->reader = &reader;
            }
            try {
                row = reader.connection().queryNative(sql, params).rows.value(0);
                ok = true;
            } catch (const DbError&) {
            }
            QMutexLocker l(&job->lock);
            job->reader = nullptr;
        } catch (const DbError&) {
        }
#if defined(__GLIBC__)
        // a total over a large result sorts and groups in memory on this
        // thread; its heap keeps the freed pages resident unless given back
        malloc_trim(0);
#endif
        QMutexLocker l(&job->lock);
        if (!job->owner)
            return;
        // posted while the owner cannot go; a dataset deleted before the
        // event is handled takes the event with it
        Dataset* owner = job->owner;
        QMetaObject::invokeMethod(owner, [owner, job, row, keys, ok, generation] {
            if (owner->m_totalsJob != job || generation != owner->m_generation)
                return;
            owner->m_totalsJob.reset();
            if (ok)
                owner->takeTotals(row, keys);
            else if (owner->m_conn->isOpen())
                owner->computeTotals();   // the book could not be read there: here, then
            else
                return;   // the book was closed (a restore): nothing to total
            emit owner->totalsReady();
        }, Qt::QueuedConnection);
    });
}

QString Dataset::quotedColumn(const QString& field) const
{
    const int c = fieldIndex(field);
    const QString name = c >= 0 ? m_columns[c].name : field;
    return '"' + QString(name).replace('"', QLatin1String("\"\"")) + '"';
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
    m_read = rows.size();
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
    const int idCol = fieldIndex(QStringLiteral("id"));
    const int cur = currentRawRow();
    const QVariant id = (idCol >= 0 && cur >= 0) ? m_rows[cur][idCol] : QVariant();
    const int pos = m_pos;
    open();
    if (id.isValid() && locate(QStringLiteral("id"), id))
        return;
    fetchUntil(pos);
    if (!m_visible.isEmpty())
        m_pos = std::min(pos, int(m_visible.size()) - 1);
    notify();
}

void Dataset::rebuildVisible()
{
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_filter || m_filter(*this, i))
            m_visible.push_back(i);
}

void Dataset::first()
{
    m_pos = 0;
    m_bof = true;
    notify();
}

void Dataset::last()
{
    fetchAll();
    m_pos = m_visible.isEmpty() ? 0 : int(m_visible.size()) - 1;
    m_bof = m_visible.isEmpty();
    notify();
}

void Dataset::next()
{
    if (m_pos < m_visible.size())
        ++m_pos;
    fetchUntil(m_pos);
    m_bof = false;
    notify();
}

void Dataset::prior()
{
    if (m_pos > 0) {
        --m_pos;
        m_bof = false;
    } else {
        m_bof = true;
    }
    notify();
}

bool Dataset::eof() const { return m_visible.isEmpty() || m_pos >= m_visible.size(); }
bool Dataset::bof() const { return m_visible.isEmpty() || (m_pos == 0 && m_bof); }

int Dataset::recordCount() const
{
    if (m_state == State::Inactive)
        return 0;
    if (!m_partial)
        return int(m_visible.size());
    if (m_count < 0) {
        if (m_filter) {
            const_cast<Dataset*>(this)->fetchAll();
            return int(m_visible.size());
        }
        computeTotals();
    }
    return int(m_count);
}

int Dataset::rawRowCount() const
{
    const_cast<Dataset*>(this)->fetchAll();
    return m_rows.size();
}

const QVector<int>& Dataset::visibleRows() const
{
    const_cast<Dataset*>(this)->fetchAll();
    return m_visible;
}

int Dataset::recNo() const
{
    if (m_visible.isEmpty())
        return 0;
    return std::min(m_pos, int(m_visible.size()) - 1) + 1;
}

void Dataset::setRecNo(int n)
{
    fetchUntil(n - 1);
    if (m_visible.isEmpty())
        return;
    m_pos = std::clamp(n - 1, 0, int(m_visible.size()) - 1);
    notify();
}

int Dataset::currentRawRow() const
{
    if (m_visible.isEmpty())
        return -1;
    // at eof the fields read the last row, as a cursor past the end does
    return m_visible[std::min(m_pos, int(m_visible.size()) - 1)];
}

QVariant Dataset::value(int row, int col) const { return m_rows.value(row).value(col); }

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
    for (int i = 0;; ++i) {
        fetchUntil(i);
        if (i >= m_visible.size())
            return false;
        if (sameValue(m_rows[m_visible[i]][c], value, caseInsensitive)) {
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
    for (int i = 0;; ++i) {
        fetchUntil(i);
        if (i >= m_visible.size())
            return false;
        bool all = true;
        for (int k = 0; k < cols.size() && all; ++k)
            all = sameValue(m_rows[m_visible[i]][cols[k]], values.value(k), true);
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
    const int r = currentRawRow();
    if (r < 0)
        throw DbError(m_name + QStringLiteral(": 没有可编辑的记录"));
    m_editRow = m_rows[r];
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
        rebuildVisible();
        const int raw = m_rows.size() - 1;
        const int vis = m_visible.indexOf(raw);
        m_pos = vis >= 0 ? vis : m_pos;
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
        m_rows[currentRawRow()] = m_editRow;
    }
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
    const int r = currentRawRow();
    if (r < 0)
        throw DbError(m_name + QStringLiteral(": 没有可删除的记录"));
    const int idCol = fieldIndex(QStringLiteral("id"));
    const QString table = baseTable();
    if (idCol < 0 || table.isEmpty())
        throw DbError(m_name + QStringLiteral(": 无法删除：没有 id 字段"));
    m_conn->execNative(QStringLiteral("delete from \"%1\" where id=?").arg(table), Params{{}, {m_rows[r][idCol]}});
    m_rows.remove(r);
    // the statement's later rows moved up by one
    if (m_read > 0)
        --m_read;
    if (m_count > 0)
        --m_count;
    m_sums.clear();
    dropTotalsJob();
    rebuildVisible();
    if (m_pos >= m_visible.size() && m_pos > 0)
        m_pos = m_visible.size() - 1;
    notify();
}

void Dataset::setFilter(std::function<bool(const Dataset&, int)> f)
{
    fetchAll();   // a filter in code sees every row
    ++m_generation;
    m_filter = std::move(f);
    rebuildVisible();
    m_pos = 0;
    notify();
}

void Dataset::clearFilter()
{
    ++m_generation;
    m_filter = nullptr;
    rebuildVisible();
    m_pos = 0;
    notify();
}

double Dataset::sum(const QString& field) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        return 0;
    if (m_partial && !m_filter) {
        const QString key = m_columns[c].name;
        if (!m_sums.contains(key)) {
            if (!m_totalFields.contains(field, Qt::CaseInsensitive))
                const_cast<Dataset*>(this)->m_totalFields << field;
            computeTotals();
        }
        return m_sums.value(key);
    }
    if (m_partial)
        const_cast<Dataset*>(this)->fetchAll();
    double s = 0;
    for (int r : m_visible) {
        const QVariant& v = m_rows[r][c];
        s += v.typeId() == QMetaType::QString ? v.toString().toDouble() : v.toDouble();
    }
    return s;
}

}  // namespace db
