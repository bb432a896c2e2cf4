#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// Backup files of an account set: "<set name><yy_mm_dd_hh_nn_ss>.DAT", an
// online copy of the open book, and the deletion of old ones.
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

// Copies the open account database into target with SQLite's online
// backup, so the copy is consistent while the book is in use. An existing
// file of that name is replaced only by a complete copy. False with the
// reason in *error when it fails.
bool backupOpenBook(const QString& target, QString* error = nullptr);

// Deletes the backups (isBackupFileName) in folder last written more than
// days days before the start of today; days <= 0 keeps every file. Other
// files are never touched. Returns the number of files deleted.
int deleteOldBackups(const QString& folder, int days, const QDate& today);

}  // namespace backup
