#include "core/datamodule.h"
#include "core/masterledger.h"
#include "core/partykinds.h"
#include "support/accountfixture.h"

namespace {

// Every document kind with a counter-party finds its party kind, and that
// kind knows the kind's ledger rows and balance type.
TEST(PartyKinds, FollowTheTableOfDocumentKinds)
{
    EXPECT_EQ(partyKindOf(PartyType::None), nullptr);
    for (PartyType t : {PartyType::Supplier, PartyType::Customer, PartyType::Department})
        EXPECT_EQ(partyKindOf(t)->party, t);
    for (const DocKindDef* k : dockinds::all()) {
        SCOPED_TRACE(k->key.toStdString());
        const PartyKind* p = partyKindOf(k->party);
        if (!p)
            continue;
        EXPECT_TRUE(p->ledgerFlags.contains(k->flag));
        EXPECT_EQ(p->type, k->partyTypeCode());
        EXPECT_TRUE(p->docTables.contains(k->headTable));
    }
    EXPECT_EQ(supplierKind().ledgerFlagsSql(), "'cj','ct'");
    EXPECT_EQ(departmentKind().ledgerFlagsSql(), "'ly','lt','sc','st'");
}

class MasterLedger : public AccountFixture {
protected:
    static QString text(const QString& sql) { return getScalar(sql); }
};

// Only the texts that changed, only on the goods' rows that carry the old text.
TEST_F(MasterLedger, GoodsTextsReplaceTheOldTextsOnTheGoodsOwnRows)
{
    execSql("insert into jxc_goodslist (gl_flag,g_sn,g_name,dw_name,gg_name,color_name) "
            "values ('cj','A','甲','台','S','红')");
    execSql("insert into jxc_goodslist (gl_flag,g_sn,g_name,dw_name,gg_name,color_name) "
            "values ('xs','A','甲旧','台','S','红')");
    execSql("insert into jxc_goodslist (gl_flag,g_sn,g_name,dw_name,gg_name,color_name) "
            "values ('cj','B','甲','台','S','红')");
    renameGoodsInLedger("A", {"甲", "台", "S", "红"}, {"乙", "台", "M", "红"});
    EXPECT_EQ(text("select g_name||dw_name||gg_name||color_name from jxc_goodslist where g_sn='A' and gl_flag='cj'"),
              "乙台M红");
    EXPECT_EQ(text("select g_name||gg_name from jxc_goodslist where g_sn='A' and gl_flag='xs'"), "甲旧M");
    EXPECT_EQ(text("select g_name||gg_name from jxc_goodslist where g_sn='B'"), "甲S");
}

// A goods that is not there gets neither a stock row nor a ledger row.
TEST_F(MasterLedger, OpeningStockOfAMissingGoodsWritesNothing)
{
    const QString before = text("select count(*) from jxc_kcsp");
    EXPECT_THROW(writeOpeningStock("NONE", "100001", "主仓库", ""), db::DbError);
    EXPECT_EQ(text("select count(*) from jxc_kcsp"), before);
    EXPECT_EQ(text("select count(*) from jxc_goodslist where g_sn='NONE'"), "0");
}

}  // namespace
