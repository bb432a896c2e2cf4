#pragma once
// What a paged list asks of SQLite, seen through sqlite3_trace_v2 with
// SQLITE_TRACE_STMT on the connection that reads it.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <sqlite3.h>

namespace pagereads {

// The largest offset a page read asked (bound values written out): a page
// counted off from the start shows as a large one. largest: an int.
inline int largestOffset(unsigned, void* largest, void* stmt, void*)
{
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    static const QRegularExpression offset(QStringLiteral("offset (\\d+)$"));
    const auto m = offset.match(QString::fromUtf8(sql).trimmed());
    if (m.hasMatch())
        *static_cast<int*>(largest) = std::max(*static_cast<int*>(largest), m.captured(1).toInt());
    sqlite3_free(sql);
    return 0;
}

// The same for the statements of one list alone, those holding a part of
// its text (and, when given, another part after it: a list read in its
// own order, not turned round), where other lists read on the same
// connection meanwhile.
struct OffsetsOf {
    QString part;
    int largest = 0;
    QString then;
};
inline int largestOffsetOf(unsigned, void* list, void* stmt, void*)
{
    auto* of = static_cast<OffsetsOf*>(list);
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    const QString text = QString::fromUtf8(sql).trimmed();
    sqlite3_free(sql);
    static const QRegularExpression offset(QStringLiteral("offset (\\d+)$"));
    const auto m = offset.match(text);
    const qsizetype at = text.indexOf(of->part);
    if (m.hasMatch() && at >= 0 && (of->then.isEmpty() || text.indexOf(of->then, at) > at))
        of->largest = std::max(of->largest, m.captured(1).toInt());
    return 0;
}

// Statements that read a result to its end (a pass over the whole list).
// seen: an int.
inline int wholeListReads(unsigned, void* seen, void* stmt, void*)
{
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql && QByteArray(sql).trimmed().endsWith("limit -1 offset 0"))
        ++*static_cast<int*>(seen);
    sqlite3_free(sql);
    return 0;
}

}  // namespace pagereads
