/*
 * Checks a data grid bound to a database dataset: how figures are formatted, how the footer totals
 * follow the rows, and how filtering, paging, column widths, saved layouts and export behave. A
 * fixture builds a four-row goods table, opens a dataset on it and hangs a grid with a goods
 * list's columns on that dataset. Most checks act on one side, the dataset or the grid's view, and
 * read the result on the other, since both share one current row and one filter. The expected
 * figures rest on those four rows and on column widths that add up to 610. The number formatter is
 * also tested alone, without a database.
 */
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "support/clerkkeys.h"
#include "support/programfixture.h"
#include "support/listexport.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// Sections are split by ";": positive first, then negative. The negative one has no "0" before the
// point, so a value between -1 and 0 shows no leading zero, as "-.50" for -0.5.
const QString qtyFormat = QStringLiteral("#0.00;-#.00");
const QString moneyFormat = QStringLiteral("￥,0.00;-￥,0.00");
const QString totalFormat = QStringLiteral("#,0.00;-#,0.00");

// Holds a connection, a dataset and a grid that depend on each other in that order. The members
// are declared in the same order, so that even plain destruction would take the grid first and the
// connection last.
class DataGridTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the connection opens and torn down after it closes, so
        // the database is in use only within the base fixture's lifetime.
        ProgramFixture::SetUp();
        conn.open(file("data/t.mdb"));
        conn.exec("CREATE TABLE jxc_goods ([id] Counter,[g_sn] varchar (32),[g_name] nvarchar (128),"
                  "[gc_sn] varchar (16),[g_kc] numeric(28,6),[g_jj] money,[g_jy] bit,[color_name] nvarchar (32),"
                  "Constraint StatePrimary Primary key ([id]))");
        // The values are picked for the checks below: stock 5 + 2.5 + 1000 - 3 = 1004.5, prices
        // 1234.5 + 3.2 + 0.05 + 12 = 1249.75. One colour is empty and one NULL, one name mixes
        // Chinese and Latin letters, and 1002001 begins with another row's category 1002. A
        // changed row shifts expected results in many tests.
        const char* rows[] = {
            "'10000001','苹果','1001',5,1234.5,False,'红色'",
            "'10000002','香蕉 Banana','1001',2.5,3.2,True,'黄色'",
            "'20000001','螺丝钉M3','1002',1000,0.05,False,''",
            "'20000002','Apple Pie','1002001',-3,12,False,null",
        };
        for (const char* r : rows)
            conn.exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn,g_kc,g_jj,g_jy,color_name) values (") +
                      QString::fromUtf8(r) + ")");
        // Ordering by g_sn fixes the row numbers the tests use: row 0 is 10000001, row 3 is
        // 20000002. The dataset is open before the grid is made, so the grid has to pick up rows
        // that are already there.
        ds = std::make_unique<db::Dataset>(&conn, QStringLiteral("Q_Goods"));
        ds->setSql("select * from jxc_goods order by g_sn");
        ds->open();
        grid = makeGrid();
    }
    void TearDown() override
    {
        // Users go before what they use: the grid was given a plain pointer to the dataset, and
        // the dataset one to the connection. In a test that released the grid to a window, this
        // reset does nothing.
        grid.reset();
        ds.reset();
        conn.close();
        ProgramFixture::TearDown();
    }

    // The goods list's design.
    std::unique_ptr<DataGrid> makeGrid()
    {
        // The widths add up to 610, which is what makes a window of 320 or 400 narrow and one of
        // 760 or 1000 wide in the tests. The dataset is attached last, when columns, formats and
        // summaries are in place. Several grids may be made on the one dataset, and the caller
        // owns each of them.
        auto g = std::make_unique<DataGrid>();
        g->addColumn(QStringLiteral("商品编号"), "g_sn", 90);
        g->addColumn(QStringLiteral("商品名称"), "g_name", 140);
        g->addColumn(QStringLiteral("商品类别"), "gc_sn", 80);
        g->addColumn(QStringLiteral("当前库存"), "g_kc", 90);
        g->addColumn(QStringLiteral("预设进价"), "g_jj", 100);
        g->addColumn(QStringLiteral("禁用"), "g_jy", 50);
        g->addColumn(QStringLiteral("颜色"), "color_name", 60);
        g->setDisplayFormat("g_kc", qtyFormat);
        g->setDisplayFormat("g_jj", moneyFormat);
        g->setFooterText("g_sn", QStringLiteral("商品合计:"));
        g->setSummary("g_name", Summary::Count);
        g->setSummary("g_kc", Summary::Sum);
        g->setSummary("g_jj", Summary::Sum, totalFormat);
        g->setDataset(ds.get());
        return g;
    }

    // Gives the codes of the rows the grid's model has at the moment, top to bottom. It goes
    // through the grid and not the dataset, so a filter or order that failed to reach the grid
    // shows up here.
    QStringList shownCodes() const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->cellText(r, "g_sn");
        return out;
    }

    db::Connection conn;
    std::unique_ptr<db::Dataset> ds;
    std::unique_ptr<DataGrid> grid;
};

// Runs the formatter over a table of format, value and expected text. Rounding comes before the
// other choices: 999.995 becomes 1,000.00 and so gains a separator, -0.4 becomes 0 and loses its
// sign, and 0.001 at two decimals takes the third section, the one for zero. A "0" forces a digit
// where "#" only allows one, so under "0.0#" 3 reads "3.0" and 3.14159 reads "3.14".
TEST(FormatFloat, WritesNumbersInTheDisplayFormats)
{
    struct Case {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"￥,0.00;-￥,0.00", 1234.5, "￥1,234.50"},
        {"￥,0.00;-￥,0.00", -1234.5, "-￥1,234.50"},
        {"￥,0;-￥,0", 1234.5, "￥1,235"},
        {"#,0.00;-#,0.00", 1234567.891, "1,234,567.89"},
        {"#,0.00;-#,0.00", 999.995, "1,000.00"},
        {"#,0.00;-#,0.00", 0, "0.00"},
        {"#,0;-#,0", -0.4, "0"},            // rounds to zero: no sign
        {"#;-#", 0, ""},
        {"#;-#", -7, "-7"},
        {"#0.000;-#.000", 0.5, "0.500"},
        {"#0.000;-#.000", -0.5, "-.500"},
        {"#0.00;-#.00", 1.005, "1.01"},     // as the number reads, not its binary neighbour
        {"#0.00;-#.00", 2.675, "2.68"},
        {"0.0#", 3.14159, "3.14"},
        {"0.0#", 3, "3.0"},
        {"0.00", -2.5, "-2.50"},            // no negative section: sign in front
        {"0.00;-0.00;零", 0.001, "零"},
        {"", 2.5, "2.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
}

TEST_F(DataGridTest, CellsShowFormatsAndCheckBoxes)
{
    // Fatal when wrong, because the checks after it address rows 0 to 3.
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->cellText(0, "g_jj"), QStringLiteral("￥1,234.50"));
    EXPECT_EQ(grid->cellText(3, "g_kc"), "-3.00");
    EXPECT_EQ(grid->cellText(0, "g_name"), QStringLiteral("苹果"));
    EXPECT_EQ(grid->cellText(1, "g_jy"), "True");
    EXPECT_EQ(grid->cellText(0, "g_jy"), "False");
    // Row 1 is the one with g_jy true. The model gives a check state and no display text, so the
    // view has no word to draw beside the box, while cellText still answers "True" or "False".
    const QModelIndex jy = grid->model()->index(1, grid->columnIndex("g_jy"));
    EXPECT_EQ(grid->model()->data(jy, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(grid->model()->data(jy, Qt::DisplayRole).isValid());
    const QModelIndex kc = grid->model()->index(0, grid->columnIndex("g_kc"));
    // Tests the one bit, as the alignment value may carry a vertical flag as well.
    EXPECT_TRUE(grid->model()->data(kc, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("商品名称"));
}

TEST_F(DataGridTest, FooterSummariesFollowRowsFilterAndEdits)
{
    EXPECT_TRUE(grid->footerVisible());
    EXPECT_EQ(grid->footerText("g_sn"), QStringLiteral("商品合计:"));
    EXPECT_EQ(grid->footerText("g_name"), "4");
    // 5 + 2.5 + 1000 - 3. No separator appears, as the quantity format has no comma.
    EXPECT_EQ(grid->footerText("g_kc"), "1004.50");      // the column's own format
    // 1234.5 + 3.2 + 0.05 + 12. The format passed to setSummary wins over the column's money
    // format, so there is no currency sign.
    EXPECT_EQ(grid->footerText("g_jj"), "1,249.75");     // the summary format
    EXPECT_EQ(grid->footerText("gc_sn"), "");

    // Only 苹果 contains this character, so count and sum shrink to that one row.
    grid->quickSearch(QStringLiteral("果"), {"g_name"});
    EXPECT_EQ(grid->footerText("g_name"), "1");
    EXPECT_EQ(grid->footerText("g_kc"), "5.00");

    // An edit made through the dataset while the filter is on must reach both the cell and the
    // total, with no requery in between.
    ASSERT_TRUE(ds->locate("g_sn", "10000001"));
    ds->fieldByName("g_kc").setAsFloat(7.25);
    ds->post();
    EXPECT_EQ(grid->footerText("g_kc"), "7.25");
    EXPECT_EQ(grid->cellText(0, "g_kc"), "7.25");

    grid->quickSearch("", {"g_name"});
    // The edited value counts once all rows are back: 7.25 + 2.5 + 1000 - 3 = 1006.75.
    EXPECT_EQ(grid->footerText("g_kc"), "1006.75");
    // Closing the dataset empties the computed totals, but a fixed footer text belongs to the
    // design and stays.
    ds->close();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->footerText("g_kc"), "");
    EXPECT_EQ(grid->footerText("g_sn"), QStringLiteral("商品合计:"));
}

TEST_F(DataGridTest, WindowTotalsGoIntoTheFooterAfterEachPass)
{
    // The goods list puts a total the database computes under a column.
    int passes = 0;
    // The handler writes over the g_kc sum after each pass, so the column shows the handler's
    // figure and not 1004.50. Text set before a pass would not show this, as the pass could
    // replace it.
    QObject::connect(grid.get(), &DataGrid::summariesUpdated, [&] {
        ++passes;
        // A figure that depends on the filtered row count: 4 rows give 400.00, 2 rows give 200.00.
        grid->setFooterText("g_kc", formatFloat(qtyFormat, ds->recordCount() * 100.0));
    });
    ds->requery();
    EXPECT_EQ(grid->footerText("g_kc"), "400.00");
    grid->quickSearch("1001", {"gc_sn"});
    EXPECT_EQ(grid->footerText("g_kc"), "200.00");
    EXPECT_EQ(grid->footerText("g_name"), "2");
    // One pass for the requery and one for the search at the least; the exact number is left open.
    EXPECT_GE(passes, 2);
}

TEST_F(DataGridTest, QuickSearchMatchesAnySearchedColumnIgnoringCase)
{
    // A row is shown when any one of these columns contains the key.
    const QStringList fields{"g_sn", "g_name", "color_name"};
    struct Case {
        QString key;
        QStringList codes;
    } cases[] = {
        {"", {"10000001", "10000002", "20000001", "20000002"}},
        {"apple", {"20000002"}},
        {"APPLE", {"20000002"}},
        {QStringLiteral("果"), {"10000001"}},
        {"0001", {"10000001", "20000001"}},
        {QStringLiteral("色"), {"10000001", "10000002"}},   // NULL and empty colours never match
        {"m_", {"20000001"}},                             // "_" stands for one character, as in LIKE
        {"xyz", {}},
    };
    // The filter is not cleared between cases, so each search must replace the one before: 果 after
    // APPLE would find nothing if the two were combined.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        grid->quickSearch(c.key, fields);
        EXPECT_EQ(shownCodes(), c.codes);
        EXPECT_EQ(grid->filterActive(), !c.key.isEmpty());
        // The dataset counts the same rows, which shows that the search filters the dataset itself
        // and does not merely hide rows in the view.
        EXPECT_EQ(ds->recordCount(), c.codes.size());
    }
}

TEST_F(DataGridTest, FilterItemsJoinWithOrOrAnd)
{
    // Unlike a quick search key, a filter item is a whole pattern with its own wildcards: "1002%"
    // takes both 1002 and 1002001.
    grid->setFilter({{"gc_sn", "1002%"}});
    EXPECT_EQ(shownCodes(), QStringList({"20000001", "20000002"}));
    // With false every item must match. Of the two rows in 1002%, only 螺丝钉M3 has an m, found
    // regardless of case.
    grid->setFilter({{"gc_sn", "1002%"}, {"g_name", "%m%"}}, false);
    EXPECT_EQ(shownCodes(), QStringList({"20000001"}));
    // With true one matching item is enough. "1002" without a wildcard matches the whole value
    // only, so 1002001 stays out and the second row comes in by its name.
    grid->setFilter({{"gc_sn", "1002"}, {"g_name", QStringLiteral("%蕉%")}}, true);
    EXPECT_EQ(shownCodes(), QStringList({"10000002", "20000001"}));
    grid->clearFilter();
    EXPECT_FALSE(grid->filterActive());
    EXPECT_FALSE(ds->filtered());
    EXPECT_EQ(shownCodes().size(), 4);
}

TEST_F(DataGridTest, CurrentRowFollowsBothWays)
{
    QTableView* v = grid->view();
    // Record numbers count from 1 and grid rows from 0, so record 3 is row 2.
    ds->setRecNo(3);
    EXPECT_EQ(v->currentIndex().row(), 2);
    v->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(ds->fieldByName("g_sn").asString(), "10000002");

    // The current record, 10000002, is filtered out here, so the grid lands on the first row left.
    // Row 1 now means 20000002, the second of the filtered rows.
    grid->quickSearch("2000", {"g_sn"});
    EXPECT_EQ(v->currentIndex().row(), 0);
    v->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(ds->fieldByName("g_sn").asString(), "20000002");
    ds->requery();   // reopening keeps the row and the grid on it
    EXPECT_EQ(v->currentIndex().row(), 1);
    EXPECT_EQ(ds->fieldByName("g_sn").asString(), "20000002");
}

TEST_F(DataGridTest, WalkingTheDatasetDoesNotRebuildTheGrid)
{
    int resets = 0;
    // A model reset would make the view start over, so stepping through records must only move the
    // current row.
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QStringList seen;
    for (ds->first(); !ds->eof(); ds->next())
        seen << ds->fieldByName("g_sn").asString();
    EXPECT_EQ(seen.size(), 4);
    EXPECT_EQ(resets, 0);
    // Running past the end leaves the last record current, and the grid stays on its row.
    EXPECT_EQ(grid->view()->currentIndex().row(), 3);
}

// Ctrl+End (with Shift too) goes to the last row in the column the clerk
// is in, the view scrolled sideways as it was: the first columns stay in
// sight where they were.
TEST_F(DataGridTest, CtrlEndGoesToTheLastRowInTheSameColumn)
{
    QTableView* v = grid->view();
    grid->resize(320, 200);   // narrower than its columns
    clerk::showActive(grid.get());
    v->setFocus();
    QScrollBar* side = v->horizontalScrollBar();
    // Without room to scroll sideways the position checks below would pass whatever the key did.
    ASSERT_GT(side->maximum(), 0);
    struct Case {
        const char* what;
        int column;                     // the clerk's column
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"from the first column", 0, Qt::ControlModifier},
        {"from a column scrolled to", 3, Qt::ControlModifier},
        {"with Shift", 1, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the view back at the top before each case, since the case before left it on the
        // last row.
        QTest::keyClick(v, Qt::Key_Home, Qt::ControlModifier);
        v->setCurrentIndex(grid->model()->index(0, c.column));
        // Column 3 starts at 90 + 140 + 80 = 310 in a grid 320 wide, so it has to be scrolled into
        // sight. The scroll position is noted only after that.
        v->scrollTo(v->currentIndex());
        const int before = side->value();
        const int x = v->columnViewportPosition(c.column);
        QTest::keyClick(v, Qt::Key_End, c.modifiers);
        EXPECT_EQ(v->currentIndex().row(), 3);
        EXPECT_EQ(v->currentIndex().column(), c.column);
        EXPECT_EQ(ds->fieldByName("g_sn").asString(), "20000002");
        EXPECT_EQ(side->value(), before) << "scrolled sideways";
        EXPECT_EQ(v->columnViewportPosition(c.column), x);
        if (c.column == 0) {
            EXPECT_EQ(v->columnViewportPosition(0), 0) << "the first column in sight";
        }
    }
}

// A grid that went to the end of a very long list and then shows a short
// one (the list requeried, or closed with its window) shows it as before:
// the row header hidden, rows of the same height, the current row
// following both ways.
TEST_F(DataGridTest, AGridThatSpannedAVeryLongListShowsTheNextListAsBefore)
{
    // Adds 120000 rows with codes from 90000001 to 90120000, which sort after the four originals.
    // Their category 1003 lets a later query leave them out again. The recursive query and printf
    // are SQLite's own SQL, hence execNative.
    conn.execNative(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<120000) "
        "insert into jxc_goods (g_sn,g_name,gc_sn,g_kc,g_jj,g_jy) select printf('9%07d',i),'长'||i,'1003',1,1,0 from n"));
    QTableView* v = grid->view();
    // Taken before the long list is shown, as the measure for the height afterwards.
    const int rowHeight = v->verticalHeader()->defaultSectionSize();
    clerk::showActive(grid.get());
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed and opened again" : "requeried");
        ds->setSql("select * from jxc_goods order by g_sn");
        ds->open();
        v->setFocus();
        QTest::keyClick(v, Qt::Key_End, Qt::ControlModifier);
        // The row count may still be growing when the key click returns, so the test waits for all
        // 4 + 120000 rows.
        clerk::waitUntil([&] { return grid->model()->rowCount() == 120004; });
        ASSERT_EQ(grid->model()->rowCount(), 120004);
        EXPECT_EQ(grid->cellText(120003, "g_sn"), "90120000");

        if (close)
            ds->close();
        // Leaves out the added rows, so the same grid drops from 120004 rows to the original four.
        ds->setSql("select * from jxc_goods where gc_sn<>'1003' order by g_sn");
        ds->open();
        EXPECT_EQ(shownCodes(), QStringList({"10000001", "10000002", "20000001", "20000002"}));
        EXPECT_TRUE(v->verticalHeader()->isHidden());
        EXPECT_EQ(v->verticalHeader()->defaultSectionSize(), rowHeight);
        // Measures the real distance between two rows as well, since the default size alone does
        // not tell how tall the rows are shown.
        EXPECT_EQ(v->rowViewportPosition(2) - v->rowViewportPosition(1), rowHeight);
        v->setCurrentIndex(grid->model()->index(2, 0));
        EXPECT_EQ(ds->fieldByName("g_sn").asString(), "20000001");
        ds->setRecNo(2);
        EXPECT_EQ(v->currentIndex().row(), 1);
    }
}

// Two windows' lists on one dataset (the statistics windows share theirs):
// once its window is closed a list is told of no rows, however many the
// other window's query brings, and shown again it shows the dataset's rows
// and current row as they are then.
TEST_F(DataGridTest, AClosedWindowsListFollowsItsDatasetOnlyWhenShownAgain)
{
    conn.execNative(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<120000) "
        "insert into jxc_goods (g_sn,g_name,gc_sn,g_kc,g_jj,g_jy) select printf('9%07d',i),'长'||i,'1003',1,1,0 from n"));
    const auto inWindow = [](DataGrid* g) {
        auto* w = new QWidget;
        (new QVBoxLayout(w))->addWidget(g);
        return std::unique_ptr<QWidget>(w);
    };
    // Adding the grid to the layout makes it a child of the window, which deletes it from then on.
    // It must therefore be released from the fixture, whose grid pointer is null for the rest of
    // this test.
    auto window = inWindow(grid.release());
    // Looked up while the window still holds a single grid; the second one is added only
    // afterwards.
    auto* list = window->findChild<DataGrid*>();
    // another page of the window, left before the window closed
    DataGrid* page = makeGrid().release();
    window->layout()->addWidget(page);
    DataGrid* other = makeGrid().release();
    auto otherWindow = inWindow(other);
    clerk::showActive(window.get());
    EXPECT_EQ(list->model()->rowCount(), 4);
    // Hidden on its own, so showing the window again does not bring it back, as Qt keeps an
    // explicitly hidden child hidden. That is why it still has no rows when the list beside it has
    // them again.
    page->hide();
    window->hide();
    EXPECT_EQ(list->model()->rowCount(), 0);

    clerk::showActive(otherWindow.get());
    ds->setSql("select * from jxc_goods order by g_sn");
    ds->open();
    other->view()->setFocus();
    QTest::keyClick(other->view(), Qt::Key_End, Qt::ControlModifier);
    clerk::waitUntil([&] { return other->model()->rowCount() == 120004; });
    ASSERT_EQ(other->model()->rowCount(), 120004);
    // The rows reached the visible grid only. The row headers are checked too, as they keep a
    // section for each row they are told of.
    for (DataGrid* g : {list, page}) {
        EXPECT_EQ(g->model()->rowCount(), 0);
        EXPECT_EQ(g->view()->verticalHeader()->count(), 0);
    }

    // Moves the record while the list is hidden; the list must take it up when shown.
    ds->setRecNo(3);
    for (const bool requeried : {false, true}) {
        SCOPED_TRACE(requeried ? "requeried while closed" : "as the other window left it");
        if (requeried) {
            window->hide();
            ds->setSql("select * from jxc_goods where gc_sn<>'1003' order by g_sn");
            ds->open();
            ds->setRecNo(2);
        }
        clerk::showActive(window.get());
        // The first pass finds all 120004 rows with record 3 current, the second the four
        // originals with record 2. Row 2 is 20000001 in both, as the added codes sort last.
        EXPECT_EQ(list->model()->rowCount(), ds->knownRows());
        EXPECT_EQ(list->cellText(2, "g_sn"), "20000001");
        EXPECT_EQ(list->view()->currentIndex().row(), ds->recNo() - 1);
        // Once shown, the list must steer the dataset again as well as follow it.
        list->view()->setCurrentIndex(list->model()->index(0, 0));
        EXPECT_EQ(ds->fieldByName("g_sn").asString(), "10000001");
    }
    EXPECT_EQ(page->model()->rowCount(), 0);
    page->show();
    EXPECT_EQ(page->model()->rowCount(), 4);
    // the other window closed meanwhile; this one's list goes on as before
    EXPECT_EQ(list->model()->rowCount(), 4);
    // Deletes the other window together with its grid, while the dataset lives on. The requery
    // after it must reach the remaining list only, with the two rows of category 1001.
    otherWindow.reset();
    ds->setSql("select * from jxc_goods where gc_sn='1001' order by g_sn");
    ds->open();
    EXPECT_EQ(list->model()->rowCount(), 2);
}

TEST_F(DataGridTest, LayoutSurvivesTheGridBeingRecreated)
{
    // Ends with automatic widths off, which is the state the saved file has to bring back.
    grid->setAutoWidth(true);
    grid->setAutoWidth(false);
    QHeaderView* h = grid->view()->horizontalHeader();
    // moveSection takes positions on screen while columnIndex gives the column's fixed index, so
    // the latter is converted first. resizeSection takes the fixed index as it is.
    h->moveSection(h->visualIndex(grid->columnIndex("g_jj")), 0);
    h->resizeSection(grid->columnIndex("g_name"), 210);
    grid->setColumnVisible("gc_sn", false);
    const QStringList arranged = grid->visibleFields();
    ASSERT_EQ(arranged, QStringList({"g_jj", "g_sn", "g_name", "g_kc", "g_jy", "color_name"}));
    grid->saveLayout("spxxgl");
    EXPECT_TRUE(QFile::exists(folder() + "/Layout/spxxgl.ini"));

    grid = makeGrid();
    // Set to the opposite of what was saved, so the false found after loading can only come from
    // the file.
    grid->setAutoWidth(true);
    grid->loadLayout("spxxgl");
    EXPECT_FALSE(grid->autoWidth());
    EXPECT_EQ(grid->visibleFields(), arranged);
    EXPECT_EQ(grid->columnWidth("g_name"), 210);
    // A column nobody touched keeps its design width through saving and loading.
    EXPECT_EQ(grid->columnWidth("g_sn"), 90);
    EXPECT_FALSE(grid->columnVisible("gc_sn"));

    // a missing file is a first run: the design stays, widths automatic
    auto fresh = makeGrid();
    fresh->setAutoWidth(true);
    fresh->loadLayout("kccx");
    EXPECT_TRUE(fresh->autoWidth());
    EXPECT_EQ(fresh->visibleFields(),
              QStringList({"g_sn", "g_name", "gc_sn", "g_kc", "g_jj", "g_jy", "color_name"}));
}

TEST_F(DataGridTest, SavingWritesTheFileAnew)
{
    grid->saveLayout("kccx");
    QFile f(folder() + "/Layout/kccx.ini");
    // Plants a section the first save did not write. A save that merged into the existing file
    // would keep it.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("[Stale]\nx=1\n");
    f.close();
    grid->saveLayout("kccx");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("Stale"));
}

TEST_F(DataGridTest, ExportTakesVisibleColumnsAndFilteredRows)
{
    QHeaderView* h = grid->view()->horizontalHeader();
    // Moves one column and hides three, so the export has to follow the order on screen and not
    // that of the design.
    h->moveSection(h->visualIndex(grid->columnIndex("g_kc")), 0);
    for (const char* f : {"gc_sn", "g_jj", "color_name"})
        grid->setColumnVisible(f, false);
    // Only 10000001 and 10000002 contain this key.
    grid->quickSearch("1000", {"g_sn"});

    const GridTable t = grid->exportTable();
    EXPECT_EQ(t.headers, QStringList({QStringLiteral("当前库存"), QStringLiteral("商品编号"),
                                      QStringLiteral("商品名称"), QStringLiteral("禁用")}));
    ASSERT_EQ(t.rows.size(), 2);
    // Row 1 counts from 0, so it is 10000002, with its stock of 2.5 in the first column. Values
    // keep their types: a number is not turned into formatted text, and the check column gives a
    // real bool.
    EXPECT_EQ(t.rows[1][0].toDouble(), 2.5);
    EXPECT_EQ(t.rows[1][1].toString(), "10000002");
    EXPECT_EQ(t.rows[1][3].typeId(), QMetaType::Bool);
    EXPECT_TRUE(t.rows[1][3].toBool());

    const QString path = file("out.xlsx");
    QString error;
    ASSERT_TRUE(grid->exportToExcel(path, &error)) << error.toStdString();
    office::Sheet sheet;
    ASSERT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
    // Titles are compared first, because the next statement replaces the sheet.
    EXPECT_EQ(sheet.titles(), t.headers);
    sheet = listexport::rowsOf(sheet);
    ASSERT_EQ(sheet.dataRowCount(), 2);
    // In the sheet the data rows count from 1, so cell(1, 2) is the name in the first of them,
    // whereas t.rows starts at 0.
    EXPECT_EQ(sheet.cell(1, 2).toString(), QStringLiteral("苹果"));
    EXPECT_EQ(sheet.cell(2, 0).toDouble(), 2.5);
}

// Automatic widths fill a wide window; in a narrow one the columns keep
// their own widths and scroll instead of being squeezed (cut captions).
TEST_F(DataGridTest, AutoWidthStretchesButNeverSqueezes)
{
    grid->setAutoWidth(true);
    QHeaderView* h = grid->view()->horizontalHeader();
    const int name = grid->columnIndex("g_name");
    struct Case {
        int width;
        bool wider;
    };
    // The design needs 610: at 1000 there is width to share out, at 400 there is not. The wide
    // case runs first on the same grid, so the narrow one also checks that a stretched column
    // returns to its 140.
    for (const Case c : {Case{1000, true}, Case{400, false}}) {
        grid->resize(c.width, 200);
        grid->show();
        // Lets the resize and show take effect before the widths are read.
        QApplication::processEvents();
        SCOPED_TRACE(c.width);
        if (c.wider) {
            EXPECT_GT(h->sectionSize(name), 140);
            EXPECT_EQ(grid->view()->horizontalScrollBar()->maximum(), 0);
        } else {
            EXPECT_EQ(h->sectionSize(name), 140);
            EXPECT_GT(grid->view()->horizontalScrollBar()->maximum(), 0);
        }
    }
}

// A total wider than its column widens the column, fitted to the window or
// not, so that it is never shown cut short.
TEST_F(DataGridTest, ColumnsGrowToShowTheirWholeTotals)
{
    // Four equal prices add up to 493,827,158.00, far wider than the 40 given to the column below.
    conn.exec("update jxc_goods set g_jj=123456789.5");
    ds->open();
    for (const bool autoWidth : {false, true}) {
        SCOPED_TRACE(autoWidth);
        // A new grid for each pass, so that a column widened in the first does not help the
        // second.
        grid = makeGrid();
        grid->setAutoWidth(autoWidth);
        grid->setColumnWidth("g_jj", 40);
        grid->resize(400, 200);
        grid->show();
        QApplication::processEvents();
        const QString total = grid->footerText("g_jj");
        EXPECT_EQ(total, QStringLiteral("493,827,158.00"));
        // Events run once more before measuring, so that widening left to the event loop is done.
        QApplication::processEvents();
        // Strictly wider than the text, as a cell needs some room around it.
        EXPECT_GT(grid->columnWidth("g_jj"), grid->fontMetrics().horizontalAdvance(total));
        // a column that shows its total keeps its width
        EXPECT_EQ(grid->columnWidth("g_sn"), 90);
    }
}

// Every figure and caption shows whole: a column grows to the widest figure
// of the rows it holds, at each load and at each page read on, fitted to the
// window or not.
TEST_F(DataGridTest, ColumnsGrowToShowTheirWidestFigureAndCaption)
{
    const int page = db::Dataset::defaultPageSize();
    // Splits the four rows into two pages, so the figure in 20000002 is not loaded at first.
    db::Dataset::setDefaultPageSize(2);
    // True when the column is wider than its caption, measured in the header's font, and than each
    // loaded cell, measured in the grid's. Rows on pages not yet read do not count, so it has to
    // be asked again after each page.
    const auto fits = [this](const QString& field) {
        const int i = grid->columnIndex(field);
        int widest = grid->view()->horizontalHeader()->fontMetrics().horizontalAdvance(grid->column(i).caption);
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            widest = std::max(widest, grid->fontMetrics().horizontalAdvance(grid->cellText(r, field)));
        return grid->columnWidth(field) > widest;
    };
    for (const bool autoWidth : {false, true}) {
        SCOPED_TRACE(autoWidth);
        conn.exec("update jxc_goods set g_jj=999999999.99 where g_sn='10000002'");
        conn.exec("update jxc_goods set g_kc=12345678901 where g_sn='20000002'");   // on the second page
        // a text that must be read whole grows its column as a figure does
        conn.exec("update jxc_goods set g_name='导入失败,第7行“期初库存”列：“一千二百三十四”不是有效的数字' "
                  "where g_sn='10000002'");
        ds->open();
        grid = makeGrid();
        grid->setAutoWidth(autoWidth);
        // Asks for this text column to be fitted to its contents; the figure columns are expected
        // to grow without such a call.
        grid->setColumnFitsText("g_name");
        grid->setColumnWidth("g_name", 40);
        grid->setColumnWidth("g_jj", 40);
        grid->setColumnWidth("g_kc", 30);
        grid->setColumnWidth("color_name", 12);
        grid->resize(400, 200);
        grid->show();
        // The widths were narrowed after the grid was attached, so a fresh load has to widen them
        // again.
        ds->open();   // a new load
        QApplication::processEvents();
        ASSERT_EQ(grid->model()->rowCount(), 2);
        EXPECT_EQ(grid->cellText(1, "g_jj"), QStringLiteral("￥999,999,999.99"));
        for (const char* f : {"g_jj", "g_kc", "color_name", "g_name"})
            EXPECT_TRUE(fits(QString::fromLatin1(f))) << f;
        // the next page's larger figure widens its column
        const int before = grid->columnWidth("g_kc");
        // Reads the next page directly, without scrolling the view down to it.
        grid->model()->fetchMore({});
        QApplication::processEvents();
        ASSERT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(grid->cellText(3, "g_kc"), QStringLiteral("12345678901.00"));
        EXPECT_GT(grid->columnWidth("g_kc"), before);
        EXPECT_TRUE(fits(QStringLiteral("g_kc")));
    }
    db::Dataset::setDefaultPageSize(page);
}

// Checks that the whole grid can be drawn into an image of the expected width. What is drawn is
// not compared; a saved picture lets a person judge it.
TEST_F(DataGridTest, RendersCaptionsRowsAndFooter)
{
    grid->resize(760, 200);
    grid->setAutoWidth(true);
    grid->show();
    const QImage img = grid->grab().toImage();
    ASSERT_FALSE(img.isNull());
    // JXC_GRID_PNG names a file to look at the grid in.
    const QString shot = qEnvironmentVariable("JXC_GRID_PNG");
    if (!shot.isEmpty())
        img.save(shot);
    EXPECT_EQ(img.width(), 760);
}

}  // namespace
