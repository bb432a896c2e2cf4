/*
 * Puts a book into a used state and checks what clearBusinessData and resetStockAndClear keep,
 * empty or set back. Each test fills the book by itself, through seed() or its own inserts, calls
 * the clearing and reads the outcome as text, through getScalar for single facts or snapshot() for
 * whole tables. The tests share the account connection behind accountDb(), and the last one also
 * the global curAdminName. seed() must run on a book that still has its default rows, because some
 * of its statements update those rows instead of adding new ones.
 */
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "support/accountfixture.h"

namespace {

class SchemaClear : public AccountFixture {
protected:
    // A book in use: goods with stock and cost, parties with balances,
    // postings in the ledgers, a settlement, extra operators and settings.
    void seed()
    {
        // The figures agree with each other: 40 in g_kc times 3 in g_pjjj is the 120 in g_hyj, the
        // ledger and receipt rows repeat the 40, and the 800 owed to supplier 100002 is also in
        // jxc_ysyfk. Supplier 100001, the settings and the company are only updated, so their rows
        // must exist beforehand; an update that matches no row changes nothing and raises no SQL
        // error. The -20 puts a negative balance beside the positive ones.
        const char* statements[] = {
            "insert into jxc_goods (g_sn,g_name,g_sj,g_kc,g_pjjj,g_hyj,ghs_sn,g_tc) "
            "values ('10000001','螺丝',12.5,40,3,120,'100002',5)",
            "insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_lwje) values ('100002','华南五金',800)",
            "update jxc_ghsxx set ghs_lwje=-20 where ghs_sn='100001'",
            "insert into jxc_khxx (kh_sn,kh_name,kh_lwje) values ('100002','东方商店',350)",
            "insert into jxc_goodslist (gl_flag,gl_djh,g_sn,ck_sn,gl_sl,gl_kc) "
            "values ('cj','CJ26031510001','10000001','100001',40,40)",
            "insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('10000001','100001',40,3)",
            "insert into jxc_ysyfk (gl_djh,k_type,k_ghskh,k_yfje,k_ljje) "
            "values ('CJ26031510001','ghs','100002',800,800)",
            "insert into jxc_jhd (gl_djh,ghs_sn,j_status) values ('CJ26031510001','100002',1)",
            "insert into jxc_jhsp (gl_djh,g_sn,jh_sl) values ('CJ26031510001','10000001',40)",
            "insert into jxc_tempspxf (g_sn,a_name) values ('10000001','admin')",
            "insert into jxc_log (log_time,a_name,log_note) values ('2026-03-15 10:00:00','admin','登录系统')",
            "insert into jxc_dept (de_sn,de_name) values ('100006','销售部')",
            "insert into jxc_user (u_sn,u_name) values ('100002','小王')",
            "insert into jxc_ckxx (ck_sn,ck_name) values ('100002','二号仓')",
            "insert into jxc_nj (nj_jsrq,nj_xm,nj_ds) values ('2026-01-01','采购进货',3)",
            "insert into jxc_admin (a_sn,a_name,r_sn) values ('100002','li','100001')",
            "update jxc_xtcs set cs_xsws=4,cs_employdate='2021-07-15'",
            "update jxc_company set c_name='华东批发部'",
        };
        for (const char* s : statements)
            execSql(s);
    }

    // Gives one string per table, "table:row;row", in the order of schema::allTables(), so two
    // snapshots can be compared with ==. Sorting by id keeps the row order stable, and since
    // "select *" includes the id, a difference in numbering counts as a difference too.
    QStringList snapshot()
    {
        QStringList all;
        for (const QString& t : schema::allTables()) {
            const db::Result r = accountDb().query("select * from " + t + " order by id");
            QStringList rows;
            for (const auto& row : r.rows) {
                QStringList cells;
                for (int i = 0; i < row.size(); ++i)
                    cells << db::valueText(row[i], r.columns[i].declType);
                rows << cells.join('|');
            }
            all << t + ":" + rows.join(';');
        }
        return all;
    }
};

// The expected values follow from the default rows plus seed(). jxc_admin stays at 2, the default
// operator and li, while jxc_dept falls from 6 to its 5 default rows because 销售部 is dropped.
TEST_F(SchemaClear, ClearingKeepsTheBasicInformationAndEmptiesTheRest)
{
    seed();
    clearBusinessData();

    // Both sides are compared as text, so a number is written as getScalar returns it, such as
    // "12.5". The queries with <> count rows that break a rule, hence the 0. Goods 10000001 was
    // seeded with supplier 100002 and must be back on 100001, although 100002 itself stays in
    // jxc_ghsxx.
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        // basic information stays
        {"select count(*) from jxc_admin", "2"},
        {"select count(*) from jxc_nj", "1"},
        {"select cs_xsws from jxc_xtcs", "4"},
        {"select cs_employdate from jxc_xtcs", "2021-07-15"},
        {"select c_name from jxc_company", "华东批发部"},
        {"select g_name from jxc_goods where g_sn='10000001'", "螺丝"},
        {"select g_sj from jxc_goods where g_sn='10000001'", "12.5"},
        {"select g_tc from jxc_goods where g_sn='10000001'", "5"},
        {"select ghs_name from jxc_ghsxx where ghs_sn='100002'", "华南五金"},
        {"select count(*) from jxc_khxx", "2"},
        // the ledgers and documents are gone
        {"select count(*) from jxc_goodslist", "0"},
        {"select count(*) from jxc_kcsp", "0"},
        {"select count(*) from jxc_ysyfk", "0"},
        {"select count(*) from jxc_jhd", "0"},
        {"select count(*) from jxc_jhsp", "0"},
        {"select count(*) from jxc_tempspxf", "0"},
        {"select count(*) from jxc_log", "0"},
        // re-created master tables come back with their default rows only
        {"select count(*) from jxc_dept", "5"},
        {"select count(*) from jxc_user", "1"},
        {"select ck_name from jxc_ckxx", "主仓库"},
        // nothing that summarised the ledgers is left standing without them
        {"select count(*) from jxc_goods where g_kc<>0", "0"},
        // the purchase prices stay: a sale before the next receipt is costed at them
        {"select g_pjjj from jxc_goods where g_sn='10000001'", "3"},
        {"select g_hyj from jxc_goods where g_sn='10000001'", "120"},
        {"select count(*) from jxc_goods where ghs_sn<>'100001'", "0"},
        {"select count(*) from jxc_ghsxx where ghs_lwje<>0", "0"},
        {"select count(*) from jxc_khxx where kh_lwje<>0", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getScalar(c.sql), c.expected) << c.sql;
}

TEST_F(SchemaClear, ResetStockAndClearLeavesWhatClearingLeaves)
{
    seed();
    clearBusinessData();
    const QStringList cleared = snapshot();

    // Goes back to a new book before the second seed. Without it the seeded rows that clearing
    // keeps, such as goods 10000001, would be inserted a second time and the snapshots would
    // differ.
    createAllTables();
    seed();
    resetStockAndClear();
    EXPECT_EQ(snapshot(), cleared);
}

TEST_F(SchemaClear, AClearingThatFailsHalfWayLeavesTheBookAsItWas)
{
    seed();
    // the employees come late in the clearing; a view of that name cannot
    // be made again as a table
    accountDb().execNative("drop table jxc_user");
    accountDb().execNative("create view jxc_user as select 1 as id, '100001' as u_sn");
    // Called on the spot so that the list can be const. The same five queries follow in the same
    // order after the failures, as the lists are compared position by position.
    const QStringList before = [&] {
        QStringList s;
        for (const char* sql : {"select count(*) from jxc_goodslist", "select g_kc from jxc_goods where g_sn='10000001'",
                                "select ghs_lwje from jxc_ghsxx where ghs_sn='100002'",
                                "select count(*) from jxc_dept", "select count(*) from jxc_tempspxf"})
            s << getScalar(sql);
        return s;
    }();
    EXPECT_THROW(clearBusinessData(), db::DbError);
    // Runs on the book the first failure left behind, so the one comparison below covers both
    // routines: a change left by either would show in it.
    EXPECT_THROW(resetStockAndClear(), db::DbError);
    QStringList after;
    for (const char* sql : {"select count(*) from jxc_goodslist", "select g_kc from jxc_goods where g_sn='10000001'",
                            "select ghs_lwje from jxc_ghsxx where ghs_sn='100002'", "select count(*) from jxc_dept",
                            "select count(*) from jxc_tempspxf"})
        after << getScalar(sql);
    EXPECT_EQ(after, before);
    // Pins the seeded values themselves, since two equally empty lists would also compare equal.
    // The 6 is the 5 default departments plus one.
    EXPECT_EQ(before, QStringList({"1", "40", "800", "6", "1"}));
    // A transaction left open by the failed calls would take in whatever is executed next on this
    // connection.
    EXPECT_EQ(accountDb().transactionDepth(), 0);
}

// The routine takes no argument: whose lines go is decided by curAdminName at the time of the
// call. The first call relies on it being "admin" already.
TEST_F(SchemaClear, ClearMyTempLinesTouchesOnlyTheOperatorsRows)
{
    execSql("insert into jxc_tempspxf (g_sn,a_name) values ('1','admin')");
    execSql("insert into jxc_tempspxf (g_sn,a_name) values ('2','li')");
    // The doubled quote is SQL's escape, so the stored name is o'neil, the same text curAdminName
    // gets below.
    execSql("insert into jxc_tempspxf (g_sn,a_name) values ('3','o''neil')");
    clearMyTempLines();
    EXPECT_EQ(getScalar("select count(*) from jxc_tempspxf where a_name='admin'"), "0");
    EXPECT_EQ(getScalar("select count(*) from jxc_tempspxf"), "2");

    // a name with a quote stays inside its literal
    curAdminName = "o'neil";
    clearMyTempLines();
    EXPECT_EQ(getScalar("select g_sn from jxc_tempspxf"), "2");

    // nothing to delete is no error
    curAdminName = "zhang";
    EXPECT_NO_THROW(clearMyTempLines());
    EXPECT_EQ(getScalar("select count(*) from jxc_tempspxf"), "1");
}

}  // namespace
