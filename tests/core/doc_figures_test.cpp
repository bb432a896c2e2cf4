// The ledger's kept per-document figures against the ledger itself: after
// postings, a back-dated document, un-approvals, a recalculation and a
// repricing, two workstations writing and rows changed by hand, the kept
// rows equal the ledger grouped by their key, and a footer read through
// them equals the list's own count and sums over the ledger joined to its
// warehouses, goods and classes.
#include "core/kept/keptfigures.h"
#include "core/kept/declarations.h"
#include "core/kept/docfigures.h"
#include "core/ledgertools.h"
#include "core/periodclose.h"
#include "core/schema.h"
#include "engine_support.h"
#include "support/workstation.h"

#include <cmath>

namespace {

class DocFigures : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        curRoleSn = QStringLiteral("100001");
        exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('01','五金')");
        exec("update jxc_goods set gc_sn='01'");
    }

    // The rows of a statement as SQLite answers it, codes without case.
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

    // The ledger grouped as the figures are kept, NULL codes apart from ''.
    static QStringList ledgerGrouped()
    {
        return nativeRows("select gl_flag,gl_kdrq,coalesce(gl_djh,''),coalesce(ck_sn,''),coalesce(ghs_sn,''),"
                    "coalesce(u_name,''),coalesce(g_sn='00000000',0),case when gl_sl>0 then 1 when gl_sl<0 then -1 "
                    "else 0 end,gl_djh is null,ghs_sn is null,u_name is null,ck_sn is null,count(*),"
                    "round(total(gl_sl),6),round(total(gl_zje),6),round(total(gl_zcb),6),round(total(gl_lr),6) from "
                    "jxc_goodslist where gl_flag is not null and gl_kdrq is not null group by 1,2,3,4,5,6,7,8,9,10,"
                    "11,12 order by 1,2,3,4,5,6,7,8,9,10,11,12");
    }

    static QStringList keptRows()
    {
        return nativeRows("select gl_flag,gl_kdrq,gl_djh,ck_sn,ghs_sn,u_name,df_money,df_sign,df_null%2,df_null/2%2,"
                    "df_null/4%2,df_null/8,df_rows,round(gl_sl,6),round(gl_zje,6),round(gl_zcb,6),round(gl_lr,6) "
                    "from jxc_docfigures order by 1,2,3,4,5,6,7,8,9,10,11,12");
    }

    // A footer's filters: over the figures' key columns, and the same rows
    // told by the ledger's own columns.
    struct Scope {
        const char* name;
        const char* figures;
        const char* ledger;
    };

    // The footer read through the figures and the list's own count and sums
    // agree for every scope.
    static void expectFootersMatchTheLedger()
    {
        static const Scope scopes[] = {
            {"all time, every kind", " and a.gl_kdrq>='2000-01-01' and a.gl_kdrq<='2099-12-31 23:59:59'",
             " and a.gl_kdrq>='2000-01-01' and a.gl_kdrq<='2099-12-31 23:59:59'"},
            {"a year of receipts", " and a.gl_flag='cj' and a.gl_kdrq>='2025-01-01'",
             " and a.gl_flag='cj' and a.gl_kdrq>='2025-01-01'"},
            {"a month of sales and returns of numbered documents",
             " and (a.gl_flag='xs' or a.gl_flag='xt') and a.gl_djh<>'' and a.gl_kdrq>='2026-01-01' and "
             "a.gl_kdrq<='2026-01-31 23:59:59'",
             " and (a.gl_flag='xs' or a.gl_flag='xt') and a.gl_djh<>'' and a.gl_kdrq>='2026-01-01' and "
             "a.gl_kdrq<='2026-01-31 23:59:59'"},
            {"one party and warehouse", " and a.ghs_sn='100001' and a.ck_sn='100002'",
             " and a.ghs_sn='100001' and a.ck_sn='100002'"},
            {"the operator's warehouses and a handler",
             " and b.ck_asn like '%100001%' and a.u_name like '%默认%'",
             " and b.ck_asn like '%100001%' and a.u_name like '%默认%'"},
            {"goods rows issued", " and a.df_money=0 and a.df_sign=1 and a.gl_flag='xs'",
             " and a.g_sn<>'00000000' and a.gl_sl>0 and a.gl_flag='xs'"},
            {"money rows and rows taken back", " and (a.df_money=1 or a.df_sign=-1)",
             " and (a.g_sn='00000000' or a.gl_sl<0)"},
        };
        // lists joined to their goods and classes, and lists of any row
        // with a goods code or name
        struct Goods {
            docfigures::Goods kind;
            const char* tables;
            const char* rows;
        };
        static const Goods goods[] = {
            {docfigures::Goods::Listed, ",jxc_goods d,jxc_goodsclass c", " and a.g_sn=d.g_sn and d.gc_sn=c.gc_sn"},
            {docfigures::Goods::Named, "",
             " and (a.g_sn like '%' or a.g_name like '%' or a.g_jm like '%' or a.gg_name like '%')"},
        };
        for (const Goods& g : goods)
        for (const Scope& s : scopes) {
            SCOPED_TRACE(std::string(s.name) + (g.kind == docfigures::Goods::Listed ? "" : ", named goods"));
            const QString sums = QStringLiteral("%1,total(gl_sl),total(gl_zje),total(zcb),total(gl_lr)");
            const auto read = [](const QString& sql) {
                std::array<double, 5> out{};
                // as a list's dataset reads it: through the book's dialect
                const auto r = accountDb().query(sql).rows.value(0);
                for (size_t i = 0; i < out.size(); ++i)
                    out[i] = r.value(int(i)).toDouble();
                return out;
            };
            const auto have = read(QStringLiteral("select ") + sums.arg(QStringLiteral("sum(df_rows)")) + " from (" +
                                   docfigures::totalsSql(QLatin1String(s.figures),
                                                         {"gl_sl", "gl_zje", "gl_zcb as zcb", "gl_lr"}, g.kind) +
                                   ")");
            const auto want = read(QStringLiteral("select ") + sums.arg(QStringLiteral("count(*)")) +
                                   " from (select a.*,a.gl_zcb as zcb from jxc_goodslist a,jxc_ckxx b" +
                                   QLatin1String(g.tables) + " where a.ck_sn=b.ck_sn" + QLatin1String(g.rows) +
                                   QLatin1String(s.ledger) + ")");
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_NEAR(have[i], want[i], 1e-6) << "#" << i;
        }
    }

    static void expectFiguresMatchTheLedger(const char* after)
    {
        SCOPED_TRACE(after);
        EXPECT_TRUE(docfigures::kept());
        EXPECT_EQ(keptRows().join('\n').toStdString(), ledgerGrouped().join('\n').toStdString());
        expectFootersMatchTheLedger();
    }

    // A kept table's rows (from: a select of its columns), every value with
    // its type, texts as their bytes.
    static QStringList exactRows(const keptfigures::KeptTable& t, const QString& from)
    {
        QStringList columns;
        for (const QString& c : t.columns)
            columns << QStringLiteral("quote(%1)").arg(c);
        QStringList out;
        for (const auto& r : accountDb()
                                 .queryNative(QStringLiteral("select %1 from (%2)")
                                                  .arg(columns.join(QStringLiteral("||'|'||")), from))
                                 .rows)
            out << r.value(0).toString();
        out.sort();
        return out;
    }

    // The figures as filled and as their statement gives them.
    static void expectTheStatementsRows()
    {
        for (const keptfigures::KeptTable* t : {&docfigures::declaration(), &docfigures::goodsDeclaration()}) {
            const QStringList filled = exactRows(*t, QStringLiteral("select * from %1").arg(t->name));
            EXPECT_EQ(filled.join('\n').toStdString(), exactRows(*t, t->select(QStringLiteral("1"))).join('\n').toStdString())
                << t->name.toStdString();
        }
    }

    // A row written by hand, as a ledger tool or an import might.
    static void handRow(const QString& values)
    {
        exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ghs_sn,u_name,gl_sl,gl_zje,gl_zcb,gl_lr) "
             "values (" + values + ")");
    }
};

TEST_F(DocFigures, FiguresEqualTheLedgerThroughEveryKindOfWrite)
{
    purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}, {"G002", 6, 66}}, 166, 0);
    purchaseDoc("CJ", "CJ2", "2025-12-28", {{"G002", 4, 48}}, 48, 0, 1, "100002");
    purchaseDoc("CJ", "CJ3", "2026-02-10", {{"G001", 5, 60}, {"G003", 3, 30}}, 90, 0, 1, "100002");
    for (const char* n : {"CJ1", "CJ2", "CJ3"})
        ASSERT_TRUE(approvePurchaseReceipt(n));
    saleDoc("XS", "XS1", "2026-01-05", {{"G001", 3, 45}, {"G002", 1, 15}}, 60, 0, 10);
    saleDoc("XS", "XS2", "2026-01-05", {{"G001", 2, 30}, {"G003", 1, 12}}, 42, 0, 12, 1, "100002");
    saleDoc("XT", "XT1", "2026-01-20", {{"G001", 1, 15}}, 15, 0, 10);
    ASSERT_TRUE(approveSale("XS1"));
    ASSERT_TRUE(approveSale("XS2"));
    ASSERT_TRUE(approveCustomerReturn("XT1"));
    ASSERT_FALSE(keptRows().isEmpty());
    expectFiguresMatchTheLedger("postings");

    // a receipt dated before the sales rewrites their costs and margins
    purchaseDoc("CJ", "CJ4", "2025-12-31", {{"G001", 4, 32}}, 32, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ4"));
    expectFiguresMatchTheLedger("back-dated receipt");

    ASSERT_TRUE(docs::unapprove(dockinds::byKey("XS"), "XS1", [](const QString&) { return true; }).ok());
    expectFiguresMatchTheLedger("sale un-approved");

    // while this workstation's operator is asked, another approves a sale
    // of the same goods
    saleDoc("XS", "XS3", "2026-01-21", {{"G001", 1, 16}, {"G002", 2, 30}}, 46, 0, 11);
    Workstation other;
    const docs::Outcome o = docs::unapprove(dockinds::byKey("CJ"), "CJ2", [&](const QString&) {
        EXPECT_TRUE(other.run([] { return approveSale("XS3"); }));
        return true;
    });
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    expectFiguresMatchTheLedger("two workstations");

    ledgertools::recalcLedger("2025-01-01", "-1");
    expectFiguresMatchTheLedger("recalculated");
    exec("update jxc_goods set g_pjjj=7");
    ledgertools::repriceOutbound("2025-01-01", "-1", true);
    expectFiguresMatchTheLedger("repriced");

    // rows changed by hand: moved to another day, kind, warehouse, party
    // and handler; a quantity that turns its sign; codes written in
    // another case; NULL codes and a time of day; a row deleted
    exec("update jxc_goodslist set gl_kdrq='2026-01-06',ck_sn='100001' where gl_djh='XS2' and g_sn='G003'");
    exec("update jxc_goodslist set gl_flag='ly',ghs_sn='100009',u_name='王五' where gl_djh='XS3' and g_sn='G002'");
    exec("update jxc_goodslist set gl_sl=-gl_sl where gl_djh='XT1'");
    exec("update jxc_goodslist set gl_zje=gl_zje*2,gl_lr=gl_lr+1 where gl_djh='CJ3'");
    exec("update jxc_goodslist set gl_djh='xs2',g_sn='g001' where gl_djh='XS2' and g_sn='G001'");
    handRow("'xs','XS9','2026-01-31 18:30:00','G002','100001',null,null,2,20,14,6");
    handRow("'xs',null,'2026-01-31','G002',null,'100001','admin',1,10,7,3");
    handRow("'cj','CJ9',null,'G001','100001','100001','admin',1,10,10,0");
    handRow("'xs','XS8','2026-01-31','00000000','100001','100001','admin',0,-5,0,-5");
    exec("delete from jxc_goodslist where gl_djh='CJ4'");
    expectFiguresMatchTheLedger("rows changed by hand");
    exec("update jxc_goodslist set gl_kdrq='2026-02-01',ck_sn=null,u_name='' where gl_djh='XS9'");
    exec("update jxc_goodslist set gl_djh='XS7' where gl_djh is null");
    expectFiguresMatchTheLedger("NULL codes changed");

    // goods the list leaves out: gone from the goods table, of a class that
    // does not exist, none at all
    exec("delete from jxc_goods where g_sn='G003'");
    exec("update jxc_goods set gc_sn='99' where g_sn='G002'");
    handRow("'cj','CJ8','2026-01-10',null,'100001','100001','admin',1,10,10,0");
    handRow("'xs','XS6','2026-01-11','ZZZ','100001','100001','admin',1,9,5,4");
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_name,ck_sn,ghs_sn,u_name,gl_sl,gl_zje) values "
         "('cj','CJ8','2026-01-10','手写','100001','100001','admin',2,30)");
    expectFiguresMatchTheLedger("goods left out");
    // a class recoded leaves its goods out until it is back
    exec("update jxc_goodsclass set gc_sn='01X' where gc_sn='01'");
    expectFiguresMatchTheLedger("class recoded");
    exec("update jxc_goodsclass set gc_sn='01' where gc_sn='01X'");
    exec("insert into jxc_goods (g_sn,g_name,gc_sn) values ('ZZZ','补录','01')");
    expectFiguresMatchTheLedger("class and goods back");

    // a book that gets the figures on opening gets what the writers kept
    const QStringList kept = keptRows();
    keptfigures::pause({QStringLiteral("jxc_docfigures")});
    EXPECT_FALSE(docfigures::kept());
    upgradeDatabase();
    EXPECT_EQ(keptRows(), kept);
    expectFiguresMatchTheLedger("figures made on opening");
}

// The period closing folds the closed months into opening rows; the
// figures are made again from what stays and kept on after.
TEST_F(DocFigures, PeriodClosingMakesTheFiguresAgain)
{
    ASSERT_NO_FATAL_FAILURE(tradeAroundTheYearEnd());
    settlePeriod("2025-12-31");
    expectFiguresMatchTheLedger("closed");
    saleDoc("XS", "XS3", "2026-01-20", {{"G001", 2, 30}}, 30, 0, 10);
    ASSERT_TRUE(approveSale("XS3"));
    expectFiguresMatchTheLedger("posted after closing");
}

// Triggers of an earlier form are made again on opening without the
// figures being made again; a cleared book starts them empty.
TEST_F(DocFigures, TriggersOfAnotherFormAndClearedBooks)
{
    purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}}, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    const QStringList kept = keptRows();
    accountDb().execNative("create trigger jxc_docfigures_del after delete on jxc_goodslist begin select 1; end");
    accountDb().invalidateSchema();
    upgradeDatabase();
    EXPECT_EQ(keptRows(), kept);
    exec("delete from jxc_goodslist where g_sn='G001' and gl_djh='CJ1'");
    expectFiguresMatchTheLedger("triggers made again");

    purchaseDoc("CJ", "CJ2", "2026-03-01", {{"G001", 10, 100}}, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
    clearBusinessData();
    EXPECT_TRUE(keptRows().isEmpty());
    purchaseDoc("CJ", "CJ2", "2026-03-01", {{"G002", 3, 30}}, 30, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
    expectFiguresMatchTheLedger("cleared");
}

// The fills add up the ledger in a pass of their own: they make exactly
// the rows their declarations' statements (the upkeep's) give, values,
// case and types, for ledgers of odd rows too.
TEST_F(DocFigures, TheFillMakesWhatTheUpkeepsStatementGives)
{
    struct Case {
        const char* what;
        std::vector<const char*> rows;   // handRow's values
    };
    const Case cases[] = {
        {"a document's rows among others', by date and back-dated",
         {"'xs','XS1','2026-01-05','G001','100001','100001','admin',3,45,30,15",
          "'cj','CJ1','2026-01-05','G002','100001','100002','admin',5,50,50,0",
          "'xs','XS1','2026-01-05','G002','100001','100001','admin',1,15.1,10.05,5.05",
          "'xs','XS2','2026-02-01','G001','100002','100001','admin',-2,-30,-20,-10",
          "'xs','XS1','2026-01-05','G003','100001','100001','admin',2,30.3,20.02,10.28",
          "'xs','XS0','2025-12-31 23:59:59','G001','100001','100001','admin',1,1e-7,0.1,0.2",
          "'xs','XS0','2025-12-31 23:59:59','g002','100001','100001','admin',1,1,1,0",
          "'xs','XS0','2025-12-31 23:59:59','ZZZ','100001','100001','admin',1,1,1,0",
          "'xs','XS0','2025-12-31 23:59:59','zzz','100001','100001','admin',1,1,1,0"}},
        {"codes of one group alike but for case",
         {"'xs','XS1','2026-01-05','G001','ab','100001','admin',3,45,30,15",
          "'XS','xs1','2026-01-05','G002','AB','100001','ADMIN',1,15,10,5",
          "'xs','XS2','2026-01-07','G001','100001','100001','admin',1,15,10,5"}},
        {"codes holding a NUL or no text, missing or empty",
         {"'xs','XS1','2026-01-05','G001','a'||char(0)||'b','100001','admin',3,45,30,15",
          "'xs','XS1','2026-01-05','G002','a'||char(0)||'c','100001','admin',3,45,30,15",
          "'xs','XS2','2026-01-06','G001',x'4142','100001','admin',1,15,10,5",
          "'xs','XS2','2026-01-06','G'||char(0)||'1','100001','100001','admin',1,15,10,5",
          "'xs','XS2','2026-01-06','G'||char(0)||'2','100001','100001','admin',1,15,10,5",
          "'xs',null,'2026-01-06','G001',null,null,null,1,15,10,5",
          "'xs','','2026-01-06','G001','','','',1,15,10,5"}},
        {"money rows and odd quantities and sums",
         {"'xs','XS1','2026-01-05','00000000','100001','100001','admin',0,-5,0,-5",
          "'xs','XS1','2026-01-05','00000000 ','100001','100001','admin',0,-5,0,-5",
          "'xs','XS1','2026-01-05',null,'100001','100001','admin','abc','1.5x',null,2",
          "'xs','XS1','2026-01-05','G001','100001','100001','admin',null,null,null,null",
          "'xs','XS1','2026-01-05','G002','100001','100001','admin',-0.0,0.1,0.2,0.3"}},
        {"months alike but for case, short and unusual dates",
         {"'xs','XS1','2026-a1-01','G001','100001','100001','admin',1,10,5,5",
          "'xs','XS2','2026-A1-02','G001','100001','100001','admin',1,10,5,5",
          "'xs','XS3','2026-a1-03','G001','100001','100001','admin',1,10,5,5",
          "'xs','XS4','2026','G001','100001','100001','admin',1,10,5,5",
          "'xs','XS5','2026年1月5日','G001','100001','100001','admin',1,10,5,5",
          "'xs','XS5','2026年1月6日','G001','100001','100001','admin',1,10,5,5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from jxc_goodslist");
        for (const char* row : c.rows)
            handRow(QString::fromUtf8(row));
        keptfigures::pause({QStringLiteral("jxc_docfigures"), QStringLiteral("jxc_docfigures_goods")});
        keptfigures::ensure();
        ASSERT_TRUE(docfigures::kept());
        expectTheStatementsRows();
    }
}

// A ledger of more documents than the fill holds at once: past that it
// reads each month's last row, writes the months the rows read have
// passed and, at the end, the rest (a month with back-dated rows among
// them), as the statement gives them.
TEST_F(DocFigures, ALedgerOfManyDocumentsIsFilledAsTheStatementGivesIt)
{
    db::Transaction t(accountDb());
    keptfigures::pause();
    exec("delete from jxc_goodslist");
    // 120,000 sales of a line each, month after month, some codes in capitals
    exec("with recursive n(i) as (select 1 union all select i+1 from n where i<120000) insert into jxc_goodslist "
         "(gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ghs_sn,u_name,gl_sl,gl_zje,gl_zcb,gl_lr) select case when i%7=0 then "
         "'XS' else 'xs' end,'XS'||i,printf('2025-%02d-%02d',1+i*12/120001,1+i%28),'G001','100001','100001',"
         "'admin',1,i*0.01,i*0.005,i*0.005 from n");
    handRow("'xs','XS14','2025-01-15','G002','100001','100001','admin',2,20.3,10.1,10.2");
    handRow("'cj','CJ1','2025-01-03','G002','100001','100001','admin',5,50,50,0");
    keptfigures::ensure();
    t.commit();
    ASSERT_TRUE(docfigures::kept());
    // a group a document, the back-dated line one with its sale's
    EXPECT_EQ(accountDb().queryNative(QStringLiteral("select count(*) from jxc_docfigures")).rows.value(0).value(0).toLongLong(),
              120001);
    expectTheStatementsRows();
}

}  // namespace
