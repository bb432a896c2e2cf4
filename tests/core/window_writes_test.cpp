// Only core writes documents and ledgers: the window folders (every folder
// of src/ but core and platform) hold no INSERT, UPDATE or DELETE on a
// document head or line table, the stock ledger, the stock rows or the
// balances. Their writes go through the document service
// (core/docservice.h) and core's ledger routines. The per-operator work
// table jxc_tempspxf is not one of those tables.
#include "core/dockinds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

QSet<QString> protectedTables()
{
    QSet<QString> t{QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_kcsp"), QStringLiteral("jxc_ysyfk"),
                    QStringLiteral("jxc_ysyfk_dj")};
    for (const DocKindDef* k : dockinds::all()) {
        t.insert(k->headTable);
        t.insert(k->lineTable);
    }
    return t;
}

// The line without its // comment (a "//" inside a string literal stays).
QString code(const QString& line)
{
    bool inString = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = !inString;
        else if (!inString && c == QLatin1Char('/') && i + 1 < line.size() && line[i + 1] == QLatin1Char('/'))
            return line.left(i);
    }
    return line;
}

// A table given by a placeholder (%1) or joined into the text ("update " + t)
// counts as a document table when what fills it names a head or line table.
bool namesDocumentTable(const QString& filler)
{
    static const QRegularExpression role(QStringLiteral("\\b(headTable|lineTable|head|lines|heads)\\b"));
    return role.match(filler).hasMatch();
}

struct Write {
    QString where;   // file:line
    QString what;
};

QList<Write> writesIn(const QString& root, const QString& relative, const QSet<QString>& tables)
{
    QFile f(QDir(root).filePath(relative));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QTextStream(&f).readAll().split(QLatin1Char('\n'));
    static const QRegularExpression verb(
        QStringLiteral("\\b(insert\\s+into|update|delete\\s+from)\\s+(%\\d+|jxc_\\w+|[\"']\\s*\\+\\s*[\\w.:()]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression firstArg(QStringLiteral("\\.arg\\(\\s*([^,)]*)"));
    QList<Write> found;
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = code(lines[n]);
        for (auto it = verb.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString target = m.captured(2);
            bool hit = false;
            if (target.startsWith(QLatin1String("jxc_"), Qt::CaseInsensitive)) {
                hit = tables.contains(target.toLower());
            } else if (target.startsWith(QLatin1Char('%'))) {
                // the statement's first .arg fills the table
                QString rest = line.mid(m.capturedEnd());
                for (int k = n + 1; k < lines.size() && k <= n + 8 && !rest.contains(QLatin1Char(';')); ++k)
                    rest += QLatin1Char('\n') + code(lines[k]);
                const QRegularExpressionMatch a = firstArg.match(rest);
                hit = a.hasMatch() && namesDocumentTable(a.captured(1));
            } else {
                hit = namesDocumentTable(target);
            }
            if (hit)
                found << Write{QStringLiteral("%1:%2").arg(relative).arg(n + 1), m.captured(0).simplified()};
        }
    }
    return found;
}

TEST(WindowWrites, WindowFoldersWriteNoDocumentLedgerStockOrBalanceTable)
{
    const QString root = QStringLiteral(JXC_SOURCE_TREE);
    ASSERT_TRUE(QDir(root + QStringLiteral("/src/core")).exists()) << root.toStdString();
    const QSet<QString> tables = protectedTables();
    QStringList offending;
    QStringList folders = QDir(root + QStringLiteral("/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.removeAll(QStringLiteral("core"));
    folders.removeAll(QStringLiteral("platform"));
    ASSERT_TRUE(folders.contains(QStringLiteral("purchasing")) && folders.contains(QStringLiteral("coreui")));
    int files = 0;
    for (const QString& folder : folders) {
        QDirIterator it(root + QStringLiteral("/src/") + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(root).relativeFilePath(it.next());
            ++files;
            const QList<Write> writes = writesIn(root, relative, tables);
            for (const Write& w : writes)
                offending << w.where + QStringLiteral(": ") + w.what;
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(offending.isEmpty()) << "window code writes document, ledger, stock or balance tables; go through "
                                        "core (docs:: in core/docservice.h):\n"
                                     << offending.join(QLatin1Char('\n')).toStdString();
}

// The scan finds what it is for: the statements the windows wrote before
// the document service, and not the work table.
TEST(WindowWrites, ScanRecognisesWindowSql)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("w.cpp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write(R"src(accountDb().exec(QStringLiteral("insert into jxc_jhd (gl_djh) values (:n)"));
accountDb().exec(QStringLiteral("delete from %1 where id=:id").arg(m_kind.lineTable));
accountDb().exec(QStringLiteral("UPDATE jxc_kcsp set kc_sl=0"));
run("update " + head + " set x=1");
accountDb().exec(QStringLiteral("delete from jxc_tempspxf where a_name=:op"));
accountDb().exec(QStringLiteral("update %1 set %2=:f where id=:i").arg(m_kind.table, m_kind.col("forbid")));
// delete from jxc_jhsp in a comment
void updateBottomJe();
)src");
    f.close();
    const QList<Write> w = writesIn(dir.path(), QStringLiteral("w.cpp"), protectedTables());
    QStringList where;
    for (const Write& x : w)
        where << x.where;
    EXPECT_EQ(where, (QStringList{"w.cpp:1", "w.cpp:2", "w.cpp:3", "w.cpp:4"}));
}

}  // namespace
