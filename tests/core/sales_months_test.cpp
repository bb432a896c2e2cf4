// The salesmen's kept month figures against the ledger itself: after
// postings, a back-dated sale, an un-approval, changed commission rules,
// two workstations writing, a recalculation and rows mended by hand, the
// salesman performance read through them equals a walk of the ledger's
// sale and return rows (each under its head's salesman and its goods'
// rule as they stand now) for whole months, a year, all time and periods
// that start or end inside a month; and a book that gets them on opening
// gets the same figures the writers kept.
#include "core/ledgertools.h"
#include "core/periodclose.h"
#include "core/kept/keptfigures.h"
#include "core/kept/salesmonths.h"
#include "core/schema.h"
#include "engine_support.h"
#include "reports/salesmanstats.h"
#include "support/workstation.h"

#include <QMap>
#include <array>

namespace {

// Per salesman what each rule is paid on and what it pays: the amounts of
// the goods by quantity, by amount and by profit, then the three
// commissions.
using RuleFigures = std::array<double, 6>;
// The columns of the performance that hold them.
const char* const kRuleColumns[] = {"xstcjea", "xstcjeb", "xstcjec", "xstca", "xstcb", "xstcc"};

class SalesMonths : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        exec("insert into jxc_user (u_sn,u_name,u_tc) values ('100002','李四',3)");
        // by quantity 2 a piece, by amount 10 %, by profit 20 %
        exec("update jxc_goods set g_tclb=1,g_tc=2 where g_sn='G001'");
        exec("update jxc_goods set g_tclb=2,g_tc=10 where g_sn='G002'");
        exec("update jxc_goods set g_tclb=3,g_tc=20 where g_sn='G003'");
        purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 40, 400}, {"G002", 30, 330}, {"G003", 20, 200}}, 930, 0);
        ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
        purchaseDoc("CJ", "CJ2", "2025-11-20", {{"G001", 10, 100}}, 100, 0, 1, "100002");
        ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
    }

    // A sale or return saved, handed to a salesman and approved.
    void sold(const QString& kind, const QString& number, const QString& date, const QList<Line>& lines,
              const QString& salesman, const QString& wh = "100001")
    {
        double due = 0;
        for (const Line& l : lines)
            due += l.amount;
        saleDoc(kind, number, date, lines, due, 0, 9, 1, wh);
        exec(QStringLiteral("update %1 set u_sn='%2' where gl_djh='%3'")
                 .arg(kind == "XT" ? "jxc_xsthd" : "jxc_lsxsd", salesman, number));
        ASSERT_TRUE(kind == "XT" ? approveCustomerReturn(number) : approveSale(number));
    }

    // The rules' figures as a walk of the ledger's rows finds them.
    static QMap<QString, RuleFigures> walked(const QString& from, const QString& to)
    {
        QMap<QString, RuleFigures> out;
        const QString end = to + " 23:59:59";
        const db::Result r = accountDb().query(
            "select x.gl_kdrq,x.gl_sl,x.gl_zje,x.gl_lr,h.u_sn,z.g_tclb,z.g_tc from jxc_goodslist x,jxc_goods z,"
            "jxc_ckxx w,(select gl_djh,u_sn from jxc_lsxsd union all select gl_djh,u_sn from jxc_xsthd) h where "
            "x.g_sn=z.g_sn and x.ck_sn=w.ck_sn and x.gl_djh=h.gl_djh and x.gl_flag in ('xs','xt')");
        for (const auto& row : r.rows) {
            const QString date = row[0].toString();
            const int rule = row[5].toInt();
            if (date < from || date > end || rule < 1 || rule > 3)
                continue;
            const double qty = row[1].toDouble(), amount = row[2].toDouble(), profit = row[3].toDouble(),
                         rate = row[6].toDouble();
            RuleFigures& f = out[row[4].toString()];
            f[size_t(rule - 1)] += amount;
            f[size_t(rule + 2)] += rule == 1 ? qty * rate : (rule == 2 ? amount : profit) * rate * 0.01;
        }
        return out;
    }

    // The performance's rows: the rules' figures, and every column as text.
    static QMap<QString, RuleFigures> performance(const QString& from, const QString& to, bool kept,
                                                  QMap<QString, QString>* shown = nullptr)
    {
        db::Dataset q(&accountDb());
        q.setSql(salesmanstats::performanceSql(false, {}, false, kept));
        q.params().named = salesmanstats::values(from, to);
        q.open();
        QMap<QString, RuleFigures> out;
        for (q.first(); !q.eof(); q.next()) {
            const QString u = q.fieldByName("u_sn").asString();
            RuleFigures f{};
            for (size_t i = 0; i < 6; ++i)
                f[i] = q.fieldByName(kRuleColumns[i]).asFloat();
            if (f != RuleFigures{})
                out.insert(u, f);
            if (shown) {
                QStringList v;
                for (const char* c : {"yfje", "thje", "hjje", "sfje", "wfje", "tcje", "zptca", "zptcb"})
                    v << QString::number(q.fieldByName(c).asFloat(), 'f', 4);
                shown->insert(u, v.join(' '));
            }
        }
        return out;
    }

    // Every period of the table agrees, salesman by salesman, figure by
    // figure; the rest of the performance as the ledger's reading shows it.
    static void expectPerformanceMatchesTheLedger(const char* after)
    {
        SCOPED_TRACE(after);
        const char* const periods[][2] = {
            {"2026-01-01", "2026-01-31"},   // a whole month
            {"2025-01-01", "2025-12-31"},   // a year
            {"2000-01-01", "2026-12-31"},   // all time
            {"2000-01-01", "9999-12-31"},   // all time as the period menu gives it
            {"2025-12-15", "2026-02-14"},   // from and to inside months
            {"2026-01-03", "2026-01-20"},   // inside one month
            {"2025-12-31", "2025-12-31"},   // the last day of a month
            {"2026-02-01", "2026-03-31"},   // two whole months
        };
        ASSERT_TRUE(salesmonths::kept());
        for (const auto& p : periods) {
            SCOPED_TRACE(std::string(p[0]) + " " + p[1]);
            const QMap<QString, RuleFigures> want = walked(p[0], p[1]);
            QMap<QString, QString> keptRows, ledgerRows;
            const QMap<QString, RuleFigures> have = performance(p[0], p[1], true, &keptRows);
            performance(p[0], p[1], false, &ledgerRows);
            EXPECT_EQ(keptRows, ledgerRows);
            EXPECT_EQ(have.keys(), want.keys());
            for (auto it = want.cbegin(); it != want.cend(); ++it)
                for (size_t i = 0; i < 6; ++i)
                    EXPECT_NEAR(have.value(it.key())[i], it.value()[i], 1e-6)
                        << it.key().toStdString() << " " << kRuleColumns[i];
        }
    }

    static QStringList keptRows()
    {
        return rows("select sm_month,ck_sn,u_sn,sm_tclb,sm_tc,sm_rows,round(sm_sl,6),round(sm_zje,6),round(sm_lr,6) "
                    "from jxc_salesmonth where sm_rows<>0 order by 1,2,3,4,5");
    }
};

TEST_F(SalesMonths, PerformanceEqualsTheLedgerThroughEveryKindOfWrite)
{
    sold("XS", "XS1", "2026-01-05", {{"G001", 3, 45}, {"G002", 1, 15}}, "100001");
    sold("XS", "XS2", "2026-03-02", {{"G001", 2, 30}, {"G003", 1, 40}}, "100002");
    sold("XS", "XS3", "2026-01-31", {{"G001", 1, 16}}, "100002", "100002");
    sold("XT", "XT1", "2026-01-20", {{"G001", 1, 15}}, "100001");
    expectPerformanceMatchesTheLedger("postings");

    // a sale dated into last year, before the others
    sold("XS", "XS4", "2025-12-31", {{"G002", 2, 30}, {"G003", 2, 70}}, "100001");
    expectPerformanceMatchesTheLedger("back-dated sale");

    ASSERT_TRUE(docs::unapprove(dockinds::byKey("XS"), "XS1", [](const QString&) { return true; }).ok());
    expectPerformanceMatchesTheLedger("sale un-approved");

    // the rules change: another rate, another kind, none, and back
    exec("update jxc_goods set g_tc=4 where g_sn='G001'");
    exec("update jxc_goods set g_tclb=3 where g_sn='G002'");
    exec("update jxc_goods set g_tclb=0 where g_sn='G003'");
    expectPerformanceMatchesTheLedger("rules changed");
    exec("update jxc_goods set g_tclb=2,g_tc=null where g_sn='G003'");
    expectPerformanceMatchesTheLedger("a rule without a rate");

    // while this workstation's operator is asked, another approves a sale
    // of the same goods
    saleDoc("XS", "XS5", "2026-01-25", {{"G001", 2, 34}, {"G003", 1, 35}}, 69, 0, 9);
    Workstation other;
    const docs::Outcome o = docs::unapprove(dockinds::byKey("XS"), "XS2", [&](const QString&) {
        EXPECT_TRUE(other.run([] { return approveSale("XS5"); }));
        return true;
    });
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    expectPerformanceMatchesTheLedger("two workstations");

    // a receipt dated before the sales changes their cost and margin
    purchaseDoc("CJ", "CJ3", "2025-12-01", {{"G001", 10, 200}, {"G003", 5, 150}}, 350, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ3"));
    ledgertools::recalcLedger("2025-01-01", "-1");
    expectPerformanceMatchesTheLedger("recalculated");

    // rows mended by hand: one's figures changed, then one moved to another
    // month and warehouse, one deleted, one without a head; a document
    // handed to another salesman; a goods given another code
    exec("update jxc_goodslist set gl_zje=gl_zje*2,gl_lr=7 where gl_djh='XS4' and g_sn='G003'");
    expectPerformanceMatchesTheLedger("figures mended");
    exec("update jxc_goodslist set gl_kdrq='2026-02-03',ck_sn='100002' where gl_djh='XS3'");
    exec("delete from jxc_goodslist where gl_djh='XT1'");
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr) values "
         "('xs','XS9','2026-01-10','G001','100001',1,20,5)");
    exec("update jxc_lsxsd set u_sn='100002' where gl_djh='XS4'");
    exec("update jxc_goods set g_sn='G004' where g_sn='G002'");
    exec("update jxc_goodslist set g_sn='G004' where g_sn='G002'");
    expectPerformanceMatchesTheLedger("rows mended");

    // a book that gets the figures on opening gets what the writers kept
    const auto dropTriggers = [] {
        for (const auto& t : accountDb().queryNative("select name from sqlite_master where type='trigger' and name "
                                                     "like 'jxc_salesmonth%'").rows)
            accountDb().execNative("drop trigger " + t.value(0).toString());
        accountDb().invalidateSchema();
    };
    const QStringList kept = keptRows();
    ASSERT_FALSE(kept.isEmpty());
    dropTriggers();
    EXPECT_FALSE(salesmonths::kept());
    accountDb().execNative("drop table jxc_salesmonth");
    upgradeDatabase();
    EXPECT_EQ(keptRows(), kept);
    expectPerformanceMatchesTheLedger("figures made on opening");
}

// A book keeping the figures by triggers of an earlier form, one of them
// named otherwise, gets this program's on opening and no trigger of the
// earlier form stays to count a row twice.
TEST_F(SalesMonths, TriggersOfAnEarlierFormAreReplacedOnOpening)
{
    sold("XS", "XS1", "2026-01-05", {{"G001", 3, 45}, {"G002", 1, 15}}, "100001");
    accountDb().execNative("create trigger jxc_salesmonth_upd after update of gl_zje on jxc_goodslist begin "
                           "update jxc_salesmonth set sm_zje=sm_zje+new.gl_zje-old.gl_zje; end");
    accountDb().invalidateSchema();
    EXPECT_FALSE(salesmonths::kept());
    upgradeDatabase();
    exec("update jxc_goodslist set gl_zje=gl_zje+5 where gl_djh='XS1'");
    expectPerformanceMatchesTheLedger("triggers made again");
}

// A book cleared of its business starts its figures empty and keeps them
// from its first sale on.
TEST_F(SalesMonths, ClearedBookStartsItsFiguresEmpty)
{
    sold("XS", "XS1", "2026-01-05", {{"G001", 3, 45}}, "100001");
    ASSERT_FALSE(keptRows().isEmpty());
    clearBusinessData();
    EXPECT_TRUE(keptRows().isEmpty());
    exec("insert into jxc_user (u_sn,u_name,u_tc) values ('100002','李四',3)");
    purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}, {"G003", 5, 50}}, 150, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    sold("XS", "XS1", "2026-01-05", {{"G001", 2, 30}, {"G003", 1, 20}}, "100002");
    expectPerformanceMatchesTheLedger("cleared");
}

// The period closing deletes the closed documents and folds the ledger;
// the figures are made again from what stays and kept from then on.
TEST_F(SalesMonths, PeriodClosingMakesTheFiguresAgain)
{
    sold("XS", "XS1", "2025-12-05", {{"G001", 3, 45}}, "100001");
    sold("XS", "XS2", "2026-01-15", {{"G002", 1, 15}, {"G003", 2, 50}}, "100002");
    settlePeriod("2025-12-31");
    expectPerformanceMatchesTheLedger("closed");
    sold("XS", "XS3", "2026-01-20", {{"G001", 2, 30}}, "100001");
    expectPerformanceMatchesTheLedger("posted after closing");
}

// The fill adds up the sale rows in a pass of its own: it makes exactly
// the rows the triggers kept as the rows, heads and goods were written,
// values, case and types, for heads and goods of odd forms too.
TEST_F(SalesMonths, TheFillMakesWhatTheTriggersKept)
{
    struct Case {
        const char* what;
        std::vector<const char*> writes;
    };
    const char* const row = "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr) values ";
    const Case cases[] = {
        {"a number with two heads, heads in both tables, a head without a salesman",
         {"insert into jxc_lsxsd (gl_djh,u_sn) values ('D1','100001'),('D1','100002'),('D2',null),('D3','100002')",
          "insert into jxc_xsthd (gl_djh,u_sn) values ('D1','100001'),('d3','100001')",
          "@'xs','D1','2026-01-05','G001','100001',1,10,3",
          "@'xs','D2','2026-01-05','G002','100001',1,10,3",
          "@'xt','D1','2026-01-06','G002','100001',-1,-10,-3",
          "@'xs','D3','2026-01-06','G003','100001',2,20.5,4.25",
          "@'xs','D1','2026-02-01','G001','100002',3,30,9"}},
        {"goods of one code twice, in another case, without a rate, whose rule does not pay, none",
         {"insert into jxc_lsxsd (gl_djh,u_sn) values ('D1','100001')",
          "insert into jxc_goods (g_sn,g_name,g_tclb,g_tc) values ('G009','甲',2,5),('g009','乙',3,null),"
          "('G010','丙',1,null),('G011','丁',0,7)",
          "@'xs','D1','2026-01-05','G009','100001',1,10,3",
          "@'xs','D1','2026-01-05','g009','100001',2,20,6",
          "@'xs','D1','2026-01-05','G010','100001',1,10,3",
          "@'xs','D1','2026-01-05','G011','100001',1,10,3",
          "@'xs','D1','2026-01-05',null,'100001',1,10,3"}},
        {"warehouses and salesmen alike but for case",
         {"insert into jxc_lsxsd (gl_djh,u_sn) values ('D1','ab'),('D2','AB')",
          "@'xs','D1','2026-01-05','G001','wh',1,10,3",
          "@'xs','D2','2026-01-05','G001','WH',2,20,6",
          "@'xs','D1','2026-01-05','G002','Wh',1,10,3",
          "@'xs','D2','2026-03-07','G001','WH',1,10,3"}},
    };
    const auto exactRows = [] {
        return rows("select quote(sm_month)||'|'||quote(ck_sn)||'|'||quote(u_sn)||'|'||quote(sm_tclb)||'|'||"
                    "quote(sm_tc)||'|'||quote(sm_rows)||'|'||quote(sm_sl)||'|'||quote(sm_zje)||'|'||quote(sm_lr) "
                    "from jxc_salesmonth order by 1");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearBusinessData();
        for (const char* w : c.writes)
            exec(w[0] == '@' ? QLatin1String(row) + "(" + QLatin1String(w + 1) + ")" : QString::fromUtf8(w));
        const QStringList kept = exactRows();
        EXPECT_FALSE(kept.isEmpty());
        keptfigures::pause({QStringLiteral("jxc_salesmonth")});
        keptfigures::ensure();
        ASSERT_TRUE(salesmonths::kept());
        EXPECT_EQ(exactRows().join('\n').toStdString(), kept.join('\n').toStdString());
    }
}

}  // namespace

// A period is read as its whole months and the ledger rows at its two
// ends; all time, as the period menu gives it, is every month of the book
// and no row from the ledger.
TEST(SalesMonthsPeriod, SplitsIntoWholeMonthsAndEnds)
{
    struct Case {
        const char *from, *to, *sm1, *sm2, *se1, *se2;
    } cases[] = {
        {"2026-01-01", "2026-01-31", "2026-01", "2026-02", "2026-01-01", "2026-02-01"},
        {"2025-12-15", "2026-02-14", "2026-01", "2026-02", "2026-01-01", "2026-02-01"},
        {"2026-01-03", "2026-01-20", "", "", "2026-01-03", "2026-01-03"},
        {"2000-01-01", "9999-12-31", "2000-01", "9999-99", "2000-01-01", "9999-99"},
        {"2000-01-01", "9999-12-30", "2000-01", "9999-12", "2000-01-01", "9999-12-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        const QVariantMap v = salesmonths::periodValues(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(v.value("sm1").toString(), QString::fromLatin1(c.sm1));
        EXPECT_EQ(v.value("sm2").toString(), QString::fromLatin1(c.sm2));
        EXPECT_EQ(v.value("se1").toString(), QString::fromLatin1(c.se1));
        EXPECT_EQ(v.value("se2").toString(), QString::fromLatin1(c.se2));
    }
    // every month and every date of the book falls among all time's months
    const QVariantMap all = salesmonths::periodValues(QStringLiteral("2000-01-01"), QStringLiteral("9999-12-31"));
    EXPECT_LT(QStringLiteral("9999-12"), all.value("sm2").toString());
    EXPECT_LT(QStringLiteral("9999-12-31 23:59:59"), all.value("se2").toString());
}
