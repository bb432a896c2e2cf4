#include "shell/backup.h"

#include "platform/db/connection.h"

#include "core/datamodule.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/programfolder.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"

#include <QDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>

#include <sqlite3.h>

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

namespace {
// A backup killed half way leaves its copy (and, from older versions, the
// copy's journal) beside the backups; the next backup into the folder
// clears them away, but not the copy another workstation is making there.
void removeStaleParts(const QString& target)
{
    const QDir dir = QFileInfo(target).absoluteDir();
    const QStringList names = dir.entryList({QStringLiteral("*.part"), QStringLiteral("*.part-journal")}, QDir::Files);
    for (const QString& n : names) {
        const QString stem = n.left(n.lastIndexOf(QLatin1String(".part")));
        const QString path = dir.filePath(n);
        if (isBackupFileName(stem) && !db::BookCopy::isBeingWritten(path))
            QFile::remove(path);
    }
}

bool g_running = false;
std::function<void(int, int)> g_sliceHook;
constexpr qint64 kMegabyte = 1 << 20;

// How far a copy is, in percent. Once all is copied the box says what goes
// on: the sync to the disk and the rename take seconds on a large book.
int copiedPercent(WorkProgress& box, qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    if (done >= total)
        box.setLabel(QStringLiteral("正在写入磁盘……"));
    return int(std::min(done, total) * 100 / total);
}

// The copy is made on a worker with a read connection of its own, while
// this thread's event loop goes on: the windows paint and the timers fire.
// Until the copy has taken a moment, input waits; then the progress box
// shows how far it is and offers to cancel. Returns once the copy is done,
// so the caller goes on as after a plain call.
void copyOnWorker(const QString& source, int busyTimeoutMs, const QString& target)
{
    if (g_running)
        throw db::DbError(QStringLiteral("正在备份数据，请稍后再试。"));
    g_running = true;
    struct Done {
        ~Done() { g_running = false; }
    } done;
    removeStaleParts(target);

    db::BookCopy copy(source, target, busyTimeoutMs);
    std::atomic<int> pagesDone{0};
    std::atomic<int> pagesTotal{0};
    QString error;
    bool failed = false;
    const auto hook = g_sliceHook;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            copy.run([&](int d, int t) {
                pagesDone = d;
                pagesTotal = t;
                if (hook)
                    hook(d, t);
            });
        } catch (const db::DbError& e) {
            failed = true;
            error = e.message();
        } catch (const std::exception& e) {
            failed = true;
            error = QString::fromLocal8Bit(e.what());
        }
    }));
    worker->start();
    // over the window the backup was started from; 取消 asks the copy to
    // stop at its next slice
    WorkProgress progress(QStringLiteral("正在备份数据，请稍候……"), 100);
    progress.waitFor(
        *worker, [&] { return copiedPercent(progress, pagesDone, pagesTotal); }, [&] { copy.cancel(); },
        QStringLiteral("正在取消备份……"));
    worker->wait();
    if (failed)
        throw db::DbError(error);
}
}  // namespace

bool backupOpenBook(const QString& target, QString* error)
{
    // A copy taken through the connection while it writes would wait for
    // its own transaction forever; the document being saved comes first.
    if (accountDb().transactionDepth() > 0) {
        if (error)
            *error = QStringLiteral("数据正在保存中，请稍后再备份。");
        return false;
    }
    try {
        copyOnWorker(accountDb().path(), accountDb().busyTimeout(), target);
    } catch (const db::DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

bool backupBookFile(const QString& source, const QString& target, QString* error)
{
    try {
        copyOnWorker(source, accountDb().busyTimeout(), target);
    } catch (const db::DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

bool inProgress() { return g_running; }

std::function<void(int, int)> setSliceHook(std::function<void(int, int)> hook)
{
    std::swap(g_sliceHook, hook);
    return hook;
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

bool loadSettings(Settings& s)
{
    openSelect(QStringLiteral("select * from jxc_backup"));
    db::Dataset& q = F_DataModule->QuerySelect;
    const bool found = !q.isEmpty();
    if (found) {
        s.autoBackup = q.fieldByName(QStringLiteral("back_auto")).asBoolean();
        s.onExit = q.fieldByName(QStringLiteral("back_exit")).asBoolean();
        s.hours = int(q.fieldByName(QStringLiteral("back_sj")).asInteger());
        s.days = q.fieldByName(QStringLiteral("back_days")).asString().toInt();
        s.path = q.fieldByName(QStringLiteral("back_path")).asString();
    }
    q.close();
    return found;
}

void saveSettings(const Settings& s)
{
    db::Transaction t(accountDb());
    execSql(QStringLiteral("delete from jxc_backup"));
    accountDb().exec(QStringLiteral("insert into jxc_backup (back_auto,back_exit,back_sj,back_days,back_path) "
                                    "values (:a,:e,:h,:d,:p)"),
                     db::Params::of({{"a", qint64(s.autoBackup ? -1 : 0)},
                                     {"e", qint64(s.onExit ? -1 : 0)},
                                     {"h", s.hours ? QVariant(*s.hours) : QVariant()},
                                     {"d", s.days},
                                     {"p", s.path}}));
    t.commit();
}

bool pathGiven(const QString& path)
{
    if (!path.trimmed().isEmpty())
        return true;
    showMessage(QStringLiteral("备份路径必须填写！"));
    return false;
}

bool storablePath(const QString& path)
{
    if (!pathGiven(path))
        return false;
    if (path.trimmed().size() > kBackPathLength) {
        showMessage(QStringLiteral("备份路径太长，不能超过%1个字符！").arg(kBackPathLength));
        return false;
    }
    return true;
}

namespace {
// A copy the clerk stopped is no failure: say it stopped.
void tellUnmade(const QString& error)
{
    showMessage(error == db::BookCopy::cancelledText() ? QStringLiteral("备份已取消！")
                                                       : QStringLiteral("备份失败！\r\n") + error);
}
}  // namespace

bool backupInto(const QString& folder, const QString& setName,
                const std::function<bool(const QString& target, QString* error)>& copy,
                const std::function<void()>& copied)
{
    const QString dir = folderPath(folder);
    if (!QDir(dir).exists()) {
        showMessage(QStringLiteral("备份失败，文件夹不存在！"));
        return false;
    }
    QString error;
    if (!copy(dir + fileName(setName, Clock::now()), &error)) {
        tellUnmade(error);
        return false;
    }
    if (copied)
        copied();
    showMessage(QStringLiteral("备份完成！"));
    return true;
}

bool backupOpenBookToProgramFolder(const QString& name, const QString& doneText)
{
    const QString target = ProgramFolder::path() + QLatin1Char('/') + fileName(name, Clock::now());
    QString error;
    if (!backupOpenBook(target, &error)) {
        tellUnmade(error);
        return false;
    }
    showMessage(doneText + target);
    return true;
}

bool isAccountDatabase(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("文件不存在"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return fail(QStringLiteral("无法打开该文件"));
    }
    int found = 0;
    sqlite3_stmt* st = nullptr;
    const char* sql = "select count(*) from sqlite_master where type='table' and name in "
                      "('jxc_admin','jxc_role','jxc_xtcs','jxc_goods','jxc_goodslist','jxc_ysyfk')";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        found = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (found != 6)
        return fail(QStringLiteral("不是本系统的帐套数据文件"));
    return true;
}

bool restorableFile(const QString& file)
{
    if (file.trimmed().isEmpty()) {
        showMessage(QStringLiteral("恢复路径必须填写！"));
        return false;
    }
    QString error;
    if (!isAccountDatabase(file.trimmed(), &error)) {
        showMessage(QStringLiteral("恢复失败，所选文件不是有效的帐套备份文件！\r\n") + error);
        return false;
    }
    return true;
}

namespace {
// The restore's copy, made on a worker while the windows paint under the
// progress box. 取消 stops it before the copy takes the book's place: the
// book is then as it was, *stopped set.
bool copyForRestore(const QString& file, const QString& target, QString* error, bool* stopped)
{
    std::atomic<qint64> bytesDone{0};
    std::atomic<qint64> bytesTotal{0};
    std::atomic<bool> stop{false};
    bool copied = false;
    const auto hook = g_sliceHook;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        copied = files::copyFile(file, target, error, [&](qint64 d, qint64 t) {
            bytesDone = d;
            bytesTotal = t;
            if (hook)
                hook(int((d + kMegabyte - 1) / kMegabyte), int((t + kMegabyte - 1) / kMegabyte));
            return !stop;
        });
    }));
    // the book is closed meanwhile: what the readers bring and the backup
    // and mail ticks wait until it is open again
    const db::WriteOffWindow away;
    worker->start();
    WorkProgress progress(QStringLiteral("正在恢复数据，请稍候……"), 100);
    progress.waitFor(
        *worker, [&] { return copiedPercent(progress, bytesDone, bytesTotal); }, [&] { stop = true; },
        QStringLiteral("正在取消恢复……"));
    worker->wait();
    *stopped = !copied && stop;
    return copied;
}
}  // namespace

bool restoreInto(const QString& file, const QString& target, const QString& openBook,
                 const std::function<void()>& copied)
{
    if (!openBook.isEmpty())
        F_DataModule->ADOConn.close();
    // Another workstation in the book would go on with the old one and fail
    // on every write; while the copy is made no one can come in.
    auto alone = db::Connection::takeExclusiveUse(target);
    if (!alone) {
        if (!openBook.isEmpty())
            connectAccountDb(openBook);
        showMessage(QStringLiteral("恢复失败，该帐套正在其他工作站上使用！\r\n\r\n请其他工作站退出该帐套后再恢复。"));
        return false;
    }
    QString error;
    bool stopped = false;
    const bool replaced = copyForRestore(file, target, &error, &stopped);
    alone.reset();
    // the book is opened again whatever happened: the old one when the copy failed
    if (!openBook.isEmpty())
        connectAccountDb(openBook);
    if (!replaced) {
        showMessage(stopped ? QStringLiteral("恢复已取消！") : QStringLiteral("恢复失败！\r\n") + error);
        return false;
    }
    if (copied)
        copied();
    showMessage(QStringLiteral("恢复完成！"));
    return true;
}

void removeUnfinishedRestores(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& n : dir.entryList({QStringLiteral("*.part")}, QDir::Files)) {
        const QString book = n.chopped(int(qstrlen(".part")));
        // a backup's own copy is the next backup's to clear
        if (isBackupFileName(book))
            continue;
        if (const auto alone = db::Connection::takeExclusiveUse(dir.filePath(book)))
            QFile::remove(dir.filePath(n));
    }
}

QPushButton* addPathRows(QGridLayout* g, QWidget* parent, int row, const QString& pathLabel, QLineEdit* path,
                         const QString& progressLabel, QProgressBar* bar)
{
    QPushButton* pick = adminutil::pickButton(parent);
    g->addWidget(new QLabel(pathLabel, parent), row, 0);
    g->addWidget(path, row, 1);
    g->addWidget(pick, row, 2);
    g->addWidget(new QLabel(progressLabel, parent), row + 1, 0);
    g->addWidget(bar, row + 1, 1, 1, 2);
    return pick;
}

void driveProgress(QTimer& timer, QObject* context, std::function<QProgressBar*()> bar)
{
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, context, [&timer, bar = std::move(bar)] {
        QProgressBar* b = bar();
        b->setValue(qMin(100, b->value() + 20));
        if (b->value() >= 100)
            timer.stop();
    });
}

void resetProgress(QTimer& timer, QProgressBar* bar)
{
    timer.stop();
    bar->setValue(0);
}

}  // namespace backup
