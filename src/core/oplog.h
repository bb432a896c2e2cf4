#pragma once
#include <QString>

// The operation log and the setting switch rule.

// Appends one jxc_log row: now ("yyyy-MM-dd HH:mm:ss", only the date at
// exactly midnight), the logged-in operator and the note.
void writeLog(const QString& note);

// A setting is on unless its text is empty, "0" or "False" (exact,
// case-sensitive: "false" counts as on).
bool isTrue(const QString& text);

// 1-based position of the n-th occurrence of sub in text (occurrences may
// overlap); with fewer occurrences the position of the last one found; 0
// when there is none or n <= 0.
int posNth(const QString& sub, const QString& text, int n);

// Inserts a region of that name into jxc_zone unless it is empty or exists.
void addZoneIfMissing(const QString& name);
