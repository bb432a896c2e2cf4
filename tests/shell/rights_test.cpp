/*
 * Checks rights stored as strings of 0 and 1, one column of the role table per module, where the
 * n-th character answers for right n. It also checks the fixed table of groups and captions that
 * gives those positions their meaning. The current role number is a global, so each test sets it
 * before asking.
 */
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/rights.h"
#include "shellfixture.h"

namespace {

using RightsTest = ShellFixture;

// Positions count from 1: "101" grants 1 and 3 but not 2. Positions outside the string, such as 4,
// 0 or -1, are refused, and so is a module whose column is null or empty.
TEST_F(RightsTest, RightIsTheCharacterAtItsPosition)
{
    execSql("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) "
            "values ('100002','店员','101',null,'','0','1','1','11')");
    curRoleSn = "100002";
    struct Case {
        const char* module;
        int n;
        bool expected;
    } cases[] = {
        {"cggl", 1, true}, {"cggl", 2, false}, {"cggl", 3, true}, {"cggl", 4, false}, {"cggl", 0, false},
        {"cggl", -1, false}, {"xsgl", 1, false}, {"kcgl", 1, false}, {"wlzk", 1, false}, {"tjgl", 1, true},
        {"qtcz", 2, true}, {"qtcz", 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasRight(c.module, c.n), c.expected) << c.module << " " << c.n;
}

// The limit of 32 lies well above the largest group, which has 18 rights; position 33 is refused
// even here.
TEST_F(RightsTest, AdministratorRoleHoldsEveryRightUpTo32)
{
    curRoleSn = "100001";
    for (const RightGroup& g : rightGroups()) {
        for (int n = 1; n <= 32; ++n)
            EXPECT_TRUE(hasRight(g.module, n)) << g.module.toStdString() << " " << n;
        EXPECT_FALSE(hasRight(g.module, 33));
    }
}

TEST_F(RightsTest, NoRoleOrDeletedRoleHoldsNothing)
{
    curRoleSn.clear();
    EXPECT_FALSE(hasRight("qtcz", 1));
    curRoleSn = "100001";
    // Shows the right was held before the row goes, so the refusal below is due to the deletion.
    ASSERT_TRUE(hasRight("qtcz", 1));
    execSql("delete from jxc_role where r_sn='100001'");
    EXPECT_FALSE(hasRight("qtcz", 1));   // read anew on every call
}

// The module name is used as a column name, so a wrong one fails loudly instead of reading as a
// missing right.
TEST_F(RightsTest, UnknownModuleIsADatabaseError)
{
    curRoleSn = "100001";
    EXPECT_THROW(hasRight("nosuch", 1), db::DbError);
}

// A right's place in its group is its position in the stored string, so reordering a group would
// change what existing roles may do. A position past the end has an empty caption, and so has
// rcgl, a role column without a group.
TEST_F(RightsTest, TableHasTheGroupsInOrder)
{
    QStringList modules, captions;
    QList<int> sizes;
    for (const RightGroup& g : rightGroups()) {
        modules << g.module;
        captions << g.caption;
        sizes << g.rights.size();
    }
    EXPECT_EQ(modules, (QStringList{"cggl", "xsgl", "kcgl", "tjgl", "wlzk", "qtcz"}));
    EXPECT_EQ(captions, (QStringList{"入库管理", "出库管理", "库存管理", "统计报表", "往来帐款", "其它操作"}));
    EXPECT_EQ(sizes, (QList<int>{18, 18, 13, 9, 11, 18}));
    struct Case {
        const char* module;
        int n;
        const char* caption;
    } cases[] = {
        {"cggl", 1, "采购入库录入"},       {"cggl", 18, "采购进货允许增加新商品"}, {"xsgl", 16, "允许修改销售成本价"},
        {"kcgl", 13, "修改商品均价"},      {"tjgl", 9, "单据查询"},               {"wlzk", 11, "商品库存查询"},
        {"qtcz", 13, "显示商品成本价"},    {"qtcz", 14, "显示商品销售价"},        {"qtcz", 18, "允许设置商品提成"},
        {"qtcz", 19, ""},                  {"rcgl", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rightCaption(c.module, c.n), QString::fromUtf8(c.caption)) << c.module << " " << c.n;
}

}  // namespace
