/*
 * Builds small workbooks in memory, writes them to the fixture's folder and reads them back
 * through office::readFirstSheet, comparing the sheet with what went in. XlsWriter makes the
 * workbook bytes and compoundFile wraps them in the container that an .xls file is. The save
 * helper turns those bytes into a path and the read helper turns a path into a Sheet, expecting
 * success. The test of broken files calls the reader directly instead, since there a failure and
 * its message are the expected result.
 */
#include "platform/office/excel.h"
#include "support/programfixture.h"
#include "support/xlswriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <variant>

using office::Sheet;

namespace {

using testxls::XlsWriter;

class OfficeXlsTest : public ProgramFixture {
protected:
    // The file is closed when f goes out of scope on return, so the bytes are flushed before a
    // caller opens the path. A name used twice in one test overwrites the earlier file.
    QString save(const QString& name, const QByteArray& data)
    {
        const QString path = folder() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    // A failed read is recorded but does not stop the test, so callers assert rowCount() before
    // they index into rows.
    Sheet read(const QString& path)
    {
        Sheet sheet;
        QString error;
        EXPECT_TRUE(office::readFirstSheet(path, &sheet, &error)) << error.toStdString();
        return sheet;
    }
};

TEST_F(OfficeXlsTest, ReadsTextsNumbersDatesAndGaps)
{
    XlsWriter w;
    const QByteArray book = XlsWriter::compoundFile(w.workbook("商品资料", {
        {0, 0, QString("商品编号")}, {0, 1, QString("商品名称")}, {0, 2, QString("预设进价")},
        {0, 3, QString("期初库存")}, {0, 4, QString("日期")},
        {1, 0, QString("0012")}, {1, 1, QString("苹果")}, {1, 2, 2.5}, {1, 3, -3}, {1, 4, 46096.0, true},
        {2, 0, QString("0013")}, {2, 2, 0.0}, {2, 3, 0},
        {4, 1, QString("梨")},   // row 4 empty (no record), row 5 short
    }));
    // The same bytes are read under both spellings, so the case of the suffix must not matter.
    for (const QString& name : {QStringLiteral("商品.xls"), QStringLiteral("商品.XLS")}) {
        const Sheet s = read(save(name, book));
        EXPECT_EQ(s.name, "商品资料");
        ASSERT_EQ(s.rowCount(), 4);
        // Short rows are padded to the width of the titles: the last row has one written cell and
        // still comes back with five.
        for (const auto& r : s.rows)
            EXPECT_EQ(r.size(), 5);
        EXPECT_EQ(s.titles(), QStringList({"商品编号", "商品名称", "预设进价", "期初库存", "日期"}));
        EXPECT_EQ(s.cell(1, 0).toString(), "0012");
        EXPECT_EQ(s.cell(1, 1).toString(), "苹果");
        EXPECT_EQ(s.cell(1, 2).typeId(), QMetaType::Double);
        EXPECT_EQ(s.cell(1, 2).toDouble(), 2.5);
        EXPECT_EQ(s.cell(1, 3).typeId(), QMetaType::Double);
        EXPECT_EQ(s.cell(1, 3).toDouble(), -3.0);
        // A date's value is its day number, its text the date: 46096 is 2026-03-15.
        EXPECT_EQ(s.cell(1, 4).typeId(), QMetaType::Double);
        EXPECT_EQ(s.cell(1, 4).toDouble(), 46096.0);
        EXPECT_EQ(s.text(1, 4), "2026-03-15");
        EXPECT_TRUE(s.cell(2, 1).isNull());
        EXPECT_EQ(s.cell(2, 2).toDouble(), 0.0);
        // A written 0 must stay distinct from a cell that was never written, which reads as null.
        EXPECT_FALSE(s.cell(2, 3).isNull());
        EXPECT_TRUE(s.cell(3, 0).isNull());
        EXPECT_EQ(s.cell(3, 1).toString(), "梨");
        EXPECT_TRUE(s.cell(3, 4).isNull());
    }
}

TEST_F(OfficeXlsTest, ManyRowsReadQuickly)
{
    XlsWriter w;
    QVector<XlsWriter::Cell> cells{{0, 0, QString("编号")}, {0, 1, QString("价格")}};
    const int n = 20000;
    for (int i = 1; i <= n; ++i) {
        cells.push_back({i, 0, 10000000 + i});
        cells.push_back({i, 1, i * 0.25});
    }
    const QString path = save("many.xls", XlsWriter::compoundFile(w.workbook("Sheet1", cells)));
    // The clock starts after the workbook is built and saved, so the limit covers reading alone.
    // Multiples of 0.25 are exact in binary, which lets the last row be compared for equality:
    // 20000 gives 5000.0.
    QElapsedTimer t;
    t.start();
    const Sheet s = read(path);
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_EQ(s.rowCount(), n + 1);
    EXPECT_EQ(s.cell(n, 0).toDouble(), 10000000.0 + n);
    EXPECT_EQ(s.cell(n, 1).toDouble(), n * 0.25);
}

// Workbooks get renamed: the content, where it is plain, decides the reader.
TEST_F(OfficeXlsTest, RenamedWorkbooksAreReadByTheirContent)
{
    XlsWriter w;
    const QString xlsAsXlsx = save("旧格式.xlsx", XlsWriter::compoundFile(w.workbook("S", {{0, 0, QString("名称")}})));
    EXPECT_EQ(read(xlsAsXlsx).cell(0, 0).toString(), "名称");

    QString error;
    ASSERT_TRUE(office::writeXlsx(folder() + "/新格式.xlsx", "S", {"名称"}, {}, &error));
    ASSERT_TRUE(QFile::rename(folder() + "/新格式.xlsx", folder() + "/新格式.xls"));
    EXPECT_EQ(read(folder() + "/新格式.xls").cell(0, 0).toString(), "名称");
}

TEST_F(OfficeXlsTest, BrokenXlsGivesAClearError)
{
    XlsWriter w;
    QByteArray cut = XlsWriter::compoundFile(w.workbook("S", {{0, 0, QString("名称")}}));
    // 1000 bytes keep the 512-byte container header whole, so the file is still recognised as a
    // workbook container and fails as damaged, not as a foreign format.
    cut.truncate(1000);
    QByteArray noStream = XlsWriter::compoundFile(QByteArray(4096, '\0'));
    const QByteArray word = XlsWriter::compoundFile(w.workbook("S", {{0, 0, QString("名称")}}), "WordDocument");
    const struct {
        const char* name;
        QByteArray data;
        QString reason;
    } cases[] = {
        {"text.xls", "商品编号\t商品名称\r\n", "不是Excel文件"},
        {"page.xls", "<html><body><table><tr><td>商品编号</td></tr></table></body></html>", "不是Excel文件"},
        {"empty.xls", "", "不是Excel文件"},
        {"word.xls", word, "不是Excel文件"},
        {"cut.xls", cut, "文件已损坏"},
        {"zeros.xls", noStream, "工作簿中没有工作表"},
    };
    for (const auto& c : cases) {
        Sheet s;
        QString error;
        EXPECT_FALSE(office::readFirstSheet(save(QString::fromUtf8(c.name), c.data), &s, &error)) << c.name;
        EXPECT_TRUE(error.startsWith(QStringLiteral("无法读取Excel文件："))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << c.name << ": " << error.toStdString();
    }
}

}
