// The document service refuses, whoever calls it (an import, a batch tool,
// a window), what the book cannot keep: figures that are no number or beyond
// its range, products and totals that leave that range although each factor
// fits, and head dates that are no day of the calendar. Each refusal says
// why and writes nothing; approval does not post such a document that was
// stored around the service.
#include "engine_support.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class ServiceRefusals : public EngineFixture {
protected:
    // Heads and lines of the kinds used here, with the snapshot of postings.
    static QString bookState()
    {
        QString out = snapshot();
        for (const char* sql : {"select gl_djh,j_jhrq,j_yfje,j_sfje,j_status from jxc_jhd order by id",
                                "select gl_djh,g_sn,jh_dj,jh_sl,jh_zje from jxc_jhsp order by id",
                                "select gl_djh,ls_xsrq,ls_status from jxc_lsxsd order by id",
                                "select gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj from jxc_lsxssp order by id"})
            out += rows(QString::fromUtf8(sql)).join('\n') + "\n--\n";
        return out;
    }
    static const DocKindDef& receipt() { return dockinds::byKey(QStringLiteral("CJ")); }
    static docs::Line goodsLine(double price, double qty, double amount)
    {
        docs::Line l;
        l.goods = QStringLiteral("G001");
        l.price = price;
        l.qty = qty;
        l.amount = amount;
        l.remark = QStringLiteral("");
        return l;
    }
    static docs::Head receiptHead(const QString& date, double paid = 0)
    {
        docs::Head h;
        h.party = h.warehouse = h.handler = QStringLiteral("100001");
        h.date = date;
        h.note = QStringLiteral("");
        h.paid = paid;
        h.logPending = false;
        return h;
    }
    static qint64 lineId(const QString& number)
    {
        return getScalar("select id from jxc_jhsp where gl_djh='" + number + "' order by id").toLongLong();
    }
    static qint64 headId(const QString& number)
    {
        return getScalar("select id from jxc_jhd where gl_djh='" + number + "'").toLongLong();
    }
};

// Every write of a line or head, each with a figure or date the book cannot
// keep: refused with its reason, the book as it was.
TEST_F(ServiceRefusals, FiguresAndDatesTheBookCannotKeepAreRefusedWithNothingWritten)
{
    // a draft of 2 × 10 and a pending receipt of 3 × 8 to write to
    ASSERT_TRUE(docs::addDraftLine(receipt(), "CJ26031500001", "2026-03-15", goodsLine(10, 2, 20)).ok());
    purchaseDoc("CJ", "CJ26031500002", "2026-03-15", {{"G001", 3, 24}}, 24, 0);
    const docs::Doc draft = docs::Doc::draft("CJ26031500001");
    const docs::Doc pending = docs::Doc::pending(headId("CJ26031500002"), "CJ26031500002");
    const qint64 draftLine = lineId("CJ26031500001");
    const qint64 pendingLine = lineId("CJ26031500002");
    const DocKindDef& sale = dockinds::byKey(QStringLiteral("XS"));
    docs::Line costly = goodsLine(15, 1, 15);
    costly.extra = {{QStringLiteral("ls_cbj"), kInf}, {QStringLiteral("ls_dzl"), 1}};

    struct Case {
        const char* what;
        std::function<docs::Outcome()> write;
        QString refusal;
    };
    const QString range = QStringLiteral("超出了帐套能保存的数值范围！");
    const Case cases[] = {
        {"price not finite", [&] { return docs::addDraftLine(receipt(), draft.number, "2026-03-15", goodsLine(kInf, 2, 20)); },
         "商品“G001”的单价不是有效的数字！"},
        {"quantity NaN", [&] { return docs::addDraftLine(receipt(), draft.number, "2026-03-15", goodsLine(10, kNaN, 20)); },
         "商品“G001”的数量不是有效的数字！"},
        {"amount 1e20", [&] { return docs::addDraftLine(receipt(), draft.number, "2026-03-15", goodsLine(10, 2, 1e20)); },
         "商品“G001”的金额“100000000000000000000”" + range},
        {"negative beyond", [&] { return docs::addDraftLine(receipt(), draft.number, "2026-03-15", goodsLine(-1e13, 2, 20)); },
         "商品“G001”的单价“-10000000000000”" + range},
        {"further column not finite", [&] { return docs::addDraftLine(sale, "XS26031500001", "2026-03-15", costly); },
         "商品“G001”的成本价不是有效的数字！"},
        {"line edited to NaN", [&] { return docs::updateLine(receipt(), pending, pendingLine, goodsLine(8, 3, kNaN), false); },
         "商品“G001”的金额不是有效的数字！"},
        {"typed price infinite", [&] { return docs::setLineValue(receipt(), draft, draftLine, docs::LineField::Price, -kInf); },
         "单价不是有效的数字！"},
        {"typed quantity beyond", [&] { return docs::setLineValue(receipt(), pending, pendingLine, docs::LineField::Qty, 1e15); },
         "数量“1000000000000000”" + range},
        {"scanned at an infinite price", [&] { return docs::addOneOfGoods(receipt(), draft.number, "2026-03-15", "G002", kInf); },
         "商品“G002”的单价不是有效的数字！"},
        {"kit of infinite quantity", [&] { return docs::addKitLines(sale, docs::Doc::draft("XS26031500001"), "2026-03-15", "G003", kInf, "100001"); },
         "数量不是有效的数字！"},
        {"head date abc", [&] { return docs::savePending(receipt(), draft.number, receiptHead("abc")); },
         "“abc”不是有效的日期！"},
        {"head date empty", [&] { return docs::savePending(receipt(), draft.number, receiptHead("")); },
         "日期不能为空！"},
        {"head date 30 February", [&] { return docs::savePending(receipt(), draft.number, receiptHead("2026-02-30")); },
         "“2026-02-30”不是有效的日期！"},
        {"head date month 13", [&] { return docs::savePending(receipt(), draft.number, receiptHead("2026-13-01")); },
         "“2026-13-01”不是有效的日期！"},
        {"head time 25 o'clock", [&] { return docs::savePending(receipt(), draft.number, receiptHead("2026-03-15 25:00:00")); },
         "“2026-03-15 25:00:00”不是有效的日期！"},
        {"paid infinite", [&] { return docs::savePending(receipt(), draft.number, receiptHead("2026-03-15", kInf)); },
         "实付金额不是有效的数字！"},
        {"paid NaN", [&] { return docs::savePending(receipt(), draft.number, receiptHead("2026-03-15", kNaN)); },
         "实付金额不是有效的数字！"},
        {"paid 1e20", [&] { return docs::savePending(receipt(), draft.number, receiptHead("2026-03-15", 1e20)); },
         "实付金额“100000000000000000000”" + range},
        {"date changed to 30 February",
         [&] {
             docs::HeadChange c;
             c.date = QStringLiteral("2026-02-30");
             c.party = c.warehouse = c.handler = QStringLiteral("100001");
             return static_cast<docs::Outcome>(docs::changePending(receipt(), pending, c, [](const QString&) { return true; }));
         },
         "“2026-02-30”不是有效的日期！"},
        {"approved with paid NaN",
         [&] {
             docs::Approval a;
             a.withAmounts = true;
             a.paid = kNaN;
             return docs::approve(receipt(), pending, a, [](const QString&) { return true; });
         },
         "实付金额不是有效的数字！"},
    };
    const QString before = bookState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const docs::Outcome o = c.write();
        EXPECT_FALSE(o.ok());
        EXPECT_EQ(o.refusal, c.refusal);
        EXPECT_EQ(bookState(), before);
    }
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());
}

// Factors that each fit can make a line amount or a document total the book
// cannot keep: 99999999999 × 99999999, a typed quantity on a line of a high
// price, one more scanned, two lines of 600,000,000,000 each. Each write is
// refused naming the figure, the document as it was.
TEST_F(ServiceRefusals, ProductsAndTotalsBeyondTheBookAreRefusedNamingThem)
{
    ASSERT_TRUE(docs::addDraftLine(receipt(), "CJ26031500001", "2026-03-15", goodsLine(99999999, 1, 99999999)).ok());
    ASSERT_TRUE(docs::addDraftLine(receipt(), "CJ26031500002", "2026-03-15", goodsLine(600000000000, 1, 600000000000)).ok());
    ASSERT_TRUE(docs::addDraftLine(receipt(), "CJ26031500003", "2026-03-15", goodsLine(999999999999, 1, 999999999999)).ok());
    const docs::Doc high = docs::Doc::draft("CJ26031500001");
    const QString range = QStringLiteral("超出了帐套能保存的数值范围！");
    struct Case {
        const char* what;
        std::function<docs::Outcome()> write;
        QString refusal;
    };
    const Case cases[] = {
        {"quantity typed on a line of a high price",
         [&] { return docs::setLineValue(receipt(), high, lineId(high.number), docs::LineField::Qty, 99999999999); },
         "商品“G001”的金额“9999999899900000000”" + range},
        {"line added whose amount the window multiplied",
         [&] { return docs::addDraftLine(receipt(), high.number, "2026-03-15", goodsLine(99999999, 99999999999, 99999999 * 99999999999.0)); },
         "商品“G001”的金额“9999999899900000000”" + range},
        {"second line pushing the total over",
         [&] { return docs::addDraftLine(receipt(), "CJ26031500002", "2026-03-15", goodsLine(600000000000, 1, 600000000000)); },
         "单据CJ26031500002的合计金额“1200000000000”" + range},
        {"one more scanned past the largest amount",
         [&] { return docs::addOneOfGoods(receipt(), "CJ26031500003", "2026-03-15", "G001", 999999999999); },
         "商品“G001”的金额“1999999999998”" + range},
    };
    const QString before = bookState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const docs::Outcome o = c.write();
        EXPECT_FALSE(o.ok());
        EXPECT_EQ(o.refusal, c.refusal);
        EXPECT_EQ(bookState(), before);
    }
    // the largest figure the book keeps is still taken, and saved
    const docs::Outcome saved = docs::savePending(receipt(), "CJ26031500003", receiptHead("2026-03-15 09:30:00"));
    EXPECT_TRUE(saved.ok()) << saved.refusal.toStdString();
}

// A pending document written around the service (an old book, a tool) with
// an impossible date or figure is not approved into the ledger.
TEST_F(ServiceRefusals, ApprovalPostsNoDocumentStoredWithAnImpossibleDateOrFigure)
{
    struct Case {
        const char* what;
        const char* sql;
        QString refusal;
    };
    const Case cases[] = {
        {"date abc", "update jxc_jhd set j_jhrq='abc'", "单据CJ26031500001的日期：“abc”不是有效的日期！"},
        {"date empty", "update jxc_jhd set j_jhrq=''", "单据CJ26031500001的日期：日期不能为空！"},
        {"date 2026-13-01", "update jxc_jhd set j_jhrq='2026-13-01'", "单据CJ26031500001的日期：“2026-13-01”不是有效的日期！"},
        {"amount 1e20", "update jxc_jhsp set jh_zje=1e20",
         "商品“G001”的金额“100000000000000000000”超出了帐套能保存的数值范围！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from jxc_jhd");
        exec("delete from jxc_jhsp");
        purchaseDoc("CJ", "CJ26031500001", "2026-03-15", {{"G001", 3, 24}}, 24, 0);
        exec(QString::fromUtf8(c.sql));
        const QString before = bookState();
        const docs::Outcome o = docs::approve(receipt(), docs::Doc::pending(headId("CJ26031500001"), "CJ26031500001"), {},
                                              [](const QString&) { return true; });
        EXPECT_EQ(o.refusal, c.refusal);
        EXPECT_EQ(bookState(), before);
        EXPECT_EQ(scalar("select j_status from jxc_jhd"), "0");
        EXPECT_EQ(num("select count(*) from jxc_goodslist"), 0);
    }
}

}  // namespace
