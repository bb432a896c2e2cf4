/*
 * Checks how amounts, quantities and totals are shown, from the bare format strings to the text in
 * an edit, a grid cell and a grid footer. The setters work from shared settings (amountDecimals,
 * qtyDecimals and sysParams), so a test changes a setting first and then calls the setter. The
 * fixtures give these settings known values and reset them afterwards; the grid fixture adds a
 * two-row table in memory whose sums are easy to follow. The last test goes the other way, from
 * typed text to a number.
 */
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <gtest/gtest.h>

namespace {

// Each format has a positive and a negative part, split by a semicolon. Decimals outside 0 to 4
// give an empty text, which the setters below take as "leave the format alone". Quantities with no
// decimals use "#" without a 0, so a zero shows as blank.
TEST(Formats, TextsForZeroToFourDecimalsAndTheCurrencySymbol)
{
    const struct {
        int d;
        const char* money;
        const char* moneyPlain;
        const char* qty;
        const char* summary;
    } cases[] = {
        {0, "￥,0;-￥,0", "#,0;-#,0", "#;-#", "#,0;-#,0"},
        {1, "￥,0.0;-￥,0.0", "#,0.0;-#,0.0", "#0.0;-#0.0", "#,0.0;-#,0.0"},
        {2, "￥,0.00;-￥,0.00", "#,0.00;-#,0.00", "#0.00;-#0.00", "#,0.00;-#,0.00"},
        {3, "￥,0.000;-￥,0.000", "#,0.000;-#,0.000", "#0.000;-#0.000", "#,0.000;-#,0.000"},
        {4, "￥,0.0000;-￥,0.0000", "#,0.0000;-#,0.0000", "#0.0000;-#0.0000", "#,0.0000;-#,0.0000"},
        {7, "", "", "", ""},
        {-1, "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(moneyFormat(c.d, "￥"), QString::fromUtf8(c.money)) << c.d;
        EXPECT_EQ(moneyFormat(c.d, ""), QString::fromUtf8(c.moneyPlain)) << c.d;
        EXPECT_EQ(qtyFormat(c.d), QString::fromUtf8(c.qty)) << c.d;
        EXPECT_EQ(summaryFormat(c.d), QString::fromUtf8(c.summary)) << c.d;
    }
    // The symbol may be longer than one character; it is repeated in the negative part, after the
    // minus sign.
    EXPECT_EQ(moneyFormat(2, "US$"), "US$,0.00;-US$,0.00");
}

class FormatSetters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before the settings are made, so that nothing from an earlier test remains beneath
        // them.
        resetLoginState();
        amountDecimals = 2;
        qtyDecimals = 2;
        sysParams.cs_hbfh = "￥";
        // A text, and separate from amountDecimals: it sets the decimals of the table view's
        // amount totals.
        sysParams.cs_jews = "2";
    }
    void TearDown() override { resetLoginState(); }
};

TEST_F(FormatSetters, MoneyEditShowsSymbolAndSeparators)
{
    CurrencyEdit edit;
    setMoneyEdit(&edit);
    EXPECT_EQ(edit.editMaxLength(), 15);
    edit.setValue(1234.5);
    EXPECT_EQ(edit.text(), "￥1,234.50");
    edit.setValue(-1234.5);
    EXPECT_EQ(edit.text(), "-￥1,234.50");
    // a long amount is shown whole although more than 15 characters
    edit.setValue(123456789012.34);
    // 19 characters: the symbol, 15 for digits and separators, 3 for the fraction. The limit of 15
    // does not cut a value that is set by code.
    EXPECT_EQ(edit.text(), "￥123,456,789,012.34");

    sysParams.cs_hbfh = "";
    setMoneyEdit(&edit);
    EXPECT_EQ(edit.displayFormat(), "#,0.00;-#,0.00");
}

TEST_F(FormatSetters, QtyEditOutsideTheRangeKeepsItsFormat)
{
    CurrencyEdit edit;
    qtyDecimals = 3;
    setQtyEdit(&edit);
    edit.setValue(-0.5);
    EXPECT_EQ(edit.text(), "-0.500");
    qtyDecimals = 7;
    setQtyEdit(&edit);
    // The 7 reaches decimalPlaces, but qtyFormat(7) is empty, so the display format stays as the
    // call with 3 decimals left it.
    EXPECT_EQ(edit.decimalPlaces(), 7);
    EXPECT_EQ(edit.editMaxLength(), 20);
    EXPECT_EQ(edit.displayFormat(), "#0.000;-#0.000");
}

// A quantity for a label reads as the quantity columns show it; none is a
// nought, also where the columns leave it blank.
TEST_F(FormatSetters, QuantityLabelsReadAsTheColumnsAndShowNone)
{
    const struct {
        int d;
        double value;
        const char* shown;
    } cases[] = {{2, 10, "10.00"}, {2, -3.5, "-3.50"}, {2, 0, "0.00"}, {0, 7, "7"}, {0, 0, "0"}, {7, 1.25, "1.25"}};
    // The case with 7 decimals has no format to use, and 1.25 must still read "1.25" instead of an
    // empty label.
    for (const auto& c : cases) {
        qtyDecimals = c.d;
        EXPECT_EQ(qtyText(c.value), QString::fromUtf8(c.shown)) << c.d << " " << c.value;
    }
}

class GridFormats : public FormatSetters {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so it must be called here or the decimals and the
        // symbol would not be set.
        FormatSetters::SetUp();
        conn.open(":memory:");
        conn.exec("create table t ([id] counter, je money, sl money, constraint p primary key ([id]))");
        // The two rows add up to 1234.5 for je and 3.5 for sl; the halves make rounding visible in
        // the footers.
        conn.exec("insert into t (je,sl) values (1000,1.5)");
        conn.exec("insert into t (je,sl) values (234.5,2)");
        ds.setSql("select * from t");
        ds.open();
        grid.addColumn("金额", "je");
        grid.addColumn("数量", "sl");
        grid.setDataset(&ds);
    }
    // The order matters: ds points to conn and grid to ds, and members are destroyed in reverse,
    // so each goes before what it points to.
    db::Connection conn;
    db::Dataset ds{&conn};
    DataGrid grid;
};

TEST_F(GridFormats, TableViewTotalsUseTheirOwnDecimalsBandedOnesTheMoneyDecimals)
{
    // Differs from amountDecimals (2) to show which one is used: the same sum 1234.5 reads "1,235"
    // in the table view and "1,234.50" in the banded one.
    sysParams.cs_jews = "0";
    setMoneyColumn(&grid, "je");
    setAmountSummary(&grid, "je");
    EXPECT_EQ(grid.cellText(1, "je"), "￥234.50");
    EXPECT_EQ(grid.footerText("je"), "1,235");
    setAmountSummaryBanded(&grid, "je");
    EXPECT_EQ(grid.footerText("je"), "1,234.50");

    qtyDecimals = 0;
    setQtyColumnBanded(&grid, "sl");
    setQtySummaryBanded(&grid, "sl");
    // Halves round away from zero: 1.5 reads 2, and the sum 3.5 reads 4.
    EXPECT_EQ(grid.cellText(0, "sl"), "2");
    EXPECT_EQ(grid.footerText("sl"), "4");
}

TEST_F(GridFormats, DecimalsOutsideTheRangeLeaveTheColumnAsItWas)
{
    setQtyColumn(&grid, "sl");
    qtyDecimals = 7;
    setQtyColumn(&grid, "sl");
    // No summary was set on this column before, so with 7 decimals the footer stays empty, while
    // the column keeps its format for 2.
    setQtySummary(&grid, "sl");
    EXPECT_EQ(grid.column(grid.columnIndex("sl")).displayFormat, "#0.00;-#0.00");
    EXPECT_EQ(grid.footerText("sl"), "");
}

// Figures below one keep their leading zero in every column and footer,
// negative ones too, with or without thousands separators (the footers
// of quantities have them, as those of amounts do).
TEST_F(GridFormats, NegativeFiguresBelowOneKeepTheirLeadingZero)
{
    conn.exec("update t set je=-0.5,sl=-0.26 where id=1");
    conn.exec("update t set je=-1234.5,sl=-1234.5 where id=2");
    // Opened again so that the grid shows the updated rows. The sums are now -1235 for je and
    // -1234.76 for sl.
    ds.open();
    struct Case {
        int d;
        // The plain names are for the first row, those with Big for the second and those with Sum
        // for the footer.
        const char *money, *moneyBig, *moneySum, *qty, *qtyBig, *qtySum;
    };
    const Case cases[] = {
        {0, "-￥1", "-￥1,235", "-1,235", "", "-1235", "-1,235"},   // -0.26 rounds to nothing: no sign
        {1, "-￥0.5", "-￥1,234.5", "-1,235.0", "-0.3", "-1234.5", "-1,234.8"},
        {2, "-￥0.50", "-￥1,234.50", "-1,235.00", "-0.26", "-1234.50", "-1,234.76"},
        {3, "-￥0.500", "-￥1,234.500", "-1,235.000", "-0.260", "-1234.500", "-1,234.760"},
    };
    // The same grid is set up again in each round, so a setter must replace the format of the
    // round before. With 1 decimal, -0.26 reads "-0.3" and the sum -1234.76 reads "-1,234.8".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        amountDecimals = c.d;
        qtyDecimals = c.d;
        setMoneyColumn(&grid, "je");
        setAmountSummaryBanded(&grid, "je");
        setQtyColumn(&grid, "sl");
        setQtySummary(&grid, "sl");
        EXPECT_EQ(grid.cellText(0, "je"), QString::fromUtf8(c.money));
        EXPECT_EQ(grid.cellText(1, "je"), QString::fromUtf8(c.moneyBig));
        EXPECT_EQ(grid.footerText("je"), QString::fromUtf8(c.moneySum));
        EXPECT_EQ(grid.cellText(0, "sl"), QString::fromUtf8(c.qty));
        EXPECT_EQ(grid.cellText(1, "sl"), QString::fromUtf8(c.qtyBig));
        EXPECT_EQ(grid.footerText("sl"), QString::fromUtf8(c.qtySum));
        CurrencyEdit edit;
        setQtyEdit(&edit);
        edit.setValue(-0.26);
        // The edit must show the same text as the grid cell, down to the blank for -0.26 with no
        // decimals.
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.qty));
    }
}

// A grid cell takes the number reader's numbers: full-width digits, not
// what the book cannot hold.
TEST(Formats, TypedCellNumbersAreReadByTheOneReader)
{
    EXPECT_TRUE(isTypedNumber(QStringLiteral("１２")));
    // An empty text passes as a number, so a cell may be left blank.
    EXPECT_TRUE(isTypedNumber(QString()));
    EXPECT_DOUBLE_EQ(parseTypedNumber(QStringLiteral("－１．５")), -1.5);
    // 1e308 fits a double and is refused all the same. The check and the parser must agree: what
    // isTypedNumber refuses makes parseTypedNumber throw.
    for (const char* bad : {"1e308", "inf", "nan", "abc"}) {
        EXPECT_FALSE(isTypedNumber(bad)) << bad;
        EXPECT_THROW(parseTypedNumber(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
