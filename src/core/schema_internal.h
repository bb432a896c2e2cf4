#pragma once
#include <QString>
#include <QStringList>

// Shared by the schema sources; not for callers outside the schema.
namespace schema {

struct TableDef {
    QString name;
    QString columns;    // "name type;name type;..." (Jet types)
    QStringList rows;   // the default rows' insert statements, in order
};

// "name type" of every column (without id) in table order.
QStringList columnDefs(const QString& table);
// The Jet type of a column in the current layout ("nvarchar (64)").
QString columnType(const QString& table, const QString& column);
// The create statement of a table in the Jet dialect.
QString createStatement(const QString& table);
// Creates the indexes of a table that are missing.
void createIndexes(const QString& table);

}  // namespace schema
