#pragma once
#include <QString>

namespace files {
// Copies source over target (an existing target is replaced). False with
// the reason in *error when it fails.
bool copyFile(const QString& source, const QString& target, QString* error = nullptr);
bool ensureFolder(const QString& folder);
}
