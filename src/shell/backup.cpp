#include "shell/backup.h"

#include "core/datamodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace backup {

QString fileName(const QString& setName, const QDateTime& at)
{
    return setName + at.toString(QStringLiteral("yy_MM_dd_HH_mm_ss")) + QStringLiteral(".DAT");
}

QString folderPath(const QString& folder)
{
    QString f = folder.trimmed();
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString filePath(const QString& folder, const QString& setName, const QDateTime& at)
{
    return folderPath(folder) + fileName(setName, at);
}

bool isBackupFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^.*\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.dat$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

bool backupOpenBook(const QString& target, QString* error)
{
    // The copy is made beside the target and renamed when complete, so a
    // failed backup never leaves a broken file that looks like a backup.
    // A copy taken through the connection while it writes would wait for
    // its own transaction forever; the document being saved comes first.
    if (accountDb().transactionDepth() > 0) {
        if (error)
            *error = QStringLiteral("数据正在保存中，请稍后再备份。");
        return false;
    }
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    try {
        accountDb().backupTo(part);
    } catch (const db::DbError& e) {
        QFile::remove(part);
        if (error)
            *error = e.message();
        return false;
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("无法覆盖文件：") + target;
        return false;
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("无法写入文件：") + target;
        return false;
    }
    return true;
}

int deleteOldBackups(const QString& folder, int days, const QDate& today)
{
    if (days <= 0)
        return 0;
    const QDateTime startOfToday(today, QTime(0, 0));
    const QDir dir(folderPath(folder));
    int deleted = 0;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& f : entries) {
        if (!isBackupFileName(f.fileName()))
            continue;
        const double age = f.lastModified().msecsTo(startOfToday) / 86400000.0;
        if (age > days && QFile::remove(f.absoluteFilePath()))
            ++deleted;
    }
    return deleted;
}

}  // namespace backup
