#pragma once
// Every row of every table of the book with each value's storage class, in
// the order the table holds them: two images are equal exactly when nothing
// was written in between (a refused step must leave them so).
#include "core/datamodule.h"

#include <QStringList>

inline QString bookImage()
{
    db::Connection& c = accountDb();
    QStringList out;
    const db::Result tables =
        c.queryNative(QStringLiteral("select name from sqlite_master where type='table' order by name"));
    for (const auto& t : tables.rows) {
        const QString name = t[0].toString();
        out << QStringLiteral("[%1]").arg(name);
        for (const auto& row : c.queryNative(QStringLiteral("select * from \"%1\"").arg(name)).rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("NULL")
                          : v.typeId() == QMetaType::Double
                              ? QStringLiteral("r:") + QString::number(v.toDouble(), 'g', 17)
                              : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}
