// Approval posting of the stock, department and production kinds, read
// from the table of kinds: each is stored as its window stores it,
// back-dated before a later sale, approved, checked, and un-approved
// through the existing un-approval, which must bring the books back.
#include "core/dockinds.h"
#include "core/posting.h"
#include "core/stockledger.h"
#include "core/uncheck.h"
#include "coreui/unapprove.h"
#include "engine_support.h"

#include <functional>

namespace {

class PostKinds : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        sysParams.cs_kc = "0";
        stockWithLaterSale();
    }

    static QStringList ledgerRows(const QString& number)
    {
        return rows("select gl_flag,g_sn,ck_sn,gl_sl,gl_zje,gl_sysl from jxc_goodslist where gl_djh='" + number +
                    "' order by id");
    }

    static void unapprove(bool (*fn)(const QString&), const QString& number)
    {
        unCheckResult.clear();
        fn(number);
    }

    // Stock rows a posting created stay after its reversal, empty.
    static void dropEmptyStockRows()
    {
        exec("delete from jxc_kcsp where kc_sl=0 and kc_xssl=0 and not exists "
             "(select 1 from jxc_goodslist b where b.g_sn=jxc_kcsp.g_sn and b.ck_sn=jxc_kcsp.ck_sn)");
    }
};

struct KindCase {
    const char* name;
    const char* key;
    bool (*unapprove)(const QString&);
    QList<DocLine> lines;
    QStringList ledger;   // gl_flag|g_sn|ck_sn|gl_sl|gl_zje|gl_sysl
    QStringList stock;    // g_sn|ck_sn|kc_sl|kc_cbj of the pairs touched
    QStringList goods;    // g_sn|g_kc|g_pjjj
    const char* log;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class PostKindCases : public PostKinds, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PostKindCases, ApprovalPostsAndUnapprovalRestores)
{
    const KindCase& c = GetParam();
    const DocKindDef& k = dockinds::byKey(QLatin1String(c.key));
    const QString number = QLatin1String(c.key) + "1";
    storeDoc(k.key, number, c.lines);
    const QString before = snapshot();

    ASSERT_EQ(postApproval(k, number), "");
    EXPECT_EQ(rows(QStringLiteral("select %1,%2,%3 from %4").arg(k.headStatus, k.headChecker, k.headCheckDate, k.headTable)),
              QStringList{"1|admin|" + ledger::today()});
    EXPECT_EQ(ledgerRows(number), c.ledger);
    QStringList stock, goods;
    for (const QString& s : c.stock) {
        const QStringList key = s.split('|');
        stock += rows("select g_sn,ck_sn,kc_sl,kc_cbj from jxc_kcsp where g_sn='" + key[0] + "' and ck_sn='" + key[1] + "'");
    }
    for (const QString& g : c.goods)
        goods += rows("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn='" + g.section('|', 0, 0) + "'");
    EXPECT_EQ(stock, c.stock);
    EXPECT_EQ(goods, c.goods);
    EXPECT_EQ(scalar("select top 1 log_note from jxc_log order by id desc"), QString::fromUtf8(c.log));
    expectConsistent();

    ui->answers.enqueue(Ui::Yes);
    unapprove(c.unapprove, number);
    ASSERT_EQ(unCheckResult, "ok") << ui->lastText().toStdString();
    dropEmptyStockRows();
    EXPECT_EQ(snapshot().toStdString(), before.toStdString());
    expectConsistent();
}

// Before: G001 10 at 10 and G002 6 at 11 in 100001, G001 8 at 12 in
// 100002; a sale of G001 3 and G002 1 from 100001 on the 20th; G001's
// goods average (7 × 10 + 8 × 12) / 15 = 11.07.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PostKindCases,
    ::testing::Values(
        // (10 at 100 + 4 at 52) / 14 = 10.86; over both warehouses
        // (11 × 10.86 + 8 × 12) / 19 = 11.34.
        KindCase{"ProductionReceipt", "SC", unapproveProductionReceipt, {{"G001", 4, 13}},
                 {"sc|G001|100001|4|52|4"}, {"G001|100001|11|10.86"}, {"G001|19|11.34"},
                 "生产入库单SC1通过审核，共1种商品"},
        KindCase{"Rework", "ST", unapproveRework, {{"G001", 2, 10}}, {"st|G001|100001|-2|-20|2"},
                 {"G001|100001|5|10"}, {"G001|13|11.23"}, "次品返工单ST1通过审核，共1种商品"},
        KindCase{"Requisition", "LY", unapproveRequisition, {{"G001", 4, 10}, {"G002", 1, 11}},
                 {"ly|G001|100001|4|40|4", "ly|G002|100001|1|11|1"}, {"G001|100001|3|10", "G002|100001|4|11"},
                 {"G001|11|11.07", "G002|4|11"}, "部门领用单LY1通过审核，共2种商品"},
        // The receiving warehouse takes the goods at the line's price: (96
        // + 50) / 13; a new stock row starts at it.
        KindCase{"Transfer", "DB", unapproveTransfer, {{"G001", 5, 10}, {"G002", 2, 11}},
                 {"db|G001|100002|5|50|5", "db|G002|100002|2|22|2", "db|G001|100001|-5|-50|5",
                  "db|G002|100001|-2|-22|2"},
                 {"G001|100001|2|10", "G001|100002|13|11.23", "G002|100001|3|11", "G002|100002|2|11"},
                 {"G001|15|11.07", "G002|5|11"}, "增加已审核库存调拨单DB1，共2种商品"},
        KindCase{"Loss", "BS", unapproveLoss, {{"G001", 1, 10}, {"G002", 2, 11}},
                 {"bs|G001|100001|-1|-10|1", "bs|G002|100001|-2|-22|2"}, {"G001|100001|6|10", "G002|100001|3|11"},
                 {"G001|14|11.07", "G002|3|11"}, "增加已审核商品报损单BS1，共2种商品"},
        // An overflow re-averages nothing: the stock row G003 opens takes
        // the ledger's average, the goods' own (none yet).
        KindCase{"Overflow", "BY", unapproveOverflow, {{"G001", 3, 11}, {"G003", 1, 5}},
                 {"by|G001|100001|3|33|3", "by|G003|100001|1|5|1"}, {"G001|100001|10|10", "G003|100001|1|0"},
                 {"G001|18|11.07", "G003|1|0"}, "增加已审核商品报溢单BY1，共2种商品"},
        // Counted 12 against a book of 7 now (4 when the line was added);
        // G002 matches the book and posts nothing; G003 has no stock row
        // and keeps the line's price.
        KindCase{"Stocktake", "PD", unapproveStocktake,
                 {{"G001", 12, 9, 4}, {"G002", 5, 11, 5}, {"G003", 2, 6, 0}},
                 {"pd|G001|100001|5|50|12", "pd|G003|100001|2|12|2"}, {"G001|100001|12|10", "G003|100001|2|6"},
                 {"G001|20|11.07", "G003|2|0"}, "库存盘点单通过PD1审核，共2个商品"}),
    [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

// Nothing is written when a line could not post: the head stays pending
// and the books as they were.
TEST_F(PostKinds, MissingMasterRowsRefuseWithNothingWritten)
{
    struct Case {
        const char* key;
        QList<DocLine> lines;
        std::function<void()> spoil;
        const char* message;
    };
    const QList<Case> cases = {
        {"PD", {{"G001", 3, 10}, {"GXXX", 1, 1}}, [] {}, "单据PD1中的商品“GXXX”在商品资料中不存在，不能审核！"},
        {"DB", {{"G001", 1, 10}}, [] { exec("delete from jxc_ckxx where ck_sn='100002'"); },
         "单据DB1的仓库在仓库资料中不存在，不能审核！"},
        {"BS", {{"G001", 1, 10}}, [] { exec("update jxc_bsd set u_sn='999999'"); },
         "单据BS1的经办人在员工资料中不存在，不能审核！"},
        {"SC", {{"G001", 1, 10}}, [] { exec("update jxc_scrkd set de_sn='999999'"); },
         "单据SC1的部门在部门资料中不存在，不能审核！"},
        {"PD", {{"G001", 3, 10}, {"G001", 4, 10}}, [] {}, "单据PD1中的商品“G001”重复盘点，不能审核！"},
    };
    for (const Case& c : cases) {
        const DocKindDef& k = dockinds::byKey(QLatin1String(c.key));
        const QString number = k.key + "1";
        storeDoc(k.key, number, c.lines);
        c.spoil();
        exec(QStringLiteral("update %1 set %2=1").arg(k.headTable, k.headStatus));   // marked by the caller
        const QString before = snapshot();
        EXPECT_EQ(postApproval(k, number), QString::fromUtf8(c.message));
        EXPECT_EQ(snapshot(), before) << c.key;
        EXPECT_EQ(scalar(QStringLiteral("select %1 from %2").arg(k.headStatus, k.headTable)), "0") << c.key;
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(k.lineTable)), QString::number(c.lines.size()));
        exec(QStringLiteral("delete from %1").arg(k.headTable));
        exec(QStringLiteral("delete from %1").arg(k.lineTable));
        exec("delete from jxc_ckxx where ck_sn='100002'");
        exec("insert into jxc_ckxx (ck_sn,ck_name) values ('100002','二号仓库')");
    }
}

// With negative stock forbidden a transfer is refused when its lines
// together take more than the giving warehouse holds; allowed, it posts.
TEST_F(PostKinds, TransferNeverDrivesTheSourceNegativeWhenForbidden)
{
    storeDoc("DB", "DB1", {{"G001", 4, 10}, {"G001", 4, 10}});   // 7 held
    const QString before = snapshot();
    const DocKindDef& k = dockinds::byKey("DB");
    EXPECT_EQ(postApproval(k, "DB1"), "该单据中至少一种商品库存不足，\r\n\r\n“G001”：不能出库！");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(scalar("select db_status from jxc_kcdbd"), "0");

    sysParams.cs_kc = "1";
    ASSERT_EQ(postApproval(k, "DB1"), "");
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), -1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 16);
    expectConsistent();
}

// A department return books against the requisition line it brings back
// and never beyond what is still out on it.
TEST_F(PostKinds, DeptReturnStaysWithinTheOutstandingQuantity)
{
    const DocKindDef& ly = dockinds::byKey("LY");
    const DocKindDef& lt = dockinds::byKey("LT");
    storeDoc("LY", "LY1", {{"G001", 5, 10}});
    const QString line = scalar("select max(id) from jxc_bmlysp");
    // Not yet issued: nothing to return.
    storeDoc("LT", "LT1", {{"G001", 3, 10, 0, line}}, "2026-03-12");
    EXPECT_EQ(postApproval(lt, "LT1"), "单据LT1中的商品“G001”退回数量大于部门领用单的未退回数量，不能审核！");

    ASSERT_EQ(postApproval(ly, "LY1"), "");
    EXPECT_EQ(rows("select id2,ly_hhsl,ly_qxsl from jxc_bmlysp where id=" + line), QStringList{line + "|0|0"});
    ASSERT_EQ(postApproval(lt, "LT1"), "");
    EXPECT_EQ(ledgerRows("LT1"), QStringList{"lt|G001|100001|-3|-30|3"});
    EXPECT_EQ(scalar("select id2 from jxc_goodslist where gl_djh='LT1'"), line);
    EXPECT_DOUBLE_EQ(num("select ly_hhsl from jxc_bmlysp where id=" + line), 3);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 5);   // 7 - 5 + 3
    EXPECT_EQ(scalar("select top 1 log_note from jxc_log order by id desc"), "部门退回单LT1通过审核，共1种商品");
    expectConsistent();

    // Two lines of a second return together exceed the 2 left.
    storeDoc("LT", "LT2", {{"G001", 1, 10, 0, line}, {"G001", 2, 10, 0, line}}, "2026-03-12");
    const QString before = snapshot();
    EXPECT_EQ(postApproval(lt, "LT2"), "单据LT2中的商品“G001”退回数量大于部门领用单的未退回数量，不能审核！");
    EXPECT_EQ(snapshot(), before);

    // The first return taken back frees the quantity again.
    ui->answers.enqueue(Ui::Yes);
    unapprove(unapproveDeptReturn, "LT1");
    ASSERT_EQ(unCheckResult, "ok");
    EXPECT_DOUBLE_EQ(num("select ly_hhsl from jxc_bmlysp where id=" + line), 0);
    EXPECT_EQ(postApproval(lt, "LT2"), "");
    EXPECT_DOUBLE_EQ(num("select ly_hhsl from jxc_bmlysp where id=" + line), 3);
    expectConsistent();
}

// The stocktake's lines and head take the book figures of the approval.
TEST_F(PostKinds, StocktakeTakesTheBookAtApproval)
{
    storeDoc("PD", "PD1", {{"G001", 5, 9, 10}, {"G002", 5, 11, 6}});   // books now 7 and 5
    ASSERT_EQ(postApproval(dockinds::byKey("PD"), "PD1"), "");
    EXPECT_EQ(rows("select g_sn,kc_sl,pd_dj,pd_zje,id2=id from jxc_kcpdsp order by id"),
              (QStringList{"G001|7|10|-20|1", "G002|5|11|0|1"}));
    EXPECT_EQ(rows("select pd_sl,kc_sl from jxc_kcpd"), QStringList{"10|12"});
    EXPECT_EQ(ledgerRows("PD1"), QStringList{"pd|G001|100001|-2|-20|5"});
    EXPECT_EQ(scalar("select id2 from jxc_goodslist where gl_djh='PD1'"), scalar("select min(id) from jxc_kcpdsp"));
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 5);
    expectConsistent();
}

// The posting joins the caller's transaction: rolled back with it, and a
// refusal inside it leaves the transaction usable.
TEST_F(PostKinds, ApprovalJoinsTheCallersTransaction)
{
    storeDoc("BS", "BS1", {{"G001", 1, 10}});
    storeDoc("BY", "BY1", {{"GXXX", 1, 10}});
    const QString before = snapshot();
    {
        db::Transaction t(accountDb());
        EXPECT_EQ(postApproval(dockinds::byKey("BS"), "BS1"), "");
        EXPECT_NE(postApproval(dockinds::byKey("BY"), "BY1"), "");
    }   // rolled back
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(scalar("select bs_status from jxc_bsd"), "0");
    {
        db::Transaction t(accountDb());
        EXPECT_NE(postApproval(dockinds::byKey("BY"), "BY1"), "");
        EXPECT_EQ(postApproval(dockinds::byKey("BS"), "BS1"), "");
        EXPECT_NO_THROW(t.commit());
    }
    EXPECT_EQ(scalar("select bs_status from jxc_bsd"), "1");
    EXPECT_EQ(postApproval(dockinds::byKey("BS"), "BS1"), "单据BS1已经过账，不能重复审核！");
}

// Whatever kind a back-dated document is, the stock row's cost is the
// average of its pair's last ledger row afterwards: a purchase dated after
// it averages from the stock it left. Approved and un-approved.
TEST_F(PostKinds, StockRowCostFollowsTheLastLedgerRowAfterABackDatedDocument)
{
    // G001 in 100001: 10 at 10 on the 1st, 5 at 20 on the 15th ((100 + 100)
    // / 15 = 13.33), 3 sold on the 20th
    docs::Head h;
    h.party = h.warehouse = QStringLiteral("100001");
    h.note = QStringLiteral("");
    saveDoc("CJ", "CJ3", "2026-03-15", {docLine({"G001", 5, 100})}, h, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ3"));
    storeDoc("LY", "LY0", {{"G001", 4, 10}}, "2026-03-02");   // taken back on the 10th
    const QString issued = scalar("select max(id) from jxc_bmlysp");
    const auto cost = [] { return num("select kc_cbj from jxc_kcsp where g_sn='G001' and ck_sn='100001'"); };
    const auto lastRow = [] {
        return num("select top 1 gl_pjjj from jxc_goodslist where g_sn='G001' and ck_sn='100001' "
                   "order by gl_kdrq desc,id desc");
    };
    const struct {
        const char* key;
        bool (*unapprove)(const QString&);
        DocLine line;
        double before, after;   // the cost before the document and with it
    } cases[] = {
        // 6 left at 10 on the 15th: (60 + 100) / 11
        {"BS", unapproveLoss, {"G001", 4, 10}, 13.33, 14.55},
        // 12 at 10: (120 + 100) / 17
        {"BY", unapproveOverflow, {"G001", 2, 10}, 13.33, 12.94},
        {"LY", unapproveRequisition, {"G001", 4, 10}, 13.33, 14.55},
        // after LY0 (6 at 10: 14.55), 2 back: (80 + 100) / 13
        {"LT", unapproveDeptReturn, {"G001", 2, 10, 0, issued}, 14.55, 13.85},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        if (QLatin1String(c.key) == QLatin1String("LT")) {
            ASSERT_EQ(postApproval(dockinds::byKey("LY"), "LY0"), "");
        }
        EXPECT_DOUBLE_EQ(cost(), c.before);
        const DocKindDef& k = dockinds::byKey(QLatin1String(c.key));
        storeDoc(k.key, k.key + "1", {c.line}, "2026-03-10");
        ASSERT_EQ(postApproval(k, k.key + "1"), "");
        EXPECT_DOUBLE_EQ(cost(), c.after);
        EXPECT_DOUBLE_EQ(cost(), lastRow());
        ui->answers.enqueue(Ui::Yes);
        unapprove(c.unapprove, k.key + "1");
        ASSERT_EQ(unCheckResult, "ok") << ui->lastText().toStdString();
        EXPECT_DOUBLE_EQ(cost(), c.before);
        EXPECT_DOUBLE_EQ(cost(), lastRow());
        expectConsistent();
    }
}

// A document that takes goods out of a warehouse short of them: with
// negative stock forbidden the approval is refused, allowed the operator is
// asked first; a transfer and a loss as a requisition is.
TEST_F(PostKinds, OutgoingDocumentsShortOfStockAreRefusedOrAskedAtApproval)
{
    const char* out = "该单据中至少一种商品库存不足，\r\n\r\n“G001”：";
    const struct {
        const char* key;
        const char* refusal;
        const char* question;
    } kinds[] = {
        {"DB", "不能出库！", "出库将会出现负库存，是否继续？"},
        {"BS", "不能出库！", "出库将会出现负库存，是否继续？"},
        {"LY", "不能领用！", "领用将会出现负库存，是否继续？"},
    };
    const struct {
        const char* kc;
        bool answer;   // to the question, when asked
        bool posted;
    } policies[] = {{"0", true, false}, {"1", false, false}, {"1", true, true}};
    int n = 0;
    for (const auto& k : kinds) {
        const DocKindDef& def = dockinds::byKey(QLatin1String(k.key));
        for (const auto& p : policies) {
            SCOPED_TRACE(std::string(k.key) + " cs_kc " + p.kc + (p.answer ? " yes" : " no"));
            sysParams.cs_kc = QLatin1String(p.kc);
            const QString number = def.key + QString::number(++n);
            // more than 100001 holds, whatever earlier cases left there
            const double held = num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'");
            storeDoc(def.key, number, {{"G001", std::max(held, 0.0) + 2, 10}});
            QStringList asked;
            const auto ask = [&](const QString& q) {
                asked << q;
                return p.answer;
            };
            const docs::Outcome o = docs::approve(def, docs::Doc{number, 0}, {}, ask);
            const QString text = QString::fromUtf8(out);
            if (QLatin1String(p.kc) == QLatin1String("0")) {
                EXPECT_EQ(o.refusal, text + QString::fromUtf8(k.refusal));
                EXPECT_TRUE(asked.isEmpty());
            } else {
                EXPECT_EQ(asked, QStringList{text + QString::fromUtf8(k.question)});
                EXPECT_EQ(o.declined, !p.answer);
            }
            EXPECT_EQ(o.ok(), p.posted);
            EXPECT_EQ(scalar(QStringLiteral("select %1 from %2 where gl_djh='%3'").arg(def.headStatus, def.headTable, number)),
                      p.posted ? "1" : "0");
            EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_djh='" + number + "'") > 0, p.posted);
        }
    }
    expectConsistent();

    // a new date of a pending loss short of stock is no new issue: nothing asked
    sysParams.cs_kc = "0";
    const DocKindDef& bs = dockinds::byKey("BS");
    const qint64 id = num("select id from jxc_bsd where gl_djh='BS4'");
    docs::HeadChange change;
    change.date = "2026-03-11";
    change.number = "BS4";
    change.warehouse = change.handler = "100001";
    change.dateOnly = true;
    const docs::ChangeOutcome moved =
        docs::changePending(bs, docs::Doc::pending(id, "BS4"), change, [](const QString&) {
            ADD_FAILURE() << "asked";
            return false;
        });
    EXPECT_TRUE(moved.ok()) << moved.refusal.toStdString();
    EXPECT_EQ(scalar("select left(bs_bsrq,10) from jxc_bsd where id=" + QString::number(id)), "2026-03-11");
}

// A stocktake counting goods its warehouse never held prices them at the
// cost the line dialogs look up (the goods' cost elsewhere), not at the 0
// the line was entered at, and what leaves that warehouse later carries it.
TEST_F(PostKinds, StocktakeOfGoodsNewToTheWarehouseCountsAtTheirCostElsewhere)
{
    ASSERT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='G002'"), 11);   // 100001 only
    storeDoc("PD", "PD1", {{"G002", 5, 0, 0}});
    exec("update jxc_kcpd set ck_sn='100002'");
    ASSERT_EQ(postApproval(dockinds::byKey("PD"), "PD1"), "");
    EXPECT_EQ(rows("select pd_dj,pd_zje from jxc_kcpdsp"), QStringList{"11|55"});
    EXPECT_EQ(ledgerRows("PD1"), QStringList{"pd|G002|100002|5|55|5"});
    EXPECT_EQ(rows("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G002' and ck_sn='100002'"), QStringList{"5|11"});
    storeDoc("BS", "BS1", {{"G002", 2, 11}}, "2026-03-11");
    exec("update jxc_bsd set ck_sn='100002'");
    ASSERT_EQ(postApproval(dockinds::byKey("BS"), "BS1"), "");
    EXPECT_EQ(rows("select gl_pjjj,gl_kczje from jxc_goodslist where gl_djh='BS1'"), QStringList{"11|33"});
    expectConsistent();
}

class DocKindRows : public EngineFixture {};

// Every column a row of the table names is a column of its table, and
// every ledger flag is one the stock walk knows.
TEST_F(DocKindRows, NameColumnsOfTheirTables)
{
    for (const DocKindDef* k : dockinds::all()) {
        const std::string key = k->key.toStdString();
        const auto has = [&](const QString& table, const QStringList& columns) {
            for (const QString& c : columns)
                if (!c.isEmpty()) {
                    EXPECT_NO_THROW(accountDb().queryNative(QStringLiteral("select %1 from %2 where 1=0").arg(c, table), {}))
                        << key << " " << table.toStdString() << "." << c.toStdString();
                }
        };
        has(k->headTable, {k->headDate, k->headStatus, k->headChecker, k->headCheckDate, k->headNote, k->headWarehouse,
                           k->headSecondWarehouse, k->headParty, k->headDue, k->headPaid, k->headDiscount,
                           k->headSettlement, k->headExternalNumber, k->headKindColumn, k->headQty, k->headBookQty});
        has(k->lineTable, {k->linePrice, k->lineQty, k->lineAmount, k->lineKindColumn, k->lineNote, k->lineRemark,
                           k->lineSerial, k->lineCost, k->lineTotalCost, k->lineRate, k->lineNetAmount, k->lineGift,
                           k->lineLink, k->lineBookQty, k->lineSalePrice, k->lineReturned, k->lineReleased});
        EXPECT_EQ(k->flag.toUpper(), k->key);
        EXPECT_EQ(dockinds::byFlag(k->flag), k);
        EXPECT_NE(ledger::isIncoming(k->flag), ledger::isOutgoing(k->flag)) << key;
        EXPECT_TRUE(k->approveLog.contains("%1") && k->approveLog.contains("%2")) << key;
        if (!k->returnOf.isEmpty()) {
            EXPECT_FALSE(dockinds::byKey(k->returnOf).lineReturned.isEmpty()) << key;
        }
    }
    EXPECT_EQ(dockinds::find("QC"), nullptr);
    EXPECT_THROW(dockinds::byKey("QC"), std::out_of_range);
}

}  // namespace
