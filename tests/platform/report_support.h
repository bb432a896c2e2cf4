#pragma once
#include "platform/db/dataset.h"
#include "platform/report/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

// Shared by the report tests: datasets filled in memory and the shipped
// templates folder.
namespace reporttest {

inline void fill(db::Dataset& ds, const QStringList& names, const QVector<QVector<QVariant>>& rows)
{
    QVector<db::Column> cols;
    for (const QString& n : names)
        cols.append(db::Column{n, {}, {}, {}});
    ds.openWith(cols, rows);
}

inline QString shippedReportDir()
{
    const QByteArray src = qgetenv("JXC_SOURCE_DIR");
    if (!src.isEmpty())
        return QString::fromLocal8Bit(src) + QStringLiteral("/report");
    // build/tests/<exe> -> the repository's report folder
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../report")).absolutePath();
}

// Every text of a prepared page, in order.
inline QStringList textsOf(const report::PreparedPage& p)
{
    QStringList out;
    for (const auto& o : p.items)
        if (o.kind == report::ObjectKind::Text)
            out << o.text;
    return out;
}

}  // namespace reporttest
