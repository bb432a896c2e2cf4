// A settled period stays closed: the settlement deleted its documents and
// starts the ledgers with carry-forward rows on its last day, so a document
// saved, re-dated, approved or un-approved on or before that day would post
// in front of them. Each is refused naming the settlement day, with nothing
// written.
#include "core/docservice.h"
#include "core/periodclose.h"
#include "core/posting.h"
#include "engine_support.h"

namespace {

class ClosedPeriod : public EngineFixture {
protected:
    // Stock of G001 bought in October and settled to its last day, and a
    // sale of November pending.
    void SetUp() override
    {
        EngineFixture::SetUp();
        purchaseDoc("CJ", "CJ261010001", "2026-10-10", {{"G001", 10, 80}}, 80, 0);
        ASSERT_TRUE(approvePurchaseReceipt("CJ261010001"));
        settlePeriod("2026-10-31");
        saleDoc("XS", "XS261105001", "2026-11-05", {{"G001", 4, 60}}, 60, 0, 8);
    }
    static const DocKindDef& kind(const char* key) { return dockinds::byKey(QString::fromLatin1(key)); }
    static docs::Ask yes()
    {
        return [](const QString&) { return true; };
    }
    static qint64 headId(const QString& table, const QString& number)
    {
        return scalar("select id from " + table + " where gl_djh='" + number + "'").toLongLong();
    }
};

TEST_F(ClosedPeriod, DocumentsDatedInTheSettledPeriodAreRefusedAtEveryStep)
{
    const QString ledger = snapshot();
    const QString settledText = QStringLiteral("数据已结算至2026-10-31");

    // saving: on the settlement day and before it refused, the day after saved
    struct SaveCase {
        const char* kind;
        const char* date;
        bool saved;
    };
    const SaveCase saves[] = {
        {"XS", "2026-10-01", false}, {"XS", "2026-10-31", false}, {"CJ", "2026-10-31 18:30:00", false},
        {"PD", "2025-12-31", false}, {"CJ", "2026-11-01", true},
    };
    int n = 0;
    for (const SaveCase& c : saves) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.date);
        const DocKindDef& k = kind(c.kind);
        const QString number = QStringLiteral("%1DRAFT%2").arg(QLatin1String(c.kind)).arg(++n);
        docs::Line l;
        l.goods = QStringLiteral("G002");
        l.price = 5;
        l.qty = 1;
        l.amount = 5;
        ASSERT_TRUE(docs::addDraftLine(k, number, QStringLiteral("2026-11-01"), l).ok());
        docs::Head h;
        h.party = h.warehouse = h.handler = QStringLiteral("100001");
        h.date = QString::fromLatin1(c.date);
        const docs::Outcome o = docs::savePending(k, number, h);
        EXPECT_EQ(o.ok(), c.saved) << o.refusal.toStdString();
        EXPECT_EQ(scalar("select count(*) from " + k.headTable + " where gl_djh='" + number + "'"),
                  c.saved ? "1" : "0");
        if (!c.saved) {
            EXPECT_TRUE(o.refusal.contains(settledText)) << o.refusal.toStdString();
            EXPECT_TRUE(o.refusal.contains(QString::fromLatin1(c.date).left(10)));
            EXPECT_TRUE(o.refusal.endsWith(QStringLiteral("不能保存！")));
        }
    }

    // the pending sale re-dated: into the period refused and its date kept;
    // after the settlement day it moves
    const docs::Doc sale = docs::Doc::pending(headId("jxc_lsxsd", "XS261105001"), "XS261105001");
    struct DateCase {
        const char* date;
        bool changed;
    };
    for (const DateCase& c : {DateCase{"2026-10-01", false}, DateCase{"2026-10-31", false},
                              DateCase{"2026-11-02", true}}) {
        SCOPED_TRACE(c.date);
        docs::HeadChange ch;
        ch.date = QString::fromLatin1(c.date);
        ch.party = ch.warehouse = ch.handler = QStringLiteral("100001");
        const docs::ChangeOutcome o = docs::changePending(kind("XS"), sale, ch, yes());
        EXPECT_EQ(o.ok(), c.changed) << o.refusal.toStdString();
        if (!c.changed) {
            EXPECT_TRUE(o.refusal.contains(settledText)) << o.refusal.toStdString();
        }
        EXPECT_EQ(scalar("select ls_xsrq from jxc_lsxsd where id=" + QString::number(sale.headId)).left(10),
                  c.changed ? QString::fromLatin1(c.date) : QStringLiteral("2026-11-05"));
    }
    // nothing of the refusals reached the ledgers: the carry-forward row
    // still opens G001's ledger
    EXPECT_EQ(snapshot(), ledger);
    EXPECT_EQ(rows("select gl_note,gl_kc,gl_kczje from jxc_goodslist where g_sn='G001' order by gl_kdrq,id"),
              QStringList{"数据结算结转|10|80"});

    // a head left in the period (stored by a program that did not check):
    // neither approved nor, once approved, taken back
    const QString id = QString::number(sale.headId);
    const QString number = scalar("select gl_djh from jxc_lsxsd where id=" + id);
    auto redate = [&](const char* date) {
        execSql(QStringLiteral("update jxc_lsxsd set ls_xsrq='%1' where id=%2").arg(QLatin1String(date), id));
    };
    redate("2026-10-01");
    const docs::Outcome approval = docs::approve(kind("XS"), docs::Doc::pending(sale.headId, number), {}, yes());
    EXPECT_FALSE(approval.ok());
    EXPECT_TRUE(approval.refusal.contains(settledText)) << approval.refusal.toStdString();
    EXPECT_TRUE(approval.refusal.endsWith(QStringLiteral("不能审核！")));
    EXPECT_EQ(snapshot(), ledger);
    EXPECT_EQ(scalar("select ls_status from jxc_lsxsd where id=" + id), "0");

    redate("2026-11-05");
    ASSERT_TRUE(docs::approve(kind("XS"), docs::Doc::pending(sale.headId, number), {}, yes()).ok());
    const QString approved = snapshot();
    redate("2026-10-01");
    const docs::Outcome back = docs::unapprove(kind("XS"), number, yes());
    EXPECT_FALSE(back.ok());
    EXPECT_TRUE(back.refusal.contains(settledText)) << back.refusal.toStdString();
    EXPECT_TRUE(back.refusal.endsWith(QStringLiteral("不能取消审核！")));
    EXPECT_EQ(snapshot(), approved);
    EXPECT_EQ(scalar("select ls_status from jxc_lsxsd where id=" + id), "1");
}

// A closing that counted no approved document (the pending sale is not
// counted, only deleted) still closes its period: its day is kept and
// saves up to it are refused, in that run's transaction.
TEST_F(ClosedPeriod, ASettlementThatCountedNothingStillClosesItsPeriod)
{
    settlePeriod("2026-12-31");
    EXPECT_EQ(scalar("select count(*) from jxc_lsxsd"), "0");
    EXPECT_EQ(scalar("select count(*) from jxc_nj where nj_year='2026-12-31' and (nj_ds<>0 or nj_sl<>0)"), "0");
    EXPECT_NE(scalar("select count(*) from jxc_nj where nj_year='2026-12-31'"), "0");
    EXPECT_EQ(settledThrough(), "2026-12-31");

    struct Case {
        const char* date;
        bool saved;
    };
    int n = 0;
    for (const Case& c : {Case{"2026-11-20", false}, Case{"2026-12-31 09:00:00", false}, Case{"2027-01-01", true}}) {
        SCOPED_TRACE(c.date);
        const QString number = QStringLiteral("XSDRAFT%1").arg(++n);
        docs::Line l;
        l.goods = QStringLiteral("G001");
        l.price = 9;
        l.qty = 1;
        l.amount = 9;
        ASSERT_TRUE(docs::addDraftLine(kind("XS"), number, QStringLiteral("2027-01-01"), l).ok());
        docs::Head h;
        h.party = h.warehouse = h.handler = QStringLiteral("100001");
        h.date = QString::fromLatin1(c.date);
        const docs::Outcome o = docs::savePending(kind("XS"), number, h);
        EXPECT_EQ(o.ok(), c.saved) << o.refusal.toStdString();
        if (!c.saved) {
            EXPECT_TRUE(o.refusal.contains(QStringLiteral("数据已结算至2026-12-31"))) << o.refusal.toStdString();
        }
    }

    // a later closing that counts a document keeps its counts only; the
    // empty day before keeps its rows
    ASSERT_TRUE(docs::approve(kind("XS"), docs::Doc::pending(headId("jxc_lsxsd", "XSDRAFT3"), "XSDRAFT3"), {}, yes()).ok());
    settlePeriod("2027-01-01");
    EXPECT_EQ(scalar("select count(*) from jxc_nj where nj_year='2027-01-01'"), "1");
    EXPECT_EQ(scalar("select nj_xm&'|'&nj_ds from jxc_nj where nj_year='2027-01-01'"), "商品销售单|1");
    EXPECT_NE(scalar("select count(*) from jxc_nj where nj_year='2026-12-31'"), "0");
    EXPECT_EQ(settledThrough(), "2027-01-01");
}

TEST_F(ClosedPeriod, TheLatestSettlementDayCounts)
{
    EXPECT_EQ(settledThrough(), "2026-10-31");
    // an earlier settlement run again later does not reopen the later period
    execSql("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values ('2026-12-01','2026-06-30','采购进货单',1,1,1)");
    EXPECT_EQ(settledThrough(), "2026-10-31");
    EXPECT_FALSE(closedPeriodRefusal("2026-10-31", "保存").isEmpty());
    EXPECT_TRUE(closedPeriodRefusal("2026-11-01 00:00:00", "保存").isEmpty());
    execSql("delete from jxc_nj");
    EXPECT_TRUE(closedPeriodRefusal("2020-01-01", "保存").isEmpty());
}

}  // namespace
