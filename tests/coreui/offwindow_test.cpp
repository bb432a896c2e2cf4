// Long writing work off the window's thread: written on a connection of
// its own while the windows turn, seen by the window's connection once it
// ended; what it throws comes back, its writes gone.
#include "core/datamodule.h"
#include "coreui/offwindow.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "support/accountfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <atomic>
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

// A list's count brought by a reader while the work writes is handed to
// the list after it: taking it reads the book on the window's thread,
// which the work's lock would hold.
TEST_F(OffWindow, AListsCountBroughtMeanwhileIsHandedOverAfterTheWork)
{
    // rows past its first page, counted on a reader
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    db::Dataset list(&accountDb());
    list.setSql("select * from jxc_goods order by g_sn");
    list.addTotalFields({"g_kc"});
    list.open();
    std::atomic<bool> working{false};
    bool tookDuringWork = false, took = false;
    QObject::connect(&list, &db::Dataset::totalsReady, [&] {
        took = true;
        tookDuringWork = tookDuringWork || working;
    });
    list.requestTotals();
    // counted, its count waiting for the window's thread
    QThreadPool::globalInstance()->waitForDone();
    offwindow::run(QStringLiteral("正在处理"), [&](const offwindow::Steps& steps) {
        working = true;
        slowWrite(steps, 300);
        working = false;
    });
    EXPECT_FALSE(tookDuringWork);
    QElapsedTimer waited;
    waited.start();
    while (!took && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    db::Dataset::setDefaultPageSize(savedPage);
    ASSERT_TRUE(took);
    // of the book as the work left it
    EXPECT_EQ(QString::number(list.recordCount()), getScalar("select count(*) from jxc_goods"));
    EXPECT_EQ(list.sum("g_kc"), 1);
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
