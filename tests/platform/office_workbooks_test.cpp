#include "platform/office/excel.h"

#include <gtest/gtest.h>

// Workbooks made as users make them (tests/data/workbooks, made by
// make_workbooks.py there): what each cell shows, what it holds.
namespace {

using office::Sheet;

QString workbook(const char* name)
{
    return QStringLiteral(JXC_SOURCE_TREE "/tests/data/workbooks/") + QString::fromUtf8(name);
}

Sheet readBook(const char* name, const QStringList& titles = {})
{
    Sheet s;
    QString error;
    EXPECT_TRUE(office::readSheet(workbook(name), titles, &s, &error)) << name << ": " << error.toStdString();
    return s;
}

const QStringList kPurchaseTitles = {"商品编号", "商品名称", "单价", "数量", "备注"};

// Formula cells hold the result the file stores; TRUE and FALSE are bools.
TEST(OfficeWorkbooks, XlsFormulasAndBooleansGiveTheirStoredResults)
{
    const Sheet s = readBook("采购公式.xls", kPurchaseTitles);
    EXPECT_EQ(s.name, "采购明细");
    ASSERT_EQ(s.rowCount(), 4);
    EXPECT_EQ(s.numberText(1, 3), "2.5");    // =C2/5
    EXPECT_EQ(s.numberText(2, 2), "25");     // =C2*2
    EXPECT_EQ(s.numberText(3, 2), "26");     // =C3+1
    EXPECT_EQ(s.cell(3, 3).typeId(), QMetaType::Bool);
    EXPECT_TRUE(s.cell(3, 3).toBool());      // =D3>1
    EXPECT_FALSE(s.cell(3, 4).toBool());     // =1=2
    EXPECT_EQ(s.text(2, 4), "TRUE");
    EXPECT_EQ(s.numberText(2, 4), "1");
}

// A shared-string table longer than one record goes on in the next ones,
// strings split across them included.
TEST(OfficeWorkbooks, LongXlsStringTablesReadWhole)
{
    const Sheet s = readBook("长表.xls");
    ASSERT_EQ(s.rowCount(), 501);
    for (int i = 1; i <= 500; ++i) {
        ASSERT_EQ(s.text(i, 0), QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_EQ(s.text(i, 1), i % 2 ? QStringLiteral("商品名称第%1号").arg(i) : QStringLiteral("Goods name %1").arg(i));
    }
}

// Text columns take what the cell shows, number columns its value; dates
// count from the book's own epoch.
TEST(OfficeWorkbooks, NumberFormatsAndDatesShowAsInTheSpreadsheet)
{
    struct Case {
        const char* file;
        const char* money;       // C2 as shown
        const char* value;       // and as a value
        const char* dateTime;    // E3 as shown
    } cases[] = {
        {"采购公式.xls", "￥12.50", "12.5", nullptr},
        {"格式与日期.xlsx", "￥1,234.50", "1234.5", "2024-03-05 14:30:00"},
        {"日期1904.xlsx", "￥1,234.50", "1234.5", "2024-03-05 14:30:00"},
        {"日期单元.xlsx", "￥1,234.50", "1234.5", "2024-03-05 14:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Sheet s = readBook(c.file, kPurchaseTitles);
        ASSERT_GE(s.rowCount(), 3);
        EXPECT_EQ(s.text(1, 0), "00012");
        EXPECT_EQ(s.numberText(1, 0), "12");
        EXPECT_EQ(s.text(1, 2), c.money);
        EXPECT_EQ(s.numberText(1, 2), c.value);
        EXPECT_EQ(s.text(1, 4), "2024-03-05");
        if (c.dateTime) {
            EXPECT_EQ(s.text(2, 2), "24.00");
            EXPECT_EQ(s.numberText(2, 2), "24");
            EXPECT_EQ(s.text(2, 4), c.dateTime);
        }
    }
}

// The titles may sit under a caption, on a later sheet, behind a hidden
// one, with spaces around them; rows of nothing are no records.
TEST(OfficeWorkbooks, TitleRowAndSheetAreFoundAndEmptyRowsLeftOut)
{
    struct Case {
        const char* file;
        QStringList expected;
        const char* sheet;
        QStringList titles;
        QStringList firstColumn;   // of the data rows
    } cases[] = {
        {"说明与隐藏.xls", kPurchaseTitles, "数据", kPurchaseTitles, {"G1", "G2"}},
        {"标题行.xlsx", {"商品编号", "商品名称", "单位"}, "商品资料",
         {"商品编号", "商品名称", "单位", "规格型号", "期初库存", "预设进价"}, {"T1", "T2"}},
        {"客户标题行.xlsx", {"客户名称", "联系人", "期初应收"}, "客户", {"客户名称", "联系人", "期初应收", "备注"},
         {"标题客户", "第二客户"}},
        {"末行空格.xlsx", kPurchaseTitles, "Sheet", kPurchaseTitles, {"G1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Sheet s = readBook(c.file, c.expected);
        EXPECT_EQ(s.name, c.sheet);
        EXPECT_EQ(s.titles(), c.titles);
        QStringList first;
        for (int r = 1; r < s.rowCount(); ++r)
            first << s.text(r, 0);
        EXPECT_EQ(first, c.firstColumn);
    }
    // The 1904 book's date, on the sheet found behind the others.
    EXPECT_EQ(readBook("说明与隐藏.xls", kPurchaseTitles).text(1, 4), "2024-03-05");
    // Without expected titles: the first visible sheet from its first row.
    EXPECT_EQ(readBook("客户标题行.xlsx").name, "说明");
}

}  // namespace
