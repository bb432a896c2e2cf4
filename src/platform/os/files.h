#pragma once
#include <QString>

namespace files {
// Copies source over target (an existing target is replaced): the copy is
// made beside it ("<target>.part"), on the disk before it replaces the
// target. False with the reason in *error when it fails.
bool copyFile(const QString& source, const QString& target, QString* error = nullptr);
bool ensureFolder(const QString& folder);
// Makes the file's contents (a folder's names: a rename done in it) stay
// on the disk through a power cut; false when the system would not.
bool syncToDisk(const QString& path);
}
