#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// Rewrites SQL written for Access/Jet into SQLite's dialect:
//  - "select top N" (also in sub-selects and unions) becomes "limit N";
//  - Jet type names map to SQLite types that keep REAL affinity for money
//    and quantities, TEXT COLLATE NOCASE for texts (Jet compares texts
//    case-insensitively), BOOLINT for bit columns (Jet's true is -1);
//  - True/False literals become -1/0, #date# literals text literals, double
//    quoted literals single quoted, "/" always divides as real numbers;
//  - "+" joins texts where an operand is a text (a string literal, a text
//    column, a text function), "&" always joins;
//  - "select ... into t from" becomes "create table t as select ... from";
//  - "alter table t add a x, b y" becomes one statement per column;
//  - "alter table t alter column c text(n)" on a text column is nothing to
//    do (texts have no length here); other type changes are refused;
//  - two minus signs never meet: "--" is a comment in SQLite.
namespace jet {

struct Schema {
    // Lower-cased names of the columns that hold text in some table.
    std::function<bool(const QString& lowerName)> isTextColumn;
};

// One Jet statement in, one or more SQLite statements out.
QStringList translate(const QString& jetSql, const Schema& schema);

// The SQLite column type for a Jet type name ("numeric(28,6)" -> "REAL").
QString mapType(const QString& jetType);

}
