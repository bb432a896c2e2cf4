/*
 * Checks what a printed document is made of: its lines and the variables of its head. For the
 * lines, a setting is put into sysParams, openPrintLines returns a statement, and that statement
 * is opened in the shared dataset Q_GoodsPrin. Settings must therefore be in place before the
 * lines are opened. For the head, setReportVariables fills a map with quoted text literals, using
 * the document's row, the customer balance and the company globals.
 */
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/printdata.h"
#include "core/reportvars.h"
#include "support/accountfixture.h"

#include <stdexcept>

namespace {

// Three goods in the default class and a helper to write document lines.
class PrintTest : public AccountFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the inserts need the open account book. The
        // goods g1, g2 and g3 get the sale prices 10, 20 and 30, which the transfer test relies
        // on.
        AccountFixture::SetUp();
        for (int i = 1; i <= 3; ++i)
            execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn,g_sj) values ('g%1','商品%1','1000',%2)")
                        .arg(i)
                        .arg(i * 10));
    }
    // Goods repeat in turn while the quantity counts up from 1, so four lines are g1, g2, g3, g1
    // with quantities 1 to 4. The quantity thus reveals a line's place in entry order.
    void salesLines(const QString& doc, int n)
    {
        for (int i = 0; i < n; ++i)
            execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_dzl,t_zp,ls_sl) values "
                                   "('%1','g%2',10,0.5,'',%3)")
                        .arg(doc)
                        .arg(i % 3 + 1)
                        .arg(i + 1));
    }
    // The returned reference is the module's own dataset, not a copy. A later call replaces its
    // rows, so results must be read before the next document is printed.
    db::Dataset& print(const QString& doc, const QString& kind)
    {
        openQuery(F_DataModule->Q_GoodsPrin, openPrintLines(doc, kind));
        return F_DataModule->Q_GoodsPrin;
    }
    // Leaves the dataset past its last row. Call first() again before reading a single field.
    // Blank and null fields both come out as empty text.
    QStringList column(db::Dataset& q, const QString& field)
    {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(field).asString();
        return out;
    }
    QString lastLog() { return getScalar("select top 1 log_note from jxc_log order by id desc"); }
};

TEST_F(PrintTest, SalesPaddedToTheNextMultipleOfTheFixedRowCount)
{
    // Entry order is needed here, because the check below compares row i with quantity i + 1.
    sysParams.cs_dysx = "0";
    // Rows are filled up to the next multiple of the count: 13 lines with 10 give 20 rows, and 10
    // lines stay 10. A document without lines gets no blank page, and an empty or zero count adds
    // nothing.
    const struct {
        int lines;
        const char* rowCount;
        int rows;
    } cases[] = {{3, "12", 12}, {13, "10", 20}, {10, "10", 10}, {13, "0", 13}, {13, "", 13}, {0, "10", 0},
                   // a zero row count written otherwise pads nothing (no division by zero)
                   {13, "00", 13}};
    // Each case gets a fresh document number, so the lines of earlier cases are not counted again.
    int doc = 0;
    for (const auto& c : cases) {
        const QString no = QStringLiteral("XS%1").arg(++doc);
        salesLines(no, c.lines);
        sysParams.cs_cs005 = c.rowCount;
        db::Dataset& q = print(no, "XS");
        EXPECT_EQ(q.recordCount(), c.rows) << c.lines << " lines, N " << c.rowCount;
        const QStringList qty = column(q, "ls_sl");
        for (int i = 0; i < qty.size(); ++i)
            EXPECT_EQ(qty[i], i < c.lines ? QString::number(i + 1) : QString()) << "row " << i;
    }
}

TEST_F(PrintTest, SalesLinesCarryNameWithGiftMarkerAndDiscountedPrice)
{
    // The price of 8 times the factor 0.5 must print as 4, and the gift marker is appended to the
    // goods name.
    execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_dzl,t_zp) values ('XS1','g2',8,0.5,'(赠)')");
    sysParams.cs_cs005 = "5";
    db::Dataset& q = print("XS1", "XS");
    ASSERT_EQ(q.recordCount(), 5);
    q.first();
    EXPECT_EQ(q.fieldByName("g_name").asString(), "商品2(赠)");
    EXPECT_DOUBLE_EQ(q.fieldByName("sj").asFloat(), 4);
    EXPECT_EQ(q.fieldByName("gc_name").asString(), "默认类别");
    // The staging rows are the operator's: one per line and the blanks.
    EXPECT_EQ(getScalar("select count(*) from jxc_tempspxf where a_name='admin'"), "5");
}

TEST_F(PrintTest, ReceiptSkipsLinesWithoutGoodsAndOrdersBySetting)
{
    // Four stored lines, of which two cannot find goods: one has an empty code and one names goods
    // that do not exist. Without padding these two drop out of the print.
    execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_sl) values ('CJ1','g3',1)");
    execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_sl) values ('CJ1','',2)");
    execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_sl) values ('CJ1','g1',3)");
    execSql("insert into jxc_jhsp (gl_djh,g_sn,jh_sl) values ('CJ1','gone',4)");
    sysParams.cs_cs006 = "0";
    sysParams.cs_dysx = "0";
    EXPECT_EQ(column(print("CJ1", "CJ"), "g_sn"), QStringList({"g3", "g1"}));
    // Setting 1 sorts by goods code and setting 2 by goods name. The goods were entered as g3
    // before g1, so a sort that did not happen would show.
    sysParams.cs_dysx = "1";
    EXPECT_EQ(column(print("CJ1", "CJ"), "g_sn"), QStringList({"g1", "g3"}));
    sysParams.cs_dysx = "2";
    EXPECT_EQ(column(print("CJ1", "CJ"), "g_name"), QStringList({"商品1", "商品3"}));
    EXPECT_EQ(lastLog(), "打印采购进货单");

    // Padded: the staging row of a line without goods joins nothing and
    // prints as a blank row; entry order is kept.
    sysParams.cs_dysx = "0";
    // Padding counts all four stored lines, including the two without goods. The next multiple of
    // 3 is 6, so two blank rows are added, making four blank rows in all.
    sysParams.cs_cs006 = "3";
    EXPECT_EQ(column(print("CJ1", "CJ"), "g_sn"), QStringList({"g3", "", "g1", "", "", ""}));
    // in goods order the blank rows follow the goods, never open the page
    sysParams.cs_dysx = "1";
    EXPECT_EQ(column(print("CJ1", "CJ"), "g_sn"), QStringList({"g1", "g3", "", "", "", ""}));
    sysParams.cs_dysx = "2";
    EXPECT_EQ(column(print("CJ1", "CJ"), "g_name"), QStringList({"商品1", "商品3", "", "", "", ""}));
    EXPECT_EQ(column(print("CJ1", "CJ"), "gl_djh"), QStringList({"CJ1", "CJ1", "", "", "", ""}));
}

// The later line comes first. The difference is counted minus booked quantity: 1 - 4 = -3 for g2
// and 5 - 3 = 2 for g1.
TEST_F(PrintTest, StocktakePrintsInReverseEntryOrderWithDifference)
{
    execSql("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl) values ('PD1','g1',5,3)");
    execSql("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl) values ('PD1','g2',1,4)");
    db::Dataset& q = print("PD1", "PD");
    EXPECT_EQ(column(q, "g_sn"), QStringList({"g2", "g1"}));
    EXPECT_EQ(column(q, "cysl"), QStringList({"-3", "2"}));
    EXPECT_EQ(lastLog(), "打印库存盘点单");
}

TEST_F(PrintTest, LossAndOverflowShareColumnNames)
{
    execSql("insert into jxc_bssp (gl_djh,g_sn,bs_sl,bs_dj,bs_zje,bs_note) values ('BS1','g1',2,3,6,'破损')");
    execSql("insert into jxc_bysp (gl_djh,g_sn,by_sl,by_dj,by_zje,by_note) values ('BY1','g2',1,5,5,'多出')");
    // Both bs columns are read before BY1 is printed, because that print reuses the same dataset.
    db::Dataset& bs = print("BS1", "BS");
    EXPECT_EQ(column(bs, "dnote"), QStringList({"破损"}));
    EXPECT_EQ(column(bs, "zje"), QStringList({"6"}));
    EXPECT_EQ(column(print("BY1", "BY"), "dnote"), QStringList({"多出"}));
    EXPECT_EQ(lastLog(), "打印商品报溢单");
}

TEST_F(PrintTest, EveryPrintIsLoggedEvenWithoutLinesOrStatement)
{
    sysParams.cs_cs005 = "";
    EXPECT_EQ(print("NONE", "XS").recordCount(), 0);
    EXPECT_EQ(lastLog(), "打印商品销售单");
    const int before = getScalar("select count(*) from jxc_log").toInt();
    // An unknown kind yields no statement but still adds one log row, with an empty note. The
    // function is called directly here, since the print helper would go on to open the empty text
    // as a query.
    EXPECT_EQ(openPrintLines("X", "KB"), "");
    EXPECT_EQ(getScalar("select count(*) from jxc_log").toInt(), before + 1);
    EXPECT_EQ(lastLog(), "");
}

TEST_F(PrintTest, RowCountThatIsNotAWholeNumberIsRefused)
{
    salesLines("XS1", 2);
    // Text that is not a whole number throws instead of being read as 1 or as no padding. Only the
    // empty text and zero mean that nothing is padded.
    sysParams.cs_cs005 = "1x";
    EXPECT_THROW(openPrintLines("XS1", "XS"), std::invalid_argument);
}

// ------------------------------------------------------------ report variables

class ReportVarsTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        companyName = "我的商贸有限公司";
        companyTele = "0571-1";
        companyLxr = "张三";
        companyAddress = "杭州";
    }
    // Replaces the whole table, so that this one row is the customer's balance however often a
    // test calls it.
    void balance(double amount)
    {
        execSql("delete from jxc_ysyfk");
        execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_ljje) values ('kh','100001','2026-03-01',%1)")
                    .arg(amount));
    }
    // Writes sale XS1 anew with 100 due and 30 paid, leaving 70 open. The doubled quote in the
    // note is SQL escaping, so the stored value is O'Brien with a single one.
    void sale(int status, int settlement)
    {
        execSql("delete from jxc_lsxsd");
        execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_yfje,ls_sfje,ls_status,ls_jsfs,"
                               "ls_note,a_name) values ('XS1','100001','100001','100001','2026-03-15',100,30,%1,%2,"
                               "'O''Brien','admin')")
                    .arg(status)
                    .arg(settlement));
    }
    // Kept between calls within one test, so a test can see which entries a call clears,
    // overwrites or leaves alone. Each test starts with a new map.
    ReportVariables vars;
};

TEST_F(ReportVarsTest, PurchaseReceiptHead)
{
    execSql("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,u_sn,j_jhrq,j_yfje,j_sfje,j_yhje,j_note,j_checker,a_name,gl_djh2) "
            "values ('CJ1','100001','100001','100001','2026-03-15',12.5,10,0,'备注','admin','admin','')");
    // A purchase receipt starts from an empty map, so this leftover must be gone afterwards.
    vars["stale"] = "'x'";
    setReportVariables(vars, "CJ1", "cgjh");
    EXPECT_FALSE(vars.contains("stale"));
    EXPECT_EQ(vars["comName"], "'我的商贸有限公司'");
    EXPECT_EQ(vars["comLxr"], "'张三'");
    EXPECT_EQ(vars["ckName"], "'主仓库'");
    EXPECT_EQ(vars["uName"], "'默认员工'");
    EXPECT_EQ(vars["jhDate"], "'2026-03-15'");
    EXPECT_EQ(vars["ghsName"], "'普通供货商'");
    EXPECT_EQ(vars["xxyf"], "'12.50'");   // in the money format of the lines
    EXPECT_EQ(vars["xxsf"], "'10.00'");
    EXPECT_EQ(vars["yf"], "'壹拾贰元伍角'");
    EXPECT_EQ(vars["sf"], "'壹拾元整'");
    EXPECT_EQ(vars["checker"], "'admin'");
    // The customer balance belongs to a sale and has no entry for a purchase.
    EXPECT_FALSE(vars.contains("khqk"));
}

TEST_F(ReportVarsTest, SaleCarriesTheBalanceBeforeAndAfter)
{
    // unapproved, remainder on account: the document adds itself
    balance(500);
    // With the open 70 on account, the balance before is 500 and the balance after is 500 + 100 -
    // 30 = 570.
    sale(0, 1);
    setReportVariables(vars, "XS1", "spxs");
    EXPECT_EQ(vars["khqk"], "'500.00'");
    EXPECT_EQ(vars["ljqkje"], "'570.00'");
    EXPECT_EQ(vars["khName"], "'普通客户'");
    EXPECT_EQ(vars["yf"], "'壹佰元整'");
    // a quote inside a value stays inside the text literal
    EXPECT_EQ(vars["Note"], "'O''Brien'");

    // approved: already in the balance, taken out for the first figure
    balance(570);
    // Approval has already put the 70 into the stored 570. The first figure is therefore 570 - 70
    // = 500, and adding the document once more would count it twice.
    sale(1, 1);
    setReportVariables(vars, "XS1", "spxs");
    EXPECT_EQ(vars["khqk"], "'500.00'");
    EXPECT_EQ(vars["ljqkje"], "'570.00'");

    // paid in full: both are the current balance
    balance(500);
    // The settlement code decides, not the amounts: the row still says 100 due and 30 paid, yet
    // nothing is added to the balance.
    sale(0, 0);
    setReportVariables(vars, "XS1", "spxs");
    EXPECT_EQ(vars["khqk"], "'500.00'");
    EXPECT_EQ(vars["ljqkje"], "'500.00'");
}

TEST_F(ReportVarsTest, ReturnAmountsAreNegativeCapitals)
{
    execSql("insert into jxc_thd (gl_djh,ghs_sn,ck_sn,u_sn,th_thrq,th_yfje,th_sfje) "
            "values ('CT1','100001','100001','100001','2026-03-15',-200.5,0)");
    setReportVariables(vars, "CT1", "cgth");
    // The sign becomes a leading word and the amount is spelled without it. A paid amount of zero
    // still gives a full text and not an empty one.
    EXPECT_EQ(vars["yf"], "'负贰佰元伍角'");
    EXPECT_EQ(vars["sf"], "'零元整'");
    EXPECT_FALSE(vars.contains("gldjh2"));
}

TEST_F(ReportVarsTest, OtherKindsSetOnTopAndUnknownKindsNothing)
{
    execSql("insert into jxc_scrkd (gl_djh,ck_sn,de_sn,u_sn,sc_rq,sc_note,sc_checker,sc_chkrq) "
            "values ('SC1','100001','100002','100001','2026-03-15','n','admin','2026-03-16')");
    // Unlike receipts and sales, these kinds do not clear the map first. Values from an earlier
    // document stay unless the new kind sets the same name.
    vars["comLxr"] = "'先前'";
    setReportVariables(vars, "SC1", "SC");
    EXPECT_EQ(vars["comLxr"], "'先前'");
    EXPECT_EQ(vars["deName"], "'生产部'");
    EXPECT_EQ(vars["chkrq"], "'2026-03-16'");

    execSql("insert into jxc_bsd (gl_djh,ck_sn,u_sn,bs_bsrq,bs_note,a_name) "
            "values ('BS1','100001','100001','2026-03-15','破损','admin')");
    setReportVariables(vars, "BS1", "spbs");
    EXPECT_EQ(vars["title"], "'商品报损单'");
    EXPECT_EQ(vars["dNote"], "'破损'");
    EXPECT_EQ(vars["deName"], "'生产部'");   // kept from before

    // The whole map is compared, so an added, changed or removed entry would each be noticed.
    const ReportVariables before = vars;
    for (const char* kind : {"xshh", "JG", "WF"})
        setReportVariables(vars, "BS1", kind);
    EXPECT_EQ(vars, before);
}

TEST_F(ReportVarsTest, MissingDocumentLeavesHeadVariablesEmpty)
{
    // A missing document does not throw. The head names are still set, as quoted empty literals,
    // the balance is a formatted zero, and the company data does not depend on the document.
    setReportVariables(vars, "NONE", "spxs");
    EXPECT_EQ(vars["ckName"], "''");
    EXPECT_EQ(vars["khName"], "''");
    EXPECT_EQ(vars["khqk"], "'0.00'");
    EXPECT_EQ(vars["comName"], "'我的商贸有限公司'");
}

TEST_F(ReportVarsTest, TransferValueAtSalePrices)
{
    execSql("insert into jxc_ckxx (ck_sn,ck_name) values ('100002','二号库')");
    execSql("insert into jxc_kcdbd (gl_djh,ck_out,ck_in,u_sn,db_dbrq) values ('DB1','100001','100002','100001','2026-03-15')");
    execSql("insert into jxc_dbsp (gl_djh,g_sn,db_sl) values ('DB1','g1',2)");   // 2 x 10
    execSql("insert into jxc_dbsp (gl_djh,g_sn,db_sl) values ('DB1','g3',1)");   // 1 x 30
    // The total is 2 x 10 + 1 x 30 = 50, using the goods' sale prices from the set-up, since the
    // transfer lines carry no price.
    setReportVariables(vars, "DB1", "kcdb");
    EXPECT_EQ(vars["ckOut"], "'主仓库'");
    EXPECT_EQ(vars["ckIn"], "'二号库'");
    EXPECT_EQ(vars["yf"], "'伍拾元整'");
}

}  // namespace
