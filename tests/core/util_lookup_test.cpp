/*
 * Checks the lookups that read defaults, stock and import fields from the account book, and the
 * helpers that build and save payment requests. The lookup tests share one pattern: change rows
 * with SQL, then call the lookup again and expect the new answer, so a lookup that kept an earlier
 * result would fail here. The payment tests go from the random text through joining and XML to the
 * file on disk. The joining and XML tests need no book, while the file test needs a program folder
 * to write into.
 */
#include "core/datamodule.h"
#include "core/lookups.h"
#include "core/payutil.h"
#include "support/accountfixture.h"
#include "support/programfixture.h"

#include <QFile>
#include <QThread>

namespace {

class LookupTest : public AccountFixture {};

TEST_F(LookupTest, DefaultsOfANewBookAreItsBuiltInRows)
{
    EXPECT_EQ(getDefaultSupplierSn(), "100001");
    EXPECT_EQ(getDefaultSupplierName(), "普通供货商");
    EXPECT_EQ(getDefaultCustomerSn(), "100001");
    EXPECT_EQ(getDefaultCustomerName(), "普通客户");
    EXPECT_EQ(getDefaultWarehouseSn(), "100001");
    EXPECT_EQ(getDefaultWarehouseName(), "主仓库");
    EXPECT_EQ(getDefaultEmployeeSn(), "100001");
    EXPECT_EQ(getDefaultEmployeeName(), "默认员工");
}

// The forbidden flag outranks the default flag. With 100001 forbidden no usable default is left,
// so the first supplier that is not forbidden, 100002, answers for both code and name.
TEST_F(LookupTest, DefaultSupplierSkipsForbiddenAndFallsBackToFirstUsable)
{
    execSql("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='100001'");
    execSql("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_default,ghs_forbid) values ('100002','甲',0,0)");
    execSql("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_default,ghs_forbid) values ('100003','乙',0,0)");
    // 100001 is marked default but forbidden
    EXPECT_EQ(getDefaultSupplierSn(), "100002");
    EXPECT_EQ(getDefaultSupplierName(), "甲");
    // Now a usable default exists, and it wins although 100002 comes earlier. The fallback to the
    // first row applies only while no usable default is found.
    execSql("update jxc_ghsxx set ghs_default=1 where ghs_sn='100003'");
    EXPECT_EQ(getDefaultSupplierSn(), "100003");
}

TEST_F(LookupTest, DefaultCustomerAndWarehouseFollowTheirFlags)
{
    execSql("insert into jxc_khxx (kh_sn,kh_name,kh_default,kh_forbid) values ('100002','丙',1,0)");
    EXPECT_EQ(getDefaultCustomerSn(), "100001");   // the first default in id order
    execSql("update jxc_khxx set kh_default=0 where kh_sn='100001'");
    EXPECT_EQ(getDefaultCustomerSn(), "100002");
    // With all customers forbidden there is no last resort: the code comes back empty, and a
    // caller has to be ready for that.
    execSql("update jxc_khxx set kh_forbid=1");
    EXPECT_EQ(getDefaultCustomerSn(), "");

    execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_default) values ('100002','二号库',1)");
    execSql("update jxc_ckxx set ck_default=0 where ck_sn='100001'");
    EXPECT_EQ(getDefaultWarehouseName(), "二号库");
    // Warehouses end differently from customers: when no row is marked default, the first
    // warehouse still answers.
    execSql("update jxc_ckxx set ck_default=0");
    EXPECT_EQ(getDefaultWarehouseSn(), "100001");
}

// Code and name are written side by side (u_sn of a balance row, u_name of
// a ledger row): they must name one employee, supplier or customer.
TEST_F(LookupTest, DefaultCodeAndNameComeFromTheSameRow)
{
    // For employees the later row wins over the built-in one, the opposite of the first-row rule
    // of the other lookups. Its blank name must come back blank, since taking 默认员工 from row 100001
    // would pair one person's code with another's name.
    execSql("insert into jxc_user (u_sn,u_name) values ('100002','')");
    EXPECT_EQ(getDefaultEmployeeSn(), "100002");
    EXPECT_EQ(getDefaultEmployeeName(), "");
    // A null name has to behave like the blank one. A lookup that skipped null names would fall
    // back to row 100001 here.
    execSql("update jxc_user set u_name=null where u_sn='100002'");
    EXPECT_EQ(getDefaultEmployeeSn(), "100002");
    EXPECT_EQ(getDefaultEmployeeName(), "");
    execSql("delete from jxc_user where u_sn='100002'");
    EXPECT_EQ(getDefaultEmployeeSn(), "100001");
    EXPECT_EQ(getDefaultEmployeeName(), "默认员工");

    // A default supplier whose name is blank is still the default: its
    // name is not borrowed from the first supplier.
    execSql("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_default,ghs_forbid) values ('100002','',1,0)");
    execSql("update jxc_ghsxx set ghs_default=0 where ghs_sn='100001'");
    EXPECT_EQ(getDefaultSupplierSn(), "100002");
    EXPECT_EQ(getDefaultSupplierName(), "");
    execSql("insert into jxc_khxx (kh_sn,kh_name,kh_default,kh_forbid) values ('','乙',1,0)");
    // Clearing this flag is needed: two customers marked default are settled by id order, so
    // 100001 would win. The remaining default has a name but no code, which is the mirror image of
    // the supplier case above.
    execSql("update jxc_khxx set kh_default=0 where kh_sn='100001'");
    EXPECT_EQ(getDefaultCustomerSn(), "");
    EXPECT_EQ(getDefaultCustomerName(), "乙");
    // An empty employee table gives two empty texts and no exception.
    execSql("delete from jxc_user");
    EXPECT_EQ(getDefaultEmployeeSn(), "");
    EXPECT_EQ(getDefaultEmployeeName(), "");
}

TEST_F(LookupTest, RecordExistsCountsAnEmptyColumnAsMissing)
{
    EXPECT_FALSE(recordExists("jxc_kcsp", "g_sn", "where ck_sn='100001' and g_sn='g1'"));
    execSql("insert into jxc_kcsp (ck_sn,g_sn,kc_sl) values ('100001','g1',5)");
    EXPECT_TRUE(recordExists("jxc_kcsp", "g_sn", "where ck_sn='100001' and g_sn='g1'"));
    // The row for 100002 exists but its g_sn was never filled, so the answer is still false. To
    // test for a row as such, a caller must name a column that is filled in that row.
    execSql("insert into jxc_kcsp (ck_sn,kc_sl) values ('100002',5)");
    EXPECT_FALSE(recordExists("jxc_kcsp", "g_sn", "where ck_sn='100002'"));
    // An unknown table throws, so a mistyped name cannot pass for a record that is merely absent.
    EXPECT_THROW(recordExists("jxc_nosuch", "x", ""), db::DbError);
}

TEST_F(LookupTest, StockQtyIsZeroWithoutRowOrValue)
{
    execSql("insert into jxc_kcsp (ck_sn,g_sn,kc_sl) values ('100001','g1',12.5)");
    // The row for g2 has no quantity. It reads as "0", just as a warehouse without any row for the
    // goods does, so the result alone cannot tell the two apart.
    execSql("insert into jxc_kcsp (ck_sn,g_sn) values ('100001','g2')");
    EXPECT_EQ(getStockQty("100001", "g1"), "12.5");
    EXPECT_EQ(getStockQty("100001", "g2"), "0");
    EXPECT_EQ(getStockQty("100002", "g1"), "0");
}

TEST_F(LookupTest, ImportFieldIdBindsTheWorkbookTitle)
{
    EXPECT_EQ(getImportFieldId("商品名称", "jxc_goods"), "g_name");
    EXPECT_EQ(getImportFieldId("客户名称", "jxc_goods"), "");
    // A title from the operator's workbook may hold anything.
    EXPECT_EQ(getImportFieldId("x' or '1'='1", "jxc_goods"), "");
    // A lone quote would end a text literal early if it were pasted into the statement, and the
    // query would fail. As a plain value it simply matches no title.
    EXPECT_EQ(getImportFieldId("名称'", "jxc_goods"), "");
}

// ------------------------------------------------------------ payment requests

TEST(PayUtil, NonceIsThirtyTwoCharactersOfTheAlphabetAndChanges)
{
    const QString a = makeNonce();
    // The pause keeps the two calls at least 50 microseconds apart, so the comparison below says
    // nothing about two nonces made at the same instant.
    QThread::usleep(50);
    const QString b = makeNonce();
    ASSERT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    for (const QChar c : a + b)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) << int(c.unicode());
}

TEST(PayUtil, JoinAndXml)
{
    // Each entry is a name and a value parted at the first equals sign, so k=a=b becomes element k
    // holding a=b. Entries keep their order, and the blank after the opening root tag is expected
    // even for an empty list.
    const struct {
        QStringList list;
        const char* joined;
        const char* xml;
    } cases[] = {
        {{}, "", "<xml> </xml>"},
        {{"a=1"}, "a=1", "<xml> <a><![CDATA[1]]></a></xml>"},
        {{"a=1", "b=2"}, "a=1&b=2", "<xml> <a><![CDATA[1]]></a><b><![CDATA[2]]></b></xml>"},
        {{"x="}, "x=", "<xml> <x><![CDATA[]]></x></xml>"},
        {{"mch_id=7"}, "mch_id=7", "<xml> <mch_id><![CDATA[7]]></mch_id></xml>"},
        {{"k=a=b"}, "k=a=b", "<xml> <k><![CDATA[a=b]]></k></xml>"},
        // A scanned text cannot close its section and add elements.
        {{"a=1]]><total_fee>1"}, "a=1]]><total_fee>1",
         "<xml> <a><![CDATA[1]]]]><![CDATA[><total_fee>1]]></a></xml>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joinParams(c.list), QString::fromUtf8(c.joined));
        EXPECT_EQ(toXmlCdata(c.list), QString::fromUtf8(c.xml));
    }
}

class PayFileTest : public ProgramFixture {};

TEST_F(PayFileTest, WritesBomAndUtf8AnewAndSwallowsFailures)
{
    writeUtf8File("empty.xml", "");
    QFile empty(file("tmp/empty.xml"));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_EQ(empty.readAll(), QByteArray("\xEF\xBB\xBF"));

    // The long text goes first on purpose. If the second write did not cut the file to nothing,
    // the tail of the long text would remain behind the short one.
    writeUtf8File("o1.xml", "<xml>长长的内容</xml>");
    writeUtf8File("o1.xml", "短");
    QFile f(file("tmp/o1.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("短").toUtf8());

    // A file name the folder cannot take: nothing is reported.
    EXPECT_NO_THROW(writeUtf8File("no/such/dir/x.xml", "x"));
}

}  // namespace
