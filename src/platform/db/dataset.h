#pragma once
#include "platform/db/connection.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {

class Dataset;

// One field of the current row, read as the original's fields read.
class Field {
public:
    Field(Dataset* ds, int index) : m_ds(ds), m_index(index) {}
    bool valid() const { return m_index >= 0; }
    QString name() const;
    QVariant value() const;
    bool isNull() const;
    QString asString() const;     // NULL -> "", numbers in plain form, bits "True"/"False"
    double asFloat() const;       // NULL and non-numbers -> 0
    qint64 asInteger() const;
    bool asBoolean() const;       // non-zero, or "True"
    void setValue(const QVariant& v);   // dataset must be in edit or append
    void setAsString(const QString& s) { setValue(s); }
    void setAsFloat(double d) { setValue(d); }
    void setAsInteger(qint64 i) { setValue(i); }
    void setAsBoolean(bool b) { setValue(qint64(b ? -1 : 0)); }

private:
    Dataset* m_ds;
    int m_index;
};

// In place of an ADO query with a static cursor: SQL text, all rows in
// memory, field access by name, navigation, locate, filter, and
// append/edit/post/delete written back to the base table by id.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(Connection* conn = nullptr, const QString& name = {}, QObject* parent = nullptr);

    void setConnection(Connection* c) { m_conn = c; }
    Connection* connection() const { return m_conn; }
    QString name() const { return m_name; }

    QString sql() const { return m_sql; }
    void setSql(const QString& sql);            // closes; does not open
    Params& params() { return m_params; }

    void open();                                // throws DbError
    void close();
    bool active() const { return m_state != State::Inactive; }
    void requery();                             // reopen, keeping the current row by id or position
    // Fills the dataset from rows read elsewhere (a spreadsheet).
    void openWith(const QVector<Column>& columns, const QVector<QVector<QVariant>>& rows);

    // navigation (over the rows the filter lets through)
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;
    int recNo() const;                          // 1-based, 0 when empty
    void setRecNo(int n);
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = true);
    bool locate(const QStringList& fields, const QVariantList& values);

    // fields
    int fieldCount() const { return m_columns.size(); }
    int fieldIndex(const QString& name) const;  // -1 when absent
    Field fieldByName(const QString& name);     // throws DbError when absent
    Field fields(int i) { return Field(this, i); }
    QString fieldName(int i) const { return m_columns.value(i).name; }
    const QVector<Column>& columns() const { return m_columns; }
    QVariant value(int row, int col) const;     // raw access by absolute row
    int rawRowCount() const { return m_rows.size(); }
    int currentRawRow() const;                  // absolute index of the current row, -1 when none

    // editing
    void append();
    void edit();
    void post();                                // throws DbError
    void cancel();
    void deleteRecord();
    State state() const { return m_state; }
    void setBaseTable(const QString& table) { m_baseTable = table; }
    QString baseTable() const;

    // filter: a predicate over the absolute row index
    void setFilter(std::function<bool(const Dataset&, int row)> f);
    void clearFilter();
    bool filtered() const { return bool(m_filter); }

    // for grids and totals: rows the filter lets through, in order
    const QVector<int>& visibleRows() const { return m_visible; }
    double sum(const QString& field) const;

signals:
    void changed();         // rows, filter or current row changed

private:
    friend class Field;
    void rebuildVisible();
    void setField(int col, const QVariant& v);
    void notify() { emit changed(); }

    Connection* m_conn;
    QString m_name;
    QString m_sql;
    Params m_params;
    State m_state = State::Inactive;
    QVector<Column> m_columns;
    QVector<QVector<QVariant>> m_rows;
    QVector<int> m_visible;
    int m_pos = 0;          // index into m_visible; == size means eof
    bool m_bof = true;
    std::function<bool(const Dataset&, int)> m_filter;
    QVector<QVariant> m_editRow;
    QVector<bool> m_touched;
    QString m_baseTable;
};

}  // namespace db
