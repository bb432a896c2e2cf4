#pragma once
// The book as text, to show that a refused step left it byte for byte as it
// was: every row of the tables named (or of every table of the book), in
// the order they were written, each value as stored.
#include "core/datamodule.h"

#include <QStringList>

namespace bookdump {

inline QString tables(const QStringList& names)
{
    QString out;
    for (const QString& t : names) {
        out += QStringLiteral("== ") + t + u'\n';
        for (const auto& r : accountDb().queryNative(QStringLiteral("select * from \"%1\"").arg(t)).rows) {
            QStringList values;
            for (const QVariant& v : r)
                values << (v.isNull() ? QStringLiteral("<null>") : QString::fromUtf8(v.toByteArray()));
            out += values.join(u'|') + u'\n';
        }
    }
    return out;
}

inline QString whole()
{
    QStringList names;
    for (const auto& r : accountDb()
                             .queryNative(QStringLiteral("select name from sqlite_master where type='table' and name "
                                                         "not like 'sqlite_%' order by name"))
                             .rows)
        names << r[0].toString();
    return tables(names);
}

}  // namespace bookdump
