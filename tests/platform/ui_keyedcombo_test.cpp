/*
 * Checks combo items that carry string keys apart from their captions. The fixture fills one combo
 * with three keyed items and one plain Qt item, at indexes 0 to 3. The tests then read keys by
 * index, select by key, step outside the list and refill it after a clear. Each test gets a fresh
 * fixture object, so no selection carries over.
 */
#include "platform/ui/keyedcombo.h"
#include "support/programfixture.h"

#include <stdexcept>

namespace {

class KeyedComboTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        keyedcombo::addItem(&combo, QStringLiteral("所有仓库"), keyedcombo::allKey);
        keyedcombo::addItem(&combo, QStringLiteral("总仓"), QStringLiteral("100001"));
        keyedcombo::addItem(&combo, QStringLiteral("分仓"), QStringLiteral("100002"));
        combo.addItem(QStringLiteral("（无键）"));   // caption item of an unkeyed filler
    }
    QComboBox combo;
};

TEST_F(KeyedComboTest, ItemsCarryTheirKeysAndUnkeyedItemsNone)
{
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(keyedcombo::key(&combo, 0), "-1");
    EXPECT_EQ(keyedcombo::key(&combo, 2), "100002");
    EXPECT_TRUE(keyedcombo::hasKey(&combo, 1));
    EXPECT_FALSE(keyedcombo::hasKey(&combo, 3));
    // An unkeyed item answers with an empty string; the exception is kept for bad indexes.
    EXPECT_EQ(keyedcombo::key(&combo, 3), QString());
    EXPECT_EQ(combo.itemText(1), QStringLiteral("总仓"));

    combo.setCurrentIndex(1);
    EXPECT_EQ(keyedcombo::currentKey(&combo), "100001");
}

TEST_F(KeyedComboTest, SelectByKeyMovesTheCurrentItemOnlyWhenFound)
{
    EXPECT_TRUE(keyedcombo::selectKey(&combo, QStringLiteral("100002")));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_TRUE(keyedcombo::selectKey(&combo, keyedcombo::allKey));
    EXPECT_EQ(combo.currentIndex(), 0);
    // Index 1 was the target of neither search above, so finding it still current shows a failed
    // search moves nothing.
    combo.setCurrentIndex(1);
    EXPECT_FALSE(keyedcombo::selectKey(&combo, QStringLiteral("999999")));
    EXPECT_FALSE(keyedcombo::selectKey(&combo, QString()));   // the unkeyed item is no match for ""
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST_F(KeyedComboTest, IndexOutsideTheListIsAnError)
{
    EXPECT_THROW(keyedcombo::key(&combo, 4), std::out_of_range);
    EXPECT_THROW(keyedcombo::key(&combo, -1), std::out_of_range);
    QComboBox empty;
    // An empty combo has current index -1, which is out of range like the -1 above.
    EXPECT_THROW(keyedcombo::currentKey(&empty), std::out_of_range);
}

TEST_F(KeyedComboTest, ClearDropsItemsWithTheirKeys)
{
    keyedcombo::clear(&combo);
    EXPECT_EQ(combo.count(), 0);
    keyedcombo::addItem(&combo, QStringLiteral("甲"), QStringLiteral("200001"));
    combo.setCurrentIndex(0);
    EXPECT_EQ(keyedcombo::currentKey(&combo), "200001");
    EXPECT_FALSE(keyedcombo::selectKey(&combo, QStringLiteral("100001")));
}

}  // namespace
