// Formula cells written without their result, and titles over merged
// cells, in both formats as the programs that write them leave them.
#include "platform/office/excel.h"
#include "support/programfixture.h"
#include "support/xlsxpackage.h"
#include "support/xlswriter.h"

#include <QFile>

using office::Sheet;

namespace {

class OfficeFormulas : public ProgramFixture {
protected:
    QString save(const QString& name, const QByteArray& data)
    {
        const QString path = folder() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    static Sheet read(const QString& path, const QStringList& titles = {})
    {
        Sheet sheet;
        QString error;
        EXPECT_TRUE(office::readSheet(path, titles, &sheet, &error)) << error.toStdString();
        return sheet;
    }
};

TEST_F(OfficeFormulas, AFormulaWithoutItsResultIsUnknownNotEmpty)
{
    struct Case {
        const char* what;
        QByteArray cell;             // B2 of a .xlsx
        QByteArray workbookTail;
        bool unknown;
        QVariant value;
    } cases[] = {
        {"no value at all", "<c r=\"B2\"><f>A2*2</f></c>", {}, true, {}},
        {"an empty value (generator tools)", "<c r=\"B2\"><f>A2*2</f><v></v></c>", {}, true, {}},
        {"a computed empty text", "<c r=\"B2\" t=\"str\"><f>\"\"</f><v></v></c>", {}, false, {}},
        {"a computed number", "<c r=\"B2\"><f>A2*2</f><v>6</v></c>", {}, false, 6.0},
        {"an error, as the cell shows it", "<c r=\"B2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>", {}, false,
         QString("#DIV/0!")},
        {"a 0 in a book to be computed on opening", "<c r=\"B2\"><f>A2*2</f><v>0</v></c>",
         "<calcPr fullCalcOnLoad=\"1\"/>", true, {}},
        {"a number in such a book that is no formula", "<c r=\"B2\"><v>6</v></c>", "<calcPr fullCalcOnLoad=\"1\"/>",
         false, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder() + "/f.xlsx";
        ASSERT_TRUE(testxlsx::writePackage(
            path, testxlsx::package({{"计算", testxlsx::row(1, {"数量", "金额"}) + "<row r=\"2\"><c r=\"A2\"><v>3</v></c>"
                                                  + c.cell + "</row>",
                                      {}}},
                                    {}, c.workbookTail)));
        const Sheet s = read(path);
        ASSERT_EQ(s.rowCount(), 2);
        EXPECT_EQ(s.isUncomputed(1, 1), c.unknown);
        EXPECT_EQ(s.cell(1, 1), c.value);
        EXPECT_FALSE(s.isUncomputed(1, 0));
    }

    // .xls: a formula whose result is left an empty text; a row holding
    // nothing else is still a row of the sheet
    testxls::XlsWriter w;
    const Sheet s = read(save("f.xls", testxls::XlsWriter::compoundFile(w.workbook(
                                           "计算", {{0, 0, QString("数量")}, {0, 1, QString("金额")},
                                                    {1, 0, 3}, {1, 1, testxls::XlsWriter::Uncomputed{}},
                                                    {3, 1, testxls::XlsWriter::Uncomputed{}}}))));
    ASSERT_EQ(s.rowCount(), 3);
    EXPECT_TRUE(s.isUncomputed(1, 1));
    EXPECT_TRUE(s.cell(1, 1).isNull());
    EXPECT_TRUE(s.isUncomputed(2, 1));
    EXPECT_EQ(s.cellName(2, 1), "B4");   // named as the workbook numbers it

    // beside a formula with its result, an empty text is what a formula gave
    const Sheet computed = read(save("g.xls", testxls::XlsWriter::compoundFile(w.workbook(
                                                  "计算", {{0, 0, QString("数量")}, {0, 1, QString("金额")},
                                                           {1, 0, testxls::XlsWriter::Computed{6}},
                                                           {1, 1, testxls::XlsWriter::Uncomputed{}}}))));
    EXPECT_EQ(computed.cell(1, 0), QVariant(6.0));
    EXPECT_FALSE(computed.isUncomputed(1, 1));
    EXPECT_TRUE(computed.cell(1, 1).isNull());
}

// 备注 over two merged cells: the sheet keeps the columns as the file has
// them and the title's area; made one, a note typed under either is read
// under the title, and with both filled the second stays in its own column.
TEST_F(OfficeFormulas, ATitleOverMergedCellsKeepsItsAreaAndFoldsOnRequest)
{
    const QVector<QVector<QVariant>> rows = {
        {"进货单"},
        {"商品编号", "数量", "备注"},
        {"G1", 2, "甲"},
        {"G2", 3, QVariant(), "乙"},
        {"G3", 4, "丙", "丁"},
    };
    QString xlsx = folder() + "/m.xlsx";
    ASSERT_TRUE(testxlsx::writePackage(
        xlsx, testxlsx::package({{"Sheet1", testxlsx::rows(rows),
                                  "<mergeCells count=\"2\"><mergeCell ref=\"A1:D1\"/><mergeCell ref=\"C2:D2\"/></mergeCells>"}})));
    testxls::XlsWriter w;
    w.merged = {{0, 0, 0, 3}, {1, 1, 2, 3}};
    QVector<testxls::XlsWriter::Cell> cells;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            if (v.typeId() == QMetaType::QString)
                cells.push_back({r, c, v.toString()});
            else if (!v.isNull())
                cells.push_back({r, c, v.toInt()});
        }
    const QString xls = save("m.xls", testxls::XlsWriter::compoundFile(w.workbook("Sheet1", cells)));
    for (const QString& path : {xlsx, xls}) {
        SCOPED_TRACE(path.toStdString());
        Sheet s = read(path, {"商品编号", "数量", "备注"});
        ASSERT_EQ(s.rowCount(), 4);
        EXPECT_EQ(s.titles(), QStringList({"商品编号", "数量", "备注", "F4"}));
        const int note = s.column("备注");
        EXPECT_EQ(s.text(2, note), "");
        EXPECT_EQ(s.text(2, 3), "乙");
        EXPECT_TRUE(s.holds(2, 3));
        EXPECT_FALSE(s.holds(2, note));
        const QVector<Sheet::Area> titles = s.mergedTitles();
        ASSERT_EQ(titles.size(), 1);   // the caption's area above the titles is none
        EXPECT_EQ(std::make_pair(titles[0].left, titles[0].right), std::make_pair(note, 3));
        s.foldColumns(titles[0]);
        EXPECT_EQ(s.text(1, note), "甲");
        EXPECT_EQ(s.text(2, note), "乙");
        EXPECT_EQ(s.text(3, note), "丙");
        EXPECT_EQ(s.text(3, 3), "丁");
        EXPECT_EQ(s.cellName(2, note), "C4");
        EXPECT_EQ(s.columnName(3), "D");
    }

    // an area that starts left of the cells with values
    const QString left = folder() + "/left.xlsx";
    ASSERT_TRUE(testxlsx::writePackage(
        left, testxlsx::package({{"Sheet1", testxlsx::rows({{QVariant(), "商品编号", "数量"}, {QVariant(), "G1", 2}}),
                                  "<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"}})));
    const Sheet s = read(left, {"商品编号", "数量"});
    EXPECT_EQ(s.titles(), QStringList({"商品编号", "数量"}));
    EXPECT_EQ(s.text(1, 0), "G1");
    EXPECT_EQ(s.cellName(1, 0), "B2");
}

}  // namespace
