/*
 * Checks the moving average that the stock ledger keeps per goods and warehouse, and the rounding
 * it rests on. Rows go into jxc_goodslist with their running columns at zero; recalcStockFrom then
 * fills in stock, average cost and value from the given row onward and carries the average to the
 * stock row in jxc_kcsp. The tests read both tables back. The last tests cover the rounding
 * function alone, including input that is no number.
 */
#include "core/bookvalues.h"
#include "core/rounding.h"
#include "core/stockledger.h"
#include "engine_support.h"

#include <cmath>
#include <limits>

namespace {

struct Move {
    const char* flag;
    const char* date;
    const char* warehouse;
    // The sign depends on the flag: a sale (xs) is stored positive and the walk subtracts it,
    // while returns (ct), losses (bs) and the source side of a transfer (db) are stored negative
    // and are added. A sale of 5 from 20 leaves 15; a ct row of -2 then leaves 13.
    double qty;      // signed as the ledger stores it
    double amount;   // signed
    double price;
    // expected running state after the row
    double q, c, a;
};

struct AverageCase {
    const char* name;
    QList<Move> moves;
};

class MovingAverage : public EngineFixture, public ::testing::WithParamInterface<AverageCase> {};

// Writes the raw movement only; q, c and a are expectations and are never stored. The running
// columns start at 0, so the figures read back must come from the walk.
qint64 insertRow(const Move& m)
{
    accountDb().exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_dj,gl_kc,gl_pjjj,gl_kczje) "
                                    "values ('%1','D','%2','G001','%3',%4,%5,%6,0,0,0)")
                         .arg(QLatin1String(m.flag), QLatin1String(m.date), QLatin1String(m.warehouse),
                              sqlnum::sql(m.qty), sqlnum::sql(m.amount), sqlnum::sql(m.price)));
    return accountDb().lastInsertId();
}

TEST_P(MovingAverage, RunningStockCostAndValue)
{
    // Both warehouses get a stock row before any movement, since the cases post to either one and
    // the walk updates the cost there.
    for (const char* ck : {"100001", "100002"})
        accountDb().exec(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','%1',0,0,0)")
                             .arg(QLatin1String(ck)));
    int step = 0;
    for (const Move& m : GetParam().moves) {
        ++step;
        const qint64 id = insertRow(m);
        // Recalculated after each insert, as in daily posting, so each row builds on the stored
        // state of the one before. The "0" keeps the row in the walk; "1" would leave it out.
        recalcStockFrom(QString::number(id), "0");
        const db::Result r = accountDb().query(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where id=%1").arg(id));
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_DOUBLE_EQ(r.rows[0][0].toDouble(), m.q) << "row " << step;
        // The new average is the old value plus the row's amount, over the new stock: (165 - 24) /
        // 13 = 10.846, kept as 10.85. Sales, losses and the source side of a transfer keep the
        // average. When stock comes to exactly zero there is nothing to divide by, and the row's
        // own price is taken, 9 in the case that rises from -5.
        EXPECT_DOUBLE_EQ(r.rows[0][1].toDouble(), m.c) << "row " << step;
        // The value is stock times the rounded average, not the sum of amounts: 123.45 for 10
        // gives 12.35 and so 123.5. That rounded value is what the next row starts from, so the
        // order of rounding shows in later figures.
        EXPECT_DOUBLE_EQ(r.rows[0][2].toDouble(), m.a) << "row " << step;
    }
}

// Figures worked by hand with money and quantity decimals 2.
INSTANTIATE_TEST_SUITE_P(
    Ledger, MovingAverage,
    ::testing::Values(
        AverageCase{"WorkedExample",
                    {{"cj", "2026-03-01", "100001", 10, 100, 10, 10, 10, 100},
                     {"cj", "2026-03-02", "100001", 10, 120, 12, 20, 11, 220},
                     {"xs", "2026-03-03", "100001", 5, 75, 15, 15, 11, 165},
                     {"ct", "2026-03-04", "100001", -2, -24, 12, 13, 10.85, 141.05}}},
        AverageCase{"FirstReceiptRoundsAverageThenValue",
                    {{"cj", "2026-03-01", "100001", 10, 123.45, 12.345, 10, 12.35, 123.5}}},
        AverageCase{"IntegerInputsGiveFractionalAverages",
                    {{"cj", "2026-03-01", "100001", 3, 10, 3.33, 3, 3.33, 9.99},
                     {"cj", "2026-03-02", "100001", 3, 10, 3.33, 6, 3.33, 19.98},
                     {"cj", "2026-03-03", "100001", 1, 7, 7, 7, 3.85, 26.95}}},
        AverageCase{"NegativeStockThenReceipt",
                    {{"cj", "2026-03-01", "100001", 2, 20, 10, 2, 10, 20},
                     {"xs", "2026-03-02", "100001", 5, 60, 12, -3, 10, -30},
                     {"cj", "2026-03-03", "100001", 5, 40, 8, 2, 5, 10}}},
        AverageCase{"ReceiptBringsNegativeStockToZeroTakesItsPrice",
                    {{"cj", "2026-03-01", "100001", 1, 10, 10, 1, 10, 10},
                     {"xs", "2026-03-02", "100001", 6, 60, 10, -5, 10, -50},
                     {"cj", "2026-03-03", "100001", 5, 45, 9, 0, 9, 0}}},
        AverageCase{"ReturnToZeroStock",
                    {{"cj", "2026-03-01", "100001", 5, 52, 10.4, 5, 10.4, 52},
                     {"ct", "2026-03-02", "100001", -5, -50, 10, 0, 10, 0}}},
        AverageCase{"LossAndSourceTransferKeepAverageDestinationReaverages",
                    {{"cj", "2026-03-01", "100001", 10, 100, 10, 10, 10, 100},
                     {"bs", "2026-03-02", "100001", -2, -20, 10, 8, 10, 80},
                     {"db", "2026-03-03", "100001", -3, -36, 12, 5, 10, 50},
                     {"cj", "2026-03-03", "100002", 1, 9, 9, 1, 9, 9},
                     {"db", "2026-03-03", "100002", 3, 36, 12, 4, 11.25, 45}}},
        AverageCase{"WarehousesRunSeparately",
                    {{"cj", "2026-03-01", "100001", 4, 40, 10, 4, 10, 40},
                     {"cj", "2026-03-01", "100002", 4, 80, 20, 4, 20, 80},
                     {"xs", "2026-03-02", "100002", 1, 30, 30, 3, 20, 60},
                     {"cj", "2026-03-02", "100001", 4, 60, 15, 8, 12.5, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

class LedgerWalk : public EngineFixture {
protected:
    qint64 add(const char* flag, const char* date, double qty, double amount, double price)
    {
        // The three trailing zeros are the expected state, which insertRow ignores; these tests
        // state their expectations themselves.
        return insertRow({flag, date, "100001", qty, amount, price, 0, 0, 0});
    }
    double col(qint64 id, const char* c)
    {
        return num(QStringLiteral("select %1 from jxc_goodslist where id=%2").arg(QLatin1String(c)).arg(id));
    }
};

TEST_F(LedgerWalk, BackDatedRowRewritesEveryLaterRow)
{
    const qint64 a = add("cj", "2026-03-10", 10, 100, 10);
    recalcStockFrom(QString::number(a), "0");
    const qint64 b = add("xs", "2026-03-12", 4, 60, 15);
    recalcStockFrom(QString::number(b), "0");
    const qint64 early = add("cj", "2026-03-05", 10, 200, 20);
    // Only the early row's id is passed, yet both later rows change. Row a now starts from 10
    // worth 200 (gl_sqsl, gl_sqje) and averages (200 + 100) / 20 = 15; the sale after it leaves 16
    // worth 240.
    recalcStockFrom(QString::number(early), "0");
    EXPECT_DOUBLE_EQ(col(early, "gl_pjjj"), 20);
    EXPECT_DOUBLE_EQ(col(a, "gl_kc"), 20);
    EXPECT_DOUBLE_EQ(col(a, "gl_pjjj"), 15);
    EXPECT_DOUBLE_EQ(col(a, "gl_sqsl"), 10);
    EXPECT_DOUBLE_EQ(col(a, "gl_sqje"), 200);
    EXPECT_DOUBLE_EQ(col(b, "gl_kc"), 16);
    EXPECT_DOUBLE_EQ(col(b, "gl_kczje"), 240);
}

TEST_F(LedgerWalk, ExcludingTheOnlyRowLeavesBaseAverageAsStockCost)
{
    exec("update jxc_goods set g_pjjj=7.5 where g_sn='G001'");
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','100001',10,10,0)");
    const qint64 a = add("cj", "2026-03-10", 10, 100, 10);
    // With its only row left out, the ledger has no average to give, and the cost falls back to
    // g_pjjj of the goods, 7.5 in place of 10.
    recalcStockFrom(QString::number(a), "1");
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G001'"), 7.5);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 10);   // not the walk's business
}

TEST_F(LedgerWalk, FixedCostSettingLeavesStockCost)
{
    // Under this setting the ledger row still gets its average of 10, but the walk does not carry
    // it to the stock row, whose cost stays 3.
    sysParams.cs_cs009 = "1";
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','100001',0,3,0)");
    const qint64 a = add("cj", "2026-03-10", 10, 100, 10);
    recalcStockFrom(QString::number(a), "0");
    EXPECT_DOUBLE_EQ(col(a, "gl_pjjj"), 10);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G001'"), 3);
}

TEST_F(LedgerWalk, TotalDecimalsRoundTheValue)
{
    // Together these settings round the value to whole money. The average keeps its two decimals,
    // so the value is 3 x 3.33 = 9.99, stored as 10.
    sysParams.cs_zjews = "1";
    sysParams.cs_jews = "0";
    const qint64 a = add("cj", "2026-03-10", 3, 10, 3.33);
    recalcStockFrom(QString::number(a), "0");
    EXPECT_DOUBLE_EQ(col(a, "gl_pjjj"), 3.33);
    EXPECT_DOUBLE_EQ(col(a, "gl_kczje"), 10);   // 9.99 to whole money
}

TEST(Rounding, AddsOneBillionthThenRoundsHalfAwayFromZero)
{
    struct C { double v; int n; double r; };
    // The added billionth lifts halves that binary stores slightly low: 2.675 is held just under
    // the half and still gives 2.68. It also moves negative halves toward zero, so -2.5 becomes
    // -2.499999999 and rounds to -2, while 2.5 gives 3. It is too small to turn 0.0000000001 into
    // a cent.
    for (const C& c : {C{2.675, 2, 2.68}, C{12.345, 2, 12.35}, C{1.005, 2, 1.01}, C{-2.5, 0, -2}, C{2.5, 0, 3},
                       C{-1.235, 2, -1.23}, C{141.0 / 13, 2, 10.85}, C{12.5, 0, 13}, C{0.0000000001, 2, 0}})
        EXPECT_DOUBLE_EQ(roundTo(c.v, c.n), c.r) << c.v << " to " << c.n;
}

// What is no number stays one, so the book's checks refuse it instead of
// keeping a 0 nobody typed.
TEST(Rounding, NoNumberIsNeverRoundedToZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    // NaN is unequal even to itself, so it needs isnan, whereas infinities can be compared
    // directly, sign included.
    EXPECT_TRUE(std::isnan(roundTo(std::nan(""), 2)));
    EXPECT_EQ(roundTo(inf, 2), inf);
    EXPECT_EQ(roundTo(-inf, 0), -inf);
    // a product that is no number (infinity times nothing) is refused, not kept as 0
    EXPECT_EQ(bookvalues::figureRefusal("金额", lineAmount(inf, 0)), "金额不是有效的数字！");
}

}  // namespace
