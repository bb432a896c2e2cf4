#pragma once
// The work some statements do, as SQLite counts it: the virtual machine
// steps of every statement the connection runs meanwhile, summed (a kept
// statement counts each run afresh). It grows with the rows the statements
// read, not with the machine's speed.
#include "platform/db/connection.h"

#include <cstring>
#include <QString>
#include <functional>
#include <sqlite3.h>

inline int vmSteps(db::Connection& c, const std::function<void()>& work)
{
    int steps = 0;
    sqlite3_trace_v2(
        c.handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void* sum, void* st, void*) {
            *static_cast<int*>(sum) += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(st), SQLITE_STMTSTATUS_VM_STEP, 1);
            return 0;
        },
        &steps);
    work();
    sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
    return steps;
}

// The statements run meanwhile whose text starts so ("update jxc_importdata").
inline int statementsRun(db::Connection& c, const char* start, const std::function<void()>& work)
{
    struct Count {
        const char* start;
        int n = 0;
    } count{start};
    sqlite3_trace_v2(
        c.handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void* p, void* st, void*) {
            auto* count = static_cast<Count*>(p);
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
            count->n += sql && std::strncmp(sql, count->start, std::strlen(count->start)) == 0 ? 1 : 0;
            return 0;
        },
        &count);
    work();
    sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
    return count.n;
}

// Many rows made at once for such a measure: `insert` ("insert into t (a,b)")
// takes `values` ("'ghs',cast(i as text)") for each i from `from` on.
inline void insertNumbered(db::Connection& c, const QString& insert, const QString& values, int from, int count)
{
    c.execNative(QStringLiteral("with recursive n(i) as (select %1 union all select i+1 from n where i<%2) %3 select %4 from n")
                     .arg(from)
                     .arg(from + count - 1)
                     .arg(insert, values));
}
