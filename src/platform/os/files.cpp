#include "platform/os/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace files {

bool copyFile(const QString& source, const QString& target, QString* error)
{
    if (!QFileInfo::exists(source)) {
        if (error)
            *error = QStringLiteral("文件不存在：") + source;
        return false;
    }
    // Copy beside the target first so a failed copy never destroys the old file.
    const QString tmp = target + ".part";
    QFile::remove(tmp);
    QFile in(source);
    if (!in.copy(tmp)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(tmp);
        if (error)
            *error = QStringLiteral("无法覆盖文件：") + target;
        return false;
    }
    if (!QFile::rename(tmp, target)) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + target;
        QFile::remove(tmp);
        return false;
    }
    return true;
}

bool ensureFolder(const QString& folder)
{
    return QDir().mkpath(folder);
}

}
