#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/office/excel.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/ui/datagrid.h"
#include "platform/db/windowwait.h"
#include "platform/ui/progress.h"
#include "support/bookwait.h"
#include "support/clerkkeys.h"
#include "support/pagereads.h"
#include "support/printedpages.h"
#include "support/programfixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QMutex>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <thread>

// A result longer than a page: what the windows see must be the whole
// result, read a page at a time.
namespace {

constexpr int kRows = 23;
constexpr int kPage = 4;

// A gate the book's kept readers wait at: page_gate(x) is x, but off the
// window's thread it waits while the gate is shut. A list whose statement
// names it is seen before its rows come from a reader, whatever the
// machine's speed; the window's own reads pass at once.
struct ReaderGate {
    QMutex lock;
    QWaitCondition opened;
    bool shut = false;
};
ReaderGate& readerGate()
{
    static ReaderGate gate;
    return gate;
}
void pageGate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        ReaderGate& g = readerGate();
        QMutexLocker l(&g.lock);
        while (g.shut)
            g.opened.wait(&g.lock);
    }
    sqlite3_result_value(ctx, argv[0]);
}
void addPageGate(sqlite3* db)
{
    sqlite3_create_function(db, "page_gate", 1, SQLITE_UTF8, nullptr, &pageGate, nullptr, nullptr);
}
void noGate(sqlite3*) {}
const bool g_pageGate = (db::addConnectionSetup(&addPageGate, &noGate), true);

// The gate shut while it lives.
class ShutGate {
public:
    ShutGate() { set(true); }
    ~ShutGate() { open(); }
    void open() { set(false); }

private:
    static void set(bool shut)
    {
        QMutexLocker l(&readerGate().lock);
        readerGate().shut = shut;
        readerGate().opened.wakeAll();
    }
};

// The goods list read through the gate.
const char* const kGatedGoods = "select * from jxc_goods where page_gate(id) order by g_sn";

// Page reads of a connection (statements limited to a page). seen: an int.
int pageStatements(unsigned, void* seen, void* stmt, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql && QByteArray(sql).contains("jxc_page_limit"))
        ++*static_cast<int*>(seen);
    return 0;
}

class PagingTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        savedPage = db::Dataset::defaultPageSize();
        db::Dataset::setDefaultPageSize(kPage);
        conn.open(file("data/t.mdb"));
        conn.exec("CREATE TABLE jxc_goods ([id] Counter,[g_sn] varchar (32),[g_name] nvarchar (128),"
                  "[g_kc] numeric(28,6),[g_jy] bit, Constraint StatePrimary Primary key ([id]))");
        conn.begin();
        for (int i = 1; i <= kRows; ++i)
            conn.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values (?,?,?,0)"),
                            db::Params{{}, {QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')),
                                            i == 7 ? QStringLiteral("O'Brien 扳手") : QStringLiteral("商品%1").arg(i),
                                            i * 1.5}});
        conn.commit();
        ds = std::make_unique<db::Dataset>(&conn, QStringLiteral("Q_Goods"));
        ds->setSql("select * from jxc_goods order by g_sn");
        ds->open();
    }
    void TearDown() override
    {
        grid.reset();
        ds.reset();
        conn.close();
        db::Dataset::setDefaultPageSize(savedPage);
        ProgramFixture::TearDown();
    }
    DataGrid& makeGrid()
    {
        grid = std::make_unique<DataGrid>();
        grid->addColumn(QStringLiteral("商品编号"), "g_sn", 90);
        grid->addColumn(QStringLiteral("商品名称"), "g_name", 140);
        grid->addColumn(QStringLiteral("当前库存"), "g_kc", 90);
        grid->setDataset(ds.get());
        grid->resize(400, 200);
        return *grid;
    }
    QStringList walk()
    {
        QStringList codes;
        for (ds->first(); !ds->eof(); ds->next())
            codes << ds->fieldByName("g_sn").asString();
        return codes;
    }
    static double total(int n) { return 1.5 * n * (n + 1) / 2; }

    db::Connection conn;
    std::unique_ptr<db::Dataset> ds;
    std::unique_ptr<DataGrid> grid;
    int savedPage = 0;
};

TEST_F(PagingTest, OpenReadsOnePageYetCountsSumsAndWalksTheWholeResult)
{
    EXPECT_EQ(ds->heldRows(), kPage);
    EXPECT_TRUE(ds->canFetchMore());
    EXPECT_EQ(ds->recordCount(), kRows);
    EXPECT_DOUBLE_EQ(ds->sum("g_kc"), total(kRows));
    EXPECT_EQ(ds->heldRows(), kPage) << "counting and summing read no rows";

    const QStringList codes = walk();
    ASSERT_EQ(codes.size(), kRows);
    EXPECT_EQ(codes.first(), "G001");
    EXPECT_EQ(codes.last(), "G023");
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), kRows);

    // locate and record numbers beyond the pages read
    ds->close();
    ds->open();
    EXPECT_TRUE(ds->locate("g_sn", "G019"));
    EXPECT_EQ(ds->recNo(), 19);
    EXPECT_FALSE(ds->locate("g_sn", "G999"));
    ds->open();
    ds->setRecNo(22);
    EXPECT_EQ(ds->fieldByName("g_sn").asString(), "G022");
    ds->open();
    ds->last();
    EXPECT_EQ(ds->fieldByName("g_sn").asString(), "G023");
}

TEST_F(PagingTest, AResultThatFitsInAPageIsHeldWhole)
{
    ds->setSql("select * from jxc_goods where id<=3 order by g_sn");
    ds->open();
    EXPECT_FALSE(ds->canFetchMore());
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_DOUBLE_EQ(ds->sum("g_kc"), total(3));
    // a statement that is no select is read as before
    ds->setSql("pragma table_info(jxc_goods)");
    ds->open();
    EXPECT_FALSE(ds->canFetchMore());
    EXPECT_EQ(ds->recordCount(), 5);
}

TEST_F(PagingTest, DeletingInAPagedResultSkipsNoLaterRow)
{
    ds->setRecNo(2);
    ds->deleteRecord();
    EXPECT_EQ(ds->recordCount(), kRows - 1);
    const QStringList codes = walk();
    EXPECT_EQ(codes.size(), kRows - 1);
    EXPECT_FALSE(codes.contains("G002"));
    EXPECT_TRUE(codes.contains("G005"));
    EXPECT_DOUBLE_EQ(ds->sum("g_kc"), total(kRows) - 3);
}

TEST_F(PagingTest, AnotherWorkstationWritesWhileAResultIsHalfRead)
{
    ASSERT_TRUE(ds->canFetchMore());
    db::Connection other;
    other.open(conn.path(), false);
    other.begin();
    other.execNative(QStringLiteral("update jxc_goods set g_name='改' where g_sn='G020'"));
    EXPECT_NO_THROW(other.commit()) << "a page read holds no lock between pages";
    EXPECT_TRUE(ds->locate("g_sn", "G020"));
    EXPECT_EQ(ds->fieldByName("g_name").asString(), "改");
}

TEST_F(PagingTest, TheGridAppendsPagesAsItScrollsAndTotalsTheWholeResult)
{
    DataGrid& g = makeGrid();
    QAbstractItemModel* m = g.model();
    EXPECT_EQ(m->rowCount(), kPage);

    ds->setRecNo(2);
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(m->canFetchMore({}));
    m->fetchMore({});
    EXPECT_EQ(m->rowCount(), 2 * kPage);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(g.view()->currentIndex().row(), 1) << "the current row stays where it was";

    g.show();
    g.view()->scrollToBottom();
    for (int i = 0; i < 10 && m->canFetchMore({}) && m->rowCount() <= 2 * kPage; ++i) {
        g.view()->scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_GT(m->rowCount(), 2 * kPage) << "scrolling to the end reads on";

    // once the footer has counted them every row is there to scroll to
    g.setSummary("g_kc", Summary::Sum);
    g.setSummary("g_sn", Summary::Count);
    EXPECT_EQ(g.footerText("g_kc"), QString::number(total(kRows)));
    EXPECT_EQ(g.footerText("g_sn"), QString::number(kRows));
    QCoreApplication::processEvents();
    EXPECT_EQ(m->rowCount(), kRows);
    EXPECT_FALSE(m->canFetchMore({}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(g.view()->currentIndex().row(), 1);
    EXPECT_EQ(g.cellText(kRows - 1, "g_sn"), "G023");
}

TEST_F(PagingTest, AHeaderClickSortsByAskingSQLiteAgain)
{
    DataGrid& g = makeGrid();
    g.show();
    QHeaderView* h = g.view()->horizontalHeader();
    const QPoint kc(h->sectionViewportPosition(2) + 10, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, kc);
    EXPECT_EQ(ds->sortField(), "g_kc");
    EXPECT_EQ(g.cellText(0, "g_sn"), "G001");
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, kc);
    EXPECT_TRUE(ds->sortDescending());
    EXPECT_EQ(g.cellText(0, "g_sn"), "G023");
    EXPECT_EQ(g.model()->rowCount(), kPage) << "a sort reads the first page again";
    EXPECT_TRUE(h->isSortIndicatorShown());
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);

    // a new statement forgets the order of the old one
    ds->setSql("select g_name from jxc_goods");
    ds->open();
    EXPECT_TRUE(ds->sortField().isEmpty());
}

TEST_F(PagingTest, TypedSearchesFilterInSQLiteAfterAPauseWithTheKeyBound)
{
    DataGrid& g = makeGrid();
    QSignalSpy applied(&g, &DataGrid::filterApplied);
    const QStringList fields{"g_sn", "g_name"};
    g.quickSearch(QStringLiteral("G01"), fields);
    EXPECT_EQ(ds->recordCount(), kRows) << "nothing asked while the clerk types";
    ASSERT_TRUE(applied.wait(2000));
    EXPECT_TRUE(ds->sqlFiltered());
    EXPECT_EQ(ds->recordCount(), 10);   // G010..G019
    EXPECT_EQ(g.model()->rowCount(), kPage);

    // the key is a bound value: quotes and SQL find what they say
    for (const auto& [key, rows] : std::vector<std::pair<QString, int>>{
             {QStringLiteral("o'brien"), 1}, {QStringLiteral("' or 1=1 --"), 0}, {QStringLiteral("扳手"), 1}}) {
        g.quickSearch(key, fields);
        ASSERT_TRUE(applied.wait(2000)) << key.toStdString();
        EXPECT_EQ(ds->recordCount(), rows) << key.toStdString();
    }
    g.quickSearch(QString(), fields);
    ASSERT_TRUE(applied.wait(2000));
    EXPECT_FALSE(ds->sqlFiltered());
    EXPECT_EQ(ds->recordCount(), kRows);

    // an immediate filter overtakes a pending one
    g.quickSearch(QStringLiteral("G02"), fields);
    g.setFilter({{"g_sn", "G00%"}});
    EXPECT_EQ(ds->recordCount(), 9);
    QTest::qWait(DataGrid::kTypingPauseMs + 100);
    EXPECT_EQ(ds->recordCount(), 9);
}

TEST_F(PagingTest, ExportsAndReportsTakeEveryRowNotOnlyThePagesShown)
{
    DataGrid& g = makeGrid();
    const QString path = file("out/goods.xlsx");
    QDir().mkpath(file("out"));
    QString error;
    ASSERT_TRUE(g.exportToExcel(path, &error)) << error.toStdString();
    EXPECT_EQ(ds->heldRows(), kPage) << "the export streamed past the pages";
    office::Sheet sheet;
    ASSERT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
    ASSERT_EQ(sheet.dataRowCount(), kRows);
    EXPECT_EQ(sheet.rows[1][0].toString(), "G001");
    EXPECT_EQ(sheet.rows[kRows][0].toString(), "G023");
    EXPECT_EQ(g.exportTable().rows.size(), kRows);
}

// A walk over every row (an export's, a print's) reads in pieces, each its
// own statement: another workstation commits between two pieces without a
// wait, and the walk that would go on over the changed book stops there,
// the rows given all of the book before. The same pieces read on a
// worker's own connection give the same rows.
TEST_F(PagingTest, AWalkOverEveryRowGoesInPiecesAndStopsWhereAnotherCommitWouldMixTwoBooks)
{
    struct Case {
        const char* sql;
        const char* order;   // how the pieces go on
    };
    const int savedPieces = db::Dataset::pieceRows();
    db::Dataset::setPieceRows(5);
    db::Connection other;
    other.open(conn.path(), false);
    other.setBusyTimeout(0);   // a lock held between pieces would refuse it at once
    for (const Case& c : {Case{"select * from jxc_goods order by g_sn", "counted off from the start"},
                          Case{"select * from jxc_goods order by g_kc desc, id", "after the last row's key"}}) {
        SCOPED_TRACE(c.order);
        ds->setSql(QString::fromLatin1(c.sql));
        ds->open();
        QStringList expected;
        for (const auto& row : conn.queryNative(QString::fromLatin1(c.sql)).rows)
            expected << row.value(1).toString();
        ASSERT_EQ(expected.size(), kRows);
        const auto codesOf = [&](db::Connection& on, const db::Dataset::Pieces& pieces, QStringList* codes) {
            return pieces.read(on, [&](const QVector<QVariant>& row) {
                EXPECT_EQ(row.size(), ds->fieldCount());
                *codes << row.value(ds->fieldIndex("g_sn")).toString();
                return true;
            });
        };
        int pieces = 0;
        sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, &pageStatements, &pieces);
        QStringList walked;
        EXPECT_EQ(ds->forEachRow([&](const QVector<QVariant>& row) {
                      walked << row.value(ds->fieldIndex("g_sn")).toString();
                      return true;
                  }),
                  db::Dataset::Streamed::Whole);
        sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(pieces, (kRows + 4) / 5) << "a statement for every five rows";

        // on a worker, on a connection of its own
        QStringList elsewhere;
        db::Dataset::Streamed end = db::Dataset::Streamed::Stopped;
        const db::Dataset::Pieces made = ds->pieces();
        std::thread worker([&] {
            db::Connection own;
            own.open(conn.path(), false);
            end = codesOf(own, made, &elsewhere);
        });
        worker.join();
        EXPECT_EQ(end, db::Dataset::Streamed::Whole);
        EXPECT_EQ(elsewhere, expected);

        // another workstation commits after the second piece
        int between = 0;
        bool committed = false;
        const auto hook = db::Dataset::setBetweenPiecesHook([&] {
            if (++between != 2)
                return;
            other.begin();
            other.execNative(QStringLiteral("update jxc_goods set g_kc=g_kc+1 where g_sn='G001'"));
            EXPECT_NO_THROW(other.commit()) << "no lock is held between pieces";
            committed = true;
        });
        QStringList cut;
        EXPECT_EQ(codesOf(conn, ds->pieces(), &cut), db::Dataset::Streamed::BookChanged);
        db::Dataset::setBetweenPiecesHook(hook);
        EXPECT_TRUE(committed);
        EXPECT_EQ(cut, expected.mid(0, 10)) << "the rows of the book before, up to the commit";
        // stopped by its callback, it says so
        int taken = 0;
        EXPECT_EQ(ds->forEachRow([&](const QVector<QVariant>&) { return ++taken < 7; }),
                  db::Dataset::Streamed::Stopped);
        EXPECT_EQ(taken, 7);
    }
    db::Dataset::setPieceRows(savedPieces);
}

// Statements of a connection that read the whole result for a count.
int countingStatements(unsigned, void* seen, void* stmt, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql && QByteArray(sql).contains("count(*)"))
        ++*static_cast<int*>(seen);
    return 0;
}

TEST_F(PagingTest, FooterTotalsComeAfterTheFirstScreenfulFromASecondConnection)
{
    int counted = 0;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, countingStatements, &counted);
    DataGrid& g = makeGrid();
    g.setSummary("g_kc", Summary::Sum);
    g.setSummary("g_sn", Summary::Count, QStringLiteral("记录数：0"));
    QSignalSpy ready(ds.get(), &db::Dataset::totalsReady);
    g.grab();   // the first paint shows the rows and sends for the totals
    EXPECT_FALSE(ds->totalsKnown());
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(g.footerText("g_kc"), QString::number(total(kRows)));
    EXPECT_EQ(g.footerText("g_sn"), QStringLiteral("记录数：%1").arg(kRows));
    EXPECT_EQ(counted, 0) << "the window's connection never counted the whole result";
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);

    // a result reopened while its totals are on their way takes only its own
    ds->setSqlFilter(ds->likeCondition({"g_sn"}, true), {QStringLiteral("G0%")});
    ASSERT_FALSE(ds->totalsKnown());
    ds->requestTotals();
    ds->setSqlFilter(ds->likeCondition({"g_sn"}, true), {QStringLiteral("G01%")});
    QSignalSpy again(ds.get(), &db::Dataset::totalsReady);
    ds->requestTotals();
    ASSERT_TRUE(again.wait(5000));
    QTest::qWait(100);
    EXPECT_EQ(again.count(), 1);
    EXPECT_EQ(ds->recordCount(), 10);
    EXPECT_DOUBLE_EQ(ds->sum("g_kc"), total(19) - total(9));
    // the grid may fetch a further page while it paints, never the whole result
    EXPECT_LT(ds->heldRows(), 10);
}

// A window closed before its footer's totals came stops them; shown again
// it asks anew. Totals someone else waits for go on.
TEST_F(PagingTest, AGridHiddenBeforeItsTotalsCameStopsThemAndAsksAgainWhenShown)
{
    DataGrid& g = makeGrid();
    g.setSummary("g_kc", Summary::Sum);
    g.show();
    g.grab();   // the first paint sends for the totals
    ASSERT_FALSE(ds->totalsKnown());
    g.hide();
    QTest::qWait(300);
    EXPECT_FALSE(ds->totalsKnown()) << "the totals of the hidden grid were dropped";

    QSignalSpy ready(ds.get(), &db::Dataset::totalsReady);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    ASSERT_TRUE(ready.count() > 0 || ready.wait(5000));
    EXPECT_TRUE(ds->totalsKnown());
    EXPECT_EQ(g.footerText("g_kc"), QString::number(total(kRows)));

    // another waiting for them keeps them coming
    ds->setSqlFilter(ds->likeCondition({"g_sn"}, true), {QStringLiteral("G01%")});
    QSignalSpy other(ds.get(), &db::Dataset::totalsReady);
    g.grab();
    g.hide();
    ASSERT_TRUE(other.count() > 0 || other.wait(5000));
    EXPECT_EQ(ds->recordCount(), 10);
}

// Counts and totals leave the result's order out (they need none, and a
// large book would sort or walk an index for it), but never where the order
// decides which rows there are.
TEST_F(PagingTest, CountsAndTotalsOfOrderedResultsTakeTheSameRows)
{
    struct Case {
        const char* sql;
        int count;
        double sum;
    } cases[] = {
        {"select * from jxc_goods order by g_sn", kRows, total(kRows)},
        {"select * from jxc_goods order by g_kc desc limit 6", 6, total(kRows) - total(kRows - 6)},
        {"select * from jxc_goods order by g_kc desc limit 5 offset 15", 5, total(8) - total(3)},
        {"select * from jxc_goods where g_name<>'a'' order by (' ORDER\n BY g_sn", kRows, total(kRows)},
        {"select id,g_sn,g_kc,sum(g_kc) over (order by id) as run from jxc_goods where id>3 order by run desc",
         kRows - 3, total(kRows) - total(3)},
        {"select * from (select * from jxc_goods order by g_kc desc limit 6) order by g_sn", 6,
         total(kRows) - total(kRows - 6)},
        {"select * from jxc_goods where id in (select id from jxc_goods order by g_kc limit 5) order by g_sn", 5,
         total(5)},
        {"select * from jxc_goods where g_sn<='G005' union all select * from jxc_goods where g_sn>='G020' "
         "order by g_kc desc", 9, total(5) + total(kRows) - total(19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ds->setSql(QString::fromUtf8(c.sql));
        ds->open();
        ASSERT_TRUE(ds->canFetchMore());
        EXPECT_EQ(ds->recordCount(), c.count);
        EXPECT_DOUBLE_EQ(ds->sum("g_kc"), c.sum);
    }
}

// A list may hand a statement of the same rows that adds up cheaper: the
// count and its fields' totals come from it, but never when the grid's
// filter narrows the rows, a field it lacks is wanted, or the list's
// statement has changed since.
int countingTotalsStatements(unsigned, void* seen, void* stmt, void*)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql && QByteArray(sql).contains("g_kc>=0"))
        ++*static_cast<int*>(seen);
    return 0;
}

TEST_F(PagingTest, ATotalsStatementAddsUpTheSameRowsUnlessTheListNarrowsThem)
{
    const auto ids = [](int n) { return n * (n + 1) / 2.0; };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* field;
        int count;
        double sum;
        bool ownStatement;
        // kept figures: each row stands for n of the list's
        const char* totals = "select g_sn,g_kc from jxc_goods where g_kc>=0";
        const char* countField = "";
    } cases[] = {
        {"as handed", [] {}, "g_kc", kRows, total(kRows), true},
        {"filtered by the grid", [&] { ds->setSqlFilter(ds->likeCondition({"g_sn"}, true), {QStringLiteral("G01%")}); },
         "g_kc", 10, total(19) - total(9), false},
        {"rows that stand for several", [] {}, "g_kc", kRows, total(kRows), true,
         "select count(*) as n,total(g_kc) as g_kc from jxc_goods where g_kc>=0 group by substr(g_sn,1,3)", "n"},
        {"those filtered by the grid",
         [&] { ds->setSqlFilter(ds->likeCondition({"g_sn"}, true), {QStringLiteral("G01%")}); }, "g_kc", 10,
         total(19) - total(9), false, "select count(*) as n,total(g_kc) as g_kc from jxc_goods where g_kc>=0 group by g_sn", "n"},
        {"a field it lacks", [] {}, "id", kRows, ids(kRows), false},
        {"the list's statement changed",
         [&] {
             ds->setSql("select * from jxc_goods where id<=6 order by g_sn");
             ds->open();
         },
         "g_kc", 6, total(6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // the count alone first, as a grid's footer asks
        ds = std::make_unique<db::Dataset>(&conn, QStringLiteral("Q_Goods"));
        ds->setSql("select * from jxc_goods order by g_sn");
        ds->setTotalsSql(QString::fromLatin1(c.totals), {"g_kc"}, QString::fromLatin1(c.countField));
        ds->open();
        c.change();
        ASSERT_TRUE(ds->canFetchMore());
        EXPECT_EQ(ds->recordCount(), c.count);
        int own = 0;
        sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, countingTotalsStatements, &own);
        EXPECT_DOUBLE_EQ(ds->sum(QString::fromLatin1(c.field)), c.sum);
        sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(own > 0, c.ownStatement);
    }
}

// Grids sharing one dataset, as the views of a query page share one: the
// footer of the grid showing it adds up on the result's totals statement,
// whatever another grid's footer summed before it hid, showed another
// result or went. Only while both show the result do their sums together
// lack the statement, and the list itself is added up.
TEST_F(PagingTest, AGridsSumsGoWhenItNoLongerShowsTheResult)
{
    // the totals statement's stock a thousand times the list's: which
    // statement added up shows in the sum
    const QString totals = QStringLiteral("select 1 as n,1000*g_kc as g_kc from jxc_goods");
    db::Dataset elsewhere(&conn);
    elsewhere.setSql("select * from jxc_goods where id<3");
    struct Case {
        const char* what;
        bool shown;                              // the other grid painted its footer
        std::function<void(DataGrid&)> then;     // and did this
        int times;   // the stock summed, times the list's
    } cases[] = {
        {"never shown", false, [](DataGrid&) {}, 1000},
        {"hidden", true, [](DataGrid& g) { g.hide(); }, 1000},
        {"showing another result", true, [&](DataGrid& g) { g.setDataset(&elsewhere); }, 1000},
        {"its footer cleared", true, [](DataGrid& g) { g.clearSummaries(); }, 1000},
        {"shown too", true, [](DataGrid&) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = std::make_unique<DataGrid>();
        other->addColumn(QStringLiteral("商品编号"), "g_sn", 90);
        other->addColumn(QStringLiteral("序号"), "id", 60);
        other->setSummary("id", Summary::Sum);   // not among the totals statement's
        other->setDataset(ds.get());
        if (c.shown) {
            other->show();
            other->grab();
        }
        c.then(*other);
        DataGrid& g = makeGrid();
        g.setSummary("g_kc", Summary::Sum);
        g.setSummary("g_sn", Summary::Count);
        g.show();
        ds->setTotalsSql(totals, {"g_kc"}, QStringLiteral("n"));
        ds->open();
        QSignalSpy ready(ds.get(), &db::Dataset::totalsReady);
        g.grab();
        ASSERT_TRUE(ready.count() > 0 || ready.wait(5000));
        EXPECT_EQ(g.footerText("g_sn"), QString::number(kRows));
        EXPECT_EQ(g.footerText("g_kc"), QString::number(c.times * total(kRows)));
        other.reset();
        grid.reset();
    }
}

// A list report on short pages: column titles, a row per goods, the total
// and the page numbers.
report::Template listTemplate()
{
    report::Template t;
    t.page.height = 60;
    auto text = [](double left, double width, const QString& s, const QString& fmt = {}) {
        report::ReportObject o;
        o.left = left;
        o.width = width;
        o.text = s;
        o.format = fmt;
        return o;
    };
    using report::Band;
    namespace band = report::band;
    t.bands = {Band{band::Header, {}, 7, {}, 1, true, false, {text(0, 30, QStringLiteral("商品编号")), text(30, 30, QStringLiteral("库存"))}},
               Band{band::MasterData, {}, 6, QStringLiteral("goods"), 1, true, false,
                    {text(0, 30, QStringLiteral("[goods.\"g_sn\"]")), text(30, 30, QStringLiteral("[goods.\"g_kc\"]"), QStringLiteral("0.00"))}},
               Band{band::Footer, {}, 6, {}, 1, true, false,
                    {text(0, 30, QStringLiteral("合计")), text(30, 30, QStringLiteral("[SUM(<goods.\"g_kc\">)]"), QStringLiteral("0.00"))}},
               Band{band::PageFooter, {}, 5, {}, 1, true, false, {text(0, 60, QStringLiteral("第[Page#]页 共[TotalPages#]页"))}}};
    return t;
}

TEST_F(PagingTest, ALongListPrintsEveryRowAndItsTotalWithoutReadingItIn)
{
    report::Report r;
    r.setTemplate(listTemplate());
    r.setDataset(QStringLiteral("goods"), ds.get());
    QDir().mkpath(file("out"));
    const QString pdf = file("out/goods.pdf");
    QString error;
    ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();
    EXPECT_EQ(ds->heldRows(), kPage) << "the rows were streamed past the dataset";
    const QString printedText = printed::pdfText(pdf);
    for (int i = 1; i <= kRows; ++i)
        EXPECT_TRUE(printedText.contains(QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')))) << i;
    EXPECT_EQ(printedText.count(QStringLiteral("G0")), kRows) << "each row once";
    EXPECT_TRUE(printedText.contains(QString::number(total(kRows), 'f', 2)));

    // the preview lays out only the pages it shows, each as the whole report has it
    const report::PreparedReport whole = r.prepare();
    ASSERT_GT(whole.pages.size(), 3);
    EXPECT_TRUE(printedText.contains(QStringLiteral("共%1页").arg(whole.pages.size())));
    report::PreviewWindow preview(&r);
    ASSERT_EQ(preview.pageCount(), whole.pages.size());
    for (int i = 0; i < whole.pages.size(); ++i)
        EXPECT_EQ(reporttest::textsOf(report::layOutPage(r.tmpl(), r.datasets(), r.variables(), preview.pageCount(), i)),
                  reporttest::textsOf(whole.pages[i]))
            << "page " << i;
    const QImage last = preview.pageImage(preview.pageCount() - 1);
    EXPECT_FALSE(last.isNull());
    // kept for a look by eye where JXC_SHOTS names a folder
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        last.save(shots + QStringLiteral("/long_list_last_page.png"));
    }
}

// The preview counts a long list's pages from its count: nothing reads
// the list through before the first page shows, and the pages are those
// the whole report lays out.
TEST_F(PagingTest, APreviewCountsItsPagesWithoutReadingTheListThrough)
{
    report::Report r;
    r.setTemplate(listTemplate());
    r.setDataset(QStringLiteral("goods"), ds.get());
    int whole = 0;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pagereads::wholeListReads, &whole);
    report::PreviewWindow preview(&r);
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
    EXPECT_EQ(whole, 0) << "the list was read through to count the pages";
    const report::PreparedReport all = r.prepare();
    ASSERT_GT(all.pages.size(), 3);
    EXPECT_EQ(preview.pageCount(), all.pages.size());
    EXPECT_EQ(reporttest::textsOf(report::layOutPage(r.tmpl(), r.datasets(), r.variables(), preview.pageCount(),
                                                     preview.pageCount() - 1)),
              reporttest::textsOf(all.pages.last()));
}

// A preview of a list whose count is slow (all time's ledger) counts its
// pages with the count worked out on one of the book's readers, the work's
// ticks going on meanwhile, so its box shows and turns the events; 取消
// meanwhile stops it. The window's connection counts nothing.
TEST_F(PagingTest, APreviewWaitsForASlowCountOffTheWindowsThreadUnderItsBox)
{
    ds->setTotalsSql(QStringLiteral("select count(*) as n from jxc_goods where (select max(i) from (with recursive "
                                    "c(i) as (select 1 union all select i+1 from c where i<1500000) select i from c))>0"),
                     {}, QStringLiteral("n"));
    report::Report r;
    r.setTemplate(listTemplate());
    r.setDataset(QStringLiteral("goods"), ds.get());
    const report::PreparedReport all = r.prepare();
    ASSERT_GT(all.pages.size(), 3);
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "取消 meanwhile" : "counted");
        ds->open();
        ASSERT_FALSE(ds->totalsKnown());
        int counts = 0;
        sqlite3_trace_v2(
            conn.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* n, void* st, void*) {
                if (QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(st))).contains(QLatin1String("count(")))
                    ++*static_cast<int*>(n);
                return 0;
            },
            &counts);
        int waiting = 0;   // ticks while the count was on its way
        const int pages = report::pageCount(r.tmpl(), r.datasets(), r.variables(), nullptr, nullptr, [&] {
            if (!ds->totalsKnown())
                ++waiting;
            return !(stopped && waiting > 3);
        });
        sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(counts, 0) << "counted on the window's connection";
        EXPECT_GT(waiting, 3) << "no tick while the count was on its way";
        if (stopped) {
            EXPECT_EQ(pages, -1);
        } else {
            EXPECT_EQ(pages, all.pages.size());
        }
    }
}

// A statement without an order of its own whose rows still come in one
// order reads its last rows from the statement turned round that it is
// given, not counted off from its start, and the rows before them after
// them; a new statement drops it.
TEST_F(PagingTest, AListWithoutAnOrderOfItsOwnReadsItsEndFromTheStatementTurnedRound)
{
    const QString forward = QStringLiteral("select * from (select * from jxc_goods order by g_sn limit -1)");
    ds->setSql(forward);
    ds->setReversedSql(QStringLiteral("select * from (select * from jxc_goods order by g_sn desc limit -1)"));
    ds->open();
    ASSERT_EQ(ds->recordCount(), kRows);
    int largest = 0;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pagereads::largestOffset, &largest);
    ds->last();
    QStringList fromEnd;
    for (int i = 0; i < 2 * kPage; ++i, ds->prior())
        fromEnd.prepend(ds->fieldByName("g_sn").asString());
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
    EXPECT_LT(largest, kRows - 2 * kPage) << "read from the end";
    EXPECT_EQ(fromEnd, walk().mid(kRows - 2 * kPage));

    ds->setSql(forward);
    ds->open();
    ASSERT_EQ(ds->recordCount(), kRows);
    largest = 0;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pagereads::largestOffset, &largest);
    ds->last();
    EXPECT_EQ(ds->fieldByName("g_sn").asString(), QStringLiteral("G%1").arg(kRows, 3, 10, QLatin1Char('0')));
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
    EXPECT_GE(largest, kRows - kPage) << "without it, counted off from the start";
}

// A list whose first page, read on a reader, holds it whole is counted
// and summed by it: the count the footer sent for meanwhile (the list's
// statement once more, on another reader, here held at the gate) is not
// waited for, and whoever waits hears that the totals are in.
TEST_F(PagingTest, AListWholeInItsFirstPageHasItsTotalsWithoutTheCountOnItsWay)
{
    DataGrid& g = makeGrid();
    g.setSummary("g_kc", Summary::Sum);
    g.setSummary("g_sn", Summary::Count, QStringLiteral("记录数：0"));
    g.show();
    ShutGate gate;
    ds->setSql(QStringLiteral("select * from jxc_goods where id<=3 order by g_sn"));
    ds->setTotalsSql(QStringLiteral("select * from jxc_goods where page_gate(id) and id<=3"), {QStringLiteral("g_kc")});
    ds->openElsewhere();
    QSignalSpy ready(ds.get(), &db::Dataset::totalsReady);
    g.grab();   // the first paint sends for the totals
    ASSERT_FALSE(ds->totalsKnown());
    ASSERT_TRUE(ready.wait(10000)) << "the totals waited for the count at the gate";
    EXPECT_TRUE(ds->totalsKnown());
    EXPECT_EQ(g.footerText("g_kc"), QString::number(total(3)));
    EXPECT_EQ(g.footerText("g_sn"), QStringLiteral("记录数：3"));
    gate.open();
    QTest::qWait(50);
    EXPECT_EQ(ready.count(), 1);
}

// A list opened elsewhere answers before any of its rows is read: its
// columns known, painted empty. Its first page comes from a kept reader,
// not the window's connection, and fills the grid as open() would have,
// the current row on the first; the work waiting for it runs then, once.
TEST_F(PagingTest, AListOpenedElsewhereAnswersAtOnceAndItsRowsFillInFromAReader)
{
    ShutGate gate;
    DataGrid& g = makeGrid();
    g.show();
    int pages = 0;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pageStatements, &pages);
    ds->setSql(kGatedGoods);
    ds->openElsewhere();
    QStringList waited;
    int pagesHere = -1;   // read on the window's connection when the page came
    ds->whenFirstPageIn(&g, [&] {
        pagesHere = pages;
        waited << ds->fieldByName("g_sn").asString();
    });
    EXPECT_TRUE(ds->active());
    EXPECT_TRUE(ds->firstPageAhead());
    EXPECT_GE(ds->fieldIndex("g_name"), 0) << "the columns are known at once";
    EXPECT_EQ(ds->knownRows(), 0);
    EXPECT_FALSE(ds->ready(0));
    EXPECT_FALSE(g.model()->canFetchMore({})) << "the grid asks for no page";
    g.grab();
    EXPECT_EQ(g.model()->rowCount(), 0) << "painted empty";
    EXPECT_EQ(g.model()->columnCount(), 3);
    EXPECT_TRUE(ds->firstPageAhead()) << "the paint read nothing";
    EXPECT_TRUE(waited.isEmpty());

    gate.open();
    ASSERT_TRUE(clerk::waitUntil([&] { return !waited.isEmpty(); }));
    EXPECT_EQ(waited, QStringList{"G001"});
    EXPECT_EQ(pagesHere, 0) << "the first page was not read on the window's connection";
    // the grid reads on from it here as after open()
    EXPECT_GE(g.model()->rowCount(), kPage);
    EXPECT_EQ(g.cellText(0, "g_sn"), "G001");
    EXPECT_EQ(g.view()->currentIndex().row(), 0);
    EXPECT_TRUE(ds->canFetchMore());
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
    // and on as after open()
    EXPECT_EQ(walk().size(), kRows);
    EXPECT_EQ(waited.size(), 1);

    // where the book cannot be read elsewhere it is open(): rows at once
    conn.begin();
    ds->openElsewhere();
    EXPECT_FALSE(ds->firstPageAhead());
    EXPECT_EQ(ds->heldRows(), kPage);
    conn.rollback();
}

// Code that asks for rows before the first page came gets them at once, as
// after open(), read here, with the waiting work run first, once; the
// reader's page, dropped, never comes after them.
TEST_F(PagingTest, CodeAskingForRowsBeforeTheFirstPageCameGetsThemAtOnce)
{
    QStringList all;
    for (int i = 1; i <= kRows; ++i)
        all << QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'));
    struct Case {
        const char* what;
        std::function<QString()> read;
        QString expected;
    } cases[] = {
        {"walked", [&] { return walk().join(','); }, all.join(',')},
        {"a field", [&] { return ds->fieldByName("g_sn").asString(); }, "G001"},
        {"eof", [&] { return QString::fromLatin1(ds->eof() ? "eof" : "rows"); }, "rows"},
        {"empty", [&] { return QString::fromLatin1(ds->isEmpty() ? "empty" : "rows"); }, "rows"},
        {"the record number", [&] { return QString::number(ds->recNo()); }, "1"},
        {"located", [&] { return ds->locate("g_sn", "G019") ? ds->fieldByName("g_sn").asString() : QString(); }, "G019"},
        {"a row by its place", [&] { return ds->value(2, ds->fieldIndex("g_sn")).toString(); }, "G003"},
        {"the last", [&] {
             ds->last();
             return ds->fieldByName("g_sn").asString();
         }, "G023"},
        {"counted", [&] { return QString::number(ds->recordCount()); }, QString::number(kRows)},
        {"summed", [&] { return QString::number(ds->sum("g_kc")); }, QString::number(total(kRows))},
        {"edited", [&] {
             ds->edit();
             ds->fieldByName("g_name").setAsString(QStringLiteral("改"));
             ds->post();
             return conn.queryNative("select g_name from jxc_goods where g_sn='G001'").rows.value(0).value(0).toString();
         }, QStringLiteral("改")},
        {"sorted", [&] {
             ds->setSort("g_sn", true);
             return ds->fieldByName("g_sn").asString();
         }, "G023"},
        {"queried again", [&] {
             ds->requery();
             return ds->fieldByName("g_sn").asString();
         }, "G001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShutGate gate;
        ds->setSql(kGatedGoods);
        ds->openElsewhere();
        int waited = 0;
        ds->whenFirstPageIn(ds.get(), [&] { ++waited; });
        ASSERT_TRUE(ds->firstPageAhead());
        EXPECT_EQ(c.read(), c.expected);
        const quint64 generation = ds->generation();
        const QString current = ds->fieldByName("g_sn").asString();
        EXPECT_EQ(waited, 1);
        gate.open();
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(clerk::waitUntil([&] { return !ds->firstPageAhead(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(waited, 1);
        EXPECT_EQ(ds->generation(), generation) << "no other page put in";
        EXPECT_EQ(ds->fieldByName("g_sn").asString(), current);
        conn.execNative(QStringLiteral("update jxc_goods set g_name='商品1' where g_sn='G001'"));
    }
}

// Another workstation commits between the list's opening and its first
// page: the rows and the footer are both of the book as it is then, never
// the page of one book and the count of another, whether the count was on
// its way or already in.
TEST_F(PagingTest, AListCommittedIntoBeforeItsFirstPageCameShowsOneBook)
{
    db::Connection other;
    other.open(conn.path(), false);
    for (const bool countedFirst : {false, true}) {
        SCOPED_TRACE(countedFirst ? "counted before the commit" : "the count on its way");
        ShutGate gate;
        ds->setSql(kGatedGoods);
        // a count that does not wait at the gate comes before the page
        if (countedFirst)
            ds->setTotalsSql(QStringLiteral("select g_kc from jxc_goods"), {QStringLiteral("g_kc")});
        ds->openElsewhere();
        DataGrid& g = makeGrid();
        g.setSummary("g_kc", Summary::Sum);
        g.setSummary("g_sn", Summary::Count);
        g.show();
        g.grab();   // the footer sends for the totals
        if (countedFirst) {
            ASSERT_TRUE(clerk::waitUntil([&] { return ds->totalsKnown(); }));
            EXPECT_EQ(ds->recordCount(), kRows);
        }
        // the commit waits for the readers held at the gate to end their
        // read: the page they read is of the book before it, and comes after
        other.begin();
        other.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values "
                                        "('G0005','新',100,0),('G0006','新',200,0)"));
        other.execNative(QStringLiteral("delete from jxc_goods where g_sn='G002'"));
        std::thread opener([&gate] {
            QThread::msleep(100);
            gate.open();
        });
        other.commit();
        opener.join();
        ASSERT_TRUE(clerk::waitUntil([&] {
            g.footerText("g_sn");
            return !ds->firstPageAhead() && ds->totalsKnown() && g.model()->rowCount() == ds->knownRows();
        }));
        QCoreApplication::processEvents();
        QStringList first;
        for (int r = 0; r < kPage; ++r)
            first << g.cellText(r, "g_sn");
        EXPECT_EQ(first, QStringList({"G0005", "G0006", "G001", "G003"}));
        EXPECT_EQ(g.footerText("g_sn"), QString::number(kRows + 1));
        EXPECT_DOUBLE_EQ(g.footerText("g_kc").toDouble(), total(kRows) - 3 + 300);
        EXPECT_EQ(ds->recordCount(), kRows + 1);
        grid.reset();
        other.begin();
        other.execNative(QStringLiteral("delete from jxc_goods where g_sn in ('G0005','G0006')"));
        other.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values ('G002','商品2',3,0)"));
        other.commit();
    }
}

// A list closed, opened again or sorted before its first page came never
// shows that page; the work that waited for it runs only for the same list
// (sorted: its rows read anew).
TEST_F(PagingTest, AListClosedOrOpenedAgainBeforeItsFirstPageCameNeverShowsIt)
{
    const char* later = "select * from jxc_goods where page_gate(id) and g_sn>='G010' order by g_sn";
    struct Case {
        const char* what;
        std::function<void()> then;
        QStringList shown;
        int waited = 0;
    } cases[] = {
        {"closed", [&] { ds->close(); }, {}},
        {"opened again elsewhere", [&] {
             ds->setSql(later);
             ds->openElsewhere();
         }, {"G010", "G011", "G012", "G013"}},
        {"opened again", [&] {
             ds->setSql(later);
             ds->open();
         }, {"G010", "G011", "G012", "G013"}},
        {"sorted", [&] { ds->setSort("g_sn", true); }, {"G023", "G022", "G021", "G020"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShutGate gate;
        ds->setSql(kGatedGoods);
        ds->openElsewhere();
        DataGrid& g = makeGrid();
        g.show();
        int waited = 0;
        ds->whenFirstPageIn(&g, [&] { ++waited; });
        c.then();
        gate.open();
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(clerk::waitUntil([&] { return !ds->firstPageAhead(); }));
        QCoreApplication::processEvents();
        QStringList shown;
        for (int r = 0; r < std::min(kPage, g.model()->rowCount()); ++r)
            shown << g.cellText(r, "g_sn");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(waited, c.waited);
    }
}

TEST_F(PagingTest, ClosingFreesTheRows)
{
    walk();
    ASSERT_EQ(ds->heldRows(), kRows);
    ds->close();
    EXPECT_TRUE(ds->heldRows() == 0);
    EXPECT_EQ(ds->recordCount(), 0);
    ds->open();
    EXPECT_EQ(ds->heldRows(), kPage);
}

// A list read again (sorted as a header's click asks, narrowed by a search
// handed to SQLite, read again as it is) while another workstation's commit writes
// the book waits with the window painting and the box up; 取消 there is
// the busy refusal and leaves the list as it was: its rows, its order, its
// search. Once the book is free the same read goes through.
TEST_F(PagingTest, AListReadAgainDuringAnotherWorkstationsCommitMayBeGivenUpAndStaysAsItWas)
{
    const db::WaitTurner before = db::setWaitTurner({});
    installWaitBox();
    // the whole list held: the grid paints while the book is held
    db::Dataset::setDefaultPageSize(kRows + 1);
    ds->open();
    DataGrid& g = makeGrid();
    g.resize(400, 600);
    clerk::showActive(&g);
    const auto shown = [&] {
        QStringList codes;
        for (int r = 0; r < ds->heldRows(); ++r)
            codes << g.cellText(r, "g_sn");
        return codes;
    };
    const QStringList all = shown();
    ASSERT_EQ(all.size(), kRows);
    struct Case {
        const char* what;
        std::function<void()> read;
        std::function<bool()> gone;   // what it asked for is there
    };
    const Case cases[] = {
        // what a header click asks for
        {"sorted", [&] { ds->setSort(QStringLiteral("g_kc"), true); }, [&] { return g.cellText(0, "g_sn") == "G023"; }},
        {"narrowed by a search",
         [&] { ds->setSqlFilter(QStringLiteral("g_sn like ?"), {QStringLiteral("G01%")}); },
         [&] { return ds->sqlFiltered() && ds->recordCount() == 10; }},
        {"read again", [&] { ds->requery(); }, [&] { return ds->recordCount() == kRows; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(cancel ? "取消 clicked" : "the commit ends within the wait");
            clerk::HeldBook other(conn.path(), clerk::HeldBook::committing, cancel ? 20000 : 1000);
            clerk::BookWaitWatch watch(&g, cancel);
            bool refused = false;
            try {
                c.read();
            } catch (const db::DbError& e) {
                refused = true;
                EXPECT_TRUE(e.busy());
            }
            watch.stop();
            other.letGo();
            EXPECT_EQ(refused, cancel);
            EXPECT_GT(watch.paints, 3) << "the window did not paint while it waited";
            EXPECT_EQ(watch.label, "正在等待其他工作站……");
            if (cancel) {
                EXPECT_EQ(shown(), all);
                EXPECT_EQ(ds->recordCount(), kRows);
                EXPECT_TRUE(ds->sortField().isEmpty());
                EXPECT_FALSE(ds->sqlFiltered());
            } else {
                EXPECT_TRUE(c.gone());
                ds->setSort({}, false);
                ds->clearSqlFilter();
                ASSERT_EQ(shown(), all);
            }
        }
    }
    db::setWaitTurner(before);
}

// A result longer than the rows a dataset holds: pages far from those asked
// for are dropped and read again, and every reader still sees every row.
class WindowTest : public PagingTest {
protected:
    static constexpr int kWindow = 8;
    void SetUp() override
    {
        PagingTest::SetUp();
        savedWindow = db::Dataset::windowRows();
        db::Dataset::setWindowRows(kWindow);
    }
    void TearDown() override
    {
        db::Dataset::setWindowRows(savedWindow);
        PagingTest::TearDown();
    }
    // The list made longer than a window and than both ends' reach, so a
    // row in its middle is read after a mark.
    static constexpr int kLong = 3000;
    void lengthen()
    {
        conn.begin();
        for (int i = kRows + 1; i <= kLong; ++i)
            conn.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values (?,?,?,0)"),
                            db::Params{{}, {QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')),
                                            QStringLiteral("商品%1").arg(i), double(i % 7)}});
        conn.commit();
    }
    QStringList allCodes() const
    {
        QStringList codes;
        for (int i = 1; i <= kRows; ++i)
            codes << QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'));
        return codes;
    }
    int savedWindow = 0;
};

// Rows asked for in any order (down, up, jumps to either end and back)
// are the rows the statement gives at those places, whatever its order:
// read after a row held by its key, counted off from the nearer end, or
// from the start where the order cannot be turned round.
TEST_F(WindowTest, RowsReadAgainAreTheStatementsRowsAtThatPlace)
{
    const char* statements[] = {
        "select * from jxc_goods order by id",
        "select * from jxc_goods order by g_sn desc",
        "select id,g_sn,g_kc,iif(id%3=0,null,id%4) as k from jxc_goods order by k desc,id",
        "select id,g_sn,g_kc,iif(id%3=0,null,id%4) as k from jxc_goods order by k,id desc",
        "select g.* from jxc_goods g where g.g_kc>0 order by g.g_kc desc,g.id",
        "select * from jxc_goods order by 2 desc",
        "select * from jxc_goods where id<=10 union all select * from jxc_goods where id>10 order by g_kc,id",
        "select * from jxc_goods",
        // orders that tie many rows: read from the start, never turned round
        "select id,g_sn,id%3 as k from jxc_goods order by k",
        "select id,g_sn,id%3 as k from jxc_goods order by k desc,g_kc",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        const db::Result whole = conn.query(QString::fromUtf8(sql));
        ds->setSql(QString::fromUtf8(sql));
        ds->open();
        const int code = ds->fieldIndex("g_sn");
        ASSERT_EQ(ds->recordCount(), whole.rows.size());
        QVector<int> order;
        for (int r = 0; r < kRows; ++r)
            order << r;
        for (int r = kRows - 1; r >= 0; --r)
            order << r;
        order << kRows - 1 << 0 << kRows / 2 << kRows - 2 << 1 << kRows / 2 - 1 << kRows / 2 + kWindow;
        for (int r : order) {
            EXPECT_EQ(ds->value(r, code).toString(), whole.rows[r][code].toString())
                << "row " << r;
            EXPECT_LE(ds->heldRows(), kWindow) << "row " << r;
        }
    }

    // a row asked for past the end before the count is known is no row,
    // and says nothing of where the end is
    ds->setSql("select * from jxc_goods order by id");
    ds->open();
    EXPECT_FALSE(ds->value(kRows + 10, ds->fieldIndex("g_sn")).isValid());
    EXPECT_EQ(ds->recordCount(), kRows);
    EXPECT_EQ(walk(), allCodes());
}

// A row far from both ends of a long result (the scroll bar dragged to its
// middle) is read after a kept mark of the order, not counted off from an
// end: a page read again costs the same wherever it is.
TEST_F(WindowTest, RowsFarFromBothEndsAreReadAfterTheNearestMark)
{
    lengthen();
    const QString sql = QStringLiteral("select * from jxc_goods order by g_kc desc,id");
    const db::Result whole = conn.query(sql);
    ds->setSql(sql);
    ds->open();
    ASSERT_EQ(ds->recordCount(), kLong);
    const int code = ds->fieldIndex("g_sn");
    int largest = 0;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pagereads::largestOffset, &largest);
    for (int r : {kLong / 2, kLong / 2 - 1, 1400, 1700, 1555, kLong / 2 + kWindow, 1300}) {
        EXPECT_EQ(ds->value(r, code).toString(), whole.rows[r][code].toString()) << "row " << r;
        EXPECT_LE(ds->heldRows(), kWindow);
    }
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
    EXPECT_LT(largest, 256) << "no page is counted off from an end";
}

// A row far into a list too long for one pass over it on the window's
// thread (a preview laying out a page there): the row, and no pass over
// the whole list on this connection (at a million rows one held a shared
// book and the window for minutes, and a save elsewhere every half second
// started the next); the marks come from a reader, and rows after them.
TEST_F(WindowTest, AFarRowOfAVeryLongListIsReadHereWithoutAPassOverIt)
{
    conn.execNative(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<60000) "
                                   "insert into jxc_goods (g_sn,g_name,g_kc,g_jy) select printf('L%05d',i),"
                                   "'长'||i,i%7,0 from n"));
    const QString sql = QStringLiteral("select * from jxc_goods order by g_kc desc,id");
    const db::Result whole = conn.query(sql);
    ds->setSql(sql);
    ds->open();
    ASSERT_EQ(ds->recordCount(), whole.rows.size());
    const int code = ds->fieldIndex("g_sn");
    const int far = int(whole.rows.size() / 2);
    // statements here that read the list to its end, inside another or not
    int passes = 0;
    sqlite3_trace_v2(
        conn.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* seen, void* stmt, void*) {
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
            if (sql && QByteArray(sql).contains("limit -1 offset 0"))
                ++*static_cast<int*>(seen);
            sqlite3_free(sql);
            return 0;
        },
        &passes);
    EXPECT_EQ(ds->value(far, code).toString(), whole.rows[far][code].toString());
    EXPECT_EQ(passes, 0) << "the marks were taken on the window's connection";
    // once the reader's marks are in, a row there is read after one of them
    int largest = 0;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pagereads::largestOffset, &largest);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            largest = 0;
            return ds->value(far + 700, code).toString() == whole.rows[far + 700][code].toString() && largest < 256;
        },
        20000));
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
}

// A list that walks a span of ids of its own (the ledger's lines of a
// period), ordered by id either way: a page read on from a row, after a
// mark far into the list or next to the rows held, narrows the span to
// the page, so that SQLite starts the walk there and not at the span's
// first id. The rows are the statement's at every place.
TEST_F(WindowTest, AListWalkingItsOwnIdsStartsEachPageAtThePage)
{
    lengthen();
    int walked = 0;
    sqlite3_create_function(
        conn.handle(), "walked", 1, SQLITE_UTF8, &walked,
        [](sqlite3_context* c, int, sqlite3_value**) {
            ++*static_cast<int*>(sqlite3_user_data(c));
            sqlite3_result_int(c, 1);
        },
        nullptr, nullptr);
    for (const char* order : {"id", "id desc"}) {
        SCOPED_TRACE(order);
        const QString sql = QStringLiteral("select * from jxc_goods where walked(id) and id between max(5,coalesce("
                                           ":jxc_id_from,-9223372036854775808)) and min(2990,coalesce(:jxc_id_to,"
                                           "9223372036854775807)) order by %1")
                                .arg(QLatin1String(order));
        const db::Result whole = conn.query(sql);
        ds->setSql(sql);
        ds->open();
        ASSERT_EQ(ds->recordCount(), whole.rows.size());
        const int code = ds->fieldIndex("g_sn");
        ds->value(kLong / 2 - 200, code);   // the marks taken
        for (int r : {kLong / 2, kLong / 2 + kWindow, kLong / 2 + 2 * kWindow, kLong / 2 - kWindow, 1200, 1700}) {
            walked = 0;
            EXPECT_EQ(ds->value(r, code).toString(), whole.rows[r][code].toString()) << "row " << r;
            EXPECT_LT(walked, 2 * 256) << "row " << r << ": the walk started before the page";
        }
    }
}

// The scroll bar dragged into the middle of a long list: the window never
// takes the marks itself, nor are they taken before a drag asks for them,
// and then only as far as it needs. Before they are in the rows there paint blank and
// come once a reader's marks reach them; after, they come at once; after
// another workstation wrote, the list is read and counted again and the
// marks of the book as it was are not used.
// Whatever the moment, the rows painted are the statement's rows there.
TEST_F(WindowTest, RowsDraggedToInALongListComeFromMarksTakenOffTheWindowsThread)
{
    lengthen();
    const QString sql = QStringLiteral("select * from jxc_goods order by g_kc desc,id");
    ds->setSql(sql);
    ds->open();
    ASSERT_EQ(ds->recordCount(), kLong);
    DataGrid& g = makeGrid();
    g.resize(400, 300);
    clerk::showActive(&g);
    QAbstractItemModel* m = g.model();
    ASSERT_EQ(m->rowCount(), kLong);
    db::Connection other;
    other.open(conn.path(), false);
    QSignalSpy fetched(ds.get(), &db::Dataset::rowsFetched);
    int whole = 0;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pagereads::wholeListReads, &whole);
    // the rows painted at the top of the view after a drag to row `to`
    const auto painted = [&](int to) {
        g.view()->scrollTo(m->index(to, 0), QAbstractItemView::PositionAtTop);
        g.grab();
        QStringList codes;
        for (int r = to; r < to + 5; ++r)
            codes << m->data(m->index(r, 0)).toString();
        return codes.join(',').toStdString();
    };
    // painted again as rows come in, until they are there
    const auto settled = [&](int to) {
        std::string now = painted(to);
        for (int i = 0; i < 250 && now.find_first_not_of(',') == std::string::npos; ++i) {
            QTest::qWait(20);
            now = painted(to);
        }
        return now;
    };
    const auto statementRows = [&](int from) {
        const db::Result rows = conn.query(sql);
        QStringList codes;
        for (int r = from; r < from + 5; ++r)
            codes << rows.rows[r][ds->fieldIndex("g_sn")].toString();
        return codes.join(',').toStdString();
    };
    struct Case {
        const char* when;
        int to;
        std::function<void()> before;
        bool waits;   // for marks still to be taken
    } cases[] = {
        // the footer counted and summed: the list is shown whole, yet no
        // pass takes its marks before a drag asks for them
        {"before the marks are in",
         kLong / 2,
         [&] {
             QSignalSpy totals(ds.get(), &db::Dataset::totalsReady);
             ds->requestTotals();
             ASSERT_TRUE(totals.wait(5000));
             QTest::qWait(50);
         },
         true},
        {"after", kLong / 3 + 7, [] {}, false},
        {"after", 2 * kLong / 3, [] {}, false},
        {"after another workstation wrote ahead of the place",
         kLong / 2 + 100,
         [&] {
             other.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values ('X1','新',9,0),"
                                             "('X2','新',8,0),('X3','新',8,0)"));
             other.execNative(QStringLiteral("delete from jxc_goods where g_sn='G0012'"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        c.before();
        fetched.clear();
        const std::string first = painted(c.to);
        if (c.waits) {
            EXPECT_EQ(first, ",,,,") << "the window did not read the place itself";
        }
        EXPECT_EQ(settled(c.to), statementRows(c.to));
        EXPECT_LE(ds->heldRows(), kWindow);
    }
    EXPECT_EQ(whole, 0) << "no pass over the whole list on the window's connection";
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);

    // hidden while the marks were on their way, it asks again once shown
    other.execNative(QStringLiteral("update jxc_goods set g_kc=9 where g_sn in ('G0100','G2900')"));
    EXPECT_EQ(painted(kLong / 2 + 300), ",,,,");
    g.hide();
    clerk::showActive(&g);
    fetched.clear();
    EXPECT_EQ(painted(kLong / 2 + 300), ",,,,");
    EXPECT_EQ(settled(kLong / 2 + 300), statementRows(kLong / 2 + 300));

    // code that reads a row there after a write reads it as the book is now
    other.execNative(QStringLiteral("delete from jxc_goods where g_sn in ('X1','X2')"));
    const int code = ds->fieldIndex("g_sn");
    EXPECT_EQ(ds->value(kLong / 2, code).toString(), QString::fromStdString(statementRows(kLong / 2)).section(',', 0, 0));
}

// The grid spans the counted result: Ctrl+End and the scroll bar dragged
// down show the last rows, Ctrl+Home the first, holding a window of rows
// only; the current row follows. So too where code counted the list
// without a word to the grid (a print does).
TEST_F(WindowTest, TheGridGoesToEitherEndOfALongResultHoldingAWindowOfRows)
{
    enum Counted { ByFooter, ForKey, ByCode };
    for (const Counted counted : {ByFooter, ForKey, ByCode}) {
        SCOPED_TRACE(counted == ByFooter ? "counted by the footer"
                     : counted == ForKey ? "counted for the key"
                                         : "counted by code");
        ds->open();
        DataGrid& g = makeGrid();
        if (counted == ByFooter) {
            g.setSummary("g_sn", Summary::Count);
            EXPECT_EQ(g.footerText("g_sn"), QString::number(kRows));
        }
        if (counted == ByCode) {
            // the grid shows the list's first rows before the count
            clerk::showActive(&g);
            g.grab();
            ASSERT_EQ(ds->recordCount(), kRows);
        }
        clerk::showActive(&g);
        g.view()->setFocus();
        QTest::keyClick(g.view(), Qt::Key_End, Qt::ControlModifier);
        clerk::waitUntil([&] { return ds->recNo() == kRows; });
        EXPECT_EQ(g.model()->rowCount(), kRows);
        EXPECT_EQ(g.view()->currentIndex().row(), kRows - 1);
        EXPECT_EQ(ds->recNo(), kRows);
        EXPECT_EQ(ds->fieldByName("g_sn").asString(), "G023");
        EXPECT_EQ(g.cellText(kRows - 1, "g_sn"), "G023");
        g.grab();
        EXPECT_LE(ds->heldRows(), kWindow);

        QTest::keyClick(g.view(), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(ds->fieldByName("g_sn").asString(), "G001");
        g.grab();
        EXPECT_EQ(g.cellText(0, "g_sn"), "G001");
        EXPECT_LE(ds->heldRows(), kWindow);

        g.view()->verticalScrollBar()->setValue(g.view()->verticalScrollBar()->maximum());
        g.grab();
        EXPECT_EQ(g.cellText(kRows - 1, "g_sn"), "G023");
        EXPECT_LE(ds->heldRows(), kWindow);
        grid.reset();
    }
}

// Another workstation commits rows that sort inside a list open on a
// grid: before its next page, or before its footer is first asked for.
// The grid never shows two books at once: the list is read and counted
// again from the book as it is now, the current row kept, so every row
// shows once and the footer adds up the rows shown.
TEST_F(WindowTest, AListCommittedIntoBetweenItsPagesShowsOneBook)
{
    const char* statements[] = {"select * from jxc_goods order by g_sn",        // rows read by their place
                                "select * from jxc_goods order by g_sn,id"};    // and after a key
    struct Case {
        const char* when;
        bool footerFirst;   // the footer summed before the commit
    } cases[] = {{"between the pages", true}, {"before the footer is first asked for", false}};
    db::Connection other;
    other.open(conn.path(), false);
    for (const char* sql : statements)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(sql) + ", " + c.when);
            ds->setSql(QString::fromLatin1(sql));
            ds->open();
            DataGrid& g = makeGrid();
            clerk::showActive(&g);
            QAbstractItemModel* m = g.model();
            if (c.footerFirst) {
                g.setSummary("g_kc", Summary::Sum);
                g.setSummary("g_sn", Summary::Count);
                EXPECT_EQ(g.footerText("g_sn"), QString::number(kRows));
                QCoreApplication::processEvents();
            }
            // the clerk on row 10, its page and the ones before it read
            ds->setRecNo(10);
            QCoreApplication::processEvents();
            g.view()->scrollTo(m->index(9, 0));
            g.grab();
            ASSERT_EQ(ds->fieldByName("g_sn").asString(), "G010");
            // one row before the current one, one after it, one gone
            other.begin();
            other.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values "
                                            "('G0035','新',100,0),('G0205','新',200,0)"));
            other.execNative(QStringLiteral("delete from jxc_goods where g_sn='G015'"));
            other.commit();
            if (c.footerFirst) {
                // the next page: the rows there are the book's as it is now
                const QString at = g.cellText(kRows - 2, "g_sn");
                EXPECT_TRUE(at.isEmpty() || at == "G021") << at.toStdString();
            } else {
                g.setSummary("g_kc", Summary::Sum);
                g.setSummary("g_sn", Summary::Count);
                g.footerText("g_sn");
            }
            for (int i = 0; i < 50 && (!ds->totalsKnown() || m->rowCount() != ds->knownRows()); ++i)
                QTest::qWait(20);
            QCoreApplication::processEvents();
            QStringList shown;
            double kc = 0;
            for (int r = 0; r < m->rowCount(); ++r) {
                shown << g.cellText(r, "g_sn");
                kc += g.cellText(r, "g_kc").toDouble();
            }
            QStringList book;
            for (const auto& row : conn.queryNative(QString::fromLatin1(sql)).rows)
                book << row[ds->fieldIndex("g_sn")].toString();
            EXPECT_EQ(shown, book);
            EXPECT_EQ(g.footerText("g_sn"), QString::number(shown.size()));
            EXPECT_DOUBLE_EQ(g.footerText("g_kc").toDouble(), kc);
            EXPECT_DOUBLE_EQ(kc, total(kRows) - 22.5 + 300);
            EXPECT_EQ(ds->fieldByName("g_sn").asString(), "G010") << "the dataset's row";
            EXPECT_EQ(g.cellText(g.view()->currentIndex().row(), "g_sn"), "G010") << "the current row kept";
            ds->open();
            other.begin();
            other.execNative(QStringLiteral("delete from jxc_goods where g_sn in ('G0035','G0205')"));
            other.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values ('G015','商品15',22.5,0)"));
            other.commit();
        }
}

// Ctrl+End, Ctrl+A and the scroll bar dragged down on a list whose count
// is slow: the window answers at once. Ctrl+End on a list whose order turns
// round exactly (down to its id, or given its rows turned round) shows its
// last rows at once, read from its other end, the last one current; the
// count, when it comes from the reader, puts them in their places, and the
// current row, the selection and the rows on screen go with them, or has
// them read again when another workstation wrote meanwhile. Elsewhere the
// jump is made when the count comes, once (a list read again meanwhile for
// another workstation's commit still takes it), unless the clerk did
// something else meanwhile, the grid hid or the list was closed. Whatever happened,
// once counted the grid shows every row of the list once, in its order.
TEST_F(WindowTest, AJumpToTheEndOfASlowlyCountedListAnswersAtOnceAndTakesItsPlacesWhenCounted)
{
    enum List { Tied, Keyed, TurnedRound };
    const auto statement = [](List list) {
        return QString::fromLatin1(list == Tied    ? "select * from jxc_goods order by g_sn"
                                   : list == Keyed ? "select * from jxc_goods order by g_sn,id"
                                                   : "select * from (select * from jxc_goods order by g_sn limit -1)");
    };
    // the count takes a reader a while (a large book's footer)
    const auto openSlowly = [&](List list) {
        ds->setSql(statement(list));
        if (list == TurnedRound)
            ds->setReversedSql(QStringLiteral("select * from (select * from jxc_goods order by g_sn desc limit -1)"));
        ds->setTotalsSql(QStringLiteral(
            "select count(*) as n from jxc_goods where (select max(i) from (with recursive c(i) as "
            "(select 1 union all select i+1 from c where i<1000000) select i from c))>0"), {}, QStringLiteral("n"));
        ds->open();
    };
    db::Connection other;
    other.open(conn.path(), false);
    const auto code = [&](int n) { return QStringLiteral("G%1").arg(n, 3, 10, QLatin1Char('0')); };
    struct Case {
        const char* what;
        List list;
        Qt::Key key;        // Qt::Key_unknown: the scroll bar dragged down
        Qt::KeyboardModifiers modifiers;
        std::function<void(DataGrid&)> meanwhile;
        QString current;    // the current row's code once counted
        int rows = kRows;   // the list's rows then
        QList<int> selected = {};   // record numbers selected then; empty: not looked at
    } cases[] = {
        {"Ctrl+End", Tied, Qt::Key_End, Qt::ControlModifier, [](DataGrid&) {}, code(kRows)},
        {"Ctrl+End asked twice", Tied, Qt::Key_End, Qt::ControlModifier,
         [](DataGrid&) { clerk::press(Qt::Key_End, Qt::ControlModifier); }, code(kRows)},
        {"Ctrl+A", Tied, Qt::Key_A, Qt::ControlModifier, [](DataGrid&) {}, code(1), kRows,
         [] {
             QList<int> all;
             for (int n = 1; n <= kRows; ++n)
                 all << n;
             return all;
         }()},
        {"the scroll bar", Tied, Qt::Key_unknown, Qt::NoModifier, [](DataGrid&) {}, code(1)},
        {"a key meanwhile", Tied, Qt::Key_End, Qt::ControlModifier, [](DataGrid&) { clerk::press(Qt::Key_Down); },
         code(2)},
        {"a click meanwhile", Tied, Qt::Key_End, Qt::ControlModifier,
         [](DataGrid& g) {
             const QModelIndex at = g.model()->index(2, 1);
             QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.view()->visualRect(at).center());
         },
         code(3)},
        {"the grid hidden", Tied, Qt::Key_End, Qt::ControlModifier, [](DataGrid& g) { g.hide(); }, code(1)},
        {"the list closed for a new search", Tied, Qt::Key_End, Qt::ControlModifier,
         [&](DataGrid&) {
             ds->close();
             openSlowly(Tied);
             ds->requestTotals();   // its footer asks for the new count
         },
         code(1)},
        // the last rows shown before the count
        {"Ctrl+End on a list ordered down to its id", Keyed, Qt::Key_End, Qt::ControlModifier, [](DataGrid&) {},
         code(kRows), kRows, {kRows}},
        {"Ctrl+End on a list given its rows turned round", TurnedRound, Qt::Key_End, Qt::ControlModifier,
         [](DataGrid&) {}, code(kRows), kRows, {kRows}},
        {"Ctrl+End asked twice on its last rows", Keyed, Qt::Key_End, Qt::ControlModifier,
         [](DataGrid&) { clerk::press(Qt::Key_End, Qt::ControlModifier); }, code(kRows), kRows, {kRows}},
        {"Shift+Up among its last rows", Keyed, Qt::Key_End, Qt::ControlModifier,
         [](DataGrid&) {
             clerk::press(Qt::Key_Up, Qt::ShiftModifier);
             clerk::press(Qt::Key_Up, Qt::ShiftModifier);
         },
         code(kRows - 2), kRows, {kRows - 2, kRows - 1, kRows}},
        {"up from its first last row into the rows not read", Keyed, Qt::Key_End, Qt::ControlModifier,
         [&](DataGrid& g) {
             const int first = g.model()->rowCount() - kPage;
             g.view()->setCurrentIndex(g.model()->index(first, 0));
             clerk::press(Qt::Key_Up);
         },
         code(kRows - kPage)},
        {"Ctrl+Home among its last rows", Keyed, Qt::Key_End, Qt::ControlModifier,
         [](DataGrid&) { clerk::press(Qt::Key_Home, Qt::ControlModifier); }, code(1)},
        {"a header click sorting it", Keyed, Qt::Key_End, Qt::ControlModifier,
         [&](DataGrid& g) {
             QHeaderView* h = g.view()->horizontalHeader();
             QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                               QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
             ds->requestTotals();
         },
         code(1)},
        {"a search narrowing it", Keyed, Qt::Key_End, Qt::ControlModifier,
         [&](DataGrid& g) {
             g.setFilter({{"g_sn", "G01%"}});
             ds->requestTotals();
         },
         code(10), 10},
        {"the list closed for a new search after its last rows", Keyed, Qt::Key_End, Qt::ControlModifier,
         [&](DataGrid&) {
             ds->close();
             openSlowly(Keyed);
             ds->requestTotals();
         },
         code(1)},
        {"a row added at its end by another workstation", Keyed, Qt::Key_End, Qt::ControlModifier,
         [&](DataGrid&) {
             other.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values ('G024','新',1,0)"));
         },
         code(kRows + 1), kRows + 1, {kRows + 1}},
        {"a row added at its end by another workstation before the count", Tied, Qt::Key_End, Qt::ControlModifier,
         [&](DataGrid&) {
             other.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values ('G024','新',1,0)"));
         },
         code(kRows + 1), kRows + 1},
        {"a row removed at its start by another workstation", TurnedRound, Qt::Key_End, Qt::ControlModifier,
         [&](DataGrid&) { other.execNative(QStringLiteral("delete from jxc_goods where g_sn='G001'")); }, code(kRows),
         kRows - 1, {kRows - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openSlowly(c.list);
        DataGrid& g = makeGrid();
        clerk::showActive(&g);
        g.view()->setFocus();
        QScrollBar* bar = g.view()->verticalScrollBar();
        if (c.key == Qt::Key_unknown) {
            g.resize(400, 80);   // the rows read so far overflow it
            QCoreApplication::processEvents();
            ASSERT_GT(bar->maximum(), 0);
            bar->setSliderDown(true);
            bar->setValue(bar->maximum());
            bar->setSliderDown(false);
        } else {
            clerk::press(c.key, c.modifiers);
        }
        EXPECT_TRUE(ds->canFetchMore()) << "the window waited for the count";
        EXPECT_EQ(g.cursor().shape(), Qt::BusyCursor);
        // read on a reader: in at once on a small book, unless the machine is busy
        clerk::waitUntil([&] { return !ds->lastRowsComing() || !ds->canFetchMore(); });
        if (c.list != Tied) {
            const int last = g.model()->rowCount() - 1;
            EXPECT_EQ(g.view()->currentIndex().row(), last);
            EXPECT_EQ(ds->fieldByName("g_sn").asString(), code(kRows)) << "the current row is the last";
            g.grab();
            EXPECT_EQ(g.view()->rowAt(g.view()->viewport()->height() - 1), last) << "the last row shown";
            EXPECT_EQ(g.cellText(last, "g_sn"), code(kRows));
            EXPECT_EQ(g.cellText(last - kPage + 1, "g_sn"), code(kRows - kPage + 1));
            EXPECT_EQ(g.cellText(0, "g_sn"), code(1));
            EXPECT_TRUE(ds->canFetchMore()) << "its cells read without counting";
        } else {
            EXPECT_EQ(g.view()->currentIndex().row(), 0);
        }
        QSignalSpy counted(ds.get(), &db::Dataset::totalsReady);
        c.meanwhile(g);
        if (ds->canFetchMore()) {
            ASSERT_TRUE(counted.wait(10000));
        }
        QTest::qWait(20);
        EXPECT_EQ(g.cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(ds->fieldByName("g_sn").asString(), c.current);
        EXPECT_EQ(g.model()->rowCount(), c.rows);
        EXPECT_EQ(g.view()->currentIndex().row(), ds->recNo() - 1);
        if (!c.selected.isEmpty()) {
            EXPECT_EQ(g.selectedRecNos(), c.selected);
        }
        // the current row among the last ones: the view at its end, the
        // last row shown whole
        if (c.key == Qt::Key_unknown || c.current >= code(kRows - 2)) {
            g.grab();
            EXPECT_EQ(bar->value(), bar->maximum());
            EXPECT_EQ(g.view()->rowAt(g.view()->viewport()->height() - 1), c.rows - 1) << "the last row shown";
            EXPECT_EQ(g.view()->currentIndex().column(), 0) << "the clerk's column kept";
        }
        // every row once, in the list's order
        const db::Result whole = conn.query(ds->sortField().isEmpty() && !ds->sqlFiltered() ? statement(c.list)
                                            : ds->sqlFiltered() ? QStringLiteral("select * from jxc_goods where g_sn like 'G01%' order by g_sn")
                                                                 : QStringLiteral("select * from jxc_goods order by g_kc"));
        QStringList shown, listed;
        for (int r = 0; r < g.model()->rowCount(); ++r)
            shown << g.cellText(r, "g_sn");
        for (const auto& row : whole.rows)
            listed << row[1].toString();
        EXPECT_EQ(shown, listed);
        EXPECT_LE(ds->heldRows(), kWindow);
        grid.reset();
        other.execNative(QStringLiteral("delete from jxc_goods where g_sn='G024'"));
        if (other.queryNative(QStringLiteral("select count(*) from jxc_goods where g_sn='G001'")).rows[0][0].toInt() == 0)
            other.execNative(QStringLiteral("insert into jxc_goods (id,g_sn,g_name,g_kc,g_jy) values (1,'G001','商品1',1.5,0)"));
    }
}

// A trace that keeps every statement's text in the QStringList given.
int statementsInto(unsigned, void* seen, void* st, void*)
{
    static_cast<QStringList*>(seen)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(st))));
    return 0;
}

// A preview's page far into a long list reads its first row after a mark
// taken on one of the book's readers while the layout's ticks go on (its
// box shows and turns the events), not by a pass over the list on the
// window's connection; the page is the one the whole report lays out.
TEST_F(WindowTest, APreviewPageFarIntoALongListWaitsForItsMarksFromAReader)
{
    lengthen();
    ds->setSql(QStringLiteral("select * from jxc_goods order by g_sn,id"));
    ds->open();
    report::Report r;
    r.setTemplate(listTemplate());
    r.setDataset(QStringLiteral("goods"), ds.get());
    report::PageMemo memo;
    const int pages = report::pageCount(r.tmpl(), r.datasets(), r.variables(), nullptr, &memo, [] { return true; });
    ASSERT_GT(pages, 20);
    const int middle = pages / 2;
    const auto pageTexts = [&](int page) {
        return reporttest::textsOf(report::layOutPage(r.tmpl(), r.datasets(), r.variables(), pages, page));
    };
    const QStringList expected = pageTexts(middle);
    ds->open();   // no marks, no rows but the first page's
    ASSERT_EQ(ds->recordCount(), kLong);
    QStringList onWindowsConnection;
    sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, statementsInto, &onWindowsConnection);
    const std::optional<report::PreparedPage> laid =
        report::layOutPage(r.tmpl(), r.datasets(), r.variables(), pages, middle, memo, [] { return true; });
    sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
    ASSERT_TRUE(laid.has_value());
    EXPECT_EQ(reporttest::textsOf(*laid), expected);
    EXPECT_TRUE(onWindowsConnection.filter(QRegularExpression(QStringLiteral("^select \"g_sn\",\"id\" from"))).isEmpty())
        << "the marks were taken on the window's connection";
}

// A long list's preview lays out the pages it shows with their rows read
// on one of the book's readers, its last page and a page far into it
// alike, the layout's ticks turning the events meanwhile: the window's
// connection reads none of the list's pages, and each page shows what the
// whole report lays out there. So too while another workstation commits
// again and again (into another table, so that the pages stay the same):
// each commit had the list read again and the far page counted off from
// the start on the window's thread. The list's window behind the
// preview, following the book after such a commit (its grid painted),
// leaves the list as the preview counted it: it read the list again, and
// each page turned to waited for a count and a pass over the list once
// more.
TEST_F(WindowTest, APreviewLaysOutALongListWithItsRowsReadOnAReader)
{
    lengthen();
    conn.execNative(QStringLiteral("create table jxc_elsewhere (x integer)"));
    ds->setSql(QStringLiteral("select * from jxc_goods order by g_sn,id"));
    ds->open();
    report::Report r;
    r.setTemplate(listTemplate());
    r.setDataset(QStringLiteral("goods"), ds.get());
    const report::PreparedReport whole = r.prepare();
    for (const bool committing : {false, true}) {
        SCOPED_TRACE(committing ? "another workstation committing" : "a quiet book");
        ds->open();   // the first page alone held
        ASSERT_EQ(ds->recordCount(), kLong);
        ds->sum(QStringLiteral("g_kc"));   // the total the list's footer has
        report::PreviewWindow preview(&r);
        ASSERT_EQ(preview.pageCount(), whole.pages.size());
        ASSERT_GT(preview.pageCount(), 100);
        clerk::showActive(&preview);
        const auto drawnInView = [&] {
            preview.scrollArea()->viewport()->repaint();
            const QList<int> pages = preview.shownPages();
            return !pages.isEmpty() &&
                   std::all_of(pages.begin(), pages.end(), [&](int page) { return preview.drawn(page); });
        };
        ASSERT_TRUE(clerk::waitUntil(drawnInView));
        // what the whole report draws on a page, at the preview's size
        const auto drawn = [&](int page) {
            QImage img(preview.pageSize(), QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            const double dpi = 96 * preview.zoom();
            report::renderPage(p, whole.pages[page], dpi, dpi);
            return img;
        };
        std::atomic<bool> stop{false};
        std::atomic<int> commits{0};
        std::thread elsewhere([&] {
            if (!committing)
                return;
            db::Connection other;
            other.setQuietWaits(true);
            other.open(conn.path(), false);
            while (!stop) {
                other.execNative(QStringLiteral("insert into jxc_elsewhere values (1)"));
                ++commits;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        int pageReads = 0;
        sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pageStatements, &pageReads);
        clerk::press(Qt::Key_End);
        const int last = preview.pageCount() - 1;
        EXPECT_TRUE(preview.shownPages().contains(last));
        QScrollBar* bar = preview.scrollArea()->verticalScrollBar();
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum() / 2);
        bar->setSliderDown(false);
        EXPECT_TRUE(clerk::waitUntil(drawnInView));
        const QList<int> middle = preview.shownPages();
        sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
        ASSERT_FALSE(middle.isEmpty());
        const int next = middle.last() + 1;
        ASSERT_LT(next, preview.pageCount());
        const int seen = commits;
        ASSERT_TRUE(!committing || clerk::waitUntil([&] { return commits > seen; }));
        ds->followBook();
        EXPECT_TRUE(ds->totalsKnown()) << "the list was read again under the preview";
        stop = true;
        elsewhere.join();
        if (committing)
            EXPECT_GT(commits, 10);
        EXPECT_EQ(pageReads, 0) << "the list's pages were read on the window's connection";
        EXPECT_GT(middle.first(), 50);
        for (const int page : middle + QList<int>{last, next}) {
            EXPECT_TRUE(preview.showPage(page));
            EXPECT_EQ(preview.pageImage(page), drawn(page)) << "page " << page;
        }
    }
}

// Ctrl+End on a list whose last rows take a while to read (pages of the
// ledger not read for long): the window's thread does not read them; it
// answers at once with a busy cursor, the rows come from a reader and show,
// the last one current, and the count puts them in their places. A list
// searched again meanwhile drops them.
TEST_F(WindowTest, LastRowsSlowToReadComeFromAReader)
{
    const QString slow = QStringLiteral("(select max(i) from (with recursive c(i) as (select 1 union all select i+1 "
                                        "from c where i<%1) select i from c))>0");
    const auto openSlowly = [&] {
        ds->setSql(QStringLiteral("select * from (select * from jxc_goods order by g_sn limit -1)"));
        ds->setReversedSql(QStringLiteral("select * from (select * from jxc_goods where %1 order by g_sn desc limit -1)")
                               .arg(slow.arg(1500000)));
        ds->setTotalsSql(QStringLiteral("select count(*) as n from jxc_goods where %1").arg(slow.arg(3000000)), {},
                         QStringLiteral("n"));
        ds->open();
    };
    const auto code = [](int n) { return QStringLiteral("G%1").arg(n, 3, 10, QLatin1Char('0')); };
    for (const bool searchedAgain : {false, true}) {
        SCOPED_TRACE(searchedAgain ? "searched again meanwhile" : "left alone");
        openSlowly();
        DataGrid& g = makeGrid();
        clerk::showActive(&g);
        g.view()->setFocus();
        QStringList onWindowsConnection;
        sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, statementsInto, &onWindowsConnection);
        clerk::press(Qt::Key_End, Qt::ControlModifier);
        sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
        for (const QString& sql : std::as_const(onWindowsConnection))
            EXPECT_FALSE(sql.contains(QLatin1String("desc"))) << "read here: " << qPrintable(sql);
        ASSERT_TRUE(ds->lastRowsComing());
        EXPECT_FALSE(ds->lastRowsAhead());
        EXPECT_EQ(g.cursor().shape(), Qt::BusyCursor);
        EXPECT_EQ(g.view()->currentIndex().row(), 0) << "nothing moved yet";
        if (searchedAgain) {
            QSignalSpy came(ds.get(), &db::Dataset::lastRowsIn);
            openSlowly();
            EXPECT_FALSE(ds->lastRowsComing());
            EXPECT_FALSE(came.wait(2500)) << "the old list's last rows are dropped";
            EXPECT_FALSE(ds->lastRowsAhead());
            EXPECT_EQ(g.view()->currentIndex().row(), 0);
            grid.reset();
            continue;
        }
        QSignalSpy came(ds.get(), &db::Dataset::lastRowsIn);
        ASSERT_TRUE(came.wait(20000));
        QCoreApplication::processEvents();
        if (ds->canFetchMore()) {
            // the count still on its way: the last rows shown ahead of it
            EXPECT_TRUE(ds->lastRowsAhead());
            const int last = g.model()->rowCount() - 1;
            EXPECT_EQ(g.view()->currentIndex().row(), last);
            EXPECT_EQ(g.cellText(last, "g_sn"), code(kRows));
            EXPECT_EQ(g.cursor().shape(), Qt::BusyCursor) << "the jump waits for the count";
            QSignalSpy counted(ds.get(), &db::Dataset::totalsReady);
            ASSERT_TRUE(counted.wait(20000));
        }
        QTest::qWait(20);
        EXPECT_EQ(g.cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(g.model()->rowCount(), kRows);
        EXPECT_EQ(ds->fieldByName("g_sn").asString(), code(kRows));
        EXPECT_EQ(g.view()->currentIndex().row(), kRows - 1);
        QStringList shown;
        for (int r = 0; r < g.model()->rowCount(); ++r)
            shown << g.cellText(r, "g_sn");
        QStringList listed;
        for (int n = 1; n <= kRows; ++n)
            listed << code(n);
        EXPECT_EQ(shown, listed);
        grid.reset();
    }
}

// Ctrl+End on a long list never reads on the window's thread: pressed
// before the first page came, it waits for it (busy cursor) and is made
// when it comes; the count asked then, the last screenful is read on a
// reader and painted when it comes, "正在读取……" over the blank rows
// meanwhile. So whether the count is still to come or already known, and
// whether the list's order turns round or is counted off from its start.
TEST_F(WindowTest, CtrlEndReadsNothingOnTheWindowsThread)
{
    lengthen();
    const auto code = [](int n) { return QStringLiteral("G%1").arg(n, 4, 10, QLatin1Char('0')); };
    struct Case {
        const char* what;
        const char* sql;
        bool counted;   // the count known before the key
    } cases[] = {
        {"before the first page, keyed", "select * from jxc_goods where page_gate(id) order by g_sn,id", false},
        {"before the first page, in no key's order", "select * from jxc_goods where page_gate(id) order by g_sn",
         false},
        {"counted, keyed", "select * from jxc_goods where page_gate(id) order by g_sn,id", true},
        {"counted, in no key's order", "select * from jxc_goods where page_gate(id) order by g_sn", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds->setSql(QString::fromLatin1(c.sql));
        DataGrid& g = makeGrid();
        // fewer rows on screen than a page: the view reads on from the first
        // page by itself (a short read here) to fill a taller one
        g.resize(400, 80);
        clerk::showActive(&g);
        g.view()->setFocus();
        ShutGate gate;
        if (c.counted) {
            ds->open();
            ASSERT_EQ(ds->recordCount(), kLong);
            QCoreApplication::processEvents();
        } else {
            ds->openElsewhere();
            ASSERT_TRUE(ds->firstPageAhead());
        }
        const QLabel* sign = nullptr;
        int pages = 0;
        sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pageStatements, &pages);
        clerk::press(Qt::Key_End, Qt::ControlModifier);
        g.grab();
        if (!c.counted) {
            EXPECT_TRUE(ds->firstPageAhead()) << "the first page was read here";
            EXPECT_EQ(g.cursor().shape(), Qt::BusyCursor);
        } else {
            EXPECT_EQ(g.view()->currentIndex().row(), kLong - 1);
            EXPECT_EQ(g.model()->data(g.model()->index(kLong - 1, 0)).toString(), QString()) << "painted blank";
            sign = g.findChild<QLabel*>(QStringLiteral("rowsComing"));
            ASSERT_NE(sign, nullptr);
            EXPECT_TRUE(sign->isVisible());
            EXPECT_EQ(sign->text(), QStringLiteral("正在读取……"));
        }
        gate.open();
        EXPECT_TRUE(clerk::waitUntil([&] {
            g.grab();
            return g.view()->currentIndex().row() == kLong - 1 && ds->isHeld(kLong - 1) && ds->isHeld(kLong - 4);
        }));
        QTest::qWait(20);
        sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(pages, 0) << "a page read on the window's connection";
        EXPECT_EQ(g.cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(ds->recNo(), kLong);
        EXPECT_EQ(g.model()->data(g.model()->index(kLong - 1, 0)).toString(), code(kLong));
        if (sign)
            EXPECT_FALSE(sign->isVisible()) << "the sign stays over rows that came";
        grid.reset();
    }
}

// The scroll bar dragged far into a long list, its marks in: the page
// there comes from a reader, the grid saying meanwhile that rows are on
// their way; the marks themselves were taken in short statements, each
// after the last row of the one before, also where the order's values are
// NULL for some rows. The rows are the statement's rows at each place.
TEST_F(WindowTest, AFarDragShowsRowsAreComingAndTheyComeFromAReader)
{
    lengthen();
    const char* statements[] = {
        "select * from jxc_goods where page_gate(id) order by g_kc desc,id",
        "select id,g_sn,g_kc,iif(id%5=0,null,id%4) as k from jxc_goods where page_gate(id) order by k,id",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        ds->setSql(QString::fromLatin1(sql));
        ds->open();
        ASSERT_EQ(ds->recordCount(), kLong);
        const db::Result whole = conn.query(QString::fromLatin1(sql));
        const int codeCol = ds->fieldIndex("g_sn");
        DataGrid& g = makeGrid();
        clerk::showActive(&g);
        QAbstractItemModel* m = g.model();
        const auto painted = [&](int to) {
            g.view()->scrollTo(m->index(to, 0), QAbstractItemView::PositionAtTop);
            g.grab();
            QStringList codes;
            for (int r = to; r < to + 5; ++r)
                codes << m->data(m->index(r, 0)).toString();
            return codes;
        };
        const auto statementRows = [&](int from) {
            QStringList codes;
            for (int r = from; r < from + 5; ++r)
                codes << whole.rows[r][codeCol].toString();
            return codes;
        };
        // the marks as far as the end, then a drag to a place not read
        for (int to : {2 * kLong / 3, kLong / 3 + 11}) {
            SCOPED_TRACE(to);
            QStringList now = painted(to);
            EXPECT_TRUE(clerk::waitUntil([&] { return (now = painted(to)) == statementRows(to); }))
                << now.join(',').toStdString();
        }
        int pages = 0;
        sqlite3_trace_v2(conn.handle(), SQLITE_TRACE_STMT, pageStatements, &pages);
        {
            ShutGate gate;
            EXPECT_EQ(painted(kLong / 2), QStringList(5, QString())) << "read here";
            const auto* sign = g.findChild<QLabel*>(QStringLiteral("rowsComing"));
            ASSERT_NE(sign, nullptr);
            EXPECT_TRUE(sign->isVisible());
            EXPECT_EQ(sign->text(), QStringLiteral("正在读取……"));
        }
        QStringList now;
        EXPECT_TRUE(clerk::waitUntil([&] { return (now = painted(kLong / 2)) == statementRows(kLong / 2); }))
            << now.join(',').toStdString();
        sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(pages, 0) << "a page read on the window's connection";
        QTest::qWait(20);
        EXPECT_FALSE(g.findChild<QLabel*>(QStringLiteral("rowsComing"))->isVisible());
        EXPECT_LE(ds->heldRows(), kWindow + kPage);
        grid.reset();
    }
}

// Another workstation commits while the clerk is in the middle of a long
// counted list, in its second column: his row stays the row he chose,
// found by its id wherever the commit moved it (over a page's edge either
// way, or further); Ctrl+End goes at once to the true last row in his
// column; a drag of the scroll bar goes where he dragged it.
TEST_F(WindowTest, AnotherWorkstationsCommitLeavesTheClerkOnHisRowInHisColumn)
{
    lengthen();
    const QString keyed = QStringLiteral("select * from jxc_goods order by g_sn,id");
    const QString tied = QStringLiteral("select * from jxc_goods order by g_sn");
    db::Connection other;
    other.open(conn.path(), false);
    const auto add = [&](const QStringList& codes) {
        other.begin();
        for (const QString& c : codes)
            other.execNative(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_jy) values (?,'新',1,0)"),
                             db::Params{{}, {c}});
        other.commit();
    };
    const auto codes = [&](const QString& sql) {
        QStringList all;
        for (const auto& row : conn.queryNative(sql).rows)
            all << row[1].toString();
        return all;
    };
    enum Then { Stay, CtrlEnd, Drag };
    struct Case {
        const char* what;
        const QString& sql;
        int at;   // the clerk's row
        std::function<void()> commit;
        Then then = Stay;
    } cases[] = {
        {"a row added before it, over a page's edge", keyed, 4 * kPage * 100 - 1, [&] { add({"A1"}); }},
        {"a row added before it where rows tie", tied, 4 * kPage * 100 - 1, [&] { add({"A1"}); }},
        {"a row before it gone, over a page's edge", keyed, 4 * kPage * 100,
         [&] { other.execNative(QStringLiteral("delete from jxc_goods where g_sn='G001'")); }},
        {"rows added before it, more than a page", keyed, 1500,
         [&] { add({"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"}); }},
        {"a row added at the end, then Ctrl+End", keyed, 1500, [&] { add({"Z1"}); }, CtrlEnd},
        {"a row added at the end where rows tie, then Ctrl+End", tied, 1500, [&] { add({"Z1"}); }, CtrlEnd},
        {"a row added before it, then a drag", keyed, 1500, [&] { add({"A1"}); }, Drag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds->setSql(c.sql);
        ds->open();
        DataGrid& g = makeGrid();
        g.resize(400, 300);
        clerk::showActive(&g);
        QAbstractItemModel* m = g.model();
        ASSERT_EQ(ds->recordCount(), kLong);   // counted, as its footer counts it
        QCoreApplication::processEvents();
        ASSERT_EQ(m->rowCount(), kLong);
        g.view()->setFocus();
        g.view()->setCurrentIndex(m->index(c.at, 1));
        g.view()->scrollTo(m->index(c.at, 1), QAbstractItemView::PositionAtCenter);
        g.grab();
        const QString mine = ds->fieldByName("g_sn").asString();
        QScrollBar* bar = g.view()->verticalScrollBar();
        const int top = g.view()->rowAt(0);
        c.commit();
        const QStringList book = codes(c.sql);
        int to = -1;
        if (c.then == CtrlEnd) {
            // the count slow, as a large book's: the key is answered before it
            ds->setTotalsSql(QStringLiteral(
                "select count(*) as n from jxc_goods where (select max(i) from (with recursive c(i) as "
                "(select 1 union all select i+1 from c where i<1000000) select i from c))>0"), {}, QStringLiteral("n"));
            clerk::press(Qt::Key_End, Qt::ControlModifier);
            if (c.sql == keyed) {
                EXPECT_EQ(g.view()->currentIndex().row(), m->rowCount() - 1);
                EXPECT_EQ(g.cellText(g.view()->currentIndex().row(), "g_sn"), book.last()) << "at once";
                EXPECT_EQ(g.view()->currentIndex().column(), 1);
            }
        } else if (c.then == Drag) {
            to = top / 2;
            bar->setSliderDown(true);
            bar->setValue(to);
            g.grab();
            bar->setSliderDown(false);
        } else {
            g.grab();   // the rows painted are read from the book as it is now
        }
        for (int i = 0; i < 250 && (!ds->totalsKnown() || ds->canFetchMore() || m->rowCount() != book.size()); ++i)
            QTest::qWait(20);
        QTest::qWait(20);
        ASSERT_EQ(m->rowCount(), book.size());
        const QString last = book.last();
        const QString current = c.then == CtrlEnd ? last : mine;
        EXPECT_EQ(ds->fieldByName("g_sn").asString(), current) << "the clerk's row, not the one at its old place";
        EXPECT_EQ(g.view()->currentIndex().row(), ds->recNo() - 1);
        EXPECT_EQ(book.value(ds->recNo() - 1), current);
        EXPECT_EQ(g.view()->currentIndex().column(), 1) << "the clerk's column";
        if (c.then == CtrlEnd) {
            EXPECT_EQ(ds->recNo(), book.size()) << "the last row";
            EXPECT_EQ(bar->value(), bar->maximum());
        } else if (c.then == Drag) {
            EXPECT_EQ(bar->value(), to) << "the view where it was dragged";
            // painted as their rows come
            QString shown;
            for (int i = 0; i < 250 && (shown = m->data(m->index(to, 0)).toString()).isEmpty(); ++i) {
                QTest::qWait(20);
                g.grab();
            }
            EXPECT_EQ(shown, book.value(to));
        } else {
            g.grab();
            EXPECT_TRUE(g.view()->viewport()->rect().contains(g.view()->visualRect(g.view()->currentIndex())))
                << "his row in sight";
            EXPECT_LE(std::abs(g.view()->rowAt(0) - top), 10) << "the view where it was";
        }
        grid.reset();
        other.execNative(QStringLiteral("delete from jxc_goods where g_sn like 'A%' or g_sn like 'Z%'"));
        if (other.queryNative(QStringLiteral("select count(*) from jxc_goods where g_sn='G001'")).rows[0][0].toInt() == 0)
            other.execNative(QStringLiteral("insert into jxc_goods (id,g_sn,g_name,g_kc,g_jy) values (1,'G001','商品1',1.5,0)"));
    }
}

// Another workstation changes the clerk's row so that it sorts far down
// the list (a new date, here a new code): his row stays current where it
// went, not the row that took its old place.
TEST_F(WindowTest, ARowAnotherWorkstationMovedFarDownStaysCurrentWhereItWent)
{
    lengthen();
    const QString keyed = QStringLiteral("select * from jxc_goods order by g_sn,id");
    db::Connection other;
    other.open(conn.path(), false);
    ds->setSql(keyed);
    ds->open();
    DataGrid& g = makeGrid();
    g.resize(400, 300);
    clerk::showActive(&g);
    QAbstractItemModel* m = g.model();
    ASSERT_EQ(ds->recordCount(), kLong);
    QCoreApplication::processEvents();
    g.view()->setFocus();
    g.view()->setCurrentIndex(m->index(1500, 1));
    g.view()->scrollTo(m->index(1500, 1), QAbstractItemView::PositionAtCenter);
    g.grab();
    const qint64 mine = ds->fieldByName("id").asInteger();
    const QString code = ds->fieldByName("g_sn").asString();
    other.execNative(QStringLiteral("update jxc_goods set g_sn='Z9' where id=?"), db::Params{{}, {mine}});
    g.grab();   // the rows painted are read from the book as it is now
    for (int i = 0; i < 250 && (!ds->totalsKnown() || m->rowCount() != kLong); ++i)
        QTest::qWait(20);
    QTest::qWait(20);
    EXPECT_EQ(ds->fieldByName("id").asInteger(), mine) << "his row, not the one at its old place";
    EXPECT_EQ(ds->recNo(), kLong) << "where it went: last";
    EXPECT_EQ(g.view()->currentIndex().row(), ds->recNo() - 1);
    EXPECT_EQ(g.cellText(g.view()->currentIndex().row(), "g_sn"), "Z9");
    grid.reset();
    other.execNative(QStringLiteral("update jxc_goods set g_sn=? where id=?"), db::Params{{}, {code, mine}});
}

// Whoever walks every row of a list longer than the window sees each row
// once, in order, and the dataset still holds a window only.
TEST_F(WindowTest, EveryReaderOfEveryRowSeesTheWholeList)
{
    DataGrid& g = makeGrid();
    const int code = ds->fieldIndex("g_sn");
    struct Reader {
        const char* what;
        std::function<QStringList()> read;
    } readers[] = {
        {"a walk with first and next", [&] { return walk(); }},
        {"reads by row number",
         [&] {
             QStringList codes;
             for (int r = 0; r < ds->rawRowCount(); ++r)
                 codes << ds->value(r, code).toString();
             return codes;
         }},
        {"record numbers", [&] {
             QStringList codes;
             for (int n = 1; n <= ds->recordCount(); ++n) {
                 ds->setRecNo(n);
                 codes << ds->fieldByName("g_sn").asString();
             }
             return codes;
         }},
        {"select all",
         [&] {
             QTest::keyClick(g.view(), Qt::Key_A, Qt::ControlModifier);
             // made once the count comes from its reader: a busy machine
             // may take a while
             for (int i = 0; i < 250 && g.selectedRecNos().size() < kRows; ++i)
                 QTest::qWait(20);
             QStringList codes;
             for (int n : g.selectedRecNos()) {
                 ds->setRecNo(n);
                 codes << ds->fieldByName("g_sn").asString();
             }
             g.view()->clearSelection();
             return codes;
         }},
        {"a search the grid hands to SQLite",
         [&] {
             g.setFilter({{"g_sn", "G%"}});
             const QStringList codes = walk();
             g.clearFilter();
             return codes;
         }},
        {"the export",
         [&] {
             QDir().mkpath(file("out"));
             const QString path = file("out/window.xlsx");
             QString error;
             EXPECT_TRUE(g.exportToExcel(path, &error)) << error.toStdString();
             office::Sheet sheet;
             EXPECT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
             QStringList codes;
             for (int r = 1; r < sheet.rows.size(); ++r)
                 codes << sheet.rows[r].value(0).toString();
             return codes;
         }},
        {"the print",
         [&] {
             report::Report r;
             r.setTemplate(listTemplate());
             r.setDataset(QStringLiteral("goods"), ds.get());
             QStringList codes;
             for (const report::PreparedPage& page : r.prepare().pages)
                 for (const QString& text : reporttest::textsOf(page))
                     if (text.startsWith(QLatin1String("G0")))
                         codes << text;
             return codes;
         }},
        {"a locate far down and back up",
         [&] {
             QStringList codes;
             for (const QString& c : {QStringLiteral("G023"), QStringLiteral("G002"), QStringLiteral("G019")})
                 if (ds->locate("g_sn", c))
                     codes << ds->fieldByName("g_sn").asString() + QString::number(ds->recNo());
             return codes;
         }},
    };
    // read as opened, and after Ctrl+End read its last rows ahead of the count
    for (const bool ahead : {false, true}) {
        for (const Reader& r : readers) {
            SCOPED_TRACE(r.what);
            SCOPED_TRACE(ahead ? "its last rows read ahead" : "opened");
            ds->setSql(ahead ? "select * from jxc_goods order by g_sn,id" : "select * from jxc_goods order by g_sn");
            ds->open();
            if (ahead) {
                ASSERT_TRUE(ds->readLastRows());
                ASSERT_TRUE(ds->lastRowsAhead());
            }
            const QStringList codes = r.read();
            if (QLatin1String(r.what).startsWith(QLatin1String("a locate")))
                EXPECT_EQ(codes, QStringList({"G02323", "G0022", "G01919"}));
            else
                EXPECT_EQ(codes, allCodes());
            EXPECT_LE(ds->heldRows(), kWindow);
        }
    }
    ds->open();
    EXPECT_EQ(ds->recordCount(), kRows);
    EXPECT_DOUBLE_EQ(ds->sum("g_kc"), total(kRows));
    EXPECT_LE(ds->heldRows(), kWindow);
}

// A sort or a grouping larger than its page cache spills to temporary
// files on every connection to the book, the window's and the kept readers'
// alike: held in memory it never spills, and one list of all time at
// millions of rows then held tens of megabytes more.
TEST_F(PagingTest, EveryConnectionToTheBookSortsLongResultsInTemporaryFiles)
{
    db::BookReader reader(conn.path());
    for (db::Connection* c : {&conn, &reader.connection()})
        EXPECT_EQ(c->queryNative(QStringLiteral("pragma temp_store")).rows.value(0).value(0).toInt(), 1)
            << "1 is file";
}

// Totals are read on readers the process keeps open to the book between
// requests. They are in the book as any connection is, so they must never
// keep a restore out, and a reader whose job is dropped must stop at once.
TEST_F(PagingTest, KeptReadersServeTotalsYetLeaveTheBookFreeForARestore)
{
    const QString path = conn.path();
    // a result whose count runs for minutes: the goods joined with
    // themselves seven times
    auto endless = [&] {
        auto d = std::make_unique<db::Dataset>(&conn);
        d->setSql("select a.g_kc from jxc_goods a,jxc_goods b,jxc_goods c,jxc_goods d,jxc_goods e,jxc_goods f,"
                  "jxc_goods g");
        d->open();
        return d;
    };
    auto filtered = [&](const QString& prefix) {
        auto d = std::make_unique<db::Dataset>(&conn);
        d->setSql("select * from jxc_goods order by g_sn");
        d->addTotalFields({"g_kc"});
        d->open();
        d->setSqlFilter(d->likeCondition({"g_sn"}, true), {prefix});
        return d;
    };

    // two datasets' totals at once, each its own, while a third is dropped
    // half way through its count
    auto dropped = endless();
    dropped->requestTotals();
    auto tens = filtered(QStringLiteral("G01%"));
    auto twenties = filtered(QStringLiteral("G02%"));
    QSignalSpy tensIn(tens.get(), &db::Dataset::totalsReady);
    QSignalSpy twentiesIn(twenties.get(), &db::Dataset::totalsReady);
    tens->requestTotals();
    twenties->requestTotals();
    QTest::qWait(50);
    dropped.reset();
    ASSERT_TRUE(tensIn.count() > 0 || tensIn.wait(5000));
    ASSERT_TRUE(twentiesIn.count() > 0 || twentiesIn.wait(5000));
    EXPECT_EQ(tens->recordCount(), 10);
    EXPECT_DOUBLE_EQ(tens->sum("g_kc"), total(19) - total(9));
    EXPECT_EQ(twenties->recordCount(), 4);
    EXPECT_DOUBLE_EQ(twenties->sum("g_kc"), total(23) - total(19));

    // the readers kept after those requests do not count as another
    // workstation once the window's connection is closed
    tens.reset();
    twenties.reset();
    ds.reset();
    conn.close();
    EXPECT_TRUE(db::Connection::takeExclusiveUse(path));

    // nor does one still counting when the book is closed: its count stops
    // and the dataset waiting for it hears nothing
    conn.open(path, false);
    auto running = endless();
    QSignalSpy runningIn(running.get(), &db::Dataset::totalsReady);
    running->requestTotals();
    QTest::qWait(200);
    conn.close();
    EXPECT_TRUE(db::Connection::takeExclusiveUse(path));
    QTest::qWait(100);
    EXPECT_EQ(runningIn.count(), 0);
    running.reset();

    // and the book reopened totals again on a fresh reader
    conn.open(path, false);
    auto again = filtered(QStringLiteral("G00%"));
    QSignalSpy againIn(again.get(), &db::Dataset::totalsReady);
    again->requestTotals();
    ASSERT_TRUE(againIn.wait(5000));
    EXPECT_EQ(again->recordCount(), 9);
    EXPECT_DOUBLE_EQ(again->sum("g_kc"), total(9));
}

}  // namespace
