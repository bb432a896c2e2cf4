#pragma once
// A second workstation on the test book: its own connection to the same
// file (two db::Connection objects on one book, as two computers have) and
// its own operator name. run() executes core routines - the document
// service, posting, un-approval - as that workstation: meanwhile
// accountDb() answers its connection and curAdminName is its operator.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "platform/db/connection.h"
#include "support/scriptedui.h"

#include <QString>

class Workstation {
public:
    explicit Workstation(const QString& operatorName = curAdminName) : op(operatorName)
    {
        conn.open(accountDb().path(), false);
        ScriptedUi::watch(&conn);
    }
    ~Workstation() { ScriptedUi::unwatch(&conn); }
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    template <class F>
    auto run(F f) -> decltype(f())
    {
        AccountDbScope scope(conn);
        struct Operator {
            QString was;
            explicit Operator(const QString& now) : was(curAdminName) { curAdminName = now; }
            ~Operator() { curAdminName = was; }
        } who(op);
        return f();
    }

    db::Connection conn;
    QString op;
};
