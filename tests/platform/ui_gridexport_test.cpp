#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/exportfooter.h"
#include "platform/ui/gridexport.h"
#include "report_support.h"
#include "support/programfixture.h"
#include "support/progressbox.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QDeadlineTimer>
#include <atomic>
#include <unistd.h>
#include <functional>
#include <memory>

// "导出" writes what the grid shows: its number formats, dates as dates,
// codes as texts, its widths; it asks before replacing a file and says
// where it wrote or why it could not.
namespace {

// Pages and export pieces of one row, so that a short list is read in many
// statements; the sizes are put back however the test ends.
struct RowByRow {
    const int page = db::Dataset::defaultPageSize();
    const int pieces = db::Dataset::pieceRows();
    RowByRow()
    {
        db::Dataset::setDefaultPageSize(1);
        db::Dataset::setPieceRows(1);
    }
    ~RowByRow()
    {
        db::Dataset::setPieceRows(pieces);
        db::Dataset::setDefaultPageSize(page);
    }
};

class GridExportTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        conn.open(file("data/t.mdb"));
        conn.exec("CREATE TABLE jxc_goodslist ([id] Counter,[gl_djh] varchar (32),[g_sn] varchar (32),"
                  "[gl_kdrq] datetime,[gl_dj] money,[gl_sl] numeric(28,6),[gl_zje] money,"
                  "Constraint StatePrimary Primary key ([id]))");
        conn.exec("insert into jxc_goodslist (gl_djh,g_sn,gl_kdrq,gl_dj,gl_sl,gl_zje) values "
                  "('JH20240305001','00012','2024-03-05',1234567.89,24,-5.5)");
        conn.exec("insert into jxc_goodslist (gl_djh,g_sn,gl_kdrq,gl_dj,gl_sl,gl_zje) values "
                  "('JH20240305002','69012345678901234','2024-03-06',0.5,1.25,0)");
        ds = std::make_unique<db::Dataset>(&conn, QStringLiteral("Q_GoodsList"));
        ds->setSql("select * from jxc_goodslist order by id");
        ds->open();
        grid = std::make_unique<DataGrid>();
        grid->addColumn(QStringLiteral("单据号"), "gl_djh", 130);
        grid->addColumn(QStringLiteral("商品编号"), "g_sn", 140);
        grid->addColumn(QStringLiteral("开单日期"), "gl_kdrq", 90);
        grid->addColumn(QStringLiteral("单价"), "gl_dj", 120);
        grid->addColumn(QStringLiteral("数量"), "gl_sl", 60);
        grid->addColumn(QStringLiteral("总金额"), "gl_zje", 100);
        grid->setDisplayFormat("gl_dj", QStringLiteral("￥,0.00;-￥,0.00"));
        grid->setDisplayFormat("gl_sl", QStringLiteral("#0.00;-#.00"));
        grid->setDisplayFormat("gl_zje", QStringLiteral("￥,0.00;￥-,0.00"));
        grid->setDataset(ds.get());
    }
    void TearDown() override
    {
        grid.reset();
        ds.reset();
        conn.close();
        ProgramFixture::TearDown();
    }
    static QByteArray sheetXml(const QString& path)
    {
        return reporttest::zipEntry(path, "xl/worksheets/sheet1.xml");
    }

    db::Connection conn;
    std::unique_ptr<db::Dataset> ds;
    std::unique_ptr<DataGrid> grid;
};

// The clerk at the box of a long export, shown at once: the labels it
// showed, and 取消 clicked the first time `when` holds for what it shows.
class ClerkAtTheBox {
public:
    explicit ClerkAtTheBox(std::function<bool(const QString& label)> when = {})
        : m_delay(WorkProgress::delayMs()), m_when(std::move(when))
    {
        WorkProgress::setDelayMs(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (labels.isEmpty() || labels.last() != box->labelText())
                labels << box->labelText();
            if (!clicked && m_when && m_when(box->labelText())) {
                QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
                clicked = true;
            }
        });
        m_timer.start(0);
    }
    ~ClerkAtTheBox() { WorkProgress::setDelayMs(m_delay); }

    std::atomic<bool> clicked{false};   // read by workers that wait for it
    QStringList labels;

private:
    int m_delay;
    std::function<bool(const QString&)> m_when;
    QTimer m_timer;
};

// The workbook's close, held on its own thread (hold) until let go. A close
// given up at 取消 goes on after the export has returned: it touches only
// what it shares here, never the test's frame, and the test ends only once
// it has, so its folder is not removed under it.
class HeldClose {
public:
    explicit HeldClose(bool hold = true) : m_state(std::make_shared<State>())
    {
        m_previous = gridexport::setClosingHook([s = m_state, hold] {
            s->thread = QThread::currentThread();
            s->reached = true;
            if (hold)
                s->letGo.tryAcquire(1, 20000);
        });
    }
    ~HeldClose()
    {
        gridexport::setClosingHook(m_previous);
        end();
    }
    HeldClose(const HeldClose&) = delete;
    HeldClose& operator=(const HeldClose&) = delete;

    bool reached() const { return m_state->reached; }
    // Let go, and wait for the close to end: false if it has not in time.
    bool end()
    {
        if (!m_letGo)
            m_state->letGo.release();
        m_letGo = true;
        if (!m_state->reached)
            return true;
        QThread* thread = m_state->thread;   // deleted only by this thread's events
        return !thread || thread->wait(QDeadlineTimer(20000));
    }

private:
    struct State {
        std::atomic<bool> reached{false};
        QSemaphore letGo;
        QPointer<QThread> thread;   // written before reached
    };
    std::shared_ptr<State> m_state;
    std::function<void()> m_previous;
    bool m_letGo = false;
};

TEST_F(GridExportTest, TheWorkbookShowsWhatTheGridShows)
{
    const QString path = file("明细.xlsx");
    ui->fileNames.enqueue(path);
    ASSERT_EQ(gridexport::exportGrid(*grid), path);
    EXPECT_EQ(ui->lastText(), QStringLiteral("导出成功！\r\n文件已保存到：") + QDir::toNativeSeparators(path));

    office::Sheet s;
    QString error;
    ASSERT_TRUE(office::readFirstSheet(path, &s, &error)) << error.toStdString();
    ASSERT_EQ(s.dataRowCount(), 2);
    const QStringList fields = grid->visibleFields();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < fields.size(); ++c)
            EXPECT_EQ(s.text(r + 1, c), grid->cellText(r, fields[c])) << r << " " << fields[c].toStdString();
    // Spot checks of what the comparison covers: money with its sign and
    // separators, decimals kept, a date that is a date, codes that are texts.
    EXPECT_EQ(s.text(1, 3), "￥1,234,567.89");
    EXPECT_EQ(s.cell(1, 3).toDouble(), 1234567.89);
    EXPECT_EQ(s.text(1, 4), "24.00");
    EXPECT_EQ(s.text(1, 5), "￥-5.50");
    EXPECT_EQ(s.cell(1, 2).typeId(), QMetaType::Double);
    EXPECT_EQ(s.text(1, 2), "2024-03-05");
    EXPECT_EQ(s.cell(1, 1).toString(), "00012");
    EXPECT_EQ(s.cell(2, 1).toString(), "69012345678901234");
    // the grid's widths, not Excel's default
    EXPECT_EQ(sheetXml(path).count("<col "), fields.size());
    // kept for a look in a spreadsheet program where JXC_SHOTS names a folder
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        QFile::remove(shots + QStringLiteral("/export.xlsx"));
        QFile::copy(path, shots + QStringLiteral("/export.xlsx"));
    }
}

// The totals go under the rows in one shape: a label as one text cell
// where the footer shows it (合计 in the first column where its footer has
// nothing), every figure a number cell in the format the footer shows it
// in, whatever its column holds (a code, a date), a count shown after its
// caption ("记录数：2") as the caption and the count in the next cell; a
// grid without a footer writes its rows alone. An import knows that last
// row for the totals.
TEST_F(GridExportTest, TheFootersTotalsGoUnderTheRows)
{
    const struct {
        const char* name;
        std::function<void()> footer;
        QStringList last;   // the sheet's last row as it shows; empty: no totals row
    } cases[] = {
        {"named, counted and summed",
         [this] {
             grid->setFooterText("gl_djh", QStringLiteral("合计"));
             grid->setSummary("g_sn", Summary::Count);
             grid->setSummary("gl_dj", Summary::Sum);
             grid->setSummary("gl_sl", Summary::Sum, QStringLiteral("0.000"));
         },
         {"合计", "2", "", "￥1,234,568.39", "25.250", ""}},
        {"a count after its caption",
         [this] { grid->setSummary("gl_djh", Summary::Count, QStringLiteral("记录数：0")); },
         {"记录数：", "2", "", "", "", ""}},
        {"a caption, and the count under a date",
         [this] {
             grid->setFooterText("gl_djh", QStringLiteral("记录数："));
             grid->setSummary("gl_kdrq", Summary::Count);
         },
         {"记录数：", "", "2", "", "", ""}},
        {"a total the window put there, with its separators",
         [this] {
             grid->setFooterText("g_sn", QStringLiteral("商品合计:"));
             grid->setFooterText("gl_sl", QStringLiteral("1,000,122.50"));
         },
         {"", "商品合计:", "", "", "1,000,122.50", ""}},
        {"sums alone", [this] { grid->setSummary("gl_zje", Summary::Sum); }, {"合计", "", "", "", "", "￥-5.50"}},
        {"no footer", [] {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->clearSummaries();
        c.footer();
        const QString path = file(QStringLiteral("%1.xlsx").arg(QString::fromUtf8(c.name)));
        ui->fileNames.enqueue(path);
        ASSERT_EQ(gridexport::exportGrid(*grid), path);
        office::Sheet s;
        QString error;
        ASSERT_TRUE(office::readFirstSheet(path, &s, &error)) << error.toStdString();
        EXPECT_EQ(s.dataRowCount(), c.last.isEmpty() ? 2 : 3);
        EXPECT_EQ(gridexport::endsWithTotals(s), !c.last.isEmpty());
        if (c.last.isEmpty())
            continue;
        QStringList shown;
        for (int col = 0; col < s.columnCount(); ++col) {
            shown << s.text(3, col);
            // figures are numbers, labels texts, nothing else is written
            const QMetaType::Type type = c.last[col].isEmpty()                         ? QMetaType::UnknownType
                                         : office::shownNumber(c.last[col]).isValid() ? QMetaType::Double
                                                                                      : QMetaType::QString;
            EXPECT_EQ(s.cell(3, col).typeId(), type) << col;
        }
        EXPECT_EQ(shown, c.last);
    }
}

// A caption and its count with no empty cell beside them stay one cell: the
// count, its format carrying the caption.
TEST_F(GridExportTest, ACountWithoutRoomBesideItCarriesItsCaptionInItsFormat)
{
    grid->setSummary("gl_djh", Summary::Count, QStringLiteral("记录数：0"));
    grid->setSummary("g_sn", Summary::Count);
    const QString path = file("记录数.xlsx");
    ASSERT_TRUE(gridexport::writeRows(*grid, path, QStringLiteral("Sheet1"), nullptr));
    office::Sheet s;
    ASSERT_TRUE(office::readFirstSheet(path, &s));
    EXPECT_EQ(s.cell(3, 0), QVariant(2.0));
    EXPECT_EQ(s.text(3, 0), QStringLiteral("记录数：2"));
    EXPECT_EQ(s.cell(3, 1), QVariant(2.0));
}

// Which last row an import leaves out as a list's footer: the footers the
// lists' exports write, in the old shape (a count kept as text, the label
// and the count in two cells) and the new one (the label one cell, every
// figure a number); never a row of data worded like one, in the code, the
// name or a remark.
TEST(ListTotals, OnlyTheExportsFooterIsNoRow)
{
    const gridexport::RowKeys goods{.code = 0, .name = 1}, none;
    const QVariant empty;
    const struct {
        const char* name;
        QVector<QVariant> last;   // 商品编号, 商品名称, 数量, 金额, 备注
        gridexport::RowKeys keys;
        bool footer;
        const char* shownFirst = nullptr;   // what the first cell's number format shows
    } cases[] = {
        // the footers
        {"goods list, its count kept as text", {"商品合计:", "2", empty, 5.0, empty}, goods, true},
        {"party list", {"记录数", "3", empty, empty, empty}, goods, true},
        {"label and count in two cells", {"记录数：", 2.0, empty, 5.0, 12.5}, goods, true},
        {"label and count in one cell", {"记录数：2", empty, 5.0, 12.5, empty}, goods, true},
        {"the export's own 合计", {"合计", empty, 5.0, 12.5, empty}, goods, true},
        {"the export's own 合计 after a count", {12.0, "合计", empty, 12.5, empty}, none, true},
        {"blanks around it", {" 合计 ", empty, 5.0, empty, empty}, goods, true},
        {"a caption of its count", {"合计人数：3", empty, empty, empty, empty}, goods, true},
        {"a caption of its count with a colon", {"业务员数量:2", empty, empty, empty, empty}, goods, true},
        {"a caption without the count", {"品种合计：", "4", empty, 9.0, empty}, goods, true},
        {"a caption of its quantity", {"合计数量", "2", 5.0, empty, empty}, goods, true},
        {"the count as text first", {"12", "记录数", empty, empty, empty}, none, true},
        {"the count a number whose format names it", {2.0, empty, 5.0, 12.5, empty}, goods, true, "记录数：2"},
        // rows of data
        {"goods 合计 with a code", {1001.0, "合计", 5.0, 12.5, empty}, goods, false},
        {"goods 合计 without a code", {empty, "合计", 5.0, 12.5, empty}, goods, false},
        {"goods 合计本", {empty, "合计本", 5.0, empty, empty}, goods, false},
        {"goods 总计数器", {empty, "总计数器", 5.0, empty, empty}, goods, false},
        {"goods 螺母：30", {empty, "螺母：30", 5.0, empty, empty}, goods, false},
        {"goods 垫片：8", {1002.0, "垫片：8", 5.0, empty, empty}, goods, false},
        {"goods named like a count", {empty, "件数", 5.0, empty, empty}, goods, false},
        {"goods named like a count, with a code", {"2001", "件数", 5.0, empty, empty}, goods, false},
        {"supplier 总计贸易公司", {empty, "总计贸易公司", empty, 100.0, empty}, goods, false},
        {"supplier 华东：2", {empty, "华东：2", empty, 100.0, empty}, goods, false},
        {"customer 合计大药房", {empty, "合计大药房", empty, 50.0, empty}, goods, false},
        {"customer 记录数码城", {empty, "记录数码城", empty, 50.0, empty}, goods, false},
        {"a remark 批号：20260312", {2001.0, empty, 5.0, 12.5, "批号：20260312"}, goods, false},
        {"a remark 合计两箱，随货发票", {2001.0, empty, 5.0, 12.5, "合计两箱，随货发票"}, goods, false},
        {"a remark 合计 after a line's figures", {empty, empty, 5.0, 12.5, "合计"}, goods, false},
        {"a code that is a figure beside a label", {"30", empty, "记录数：2", empty, empty}, goods, false},
        {"goods 记录数显仪", {2003.0, "记录数显仪", 5.0, empty, empty}, goods, false},
        {"goods 规格：25", {2004.0, "规格：25", 5.0, empty, empty}, goods, false},
        {"a caption of something else", {"颜色：红", empty, 3.0, empty, empty}, goods, false},
        {"a code and a label", {"G2", "合计", empty, empty, empty}, none, false},
        {"two labels", {"合计", "记录数：2", empty, empty, empty}, goods, false},
        {"figures alone", {12.0, 3.0, empty, empty, empty}, none, false},
        {"a date beside the label", {"合计", empty, QDate(2026, 3, 15), empty, empty}, goods, false},
        {"a date as a number beside the label", {46096.0, empty, "记录数：2", empty, empty}, none, false, "2026-03-15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        office::Sheet s;
        s.rows = {{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("金额"),
                   QStringLiteral("备注")},
                  {QStringLiteral("G1"), QStringLiteral("甲"), 1.0, 2.0, QVariant()},
                  c.last};
        s.sourceRows = {1, 2, 3};
        if (c.shownFirst) {
            s.shown.resize(3);
            s.shown[2].insert(0, QString::fromUtf8(c.shownFirst));
        }
        EXPECT_EQ(gridexport::endsWithTotals(s, c.keys), c.footer);
        if (c.footer) {
            s.dropLastRow();
            EXPECT_EQ(s.dataRowCount(), 1);
            EXPECT_EQ(s.sourceRows.size(), 2);
            EXPECT_FALSE(gridexport::endsWithTotals(s, c.keys));
        }
    }
    // the titles alone are never a footer
    office::Sheet titles;
    titles.rows = {{QStringLiteral("合计")}};
    EXPECT_FALSE(gridexport::endsWithTotals(titles));
}

// A long export shows its progress with 取消, and 取消 writes nothing: the
// file that was there stays as it was, no half file is left, and nothing
// is told.
TEST_F(GridExportTest, ALongExportShowsItsProgressAndCancelWritesNothing)
{
    const QString path = file("合计.xlsx");
    {
        clerk::ProgressBox box(false);
        ui->fileNames.enqueue(path);
        ASSERT_EQ(gridexport::exportGrid(*grid), path);
        EXPECT_TRUE(box.shown());
        EXPECT_EQ(box.button(), QStringLiteral("取消"));
    }
    office::Sheet s;
    QString error;
    ASSERT_TRUE(office::readFirstSheet(path, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.dataRowCount(), 2);

    // 取消 through the box's own button
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ui->clear();
    {
        clerk::ProgressBox box(true);
        ui->fileNames.enqueue(path);
        EXPECT_TRUE(gridexport::exportGrid(*grid).isEmpty());
        EXPECT_TRUE(box.shown());
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    old.close();
    EXPECT_EQ(QFileInfo(path).absoluteDir().entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    // written by code, 取消 is the reason given
    clerk::ProgressBox box(true);
    EXPECT_FALSE(gridexport::writeRows(*grid, file("另存.xlsx"), QStringLiteral("Sheet1"), &error));
    EXPECT_EQ(error, QStringLiteral("导出已取消"));
    EXPECT_FALSE(QFile::exists(file("另存.xlsx")));
}

// 取消 while the file is put together from the rows (the last part of a
// long export, off the window's thread) gives it up at once: the box goes,
// nothing is said, and once that close has ended on its own neither the
// file nor a half file is left; the window went on meanwhile.
TEST_F(GridExportTest, CancelWhileTheFileIsPutTogetherLeavesNoFile)
{
    const QString path = file("末段.xlsx");
    HeldClose close;
    bool clicked = false;
    QTimer clerk;
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (clicked || !close.reached() || !box || !box->isVisible())
            return;
        EXPECT_EQ(box->labelText(), QStringLiteral("正在保存文件，请稍候……"));
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        clicked = true;
    });
    clerk.start(0);
    {
        clerk::ProgressBox box(false);
        ui->fileNames.enqueue(path);
        // back while the close is still held
        EXPECT_TRUE(gridexport::exportGrid(*grid).isEmpty());
        EXPECT_TRUE(box.shown());
    }
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(QApplication::activeModalWidget()) << "the box is gone";
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    ASSERT_TRUE(close.end()) << "the close given up ends on its own";
    const QDir folder = QFileInfo(path).absoluteDir();
    EXPECT_EQ(folder.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(QFile::exists(path));
}

// A list longer than a page is read on a worker, in pieces. 取消 while its
// rows are read stops the reader and writes nothing; a book another
// workstation commits into between two pieces is read again from the
// start, the box saying so, for as long as the clerk waits: 取消 then
// writes nothing and tells nothing.
TEST_F(GridExportTest, ALongListReadElsewhereStopsAtCancelAndIsReadAgainAfterACommitElsewhere)
{
    const RowByRow rowByRow;
    ds->open();
    ASSERT_FALSE(ds->held());
    grid->setSummary("gl_sl", Summary::Sum);
    const QString path = file("分段.xlsx");

    // 取消 while the reader waits between two pieces
    std::atomic<int> offThread{0};
    {
        ClerkAtTheBox clerk([&](const QString&) { return offThread > 0; });
        auto hook = db::Dataset::setBetweenPiecesHook([&] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                return;
            ++offThread;
            QDeadlineTimer limit(20000);
            while (!clerk.clicked && !limit.hasExpired())
                QThread::msleep(1);
        });
        ui->fileNames.enqueue(path);
        EXPECT_TRUE(gridexport::exportGrid(*grid).isEmpty());
        db::Dataset::setBetweenPiecesHook(hook);
        EXPECT_TRUE(clerk.clicked);
    }
    EXPECT_EQ(offThread, 1) << "stopped at the piece it waited before";
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).absoluteDir().entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();

    // another workstation commits between the pieces of every read: read
    // again and again, the box saying why, until the clerk gives up
    db::Connection other;
    other.open(conn.path(), false);
    std::atomic<int> commits{0};
    const auto onWorker = [] { return QThread::currentThread() != QCoreApplication::instance()->thread(); };
    const auto hook = db::Dataset::setBetweenPiecesHook([&] {
        if (!onWorker())
            return;
        other.execNative(QStringLiteral("update jxc_goodslist set gl_sl=gl_sl+1 where id=1"));
        ++commits;
    });
    {
        ClerkAtTheBox clerk([&](const QString&) { return commits >= 6; });
        ui->fileNames.enqueue(path);
        EXPECT_TRUE(gridexport::exportGrid(*grid).isEmpty());
        EXPECT_TRUE(clerk.clicked);
        EXPECT_TRUE(clerk.labels.contains(QStringLiteral("其他工作站修改了帐套，正在重新读取……（第3次）")))
            << clerk.labels.join(u'|').toStdString();
    }
    EXPECT_GE(commits, 6) << "read again past three times";
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).absoluteDir().entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    commits = 3;

    // once, then read again: the file is the book after it, its footer its rows
    ui->clear();
    db::Dataset::setBetweenPiecesHook([&] {
        if (onWorker() && commits++ == 3)
            other.execNative(QStringLiteral("update jxc_goodslist set gl_sl=100 where id=1"));
    });
    ui->fileNames.enqueue(path);
    EXPECT_EQ(gridexport::exportGrid(*grid), path);
    db::Dataset::setBetweenPiecesHook(hook);
    office::Sheet sheet;
    QString error;
    ASSERT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
    ASSERT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.text(1, 4), "100.00");
    EXPECT_EQ(sheet.text(2, 4), "1.25");
    EXPECT_EQ(sheet.text(3, 4), "101.25") << "the footer of the rows above it";
}

// The spools of rows this process holds open, by the names they had.
QStringList openSpools()
{
    QStringList out;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, n).contains(".spool"))
            out << QFile::decodeName(QByteArray(target, n));
    }
    return out;
}

// A long list's rows are read first, alone, and only then put into the
// workbook: another workstation's commit while they are read has them read
// again, on each of several tries; one while the file is put together does
// not. The file is the book of the last read, its footer that of its rows.
TEST_F(GridExportTest, CommitsElsewhereWhileTheRowsAreReadCostOnlyTheReadAndTheFileIsOneBook)
{
    const RowByRow rowByRow;
    conn.exec("insert into jxc_goodslist (gl_djh,g_sn,gl_kdrq,gl_dj,gl_sl,gl_zje) values "
              "('JH20240307001','00013','2024-03-07',2,3,6)");
    ds->open();
    ASSERT_FALSE(ds->held());
    grid->setSummary("g_sn", Summary::Count);
    grid->setSummary("gl_sl", Summary::Sum);
    const QString path = file("一再修改.xlsx");
    db::Connection other;
    other.open(conn.path(), false);
    const auto onWorker = [] { return QThread::currentThread() != QCoreApplication::instance()->thread(); };
    // a commit in each of the first five reads, one of them a new row
    std::atomic<int> commits{0};
    QStringList spools;
    const auto hook = db::Dataset::setBetweenPiecesHook([&] {
        if (!onWorker())
            return;
        spools = openSpools();
        const int n = ++commits;
        if (n > 5)
            return;
        if (n == 3)
            other.execNative(QStringLiteral("insert into jxc_goodslist (gl_djh,g_sn,gl_kdrq,gl_dj,gl_sl,gl_zje) "
                                            "values ('JH20240308001','00014','2024-03-08',1,7,7)"));
        else
            other.execNative(QStringLiteral("update jxc_goodslist set gl_sl=:n where id=1"), db::Params::of({{"n", n * 10}}));
    });
    // and one as the file is put together: nothing of the book is read then
    std::atomic<int> closes{0};
    const auto closing = gridexport::setClosingHook([&] {
        ++closes;
        other.execNative(QStringLiteral("update jxc_goodslist set gl_sl=999 where id=2"));
    });
    QStringList labels;
    {
        ClerkAtTheBox clerk;
        ui->fileNames.enqueue(path);
        EXPECT_EQ(gridexport::exportGrid(*grid), path);
        labels = clerk.labels;
    }
    gridexport::setClosingHook(closing);
    db::Dataset::setBetweenPiecesHook(hook);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ui->lastText(), QStringLiteral("导出成功！\r\n文件已保存到：") + QDir::toNativeSeparators(path));
    EXPECT_TRUE(labels.contains(QStringLiteral("其他工作站修改了帐套，正在重新读取……（第6次）")))
        << labels.join(u'|').toStdString();
    // the spool was there while the rows were read, beside the workbook, its name gone
    ASSERT_EQ(spools.size(), 1);
    EXPECT_TRUE(spools[0].startsWith(path + QStringLiteral("."))) << spools[0].toStdString();
    EXPECT_TRUE(spools[0].endsWith(QStringLiteral(".spool (deleted)"))) << spools[0].toStdString();
    EXPECT_EQ(openSpools(), QStringList());

    office::Sheet sheet;
    QString error;
    ASSERT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
    ASSERT_EQ(sheet.rowCount(), 6) << "titles, four rows and the footer";
    const QStringList quantities{sheet.text(1, 4), sheet.text(2, 4), sheet.text(3, 4), sheet.text(4, 4)};
    EXPECT_EQ(quantities, (QStringList{"50.00", "1.25", "3.00", "7.00"})) << "the book of the sixth read";
    EXPECT_EQ(sheet.text(5, 1), "4");
    EXPECT_EQ(sheet.text(5, 4), "61.25") << "the footer of the rows above it";
}

// The spool of a long export's rows is closed however the export ends: in
// the file, at 取消 while the rows are read or while the file is put
// together, and when the file cannot be written (its folder gone while the
// rows were read).
TEST_F(GridExportTest, TheSpoolOfTheRowsIsGoneHoweverTheExportEnds)
{
    const RowByRow rowByRow;
    ds->open();
    ASSERT_FALSE(ds->held());
    const auto onWorker = [] { return QThread::currentThread() != QCoreApplication::instance()->thread(); };
    enum class End { Written, CancelReading, CancelSaving, FolderGone };
    const struct {
        const char* name;
        End end;
        bool written;
        const char* told;   // the start of what the clerk is told; null: nothing
    } cases[] = {
        {"written", End::Written, true, "导出成功！"},
        {"取消 while the rows are read", End::CancelReading, false, nullptr},
        {"取消 while the file is put together", End::CancelSaving, false, nullptr},
        {"the folder gone", End::FolderGone, false, "导出失败！\r\n无法写入Excel文件：文件夹不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        const QString dir = file(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/清单.xlsx");
        QStringList spools;   // the worker's, read once it has ended
        std::atomic<bool> reading{false}, givingUp{false};
        bool clicked = false;
        {
            ClerkAtTheBox clerk([&](const QString& label) {
                givingUp = reading && (c.end == End::CancelReading
                                       || (c.end == End::CancelSaving && label.startsWith(QStringLiteral("正在保存文件"))));
                return bool(givingUp);
            });
            const auto hook = db::Dataset::setBetweenPiecesHook([&] {
                if (!onWorker() || reading)
                    return;
                spools = openSpools();
                reading = true;
                if (c.end == End::FolderGone)
                    QDir().rmdir(dir);
                QDeadlineTimer limit(20000);
                while (c.end == End::CancelReading && !givingUp && !limit.hasExpired())
                    QThread::msleep(1);
            });
            HeldClose close(c.end == End::CancelSaving);
            ui->fileNames.enqueue(path);
            EXPECT_EQ(gridexport::exportGrid(*grid), c.written ? path : QString());
            db::Dataset::setBetweenPiecesHook(hook);
            clicked = clerk.clicked;
            EXPECT_TRUE(close.end()) << "a close given up ends on its own";
        }
        EXPECT_EQ(clicked, c.end == End::CancelReading || c.end == End::CancelSaving);
        EXPECT_EQ(spools.size(), 1) << "a spool while the rows were read";
        EXPECT_EQ(openSpools(), QStringList());
        EXPECT_EQ(QFile::exists(path), c.written);
        if (c.told) {
            ASSERT_EQ(ui->texts().size(), 1);
            EXPECT_TRUE(ui->texts()[0].startsWith(QString::fromUtf8(c.told))) << ui->texts()[0].toStdString();
        } else {
            EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(u'|').toStdString();
        }
        // a close given up took its half file with it as it ended
        const QStringList left = c.written ? QStringList{QStringLiteral("清单.xlsx")} : QStringList();
        EXPECT_TRUE(!QDir(dir).exists() || QDir(dir).entryList(QDir::Files | QDir::Hidden) == left)
            << QDir(dir).entryList(QDir::Files | QDir::Hidden).join(u'|').toStdString();
    }
}

// A figure is written as its column shows it: rounded to the column's
// decimals (half away from zero, without the noise of the sums behind it)
// and with a leading zero.
TEST_F(GridExportTest, FiguresAreWrittenRoundedToTheirDecimalsWithALeadingZero)
{
    const struct {
        const char* value;   // as SQLite works it out
        double two;          // in a quantity column of two decimals
        const char* twoText;
        double whole;        // in one without decimals
        const char* wholeText;
    } cases[] = {
        {"-0.5", -0.5, "-0.50", -1, "-1"},    {"0.1+0.2", 0.3, "0.30", 0, "0"},
        {"1.005", 1.01, "1.01", 1, "1"},      {"-2.675", -2.68, "-2.68", -3, "-3"},
        {"0", 0, "0.00", 0, "0"},             {"0.499", 0.5, "0.50", 0, "0"},
        {"-0.4", -0.4, "-0.40", 0, "0"},
    };
    conn.exec("create table nums (id integer primary key, v real)");
    for (const auto& c : cases)
        conn.exec(QStringLiteral("insert into nums (v) values (%1)").arg(QLatin1String(c.value)));
    db::Dataset nums(&conn);
    nums.setSql("select v as two,v as whole from nums order by id");
    nums.open();
    DataGrid g;
    g.addColumn(QStringLiteral("两位"), "two", 80);
    g.addColumn(QStringLiteral("整数"), "whole", 80);
    g.setDisplayFormat("two", QStringLiteral("#0.00;-#.00"));
    g.setDisplayFormat("whole", QStringLiteral("#;-#"));
    g.setDataset(&nums);
    const QString path = file("figures.xlsx");
    ui->fileNames.enqueue(path);
    ASSERT_EQ(gridexport::exportGrid(g), path);

    office::Sheet s;
    ASSERT_TRUE(office::readFirstSheet(path, &s));
    ASSERT_EQ(s.dataRowCount(), int(std::size(cases)));
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].value);
        EXPECT_EQ(s.cell(r + 1, 0).toDouble(), cases[r].two);
        EXPECT_EQ(s.text(r + 1, 0), cases[r].twoText);
        EXPECT_EQ(s.cell(r + 1, 1).toDouble(), cases[r].whole);
        EXPECT_EQ(s.text(r + 1, 1), cases[r].wholeText);
    }
}

// 导出 of a list without rows says so and asks for no file.
// A check box column is ticked or not in the workbook, also where the book
// holds nothing for it: the grid shows an empty box, the workbook FALSE.
TEST_F(GridExportTest, CheckBoxesExportTickedOrNot)
{
    conn.exec("CREATE TABLE jxc_flags ([id] Counter,[g_sn] varchar (32),[g_jy] bit,"
              "Constraint FlagsPrimary Primary key ([id]))");
    const struct {
        const char* stored;
        bool ticked;
    } cases[] = {{"-1", true}, {"1", true}, {"0", false}, {"NULL", false}};
    for (const auto& c : cases)
        conn.exec(QStringLiteral("insert into jxc_flags (g_sn,g_jy) values ('%1',%1)").arg(QString::fromLatin1(c.stored)));
    db::Dataset flags(&conn, QStringLiteral("Q_Flags"));
    flags.setSql("select * from jxc_flags order by id");
    flags.open();
    DataGrid g;
    g.addColumn(QStringLiteral("商品编号"), "g_sn", 80);
    g.addColumn(QStringLiteral("停用"), "g_jy", 50);
    g.setDataset(&flags);
    const QString path = file("停用.xlsx");
    ui->fileNames.enqueue(path);
    ASSERT_EQ(gridexport::exportGrid(g), path);
    office::Sheet s;
    QString error;
    ASSERT_TRUE(office::readFirstSheet(path, &s, &error)) << error.toStdString();
    ASSERT_EQ(s.dataRowCount(), int(std::size(cases)));
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].stored);
        EXPECT_EQ(s.cell(r + 1, 1).typeId(), QMetaType::Bool);
        EXPECT_EQ(s.cell(r + 1, 1).toBool(), cases[r].ticked);
    }
}

TEST_F(GridExportTest, AnEmptyListHasNothingToExport)
{
    ds->setSql("select * from jxc_goodslist where 1=0");
    ds->open();
    EXPECT_TRUE(gridexport::exportList(*grid).isEmpty());
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("没有可导出的数据！")});
    EXPECT_TRUE(ui->fileNames.isEmpty());
    // with rows it is the export
    ds->setSql("select * from jxc_goodslist order by id");
    ds->open();
    ui->fileNames.enqueue(file("有.xlsx"));
    EXPECT_EQ(gridexport::exportList(*grid), file("有.xlsx"));
}

TEST_F(GridExportTest, AFileThereIsReplacedOnlyWhenTheOperatorSaysSo)
{
    const QString chosen = file("报表.xls");
    const QString written = file("报表.xlsx");
    QFile old(written);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    ui->fileNames.enqueue(chosen);
    ui->answers.enqueue(Ui::No);
    EXPECT_TRUE(gridexport::exportGrid(*grid).isEmpty());
    EXPECT_EQ(ui->lastText(), QStringLiteral("文件“%1”已经存在，是否替换？").arg(QDir::toNativeSeparators(written)));
    EXPECT_EQ(QFileInfo(written).size(), 3);
    EXPECT_FALSE(QFile::exists(chosen));

    ui->fileNames.enqueue(chosen);
    ui->answers.enqueue(Ui::Yes);
    EXPECT_EQ(gridexport::exportGrid(*grid), written);
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("导出成功！")));
    office::Sheet s;
    EXPECT_TRUE(office::readFirstSheet(written, &s));
    EXPECT_EQ(s.dataRowCount(), 2);
}

// A folder with the workbook's name is refused at once, never offered for
// replacing: the clerk gave "报表" and 报表.xlsx is a folder.
TEST_F(GridExportTest, AFolderOfTheNameIsRefusedWithoutTheReplaceQuestion)
{
    ASSERT_TRUE(QDir(folder()).mkdir("报表.xlsx"));
    ui->fileNames.enqueue(file("报表"));
    EXPECT_TRUE(gridexport::exportGrid(*grid).isEmpty());
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("“%1”是一个文件夹，不能保存为文件，请换一个文件名！")
                                           .arg(QDir::toNativeSeparators(file("报表.xlsx")))});
    EXPECT_TRUE(QFileInfo(file("报表.xlsx")).isDir());
    QString error;
    EXPECT_FALSE(gridexport::writeRows(*grid, file("报表.xlsx"), QStringLiteral("Sheet1"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入Excel文件：已有同名的文件夹"))) << error.toStdString();
}

TEST_F(GridExportTest, AFailureIsSaidAndNothingIsClaimed)
{
    ui->fileNames.enqueue(file("没有这个文件夹/x.xlsx"));
    EXPECT_TRUE(gridexport::exportGrid(*grid).isEmpty());
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("导出失败！\r\n无法写入Excel文件：文件夹不存在")))
        << ui->lastText().toStdString();
    // a cancelled dialog says nothing
    ui->clear();
    EXPECT_TRUE(gridexport::exportGrid(*grid).isEmpty());
    EXPECT_TRUE(ui->texts().isEmpty());
}

}  // namespace
