/*
 * Tests the data module's SQL helpers and its account and Excel connections on a small book made
 * afresh for each test. SetUp writes the tables through a connection of its own, then creates the
 * global F_DataModule the helpers work on, so the book must exist first.
 */
#include "core/datamodule.h"
#include "support/programfixture.h"

namespace {

class DataModuleTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        {
            // The block ends this connection's life before the data module is created on the same
            // book.
            db::Connection c;
            c.open(file("data/jxc.mdb"));
            c.exec("CREATE TABLE jxc_dept ([id] Counter,[de_sn] varchar (8),[de_name] nvarchar (64),"
                   "Constraint StatePrimary Primary key ([id]))");
            c.exec("insert into jxc_dept (de_sn) values ('100001')");
            // the tables that make a file an account book
            for (const char* t : {"jxc_skin", "jxc_admin", "jxc_role", "jxc_xtcs", "jxc_goods", "jxc_goodslist", "jxc_ysyfk"})
                c.execNative(QStringLiteral("create table %1 (id integer)").arg(t));
        }
        F_DataModule = new TF_DataModule;
        F_DataModule->DataModuleCreate();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the module goes before the fixture it was built
        // on.
        delete F_DataModule;
        ProgramFixture::TearDown();
    }
};

TEST_F(DataModuleTest, GetScalarAnswersEmptyTextWithoutRowOrForNull)
{
    // SetUp fills only de_sn, so de_name is NULL in the one row. No row and NULL both read as "",
    // while a count comes back as the text "1".
    EXPECT_EQ(getScalar("select de_sn from jxc_dept where 1>2"), "");
    EXPECT_EQ(getScalar("select de_name from jxc_dept"), "");
    EXPECT_EQ(getScalar("select de_sn from jxc_dept"), "100001");
    EXPECT_EQ(getScalar("select count(*) from jxc_dept"), "1");
}

TEST_F(DataModuleTest, ExecAndOpenSelectShareTheAccountDatabase)
{
    execSql("insert into jxc_dept (de_sn,de_name) values ('100002','销售部')");
    openSelect("select * from jxc_dept order by id");
    auto& q = F_DataModule->QuerySelect;
    EXPECT_EQ(q.recordCount(), 2);
    // Ordered by id, the row just inserted is the last of the two.
    q.last();
    EXPECT_EQ(q.fieldByName("de_name").asString(), "销售部");
    EXPECT_THROW(execSql("insert into no_table values (1)"), db::DbError);
}

TEST_F(DataModuleTest, DropTableIfExistsIgnoresMissingTables)
{
    // The first call names a table that was not created, the second one that was.
    EXPECT_NO_THROW(dropTableIfExists("jxc_nothing"));
    dropTableIfExists("jxc_dept");
    EXPECT_FALSE(F_DataModule->ADOConn.tableExists("jxc_dept"));
}

TEST_F(DataModuleTest, ConnectExcelChoosesTheProviderByLowerCasedExtension)
{
    struct Case {
        const char* path;
        const char* provider;
    } cases[] = {
        {"a.xls", "Microsoft.Jet.OLEDB.4.0"},
        {"A.XLS", "Microsoft.Jet.OLEDB.4.0"},
        {"a.xlsx", "Microsoft.ACE.OLEDB.12.0"},
        {"noext", "Microsoft.ACE.OLEDB.12.0"},
    };
    for (const Case& c : cases) {
        // Connecting only sets the connection string, as the check on connected shows, so these
        // files need not exist. A name without an extension gets the same provider as .xlsx.
        connectExcel(c.path);
        EXPECT_TRUE(F_DataModule->XLSConn.connectionString.contains(c.provider)) << c.path;
        EXPECT_FALSE(F_DataModule->XLSConn.connected);
    }
}

TEST_F(DataModuleTest, ConnectingAMissingAccountDatabaseFailsWithoutLosingTheProcess)
{
    EXPECT_THROW(connectAccountDb("jxc_100009.mdb"), db::DbError);
    // After the failed connection the module must still be able to open the real book and read its
    // row.
    connectAccountDb("jxc.mdb");
    EXPECT_EQ(getScalar("select count(*) from jxc_dept"), "1");
}

}  // namespace

#include "platform/office/excel.h"

namespace {

TEST_F(DataModuleTest, ExcelSheetOpensWithTitlesAsFieldNames)
{
    const QString path = file("in.xlsx");
    // The second row's quantity is left empty to show that it reads as null, not as 0 or text.
    ASSERT_TRUE(office::writeXlsx(path, "Sheet1", {"商品编号", "数量"}, {{QString("10000001"), 2.5}, {QString("AB"), QVariant()}},
                                  nullptr));
    connectExcel(path);
    openExcelSheet();
    auto& q = F_DataModule->Q_Excel;
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fields(0).asString(), "10000001");
    EXPECT_EQ(q.fieldByName("数量").asString(), "2.5");
    q.next();
    EXPECT_TRUE(q.fieldByName("数量").isNull());

    // A missing file does not fail here but only when the sheet is opened.
    connectExcel(file("missing.xlsx"));
    EXPECT_THROW(openExcelSheet(), db::DbError);
}

}  // namespace
