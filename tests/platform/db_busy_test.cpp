#include "platform/db/connection.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

class BusyBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("book.db");
        db::Connection c;
        c.open(path, true);
        c.execNative("create table t (id integer primary key, who text)");
    }
    int rows(db::Connection& c, const char* who)
    {
        return c.queryNative(QStringLiteral("select count(*) from t where who='%1'").arg(who)).rows[0][0].toInt();
    }
    QTemporaryDir dir;
    QString path;
};

// Another workstation holds the write lock: the wait ends within the
// timeout in the Chinese busy message, and what was begun is not saved.
TEST_F(BusyBook, AHeldBookGivesTheBusyMessageSoonAndSavesNothing)
{
    db::Connection mine, other;
    mine.open(path, false);
    other.open(path, false);
    mine.setBusyTimeout(1500);
    QList<bool> waits;
    const auto previous = db::setBusyWaitHook([&](bool on) { waits << on; });
    other.begin();
    QElapsedTimer t;
    t.start();
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "transaction" : "single statement");
        try {
            if (inTransaction) {
                db::Transaction tx(mine);
                mine.execNative("insert into t (who) values ('mine')");
                tx.commit();
            } else {
                mine.execNative("insert into t (who) values ('mine')");
            }
            ADD_FAILURE() << "saved on a held book";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.busy());
            EXPECT_EQ(e.message(), db::busyText());
        }
    }
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_EQ(waits, (QList<bool>{true, false, true, false}));
    other.rollback();
    db::setBusyWaitHook(previous);
    EXPECT_EQ(rows(mine, "mine"), 0);
    EXPECT_EQ(mine.transactionDepth(), 0);
    mine.execNative("insert into t (who) values ('mine')");   // free again
    EXPECT_EQ(rows(mine, "mine"), 1);
}

// Two workstations writing without a pause: a third that waits still gets
// its turn, every time, well within its timeout.
TEST_F(BusyBook, AWaiterGetsThroughSteadyWritingElsewhere)
{
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    auto writer = [&](const char* who) {
        db::Connection c;
        c.open(path, false);
        while (!stop) {
            try {
                db::Transaction tx(c);
                c.execNative(QStringLiteral("insert into t (who) values ('%1')").arg(who));
                sqlite3_sleep(3);   // some work inside the transaction
                tx.commit();
                ++written;
            } catch (const db::DbError&) {
            }
        }
    };
    std::thread a(writer, "a"), b(writer, "b");
    db::Connection mine;
    mine.open(path, false);
    mine.setBusyTimeout(3000);
    int saved = 0;
    for (int i = 0; i < 8; ++i) {
        sqlite3_sleep(30);
        try {
            db::Transaction tx(mine);
            mine.execNative("insert into t (who) values ('mine')");
            tx.commit();
            ++saved;
        } catch (const db::DbError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(saved, 8);
    EXPECT_GT(written.load(), 20);   // the others were writing all along
}

// A restore asks whether anyone else is in the book.
TEST_F(BusyBook, ExclusiveUseOnlyWhenNoOtherConnectionIsOpen)
{
    auto alone = db::Connection::takeExclusiveUse(path);
    ASSERT_TRUE(alone);
    db::Connection late;
    late.setBusyTimeout(200);
    EXPECT_THROW(late.open(path, false), db::DbError);   // not while a restore is going on
    alone.reset();
    db::Connection other;
    other.open(path, false);
    EXPECT_FALSE(db::Connection::takeExclusiveUse(path));
    other.close();
    EXPECT_TRUE(db::Connection::takeExclusiveUse(path));
}

}  // namespace
