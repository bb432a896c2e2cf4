/*
 * Checks that db::BookCopy makes a complete copy of a SQLite book while others use it, and that a
 * copy which fails or is cancelled leaves the target as it was. The fixture builds a book large
 * enough to be copied in several slices. BookCopy::run calls a progress function as the slices go
 * by, and the tests act from inside it: they record progress, commit from another connection or
 * cancel. The result is then judged from the files on disk and from row counts read through a
 * fresh connection.
 */
#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

// A book of a few hundred pages, so a copy goes in several slices.
class BookCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        book = dir.filePath("book.db");
        db::Connection c;
        // The book does not exist yet, so true is passed to create it; existing books are opened
        // with false.
        c.open(book, true);
        c.execNative("create table t (id integer primary key, note text)");
        // One transaction for all the rows; otherwise each of the 2000 inserts would be a commit
        // of its own, with its own disk writes.
        c.begin();
        // 2000 notes of 1000 letters make about 2 MB, or some 500 pages of 4096 bytes.
        for (int i = 0; i < 2000; ++i)
            c.execNative("insert into t (note) values (?)", db::Params{{}, {QString(1000, QChar('a' + i % 26))}});
        c.commit();
    }
    static int count(const QString& path, const QString& where = "1=1")
    {
        db::Connection c;
        c.open(path, false);
        return c.queryNative("select count(*) from t where " + where).rows.at(0).at(0).toInt();
    }
    static void write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A file that cannot be opened reads as empty, so the failure test can compare a target with
    // or without an old backup in one line.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Folders are listed too, so anything a copy leaves behind shows up.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    QTemporaryDir dir;
    QString book;
};

TEST_F(BookCopyTest, CopyIsTheWholeBookInSlicesAndReplacesAnOldFileOfThatName)
{
    const QString target = dir.filePath("主帐套26_03_15_10_30_00.DAT");
    write(target, "an older backup");
    QList<int> seen;
    int pages = 0;
    db::BookCopy(book, target).run([&](int done, int total) {
        seen << done;
        pages = total;
    });
    // With a single slice the order check below would hold without proving anything.
    ASSERT_GT(seen.size(), 1) << "more than one slice";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.last(), pages);
    // Listed before count() opens the target, since opening a book puts a -users file beside it,
    // as with book.db.
    EXPECT_EQ(files(), (QStringList{"book.db", "book.db-users", "主帐套26_03_15_10_30_00.DAT"}));
    EXPECT_EQ(count(target), 2000);
}

TEST_F(BookCopyTest, OtherWorkstationsCommitDuringTheCopyAndTheCopyHoldsTheirTransactionsWhole)
{
    // Another workstation commits transactions of two rows while the copy
    // runs: each commits without waiting for the copy to end, and the copy
    // holds each either whole or not at all. With a commit at every slice
    // the copy still ends (the rest is then read in one snapshot).
    for (const int commitsAt : {1, 1000}) {
        SCOPED_TRACE(commitsAt);
        const QString target = dir.filePath(QStringLiteral("copy%1.DAT").arg(commitsAt));
        // The second round starts with the rows the first one committed, so they have to be
        // counted out.
        const int before = count(book, "note in ('甲','乙')");
        int slices = 0, commits = 0;
        bool committedDuringCopy = true;
        db::BookCopy(book, target).run([&](int, int) {
            if (++slices > commitsAt)
                return;
            std::atomic<bool> committed{false};
            std::thread writer([&] {
                db::Connection w;
                w.setQuietWaits(true);
                // The copy stands still in this callback until join() returns, so a writer blocked
                // by the copy could never outwait it. The short timeout turns that into a DbError,
                // and committed stays false.
                w.setBusyTimeout(200);
                try {
                    w.open(book, false);
                    w.begin();
                    w.execNative("insert into t (note) values ('甲')");
                    w.execNative("insert into t (note) values ('乙')");
                    w.commit();
                    committed = true;
                } catch (const db::DbError&) {
                }
            });
            writer.join();
            // The first three slices must let the writer commit. From the fourth on a refusal is
            // accepted, as the copy may by then be reading its single snapshot.
            committedDuringCopy = committedDuringCopy && (committed || slices > 3);
            commits += committed ? 1 : 0;
        });
        EXPECT_TRUE(committedDuringCopy) << "the first commits do not wait for the copy";
        const int both = count(target, "note in ('甲','乙')");
        // Each transaction adds two rows, so an odd number means one was split.
        EXPECT_EQ(both % 2, 0) << "a transaction copied in part";
        EXPECT_EQ(count(target), 2000 + both);
        // In the first round before is 0 and one commit adds 2 rows, so both has to be exactly 2:
        // above 0, at most 2 and even.
        EXPECT_GE(before + commits * 2, both);
        EXPECT_GT(both, before) << "the copy started again and took the commits in";
    }
}

TEST_F(BookCopyTest, AFailedOrCancelledCopyLeavesNoFileAndTheOldBackupWhole)
{
    const QString name = "主帐套26_03_15_10_30_00.DAT";
    struct Case {
        const char* what;
        std::function<QString(const QString& folder)> target;   // prepares the folder
        bool cancel;
    };
    std::vector<Case> cases{
        {"folder missing", [&](const QString& f) { return f + "/没有/" + name; }, false},
        {"folder is a file",
         [&](const QString& f) {
             write(f + "/文件", "x");
             return f + "/文件/" + name;
         },
         false},
        {"copy cannot be written",
         [&](const QString& f) {
             // A folder that is not empty takes the part file's name, so it can neither be opened
             // as a file nor simply removed.
             QDir().mkpath(f + "/" + name + ".part/占用");
             write(f + "/" + name, "an older backup");
             return f + "/" + name;
         },
         false},
        {"cancelled",
         [&](const QString& f) {
             write(f + "/" + name, "an older backup");
             return f + "/" + name;
         },
         true},
    };
    // root writes into a read-only folder all the same
    if (geteuid() != 0)
        cases.push_back({"read-only folder",
                         [&](const QString& f) {
                             write(f + "/" + name, "an older backup");
                             // Comes after the old backup is written, because from here on no file
                             // can be created in the folder.
                             QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                             return f + "/" + name;
                         },
                         false});
    for (const Case& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString target = c.target(folder.path());
        // Asked only after c.target() has run, since that call puts the old backup in place.
        const bool hadOld = QFile::exists(target);
        db::BookCopy copy(book, target);
        int slices = 0;
        try {
            copy.run([&](int, int) {
                ++slices;
                if (c.cancel)
                    copy.cancel();
            });
            ADD_FAILURE() << c.what << ": reported done";
        } catch (const db::DbError& e) {
            EXPECT_FALSE(e.message().isEmpty()) << c.what;
            if (c.cancel) {
                EXPECT_EQ(e.message(), db::BookCopy::cancelledText());
            }
        }
        // Gives write access back, so the temporary folder can be removed after the read-only
        // case.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (c.cancel) {
            EXPECT_EQ(slices, 1) << "stops after the slice it is at";
        }
        EXPECT_EQ(read(target), hadOld ? QByteArray("an older backup") : QByteArray()) << c.what;
        // isFile() rather than exists(), because in one case a folder of this name was put there
        // by the test itself and may stay.
        EXPECT_FALSE(QFileInfo(db::BookCopy::partPath(target)).isFile()) << c.what;
        // SQLite keeps its rollback journal beside the database under this suffix, so it must go
        // along with the part file.
        EXPECT_FALSE(QFile::exists(db::BookCopy::partPath(target) + "-journal")) << c.what;
    }
    // Whatever happened to the copies, the source book still has all its rows.
    EXPECT_EQ(count(book), 2000);
}

}  // namespace
