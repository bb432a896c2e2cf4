// The shipped templates against the data their prints hand them: every
// field and name a template reads must be a column of its dataset or a
// variable that is set, else it prints blank and totals 0.
#include "core/datamodule.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/printdata.h"
#include "core/reportvars.h"
#include "platform/report/report.h"
#include "support/accountfixture.h"

#include <QDir>

namespace {

// Joins the name to the report folder below the directory in JXC_SOURCE_DIR. With that variable
// unset the folder becomes /report at the root of the file system, so the tests have to be started
// with it set.
QString shipped(const QString& name)
{
    return QDir(qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report")).filePath(name);
}

// Each test puts a few rows into the account database and prepares templates over them. The result
// to look at is the list of names a template could not resolve, so most values in the rows matter
// little. What matters is that the rows survive the joins of the statements.
class PrintTemplates : public AccountFixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first, since the insert below needs the account database it
        // belongs to.
        AccountFixture::SetUp();
        // G001 is the goods that the document lines, the stock row and the ledger row refer to.
        // The statements join jxc_goods by g_sn, so without this row they would come back empty.
        // Its class 1000 matters in the same way to the statements that join jxc_goodsclass by
        // gc_sn, and its price 9 gives the stock query a sale value.
        accountDb().exec("insert into jxc_goods (g_sn,g_name,gc_sn,dw_name,g_sj) values ('G001','扳手','1000','把',9)");
    }
    static void exec(const QString& sql) { accountDb().exec(sql); }

    // One document of the kind, pending, with one line of G001.
    static void document(const DocKindDef& k, const QString& number)
    {
        // cols and vals run in parallel: whatever is appended to one needs its partner appended to
        // the other at the same place. Names that vary between head tables come from the kind's
        // definition, the rest are common to the kinds used here.
        QStringList cols = {"gl_djh", k.headDate, k.headStatus, k.headWarehouse, "u_sn", "a_name"};
        // The values go into the statement as SQL text, so strings carry their own quotes and
        // numbers do not. Status 0 is what the pending statements filter on. 100001 serves as
        // warehouse and user here and as party below, so the joins on those tables need a row of
        // that number in each of them.
        QStringList vals = {"'" + number + "'", "'2026-03-15'", "0", "'100001'", "'100001'", "'admin'"};
        // A kind without a party or a second warehouse has an empty column name here, and
        // appending it would break the insert. A transfer gets 100001 on both sides, so its
        // incoming and outgoing warehouse are the same one and both joins find it.
        for (const QString& c : {k.headParty, k.headSecondWarehouse})
            if (!c.isEmpty()) {
                cols << c;
                vals << "'100001'";
            }
        // Zero is enough for the money columns, because the tests using these documents look for
        // missing names and compare no totals. A kind lacking one of the columns skips it.
        for (const QString& c : {k.headDue, k.headPaid, k.headDiscount, k.headSettlement})
            if (!c.isEmpty()) {
                cols << c;
                vals << "0";
            }
        // Written just for kinds whose head table has such a column. The value is a number and
        // goes in unquoted.
        if (!k.headKindColumn.isEmpty()) {
            cols << k.headKindColumn;
            vals << QString::number(k.headKindValue);
        }
        exec("insert into " + k.headTable + " (" + cols.join(',') + ") values (" + vals.join(',') + ")");
        QStringList lcols = {"gl_djh", "g_sn", k.lineQty, k.linePrice, k.lineAmount};
        // Two pieces at 3 make 6, so quantity, price and amount agree with each other.
        QStringList lvals = {"'" + number + "'", "'G001'", "2", "3", "6"};
        // Where the kind records a book quantity it becomes 1 against the 2 of the line, which
        // leaves a difference of 1 instead of 0.
        if (!k.lineBookQty.isEmpty()) {
            lcols << k.lineBookQty;
            lvals << "1";
        }
        exec("insert into " + k.lineTable + " (" + lcols.join(',') + ") values (" + lvals.join(',') + ")");
    }

    // What the template reads that its data lacks.
    static std::string unknown(const QString& templ, const QString& dsName, db::Dataset* ds,
                               const ReportVariables& vars)
    {
        // A new report for every call keeps datasets and variables of an earlier template from
        // filling a gap in this one.
        report::Report r;
        // The load is checked by itself because the returned list of names cannot tell a template
        // that was not read from one that lacks nothing. It is an EXPECT since the fatal form
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(r.loadFromFile(shipped(templ))) << templ.toStdString();
        // The template addresses its rows by this name, so it has to be the one written in the
        // template: frxDBDataset1 for document forms, the template's own name for most lists. The
        // dataset is handed over as a pointer and must stay open until prepare has run.
        r.setDataset(dsName, ds);
        for (auto it = vars.begin(); it != vars.end(); ++it)
            r.setVariable(it.key(), it.value());
        // An empty string means that everything was resolved. Otherwise the comma-separated names
        // appear directly in the message of the failed comparison.
        return r.prepare().unknownFields.join(',').toStdString();
    }
    // The same over the rows of a statement (it must find some).
    static std::string unknownOver(const QString& templ, const QString& dsName, const QString& sql,
                                   const ReportVariables& vars)
    {
        db::Dataset q;
        q.setConnection(&accountDb());
        q.setSql(sql);
        q.open();
        // The statements use inner joins, so one missing party, warehouse or user drops the row.
        // The count makes that visible as a fault of the data and keeps it apart from a name the
        // template cannot find. The run goes on to the template either way.
        EXPECT_GE(q.recordCount(), 1) << templ.toStdString();
        // q lives until this call has returned, which covers the whole life of the report that
        // points to it.
        return unknown(templ, dsName, &q, vars);
    }
};

// The document forms: the print lines and the head variables of a saved
// document of their kind.
TEST_F(PrintTemplates, DocumentFormsReadThePrintLinesAndHeadVariables)
{
    // A loss (BS) and an overage (BY) share their two templates, so every field in those must be
    // found in the print lines of both kinds. The stocktake has a single form.
    const struct {
        const char* kind;
        QStringList templates;
    } cases[] = {
        {"CJ", {"cgjh.fr3", "cgjh2.fr3"}},   {"CT", {"cgth.fr3", "cgth2.fr3"}},
        {"XS", {"spxs.fr3", "spxs4.fr3"}},   {"XT", {"xsth.fr3", "xsth4.fr3"}},
        {"SC", {"scrkd.fr3", "scrkd2.fr3"}}, {"ST", {"sctkd.fr3", "sctkd2.fr3"}},
        {"LY", {"bmlyd.fr3", "bmlyd2.fr3"}}, {"LT", {"bmthd.fr3", "bmthd2.fr3"}},
        {"DB", {"kcdbd.fr3", "kcdbd2.fr3"}}, {"PD", {"kcpdd.fr3"}},
        {"BS", {"bsby.fr3", "bsby2.fr3"}},   {"BY", {"bsby.fr3", "bsby2.fr3"}},
    };
    // Runs on across the kinds, so no two documents of this test share a number.
    int n = 0;
    for (const auto& c : cases) {
        const DocKindDef& k = dockinds::byKey(QString::fromLatin1(c.kind));
        const QString number = QStringLiteral("%1260315%2").arg(QString::fromLatin1(c.kind)).arg(++n, 5, 10, QChar('0'));
        document(k, number);
        // Q_GoodsPrin belongs to the data module and is used again in each round. It has to be
        // opened for this document before its templates are prepared, or they would read the lines
        // of the previous kind.
        openQuery(F_DataModule->Q_GoodsPrin, openPrintLines(number, k.key));
        // document() writes one line, so exactly one is expected. The fatal check ends the test
        // here, since templates read over the wrong rows would say nothing.
        ASSERT_EQ(F_DataModule->Q_GoodsPrin.recordCount(), 1) << c.kind;
        // Declared inside the loop, so a variable set for an earlier kind cannot hide one that
        // this kind fails to set.
        ReportVariables vars;
        setReportVariables(vars, number, k.reportKind);
        for (const QString& t : c.templates) {
            // unknown() returns just the names, so the trace is what tells which template of the
            // kind they came from.
            SCOPED_TRACE(t.toStdString());
            EXPECT_EQ(unknown(t, "frxDBDataset1", &F_DataModule->Q_GoodsPrin, vars), "");
        }
    }
}

// The pending lists: the heads (a.* of the head table) with the owed
// amount, the kind's further columns (a customer return's amounts turned
// positive) and the party, warehouse and handler names, as the document
// frame's pending page reads them for every kind with a party.
TEST_F(PrintTemplates, PendingListsReadTheHeadsOfTheirKind)
{
    // templ serves twice, as the file name without its ending and as the name of the dataset. more
    // is appended straight after the last selected column and therefore starts with a comma. Seven
    // kinds leave it empty, the customer return adds its two amounts under the names yfje and
    // sfje.
    const struct {
        const char* kind;
        const char* templ;
        const char* more = "";
    } cases[] = {{"CJ", "cgjhdsh"}, {"CT", "cgthdsh"}, {"XS", "spxsdsh"},
                 {"XT", "xsthdsh", ",-a.th_yfje as yfje,-a.th_sfje as sfje"},
                 {"SC", "scrkdsh"}, {"ST", "sctkdsh"}, {"LY", "bmlydsh"}, {"LT", "bmthdsh"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ);
        const DocKindDef& k = dockinds::byKey(QString::fromLatin1(c.kind));
        // The numbers run from P1 for CJ to P8 for LT. The statement below filters on them, so it
        // returns the head just written.
        const QString number = QStringLiteral("P%1").arg(++n);
        document(k, number);
        // The name column follows from the key column: kh_sn gives kh_name. The copy is needed
        // because replace changes the string it is called on, and the kind's definition must stay
        // as it is.
        const QString party = QString(k.headParty).replace("_sn", "_name");
        // Any party that is neither ghs_sn nor kh_sn is looked up in jxc_dept. A kind without a
        // party must therefore stay out of the table above, as its empty column name would give a
        // broken statement.
        const QString partyTable = k.headParty == "ghs_sn" ? "jxc_ghsxx" : k.headParty == "kh_sn" ? "jxc_khxx" : "jxc_dept";
        // The owed amount is a constant 0, since the column has to exist but its value is not
        // compared. For XS the party part reads b.kh_name from jxc_khxx b, joined by
        // a.kh_sn=b.kh_sn.
        const QString sql = "select a.*,0 as wfje,b." + party + ",c.ck_name,d.u_name" + QString::fromLatin1(c.more) + " from " + k.headTable + " a," +
                            partyTable + " b,jxc_ckxx c,jxc_user d where a." + k.headParty + "=b." + k.headParty +
                            " and a." + k.headWarehouse + "=c.ck_sn and a.u_sn=d.u_sn and a.gl_djh='" + number + "'";
        EXPECT_EQ(unknownOver(QString::fromLatin1(c.templ) + ".fr3", c.templ, sql, companyVariables()), "");
    }
}

// The query views of the sales, customer return, production, department, loss,
// stocktake and transfer windows, the stock query, the receipt and issue statistics and the stock movements: the
// document list, the goods summary and the ledger lines, as their
// statements give them (period, warehouse and search conditions left out);
// losses, stocktakes and transfers list their pending documents in views
// of their own.
TEST_F(PrintTemplates, QueryListsReadTheirViews)
{
    // One document per window is enough for the joins below to return a row. No BY document is
    // saved: in the pending list of losses and overages the union gets its row from the BS side,
    // and the BY side adds none.
    document(dockinds::byKey("XS"), "XS26031500001");
    document(dockinds::byKey("XT"), "XT26031500001");
    document(dockinds::byKey("BS"), "BS26031500001");
    document(dockinds::byKey("PD"), "PD26031500001");
    document(dockinds::byKey("DB"), "DB26031500001");
    document(dockinds::byKey("SC"), "SC26031500001");
    document(dockinds::byKey("LY"), "LY26031500001");
    // Four pieces at a cost of 2.5 give the stock query a stock value of 10 and, with the goods'
    // price of 9, a sale value of 36. The pending stocktakes read the same row for the present
    // stock.
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','100001',4,2.5,0)");
    // document() fills just head and line tables, so the ledger row is written by hand. Its ghs_sn
    // holds the customer's number, which the sales detail joins to kh_sn, and gl_flag xs is what
    // that statement selects. Profit 1 on an amount of 6 gives a margin of about 16.67 percent.
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,gl_lr,ghs_sn,ghs_name,"
         "ck_sn) values ('xs','XS26031500001','2026-03-15','G001','扳手',3,2,6,1,'100001','普通客户','100001')");
    // The aliases are the point of these statements, as the templates ask for names such as djh,
    // rq or wfje. They are copies, so a column added to a window's statement for its template has
    // to be added here as well. The expressions behind the aliases count for less than their
    // names.
    const struct {
        const char* templ;
        const char* sql;
    } cases[] = {
        {"spxsdjb",
         "select * from (select a.gl_djh as djh,a.kh_sn,a.ck_sn,a.ls_xsrq as rq,a.ls_yfje as yfje,a.ls_sfje as sfje,"
         "(a.ls_yfje-a.ls_sfje-a.ls_yhje) as wfje,a.ls_yhje as yhje,'商品销售付款' as fktype,a.ls_note as dnote,"
         "a.a_name,b.kh_name,b.kh_jm,'1' as dsort,a.ls_checker,a.ls_chkrq,c.ck_name,d.u_name,a.gl_djh2 from jxc_lsxsd a,"
         "jxc_khxx b,jxc_ckxx c,jxc_user d where a.kh_sn=b.kh_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn) DERIVEDTBL"},
        {"spxshzb",
         "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
         "(select g_sn,sum(d.ls_sl) as sl,sum(d.ls_zje) as zje from jxc_lsxssp d group by d.g_sn) b where a.g_sn=b.g_sn"},
        {"spxsmxb",
         "select a.*,a.gl_lr as lr,iif(a.gl_zje<>0,a.gl_lr*100.00/a.gl_zje,0) as lrl from jxc_goodslist a,jxc_goods b,"
         "jxc_khxx c,jxc_ckxx d where a.g_sn=b.g_sn and a.ghs_sn=c.kh_sn and a.ck_sn=d.ck_sn and a.gl_flag='xs'"},
        {"xsthdjb",
         "select a.*,(a.th_yfje)-(a.th_sfje) as wfje,a.th_yfje as yfje,a.th_sfje as sfje,b.kh_name,b.kh_jm,"
         "'销售退货' as gtype,0 as yhje,c.ck_name,d.u_name from jxc_xsthd a,jxc_khxx b,jxc_ckxx c,jxc_user d where "
         "a.kh_sn=b.kh_sn and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn"},
        {"xsthhzb",
         "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
         "(select c.g_sn,sum(c.th_sl) as sl,sum(c.th_zje) as zje from jxc_xsthsp c group by c.g_sn) b where a.g_sn=b.g_sn"},
        {"xsthmxb", "select a.*,(-1*a.gl_sl) as sl,(-1*a.gl_zje) as zje from jxc_goodslist a"},
        {"scrkdjb",
         "select a.*,c.de_name,e.zsl,a.sc_sfje as zje,'入库单' as scnote,b.ck_name,d.u_name from jxc_scrkd a,jxc_dept c,"
         "jxc_ckxx b,jxc_user d,(select gl_djh,sum(sc_flag*sc_sl) as zsl from jxc_scrksp group by gl_djh) e where "
         "a.de_sn=c.de_sn and a.gl_djh=e.gl_djh and a.sc_flag=1 and a.ck_sn=b.ck_sn and a.u_sn=d.u_sn"},
        {"scrkhzb",
         "select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,c.de_name,b.de_sn,b.zsl,b.zje from jxc_goods a,"
         "(select m.g_sn,n.de_sn,sum(m.sc_flag*m.sc_sl) as zsl,sum(m.sc_flag*m.sc_zje) as zje from jxc_scrksp m,"
         "jxc_scrkd n where m.gl_djh=n.gl_djh and n.sc_flag=1 group by m.g_sn,n.de_sn) b,jxc_dept c where "
         "a.g_sn=b.g_sn and b.de_sn=c.de_sn"},
        {"scrkmxb", "select a.*,'入库单' as scnote from jxc_goodslist a"},
        {"bmlydjb",
         "select a.*,c.de_name,a.ly_zje as zje,e.ck_name,f.u_name from jxc_bmlyd a,jxc_dept c,jxc_ckxx e,jxc_user f "
         "where a.de_sn=c.de_sn and a.ly_flag=1 and a.ck_sn=e.ck_sn and a.u_sn=f.u_sn"},
        {"bmlyhzb",
         "select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,c.de_name,b.de_sn,b.zsl,b.zje from jxc_goods a,"
         "(select m.g_sn,n.de_sn,sum(m.ly_sl) as zsl,sum(m.ly_zje) as zje from jxc_bmlysp m,jxc_bmlyd n where "
         "m.gl_djh=n.gl_djh and n.ly_flag=1 group by m.g_sn,n.de_sn) b,jxc_dept c where a.g_sn=b.g_sn and b.de_sn=c.de_sn"},
        {"bmlymxb", "select a.* from jxc_goodslist a"},
        // the stock query: per goods its stock, sales stock, cost, sale value,
        // average cost and stock value
        {"kccx",
         "select * from (select a.g_sn,a.g_name,a.gg_name,a.dw_name,a.color_name,sum(b.kc_sl) as kcsl,"
         "sum(b.kc_xssl) as xssl,sum(b.kc_sl*b.kc_cbj) as zje,a.g_pjjj as cbjj,a.g_sj*sum(b.kc_sl) as xszje,"
         "sum(b.kc_sl*b.kc_cbj) as kczje from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn group by a.g_sn,a.g_name,"
         "a.gg_name,a.dw_name,a.color_name,a.g_pjjj,a.g_sj) DERIVEDTBL order by g_sn"},
        {"rktjb",
         "select a.*,c.gc_name,d.g_bz from jxc_goodslist a,jxc_ckxx b,jxc_goodsclass c,jxc_goods d where "
         "a.ck_sn=b.ck_sn and a.g_sn=d.g_sn and d.gc_sn=c.gc_sn"},
        {"cktjb",
         "select a.id,a.g_sn,a.g_name,a.gl_djh,a.gl_kdrq,a.ghs_name,a.gl_dj,a.gl_sl,a.gl_zje,a.dw_name,a.gg_name,"
         "a.color_name,a.u_name,a.ck_name,a.t_ph,a.gl_note,c.gc_name,d.g_sccs,e.kh_address,e.z_name,a.gl_flag from "
         "jxc_goodslist a,jxc_ckxx b,jxc_goodsclass c,jxc_goods d,jxc_khxx e where a.ck_sn=b.ck_sn and a.g_sn=d.g_sn "
         "and c.gc_sn=d.gc_sn and a.ghs_sn=e.kh_sn"},
        // movement detail and summary: the result columns their windows name
        {"jxcmxb",
         "select a.*,'采购入库' as dnote,a.gl_dj as rkdj,a.gl_sl as rksl,a.gl_zje as rkje,0 as ckdj,0 as cksl,0 as ckje,"
         "c.gc_name from jxc_goodslist a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn"},
        {"jxchzb",
         "select b.g_sn,0 as gl_kc,0 as gl_kczje,2 as rksl,6 as rkzje,0 as cksl,0 as ckzje,2 as glkc,6 as glkczje,"
         "c.gc_name,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_goods b,jxc_goodsclass c where b.gc_sn=c.gc_sn"},
        {"kcdbdsh",
         "select a.*,b.ck_name as drck,c.ck_name as dcck,d.u_name from jxc_kcdbd a,jxc_ckxx b,jxc_ckxx c,jxc_user d "
         "where a.ck_in=b.ck_sn and a.ck_out=c.ck_sn and a.u_sn=d.u_sn and a.db_status=0"},
        {"kcdbdjb",
         "select a.*,b.ck_name as drck,c.ck_name as dcck,d.u_name from jxc_kcdbd a,jxc_ckxx b,jxc_ckxx c,jxc_user d "
         "where a.ck_in=b.ck_sn and a.ck_out=c.ck_sn and a.u_sn=d.u_sn"},
        {"kcdbhzb",
         "select a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.* from jxc_goods a,(select x.g_sn,"
         "sum(x.db_sl) as sl,sum(x.db_zje) as zje from jxc_dbsp x,jxc_kcdbd y where x.gl_djh=y.gl_djh group by "
         "x.g_sn) b where a.g_sn=b.g_sn"},
        {"kcdbmxb",
         "select a.*,b.db_sl,b.db_dj,b.db_zje,b.g_sn,b.db_sj,f.g_name,c.ck_name as dcck,d.ck_name as drck,e.u_name "
         "from jxc_kcdbd a,jxc_dbsp b,jxc_ckxx c,jxc_ckxx d,jxc_user e,jxc_goods f where a.gl_djh=b.gl_djh and "
         "a.ck_out=c.ck_sn and a.ck_in=d.ck_sn and a.u_sn=e.u_sn and b.g_sn=f.g_sn"},
        {"kcpddsh",
         "select a.*,(select sum(l.pd_sl) from jxc_kcpdsp l where l.gl_djh=a.gl_djh) as pdsl_now,"
         "(select sum(coalesce(s.kc_sl,0)) from jxc_kcpdsp l left join jxc_kcsp s on s.g_sn=l.g_sn and "
         "s.ck_sn=a.ck_sn where l.gl_djh=a.gl_djh) as kcsl_now,a.pd_sl-kc_sl as cysl,b.ck_name from jxc_kcpd a,"
         "jxc_ckxx b where a.ck_sn=b.ck_sn and a.pd_status=0"},
        {"kcpddjb", "select a.*,a.pd_sl-kc_sl as cysl,b.ck_name from jxc_kcpd a,jxc_ckxx b where a.ck_sn=b.ck_sn"},
        {"kcpdmxb",
         "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,a.pd_sl-a.kc_sl as cysl,c.pd_rq,c.pd_checker,c.pd_chkrq,"
         "d.ck_name from jxc_kcpdsp a,jxc_goods b,jxc_kcpd c,jxc_ckxx d where a.gl_djh=c.gl_djh and a.g_sn=b.g_sn and "
         "c.ck_sn=d.ck_sn"},
        {"bsbydsh",
         "select a.gl_djh,a.bs_bsrq as rq,a.bs_note as dnote,a.a_name,b.ck_name,c.u_name,'商品报损' as djlx,a.ck_sn "
         "from jxc_bsd a,jxc_ckxx b,jxc_user c where a.ck_sn=b.ck_sn and a.u_sn=c.u_sn and a.bs_status=0 union "
         "select a.gl_djh,a.by_byrq as rq,a.by_note as dnote,a.a_name,b.ck_name,c.u_name,'商品报溢' as djlx,a.ck_sn "
         "from jxc_byd a,jxc_ckxx b,jxc_user c where a.ck_sn=b.ck_sn and a.u_sn=c.u_sn and a.by_status=0"},
        {"bsbydjb",
         "select a.gl_djh,a.bs_bsrq as rq,a.bs_note as dnote,a.a_name,b.ck_name,c.u_name,a.bs_checker as checker,"
         "a.bs_chkrq as chkrq from jxc_bsd a,jxc_ckxx b,jxc_user c where a.ck_sn=b.ck_sn and a.u_sn=c.u_sn"},
        {"bsbyhzb",
         "select a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.* from jxc_goods a,(select x.g_sn,"
         "sum(x.bs_sl) as sl from jxc_bssp x,jxc_bsd y where x.gl_djh=y.gl_djh group by x.g_sn) b where a.g_sn=b.g_sn"},
        {"bsbymxb",
         "select a.bs_bsrq as rq,a.gl_djh,a.a_name,b.g_sn,b.bs_sl as sl,b.bs_note as dnote,c.g_name,c.gg_name,"
         "c.color_name,d.ck_name,e.u_name,a.bs_checker as checker,a.bs_chkrq as chkrq,b.bs_dj as dj,b.bs_zje as zje "
         "from jxc_bsd a,jxc_bssp b,jxc_goods c,jxc_ckxx d,jxc_user e where a.gl_djh=b.gl_djh and a.ck_sn=d.ck_sn and "
         "a.u_sn=e.u_sn and b.g_sn=c.g_sn"},
    };
    // One set of variables serves the whole table. The title speaks of sales documents even for
    // stock or loss lists, which does no harm because the variable has to be present and its text
    // is not compared.
    ReportVariables vars = companyVariables();
    vars["date1"] = reportText("2026-03-01");
    vars["date2"] = reportText("2026-03-15");
    vars["bTitle"] = reportText("所有客户销售单据");
    vars["ckName"] = reportText("所有仓库");
    // The statements contain Chinese literals and are decoded as UTF-8, while the template names
    // are plain ASCII. The failure message shows the missing names, and a failed load or count
    // also names the template.
    for (const auto& c : cases)
        EXPECT_EQ(unknownOver(QString::fromLatin1(c.templ) + ".fr3", c.templ, QString::fromUtf8(c.sql), vars), "");
}

// The registers of receivables, payables, receipts and payments and the
// balance statements, over the rows of their windows.
TEST_F(PrintTemplates, RegistersAndStatementsReadTheirRows)
{
    // A single row of type kh serves customers and suppliers alike: the register statements join
    // k_ghskh to the party table and do not look at k_type. This works as long as 100001 exists in
    // both party tables.
    exec("insert into jxc_ysyfk_dj (gl_djh,k_rq,k_yfje,k_sfje,k_fkfs,k_type,k_ghskh,u_sn,a_name,k_note) values "
         "('YS2603150001','2026-03-15',100,0,'','kh','100001','100001','admin','')");
    // The balance statements read jxc_ysyfk, not jxc_ysyfk_dj, so the same entry is needed a
    // second time in this table.
    exec("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_yhje,k_ljje,k_type,k_ghskh,u_sn,a_name,k_djtxt,k_note) "
         "values ('YS2603150001','2026-03-15',100,0,0,100,'kh','100001','100001','admin','应收款','')");
    // %1 the party (kh or ghs), %2 its table
    const char* registers = "select a.*,b.u_name,c.%1_name from jxc_ysyfk_dj a,jxc_user b,%2 c where "
                            "a.u_sn=b.u_sn and a.k_ghskh=c.%1_sn";
    // %1 stands here several times, and arg replaces all of its occurrences. For kh the party
    // columns become b.kh_name, b.kh_tele and b.kh_address, joined by b.kh_sn.
    const char* statement =
        "select distinct a.id,a.k_ghskh,a.a_name,a.u_sn,c.u_name,a.k_fkfs,a.k_sfje,a.k_yhje,a.k_qcje,a.k_ljje,a.k_yfje,"
        "a.k_type,a.k_djlx,a.k_djtxt,a.k_note,a.k_flag,a.k_rq,a.gl_djh,b.%1_name,b.%1_tele,b.%1_address,2 as dsort "
        "from jxc_ysyfk a,jxc_user c,%2 b where a.k_ghskh=b.%1_sn and a.u_sn=c.u_sn";
    // Template and dataset names are kept apart because they can differ: fkdjb reads its rows as
    // yfkfk, yskdjb as yskdj. With the wrong dataset name the template's fields would not be
    // found.
    const struct {
        const char* templ;
        const char* ds;
        const char* party;
        const char* sql;
    } cases[] = {
        {"yskdjb", "yskdj", "kh", registers},    {"yfkdjb", "yfkdj", "ghs", registers},
        {"ysksk", "ysksk", "kh", registers},     {"fkdjb", "yfkfk", "ghs", registers},
        {"yskmxb", "yskmxb", "kh", statement},   {"yfkmxb", "yfkmxb", "ghs", statement},
    };
    ReportVariables vars = companyVariables();
    vars["date1"] = reportText("2026-03-01");
    vars["date2"] = reportText("2026-03-15");
    for (const auto& c : cases) {
        const QString party = QString::fromLatin1(c.party);
        // Both places are filled in one call. For yfkdjb the statement selects c.ghs_name from
        // jxc_ghsxx c where a.k_ghskh=c.ghs_sn.
        const QString sql = QString::fromLatin1(c.sql).arg(party, party == "kh" ? "jxc_khxx" : "jxc_ghsxx");
        EXPECT_EQ(unknownOver(QString::fromLatin1(c.templ) + ".fr3", c.ds, sql, vars), "");
    }
}

// Receipt, payment and debt slips: the one document of jxc_ysyfk_dj with
// the handler's and the party's names; the money of a receipt or payment
// is what was paid.
TEST_F(PrintTemplates, SlipsReadTheirDocumentAndPrintItsMoney)
{
    // The due amount is 0 and the paid amount 1234.5, so the printed text reveals which of the two
    // a slip took. With equal amounts a slip reading the wrong column would still pass.
    exec("insert into jxc_ysyfk_dj (gl_djh,k_rq,k_yfje,k_sfje,k_fkfs,k_type,k_ghskh,u_sn,a_name,k_note,k_check,"
         "k_checker) values ('SK2603150001','2026-03-15',0,1234.5,'现金','kh','100001','100001','admin','结清',1,'张华')");
    // money is the text as it stands on the page, with a thousands separator and two decimals, so
    // 1234.5 is expected as 1,234.50. This checks the template's number format along with its
    // choice of column.
    const struct {
        const char* templ;
        const char* partyTable;
        const char* party;
        const char* money;
    } cases[] = {{"ysyfskd", "jxc_khxx", "kh", "1,234.50"},
                 {"ysyffkd", "jxc_ghsxx", "ghs", "1,234.50"},
                 {"ysyfysk", "jxc_khxx", "kh", "0.00"},
                 {"ysyfyfk", "jxc_ghsxx", "ghs", "0.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ);
        // Declared before the report, so it is destroyed after it and the pointer given to
        // setDataset stays good. The steps are written out here because unknownOver hands back the
        // missing names alone, and this test also needs the printed texts.
        db::Dataset q;
        q.setConnection(&accountDb());
        q.setSql(QStringLiteral("select a.*,b.u_name,c.%1_name from jxc_ysyfk_dj a,jxc_user b,%2 c where "
                                "a.u_sn=b.u_sn and a.k_ghskh=c.%1_sn and a.gl_djh='SK2603150001'")
                     .arg(QLatin1String(c.party), QLatin1String(c.partyTable)));
        q.open();
        // A slip shows one document, so any other count makes the text checks below meaningless
        // and ends the test.
        ASSERT_EQ(q.recordCount(), 1);
        ReportVariables vars = companyVariables();
        // These two are variables, not columns of the row, so they must be set for the template to
        // find them. yf spells out 1234.5 in Chinese capital numerals, in step with the paid
        // amount.
        vars["ysyfje"] = reportText("2000");
        vars["yf"] = reportText("壹仟贰佰叁拾肆元伍角");
        report::Report r;
        ASSERT_TRUE(r.loadFromFile(shipped(QString::fromLatin1(c.templ) + ".fr3")));
        r.setDataset("ysyfkd", &q);
        for (auto it = vars.begin(); it != vars.end(); ++it)
            r.setVariable(it.key(), it.value());
        const report::PreparedReport p = r.prepare();
        EXPECT_EQ(p.unknownFields.join(',').toStdString(), "");
        QStringList texts;
        // value(0) gives an empty page when nothing was prepared, so that case ends in failed text
        // checks and not in an access beyond the list.
        for (const auto& o : p.pages.value(0).items)
            texts << o.text;
        // contains compares whole entries: the number must fill a text object by itself, and one
        // printed together with its label would not count. The same holds for the money below,
        // whose failure message lists all the texts found.
        EXPECT_TRUE(texts.contains(QStringLiteral("SK2603150001")));
        EXPECT_TRUE(texts.contains(QString::fromLatin1(c.money))) << texts.join('|').toStdString();
        // for a look by eye where JXC_SHOTS names a folder
        if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
            // Creates missing parent folders too and is content with a folder that already exists,
            // so the four slips can go to the same place.
            QDir().mkpath(shots);
            // The template's name goes into the file name, as in slip_ysyfskd.pdf, so the slips do
            // not overwrite each other. A failed export fails the test, but just in runs that ask
            // for the files.
            EXPECT_TRUE(r.exportPdf(shots + "/slip_" + QString::fromLatin1(c.templ) + ".pdf"));
        }
    }
}

}  // namespace
