/*
 * Checks how upgradeDatabase brings an older book to the current layout, by damaging a freshly
 * made book and letting the upgrade repair it. The fixture records the column layout of the whole
 * fresh book first; a test then takes columns, tables or indexes away, sets the version in
 * cs_employdate, puts in rows where data matters and runs the upgrade. Results are read back as
 * layouts, column probes, index definitions or single values. Where a test takes columns or tables
 * away with native statements, it calls invalidateSchema before the upgrade runs, so that the
 * connection does not go by the layout it knew before.
 */
#include "core/datamodule.h"
#include "core/schema.h"
#include "support/accountfixture.h"

#include <QMap>

namespace {

// The columns the dated upgrade adds, by table: a book of the first
// release lacks them.
const QMap<QString, QStringList>& addedColumns()
{
    // Built once, on the first call; the reference handed out stays valid because the map is
    // static.
    static const QMap<QString, QStringList> m = [] {
        QMap<QString, QStringList> a;
        a["jxc_skin"] = {"a_name"};
        a["jxc_bmlysp"] = {"gl_djh2", "id2", "ly_hhsl", "ly_qxsl"};
        a["jxc_bmlyd"] = {"ly_flag"};
        QStringList cs = {"cs_djrq", "cs_hcj", "cs_zjews", "cs_wxzf", "cs_mchid", "cs_key", "cs_jews", "cs_bcqdy",
                          "cs_dysx", "cs_jhzk", "cs_zdzk", "cs_hbfh"};
        // The number is padded to three digits: i=7 gives cs_cs007 and i=33 gives cs_cs033.
        for (int i = 1; i <= 33; ++i)
            cs << QString("cs_cs%1").arg(i, 3, 10, QChar('0'));
        a["jxc_xtcs"] = cs;
        a["jxc_lsxsd"] = {"ls_zftype", "ls_transactionid", "gl_djh2"};
        a["jxc_user"] = {"ck_sn", "ck_name", "u_jy", "u_tcfs", "u_zdlr", "u_tctxt"};
        a["jxc_goodslist"] = {"gl_bz", "gl_fdmc"};
        a["jxc_goodsclass"] = {"gc_key"};
        a["jxc_jxchz"] = {"id2"};
        a["jxc_tempspxf"] = {"rid"};
        a["jxc_ysyfk_dj"] = {"k_mlje"};
        a["jxc_goods"] = {"g_zhxs", "dw_name2", "g_sptm2", "g_tssp", "g_tsjf", "g_gdcbj", "g_tclr"};
        a["jxc_company"] = {"c_lxr"};
        a["jxc_admin"] = {"a_pos", "a_jy", "a_jyt", "a_dbsn", "a_ip", "a_time"};
        a["jxc_jhd"] = {"gl_djh2"};
        a["jxc_xsthsp"] = {"t_zp"};
        return a;
    }();
    return m;
}

// Tables the upgrade makes where they are missing.
const char* const kAddedTables[] = {"jxc_bsd", "jxc_bssp", "jxc_byd", "jxc_bysp",
                                    "jxc_wxfk", "jxc_plxxtmp", "jxc_email"};

// Holds the reference layouts and the means to age a book. A test calls makeEarlyBook first and
// puts its own rows in afterwards, since they must go into tables that already have the old shape.
class SchemaUpgrade : public AccountFixture {
protected:
    void SetUp() override
    {
        // The base class has to set up the book before its layouts can be read. They are taken
        // here, ahead of the test body, so no test's damage gets into the reference.
        AccountFixture::SetUp();
        for (const QString& t : schema::allTables())
            fresh[t] = layoutOf(t);
    }

    // Every table's "column:type" set, order aside (added columns go last).
    QStringList layoutOf(const QString& table)
    {
        QStringList cols;
        // In a table_info row, value 1 is the column name and value 2 its declared type. Defaults
        // and null rules are not compared. A table that doesn't exist gives no rows, so its empty
        // list differs from the fresh one.
        const db::Result r = accountDb().queryNative("pragma table_info(" + table + ")");
        for (const auto& row : r.rows)
            cols << row.value(1).toString() + ":" + row.value(2).toString();
        cols.sort();
        return cols;
    }

    // Turns the fresh book into one of the first release, at a version.
    void makeEarlyBook(const QString& version, const QStringList& keepTables = {})
    {
        // Expects a book with the full layout: a column or table that is already gone cannot be
        // dropped again. Tables named in keepTables stay, but the added columns are dropped in any
        // case. An empty version stands for a book that has had no dated step at all.
        db::Connection& c = accountDb();
        for (auto it = addedColumns().begin(); it != addedColumns().end(); ++it)
            for (const QString& col : it.value())
                c.execNative("alter table " + it.key() + " drop column " + col);
        for (const char* t : kAddedTables)
            if (!keepTables.contains(t))
                c.execNative(QString("drop table ") + t);
        // The drops went through execNative; the column lists the connection may hold are
        // discarded before anything asks which columns exist.
        c.invalidateSchema();
        c.execNative("update jxc_xtcs set cs_employdate='" + version + "'");
    }

    bool hasColumn(const QString& table, const QString& column)
    {
        return accountDb().columnNames(table).contains(column);
    }

    // Table name to sorted "column:type" list, as the book stood before the test changed it.
    QMap<QString, QStringList> fresh;
};

// Covers the whole path from an empty version: the layout must equal the fresh one, and the old
// rows must hold the values the steps fill in. The rows are chosen to tell cases apart, such as
// the LY and LT documents, whose ly_flag becomes 1 and -1, or the empty and the null u_sn, which
// both become 100001.
TEST_F(SchemaUpgrade, AnEarlyBookIsBroughtToTheCurrentLayout)
{
    makeEarlyBook("");
    const char* data[] = {
        "insert into jxc_bmlyd (gl_djh) values ('LY26031510001')",
        "insert into jxc_bmlyd (gl_djh) values ('LT26031510001')",
        "insert into jxc_bmlysp (gl_djh,g_sn) values ('LY26031510001','1')",
        "insert into jxc_bmlysp (gl_djh,g_sn) values ('LY26031510001','2')",
        "insert into jxc_goods (g_sn,g_name,dw_name,g_tclb,g_tc) values ('10000001','螺丝','个',2,5)",
        "insert into jxc_admin (a_sn,a_name) values ('100002','li')",
        "insert into jxc_ysyfk (gl_djh,u_sn) values ('YS1','')",
        "insert into jxc_ysyfk (gl_djh) values ('YS2')",
        "insert into jxc_ysyfk_dj (gl_djh) values ('YS3')",
        "insert into jxc_plxx (g_sn,pl_gsn) values ('1','2')",
    };
    for (const char* s : data)
        accountDb().execNative(s);

    upgradeDatabase();

    // The schema's full table list is walked, so a table that was dropped and not made again fails
    // here too.
    for (const QString& t : schema::allTables())
        EXPECT_EQ(layoutOf(t), fresh[t]) << t.toStdString();
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select cs_employdate from jxc_xtcs", "2021-07-15"},
        {"select a_name from jxc_skin", "admin"},
        {"select ly_flag from jxc_bmlyd where gl_djh='LY26031510001'", "1"},
        {"select ly_flag from jxc_bmlyd where gl_djh='LT26031510001'", "-1"},
        {"select count(*) from jxc_bmlysp where id2=id and gl_djh2='' and ly_hhsl=0 and ly_qxsl=0", "2"},
        {"select g_tclb from jxc_goods where g_sn='10000001'", "0"},
        {"select g_tc from jxc_goods where g_sn='10000001'", "0"},
        {"select g_zhxs from jxc_goods where g_sn='10000001'", "1"},
        {"select dw_name2 from jxc_goods where g_sn='10000001'", "个"},
        {"select gc_key from jxc_goodsclass where gc_cid=2", "2"},
        {"select cs_cs013 from jxc_xtcs", "True"},
        {"select cs_cs014 from jxc_xtcs", "False"},
        {"select cs_hbfh from jxc_xtcs", "￥"},
        {"select count(*) from jxc_xtcs where cs_djrq=0 and cs_wxzf=0 and cs_mchid='' and cs_cs033=0", "1"},
        {"select u_tctxt from jxc_user", "按销售额提成"},
        {"select ck_sn from jxc_user", "-1"},
        {"select a_pos from jxc_admin where a_sn='100001'", "True"},
        {"select a_pos from jxc_admin where a_sn='100002'", "False"},
        {"select count(*) from jxc_ysyfk where u_sn='100001'", "2"},
        {"select u_sn from jxc_ysyfk_dj", "100001"},
        {"select ck_sn from jxc_plxx", "100001"},
        {"select count(*) from jxc_import", "36"},
        {"select count(*) from jxc_email", "1"},
    };
    // Values are compared as text, which is why flags are expected as "True" and "False" and
    // numbers as strings.
    for (const Case& c : cases)
        EXPECT_EQ(getScalar(c.sql), c.expected) << c.sql;

    // a second run finds nothing to do
    execSql("update jxc_goods set g_tc=7 where g_sn='10000001'");
    // The first run set g_tc from 5 to 0. Were that step to run again, the 7 written just above
    // would be lost as well.
    upgradeDatabase();
    EXPECT_EQ(getScalar("select g_tc from jxc_goods where g_sn='10000001'"), "7");
}

// A book left half upgraded (one column of a pair already there): each step
// adds the columns still missing and keeps what the present ones hold.
TEST_F(SchemaUpgrade, AHalfUpgradedBookGetsOnlyTheMissingColumns)
{
    makeEarlyBook("");
    db::Connection& c = accountDb();
    // The declared types matter, because layoutOf compares them: a column already present has to
    // end up with the type it has in a fresh book.
    c.exec("alter table jxc_goods add dw_name2 nvarchar (64) null");
    c.exec("alter table jxc_xtcs add cs_mchid varchar (64) null");
    c.execNative("insert into jxc_goods (g_sn,g_name,dw_name,dw_name2) values ('10000001','螺丝','个','盒')");
    c.execNative("update jxc_xtcs set cs_mchid='M1'");

    upgradeDatabase();

    for (const QString& t : schema::allTables())
        EXPECT_EQ(layoutOf(t), fresh[t]) << t.toStdString();
    EXPECT_TRUE(hasColumn("jxc_goodslist", "gl_fdmc"));
    EXPECT_EQ(getScalar("select cs_employdate from jxc_xtcs"), "2021-07-15");
    EXPECT_EQ(getScalar("select g_zhxs from jxc_goods where g_sn='10000001'"), "1");
    // With the column missing, the upgrade fills dw_name2 from dw_name, which would give 个 here.
    // The differing 盒 shows that the present column was not filled again, although g_zhxs, missing
    // from the same table, was added and set to 1.
    EXPECT_EQ(getScalar("select dw_name2 from jxc_goods where g_sn='10000001'"), "盒");
    EXPECT_EQ(getScalar("select cs_mchid from jxc_xtcs"), "M1");
    EXPECT_EQ(getScalar("select cs_key from jxc_xtcs"), "");
}

// An old version alone must not set off the steps that change data when their columns are already
// there. The rows hold values such a step would alter: commission 2 and 5 would become 0, and the
// empty u_sn would become 100001, as the first test shows.
TEST_F(SchemaUpgrade, RestoredDefaultSettingsDoNotRerunTheDataSteps)
{
    // a book in use: commissions, a settlement, work and staging rows
    const char* data[] = {
        "insert into jxc_goods (g_sn,g_name,g_tclb,g_tc) values ('10000001','螺丝',2,5)",
        "insert into jxc_nj (nj_jsrq,nj_xm,nj_ds) values ('2025-12-31','商品销售',12)",
        "insert into jxc_tempspxf (g_sn,a_name) values ('10000001','li')",
        "insert into jxc_jxchz (g_sn,a_name) values ('10000001','li')",
        "insert into jxc_importchk (i_fieldid) values ('g_sn')",
        "insert into jxc_ysyfk (gl_djh,u_sn) values ('SK1','')",
    };
    for (const char* s : data)
        execSql(s);
    execSql("update jxc_xtcs set cs_employdate='2021-07-15'");

    // the settings window's restore, then the next login
    createTable_jxc_xtcs();
    // Puts the version before the dated steps while the layout stays complete, so only the
    // presence of the columns can hold the data steps back. The version itself must still move on
    // to 2021-07-15.
    execSql("update jxc_xtcs set cs_employdate='1900-01-01'");
    upgradeDatabase();

    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select g_tclb from jxc_goods where g_sn='10000001'", "2"},
        {"select g_tc from jxc_goods where g_sn='10000001'", "5"},
        {"select count(*) from jxc_nj", "1"},
        {"select count(*) from jxc_tempspxf", "1"},
        {"select count(*) from jxc_jxchz", "1"},
        {"select count(*) from jxc_importchk", "1"},
        {"select u_sn from jxc_ysyfk", ""},
        {"select cs_cs013 from jxc_xtcs", "False"},
        {"select cs_employdate from jxc_xtcs", "2021-07-15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getScalar(c.sql), c.expected) << c.sql;
}

// A step runs only if it is dated after the book's version. Columns of one table can belong to
// different steps: from 2021-06-30, jxc_admin gets a_dbsn but not a_jy, which stays missing
// because its step counts as done.
TEST_F(SchemaUpgrade, OnlyTheStepsLaterThanTheVersionRun)
{
    struct Case {
        const char* version;
        QStringList added;     // "table.column" the run adds
        QStringList skipped;   // "table.column" that stays missing
    } cases[] = {
        {"2019-08-21", {"jxc_company.c_lxr", "jxc_goods.g_sptm2", "jxc_goods.g_tclr"},
         {"jxc_skin.a_name", "jxc_goods.g_zhxs", "jxc_ysyfk_dj.k_mlje"}},
        {"2021-06-30", {"jxc_admin.a_dbsn", "jxc_goods.g_tclr"}, {"jxc_goods.g_gdcbj", "jxc_admin.a_jy"}},
        {"2019-03-20", {"jxc_xtcs.cs_cs015", "jxc_jxchz.id2"}, {"jxc_xtcs.cs_jhzk"}},
        {"2021-07-15", {}, {"jxc_goods.g_tclr", "jxc_skin.a_name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Each pass needs the full layout again, since the one before leaves its skipped columns
        // missing and makeEarlyBook would try to drop them a second time.
        createAllTables();
        // All the tables the upgrade could make are kept, so the passes differ from a fresh book
        // in columns alone.
        makeEarlyBook(c.version, {"jxc_bsd", "jxc_bssp", "jxc_byd", "jxc_bysp", "jxc_wxfk", "jxc_plxxtmp",
                                  "jxc_email"});
        upgradeDatabase();
        // Splits "jxc_goods.g_tclr" at the dot into table and column.
        for (const QString& tc : c.added)
            EXPECT_TRUE(hasColumn(tc.section('.', 0, 0), tc.section('.', 1))) << tc.toStdString();
        for (const QString& tc : c.skipped)
            EXPECT_FALSE(hasColumn(tc.section('.', 0, 0), tc.section('.', 1))) << tc.toStdString();
        // ISO dates sort as text in date order: "2019-08-21" is less than "2021-07-15", so that
        // book ends at the latter, while a book already there keeps its version.
        EXPECT_EQ(getScalar("select cs_employdate from jxc_xtcs"),
                  QString(c.version) < "2021-07-15" ? "2021-07-15" : c.version);
    }
}

// One table keeps gl_djh2 and the other loses it, then the other way round. A step that looked at
// one table and decided for both would fail in one of the two passes.
TEST_F(SchemaUpgrade, EachTableOfTheSourceNumberStepIsProbedOnItsOwn)
{
    for (const char* has : {"jxc_jhd", "jxc_lsxsd"}) {
        SCOPED_TRACE(has);
        createAllTables();
        accountDb().execNative(QString("alter table ") + (QString(has) == "jxc_jhd" ? "jxc_lsxsd" : "jxc_jhd")
                               + " drop column gl_djh2");
        accountDb().invalidateSchema();
        execSql("update jxc_xtcs set cs_employdate='2020-08-20'");
        upgradeDatabase();
        EXPECT_TRUE(hasColumn("jxc_jhd", "gl_djh2"));
        EXPECT_TRUE(hasColumn("jxc_lsxsd", "gl_djh2"));
    }
}

// The upgrade is all or nothing: after an error no transaction stays open and neither layout nor
// version has moved.
TEST_F(SchemaUpgrade, AFailingStepLeavesTheBookAsItWas)
{
    // Has to come before the table is replaced, because it drops c_lxr from jxc_company, which
    // must still be a table then.
    makeEarlyBook("");
    // the company table cannot take its new column: it is a view here
    accountDb().execNative("drop table jxc_company");
    // SQLite refuses to add a column to a view, so the step that adds c_lxr throws.
    accountDb().execNative("create view jxc_company as select 1 as id, '100001' as c_sn");
    accountDb().invalidateSchema();
    EXPECT_THROW(upgradeDatabase(), db::DbError);
    EXPECT_EQ(accountDb().transactionDepth(), 0);
    EXPECT_EQ(getScalar("select cs_employdate from jxc_xtcs"), "");
    // The version test shows a_name and g_zhxs to belong to steps dated before the one for c_lxr.
    // Their absence here means that the work of earlier steps is undone as well.
    EXPECT_FALSE(hasColumn("jxc_skin", "a_name"));
    EXPECT_FALSE(hasColumn("jxc_goods", "g_zhxs"));
    EXPECT_FALSE(accountDb().tableExists("jxc_bsd"));
}

// The version is set to 2021-07-15, from which the upgrade adds no columns, yet the dropped
// indexes must return: making them does not hang on a dated step being due.
TEST_F(SchemaUpgrade, AnOldBookGetsTheLookupIndexes)
{
    accountDb().execNative("drop index ix_goodslist_stock");
    accountDb().execNative("drop index ix_ysyfk_party");
    execSql("update jxc_xtcs set cs_employdate='2021-07-15'");
    upgradeDatabase();
    EXPECT_EQ(accountDb()
                  .queryNative("select count(*) from sqlite_master where type='index' and name in "
                               "('ix_goodslist_stock','ix_ysyfk_party')")
                  .rows[0][0]
                  .toInt(),
              2);
}

// An index an older version made with fewer columns is made again with
// today's; the others keep their definitions.
TEST_F(SchemaUpgrade, AnOldBooksNarrowerIndexIsMadeAgain)
{
    accountDb().execNative("drop index ix_goodslist_date");
    accountDb().execNative("create index ix_goodslist_date on jxc_goodslist (gl_kdrq desc,id)");
    // Gives the create statement SQLite keeps for an index. The index has to exist, as the first
    // row is read without a check.
    const auto definition = [](const char* name) {
        return accountDb()
            .queryNative(QStringLiteral("select sql from sqlite_master where type='index' and name='%1'")
                             .arg(QLatin1String(name)))
            .rows[0][0]
            .toString();
    };
    // Taken before the upgrade, so that an index already in order can be shown to keep the very
    // same text.
    const QString party = definition("ix_ysyfk_party");
    execSql("update jxc_xtcs set cs_employdate='2021-07-15'");
    upgradeDatabase();
    EXPECT_TRUE(definition("ix_goodslist_date").contains("gl_flag")) << definition("ix_goodslist_date").toStdString();
    EXPECT_EQ(definition("ix_ysyfk_party"), party);
}

// Without cs_employdate there is no telling which steps are due, so the upgrade must throw. The
// a_name column is dropped as a marker: had a step run and stayed, it would be back.
TEST_F(SchemaUpgrade, ABookWithoutAVersionColumnStopsBeforeAnyStep)
{
    accountDb().execNative("alter table jxc_xtcs drop column cs_employdate");
    accountDb().execNative("alter table jxc_skin drop column a_name");
    accountDb().invalidateSchema();
    EXPECT_THROW(upgradeDatabase(), db::DbError);
    EXPECT_FALSE(hasColumn("jxc_skin", "a_name"));
}

}  // namespace
