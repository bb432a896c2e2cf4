// Price and cost proposals for new document lines.
#include "core/proposals.h"
#include "engine_support.h"

namespace {

class Proposals : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        exec("update jxc_goods set g_sj=12.345,g_sj2=9.5,g_pjjj=6.5,g_jj=5 where g_sn='G001'");
        exec("update jxc_goods set g_sj=7,g_sj2=null,g_pjjj=3.333 where g_sn='G002'");
        exec("update jxc_goods set g_sj=null,g_pjjj=null where g_sn='G003'");
        exec("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kh_forbid) values ('100002','二级客户','1002',0)");
        exec("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kh_forbid) values ('100003','无类型客户','',0)");
        exec("update jxc_khxx set kt_sn='1000' where kh_sn='100001'");
        exec("insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('100001','G001',11)");
        exec("insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('100002','G001',8)");
    }

    static void row(const char* flag, const char* date, const char* goods, const char* wh, const char* avg)
    {
        exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_pjjj) "
                            "values ('%1','D','%2','%3','%4',1,%5)")
                 .arg(QLatin1String(flag), QLatin1String(date), QLatin1String(goods), QLatin1String(wh),
                      QLatin1String(avg)));
    }
};

TEST_F(Proposals, SalePriceByGradeAndQuote)
{
    struct Case {
        const char* gradesOn;   // cs_cs013
        const char* mode;       // cs_xsdj
        const char* customer;
        const char* goods;
        const char* type;
        const char* price;
    };
    const Case cases[] = {
        // Grades off: every customer is retail.
        {"0", "1", "100001", "G001", "1000", "11"},      // the customer's last price
        {"0", "1", "100002", "G001", "1000", "8"},
        {"0", "1", "100003", "G001", "1000", "12.35"},   // no quote: preset, rounded
        {"0", "0", "100001", "G001", "1000", "12.35"},   // preset mode ignores quotes
        {"0", "1", "100001", "G003", "1000", "0"},       // nothing at all
        // Grades on: the grade's price in both modes, preset when empty.
        {"1", "1", "100002", "G001", "1002", "9.5"},
        {"1", "0", "100002", "G001", "1002", "9.5"},
        {"1", "1", "100002", "G002", "1002", "7"},
        {"1", "1", "100003", "G001", "1000", "12.35"},   // a customer without a type is retail
        {"1", "1", "100001", "G001", "1000", "11"},
        {"1", "0", "100001", "G001", "1000", "12.35"},
        {"1", "1", "999999", "G002", "1000", "7"},       // unknown customer
    };
    for (const Case& c : cases) {
        sysParams.cs_cs013 = QLatin1String(c.gradesOn);
        sysParams.cs_xsdj = QLatin1String(c.mode);
        const std::string what = std::string(c.gradesOn) + "/" + c.mode + " " + c.customer + " " + c.goods;
        EXPECT_EQ(getCustomerTypeSn(QLatin1String(c.customer)), QLatin1String(c.type)) << what;
        EXPECT_EQ(getSalePrice(QLatin1String(c.customer), QLatin1String(c.goods)), QLatin1String(c.price)) << what;
    }
}

TEST_F(Proposals, CostPriceAlongTheLedger)
{
    row("cj", "2026-03-05", "G001", "100001", "10");
    row("cj", "2026-03-10", "G001", "100001", "11");
    row("xs", "2026-03-10", "G001", "100001", "12");
    row("cj", "2026-03-12", "G001", "100002", "0");
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G001','100001',1,9)");
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G001','100002',1,7.777)");
    struct Case {
        const char* ledgerOff;   // cs_cs009
        const char* goods;
        const char* wh;
        const char* date;
        double cost;
    };
    const Case cases[] = {
        {"0", "G001", "100001", "2026-03-10", 12},   // the date's newest row
        {"0", "G001", "100001", "2026-03-10 08:00:00", 12},
        {"0", "G001", "100001", "2026-03-07", 10},
        {"0", "G001", "100001", "2026-03-01", 10},   // before the first row: the first row's
        {"0", "G001", "100002", "2026-03-15", 7.78}, // an average of 0: the stock table's
        {"0", "G002", "100001", "2026-03-15", 3.33}, // no ledger, no stock row: the goods average
        {"0", "G003", "100001", "2026-03-15", 0},
        {"1", "G001", "100001", "2026-03-10", 9},    // the ledger is not read
        {"1", "G002", "100001", "2026-03-10", 3.33},
    };
    for (const Case& c : cases) {
        sysParams.cs_cs009 = QLatin1String(c.ledgerOff);
        EXPECT_DOUBLE_EQ(getCostPrice(QLatin1String(c.goods), QLatin1String(c.wh), QLatin1String(c.date)), c.cost)
            << c.ledgerOff << " " << c.goods << "@" << c.wh << " " << c.date;
    }

    // A fixed cost is the preset purchase price, even 0.
    sysParams.cs_cs009 = "0";
    exec("update jxc_goods set g_gdcbj=1 where g_sn='G001'");
    EXPECT_DOUBLE_EQ(getCostPrice("G001", "100001", "2026-03-10"), 5);
    EXPECT_DOUBLE_EQ(getCostPriceAtLine("G001", "100001", "2026-03-10", "0"), 5);
    exec("update jxc_goods set g_jj=0 where g_sn='G001'");
    EXPECT_DOUBLE_EQ(getCostPrice("G001", "100001", "2026-03-10"), 0);
}

TEST_F(Proposals, CostPriceAtALedgerRowSkipsOpeningRowsOfItsDay)
{
    row("cj", "2026-03-05", "G001", "100001", "10");
    row("qc", "2026-03-10", "G001", "100001", "8");
    row("cj", "2026-03-10", "G001", "100001", "11.004");
    const QString second = scalar("select max(id) from jxc_goodslist");
    row("xs", "2026-03-10", "G001", "100001", "12");
    const QString third = scalar("select max(id) from jxc_goodslist");
    row("qc", "2026-03-01", "G001", "100002", "4");
    row("qc", "2026-03-05", "G002", "100002", "6");
    row("cj", "2026-03-05", "G002", "100001", "0");
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G002','100001',1,2.5)");
    struct Case {
        const char* goods;
        const char* wh;
        const char* date;
        QString id;
        double cost;
    };
    const Case cases[] = {
        {"G001", "100001", "2026-03-10", third, 11},      // the same day's earlier row, rounded
        {"G001", "100001", "2026-03-10", second, 10},     // the opening row of the day is skipped
        {"G001", "100001", "2026-03-01", "0", 10},        // nothing before: the first row after
        {"G001", "100002", "2026-03-05", "999999", 4},    // only an opening row before
        {"G002", "100002", "2026-03-05", "0", 6},         // only an opening row on the day
        {"G002", "100001", "2026-03-06", "0", 2.5},       // an average of 0: the stock table's
        {"G003", "100001", "2026-03-06", "0", 0},
    };
    for (const char* ledgerOff : {"0", "1"}) {   // the setting plays no part here
        sysParams.cs_cs009 = QLatin1String(ledgerOff);
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(getCostPriceAtLine(QLatin1String(c.goods), QLatin1String(c.wh), QLatin1String(c.date), c.id),
                             c.cost)
                << c.goods << "@" << c.wh << " " << c.date << " id " << c.id.toStdString();
    }
}

}  // namespace
