// The goods' kept parties against the ledger itself: after postings, a
// back-dated document, un-approvals, a recalculation, two workstations
// writing, rows changed by hand and a period closing, the kept pairs and
// each goods' count of them equal the ledger's rows grouped by goods and
// party, codes compared without case and a NULL party a group of its own.
#include "core/kept/keptfigures.h"
#include "core/kept/goodsparties.h"
#include "core/ledgertools.h"
#include "core/periodclose.h"
#include "core/schema.h"
#include "engine_support.h"
#include "support/workstation.h"

namespace {

class GoodsParties : public EngineFixture {
protected:
    static QStringList nativeRows(const QString& sql)
    {
        QStringList out;
        for (const auto& row : accountDb().queryNative(sql).rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << db::valueText(v).toUpper();
            out << cells.join('|');
        }
        return out;
    }

    // The ledger's pairs of a set, grouped as the summaries group them.
    static QString ledgerPairs(int set, const char* kinds, const char* party)
    {
        return QStringLiteral("select %1 as s,upper(g_sn) as g,upper(coalesce(%3,'')) as p,%3 is null as n,count(*) as "
                              "r from jxc_goodslist where g_sn is not null and gl_kdrq is not null and gl_flag in (%2) "
                              "group by 2,3,4")
            .arg(set)
            .arg(QLatin1String(kinds), QLatin1String(party));
    }

    static QString directPairs()
    {
        return ledgerPairs(1, "'xs','xt'", "ghs_sn") + " union all " +
               ledgerPairs(2, "'xs','xt','ly','lt'", "ghs_name");
    }

    static void expectPartiesMatchTheLedger(const char* after)
    {
        SCOPED_TRACE(after);
        EXPECT_TRUE(goodsparties::kept());
        EXPECT_EQ(nativeRows("select gp_set,upper(g_sn),upper(gp_party),gp_null,gp_rows from jxc_goodsparties order "
                             "by 1,2,3,4")
                      .join('\n')
                      .toStdString(),
                  nativeRows("select * from (" + directPairs() + ") order by 1,2,3,4").join('\n').toStdString());
        EXPECT_EQ(nativeRows("select gp_set,upper(g_sn),gp_groups from jxc_goodsgroups order by 1,2").join('\n').toStdString(),
                  nativeRows("select s,g,count(*) from (" + directPairs() + ") group by 1,2 order by 1,2")
                      .join('\n')
                      .toStdString());
    }

    static void handRow(const QString& values)
    {
        exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ghs_sn,ghs_name,gl_sl,gl_zje) values (" +
             values + ")");
    }
};

TEST_F(GoodsParties, PartiesEqualTheLedgerThroughEveryKindOfWrite)
{
    purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 20, 200}, {"G002", 6, 66}}, 266, 0);
    purchaseDoc("CJ", "CJ2", "2026-02-10", {{"G001", 5, 60}, {"G003", 3, 30}}, 90, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
    saleDoc("XS", "XS1", "2026-01-05", {{"G001", 3, 45}, {"G002", 1, 15}}, 60, 0, 10);
    saleDoc("XS", "XS2", "2026-01-06", {{"G001", 2, 30}}, 30, 0, 10);
    saleDoc("XT", "XT1", "2026-01-20", {{"G001", 1, 15}}, 15, 0, 10);
    ASSERT_TRUE(approveSale("XS1"));
    ASSERT_TRUE(approveSale("XS2"));
    ASSERT_TRUE(approveCustomerReturn("XT1"));
    EXPECT_EQ(nativeRows("select gp_rows from jxc_goodsparties where gp_set=1 and g_sn='G001'"), QStringList{"3"});
    expectPartiesMatchTheLedger("postings");

    // a receipt dated before the sales rewrites their costs, not their pairs
    purchaseDoc("CJ", "CJ3", "2025-12-31", {{"G001", 4, 32}}, 32, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ3"));
    expectPartiesMatchTheLedger("back-dated receipt");

    ASSERT_TRUE(docs::unapprove(dockinds::byKey("XS"), "XS1", [](const QString&) { return true; }).ok());
    expectPartiesMatchTheLedger("sale un-approved");

    // while this workstation's operator is asked, another approves a sale
    // of the same goods
    saleDoc("XS", "XS3", "2026-01-21", {{"G001", 1, 16}, {"G002", 2, 30}}, 46, 0, 11);
    Workstation other;
    const docs::Outcome o = docs::unapprove(dockinds::byKey("XS"), "XS2", [&](const QString&) {
        EXPECT_TRUE(other.run([] { return approveSale("XS3"); }));
        return true;
    });
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    expectPartiesMatchTheLedger("two workstations");

    ledgertools::recalcLedger("2025-01-01", "-1");
    expectPartiesMatchTheLedger("recalculated");

    // rows written and changed by hand: other parties, a party in another
    // case, none, a requisition and its return, a row without a date or a
    // goods, rows moved to another party, goods, kind or out of the ledger
    handRow("'xs','XS9','2026-01-31','G002','100001','100002','华联超市',2,20");
    handRow("'xs','XS9','2026-01-31','g002','100001','100002','华联超市',1,10");
    handRow("'xt','XT9','2026-02-01','G002','100001','100002','华联超市(新)',-1,-10");
    handRow("'xs','XS8','2026-02-02','G003','100001',null,null,1,9");
    handRow("'ly','LY1','2026-02-03','G003','100001','300001','生产部',1,9");
    handRow("'lt','LT1','2026-02-04','G003','100001','300001',null,-1,-9");
    handRow("'xs','XS7',null,'G003','100001','100003','万家',1,9");
    handRow("'xs','XS7','2026-02-05',null,'100001','100003','万家',1,9");
    expectPartiesMatchTheLedger("rows written by hand");
    exec("update jxc_goodslist set ghs_sn='100003',ghs_name='万家' where gl_djh='XS3' and g_sn='G002'");
    exec("update jxc_goodslist set g_sn='G002' where gl_djh='XS8'");
    exec("update jxc_goodslist set gl_flag='cj' where gl_djh='XT9'");
    exec("update jxc_goodslist set gl_flag='ly' where gl_djh='XS9' and g_sn='g002'");
    exec("update jxc_goodslist set gl_kdrq='2026-02-05' where gl_djh='XS7' and g_sn='G003'");
    exec("update jxc_goodslist set g_sn='G001' where gl_djh='XS7' and g_sn is null");
    exec("update jxc_goodslist set ghs_sn=null where gl_djh='LY1'");
    exec("delete from jxc_goodslist where gl_djh='XS3'");
    expectPartiesMatchTheLedger("rows changed by hand");

    // a book that gets them on opening gets what the writers kept
    const QStringList kept = nativeRows("select * from jxc_goodsparties order by 1,2,3,4");
    keptfigures::pause({QStringLiteral("jxc_goodsparties")});
    EXPECT_FALSE(goodsparties::kept());
    upgradeDatabase();
    EXPECT_EQ(nativeRows("select * from jxc_goodsparties order by 1,2,3,4"), kept);
    expectPartiesMatchTheLedger("made on opening");
}

// A fill names each pair, and each of its months, by its goods and party
// with their ASCII letters in capitals, whatever the case its rows write
// them in (other letters kept as they are, as the key compares them); a
// pair is its months added up; a NULL party and an empty one are two
// groups. Against the ledger's rows grouped by those names.
TEST_F(GoodsParties, AFillNamesEachGroupInCapitals)
{
    handRow("'xs','A1','2026-01-05','g001','100001','p1','Shop',1,1");
    handRow("'Xs','A2','2026-01-03','G001','100001','P1','shop',1,1");
    handRow("'xt','A3','2026-02-01','G001','100001','p1','SHOP',-1,-1");
    handRow("'xs','A4','2026-02-09','g001','100001','P1','Shop',1,1");
    handRow("'ly','A5','2026-03-01','g001','100001',null,'SHOP',1,1");
    handRow("'xs','A6','2026-01-07','G001','100001',null,null,1,1");
    handRow("'xs','A7','2026-01-08','g001','100001','','',1,1");
    handRow("'lt','A8','2026-01-09','G002','100001','X','shop',-1,-1");
    handRow("'xs','A9','2026-01-10','g002','100001','c1','café',1,1");
    handRow("'xs','A10','2026-01-11','G002','100001','C1','CAFÉ',1,1");
    keptfigures::pause({QStringLiteral("jxc_goodsparties"), QStringLiteral("jxc_goodspartymonth")});
    keptfigures::ensure();
    const auto exactRows = [](const QString& sql) {
        QStringList out;
        for (const auto& row : accountDb().queryNative(sql).rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << db::valueText(v);
            out << cells.join('|');
        }
        out.sort();
        return out.join('\n').toStdString();
    };
    const auto ofSet = [](int set, const char* kinds, const char* party) {
        return QStringLiteral("select %1 as s,upper(g_sn) as g,upper(coalesce(%3,'')) as p,%3 is null as n,"
                              "substr(gl_kdrq,1,7) as m from jxc_goodslist where g_sn is not null and gl_kdrq is not "
                              "null and gl_flag in (%2)")
            .arg(set)
            .arg(QLatin1String(kinds), QLatin1String(party));
    };
    const QString named = ofSet(1, "'xs','xt'", "ghs_sn") + " union all " + ofSet(2, "'xs','xt','ly','lt'", "ghs_name");
    EXPECT_EQ(exactRows("select gp_set,typeof(gp_set),g_sn,gp_party,gp_null,typeof(gp_null),gp_rows,typeof(gp_rows) "
                        "from jxc_goodsparties"),
              exactRows(QStringLiteral("select s,'integer',g,p,n,'integer',count(*),'integer' from (%1) group by "
                                       "s,g,p,n")
                            .arg(named)));
    EXPECT_EQ(exactRows("select gp_set,gp_month,g_sn,gp_party,gp_null,gp_rows,gp_prev,typeof(gp_prev) from "
                        "jxc_goodspartymonth"),
              exactRows(QStringLiteral("select s,m,g,p,n,count(*),lag(m,1,'') over (partition by s,g,p,n order by m),"
                                       "'text' from (%1) group by s,g,p,n,m")
                            .arg(named)));
    // what the summaries read of them: a goods' groups
    EXPECT_EQ(exactRows("select gp_set,g_sn,gp_groups from jxc_goodsgroups"),
              exactRows(QStringLiteral("select s,g,count(distinct p||'|'||n) from (%1) group by s,g").arg(named)));
}

// The period closing folds the closed months into opening rows, which are
// no sales: the pairs are made again from what stays and kept on after.
TEST_F(GoodsParties, PeriodClosingMakesThePairsAgain)
{
    ASSERT_NO_FATAL_FAILURE(tradeAroundTheYearEnd());
    expectPartiesMatchTheLedger("before closing");
    settlePeriod("2025-12-31");
    expectPartiesMatchTheLedger("closed");
    saleDoc("XS", "XS3", "2026-01-20", {{"G001", 2, 30}}, 30, 0, 10);
    ASSERT_TRUE(approveSale("XS3"));
    expectPartiesMatchTheLedger("posted after closing");
    clearBusinessData();
    EXPECT_TRUE(nativeRows("select * from jxc_goodsparties").isEmpty());
    saleDoc("XS", "XS1", "2026-03-01", {{"G002", 1, 15}}, 15, 0, 10);
    ASSERT_TRUE(approveSale("XS1"));
    expectPartiesMatchTheLedger("cleared");
}

}  // namespace
