#include "platform/os/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace files {

bool copyFile(const QString& source, const QString& target, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo::exists(source))
        return fail(QStringLiteral("文件不存在：") + source);
    // Copy beside the target first and rename it over the target, so a
    // failed copy never destroys the old file and nobody sees half a file.
    const QString tmp = target + QStringLiteral(".part");
    QFile::remove(tmp);
    QFile in(source);
    QFile out(tmp);
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    const QString why = !ok ? (in.error() != QFile::NoError ? in.errorString() : out.errorString()) : QString();
    out.close();
    if (ok && std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(tmp);
    return fail(ok ? QStringLiteral("无法写入文件：") + target : why);
}

bool ensureFolder(const QString& folder)
{
    return QDir().mkpath(folder);
}

}
