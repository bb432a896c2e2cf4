// The document service with two workstations on one book: each case is a
// fault that reading the state before the transaction, or moving lines by
// number and operator alone, let through; each ends in consistent books.
#include "core/docservice.h"
#include "core/posting.h"
#include "engine_support.h"
#include "support/workstation.h"

namespace {

class Workstations : public EngineFixture {
protected:
    void TearDown() override
    {
        // no refusal or question was ever on screen with the write lock held
        EXPECT_TRUE(ui->shownInTransaction().isEmpty()) << ui->shownInTransaction().join(" | ").toStdString();
        EngineFixture::TearDown();
    }
    static const DocKindDef& receipt() { return dockinds::byKey("CJ"); }
    static docs::Ask yes()
    {
        return [](const QString&) { return true; };
    }
    static docs::Line line(const QString& goods, double price, double qty)
    {
        docs::Line l;
        l.goods = goods;
        l.price = price;
        l.qty = qty;
        l.amount = price * qty;
        l.remark = QStringLiteral("");
        return l;
    }
    static docs::Head head(double paid)
    {
        docs::Head h;
        h.party = h.warehouse = h.handler = QStringLiteral("100001");
        h.date = QStringLiteral("2026-03-15");
        h.paid = paid;
        return h;
    }
    static int count(const QString& sql) { return scalar(sql).toInt(); }
    static qint64 headId(const QString& number)
    {
        return scalar("select id from jxc_jhd where gl_djh='" + number + "'").toLongLong();
    }
    static qint64 lineId(const QString& number)
    {
        return scalar("select min(id) from jxc_jhsp where gl_djh='" + number + "'").toLongLong();
    }
};

// Two workstations un-approve the same receipt. The second reads the state
// while the first operator is still asked; before, both were told it worked,
// the second deleted the head the first had set back to pending and left
// its line without a head.
TEST_F(Workstations, SecondUnapprovalOfTheSameReceiptIsRefused)
{
    purchaseDoc("CJ", "CJ1", "2026-03-10", {{"G001", 10, 100}}, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    Workstation other;
    docs::Outcome meanwhile;
    const docs::Outcome first = docs::unapprove(receipt(), "CJ1", [&](const QString&) {
        // while this operator reads the question, the other workstation
        // un-approves the receipt
        meanwhile = other.run([&] { return docs::unapprove(receipt(), "CJ1", yes()); });
        return true;
    });
    EXPECT_TRUE(meanwhile.ok()) << meanwhile.refusal.toStdString();
    EXPECT_FALSE(first.ok());
    EXPECT_TRUE(first.stale);
    EXPECT_EQ(first.refusal, "单据CJ1已不是已审核单据（可能已被其他工作站取消审核或删除），不能取消审核！");
    // the head is there, pending, with its line
    EXPECT_EQ(count("select count(*) from jxc_jhd where gl_djh='CJ1' and j_status=0"), 1);
    EXPECT_EQ(count("select count(*) from jxc_jhsp b where not exists (select 1 from jxc_jhd a where a.gl_djh=b.gl_djh)"), 0);
    EXPECT_EQ(count("select count(*) from jxc_goodslist"), 0);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 0);
    expectConsistent();
}

// The same operator name on two workstations, both saving a receipt under
// the number both drew. Before, the second save moved the lines of the
// first workstation's approved receipt to a new number, approved again:
// stock and payable doubled.
TEST_F(Workstations, SecondSaveUnderTheSameOperatorNeverTakesAnApprovedDocumentsLines)
{
    Workstation second;   // same operator "admin"
    const QString number = docs::freshNumber(receipt(), "2026-03-15");
    ASSERT_EQ(second.run([&] { return docs::freshNumber(receipt(), "2026-03-15"); }), number);

    // the first workstation enters, saves and approves at once
    ASSERT_EQ(docs::addDraftLine(receipt(), number, "2026-03-15", line("G001", 10, 10)).number, number);
    const docs::Outcome saved = docs::savePending(receipt(), number, head(100));
    ASSERT_TRUE(saved.ok()) << saved.refusal.toStdString();
    ASSERT_TRUE(docs::approve(receipt(), docs::Doc{number, 0}, {}, yes()).ok());

    // the second saves what its page shows under that number
    const docs::Outcome again = second.run([&] { return docs::savePending(receipt(), number, head(100)); });
    EXPECT_FALSE(again.ok());
    EXPECT_TRUE(again.stale);
    EXPECT_EQ(again.refusal, "单据" + number + "已经保存（可能是同一操作员在其他工作站保存的），当前的商品已归入该单据，不能再次保存！");
    // and whatever it approves, nothing is posted twice
    second.run([&] { return docs::approve(receipt(), docs::Doc{number, 0}, {}, yes()); });
    EXPECT_EQ(count("select count(*) from jxc_jhd"), 1);
    EXPECT_EQ(count("select count(*) from jxc_jhsp where gl_djh='" + number + "'"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 10);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 10);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk"), 1);
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 0);
    expectConsistent();
}

// Lines move with a fresh number only when they are the operator's draft:
// another operator's head under the number keeps its lines; the operator's
// own head keeps them too.
TEST_F(Workstations, DraftLinesMoveOnlyWhenTheyBelongToNoHeadOfTheOperator)
{
    Workstation bob("bob");
    const QString number = docs::freshNumber(receipt(), "2026-03-15");
    docs::addDraftLine(receipt(), number, "2026-03-15", line("G001", 10, 1));
    // bob's entry page drew the same number: his line goes under his own
    const docs::Outcome his = bob.run([&] { return docs::addDraftLine(receipt(), number, "2026-03-15", line("G002", 5, 1)); });
    EXPECT_NE(his.number, number);
    EXPECT_EQ(count("select count(*) from jxc_jhsp where gl_djh='" + number + "'"), 1);
    // saved: admin's head holds the number, his lines stay with it
    ASSERT_TRUE(docs::savePending(receipt(), number, head(10)).ok());
    EXPECT_EQ(docs::moveDraftLines(receipt(), number, "CJ26031599999"), 0);
    EXPECT_FALSE(docs::numberIsOwn(receipt(), number));
    EXPECT_EQ(count("select count(*) from jxc_jhsp where gl_djh='" + number + "'"), 1);
    docs::dropDraft(receipt(), number);
    EXPECT_EQ(count("select count(*) from jxc_jhsp where gl_djh='" + number + "'"), 1);
    // bob saves under his own number
    EXPECT_EQ(bob.run([&] { return docs::savePending(receipt(), his.number, head(5)).number; }), his.number);
    EXPECT_EQ(count("select count(*) from jxc_jhd"), 2);
}

// A pending page left open while another workstation approved the document:
// every write to it is refused, says so and asks for a refresh; the
// document keeps matching its ledger rows.
TEST_F(Workstations, WritesToAPendingDocumentApprovedElsewhereAreRefused)
{
    purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 10, 100}, {"G002", 2, 20}}, 120, 120);
    const docs::Doc shown = docs::Doc::pending(headId("CJ1"), "CJ1");
    const qint64 line = lineId("CJ1");
    Workstation other;
    ASSERT_TRUE(other.run([&] { return docs::approve(receipt(), docs::Doc{"CJ1", 0}, {}, yes()); }).ok());
    const QString posted = snapshot();
    const QString lines = scalar("select group_concat(jh_dj||'x'||jh_sl||'='||jh_zje) from jxc_jhsp");

    exec("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name) values ('G003',1,1,1,1,'admin')");
    docs::HeadChange change;
    change.date = "2026-03-14";
    change.warehouse = change.party = change.handler = "100001";
    const QList<std::pair<const char*, docs::Outcome>> writes{
        {"price", docs::setLineValue(receipt(), shown, line, docs::LineField::Price, 99)},
        {"quantity", docs::setLineValue(receipt(), shown, line, docs::LineField::Qty, 99)},
        {"line", docs::updateLine(receipt(), shown, line, Workstations::line("G001", 1, 1), true)},
        {"delete line", docs::deleteLine(receipt(), shown, line)},
        {"basket", docs::addBasketLines(receipt(), shown, "2026-03-15")},
        {"totals", docs::refreshPendingTotals(receipt(), shown, true)},
        {"date", docs::changePending(receipt(), shown, change, yes())},
        {"delete", docs::deletePending(receipt(), shown)},
        {"approve", docs::approve(receipt(), shown, {}, yes())},
    };
    for (const auto& [what, o] : writes) {
        EXPECT_FALSE(o.ok()) << what;
        EXPECT_TRUE(o.stale) << what;
        EXPECT_TRUE(o.refusal.startsWith("单据CJ1已经审核")) << what << ": " << o.refusal.toStdString();
    }
    EXPECT_EQ(snapshot(), posted);
    EXPECT_EQ(scalar("select group_concat(jh_dj||'x'||jh_sl||'='||jh_zje) from jxc_jhsp"), lines);
    EXPECT_EQ(count("select count(*) from jxc_tempspxf where a_name='admin'"), 1);
    expectConsistent();

    // deleted elsewhere: the same refusals name that
    ASSERT_TRUE(other.run([&] { return docs::unapprove(receipt(), "CJ1", yes()); }).ok());
    ASSERT_TRUE(other.run([&] { return docs::deletePending(receipt(), shown); }).ok());
    const docs::Outcome gone = docs::setLineValue(receipt(), shown, line, docs::LineField::Price, 99);
    EXPECT_TRUE(gone.stale);
    EXPECT_EQ(gone.refusal, "单据CJ1已不存在（可能已被其他工作站删除），请刷新后再操作！");
    const docs::Outcome notThere = docs::approve(receipt(), shown, {}, yes());
    EXPECT_EQ(notThere.refusal, "单据CJ1已不存在（可能已被其他工作站删除），不能审核！");
}

// Questions come before the transaction: a No writes nothing and leaves no
// transaction open.
TEST_F(Workstations, QuestionsAreAskedWithNoTransactionOpen)
{
    purchaseDoc("CJ", "CJ1", "2026-03-10", {{"G001", 10, 100}}, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    bool openWhileAsked = true;
    const docs::Outcome no = docs::unapprove(receipt(), "CJ1", [&](const QString&) {
        openWhileAsked = accountDb().transactionDepth() > 0;
        return false;
    });
    EXPECT_FALSE(openWhileAsked);
    EXPECT_TRUE(no.declined);
    EXPECT_TRUE(no.refusal.isEmpty());
    EXPECT_EQ(accountDb().transactionDepth(), 0);
    EXPECT_EQ(scalar("select j_status from jxc_jhd"), "1");
}

// The entry page still shows as its own a number another workstation has
// approved meanwhile, and bob keeps a pending copy under that number (two
// heads of one number, as books of older versions hold). The approval is
// refused and writes nothing: before, it renumbered bob's copy and
// committed that, then reported the refusal.
TEST_F(Workstations, ApprovalRefusedBecauseTheNumberWasApprovedElsewhereWritesNothing)
{
    purchaseDoc("CJ", "CJ1", "2026-03-15", {{"G001", 10, 100}}, 100, 0);
    Workstation other;
    ASSERT_TRUE(other.run([&] { return docs::approve(receipt(), docs::Doc{"CJ1", 0}, {}, yes()); }).ok());
    exec("insert into jxc_jhd (gl_djh,j_jhrq,ghs_sn,ck_sn,u_sn,j_yfje,j_sfje,j_status,a_name) "
         "values ('CJ1','2026-03-15','100001','100001','100001',4,0,0,'bob')");
    exec("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name) values ('CJ1','G002',2,2,4,'bob')");
    const QStringList heads = rows("select id,gl_djh,j_status,a_name from jxc_jhd order by id");
    const QStringList lines = rows("select id,gl_djh,g_sn,a_name from jxc_jhsp order by id");
    const QString posted = snapshot();

    const docs::Outcome o = docs::approve(receipt(), docs::Doc{"CJ1", 0}, {}, yes());
    EXPECT_FALSE(o.ok());
    EXPECT_TRUE(o.stale);
    EXPECT_EQ(o.refusal, "单据CJ1已经审核（可能是其他工作站审核的），不能重复审核！");
    EXPECT_EQ(rows("select id,gl_djh,j_status,a_name from jxc_jhd order by id"), heads);
    EXPECT_EQ(rows("select id,gl_djh,g_sn,a_name from jxc_jhsp order by id"), lines);
    EXPECT_EQ(snapshot(), posted);
    EXPECT_EQ(accountDb().transactionDepth(), 0);
}

}  // namespace
