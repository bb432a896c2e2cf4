#pragma once
#include "platform/db/dataset.h"
#include "platform/report/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <zip.h>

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

// One file of a zip package (a workbook's sheet XML); empty when missing.
inline QByteArray zipEntry(const QString& path, const char* name)
{
    QByteArray out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, qsizetype(n));
        zip_fclose(f);
    }
    zip_discard(z);
    return out;
}

}  // namespace reporttest
