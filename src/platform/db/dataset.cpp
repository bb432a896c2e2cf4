#include "platform/db/dataset.h"

#include <QRegularExpression>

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

void Dataset::setSql(const QString& sql)
{
    close();
    m_sql = sql;
    m_baseTable.clear();
}

void Dataset::open()
{
    if (!m_conn)
        throw DbError(QStringLiteral("数据集未连接数据库：") + m_name);
    Result r = m_conn->query(m_sql, m_params);
    m_columns = std::move(r.columns);
    m_rows = std::move(r.rows);
    m_state = State::Browse;
    rebuildVisible();
    m_pos = 0;
    m_bof = true;
    notify();
}

void Dataset::openWith(const QVector<Column>& columns, const QVector<QVector<QVariant>>& rows)
{
    m_columns = columns;
    m_rows = rows;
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
    m_rows.clear();
    m_visible.clear();
    m_pos = 0;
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
    m_pos = m_visible.isEmpty() ? 0 : int(m_visible.size()) - 1;
    m_bof = m_visible.isEmpty();
    notify();
}

void Dataset::next()
{
    if (m_pos < m_visible.size())
        ++m_pos;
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
int Dataset::recordCount() const { return m_state == State::Inactive ? 0 : int(m_visible.size()); }

int Dataset::recNo() const
{
    if (m_visible.isEmpty())
        return 0;
    return std::min(m_pos, int(m_visible.size()) - 1) + 1;
}

void Dataset::setRecNo(int n)
{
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
    for (int i = 0; i < m_visible.size(); ++i)
        if (sameValue(m_rows[m_visible[i]][c], value, caseInsensitive)) {
            m_pos = i;
            notify();
            return true;
        }
    return false;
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
    for (int i = 0; i < m_visible.size(); ++i) {
        bool all = true;
        for (int k = 0; k < cols.size() && all; ++k)
            all = sameValue(m_rows[m_visible[i]][cols[k]], values.value(k), true);
        if (all) {
            m_pos = i;
            notify();
            return true;
        }
    }
    return false;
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
    rebuildVisible();
    if (m_pos >= m_visible.size() && m_pos > 0)
        m_pos = m_visible.size() - 1;
    notify();
}

void Dataset::setFilter(std::function<bool(const Dataset&, int)> f)
{
    m_filter = std::move(f);
    rebuildVisible();
    m_pos = 0;
    notify();
}

void Dataset::clearFilter()
{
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
    double s = 0;
    for (int r : m_visible) {
        const QVariant& v = m_rows[r][c];
        s += v.typeId() == QMetaType::QString ? v.toString().toDouble() : v.toDouble();
    }
    return s;
}

}  // namespace db
