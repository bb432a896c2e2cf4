#pragma once
#include <QString>
#include <functional>

namespace files {
// Bytes copied of all, after each megabyte; answers false to stop the copy.
using CopySteps = std::function<bool(qint64 done, qint64 total)>;
// Copies source over target (an existing target is replaced): the copy is
// made beside it ("<target>.part"), on the disk before it replaces the
// target. False with the reason in *error when it fails or steps stopped
// it: the target is then as it was, and no copy is left beside it.
bool copyFile(const QString& source, const QString& target, QString* error = nullptr, const CopySteps& steps = {});
bool ensureFolder(const QString& folder);
// Makes the file's contents (a folder's names: a rename done in it) stay
// on the disk through a power cut; false when the system would not.
bool syncToDisk(const QString& path);
}
