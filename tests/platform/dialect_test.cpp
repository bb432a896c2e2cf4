/*
 * Sends Jet-style SQL through Connection and Dataset into a small database and compares the rows
 * that come back as text. SetUp builds the same three tables and rows before each test, so a test
 * may change them without touching the next one. Statements run through conn.exec; rows() opens a
 * Dataset on the same connection and flattens its result to one string. Refusals are expected as
 * DbError. Many expected values are worked out from the rows inserted in SetUp, so a change there
 * moves them too.
 */
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlnumber.h"
#include "support/programfixture.h"

#include <QDir>

using namespace db;

namespace {

class DialectTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // The tables below are created without a check, so the path opened next must lead to a
        // database that does not hold them yet.
        ProgramFixture::SetUp();
        conn.open(file("data/t.mdb"));
        // The DDL keeps Jet's own spelling (Counter, memo, bracketed names). Counter numbers the
        // rows from 1 in insert order, and tests rely on it: Apple is id 1, 梨 is 2, banana is 3.
        for (const char* ddl : {
                 "CREATE TABLE jxc_goods ([id] Counter,[g_sn] varchar (32),[g_name] nvarchar (128),"
                 "[g_kc] numeric(28,6),[g_jy] bit,[g_xspl] int,[g_bz] memo,"
                 "Constraint StatePrimary Primary key ([id]))",
                 "CREATE TABLE jxc_ysyfk ([id] Counter,[k_rq] varchar (32),[k_ghskh] varchar (8),"
                 "[k_type] varchar (4),[k_ljje] numeric(28,6),Constraint StatePrimary Primary key ([id]))",
                 "CREATE TABLE jxc_dept ([id] Counter,[de_sn] varchar (8),[de_name] nvarchar (64),"
                 "Constraint StatePrimary Primary key ([id]))",
             })
            conn.exec(QString::fromUtf8(ddl));
        // The bit goes in as False, as True and as 0, and must read back as False;True;False. g_bz
        // stays null, which the nz case needs.
        conn.exec("insert into jxc_goods (g_sn,g_name,g_kc,g_jy,g_xspl) values ('10000001','Apple',5,False,3)");
        conn.exec("insert into jxc_goods (g_sn,g_name,g_kc,g_jy,g_xspl) values ('10000002','梨',2.5,True,1)");
        conn.exec("insert into jxc_goods (g_sn,g_name,g_kc,g_jy,g_xspl) values ('AB','banana',0,0,7)");
        conn.exec("insert into jxc_dept (de_sn,de_name) values ('100001','生产部')");
        // Party 100001 gets two dates and 100002 one, so the latest-balance query has an older
        // row, the 10, to leave out.
        conn.exec("insert into jxc_ysyfk (k_rq,k_ghskh,k_type,k_ljje) values ('2026-01-01','100001','kh',10)");
        conn.exec("insert into jxc_ysyfk (k_rq,k_ghskh,k_type,k_ljje) values ('2026-02-01','100001','kh',30)");
        conn.exec("insert into jxc_ysyfk (k_rq,k_ghskh,k_type,k_ljje) values ('2026-01-05','100002','kh',7)");
    }

    // The whole result as text rows "a|b;c|d".
    QString rows(const QString& sql)
    {
        Dataset ds(&conn);
        ds.setSql(sql);
        ds.open();
        QStringList out;
        // No rows give an empty string, and so does one row with one empty field; the tests use
        // count(*) where the number of rows matters.
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList r;
            for (int i = 0; i < ds.fieldCount(); ++i)
                r << ds.fields(i).asString();
            out << r.join('|');
        }
        return out.join(';');
    }

    // Shared by rows() and the test bodies, so a query sees what an earlier exec changed.
    Connection conn;
};

TEST_F(DialectTest, JetStatementsGiveTheirRows)
{
    // Some results traced: max(k_rq)+k_ghskh gives '2026-02-01100001' and '2026-01-05100002', so
    // the balances 30 and 7 match and 10 does not. In the union each top 1 must bind to its own
    // half, hence one row from either table. g_kc--2 is 5-(-2)=7; read as SQL's comment mark, the
    // -- would cut off the rest of the statement. The date case compares two constants, so the
    // count is either 0 or the 3 rows of the table.
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        // top N, also in sub-selects and unions
        {"select top 1 g_sn from jxc_goods order by id desc", "AB"},
        {"select g_name from jxc_goods where g_sn=(select top 1 g_sn from jxc_goods order by g_xspl desc)", "banana"},
        {"select top 1 g_sn from jxc_goods where g_xspl>1 order by id union select top 1 de_sn from jxc_dept",
         "10000001;100001"},
        // real division and REAL affinity
        {"select 5/2", "2.5"},
        {"select g_kc from jxc_goods where g_sn='10000001'", "5"},
        {"select g_kc/2 from jxc_goods where g_sn='10000001'", "2.5"},
        // bits follow Jet: True is -1, fields read True/False
        {"select g_jy from jxc_goods order by id", "False;True;False"},
        {"select count(*) from jxc_goods where g_jy=True", "1"},
        {"select count(*) from jxc_goods where g_jy<>0", "1"},
        // texts compare case-insensitively
        {"select g_sn from jxc_goods where g_name='APPLE'", "10000001"},
        {"select g_sn from jxc_goods where g_sn like 'ab%'", "AB"},
        // + joins texts, adds numbers
        {"select 'd'+de_sn from jxc_dept", "d100001"},
        {"select de_sn+de_name from jxc_dept", "100001生产部"},
        {"select 'a'+de_sn+'b' from jxc_dept", "a100001b"},
        {"select g_kc+g_xspl from jxc_goods where g_sn='10000002'", "3.5"},
        {"select len(g_sn)+3 from jxc_goods where g_sn='AB'", "5"},
        // a unary plus (it keeps SQLite off an index) stays one
        {"select g_sn from jxc_goods where +g_kc>0 order by +g_sn desc", "10000002;10000001"},
        // the latest balance row per party, matched through joined texts
        {"select k_ljje from jxc_ysyfk where k_type='kh' and k_rq+k_ghskh in (select max(k_rq)+k_ghskh "
         "from jxc_ysyfk where k_type='kh' group by k_ghskh) order by id",
         "30;7"},
        {"select kh_sn from (select k_ghskh as kh_sn from jxc_ysyfk where 1>2 union select 'd'+de_sn as kh_sn "
         "from jxc_dept)",
         "d100001"},
        // Jet functions
        {"select count(*) from jxc_goods where isnumeric(g_sn)", "2"},
        {"select max(g_sn) from jxc_goods where len(g_sn)=8 and isnumeric(g_sn)", "10000002"},
        {"select iif(g_kc>3,'多','少') from jxc_goods order by id", "多;少;少"},
        {"select left(g_sn,2), right(g_sn,2), mid(g_sn,3,2) from jxc_goods where id=1", "10|01|00"},
        {"select nz(g_bz,'无') from jxc_goods where id=1", "无"},
        {"select round(2.345+0.000000001,2)", "2.35"},
        // a negative spliced after a minus is not a comment
        {"select g_kc--2 from jxc_goods where id=1", "7"},
        // date literals
        {"select count(*) from jxc_goods where '2026-01-02'>#2026-01-01#", "3"},
        // nested bracketed joins
        {"select a.g_sn from (jxc_goods a inner join jxc_dept b on a.g_xspl=b.id) where a.g_sn<>'x' and 1=0", ""},
        // open empty, then append
        {"select * from jxc_dept where 1>2", ""},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // Caught for each case, so a statement that throws is reported with its translated form
        // and the remaining cases still run.
        try {
            EXPECT_EQ(rows(sql).toStdString(), std::string(c.expected)) << c.sql;
        } catch (const DbError& e) {
            ADD_FAILURE() << c.sql << " -> " << conn.translate(sql).join(" ; ").toStdString() << ": "
                          << e.message().toStdString();
        }
    }
}

TEST_F(DialectTest, SelectIntoAndAlterAddWork)
{
    // g_xspl is 3, 1 and 7, so two of the three goods are copied.
    conn.exec("select g_sn,g_kc into tmp_goods from jxc_goods where g_xspl>1");
    EXPECT_EQ(rows("select count(*) from tmp_goods"), "2");
    // SQLite adds one column per ALTER TABLE, so this single statement has to be carried out as
    // more than one.
    conn.exec("alter table jxc_dept add de_bz nvarchar(200), de_je numeric(28,6)");
    // Division must be real in an update as well: 10/4 has to store 2.5, where SQLite's integer
    // division would give 2.
    conn.exec("update jxc_dept set de_je=10/4, de_bz='x'");
    EXPECT_EQ(rows("select de_je, de_bz from jxc_dept"), "2.5|x");
    conn.exec("drop table tmp_goods");
    EXPECT_FALSE(conn.tableExists("tmp_goods"));
}

// SQLite cannot change a column: a text column already holds any width, so
// widening it runs nothing; another kind of type is refused before any
// statement runs, naming the table and column.
TEST_F(DialectTest, AlterColumnWidensTextsInPlaceAndRefusesAChangeOfKind)
{
    // Stored before the columns are widened, so that the check after the loop shows the text came
    // through unchanged.
    conn.exec("update jxc_goods set g_name='一个很长的商品名称' where g_sn='AB'");
    // Covers the spellings accepted: with and without the word column, bracketed names, upper
    // case, a trailing null, and memo as the target type.
    for (const char* sql : {"alter table jxc_goods alter column g_name nvarchar(255)",
                            "ALTER TABLE [jxc_goods] ALTER COLUMN [g_sn] varchar (64) null",
                            "alter table jxc_goods alter g_bz memo"}) {
        // An empty list means there is nothing to run, and exec must accept that as success rather
        // than as an error.
        EXPECT_TRUE(conn.translate(QString::fromUtf8(sql)).isEmpty()) << sql;
        EXPECT_NO_THROW(conn.exec(QString::fromUtf8(sql))) << sql;
    }
    EXPECT_EQ(rows("select g_name from jxc_goods where g_sn='AB'"), "一个很长的商品名称");
    EXPECT_EQ(rows("select count(*) from jxc_goods"), "3");

    struct Case {
        const char* sql;
        const char* names;
    };
    // Text to number, number to text and number to bit: each crosses from one kind of type to
    // another.
    for (const Case& c : {Case{"alter table jxc_goods alter column g_name numeric(28,6)", "jxc_goods 中列 g_name"},
                          Case{"alter table jxc_goods alter column g_kc varchar(32)", "jxc_goods 中列 g_kc"},
                          Case{"alter table [jxc_goods] alter column [g_xspl] bit", "jxc_goods 中列 g_xspl"}}) {
        try {
            // Expected to throw; the line after it is reached only if the change was wrongly let
            // through.
            conn.exec(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql << " ran";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.names))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("不能修改"))) << e.message().toStdString();
        }
    }
    // With no new type given, translate itself throws, so the statement is refused before exec is
    // involved.
    EXPECT_THROW(conn.translate("alter table jxc_goods alter column g_name"), DbError);
    // The refused change of g_kc to varchar left the number as it was.
    EXPECT_EQ(rows("select g_kc from jxc_goods where g_sn='10000002'"), "2.5");
}

TEST_F(DialectTest, NumbersSplicedIntoSqlNeverStartAComment)
{
    // The brackets keep the minus sign apart from an operator before it: g_kc-(-5) instead of
    // g_kc--5, whose -- would start a comment and take the where clause with it. Worked through
    // for id 1 below, 5-(-5) gives 10.
    EXPECT_EQ(sqlnum::sql(-5.0), "(-5)");
    EXPECT_EQ(sqlnum::plain(2.5), "2.5");
    // Fifteen significant digits.
    EXPECT_EQ(sqlnum::plain(1.0 / 3), "0.333333333333333");
    conn.exec("update jxc_goods set g_kc=g_kc-" + sqlnum::sql(-5.0) + " where id=1");
    EXPECT_EQ(rows("select g_kc from jxc_goods where id=1"), "10");
}

TEST_F(DialectTest, DatasetAppendsEditsAndDeletesByID)
{
    Dataset ds(&conn);
    // The false condition opens a set with no rows that still knows its columns, which append
    // needs in order to fill fields by name.
    ds.setSql("select * from jxc_dept where 1>2");
    ds.open();
    EXPECT_EQ(ds.recordCount(), 0);
    ds.append();
    ds.fieldByName("de_sn").setAsString("100002");
    ds.fieldByName("de_name").setAsString("销售部");
    ds.post();
    // After post the record already carries the number the database gave it: 2, as SetUp wrote one
    // department.
    EXPECT_EQ(ds.fieldByName("id").asInteger(), 2);
    // extra is computed and is no column of jxc_dept, so the edit below has to be written back
    // without it.
    ds.setSql("select a.*, 'x' as extra from jxc_dept a order by id");
    ds.open();
    // An assert, because edit would otherwise change whichever record happened to be current.
    ASSERT_TRUE(ds.locate("de_sn", "100002"));
    ds.edit();
    ds.fieldByName("de_name").setAsString("市场部");
    ds.post();
    EXPECT_EQ(rows("select de_name from jxc_dept where id=2"), "市场部");
    // Ordered by id, the first record is 100001, so only the appended 100002 remains after the
    // delete.
    ds.first();
    ds.deleteRecord();
    EXPECT_EQ(rows("select de_sn from jxc_dept"), "100002");
}

TEST_F(DialectTest, TransactionRollsBackEverythingOnError)
{
    try {
        Transaction t(conn);
        conn.exec("insert into jxc_dept (de_sn) values ('1')");
        {
            // The inner commit must not be final: the outer transaction ends without its own
            // commit, and this update has to be undone with the insert before it.
            Transaction inner(conn);
            conn.exec("update jxc_dept set de_name='y'");
            inner.commit();
        }
        // Throws because the table does not exist, so commit and FAIL are skipped and t is
        // destroyed while the exception leaves the block.
        conn.exec("insert into no_such_table values (1)");
        t.commit();
        FAIL();
    } catch (const DbError&) {
    }
    EXPECT_EQ(rows("select count(*) from jxc_dept"), "1");
    EXPECT_EQ(rows("select de_name from jxc_dept"), "生产部");
}

TEST_F(DialectTest, UnreadableFileIsAClearError)
{
    QFile f(file("data/bad.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Long enough to be more than a short or empty file, but with no database header at its start.
    f.write(QByteArray(4096, 'x'));
    f.close();
    // A connection of its own, so the fixture's open one is not disturbed.
    Connection c;
    EXPECT_THROW(c.open(file("data/bad.mdb")), DbError);
    // With false as the second argument, a path where no file exists must throw.
    EXPECT_THROW(c.open(file("data/missing.mdb"), false), DbError);
}

}  // namespace
