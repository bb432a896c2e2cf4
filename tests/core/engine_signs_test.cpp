// The document service keeps the signs of what a clerk types, whoever calls
// it: prices and costs never below zero, quantities received, sold or moved
// more than none, a count not below zero, a loss or overflow anything but
// zero, and the amount paid of a document whose goods go out never below
// zero. The discount line keeps its own signs. Each refusal names the goods
// and the figure and leaves the book as it was.
#include "engine_support.h"
#include "support/bookimage.h"

#include <functional>

namespace {

// Builds the documents both tests feed to the service: small factories make a line, a head or an
// approval from just the figures under test, and fixed, plausible values fill the rest. The tests
// hold their attempts in a table of deferred writes and run them in order over one book, so the
// rows of a table share documents. One test expects each write to be refused and the book to match
// its earlier image; the other expects each to pass and then reads the stored signs back.
class ServiceSigns : public EngineFixture {
protected:
    static const DocKindDef& kind(const char* key) { return dockinds::byKey(QString::fromLatin1(key)); }
    // The amount is worked out from price and quantity, so a wrong sign carries through: price -3
    // by quantity 2 gives amount -6. The columns peculiar to a kind, such as cost or discount
    // rate, go in through extra under their own names.
    static docs::Line line(const char* goods, double price, double qty, QVariantMap extra = {})
    {
        docs::Line l;
        l.goods = QString::fromLatin1(goods);
        l.price = price;
        l.qty = qty;
        l.amount = price * qty;
        l.remark = QStringLiteral("");
        l.extra = extra;
        return l;
    }
    // One code, 100001, serves as party, warehouse and handler, and 100002 is set as second
    // warehouse whatever the kind, so the same head suits receipts, sales and returns. Only the
    // paid amount varies.
    static docs::Head head(double paid)
    {
        docs::Head h;
        h.party = h.warehouse = h.handler = QStringLiteral("100001");
        h.secondWarehouse = QStringLiteral("100002");
        h.date = QStringLiteral("2026-03-15");
        h.note = QStringLiteral("");
        h.paid = paid;
        h.logPending = false;
        return h;
    }
    // Approves with a paid amount given at that moment, not the one stored with the document. The
    // head's id is looked up first because a pending document is addressed by id and number
    // together. The callback answers yes to whatever it is asked, so a refusal can't come from a
    // question declined here.
    static docs::Outcome approveWith(const char* key, const QString& number, double paid)
    {
        docs::Approval a;
        a.withAmounts = true;
        a.paid = paid;
        const qint64 id = getScalar(QStringLiteral("select id from %1 where gl_djh='%2'").arg(kind(key).headTable, number))
                              .toLongLong();
        return docs::approve(kind(key), docs::Doc::pending(id, number), a, [](const QString&) { return true; });
    }
    // Takes the lowest id under the number, the line entered first. With no such line the text
    // converts to 0, which would point the edit at no real line, so the document must already hold
    // one.
    static qint64 firstLine(const char* key, const QString& number)
    {
        return getScalar(QStringLiteral("select id from %1 where gl_djh='%2' order by id").arg(kind(key).lineTable, number))
            .toLongLong();
    }
};

TEST_F(ServiceSigns, FiguresOfTheWrongSignAreRefusedWithNothingWritten)
{
    // a pending receipt of 3 × 8, a pending sale of 2 × 12.5, a draft
    // receipt line to type into, and a staged row at a price below zero
    purchaseDoc("CJ", "CJ26031500001", "2026-03-15", {{"G001", 3, 24}}, 24, 0);
    // Due 25, nothing paid, unit cost 5: the fixture stores price 25 / 2 = 12.5, total cost 10 and
    // discount rate 1. The undo step in the loop below relies on that paid amount and rate.
    saleDoc("XS", "XS26031500001", "2026-03-15", {{"G001", 2, 25}}, 25, 0, 5);
    // The draft holds G002 while the refused additions to it are G001, so the refusal for the
    // price typed into its grid must name G002.
    ASSERT_TRUE(docs::addDraftLine(kind("CJ"), "CJ26031500002", "2026-03-15", line("G002", 10, 2)).ok());
    const qint64 pendingId = getScalar("select id from jxc_jhd where gl_djh='CJ26031500001'").toLongLong();
    const docs::Doc pending = docs::Doc::pending(pendingId, "CJ26031500001");
    const docs::Doc draft = docs::Doc::draft("CJ26031500002");
    // Figures for a quantity of 2 at unit cost 5, hence total cost 10. Cases needing one wrong
    // figure copy this map and change a single entry, leaving the others valid.
    const QVariantMap saleExtra{{"ls_cbj", 5}, {"ls_zcb", 10}, {"ls_dzl", 1}, {"t_zp", ""}};
    // Gives this sale a valid goods line, so that the later attempt to save it at -3 has only the
    // paid amount wrong.
    ASSERT_TRUE(docs::addDraftLine(kind("XS"), "XS26031500003", "2026-03-15", line("G001", 12.5, 2, saleExtra)).ok());
    sysParams.cs_kc = "1";   // selling short is asked about, and answered yes

    // The write is held as a function, not run while the table is built, so the loop can take its
    // image of the book first and then run the write, along with any fault the case plants.
    struct Case {
        const char* what;
        std::function<docs::Outcome()> write;
        QString refusal;
    };
    const Case cases[] = {
        {"receipt line of quantity -3",
         [&] { return docs::addDraftLine(kind("CJ"), draft.number, "2026-03-15", line("G001", 10, -3)); },
         "商品“G001”的数量必须大于0！"},
        {"receipt line of quantity 0",
         [&] { return docs::addDraftLine(kind("CJ"), draft.number, "2026-03-15", line("G001", 10, 0)); },
         "商品“G001”的数量必须大于0！"},
        {"receipt line at price -3",
         [&] { return docs::addDraftLine(kind("CJ"), draft.number, "2026-03-15", line("G001", -3, 2)); },
         "商品“G001”的单价不能为负数！"},
        {"pending receipt line edited to price -3",
         [&] { return docs::updateLine(kind("CJ"), pending, firstLine("CJ", pending.number), line("G001", -3, 2), false); },
         "商品“G001”的单价不能为负数！"},
        {"price -3 typed into the draft's grid",
         [&] { return docs::setLineValue(kind("CJ"), draft, firstLine("CJ", draft.number), docs::LineField::Price, -3); },
         "商品“G002”的单价不能为负数！"},
        {"quantity 0 typed into the pending grid",
         [&] { return docs::setLineValue(kind("CJ"), pending, firstLine("CJ", pending.number), docs::LineField::Qty, 0); },
         "商品“G001”的数量必须大于0！"},
        {"purchase return line of quantity -1",
         [&] { return docs::addDraftLine(kind("CT"), "CT26031500001", "2026-03-15", line("G001", 8, -1)); },
         "商品“G001”的数量必须大于0！"},
        {"sale line at cost -1",
         [&] {
             QVariantMap extra = saleExtra;
             extra["ls_cbj"] = -1;
             return docs::addDraftLine(kind("XS"), "XS26031500002", "2026-03-15", line("G001", 12.5, 2, extra));
         },
         "商品“G001”的成本价不能为负数！"},
        {"sale line at discount rate 0",
         [&] {
             QVariantMap extra = saleExtra;
             extra["ls_dzl"] = 0;
             return docs::addDraftLine(kind("XS"), "XS26031500002", "2026-03-15", line("G001", 10, 2, extra));
         },
         "商品“G001”的打折率必须大于0！"},
        {"customer return line at discount rate -0.5",
         [&] {
             return docs::addDraftLine(kind("XT"), "XT26031500002", "2026-03-15",
                                       line("G001", 10, 2, {{"th_cbj", 5}, {"th_zcb", 10}, {"th_dzl", -0.5}}));
         },
         "商品“G001”的打折率必须大于0！"},
        {"sale line at price -3",
         [&] { return docs::addDraftLine(kind("XS"), "XS26031500002", "2026-03-15", line("G001", -3, 2, saleExtra)); },
         "商品“G001”的单价不能为负数！"},
        {"stocktake count -0.5",
         [&] { return docs::addDraftLine(kind("PD"), "PD26031500001", "2026-03-15", line("G001", 5, -0.5, {{"kc_sl", 4}})); },
         "商品“G001”的数量不能为负数！"},
        {"transfer line of quantity 0",
         [&] { return docs::addDraftLine(kind("DB"), "DB26031500001", "2026-03-15", line("G001", 5, 0, {{"db_sj", 9}})); },
         "商品“G001”的数量必须大于0！"},
        {"transfer at sale price -9",
         [&] { return docs::addDraftLine(kind("DB"), "DB26031500001", "2026-03-15", line("G001", 5, 1, {{"db_sj", -9}})); },
         "商品“G001”的售价不能为负数！"},
        {"loss line of quantity 0",
         [&] { return docs::addDraftLine(kind("BS"), "BS26031500001", "2026-03-15", line("G001", 5, 0)); },
         "商品“G001”的数量不能为0！"},
        {"requisition line of quantity -2",
         [&] { return docs::addDraftLine(kind("LY"), "LY26031500001", "2026-03-15", line("G001", 5, -2)); },
         "商品“G001”的数量必须大于0！"},
        {"staged row at price -3 copied into the draft",
         [&] {
             exec("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name) values ('G003',-3,2,-6,1,'admin')");
             return docs::addBasketLines(kind("CJ"), draft, "2026-03-15");
         },
         "商品“G003”的单价不能为负数！"},
        {"receipt saved with 实付 -3", [&] { return docs::savePending(kind("CJ"), draft.number, head(-3)); },
         "实付金额不能为负数！"},
        {"sale saved with 实收 -3", [&] { return docs::savePending(kind("XS"), "XS26031500003", head(-3)); },
         "实收金额不能为负数！"},
        {"receipt approved with 实付 -3", [&] { return approveWith("CJ", "CJ26031500001", -3); }, "实付金额不能为负数！"},
        {"sale approved with 实收 -3", [&] { return approveWith("XS", "XS26031500001", -3); }, "实收金额不能为负数！"},
        {"pending receipt stored around the service at price -3, approved",
         [&] {
             // Keeps the row consistent apart from its sign: 3 at -3 is -9. The approval that
             // follows is left at its defaults, so the stored line itself has to be checked.
             exec("update jxc_jhsp set jh_dj=-3,jh_zje=-9 where gl_djh='CJ26031500001'");
             docs::Approval keep;
             return docs::approve(kind("CJ"), pending, keep, [](const QString&) { return true; });
         },
         "商品“G001”的单价不能为负数！"},
        {"pending sale stored around the service at discount rate 0, approved",
         [&] {
             exec("update jxc_lsxssp set ls_dzl=0 where gl_djh='XS26031500001'");
             const qint64 id = getScalar("select id from jxc_lsxsd where gl_djh='XS26031500001'").toLongLong();
             return docs::approve(kind("XS"), docs::Doc::pending(id, "XS26031500001"), {},
                                  [](const QString&) { return true; });
         },
         "商品“G001”的打折率必须大于0！"},
        {"pending sale stored around the service with 实收 -3, approved as stored",
         [&] {
             // Here the wrong amount comes from the stored head and no amount is handed over with
             // the approval. The expected refusal therefore names the document, unlike the one for
             // a figure given by the caller.
             exec("update jxc_lsxsd set ls_sfje=-3 where gl_djh='XS26031500001'");
             const qint64 id = getScalar("select id from jxc_lsxsd where gl_djh='XS26031500001'").toLongLong();
             return docs::approve(kind("XS"), docs::Doc::pending(id, "XS26031500001"), {},
                                  [](const QString&) { return true; });
         },
         "单据XS26031500001的实收金额不能为负数！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the write, so a planted fault is not yet in it. That is why the fault must
        // be undone before the second image is compared.
        const QString before = bookImage();
        const docs::Outcome o = c.write();
        EXPECT_FALSE(o.ok());
        // The whole text is compared, so a write refused for some other reason, or naming the
        // wrong goods, fails as well.
        EXPECT_EQ(o.refusal, c.refusal);
        // a step that plants a fault around the service is undone before the next
        exec("delete from jxc_tempspxf");
        // These updates run after every case, whether or not it planted anything. They put back
        // the figures of the set-up, 24 / 3 = 8 for the receipt, and have to change with it if
        // those quantities or amounts are altered.
        exec("update jxc_jhsp set jh_dj=8,jh_zje=24 where gl_djh='CJ26031500001'");
        exec("update jxc_lsxsd set ls_sfje=0 where gl_djh='XS26031500001'");
        exec("update jxc_lsxssp set ls_dzl=1 where gl_djh='XS26031500001'");
        EXPECT_EQ(bookImage(), before);
    }
    // Several cases tried to approve this receipt; it must still be pending, and since nothing in
    // this test may be approved, the goods ledger must hold no rows at all.
    EXPECT_EQ(scalar("select j_status from jxc_jhd where gl_djh='CJ26031500001'"), "0");
    EXPECT_EQ(num("select count(*) from jxc_goodslist"), 0);
}

// Where a sign means something it is kept: a loss or overflow line turned
// round, a count of nothing, the discount line below zero, a return's
// amounts stored below zero.
TEST_F(ServiceSigns, SignsThatMeanSomethingAreKept)
{
    struct Case {
        const char* what;
        std::function<docs::Outcome()> write;
    };
    const QVariantMap saleExtra{{"ls_cbj", 5}, {"ls_zcb", 10}, {"ls_dzl", 1}, {"t_zp", ""}};
    // Order matters here: the discount line and the goods line go under the same sale number
    // before its head is saved. Nothing is undone between cases, because the checks at the end
    // read what they stored.
    const Case cases[] = {
        {"loss line of quantity -2",
         [&] { return docs::addDraftLine(kind("BS"), "BS26031500001", "2026-03-15", line("G001", 5, -2)); }},
        {"overflow line of quantity -1",
         [&] { return docs::addDraftLine(kind("BY"), "BY26031500001", "2026-03-15", line("G001", 5, -1)); }},
        {"stocktake count 0 against a book of -4",
         [&] { return docs::addDraftLine(kind("PD"), "PD26031500001", "2026-03-15", line("G001", 5, 0, {{"kc_sl", -4}})); }},
        {"discount line of -5 on a sale",
         [&] {
             // Price and quantity are 0, which would make the amount 0 too, so the -5 is set by
             // hand afterwards.
             docs::Line l = line("00000000", 0, 0);
             l.amount = -5;
             return docs::addDraftLine(kind("XS"), "XS26031500001", "2026-03-15", l);
         }},
        {"goods line of the sale then saved at 实收 20",
         [&] {
             // The goods come to 2 × 12.5 = 25, and the discount line already entered takes off 5,
             // which leaves the 20 paid. If the line is refused, its outcome is returned instead
             // of saving, so the failure message shows the first cause.
             const docs::Outcome added =
                 docs::addDraftLine(kind("XS"), "XS26031500001", "2026-03-15", line("G001", 12.5, 2, saleExtra));
             return added.ok() ? docs::savePending(kind("XS"), "XS26031500001", head(20)) : added;
         }},
        {"customer return saved at 实收 8",
         [&] {
             // The paid amount is entered as a positive 8, and the check at the end expects -8 in
             // the stored head. This line carries no discount rate and must still be accepted.
             const docs::Outcome added = docs::addDraftLine(kind("XT"), "XT26031500001", "2026-03-15",
                                                            line("G001", 8, 1, {{"th_cbj", 5}, {"th_zcb", 5}}));
             return added.ok() ? docs::savePending(kind("XT"), "XT26031500001", head(8)) : added;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const docs::Outcome o = c.write();
        EXPECT_TRUE(o.ok()) << o.refusal.toStdString();
    }
    EXPECT_EQ(scalar("select bs_sl from jxc_bssp"), "-2");
    // Picked by goods code because the same sale also holds the G001 line, whose amount is
    // positive.
    EXPECT_EQ(scalar("select ls_zje from jxc_lsxssp where g_sn='00000000'"), "-5");
    EXPECT_EQ(scalar("select th_sfje from jxc_xsthd"), "-8");
    EXPECT_EQ(scalar("select ls_sfje from jxc_lsxsd"), "20");
}

}  // namespace
