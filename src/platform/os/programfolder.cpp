/*
 * Keeps one base folder, found on first use or set by the caller, and joins relative names to it
 * with forward slashes.
 */
#include "platform/os/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_folder;
}

QString ProgramFolder::path()
{
    if (g_folder.isEmpty()) {
        g_folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                : QDir::currentPath();
    }
    return g_folder;
}

void ProgramFolder::set(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    // A lone "/" is kept, since the root has no shorter form.
    while (f.size() > 1 && f.endsWith('/'))
        f.chop(1);
    g_folder = f;
}

QString ProgramFolder::file(const QString& relative)
{
    QString r = relative;
    r.replace('\\', '/');
    while (r.startsWith('/'))
        r.remove(0, 1);
    return path() + '/' + r;
}
