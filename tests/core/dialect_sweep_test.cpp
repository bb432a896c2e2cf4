// A sweep over every SQL text the system uses, collected by
// tools/sql_sweep.py: each is translated and prepared (and stepped once,
// inside a transaction that is rolled back) against a new book. Not part of
// the regular run; run it by hand:
//   python3 tools/sql_sweep.py NOTES_DIR build/sweep/statements.sql
//   JXC_SWEEP_SQL=build/sweep/statements.sql build/tests/test_core
//     --gtest_also_run_disabled_tests --gtest_filter='DialectSweep*'
// The failures are written next to the input as <input>.failures.tsv, and
// every statement with a "+" with what it became as <input>.plus.txt.
#include "core/datamodule.h"
#include "platform/db/connection.h"
#include "support/accountfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <sqlite3.h>

namespace {

class DialectSweep : public AccountFixture {};

struct Outcome {
    QString error;         // empty when the statement prepared and ran
    QStringList sqlite;    // what the statement became
};

// Prepares and steps each part; the first failure is the outcome.
QString runParts(db::Connection& c, const QStringList& parts)
{
    for (const QString& part : parts) {
        const QByteArray utf8 = part.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c.handle(), utf8.constData(), utf8.size(), &st, nullptr) != SQLITE_OK) {
            const QString e = QStringLiteral("prepare: ") + QString::fromUtf8(sqlite3_errmsg(c.handle()));
            sqlite3_finalize(st);
            return e;
        }
        const int rc = st ? sqlite3_step(st) : SQLITE_DONE;
        QString e;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            e = QStringLiteral("step: ") + QString::fromUtf8(sqlite3_errmsg(c.handle()));
        sqlite3_finalize(st);
        if (!e.isEmpty())
            return e;
    }
    return {};
}

Outcome tryStatement(db::Connection& c, const QString& jet, const QString& creator)
{
    Outcome o;
    c.begin();
    try {
        if (!creator.isEmpty())
            runParts(c, c.translate(creator));
        o.sqlite = c.translate(jet);
        o.error = runParts(c, o.sqlite);
    } catch (const db::DbError& e) {
        o.error = QStringLiteral("translate: ") + e.message();
    }
    c.rollback();
    c.invalidateSchema();
    return o;
}

TEST_F(DialectSweep, DISABLED_EveryStatementPrepares)
{
    const QString input = qEnvironmentVariable("JXC_SWEEP_SQL", QStringLiteral("build/sweep/statements.sql"));
    QFile in(input);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text)) << input.toStdString();
    QStringList statements;
    for (const QString& line : QString::fromUtf8(in.readAll()).split('\n'))
        if (!line.trimmed().isEmpty())
            statements << line.trimmed();

    // Work tables made by one statement and read by others.
    QHash<QString, QString> creators;
    static const QRegularExpression into(QStringLiteral("\\binto\\s+\\[?(\\w+)\\]?\\s+from\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression create(QStringLiteral("^create\\s+table\\s+\\[?(\\w+)\\]?"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString& s : statements) {
        auto m = into.match(s);
        if (!m.hasMatch())
            m = create.match(s);
        if (m.hasMatch() && !creators.contains(m.captured(1).toLower()))
            creators.insert(m.captured(1).toLower(), s);
    }

    db::Connection& c = accountDb();
    static const QRegularExpression noTable(QStringLiteral("no such table: (\\w+)"));
    QFile out(input + QStringLiteral(".failures.tsv"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream ts(&out);
    // "+" joins texts or adds numbers: every choice made, for review.
    QFile plus(input + QStringLiteral(".plus.txt"));
    ASSERT_TRUE(plus.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream ps(&plus);
    int passed = 0;
    for (const QString& s : statements) {
        if (s.contains('+'))
            ps << s << "\n  -> " << c.translate(s).join(QStringLiteral(" ;; ")) << '\n';
        Outcome o = tryStatement(c, s, {});
        const auto m = noTable.match(o.error);
        if (m.hasMatch() && creators.contains(m.captured(1).toLower()) && creators[m.captured(1).toLower()] != s)
            o = tryStatement(c, s, creators[m.captured(1).toLower()]);
        // The account-set list lives in the catalogue, not in the book.
        if (o.error.contains(QStringLiteral("no such table: jxc_xtzt"))) {
            openCatalogDb();
            o = tryStatement(F_DataModule->ADOConnZT, s, {});
            closeCatalogDb();
        }
        if (o.error.isEmpty()) {
            ++passed;
            continue;
        }
        ts << o.error << '\t' << s << '\t' << o.sqlite.join(QStringLiteral(" ;; ")) << '\n';
    }
    std::printf("sweep: %d statements, %d pass, %d fail\n", int(statements.size()), passed,
                int(statements.size()) - passed);
}

}  // namespace
