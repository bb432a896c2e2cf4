// Long writing work off the window's thread: written on a connection of
// its own while the windows turn, seen by the window's connection once it
// ended; what it throws comes back, its writes gone.
#include "core/datamodule.h"
#include "coreui/offwindow.h"
#include "platform/db/connection.h"
#include "support/accountfixture.h"

#include <QThread>
#include <QTimer>

namespace {

class OffWindow : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        execSql("insert into jxc_goods (g_sn,g_name,g_kc) values ('A1','苹果',0)");
    }
    // a write that takes its time, telling how far it is
    static void slowWrite(const offwindow::Steps& steps, int ms)
    {
        db::Transaction t(accountDb());
        execSql("update jxc_goods set g_kc=g_kc+1 where g_sn='A1'");
        for (int i = 0; i < ms / 10; ++i) {
            QThread::msleep(10);
            steps(i, ms / 10);
        }
        t.commit();
    }
};

TEST_F(OffWindow, WritesOnItsOwnConnectionWhileTheWindowsTurn)
{
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    const db::Connection* used = nullptr;
    offwindow::run(QStringLiteral("正在处理"), [&](const offwindow::Steps& steps) {
        used = &accountDb();
        slowWrite(steps, 500);
    });
    EXPECT_NE(used, &accountDb());
    // held, the window would tick once at the end at most
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(getScalar("select g_kc from jxc_goods where g_sn='A1'"), "1");
}

TEST_F(OffWindow, WhatTheWorkThrowsComesBackAndItsWritesGo)
{
    EXPECT_THROW(offwindow::run(QStringLiteral("正在处理"),
                                [&](const offwindow::Steps&) {
                                    db::Transaction t(accountDb());
                                    execSql("update jxc_goods set g_kc=5 where g_sn='A1'");
                                    throw db::DbError(QStringLiteral("写入失败"));
                                }),
                 db::DbError);
    EXPECT_EQ(getScalar("select g_kc from jxc_goods where g_sn='A1'"), "0");
}

// in the middle of the window's own transaction a connection of its own
// would wait for it: the work runs there, seeing what it wrote
TEST_F(OffWindow, InTheWindowsTransactionRunsOnItsConnection)
{
    db::Transaction t(accountDb());
    execSql("update jxc_goods set g_kc=7 where g_sn='A1'");
    const db::Connection* used = nullptr;
    QString seen;
    offwindow::run(QStringLiteral("正在处理"), [&](const offwindow::Steps& steps) {
        used = &accountDb();
        seen = getScalar("select g_kc from jxc_goods where g_sn='A1'");
        steps(1, 1);
    });
    EXPECT_EQ(used, &accountDb());
    EXPECT_EQ(seen, "7");
}

}  // namespace
