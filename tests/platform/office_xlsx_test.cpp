/*
 * Checks the workbook reader and writer against each other and against packages assembled by hand.
 * The round-trip tests write with office::writeXlsx and read the result back through
 * readFirstSheet; the format tests feed the reader raw sheet XML through writePackage, so it meets
 * shapes the writer need not produce. Others look at the folder around the workbook: replacement
 * of an old file, refused exports, and locked or abandoned part files. The fixture's read() and
 * failure() wrap the reader, so a test says by its choice of helper whether the file must open.
 */
#include "platform/office/excel.h"
#include "support/programfixture.h"
#include "support/xlsxpackage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>

using office::Sheet;

namespace {

using namespace testxlsx;

class OfficeXlsxTest : public ProgramFixture {
protected:
    // Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result. A
    // failed read therefore still hands back a sheet, and the tests that go on to index its rows
    // assert the row count first.
    Sheet read(const QString& path)
    {
        Sheet sheet;
        QString error;
        EXPECT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        return sheet;
    }
    // The counterpart of read(): the file must be refused. The common prefix is checked here, so a
    // caller has only to look for its own reason in the returned message.
    QString failure(const QString& path)
    {
        Sheet sheet;
        QString error;
        EXPECT_FALSE(office::readFirstSheet(path, &sheet, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("无法读取Excel文件："))) << error.toStdString();
        return error;
    }
    // Writes raw bytes, for files that are not packages. A failed ASSERT leaves this helper but
    // not the calling test. The file is flushed and closed when f goes out of scope, before the
    // caller reads it.
    void writeFile(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
};

TEST_F(OfficeXlsxTest, RoundTripKeepsTextsNumbersAndGaps)
{
    // The file name itself is Chinese, so the path handling is exercised along with the contents.
    const QString path = folder() + "/商品.xlsx";
    // Sets an integer 0 beside an empty text and a null, because the first must survive as a
    // number while the other two come back as empty cells.
    const QVector<QVector<QVariant>> rows = {
        {"10000001", "苹果 红富士", 2.5, -3, 0, true},
        {"10000002", QVariant(), 1234567.125, QVariant(), "", false},
        {"0012", "a\nb\tc & <d> \"e\"", QVariant()},   // short row: padded on reading
    };
    QString error;
    ASSERT_TRUE(office::writeXlsx(path, "商品信息", {"商品编号", "商品名称", "预设进价", "期初库存", "备注", "停用"},
                                  rows, &error))
        << error.toStdString();

    const Sheet s = read(path);
    EXPECT_EQ(s.name, "商品信息");
    // The title row counts as row 0, so three records make four rows, while dataRowCount() leaves
    // the titles out.
    ASSERT_EQ(s.rowCount(), 4);
    EXPECT_EQ(s.dataRowCount(), 3);
    // The third record has three values, yet its row must be as wide as the six titles.
    for (const auto& r : s.rows)
        EXPECT_EQ(r.size(), 6);
    EXPECT_EQ(s.titles(), QStringList({"商品编号", "商品名称", "预设进价", "期初库存", "备注", "停用"}));

    // Texts stay texts (leading zeros kept), numbers come back as doubles.
    EXPECT_EQ(s.cell(1, 0).typeId(), QMetaType::QString);
    EXPECT_EQ(s.cell(1, 0).toString(), "10000001");
    EXPECT_EQ(s.cell(1, 1).toString(), "苹果 红富士");
    EXPECT_EQ(s.cell(1, 2).typeId(), QMetaType::Double);
    EXPECT_EQ(s.cell(1, 2).toDouble(), 2.5);
    EXPECT_EQ(s.cell(1, 3).toDouble(), -3.0);
    // Zero is a value, not a gap: it has to return as a double, although it was given as an int.
    EXPECT_EQ(s.cell(1, 4).typeId(), QMetaType::Double);
    EXPECT_EQ(s.cell(1, 4).toDouble(), 0.0);
    EXPECT_EQ(s.cell(1, 5).typeId(), QMetaType::Bool);
    EXPECT_TRUE(s.cell(1, 5).toBool());
    EXPECT_TRUE(s.cell(2, 1).isNull());
    EXPECT_EQ(s.cell(2, 2).toDouble(), 1234567.125);
    EXPECT_TRUE(s.cell(2, 3).isNull());
    EXPECT_TRUE(s.cell(2, 4).isNull());   // an empty text is an empty cell
    EXPECT_FALSE(s.cell(2, 5).toBool());
    EXPECT_EQ(s.cell(3, 0).toString(), "0012");
    EXPECT_EQ(s.cell(3, 1).toString(), "a\nb\tc & <d> \"e\"");
    EXPECT_TRUE(s.cell(3, 5).isNull());
    // Asking beyond the rectangle gives a null value, so callers need not check the bounds first.
    EXPECT_TRUE(s.cell(9, 9).isNull());
}

TEST_F(OfficeXlsxTest, ManyRowsRoundTrip)
{
    const QString path = folder() + "/many.xlsx";
    QVector<QVector<QVariant>> rows;
    const int n = 30000;
    // Record i lands on sheet row i + 1, below the titles. The stock is left out where i divides
    // by 7, so i = 7 gives an empty cell on row 8 and i = 8 gives the number 8 on row 9.
    for (int i = 0; i < n; ++i)
        rows.push_back({QString::number(10000000 + i), QStringLiteral("商品%1").arg(i), i * 0.5, i % 7 ? QVariant(i) : QVariant()});
    QString error;
    ASSERT_TRUE(office::writeXlsx(path, "Sheet1", {"编号", "名称", "价格", "库存"}, rows, &error));

    const Sheet s = read(path);
    ASSERT_EQ(s.rowCount(), n + 1);
    EXPECT_EQ(s.columnCount(), 4);
    // The last record is i = 29999 on row 30000: code 10029999 and price 14999.5.
    EXPECT_EQ(s.cell(n, 0).toString(), QString::number(10000000 + n - 1));
    EXPECT_EQ(s.cell(n, 1).toString(), QStringLiteral("商品%1").arg(n - 1));
    EXPECT_EQ(s.cell(n, 2).toDouble(), (n - 1) * 0.5);
    EXPECT_TRUE(s.cell(7 + 1, 3).isNull());
    EXPECT_EQ(s.cell(8 + 1, 3).toDouble(), 8.0);
}

TEST_F(OfficeXlsxTest, RewritingReplacesTheFileAndFailureKeepsIt)
{
    const QString path = folder() + "/out.xlsx";
    QString error;
    // The first workbook has more rows than the second, so anything left over from it would show
    // in the row count as well as in the sheet name.
    ASSERT_TRUE(office::writeXlsx(path, "A", {"x"}, {{1}, {2}}, &error));
    ASSERT_TRUE(office::writeXlsx(path, "B", {"y"}, {{3}}, &error));
    Sheet s = read(path);
    EXPECT_EQ(s.name, "B");
    EXPECT_EQ(s.rowCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(path + ".part"));

    // Too many rows for Excel: refused, the old file stays as it was.
    QVector<QVector<QVariant>> huge(1048576, QVector<QVariant>{});
    // 1048576 records and the title row come to 1048577 rows, one more than a worksheet can hold.
    // The records are empty, which keeps the list small in memory.
    EXPECT_FALSE(office::writeXlsx(path, "C", {"z"}, huge, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入Excel文件："))) << error.toStdString();
    EXPECT_EQ(read(path).name, "B");

    // A folder that does not exist.
    error.clear();
    EXPECT_FALSE(office::writeXlsx(folder() + "/没有/out.xlsx", "A", {"x"}, {{1}}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入Excel文件："))) << error.toStdString();
}

// A workbook is written to a part of its own beside it, locked while it is
// written: an export killed half way leaves its part unlocked, and the next
// export into the folder clears such parts away; a part another export is
// writing stays, and so do other files named alike.
TEST_F(OfficeXlsxTest, PartsKilledExportsLeftGoWithTheNextExport)
{
    const QDir dir(folder());
    const auto make = [&](const QString& name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    };
    // The first two names are parts nobody has locked, one of them for another workbook and with
    // its extension in capitals; both must go. The third has the same shape but gets locked below.
    // The last three each miss a piece of the pattern: no .xlsx, no middle piece, or another
    // extension.
    for (const char* name : {"月报.xlsx.a1B2c3.part", "其他.XLSX.Zz9Yy8.part", "旁边.xlsx.Lk4Lk4.part", "备份.part",
                             "说明.xlsx.part", "账套.dat.a1B2c3.part"})
        make(QString::fromUtf8(name));
    // another export writing its part holds the lock
    const int writing = ::open(QFile::encodeName(dir.filePath("旁边.xlsx.Lk4Lk4.part")).constData(), O_RDONLY);
    ASSERT_GE(writing, 0);
    // LOCK_NB makes a lock that is already held fail the test at once instead of hanging it.
    ASSERT_EQ(::flock(writing, LOCK_EX | LOCK_NB), 0);

    QString error;
    bool lockedWhileWritten = false;
    // This form of the writer takes its rows from a callback and hands control to a second
    // callback before the file is closed, which gives the test a moment to look at the part while
    // it is still being written.
    ASSERT_TRUE(office::writeXlsxFormattedRows(
        dir.filePath("月报.xlsx"), "A", {"x"},
        [](const office::FormattedRowSink& put) {
            put({1}, {});
            return true;
        },
        &error, {},
        [&](const std::function<void()>& close, const std::function<double()>&) {
            for (const QString& n : dir.entryList({QStringLiteral("月报.xlsx.*.part")}, QDir::Files)) {
                // A flock belongs to the open file, not to the process, so a second open here is
                // refused just as another program would be. If the open itself fails the flag
                // stays false, and if the lock is granted the close below gives it up again.
                const int fd = ::open(QFile::encodeName(dir.filePath(n)).constData(), O_RDONLY);
                lockedWhileWritten = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                if (fd >= 0)
                    ::close(fd);
            }
            // The probe has to come first, since the part is to be seen while the export still
            // holds it.
            close();
            return true;
        }))
        << error.toStdString();
    ::close(writing);
    EXPECT_TRUE(lockedWhileWritten);
    QStringList left = dir.entryList({QStringLiteral("*.part")}, QDir::Files);
    // Both lists are sorted the same way, so the comparison does not depend on the order in which
    // the folder is listed.
    left.sort();
    QStringList kept{QStringLiteral("旁边.xlsx.Lk4Lk4.part"), QStringLiteral("备份.part"), QStringLiteral("说明.xlsx.part"),
                     QStringLiteral("账套.dat.a1B2c3.part")};
    kept.sort();
    EXPECT_EQ(left, kept);
    // Clearing the old parts must not disturb the export itself: one title row and the one row put
    // by the callback.
    EXPECT_EQ(read(dir.filePath("月报.xlsx")).rowCount(), 2);
}

TEST_F(OfficeXlsxTest, SheetNamesExcelRefusesAreMadeValid)
{
    // Each refused character turns into one underscore, so "?[" and "]\" give two apiece. An empty
    // name falls back to Sheet1, apostrophes at the ends are dropped, and forty characters are cut
    // to the 31 Excel allows.
    const struct {
        QString asked, expected;
    } cases[] = {
        {"a/b:c*d?[e]\\f", "a_b_c_d__e__f"},
        {"", "Sheet1"},
        {"'引号'", "引号"},
        {QString(40, QChar(u'表')), QString(31, QChar(u'表'))},
    };
    for (const auto& c : cases) {
        // The same path serves each case, so a case also overwrites the workbook of the one
        // before.
        const QString path = folder() + "/name.xlsx";
        QString error;
        ASSERT_TRUE(office::writeXlsx(path, c.asked, {"x"}, {{1}}, &error)) << c.asked.toStdString() << error.toStdString();
        EXPECT_EQ(read(path).name, c.expected);
    }
}

TEST_F(OfficeXlsxTest, UnwritableValuesBecomeEmptyOrText)
{
    const QString path = folder() + "/values.xlsx";
    QString error;
    // An empty title list means no title row, so the single record becomes row 0.
    ASSERT_TRUE(office::writeXlsx(path, "S", {},
                                  {{std::nan(""), QDate(2026, 3, 15), QString(40000, QChar(u'长')), qint64(1) << 40}},
                                  &error));
    const Sheet s = read(path);
    ASSERT_EQ(s.rowCount(), 1);   // no title row was asked for
    // The NaN cell is empty, so the rectangle starts at the date, written as a date.
    EXPECT_EQ(s.cell(0, 0).typeId(), QMetaType::Double);
    // cell() gives the stored number, while text() gives the date as it is shown.
    EXPECT_EQ(s.text(0, 0), "2026-03-15");
    // 40000 characters are cut to 32767, the most an Excel cell can hold.
    EXPECT_EQ(s.cell(0, 1).toString().size(), 32767);
    // 2^40 is far below 2^53, so a double holds it exactly and the comparison needs no tolerance.
    EXPECT_EQ(s.cell(0, 2).toDouble(), double(qint64(1) << 40));
}

TEST_F(OfficeXlsxTest, TitlesNameColumnsAndFindThemIgnoringCase)
{
    Sheet s;
    // The sheet is filled in directly, without a file, so only the title functions are under test.
    s.rows = {{"商品编号", QVariant(), "Price", 2024.0}, {"1", "2", "3", "4"}};
    // A column without a title is named F and its number counted from one, so index 1 becomes F2.
    // A numeric title is shown without decimals.
    EXPECT_EQ(s.titles(), QStringList({"商品编号", "F2", "Price", "2024"}));
    EXPECT_EQ(s.column("商品编号"), 0);
    EXPECT_EQ(s.column("price"), 2);
    // The made-up name can be looked up like a real one, again whatever its case.
    EXPECT_EQ(s.column("f2"), 1);
    EXPECT_EQ(s.column("商品名称"), -1);
    EXPECT_TRUE(Sheet().titles().isEmpty());
    // With no rows at all the count stays at 0 and does not become -1 for the absent title row.
    EXPECT_EQ(Sheet().dataRowCount(), 0);
}

// What Excel and other programs write, beyond what our writer does.
TEST_F(OfficeXlsxTest, ReadsSharedRichInlineBooleanErrorAndGappedCells)
{
    const QString path = folder() + "/other.xlsx";
    // A cell with t="s" holds an index into the shared strings at the end: 0 is 编号, 1 the text in
    // two runs, 2 the escaped one. In the row without references the cells after B3 count on from
    // it: C3 is styled but empty, D3 is 150, E3 a boolean and F3 the error.
    ASSERT_TRUE(writePackage(path, onePackage(
        // Row 1 and column A are empty: the rectangle starts at B2.
        "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"s\"><v>1</v></c>"
        "<c r=\"E2\" t=\"inlineStr\"><is><t>备注</t></is></c></row>"
        // Cells without references follow each other; a styled empty cell is empty.
        "<row><c r=\"B3\" t=\"s\"><v>2</v></c><c s=\"3\"/><c><v>1.5E2</v></c><c t=\"b\"><v>1</v></c>"
        "<c t=\"e\"><v>#DIV/0!</v></c></row>"
        "<row r=\"5\"><c r=\"C5\" t=\"str\"><f>A1&amp;\"x\"</f><v>公式</v></c>"
        "<c r=\"D5\"><v>45000</v></c></row>"
        // A styled cell far away does not widen the sheet.
        "<row r=\"9\"><c r=\"Z9\" s=\"1\"/></row>",
        "<si><t>编号</t></si>"
        "<si><r><rPr><b/></rPr><t>商品</t></r><r><t xml:space=\"preserve\">名称 </t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>しょう</t></rPh></si>"
        "<si><t>A_x000D_B_x005F_x0041_</t></si>")));

    const Sheet s = read(path);
    EXPECT_EQ(s.name, "Sheet1");
    ASSERT_EQ(s.rowCount(), 3);      // rows 2, 3 and 5: the empty row 4 is no record
    ASSERT_EQ(s.columnCount(), 5);   // columns B to F
    // Made-up names count from the left edge of the rectangle, so the untitled sheet column D is
    // F3 here. The runs of 商品名称 are joined, its phonetic text is left out, and the trailing space
    // is gone.
    EXPECT_EQ(s.titles(), QStringList({"编号", "商品名称", "F3", "备注", "F5"}));
    // _x000D_ stands for a carriage return. _x005F_ stands for an underscore, and the x0041_ after
    // it must then stay as it is: decoding the result a second time would wrongly give an A.
    EXPECT_EQ(s.cell(1, 0).toString(), QString("A\rB_x0041_"));
    EXPECT_TRUE(s.cell(1, 1).isNull());
    EXPECT_EQ(s.cell(1, 2).toDouble(), 150.0);
    EXPECT_EQ(s.cell(1, 3).toBool(), true);
    EXPECT_EQ(s.cell(1, 3).typeId(), QMetaType::Bool);
    EXPECT_EQ(s.cell(1, 4).toString(), "#DIV/0!");   // as the cell shows it, not nothing
    // Row 5 is the third row kept, so its index is 2, and column C is index 1. The stored result
    // is read, not the formula.
    EXPECT_EQ(s.cell(2, 1).toString(), "公式");
    EXPECT_EQ(s.cell(2, 2).toDouble(), 45000.0);
}

TEST_F(OfficeXlsxTest, FirstSheetIsTheWorkbooksFirstWorksheet)
{
    const QString path = folder() + "/order.xlsx";
    // Order in the workbook decides, not sheetId or the order of the relationships. 图表 comes first
    // but its relationship is a chart sheet, so 客户 is taken. The workbook lies outside the usual
    // xl folder and is found through _rels/.rels, and the target of 客户 starts with a slash, which
    // counts from the package root.
    ASSERT_TRUE(writePackage(path, {
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"a\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"/book/main.xml\"/>"
         "</Relationships>"},
        {"book/main.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"图表\" sheetId=\"3\" r:id=\"c\"/>"
         "<sheet name=\"客户\" sheetId=\"2\" r:id=\"s2\"/>"
         "<sheet name=\"供货商\" sheetId=\"1\" r:id=\"s1\"/></sheets></workbook>"},
        {"book/_rels/main.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"s1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"sheets/one.xml\"/>"
         "<Relationship Id=\"s2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/book/sheets/two.xml\"/>"
         "<Relationship Id=\"c\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" Target=\"charts/c.xml\"/>"
         "</Relationships>"},
        {"book/sheets/one.xml", worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>供货商名称</t></is></c></row>")},
        {"book/sheets/two.xml", worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>客户名称</t></is></c></row>")},
    }));
    const Sheet s = read(path);
    EXPECT_EQ(s.name, "客户");
    EXPECT_EQ(s.titles(), QStringList({"客户名称"}));
}

TEST_F(OfficeXlsxTest, EmptySheetReadsAsNoRows)
{
    const QString path = folder() + "/empty.xlsx";
    ASSERT_TRUE(writePackage(path, onePackage("")));
    // An empty sheet is not an error: read() also expects success and no message.
    const Sheet s = read(path);
    EXPECT_EQ(s.rowCount(), 0);
    EXPECT_EQ(s.columnCount(), 0);
    EXPECT_TRUE(s.cell(0, 0).isNull());
}

TEST_F(OfficeXlsxTest, FilesThatCannotBeReadGiveAClearError)
{
    // The names promise a workbook, but the contents decide: a text file is refused whatever its
    // extension.
    writeFile(folder() + "/notes.xlsx", "商品编号,商品名称\n1,苹果\n");
    writeFile(folder() + "/empty.xlsx", "");
    writeFile(folder() + "/broken.xls", "this is not a workbook at all");
    QByteArray cut;
    {
        // A caller not interested in the message may pass nullptr for it.
        ASSERT_TRUE(office::writeXlsx(folder() + "/good.xlsx", "S", {"x"}, {{1}}, nullptr));
        QFile f(folder() + "/good.xlsx");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        cut = f.readAll();
        // A zip archive keeps its directory at the end, so the first half still begins like a
        // workbook but can no longer be listed.
        cut.truncate(cut.size() / 2);
    }
    writeFile(folder() + "/cut.xlsx", cut);
    ASSERT_TRUE(writePackage(folder() + "/nobook.xlsx", {{"readme.txt", "hello"}}));
    // The cell is never closed, so the package opens but its sheet is not well-formed XML.
    ASSERT_TRUE(writePackage(folder() + "/badxml.xlsx", onePackage("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")));
    // Index 7 points past the shared strings, as none are given.
    ASSERT_TRUE(writePackage(folder() + "/badindex.xlsx", onePackage("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>")));
    // A reference has its letters before its digits, so 1A names no cell.
    ASSERT_TRUE(writePackage(folder() + "/badref.xlsx", onePackage("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>")));
    ASSERT_TRUE(writePackage(folder() + "/nosheet.xlsx", {
        {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>"}}));

    // missing.xlsx is never created. A sound archive without a workbook counts as not being Excel,
    // while a workbook with faulty contents counts as damaged.
    const struct {
        const char* file;
        QString reason;
    } cases[] = {
        {"missing.xlsx", "文件不存在"},
        {"notes.xlsx", "不是Excel文件"},
        {"empty.xlsx", "不是Excel文件"},
        {"broken.xls", "不是Excel文件"},
        {"cut.xlsx", "文件已损坏"},
        {"nobook.xlsx", "不是Excel文件"},
        {"badxml.xlsx", "文件已损坏"},
        {"badindex.xlsx", "文件已损坏"},
        {"badref.xlsx", "文件已损坏"},
        {"nosheet.xlsx", "工作簿中没有工作表"},
    };
    for (const auto& c : cases) {
        const QString error = failure(folder() + "/" + QString::fromUtf8(c.file));
        EXPECT_TRUE(error.contains(c.reason)) << c.file << ": " << error.toStdString();
    }
}

// A value at the far corner of the sheet would need billions of cells.
TEST_F(OfficeXlsxTest, AValueFarAwayIsRefusedNotAllocated)
{
    const QString path = folder() + "/far.xlsx";
    // From A1 to XFD1048576 is 16384 columns by 1048576 rows, about 17 billion cells, although the
    // file holds two values.
    ASSERT_TRUE(writePackage(path, onePackage("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                              "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>")));
    EXPECT_TRUE(failure(path).contains(QStringLiteral("工作表太大")));

    // XFD is the last column Excel has. XFE lies one beyond it, so the reference itself is wrong
    // and the file counts as damaged, not as too large.
    ASSERT_TRUE(writePackage(path, onePackage("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")));
    EXPECT_TRUE(failure(path).contains(QStringLiteral("文件已损坏")));
}

}
