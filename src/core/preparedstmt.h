#pragma once
#include "core/datamodule.h"
#include "platform/db/connection.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <sqlite3.h>

// A prepared statement of the account connection's cache: routines that run
// once per ledger row parse their statements once per connection, not once
// per row. Binds by position from 1.
class PreparedStmt {
public:
    explicit PreparedStmt(const char* sql, db::Connection& c = accountDb())
        : m_c(c), m_sql(QByteArray::fromRawData(sql, int(qstrlen(sql)))), m_s(c.takeStatement(m_sql))
    {
    }
    // a text made at run time, kept with the statement
    explicit PreparedStmt(const QByteArray& sql, db::Connection& c = accountDb())
        : m_c(c), m_sql(sql), m_s(c.takeStatement(m_sql))
    {
    }
    ~PreparedStmt() { m_c.giveBackStatement(m_sql, m_s); }
    PreparedStmt(const PreparedStmt&) = delete;
    PreparedStmt& operator=(const PreparedStmt&) = delete;

    void bind(int i, const QString& v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(m_s, i, u.constData(), u.size(), SQLITE_TRANSIENT);
    }
    // by name, for texts that share their conditions with the named
    // parameters of db::Params; names the statement lacks are passed over
    void bindNamed(const QVariantMap& values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (const int i = sqlite3_bind_parameter_index(m_s, (':' + it.key()).toUtf8().constData()); i > 0)
                bind(i, it.value().toString());
    }
    void bind(int i, double v) { sqlite3_bind_double(m_s, i, v); }
    void bind(int i, qint64 v) { sqlite3_bind_int64(m_s, i, v); }
    // a value as read, of whatever type
    void bind(int i, const sqlite3_value* v) { sqlite3_bind_value(m_s, i, v); }
    bool step()
    {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE) {
            m_c.stepFailed();
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_s))).toLower());
        }
        return false;
    }
    void reset()
    {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    double num(int col) const { return sqlite3_column_double(m_s, col); }   // NULL and text -> 0
    qint64 int64(int col) const { return sqlite3_column_int64(m_s, col); }
    sqlite3_stmt* handle() const { return m_s; }
    // valid until the next step; sqlite3_value_dup keeps it
    sqlite3_value* value(int col) const { return sqlite3_column_value(m_s, col); }
    bool isNull(int col) const { return sqlite3_column_type(m_s, col) == SQLITE_NULL; }
    // read in place for a pass over many rows: valid until the next step;
    // its length is bytes()
    const unsigned char* rawText(int col) const { return sqlite3_column_text(m_s, col); }
    int bytes(int col) const { return sqlite3_column_bytes(m_s, col); }
    QString text(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_s, col));
        return p ? QString::fromUtf8(p) : QString();
    }

private:
    db::Connection& m_c;
    QByteArray m_sql;   // a literal is not copied
    sqlite3_stmt* m_s = nullptr;
};
