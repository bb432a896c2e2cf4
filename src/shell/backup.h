#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class QGridLayout;
class QLineEdit;
class QObject;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

// The longest backup folder jxc_backup.back_path keeps.
constexpr int kBackPathLength = 200;

// Backup files of an account set: "<set name><yy_mm_dd_hh_nn_ss>.DAT", an
// online copy of the open book, and the deletion of old ones; the backup
// settings; and the steps the backup and restore windows share.
namespace backup {

// "<set name>" + the moment as "yy_mm_dd_hh_nn_ss" + ".DAT".
QString fileName(const QString& setName, const QDateTime& at);

// A folder as stored in the settings ("D:\备份" or "D:\备份\") in the form
// the file system takes, ending with "/".
QString folderPath(const QString& folder);

// folderPath(folder) + fileName(setName, at).
QString filePath(const QString& folder, const QString& setName, const QDateTime& at);

// Whether a file name is one this program gives its backups. Only such
// files are ever deleted as old backups.
bool isBackupFileName(const QString& name);

// Copies the open account database into target: a snapshot of the book
// made on a worker thread while the windows go on (a progress dialog with
// "取消" when it takes a moment); returns when the copy is done. An existing
// file of that name is replaced only by a complete copy. False with the
// reason in *error when it fails or was cancelled (db::BookCopy::cancelledText()).
bool backupOpenBook(const QString& target, QString* error = nullptr);
// The same for a book that is not the open one (another account set), so the
// copy is consistent even while another workstation writes to it.
bool backupBookFile(const QString& source, const QString& target, QString* error = nullptr);

// A backup copy is being made (the caller's event loop turns meanwhile).
bool inProgress();
// Called on the worker after each slice of a copy (pages done, pages in
// all; a restore's megabytes); tests hold a copy half way with it. Answers
// the previous hook.
std::function<void(int, int)> setSliceHook(std::function<void(int, int)> hook);

// Deletes the backups (isBackupFileName) in folder last written more than
// days days before the start of today; days <= 0 keeps every file. Other
// files are never touched. Returns the number of files deleted.
int deleteOldBackups(const QString& folder, int days, const QDate& today);

// --- the settings row of jxc_backup

struct Settings {
    bool autoBackup = false;     // back_auto
    bool onExit = false;         // back_exit
    std::optional<int> hours;    // back_sj; unset leaves the column empty
    int days = 0;                // back_days
    QString path;                // back_path
};

// The one row of jxc_backup into s; false (s untouched) when there is none.
bool loadSettings(Settings& s);
// Replaces the row of jxc_backup by s, in one transaction.
void saveSettings(const Settings& s);

// --- the steps of the backup and restore windows; each one tells the
// operator what went wrong (or that it is done) through the Ui seam

// False after saying so when no backup folder was typed.
bool pathGiven(const QString& path);
// pathGiven, and short enough for jxc_backup.back_path; false after saying
// why not.
bool storablePath(const QString& path);
// Writes a backup of the set setName into folder (as typed) with
// copy(target, error) and tells how it went; copied runs once the copy is
// made, before that is said. False when the folder is missing or the copy
// failed.
bool backupInto(const QString& folder, const QString& setName,
                const std::function<bool(const QString& target, QString* error)>& copy,
                const std::function<void()>& copied = {});

// Backs the open book up as "<name><moment>.DAT" in the program folder
// (before a clean-up or a settlement) and says doneText followed by the
// file's path, or why it failed.
bool backupOpenBookToProgramFolder(const QString& name, const QString& doneText);

// Whether path is an account database of this system: opens it read-only
// and finds its tables. The reason in *error when not.
bool isAccountDatabase(const QString& path, QString* error = nullptr);
// A restore file was chosen and is an account database; false after
// saying why not.
bool restorableFile(const QString& file);
// Replaces the book at target by a copy of file and tells how it went. The
// copy is made on a worker under the progress box, whose 取消 leaves the
// book as it was. For the open book (openBook names its database file) the
// connection is closed for the copy and opened again whatever happened.
// copied runs once the copy is made, before that is said.
bool restoreInto(const QString& file, const QString& target, const QString& openBook = QString(),
                 const std::function<void()>& copied = {});
// The copies restores killed half way left in the folder ("<book>.part"),
// removed; not the one a restore is making now (it holds its book alone).
void removeUnfinishedRestores(const QString& folder);

// The rows "<pathLabel> [path][...]" and "<progressLabel> [bar]" of a
// backup window, from row on, with labels made in parent; returns the
// "..." button.
QPushButton* addPathRows(QGridLayout* g, QWidget* parent, int row, const QString& pathLabel, QLineEdit* path,
                         const QString& progressLabel, QProgressBar* bar);

// The windows' progress: each tick of timer (100 ms) moves bar() a fifth
// further, and the timer stops once the bar is full.
void driveProgress(QTimer& timer, QObject* context, std::function<QProgressBar*()> bar);
// An empty bar at every attempt: the timer is started only once the copy is
// made (the copied step above), so a failure leaves the bar empty.
void resetProgress(QTimer& timer, QProgressBar* bar);

}  // namespace backup
