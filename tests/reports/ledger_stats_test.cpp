// The movement summary's work rows and the salesman statistic, over small
// books that show each rule.
#include "core/datamodule.h"
#include "core/kept/keptfigures.h"
#include "core/kept/docfigures.h"
#include "core/ledgertools.h"
#include "core/loginstate.h"
#include "platform/db/dataset.h"
#include "reports/movementsummary.h"
#include "reports/salesmanstats.h"
#include "support/accountfixture.h"

#include <QStringList>
#include <algorithm>

namespace {

class LedgerStats : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        amountDecimals = 2;
        qtyDecimals = 2;
        execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_asn) values ('100002','二号仓库','')");
        for (const char* g : {"A1", "B1"})
            execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn,g_pjjj) values ('%1','商品%1','1000',0)")
                        .arg(QLatin1String(g)));
    }
    static void row(const char* flag, const char* date, const char* goods, const char* wh, double qty, double price,
                    double cost = 0)
    {
        accountDb().exec("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_dj,gl_zje,gl_zcb,gl_djh) "
                         "values (:f,:d,:g,:w,:s,:p,:z,:c,'N')",
                         db::Params::of({{"f", flag}, {"d", date}, {"g", goods}, {"w", wh}, {"s", qty}, {"p", price},
                                         {"z", qty * price}, {"c", qty * cost}}));
    }
    // The summary of March as the list shows it: per goods
    // "opening qty/value in qty/value out qty/value closing qty/value".
    static QMap<QString, QString> summary(movementsummary::Filter f = {}, QList<int>* progress = nullptr)
    {
        // the running balances as the recalculation leaves them
        for (const auto& r : accountDb().query("select distinct g_sn,ck_sn from jxc_goodslist").rows)
            if (getScalar(QStringLiteral("select count(*) from jxc_kcsp where g_sn='%1' and ck_sn='%2'")
                              .arg(r[0].toString(), r[1].toString())) == "0")
                accountDb().exec(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('%1','%2',0,0)")
                                     .arg(r[0].toString(), r[1].toString()));
        ledgertools::recalcLedger("2000-01-01", "-1");
        if (f.from.isEmpty()) {
            f.from = "2026-03-01";
            f.to = "2026-03-31";
        }
        movementsummary::fill(f, [progress](int percent) {
            if (progress)
                progress->append(percent);
        });
        db::Dataset q(&accountDb());
        q.setSql(movementsummary::listSql(f));
        q.params().named = movementsummary::listValues(f);
        q.open();
        QMap<QString, QString> out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList v;
            for (const char* c : {"gl_kc", "gl_kczje", "rksl", "rkzje", "cksl", "ckzje", "glkc", "glkczje"})
                v << q.fieldByName(c).asString();
            out.insert(q.fieldByName("g_sn").asString(), v.join(' '));
        }
        return out;
    }
};

TEST_F(LedgerStats, SummaryCountsEachKindAsReceiptOrIssue)
{
    row("qc", "2026-02-01", "A1", "100001", 10, 10);
    row("db", "2026-03-02", "A1", "100001", -4, 10);   // transfer out of one warehouse ...
    row("db", "2026-03-02", "A1", "100002", 4, 10);    // ... into the other
    row("pd", "2026-03-03", "A1", "100001", -3, 10);   // stocktake loss: a negative receipt
    row("xs", "2026-03-04", "A1", "100001", -2, 30, 10);   // a returned sale line: a receipt
    row("xs", "2026-03-05", "A1", "100001", 1, 30, 10);
    const auto s = summary();
    // opening 10; in 4 - 3 + 2 = 3; out 4 + 1 = 5; closing 8 over both warehouses
    EXPECT_EQ(s.value("A1"), "10 100 3 70 5 70 8 80");
    movementsummary::Filter cost;
    cost.atCost = true;
    EXPECT_EQ(summary(cost).value("A1"), "10 100 3 30 5 50 8 80");
}

TEST_F(LedgerStats, SummaryCountsDiscountsAsAmountsOnly)
{
    execSql("insert into jxc_goods (g_sn,g_name,gc_sn) values ('00000000','优惠','1000')");
    row("cj", "2026-03-02", "00000000", "100001", 1, -10);
    row("xs", "2026-03-03", "00000000", "100001", 1, -4);
    EXPECT_EQ(summary().value("00000000"), "0 0 0 -10 0 -4 0 0");
}

// Closing = opening + receipts − issues for every goods, also when one of
// its warehouses had no movement in the period.
TEST_F(LedgerStats, SummaryClosingIncludesWarehousesWithoutMovement)
{
    row("qc", "2026-02-01", "A1", "100001", 10, 10);
    row("qc", "2026-02-01", "A1", "100002", 6, 10);
    row("xs", "2026-03-05", "A1", "100001", 1, 30, 10);
    row("qc", "2026-02-01", "B1", "100001", 5, 2);   // no movement in March
    auto s = summary();
    EXPECT_EQ(s.value("A1"), "16 160 0 0 1 30 15 150");
    EXPECT_FALSE(s.contains("B1"));
    movementsummary::Filter all;
    all.periodOnly = false;
    s = summary(all);
    EXPECT_EQ(s.value("B1"), "5 10 0 0 0 0 5 10");
    // one warehouse
    movementsummary::Filter one;
    one.warehouse = "100002";
    one.periodOnly = false;
    EXPECT_EQ(summary(one).value("A1"), "6 60 0 0 0 0 6 60");
}

// Which rows open, move and close a period: the day before opens it, the
// first and last days (to their last second) move it, the day after is the
// next period's; a goods first seen in the period opens at nothing, one seen
// only later or without movement shows only when every goods counts.
TEST_F(LedgerStats, SummaryBoundsThePeriodByDay)
{
    for (const char* g : {"C1", "D1"})
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn,g_pjjj) values ('%1','商品%1','1000',0)")
                    .arg(QLatin1String(g)));
    row("qc", "2026-02-01", "A1", "100001", 10, 10);
    row("cj", "2026-02-28", "A1", "100002", 4, 10);   // no movement in March
    row("xs", "2026-03-01", "A1", "100001", 2, 30, 10);
    row("cj", "2026-03-31 18:00:00", "A1", "100001", 3, 10);
    row("xs", "2026-04-01", "A1", "100001", 1, 30, 10);
    row("cj", "2026-03-15", "B1", "100002", 5, 10);   // first row in the period
    row("cj", "2026-04-02", "C1", "100001", 2, 10);   // only after it
    row("qc", "2026-01-10", "D1", "100001", 7, 10);   // only before it
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* warehouse;
        const char* key;
        bool periodOnly;
        QMap<QString, QString> rows;
    };
    const QString a1 = "14 140 3 30 2 60 15 150", b1 = "0 0 5 50 0 0 5 50", d1 = "7 70 0 0 0 0 7 70";
    const Case cases[] = {
        {"moved goods", "2026-03-01", "2026-03-31", "-1", "", true, {{"A1", a1}, {"B1", b1}}},
        {"every goods", "2026-03-01", "2026-03-31", "-1", "", false, {{"A1", a1}, {"B1", b1}, {"D1", d1}}},
        {"one warehouse, moved", "2026-03-01", "2026-03-31", "100002", "", true, {{"B1", b1}}},
        {"one warehouse, every goods", "2026-03-01", "2026-03-31", "100002", "", false,
         {{"A1", "4 40 0 0 0 0 4 40"}, {"B1", b1}}},
        {"goods words", "2026-03-01", "2026-03-31", "-1", "B1", false, {{"B1", b1}}},
        {"next period", "2026-04-01", "2026-04-30", "-1", "", true,
         {{"A1", "15 150 0 0 1 30 14 140"}, {"C1", "0 0 2 20 0 0 2 20"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        movementsummary::Filter f;
        f.from = c.from;
        f.to = c.to;
        f.warehouse = c.warehouse;
        f.key = c.key;
        f.periodOnly = c.periodOnly;
        EXPECT_EQ(summary(f), c.rows);
    }
}

// A period in which many goods moved: their balances are read in one pass
// down the ledger; a goods without movement stays out, and codes that
// differ only in letter case are one goods and one warehouse, as the book
// compares them.
TEST_F(LedgerStats, SummaryOfAPeriodWithManyGoodsMoved)
{
    db::Transaction t(accountDb());
    for (int i = 0; i < 1200; ++i) {
        const QByteArray g = QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')).toLatin1();
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn,g_pjjj) values ('%1','商品','1000',0)")
                    .arg(QLatin1String(g)));
        row("qc", "2026-02-01", g.constData(), "100001", 10, 10);
        row("xs", "2026-03-05", g.constData(), "100001", 1, 30, 10);
    }
    t.commit();
    execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_asn) values ('WH3','三号仓库','')");
    row("qc", "2026-02-01", "A1", "WH3", 10, 10);
    row("cj", "2026-03-02", "a1", "wh3", 4, 10);
    row("qc", "2026-02-01", "B1", "100002", 5, 2);   // no movement in March
    QList<int> progress;
    const auto s = summary({}, &progress);
    // the bar only moves on, to the end
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.last(), 100);
    EXPECT_EQ(s.size(), 1201);
    EXPECT_EQ(s.value("M0000"), "10 100 0 0 1 30 9 90");
    EXPECT_EQ(s.value("M1199"), "10 100 0 0 1 30 9 90");
    EXPECT_EQ(s.value("A1", s.value("a1")), "10 100 4 40 0 0 14 140");
    EXPECT_FALSE(s.contains("B1"));
}

class SalesmanStats : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        execSql("insert into jxc_user (u_sn,u_name,u_tc) values ('U1','张三',5)");
        execSql("insert into jxc_user (u_sn,u_name,u_tc) values ('U2','张三',5)");   // the same name
        execSql("insert into jxc_goods (g_sn,g_name,g_tclb,g_tc) values ('R1','按件提成',1,2)");
        // approved sale of 1000, 800 paid; 10 units of R1 worth 300 and a
        // gift of 2 units
        sale("XS1", 1, 1000, 800);
        execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje,ls_zcb,t_zp) values ('XS1','R1',10,300,100,'')");
        execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje,ls_zcb,t_zp) values ('XS1','R1',2,0,0,'(赠品)')");
        ledger("xs", "XS1", 10, 300);
        ledger("xs", "XS1", 2, 0);
        // a receipt of 100 he handled
        execSql("insert into jxc_ysyfk (k_djlx,k_rq,u_sn,k_ghskh,k_sfje,k_yfje) values ('SK','2026-03-06','U1','100001',100,0)");
    }
    static void sale(const char* number, int status, double due, double paid)
    {
        execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje,ls_sfje,ls_yhje,"
                               "ls_hkje) values ('%1','100001','100001','U1','2026-03-05',%2,%3,%4,0,0)")
                    .arg(number).arg(status).arg(due).arg(paid));
    }
    static void ledger(const char* flag, const char* number, double qty, double amount)
    {
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr,u_name) "
                               "values ('%1','%2','2026-03-05','R1','100001',%3,%4,0,'张三')")
                    .arg(flag, number).arg(qty).arg(amount));
    }
    // salesman → "销售 退货 合计 已回收 未回收 提成"; read with the documents
    // first and with the rule goods first, which must agree
    static QMap<QString, QString> performance()
    {
        QMap<QString, QString> byPlan[2];
        for (const bool fewRuleGoods : {false, true}) {
            db::Dataset q(&accountDb());
            q.setSql(salesmanstats::performanceSql(false, {}, fewRuleGoods));
            q.params().named = salesmanstats::values("2026-03-01", "2026-03-31");
            q.open();
            QMap<QString, QString>& out = byPlan[fewRuleGoods];
            for (q.first(); !q.eof(); q.next()) {
                QStringList v;
                for (const char* c : {"yfje", "thje", "hjje", "sfje", "wfje", "tcje"})
                    v << q.fieldByName(c).asString();
                out.insert(q.fieldByName("u_sn").asString(), v.join(' '));
            }
        }
        EXPECT_EQ(byPlan[0], byPlan[1]);
        return byPlan[0];
    }
    static QString customer(const char* salesman)
    {
        db::Dataset q(&accountDb());
        q.setSql(salesmanstats::customerSql());
        q.params().named = salesmanstats::values("2026-03-01", "2026-03-31", salesman);
        q.open();
        q.first();
        return q.fieldByName("hjje").asString() + ' ' + q.fieldByName("sfje").asString() + ' ' +
               q.fieldByName("wfje").asString();
    }
};

TEST_F(SalesmanStats, CommissionOfTheWorkedExample)
{
    // (800 + 100 − 300) × 5 % + 10 × 2 + 2 × 2 − 2 × 2 = 50; the goods rule
    // belongs to the sale's salesman only, not to his namesake
    const auto p = performance();
    EXPECT_EQ(p.value("U1"), "1000 0 1000 900 100 50");
    EXPECT_EQ(p.value("U2"), "0 0 0 0 0 0");
    EXPECT_EQ(customer("U1"), "1000 900 100");
}

// Each rule pays on its own goods: by quantity, by amount, by profit; what
// the rules pay for is left out of the salesman's own rate.
TEST_F(SalesmanStats, EachCommissionRulePaysOnItsOwnGoods)
{
    execSql("insert into jxc_goods (g_sn,g_name,g_tclb,g_tc) values ('R2','按金额提成',2,10)");
    execSql("insert into jxc_goods (g_sn,g_name,g_tclb,g_tc) values ('R3','按利润提成',3,20)");
    execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr) values "
            "('xs','XS1','2026-03-05','R2','100001',1,200,50),('xs','XS1','2026-03-05','R3','100001',1,100,40)");
    // (800 + 100 − 300 − 200 − 100) × 5 % + (10 × 2 + 2 × 2) + 200 × 10 % + 40 × 20 % − 2 × 2 = 63
    EXPECT_EQ(performance().value("U1"), "1000 0 1000 900 100 63");
    // a gift of R3 costing 10 takes its margin, (0 − 10) × 20 %, off the profit rule's part
    execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje,ls_zcb,t_zp) values ('XS1','R3',1,0,10,'(赠品)')");
    EXPECT_EQ(performance().value("U1"), "1000 0 1000 900 100 65");
}

TEST_F(SalesmanStats, UnapprovedGiftIsNotDeducted)
{
    sale("XS2", 0, 0, 0);
    execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje,ls_zcb,t_zp) values ('XS2','R1',3,0,0,'(赠品)')");
    EXPECT_EQ(performance().value("U1"), "1000 0 1000 900 100 50");
}

// A return refunded in full lowers the sales and the collected money alike:
// what is outstanding does not change.
TEST_F(SalesmanStats, FullyRefundedReturnLeavesOutstandingUnchanged)
{
    execSql("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,u_sn,th_xsrq,th_status,th_yfje,th_sfje) values "
            "('XT1','100001','100001','U1','2026-03-07',1,-100,-100)");
    const auto p = performance();
    EXPECT_EQ(p.value("U1").section(' ', 0, 4), "1000 100 900 800 100");
    EXPECT_EQ(customer("U1"), "900 800 100");
}


// The salesman detail: approved documents only, returns negative; the
// documents by the salesman's code on their head (his namesake's sale stays
// out), the goods pages by the name on the ledger rows (it joins in).
class SalesmanDetail : public SalesmanStats {
protected:
    void SetUp() override
    {
        SalesmanStats::SetUp();
        execSql("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,u_sn,th_xsrq,th_status,th_yfje,th_sfje) values "
                "('XT1','100001','100001','U1','2026-03-07',1,-100,-100)");
        execSql("insert into jxc_xsthsp (gl_djh,g_sn,th_sl,th_dj,th_zje) values ('XT1','R1',3,30,90)");
        execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr,u_name,ghs_sn) values "
                "('xt','XT1','2026-03-07','R1','100001',-3,-90,-30,'张三','100001')");
        execSql("update jxc_goodslist set gl_lr=gl_zje/2,ghs_sn='100001' where gl_djh='XS1'");
        // the namesake's approved sale and an unapproved one of U1
        execSql("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje,ls_sfje,ls_yhje,ls_hkje) "
                "values ('XS2','100001','100001','U2','2026-03-08',1,50,50,0,0)");
        ledger("xs", "XS2", 1, 50);
        sale("XS3", 0, 70, 0);
        execSql("update jxc_goodslist set ck_name='主仓库'");
        execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje) values ('XS3','R1',7,70)");
    }
    static QStringList rows(const QString& sql, const QStringList& fields, const QVariantMap& more = {})
    {
        db::Dataset q(&accountDb());
        q.setSql(sql);
        auto v = salesmanstats::values("2026-03-01", "2026-03-31", "U1");
        v.insert(more);
        for (auto it = v.begin(); it != v.end();)
            it = sql.contains(':' + it.key()) ? std::next(it) : v.erase(it);
        q.params().named = v;
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList r;
            for (const QString& f : fields)
                r << q.fieldByName(f).asString();
            out << r.join(' ');
        }
        return out;
    }
};

TEST_F(SalesmanDetail, ListsTheSalesmansApprovedDocumentsWithReturnsNegative)
{
    salesmanstats::DetailFilter f;
    f.salesman = true;
    EXPECT_EQ(rows(salesmanstats::documentsSql(f), {"djh", "yfje", "sfje", "lr", "lrl", "fktype"}),
              QStringList({"XT1 -100 -100 -30 30 退货支出", "XS1 1000 800 150 15 销售付款"}));
    execSql("insert into jxc_goods (g_sn,g_name) values ('R0','未售商品')");   // sold nothing: not listed
    for (const bool many : {false, true}) {   // summed over the period, or goods by goods
        salesmanstats::DetailFilter g = f;
        g.manyRows = many;
        EXPECT_EQ(rows(salesmanstats::goodsSql(g), {"g_sn", "sl", "zje", "lr"}), QStringList({"R1 10 260 120"}))
            << many;
    }
    EXPECT_EQ(rows(salesmanstats::goodsLinesSql(f), {"gl_djh", "gl_sl"}, {{"g", "R1"}}),
              QStringList({"XS1 10", "XS1 2", "XS2 1", "XT1 -3"}));
    EXPECT_EQ(rows(salesmanstats::linesSql(f), {"gl_djh", "gl_zje", "lrl"}).size(), 4);
    EXPECT_EQ(rows(salesmanstats::documentLinesSql("XT1"), {"g_sn", "sl", "zje"}, {{"djh", "XT1"}}),
              QStringList({"R1 3 90"}));

    // the dialog's filters: a document type, a customer, a warehouse by name
    struct Case {
        const char* kind;
        bool customer;
        const char* warehouse;
        int documents, lines;
    };
    const Case cases[] = {{"退货单", false, nullptr, 1, 1}, {"销售单", false, nullptr, 1, 3},
                          {"付款单", false, nullptr, 0, 4}, {"", true, nullptr, 0, 0},
                          {"", false, "主仓库", 2, 4},    {"", false, "分仓库", 0, 0}};
    for (const Case& c : cases) {
        salesmanstats::DetailFilter k = f;
        k.kind = QString::fromUtf8(c.kind);
        k.customer = c.customer;
        k.warehouse = c.warehouse != nullptr;
        const QVariantMap more{{"kh", "100002"}, {"ckname", QString::fromUtf8(c.warehouse ? c.warehouse : "")}};
        EXPECT_EQ(rows(salesmanstats::documentsSql(k), {"djh"}, more).size(), c.documents) << c.kind << c.warehouse;
        EXPECT_EQ(rows(salesmanstats::linesSql(k), {"gl_djh"}, more).size(), c.lines) << c.kind << c.warehouse;
    }
    // everybody's: the namesake's sale joins in
    EXPECT_EQ(rows(salesmanstats::documentsSql({}), {"djh"}).size(), 3);
}

// The documents' footer, read from the ledger's document figures or, when
// the book does not keep them, from the ledger, holds the very documents
// and figures the list shows, under each of the page's filters.
TEST_F(SalesmanDetail, DocumentsFooterHoldsWhatTheListShows)
{
    // rows of the period of another kind only; a warehouse that is gone
    execSql("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje) values "
            "('XS90','100001','100001','U1','2026-03-20',1,5)");
    execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_lr) values "
            "('xt','XS90','2026-03-20','R1','100001',3)");
    execSql("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje) values "
            "('XS91','100001','999999','U1','2026-03-20',1,7)");
    ledger("xs", "XS91", 1, 10);
    // a sale whose rows fall partly outside the period
    sale("XS92", 1, 40, 40);
    execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr) values "
            "('xs','XS92','2026-03-05','R1','100001',1,20,4),('xs','XS92','2026-04-01','R1','100001',1,20,6)");
    struct Case {
        const char* kind;
        bool salesman, customer, warehouse;
    };
    const Case cases[] = {{"", false, false, false}, {"", true, false, false}, {"销售单", false, false, false},
                          {"退货单", true, false, false}, {"付款单", false, false, false},
                          {"", false, true, false},  {"", true, false, true}};
    const QVariantMap more{{"kh", "100001"}, {"ckname", "主仓库"}};
    for (const bool kept : {true, false}) {
        if (!kept)
            keptfigures::pause({QStringLiteral("jxc_docfigures")});
        ASSERT_EQ(docfigures::kept(), kept);
        for (const Case& c : cases) {
            salesmanstats::DetailFilter f;
            f.kind = QString::fromUtf8(c.kind);
            f.salesman = c.salesman;
            f.customer = c.customer;
            f.warehouse = c.warehouse;
            QStringList listed = rows(salesmanstats::documentsSql(f), {"djh", "yfje", "sfje", "lr"}, more);
            QStringList footer = rows(salesmanstats::documentsTotalsSql(f), {"djh", "yfje", "sfje", "lr"}, more);
            listed.sort();
            footer.sort();
            EXPECT_EQ(footer, listed) << kept << c.kind << c.salesman << c.customer << c.warehouse;
        }
    }
}

// Read a page at a time, sales and returns come merged newest first, a
// number breaking ties of one date; a document with no rows of its kind in
// the period, or whose warehouse is gone, is not listed.
TEST_F(SalesmanDetail, DocumentsComeNewestFirstAcrossPages)
{
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(3);
    for (int i = 0; i < 8; ++i) {
        const QString number = QStringLiteral("%1%2").arg(i % 3 == 0 ? "XT" : "XS").arg(10 + i);
        const QString date = QStringLiteral("2026-03-%1").arg(10 + i / 2);
        const bool sale = number.startsWith("XS");
        execSql(QStringLiteral("insert into %1 (gl_djh,kh_sn,ck_sn,u_sn,%2_xsrq,%2_status,%2_yfje,%2_sfje) values "
                               "('%3','100001','100001','U1','%4',1,%5,0)")
                    .arg(sale ? "jxc_lsxsd" : "jxc_xsthd", sale ? "ls" : "th", number, date)
                    .arg(sale ? 100 : -100));
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr) "
                               "values ('%1','%2','%3','R1','100001',1,10,%4)")
                    .arg(sale ? "xs" : "xt", number, date)
                    .arg(i));
    }
    // rows of the period of another kind only; a warehouse that is gone
    execSql("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status) values "
            "('XS90','100001','100001','U1','2026-03-20',1)");
    execSql("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn) values ('xt','XS90','2026-03-20','R1','1')");
    execSql("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status) values "
            "('XS91','100001','999999','U1','2026-03-20',1)");
    ledger("xs", "XS91", 1, 10);

    const QStringList got = rows(salesmanstats::documentsSql({}), {"djh", "rq", "lr"});
    db::Dataset::setDefaultPageSize(savedPage);
    EXPECT_EQ(got, QStringList({"XT16 2026-03-13 6", "XS17 2026-03-13 7", "XS15 2026-03-12 5", "XS14 2026-03-12 4",
                                "XT13 2026-03-11 3", "XS12 2026-03-11 2", "XT10 2026-03-10 0", "XS11 2026-03-10 1",
                                "XS2 2026-03-08 0", "XT1 2026-03-07 -30", "XS1 2026-03-05 150"}));
}

}  // namespace
