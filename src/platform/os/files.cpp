#include "platform/os/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace files {

bool copyFile(const QString& source, const QString& target, QString* error, const CopySteps& steps)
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
    const qint64 total = ok ? in.size() : 0;
    qint64 done = 0;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        done += chunk.size();
        if (ok && steps && !steps(done, total)) {
            out.close();
            QFile::remove(tmp);
            return fail(QStringLiteral("已取消"));
        }
    }
    // on the disk before it takes the target's place, or a power cut after
    // the rename could leave the book an empty file
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    const QString why = !ok ? (in.error() != QFile::NoError ? in.errorString() : out.errorString()) : QString();
    out.close();
    if (ok && std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) == 0) {
        // the rename itself lasts once the folder is synced
        syncToDisk(QFileInfo(target).absolutePath());
        return true;
    }
    QFile::remove(tmp);
    return fail(ok ? QStringLiteral("无法写入文件：") + target : why);
}

bool syncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (QFileInfo(path).isDir() ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool ensureFolder(const QString& folder)
{
    return QDir().mkpath(folder);
}

}
