/*
 * Checks how the combo fillers turn table rows into items: where a caption goes, which key stands
 * behind an item, and what an unusable index or table raises. The tests share a fixture whose one
 * combo is filled from the test account or, for account sets, from the catalogue. Rows are changed
 * before the filler runs, and the outcome is then read back from the combo as texts and keys.
 */
#include "core/datamodule.h"
#include "coreui/combos.h"
#include "support/accountfixture.h"

#include <QComboBox>
#include <stdexcept>

namespace {

class CombosTest : public AccountFixture {
protected:
    QStringList texts() const
    {
        QStringList out;
        for (int i = 0; i < combo.count(); ++i)
            out << combo.itemText(i);
        return out;
    }
    // Keys in item order, so entry i belongs to entry i of texts(). A caption reads "-1"; an item
    // without a key would read "".
    QStringList keys() const
    {
        QStringList out;
        for (int i = 0; i < combo.count(); ++i)
            out << getCxComboKey(&combo, i);
        return out;
    }
    // A widget member, so the QApplication must exist before the fixture is constructed.
    QComboBox combo;
};

TEST_F(CombosTest, KeyedFillersPlaceTheAllItemAsTheirRuleSays)
{
    // This row's ck_asn does not contain 100001, so the filter below leaves 主仓库 alone, while
    // unfiltered lists hold both.
    execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_asn) values ('100002','二号库','100002,')");
    const QString where = "where ck_asn like '%100001%'";
    const struct {
        const char* name;
        std::function<void()> fill;
        QStringList texts;
        QStringList keys;
    } cases[] = {
        {"keyed, caption", [&] { fillKeyedCombo(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id", "所有仓库"); },
         {"所有仓库", "主仓库", "二号库"}, {"-1", "100001", "100002"}},
        {"keyed, no caption", [&] { fillKeyedCombo(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id", ""); },
         {"主仓库", "二号库"}, {"100001", "100002"}},
        {"where, caption last", [&] { fillKeyedComboWhere(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id", where, "所有仓库"); },
         {"主仓库", "所有仓库"}, {"100001", "-1"}},
        {"where, empty filter", [&] { fillKeyedComboWhere(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id desc", "", "所有仓库"); },
         {"二号库", "主仓库"}, {"100002", "100001"}},
        {"where first", [&] { fillKeyedComboWhereFirst(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id", where, "全部"); },
         {"全部", "主仓库"}, {"-1", "100001"}},
        {"warehouse, 所有仓库", [&] { fillWarehouseCombo(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id", "", "所有仓库"); },
         {"所有仓库", "主仓库", "二号库"}, {"-1", "100001", "100002"}},
        {"warehouse, other caption", [&] { fillWarehouseCombo(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id", "", "所有员工"); },
         {"主仓库", "二号库"}, {"100001", "100002"}},
        {"std", [&] { fillKeyedStdCombo(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id"); },
         {"主仓库", "二号库"}, {"100001", "100002"}},
    };
    for (const auto& c : cases) {
        // A filler has to clear the combo itself: if it only appended, "left over" would head the
        // texts.
        combo.addItem("left over");
        c.fill();
        EXPECT_EQ(texts(), c.texts) << c.name;
        EXPECT_EQ(keys(), c.keys) << c.name;
    }
}

TEST_F(CombosTest, EmptyTableLeavesOnlyTheCaption)
{
    execSql("delete from jxc_ckxx");
    fillKeyedCombo(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id", "所有仓库");
    EXPECT_EQ(texts(), QStringList({"所有仓库"}));
    EXPECT_EQ(getComboKey(&combo, 0), "-1");
    // With neither rows nor a caption the earlier "-1" item must go too, leaving no item at all.
    fillKeyedCombo(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id", "");
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(CombosTest, UnkeyedFillersTrimAndAddBlankThenCaption)
{
    // The blanks around 台 are stored on purpose; the list must show it without them.
    execSql("update jxc_dw set dw_name='  台 ' where dw_sn='100001'");
    fillCxCombo(&combo, "jxc_dw", "dw_name", "id", "1", "全部单位");
    EXPECT_EQ(texts(), QStringList({"", "全部单位", "台", "套"}));
    // unkeyed items have no key to read
    EXPECT_EQ(getCxComboKey(&combo, 0), "");
    fillCombo(&combo, "jxc_dw", "dw_name", "id", "0", "");
    EXPECT_EQ(texts(), QStringList({"台", "套"}));
}

TEST_F(CombosTest, KeyOutsideTheListAndUnknownTableAreErrors)
{
    fillKeyedCombo(&combo, "jxc_ckxx", "ck_name", "ck_sn", "id", "");
    // The index is checked on both sides: 5 is past the list, -1 before it. Both throw, unlike an
    // unkeyed item, which gives "".
    EXPECT_THROW(getCxComboKey(&combo, 5), std::out_of_range);
    EXPECT_THROW(getComboKey(&combo, -1), std::out_of_range);
    EXPECT_THROW(fillKeyedCombo(&combo, "jxc_nosuch", "a", "b", "id", ""), db::DbError);
}

TEST_F(CombosTest, AccountSetsFromTheCatalogueDefaultFirstForbiddenLeftOut)
{
    openCatalogDb();
    auto& zt = F_DataModule->ADOConnZT;
    // Not the default, so it comes second in spite of its low number 000; the next row has
    // zt_forbid -1 and must not appear.
    zt.exec("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname) values ('000','甲账套',0,0,'a.mdb')");
    zt.exec("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname) values ('999','停用账套',0,-1,'b.mdb')");
    fillAccountSetCombo(&combo, "jxc_xtzt", "zt_name", "zt_dbname", "zt_sn");
    // The catalogue is needed only while filling; the checks below read what the combo holds.
    closeCatalogDb();
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(getCxComboKey(&combo, 0), "jxc.mdb");
    EXPECT_EQ(getCxComboKey(&combo, 1), "a.mdb");
}

}  // namespace
