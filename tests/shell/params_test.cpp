/*
 * Checks how the settings tables become the global values the windows work with: decimals,
 * switches, company data, print templates, cached rights and the mail-due flag. Each test changes
 * rows through the helpers, calls loadSystemParameters() and looks at the globals. Since these
 * keep their values between loads, the order of writing, loading and checking matters, and some
 * tests load twice to tell a fresh value from a leftover.
 */
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "shell/params.h"
#include "shellfixture.h"

namespace {

// Starts as the administrator role; role() switches to a shop role with chosen rights.
class ParamsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        curRoleSn = "100001";
        curAdminName = "admin";
    }
    // Takes plain SQL assignments and has no where clause, since the settings table is treated as
    // one row.
    void settings(const QString& assignments) { execSql("update jxc_xtcs set " + assignments); }
    // Inserts role 100002 and makes it the current one. A test that calls this in a loop has to
    // delete the earlier row first.
    void role(const QString& qtcz, const QString& xsgl = QString(18, '1'))
    {
        execSql("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) values ('100002','店员','','"
                + xsgl + "','','','','','" + qtcz + "')");
        curRoleSn = "100002";
    }
};

// Amount decimals out of range (7 or -1) fall back to 2, while null gives 0. With the totals
// switch off, totals copy the amounts: 3 and 5 give "3". With it on they have their own value: 4
// and 0 are kept, while 9, -1 and null become "2".
TEST_F(ParamsTest, DecimalsAreNormalised)
{
    struct Case {
        const char* xsws;
        const char* zjews;
        const char* jews;
        int amount;
        const char* totals;
    } cases[] = {
        {"7", "0", "0", 2, "2"},
        {"-1", "0", "0", 2, "2"},
        {"0", "0", "5", 0, "0"},
        {"3", "0", "5", 3, "3"},   // totals follow the amounts while the switch is off
        {"3", "-1", "null", 3, "2"},
        {"3", "-1", "9", 3, "2"},
        {"3", "-1", "-1", 3, "2"},
        {"3", "-1", "4", 3, "4"},
        {"3", "-1", "0", 3, "0"},
        {"null", "0", "0", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xsws) + "/" + c.zjews + "/" + c.jews);
        settings(QString("cs_xsws=%1,cs_zjews=%2,cs_jews=%3").arg(c.xsws, c.zjews, c.jews));
        loadSystemParameters();
        EXPECT_EQ(amountDecimals, c.amount);
        EXPECT_EQ(sysParams.cs_jews, c.totals);
    }
}

// Unlike the amounts, quantity decimals are not brought back into a range: 9 stays 9.
TEST_F(ParamsTest, QuantityDecimalsAreTakenAsStored)
{
    settings("cs_cbjs=9");
    loadSystemParameters();
    EXPECT_EQ(qtyDecimals, 9);
    EXPECT_EQ(sysParams.cs_cbjs, "9");
}

// Switch columns turn into "True" or "False", so -1 reads as "True". A number column such as
// cs_dbdj keeps its digits, and null becomes an empty text.
TEST_F(ParamsTest, SettingsAndCompanyAreReadAsText)
{
    settings("cs_zjews=-1,cs_mryt=0,cs_mchid=null,cs_dbdj=2");
    execSql("update jxc_company set c_name='测试公司',c_jc='测试',c_tele='123',c_lxr='张',c_address='北京'");
    loadSystemParameters();
    EXPECT_EQ(sysParams.cs_zjews, "True");
    EXPECT_EQ(sysParams.cs_mryt, "False");
    EXPECT_EQ(sysParams.cs_mchid, "");
    EXPECT_EQ(sysParams.cs_dbdj, "2");
    EXPECT_EQ(companyName, "测试公司");
    EXPECT_EQ(companyJc, "测试");
    EXPECT_EQ(companyTele, "123");
    EXPECT_EQ(companyLxr, "张");
    EXPECT_EQ(companyAddress, "北京");
}

// A failed read must not leave a mix of old and new settings: the values of the earlier load all
// stay, the template chosen from them included.
TEST_F(ParamsTest, SettingsRowThatCannotBeReadKeepsThePreviousLoad)
{
    settings("cs_xsws=4,cs_cbjs=3,cs_dbdj=1");
    loadSystemParameters();
    ASSERT_EQ(amountDecimals, 4);
    F_DataModule->ADOConn.execNative("alter table jxc_xtcs drop column cs_key");
    // The connection remembers table layouts; it has to forget them after a change made past it.
    F_DataModule->ADOConn.invalidateSchema();
    // Differs from the first load in each value, so a partial load would show.
    settings("cs_xsws=5,cs_cbjs=1,cs_dbdj=0");
    loadSystemParameters();
    EXPECT_EQ(amountDecimals, 4);
    EXPECT_EQ(qtyDecimals, 3);
    EXPECT_EQ(sysParams.cs_dbdj, "1");
    EXPECT_EQ(kcdbTemplate, "kcdbd2.fr3");
}

// The totals value is converted to a number once its switch is on; text there raises an error
// instead of falling back to 2.
TEST_F(ParamsTest, TotalsDecimalsThatAreNoNumberFail)
{
    settings("cs_zjews=-1,cs_jews='x'");
    EXPECT_THROW(loadSystemParameters(), std::exception);
}

// Character 13 of qtcz is the cost right and character 14 the price right. Without the first,
// purchase and stock slips use their "2" templates; without the second, sales slips use the "4"
// ones. The transfer slip depends on cs_dbdj alone, and only 1 picks kcdbd2.fr3.
TEST_F(ParamsTest, TemplatesFollowRightsAndTransferSetting)
{
    struct Case {
        QString qtcz;
        const char* dbdj;
        const char* cgjh;
        const char* scrk;
        const char* spxs;
        const char* xsth;
        const char* kcdb;
    } cases[] = {
        {QString(18, '1'), "0", "cgjh.fr3", "scrkd.fr3", "spxs.fr3", "xsth.fr3", "kcdbd.fr3"},
        {"111111111111011111", "1", "cgjh2.fr3", "scrkd2.fr3", "spxs.fr3", "xsth.fr3", "kcdbd2.fr3"},
        {"111111111111101111", "2", "cgjh.fr3", "scrkd.fr3", "spxs4.fr3", "xsth4.fr3", "kcdbd.fr3"},
        {"", "-1", "cgjh2.fr3", "scrkd2.fr3", "spxs4.fr3", "xsth4.fr3", "kcdbd.fr3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qtcz.toStdString() + " dbdj " + c.dbdj);
        // Each round inserts the same role number again.
        execSql("delete from jxc_role where r_sn='100002'");
        role(c.qtcz);
        settings(QString("cs_dbdj=%1").arg(c.dbdj));
        loadSystemParameters();
        EXPECT_EQ(cgjhTemplate, c.cgjh);
        EXPECT_EQ(scrkTemplate, c.scrk);
        EXPECT_EQ(spxsTemplate, c.spxs);
        EXPECT_EQ(xsthTemplate, c.xsth);
        EXPECT_EQ(kcdbTemplate, c.kcdb);
        // Comparing two truth values checks both directions: the "2" template without the cost
        // right, and another one with it.
        EXPECT_EQ(cgthTemplate == "cgth2.fr3", !showCostRight);
        EXPECT_EQ(bmlyTemplate == "bmlyd2.fr3", !showCostRight);
        EXPECT_EQ(bmthTemplate == "bmthd2.fr3", !showCostRight);
        EXPECT_EQ(sctkTemplate == "sctkd2.fr3", !showCostRight);
    }
}

TEST_F(ParamsTest, CachedRightsComeFromTheRole)
{
    // Character 16 of xsgl, the right to edit the sale cost, is the one set to 0.
    role(QString(18, '1'), "111111111111111011");
    loadSystemParameters();
    EXPECT_TRUE(showCostRight);
    EXPECT_TRUE(showPriceRight);
    EXPECT_FALSE(editSaleCostRight);
}

// An on bit is stored as "1", but an off bit stays "False" and not "0". Hours of null load as 0.
TEST_F(ParamsTest, BackupSwitchesTurnTrueIntoOne)
{
    struct Case {
        const char* autoBit;
        const char* exitBit;
        const char* sj;
        const char* backAuto;
        const char* backExit;
        int hours;
    } cases[] = {
        {"-1", "0", "4", "1", "False", 4},
        {"0", "-1", "null", "False", "1", 0},
    };
    for (const Case& c : cases) {
        execSql("delete from jxc_backup");
        execSql(QString("insert into jxc_backup (back_auto,back_exit,back_sj,back_days,back_path) values (%1,%2,%3,0,'')")
                    .arg(c.autoBit, c.exitBit, c.sj));
        loadSystemParameters();
        EXPECT_EQ(backAuto, c.backAuto);
        EXPECT_EQ(backExit, c.backExit);
        EXPECT_EQ(backHours, c.hours);
    }
}

// A mail never sent, with an empty or null date, counts as due. Today's date does not, and with
// sending off nothing is due.
TEST_F(ParamsTest, EmailIsDueWhenLastSendingIsBeforeToday)
{
    // today is 2026-03-15
    struct Case {
        const char* send;
        const char* date;
        const char* due;
    } cases[] = {
        {"-1", "'2026-03-14'", "1"},
        {"-1", "'2026-03-15'", "0"},
        {"-1", "''", "1"},
        {"-1", "null", "1"},
        {"0", "'2026-03-14'", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.send) + " " + c.date);
        execSql(QString("update jxc_email set e_send=%1,e_date=%2").arg(c.send, c.date));
        loadSystemParameters();
        EXPECT_EQ(emailDue, c.due);
    }
}

TEST_F(ParamsTest, MissingEmailTableLeavesEmailNotDue)
{
    execSql("update jxc_email set e_send=-1,e_date='2020-01-01'");
    loadSystemParameters();
    // Makes sure the flag was on, so the "0" below comes from the second load and is no leftover.
    ASSERT_EQ(emailDue, "1");
    execSql("drop table jxc_email");
    F_DataModule->ADOConn.invalidateSchema();
    EXPECT_NO_THROW(loadSystemParameters());
    EXPECT_EQ(emailDue, "0");
}

// Missing rows are not an error and give empty texts and zeros. Without a settings row the
// decimals are 0, not the 2 used for values out of range.
TEST_F(ParamsTest, TablesWithoutRowsLoadEmptyValues)
{
    // a new book has no backup row until the backup window saves one
    ASSERT_EQ(getScalar("select count(*) from jxc_backup"), "0");
    EXPECT_NO_THROW(loadSystemParameters());
    EXPECT_EQ(backHours, 0);
    EXPECT_EQ(backAuto, "");
    EXPECT_EQ(backExit, "");
    execSql("delete from jxc_company");
    execSql("delete from jxc_xtcs");
    execSql("delete from jxc_email");
    EXPECT_NO_THROW(loadSystemParameters());
    EXPECT_EQ(companyName, "");
    EXPECT_EQ(companyJc, "");
    EXPECT_EQ(amountDecimals, 0);
    EXPECT_EQ(sysParams.cs_jews, "0");
    EXPECT_EQ(emailDue, "0");
}

}  // namespace
