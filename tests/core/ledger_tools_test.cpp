// The stock maintenance tools: recalculation of the running balances from a
// date, the average-cost edit and the outbound re-pricing.
#include "core/datamodule.h"
#include "core/ledgertools.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "support/accountfixture.h"
#include "support/workstation.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

class LedgerTools : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        amountDecimals = 2;
        qtyDecimals = 2;
        exec("insert into jxc_ckxx (ck_sn,ck_name) values ('100002','二号仓库')");
        for (const char* g : {"A1", "B1"})
            exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj,g_cbj) values ('%1','商品%1',0,5,5)")
                     .arg(QLatin1String(g)));
    }
    static void exec(const QString& sql) { accountDb().exec(sql); }
    static QString scalar(const QString& sql) { return getScalar(sql); }
    static double num(const QString& sql) { return getScalar(sql).toDouble(); }

    // A ledger row as a posting would leave it; the running columns are
    // whatever an older run left (here: nonsense) unless given.
    static qint64 row(const char* flag, const char* date, const char* goods, const char* wh, double qty, double price,
                      const char* number = "", double kc = -99, double pjjj = -99, double kczje = -99)
    {
        accountDb().exec("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_dj,gl_zje,gl_djh,gl_kc,gl_pjjj,"
                         "gl_kczje,gl_sqsl,gl_sqje,ghs_name) values (:f,:d,:g,:w,:s,:p,:z,:n,:kc,:pj,:kz,-99,-99,'')",
                         db::Params::of({{"f", flag}, {"d", date}, {"g", goods}, {"w", wh}, {"s", qty}, {"p", price},
                                         {"z", qty * price}, {"n", number}, {"kc", kc}, {"pj", pjjj}, {"kz", kczje}}));
        return accountDb().lastInsertId();
    }
    static void stock(const char* goods, const char* wh, double qty, double cost = 0, double sold = 0)
    {
        accountDb().exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values (:g,:w,:q,:c,:x)",
                         db::Params::of({{"g", goods}, {"w", wh}, {"q", qty}, {"c", cost}, {"x", sold}}));
    }
    // The first row's values as the grids show them, joined by "/".
    static QString cells(const QString& sql)
    {
        const auto rows = accountDb().query(sql).rows;
        QStringList out;
        if (!rows.isEmpty())
            for (const QVariant& v : rows.first())
                out << db::valueText(v);
        return out.join('/');
    }
    static QString running(qint64 id)
    {
        return cells(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where id=%1").arg(id));
    }
    // Every column of the tables the tools may write, for "nothing changed".
    static QString snapshot()
    {
        QStringList out;
        for (const char* t : {"jxc_goodslist", "jxc_kcsp", "jxc_goods"}) {
            for (const auto& r : accountDb().query(QStringLiteral("select * from %1 order by id").arg(t)).rows) {
                QStringList cells;
                for (const QVariant& v : r)
                    cells << db::valueText(v);
                out << cells.join('|');
            }
        }
        return out.join('\n');
    }
};

TEST_F(LedgerTools, RecalculationFollowsTheWorkedExample)
{
    row("qc", "2026-01-05", "A1", "100001", 10, 10, "", 10, 10, 100);
    const qint64 cj = row("cj", "2026-02-01", "A1", "100001", 10, 12);
    const qint64 xs = row("xs", "2026-02-02", "A1", "100001", 5, 30);
    const qint64 ct = row("ct", "2026-02-03", "A1", "100001", -5, 12);
    stock("A1", "100001", 10, 1);
    const auto r = ledgertools::recalcLedger("2026-02-01", "-1");
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(running(cj), "20/11/220");
    EXPECT_EQ(cells(QStringLiteral("select gl_sqsl,gl_sqje from jxc_goodslist where id=%1").arg(cj)), "10/100");
    EXPECT_EQ(running(xs), "15/11/165");
    EXPECT_EQ(running(ct), "10/11.25/112.5");
    EXPECT_EQ(scalar("select kc_cbj from jxc_kcsp where g_sn='A1'"), "11.25");
    EXPECT_EQ(cells("select g_pjjj,g_kc from jxc_goods where g_sn='A1'"), "11.25/10");
    // a second run from the same date writes the same figures
    ledgertools::recalcLedger("2026-02-01", "-1");
    EXPECT_EQ(running(ct), "10/11.25/112.5");
}

// One movement after a stored balance: where quantity, average and value end.
TEST_F(LedgerTools, RecalculationKindRules)
{
    struct Case {
        const char* what;
        double baseQty, baseCost;
        const char* flag;
        double qty, price;
        const char* expected;   // gl_kc/gl_pjjj/gl_kczje of the row
    } cases[] = {
        {"receipt from -5 to 0 takes its price", -5, 10, "cj", 5, 12, "0/12/0"},
        {"sale to exactly 0 keeps the average", 5, 10, "xs", 5, 30, "0/10/0"},
        {"opening row to 0 keeps the average", 5, 10, "qc", -5, 12, "0/10/0"},
        {"loss changes the quantity, not the average", 5, 10, "bs", -2, 99, "3/10/30"},
        {"overflow changes the quantity, not the average", 5, 10, "by", 5, 20, "10/10/100"},
        {"transfer in averages at its price", 5, 10, "db", 5, 20, "10/15/150"},
        {"transfer out only lowers the quantity", 5, 10, "db", -2, 20, "3/10/30"},
        {"customer return adds back", 5, 10, "xt", -2, 30, "7/10/70"},
        {"stocktake gain averages", 5, 10, "pd", 5, 12, "10/11/110"},
        {"unknown kind moves nothing", 5, 10, "zz", 5, 12, "5/10/50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from jxc_goodslist");
        exec("delete from jxc_kcsp");
        row("qc", "2026-01-05", "A1", "100001", c.baseQty, c.baseCost, "", c.baseQty, c.baseCost, c.baseQty * c.baseCost);
        const qint64 id = row(c.flag, "2026-02-01", "A1", "100001", c.qty, c.price);
        stock("A1", "100001", 0);
        ledgertools::recalcLedger("2026-02-01", "-1");
        EXPECT_EQ(running(id), c.expected);
    }
    // no row before the date and none bringing stock in: nothing in stock
    // at the goods' cost price, not at its average (a run rewrites that)
    exec("delete from jxc_goodslist");
    exec("update jxc_goods set g_pjjj=77 where g_sn='A1'");
    const qint64 id = row("xs", "2026-02-01", "A1", "100001", 2, 30);
    ledgertools::recalcLedger("2026-02-01", "-1");
    EXPECT_EQ(running(id), "-2/5/-10");
}

// A goods and warehouse without a row before the date start from their own
// rows, else from the goods' in other warehouses, never from what a run
// wrote: a second and a third run over the unchanged ledger, from the whole
// ledger or from a date, give the same rows, and every average, the goods'
// too, stays between the prices paid.
TEST_F(LedgerTools, RecalculationRunAgainGivesTheSameRows)
{
    struct Row {
        const char* flag;
        const char* date;
        const char* goods;
        const char* warehouse;
        double qty, price;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        double lowest, highest;   // the prices paid
    } cases[] = {
        {"a first row going out from no stock, receipts, a stocktake and a sale",
         {{"xs", "2026-02-01", "A1", "100001", 4, 30},
          {"cj", "2026-02-02", "A1", "100001", 5, 10},
          {"cj", "2026-02-03", "A1", "100001", 3, 11},
          {"pd", "2026-02-20", "A1", "100001", 2, 10.5},
          {"xs", "2026-02-21", "A1", "100001", 1, 30}},
         10, 11},
        {"stock crossing zero both ways",
         {{"cj", "2026-02-01", "A1", "100001", 5, 10},
          {"xs", "2026-02-02", "A1", "100001", 8, 30},
          {"cj", "2026-02-10", "A1", "100001", 6, 12},
          {"xs", "2026-02-11", "A1", "100001", 7, 30},
          {"ct", "2026-02-18", "A1", "100001", -1, 12},
          {"cj", "2026-02-19", "A1", "100001", 9, 11}},
         10, 12},
        {"a stocktake after a loss and a transfer out",
         {{"cj", "2026-02-01", "A1", "100001", 4, 9},
          {"bs", "2026-02-02", "A1", "100001", -1, 9},
          {"db", "2026-02-03", "A1", "100001", -5, 9},
          {"pd", "2026-02-16", "A1", "100001", 3, 9.5}},
         9, 9.5},
        {"several warehouses, each starting with a sale",
         {{"xs", "2026-02-01", "A1", "100001", 2, 30},
          {"xs", "2026-02-01", "A1", "100002", 3, 30},
          {"db", "2026-02-05", "A1", "100002", 6, 14},
          {"cj", "2026-02-06", "A1", "100001", 7, 12},
          {"xs", "2026-02-17", "B1", "100002", 1, 30},
          {"cj", "2026-02-18", "B1", "100002", 4, 13},
          {"lt", "2026-02-19", "A1", "100001", -1, 12}},
         12, 14},
        // the goods bought in one warehouse only: the other starts at what
        // it cost there, not at the goods' card
        {"a warehouse that only sells a goods bought in another",
         {{"cj", "2026-02-01", "A1", "100001", 10, 10},
          {"xs", "2026-02-05", "A1", "100002", 4, 30},
          {"xs", "2026-02-20", "A1", "100002", 1, 30}},
         10, 10},
        {"a warehouse whose first row is a customer return, bought in another",
         {{"cj", "2026-02-01", "A1", "100001", 10, 10},
          {"xt", "2026-02-03", "A1", "100002", -2, 30},
          {"xs", "2026-02-16", "A1", "100002", 3, 30}},
         10, 10},
        {"a warehouse whose first row is a purchase return, bought in another",
         {{"ct", "2026-02-02", "A1", "100002", -1, 11},
          {"cj", "2026-02-03", "A1", "100001", 6, 11},
          {"cj", "2026-02-16", "A1", "100001", 6, 11}},
         11, 11},
        {"a warehouse first selling after the date, the goods bought before it elsewhere",
         {{"cj", "2026-01-20", "A1", "100001", 8, 12},
          {"xs", "2026-02-18", "A1", "100002", 2, 30},
          {"cj", "2026-02-19", "A1", "100001", 2, 13}},
         12, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from jxc_goodslist");
        exec("delete from jxc_kcsp");
        exec("update jxc_goods set g_pjjj=5,g_cbj=5,g_kc=0");
        for (const Row& r : c.rows) {
            row(r.flag, r.date, r.goods, r.warehouse, r.qty, r.price);
            if (num(QStringLiteral("select count(*) from jxc_kcsp where g_sn='%1' and ck_sn='%2'")
                        .arg(QLatin1String(r.goods), QLatin1String(r.warehouse))) == 0)
                stock(r.goods, r.warehouse, 1);
        }
        // the whole ledger first: the rows before a later date then hold
        // its figures
        for (const char* from : {"2026-01-01", "2026-02-01", "2026-02-15"}) {
            SCOPED_TRACE(from);
            ledgertools::recalcLedger(from, "-1");
            const QString first = snapshot();
            for (int run = 0; run < 2; ++run) {
                ledgertools::recalcLedger(from, "-1");
                EXPECT_EQ(snapshot().toStdString(), first.toStdString());
            }
            for (const auto& r : accountDb().query("select gl_pjjj from jxc_goodslist union all select kc_cbj "
                                                   "from jxc_kcsp union all select g_pjjj from jxc_goods where g_sn "
                                                   "in (select g_sn from jxc_kcsp)").rows) {
                EXPECT_GE(r[0].toDouble(), c.lowest);
                EXPECT_LE(r[0].toDouble(), c.highest);
            }
        }
    }
}

// After a run the ledger agrees with an independent walk of each goods and
// warehouse: every row's quantity is the one before moved by the row, its
// previous balance is the row before's, and its value is quantity × average.
TEST_F(LedgerTools, RecalculatedLedgerAgreesWithAnIndependentWalk)
{
    const char* kinds[] = {"cj", "xs", "ct", "xt", "db", "bs", "by", "pd", "ly", "lt", "sc", "st", "qc"};
    int n = 0;
    for (const char* g : {"A1", "B1"})
        for (const char* w : {"100001", "100002"}) {
            stock(g, w, 0);
            for (int i = 0; i < 40; ++i) {
                const char* k = kinds[(i * 7 + n) % 13];
                const double sign = (QString(k) == "ct" || QString(k) == "xt" || QString(k) == "lt" ||
                                     QString(k) == "st" || QString(k) == "bs" || (QString(k) == "db" && i % 2))
                                        ? -1
                                        : 1;
                const QByteArray date = QStringLiteral("2026-01-%1").arg(1 + i % 28, 2, 10, QChar('0')).toUtf8();
                row(k, date.constData(), g, w, sign * (1 + (i * 3 + n) % 9) + 0.25 * (i % 3), 3 + (i + n) % 11);
            }
            ++n;
        }
    ledgertools::recalcLedger("2026-01-01", "-1");
    for (const char* g : {"A1", "B1"})
        for (const char* w : {"100001", "100002"}) {
            SCOPED_TRACE(std::string(g) + "/" + w);
            double q = 0, v = 0;
            const auto rows = accountDb().query(
                QStringLiteral("select gl_flag,gl_sl,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje from jxc_goodslist "
                               "where g_sn='%1' and ck_sn='%2' order by gl_kdrq,id").arg(g, w)).rows;
            ASSERT_EQ(rows.size(), 40);
            for (const auto& r : rows) {
                const QString f = r[0].toString();
                const double s = r[1].toDouble();
                const bool minus = QStringList{"xs", "xt", "ly", "lt"}.contains(f);
                EXPECT_DOUBLE_EQ(r[5].toDouble(), q);
                EXPECT_DOUBLE_EQ(r[6].toDouble(), v);
                q = std::round((minus ? q - s : q + s) * 1e6) / 1e6;
                EXPECT_NEAR(r[2].toDouble(), q, 1e-9) << f.toStdString();
                EXPECT_GE(r[3].toDouble(), 0);
                EXPECT_NEAR(r[4].toDouble(), q == 0 ? 0 : roundTo(r[3].toDouble() * q, 2), 1e-9);
                v = r[4].toDouble();
            }
            EXPECT_EQ(scalar(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='%1' and ck_sn='%2'").arg(g, w)),
                      db::valueText(rows.last()[3]));
        }
}

// The book compares goods, warehouse and kind codes without case: a stock
// row walks the rows of its goods however they are written, a carry-over row
// in capitals goes, sales in capitals count as sold. The same from a date
// with a stored balance before it.
TEST_F(LedgerTools, RecalculationMatchesCodesWithoutCase)
{
    struct Case {
        const char* what;
        const char* from;
    } cases[] = {
        {"the whole ledger", "2026-01-01"},
        {"from a date after a stored balance", "2026-02-02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from jxc_goodslist");
        exec("delete from jxc_kcsp");
        exec("update jxc_goods set g_pjjj=5,g_kc=0");
        stock("a1", "100001", 8, 1, 0);
        const qint64 r1 = row("CJ", "2026-02-01", "A1", "100001", 10, 10, "", 10, 10, 100);
        const qint64 r2 = row("xs", "2026-02-02", "a1", "100001", 4, 30);
        const qint64 carry = row("QC", "2026-02-02", "A1", "100001", 3, 7);
        exec(QStringLiteral("update jxc_goodslist set ghs_name='库存同步' where id=%1").arg(carry));
        const qint64 r3 = row("Cj", "2026-02-03", "a1", "100001", 2, 16);
        const qint64 r4 = row("XT", "2026-02-04", "A1", "100001", -1, 30);
        row("cj", "2026-02-04", "A1", "100002", 5, 99);   // another warehouse

        ledgertools::recalcLedger(c.from, "-1");

        EXPECT_EQ(running(r1), "10/10/100");
        EXPECT_EQ(running(r2), "6/10/60");
        EXPECT_EQ(running(r3), "8/11.5/92");
        EXPECT_EQ(running(r4), "9/11.5/103.5");
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from jxc_goodslist where id=%1").arg(carry)), "0");
        EXPECT_EQ(cells("select kc_cbj,kc_xssl from jxc_kcsp where g_sn='a1'"), "11.5/3");
        EXPECT_EQ(cells("select g_pjjj,g_kc from jxc_goods where g_sn='A1'"), "11.5/8");
    }
}

// A run over the whole ledger and one from a date after it give the same
// book (the first adds the sold quantities as it walks, the second asks the
// ledger for them); a second run over the whole ledger writes no row.
TEST_F(LedgerTools, WholeLedgerAndDatedRunsAgreeAndARepeatWritesNothing)
{
    const char* kinds[] = {"cj", "xs", "XS", "ct", "xt", "db", "pd", "ly", "bs", "qc"};
    int n = 0;
    for (const char* g : {"A1", "B1"})
        for (const char* w : {"100001", "100002"}) {
            stock(g, w, 1, 0, 0);
            // a first receipt: the walk does not depend on the goods' average
            row("cj", "2026-02-28", g, w, 5, 3);
            for (int i = 0; i < 30; ++i) {
                const char* k = kinds[(i * 3 + n) % 10];
                const double sign = QString(k).toLower() == "ct" || (QString(k) == "db" && i % 2) ? -1 : 1;
                const QByteArray date = QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QChar('0')).toUtf8();
                // goods codes written either way, quantities with decimals
                row(k, date.constData(), i % 4 ? g : QString(g).toLower().toUtf8().constData(), w,
                    sign * (0.1 * (1 + (i * 7 + n) % 13)), 2 + (i + n) % 9);
            }
            ++n;
        }
    stock("B1", "100002", 2, 0, 0);   // a duplicate: folded into one
    exec("update jxc_kcsp set kc_xssl=null where g_sn='A1' and ck_sn='100002'");   // left without sales

    ledgertools::recalcLedger("2026-01-01", "-1");
    const QString whole = snapshot();

    exec("update jxc_goodslist set gl_kc=-1,gl_pjjj=-1,gl_kczje=-1,gl_sqsl=-1,gl_sqje=-1 where gl_kdrq>='2026-03-15'");
    exec("update jxc_kcsp set kc_cbj=-1,kc_xssl=case when kc_xssl is null then null else -1 end");
    exec("update jxc_goods set g_pjjj=-1,g_kc=-1 where g_sn<>'00000000'");
    ledgertools::recalcLedger("2026-03-15", "-1");
    EXPECT_EQ(snapshot().toStdString(), whole.toStdString());

    exec("create temp table written (t text)");
    for (const char* t : {"jxc_goodslist", "jxc_kcsp", "jxc_goods"})
        exec(QStringLiteral("create temp trigger written_%1 after update on main.%1 begin insert into written "
                            "values ('%1'); end").arg(QLatin1String(t)));
    ledgertools::recalcLedger("2026-01-01", "-1");
    EXPECT_EQ(scalar("select group_concat(t) from written").toStdString(), "");
    EXPECT_EQ(snapshot().toStdString(), whole.toStdString());
}

// The figures a run reads before it writes (the goods' averages, the sold
// quantities) are written wherever any row differs: two goods rows of one
// code with different averages both take the new one, and a pair starts at
// the first's; a stored sold quantity stands only when it is the sum.
TEST_F(LedgerTools, WholeLedgerRunWritesEveryFigureThatDiffers)
{
    struct Case {
        const char* what;
        const char* storedSold;
    } cases[] = {
        {"the sum as a whole number", "2"},
        {"a hair above the sum", "2.0000001"},
        {"another number", "3"},
        {"a text", "'x'"},
    };
    exec("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj,g_cbj) values ('a1','商品a1',0,7,7)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from jxc_goodslist");
        exec("delete from jxc_kcsp");
        // the second row of the code (added last) holds another average
        exec("update jxc_goods set g_pjjj=case when rowid=(select max(rowid) from jxc_goods) then 7 else 5 end");
        stock("A1", "100001", 4, 5);
        exec(QStringLiteral("update jxc_kcsp set kc_xssl=%1").arg(QLatin1String(c.storedSold)));
        // no receipt first: the pair starts at the goods' average
        const qint64 sale = row("xs", "2026-02-01", "A1", "100001", 2, 30);

        ledgertools::recalcLedger("2026-01-01", "-1");

        EXPECT_EQ(running(sale), "-2/5/-10");
        EXPECT_EQ(cells("select kc_cbj,kc_xssl from jxc_kcsp"), "5/2");
        EXPECT_EQ(cells("select count(*),min(g_pjjj),max(g_pjjj) from jxc_goods where g_sn='A1'"), "2/5/5");
    }
}

// A run for one warehouse from a date writes no ledger row of another
// warehouse nor anything dated before; duplicate stock rows become one
// without losing their quantities. The goods totals and the sold quantities
// are brought in line everywhere: a goods of another warehouse only, and
// another warehouse's sales, are not left behind.
TEST_F(LedgerTools, RecalculationTouchesOnlyTheChosenWarehouseAndDates)
{
    const qint64 before = row("cj", "2026-01-10", "A1", "100001", 5, 10, "", 1, 1, 1);
    const qint64 oldCarry = row("qc", "2026-01-20", "A1", "100002", 3, 7, "", 3, 7, 21);
    exec(QStringLiteral("update jxc_goodslist set ghs_name='期初结转' where id=%1").arg(oldCarry));
    const qint64 carryAfter = row("qc", "2026-02-05", "A1", "100001", 2, 7);
    exec(QStringLiteral("update jxc_goodslist set ghs_name='库存同步' where id=%1").arg(carryAfter));
    const qint64 carryOther = row("qc", "2026-02-05", "A1", "100002", 2, 7);
    exec(QStringLiteral("update jxc_goodslist set ghs_name='库存同步' where id=%1").arg(carryOther));
    row("cj", "2026-02-10", "A1", "100001", 5, 12);
    row("xs", "2026-02-11", "A1", "100001", 1, 30);
    row("xs", "2026-02-11", "A1", "100002", 1, 30);
    stock("A1", "100001", 6, 1, 0);
    stock("A1", "100001", 3, 1, 0);      // a second stock row of the same pair
    stock("A1", "100002", 4, 2, 7);
    stock("A1", "100002", 1, 2, 0);      // another warehouse's duplicate stays
    stock("B1", "100002", 85, 2, 0);    // a goods held only elsewhere
    exec("update jxc_goods set g_kc=88 where g_sn='B1'");
    const QString otherRows =
        cells("select count(*),sum(gl_kc),sum(gl_pjjj) from jxc_goodslist where ck_sn='100002'");

    ledgertools::recalcLedger("2026-02-01", "100001");

    EXPECT_EQ(running(before), "1/1/1");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from jxc_goodslist where id=%1").arg(oldCarry)), "1");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from jxc_goodslist where id=%1").arg(carryAfter)), "0");
    EXPECT_EQ(cells("select count(*),sum(gl_kc),sum(gl_pjjj) from jxc_goodslist where ck_sn='100002'"),
              otherRows);
    EXPECT_EQ(cells("select count(*),sum(kc_sl),sum(kc_xssl) from jxc_kcsp where ck_sn='100001'"), "1/9/1");
    // both rows of the other warehouse's pair carry its one sale
    EXPECT_EQ(cells("select count(*),sum(kc_sl),sum(kc_xssl) from jxc_kcsp where ck_sn='100002' and g_sn='A1'"),
              "2/5/2");
    EXPECT_EQ(scalar("select g_kc from jxc_goods where g_sn='A1'"), "14");
    EXPECT_EQ(scalar("select g_kc from jxc_goods where g_sn='B1'"), "85");
}

// Duplicate stock rows without a warehouse (NULL) and with an empty one
// are two groups: each becomes its lowest row with the group's quantities,
// neither takes or loses the other's.
TEST_F(LedgerTools, DuplicateStockRowsWithoutAWarehouseFoldByGroup)
{
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('A1',null,2,0,1),('A1','',4,0,2),"
         "('A1',null,3,0,0),('A1','',5,0,0),('A1','100001',1,0,0),('B1',null,7,0,0),('A1',null,0.5,0,0.25)");
    struct Case {
        const char* what;
        const char* where;
        const char* expected;   // rows, quantity, sold
        QString kept = {};      // the lowest id before the run
    } cases[] = {
        {"no warehouse", "g_sn='A1' and ck_sn is null", "1/5.5/1.25"},
        {"an empty warehouse", "g_sn='A1' and ck_sn=''", "1/9/2"},
        {"a warehouse without duplicates", "g_sn='A1' and ck_sn='100001'", "1/1/0"},
        {"another goods without a warehouse", "g_sn='B1' and ck_sn is null", "1/7/0"},
    };
    for (Case& c : cases)
        c.kept = scalar(QStringLiteral("select min(id) from jxc_kcsp where %1").arg(c.where));

    ledgertools::recalcLedger("2026-01-01", "-1");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cells(QStringLiteral("select count(*),sum(kc_sl),sum(kc_xssl) from jxc_kcsp where %1").arg(c.where)),
                  c.expected);
        EXPECT_EQ(scalar(QStringLiteral("select id from jxc_kcsp where %1").arg(c.where)), c.kept);
    }
    EXPECT_EQ(cells("select g_kc from jxc_goods where g_sn='A1'"), "15.5");
    EXPECT_EQ(cells("select g_kc from jxc_goods where g_sn='B1'"), "7");
}

// A run goes a goods at a time here: a cancel between two pieces, and a
// piece that fails, leave the goods done before it recalculated and the
// others as they were, their duplicate stock rows too; the re-pricing
// cancelled before its first piece writes nothing.
TEST_F(LedgerTools, CancelledOrFailedRunKeepsTheGoodsDoneAndLeavesTheOthers)
{
    // each goods' stock rows and ledger figures
    auto goodsRows = [](const char* goods) {
        return cells(QStringLiteral("select count(*),sum(kc_sl) from jxc_kcsp where g_sn='%1'").arg(goods)) + ";" +
               cells(QStringLiteral("select gl_kc,gl_pjjj from jxc_goodslist where g_sn='%1'").arg(goods));
    };
    struct Case {
        const char* what;
        bool failing;
    } cases[] = {{"cancelled once A1 is done", false}, {"failing on B1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from jxc_goodslist");
        exec("delete from jxc_kcsp");
        for (const char* g : {"A1", "B1"}) {
            row("cj", "2026-02-10", g, "100001", 5, 12);
            stock(g, "100001", 5);
            stock(g, "100001", 1);   // a duplicate, folded with its goods
        }
        const QString b1 = goodsRows("B1");
        if (c.failing)
            exec("create temp trigger b1_fails before update on main.jxc_goodslist when old.g_sn='B1' begin "
                 "select raise(abort,'磁盘已满'); end");
        bool cancelled = false, failed = false;
        try {
            cancelled = ledgertools::recalcLedger(
                            "2026-02-01", "-1",
                            [&](int done, int total) {
                                // a report between pieces, A1 done
                                return c.failing || done == 0 || done == total ||
                                       num("select count(*) from jxc_kcsp where g_sn='A1'") != 1;
                            },
                            {.goods = 1})
                            .cancelled;
        } catch (const db::DbError& e) {
            failed = true;
            EXPECT_TRUE(e.message().contains(QStringLiteral("磁盘已满"))) << e.message().toStdString();
        }
        exec("drop trigger if exists temp.b1_fails");
        EXPECT_EQ(cancelled, !c.failing);
        EXPECT_EQ(failed, c.failing);
        EXPECT_EQ(goodsRows("A1").toStdString(), "1/6;5/12");
        EXPECT_EQ(goodsRows("B1").toStdString(), b1.toStdString());
    }
    exec("delete from jxc_goodslist");
    exec("delete from jxc_kcsp");
    row("cj", "2026-02-10", "A1", "100001", 5, 12);
    const qint64 sale = row("xs", "2026-02-11", "A1", "100001", 2, 30);
    exec(QStringLiteral("update jxc_goodslist set gl_cbj=7 where id=%1").arg(sale));
    stock("A1", "100001", 3);
    const QString unpriced = snapshot();
    const auto p = ledgertools::repriceOutbound("2026-02-01", "-1", true, [](int, int) { return false; });
    EXPECT_TRUE(p.cancelled);
    EXPECT_EQ(snapshot(), unpriced);
}

// The progress begins before the run folds and loads the stock rows (its
// extent not known: total 0), then keeps one total, only moves on, and is
// full only at the end, once the last piece committed: the goods totals are
// written by then.
TEST_F(LedgerTools, RecalculationProgressBeginsAtOnceAndIsFullOnlyAtTheEnd)
{
    row("cj", "2026-02-10", "A1", "100001", 5, 12);
    row("xs", "2026-02-11", "A1", "100001", 2, 30);
    row("cj", "2026-02-10", "B1", "100001", 4, 12);
    stock("A1", "100001", 1);
    stock("A1", "100001", 2);   // a duplicate, folded after the first report
    stock("B1", "100001", 4);
    struct Report {
        int done, total;
        QString seen;   // A1's stock rows, their sold quantity and the goods' total as the run has them
    };
    std::vector<Report> reports;
    ledgertools::recalcLedger("2026-02-01", "-1", [&](int done, int total) {
        reports.push_back({done, total,
                           cells("select count(*),sum(kc_xssl),(select g_kc from jxc_goods where g_sn='A1') "
                                 "from jxc_kcsp where g_sn='A1'")});
        return true;
    });
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().done, 0);
    EXPECT_EQ(reports.front().total, 0);
    EXPECT_EQ(reports.front().seen, "2/0/0");
    const int total = reports[1].total;
    EXPECT_GT(total, 2);   // the two goods and the end
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].total, total);
        EXPECT_GE(reports[i].done, reports[i - 1].done);
    }
    EXPECT_EQ(reports.back().done, total);
    EXPECT_EQ(reports.back().seen, "1/2/3");
    EXPECT_LT(reports[reports.size() - 2].done, total);
}

// Between two pieces of a run the book is free: another workstation writes
// at once, without the book's wait, and sees the goods done; the run then
// walks what it wrote to a goods not yet reached.
TEST_F(LedgerTools, AnotherWorkstationWritesBetweenTwoPiecesOfARun)
{
    row("cj", "2026-02-10", "A1", "100001", 5, 12);
    row("cj", "2026-02-10", "B1", "100001", 5, 12);
    stock("A1", "100001", 5);
    stock("B1", "100001", 5);
    Workstation other(QStringLiteral("李四"));
    other.conn.setBusyTimeout(50);   // a run holding the book would refuse it
    QString seen, refusal = QStringLiteral("not written");
    qint64 written = 0;
    ledgertools::recalcLedger(
        "2026-02-01", "-1",
        [&](int done, int total) {
            // between the pieces of A1 and B1
            if (done == 0 || done == total || written || scalar("select gl_kc from jxc_goodslist where g_sn='A1'") != "5")
                return true;
            other.run([&] {
                seen = getScalar("select gl_kc from jxc_goodslist where g_sn='A1'");
                try {
                    db::Transaction t(accountDb());
                    written = row("cj", "2026-02-12", "B1", "100001", 3, 16);
                    t.commit();
                    refusal.clear();
                } catch (const db::DbError& e) {
                    refusal = e.message();
                }
            });
            return true;
        },
        {.goods = 1});
    EXPECT_EQ(refusal.toStdString(), "");
    EXPECT_EQ(seen, "5");
    EXPECT_EQ(running(written), "8/13.5/108");
}

TEST_F(LedgerTools, AverageCostEdit)
{
    stock("A1", "100001", 4, 10);
    stock("A1", "100002", 6, 10);
    row("cj", "2026-02-01", "A1", "100001", 4, 10, "", 4, 10, 40);
    const qint64 last1 = row("cj", "2026-02-03", "A1", "100001", 0, 10, "", 4, 10, 40);
    const qint64 last2 = row("cj", "2026-02-02", "A1", "100002", 6, 10, "", 6, 10, 60);

    EXPECT_EQ(ledgertools::setAverageCost("A1", "100001", -1), "商品均价不能为负数！");
    EXPECT_EQ(scalar("select kc_cbj from jxc_kcsp where ck_sn='100001'"), "10");

    EXPECT_EQ(ledgertools::setAverageCost("A1", "100001", 15), "");
    EXPECT_EQ(scalar("select kc_cbj from jxc_kcsp where ck_sn='100001'"), "15");
    EXPECT_EQ(running(last1), "4/15/60");
    EXPECT_EQ(running(last2), "6/10/60");
    EXPECT_EQ(cells("select g_pjjj,g_cbj from jxc_goods where g_sn='A1'"), "12/12");

    // all warehouses
    EXPECT_EQ(ledgertools::setAverageCost("A1", "-1", 8), "");
    EXPECT_EQ(cells("select min(kc_cbj),max(kc_cbj) from jxc_kcsp"), "8/8");
    EXPECT_EQ(running(last1), "4/8/32");
    EXPECT_EQ(running(last2), "6/8/48");
    EXPECT_EQ(cells("select g_pjjj,g_cbj from jxc_goods where g_sn='A1'"), "8/8");

    // a goods without stock keeps its averages; 0 is accepted
    exec("update jxc_kcsp set kc_sl=0");
    EXPECT_EQ(ledgertools::setAverageCost("A1", "100001", 0), "");
    EXPECT_EQ(cells("select g_pjjj,g_cbj from jxc_goods where g_sn='A1'"), "8/8");
}

TEST_F(LedgerTools, OutboundRepricing)
{
    stock("A1", "100001", 10, 10);
    stock("A1", "100002", 10, 10);
    row("cj", "2026-01-05", "A1", "100001", 10, 10, "CJ1", 10, 10, 100);
    row("cj", "2026-01-05", "A1", "100002", 10, 10, "CJ2", 10, 10, 100);
    // a sale entered at a wrong cost
    const qint64 sale = row("xs", "2026-02-01", "A1", "100001", 2, 30, "XS1", 8, 10, 80);
    exec(QStringLiteral("update jxc_goodslist set gl_cbj=7,gl_zcb=14,gl_lr=46 where id=%1").arg(sale));
    exec("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_cbj,ls_zcb) values ('XS1','A1',2,7,14)");
    // a requisition at a wrong price, with its lines and head
    const qint64 req = row("ly", "2026-02-02", "A1", "100001", 3, 4, "LY1", 5, 10, 50);
    exec("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje) values ('LY1','A1',3,4,12)");
    exec("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje) values ('LY1','B1',1,6,6)");
    exec("insert into jxc_bmlyd (gl_djh,ly_zje) values ('LY1',18)");
    // a sale at the right cost whose average was never filled
    const qint64 filled = row("xs", "2026-02-03", "A1", "100001", 1, 30, "XS2", 4, 0, 0);
    exec(QStringLiteral("update jxc_goodslist set gl_cbj=10 where id=%1").arg(filled));
    // another warehouse's sale stays as it is
    const qint64 other = row("xs", "2026-02-01", "A1", "100002", 2, 30, "XS3", 8, 10, 80);
    exec(QStringLiteral("update jxc_goodslist set gl_cbj=7 where id=%1").arg(other));

    const auto r = ledgertools::repriceOutbound("2026-02-01", "100001", true);
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(cells(QStringLiteral("select gl_cbj,gl_zcb,gl_lr from jxc_goodslist where id=%1").arg(sale)),
              "10/20/40");
    EXPECT_EQ(cells("select ls_cbj,ls_zcb from jxc_lsxssp where gl_djh='XS1'"), "10/20");
    EXPECT_EQ(cells(QStringLiteral("select gl_dj,gl_zje from jxc_goodslist where id=%1").arg(req)), "10/30");
    EXPECT_EQ(cells("select ly_dj,ly_zje from jxc_bmlysp where gl_djh='LY1' and g_sn='A1'"), "10/30");
    EXPECT_EQ(scalar("select ly_zje from jxc_bmlyd where gl_djh='LY1'"), "36");
    EXPECT_EQ(running(filled), "4/10/40");
    EXPECT_EQ(scalar(QStringLiteral("select gl_cbj from jxc_goodslist where id=%1").arg(other)), "7");
}

// A warehouse that only sells a goods bought in another starts at what the
// goods cost there, not at the goods' card, which no window fills: the
// recalculation values its stock at 10, so the goods' average stays the
// price paid, and the re-pricing costs the sale at 10 (profit 40, not 80).
TEST_F(LedgerTools, AWarehouseThatOnlySellsIsCostedAtThePricePaidElsewhere)
{
    exec("update jxc_goods set g_cbj=0");
    row("cj", "2026-02-01", "A1", "100001", 10, 10, "CJ1");
    const qint64 sale = row("xs", "2026-02-05", "A1", "100002", 4, 20, "XS1");
    exec(QStringLiteral("update jxc_goodslist set gl_cbj=0,gl_zcb=0,gl_lr=80 where id=%1").arg(sale));
    stock("A1", "100001", 10);
    stock("A1", "100002", -4);

    ledgertools::recalcLedger("2026-01-01", "-1");
    EXPECT_EQ(running(sale), "-4/10/-40");
    EXPECT_EQ(cells("select kc_cbj from jxc_kcsp where ck_sn='100002'"), "10");
    EXPECT_EQ(cells("select g_pjjj,g_kc from jxc_goods where g_sn='A1'"), "10/6");

    ledgertools::repriceOutbound("2026-01-01", "-1", false);
    EXPECT_EQ(cells(QStringLiteral("select gl_cbj,gl_zcb,gl_lr from jxc_goodslist where id=%1").arg(sale)), "10/40/40");
}

}  // namespace
