// The operator's work rows, as the pickers of each kind stage them, become
// the kind's lines through the document service: every line role the kind
// has takes its staging column, and a stocktake never gets a goods twice.
#include "engine_support.h"

namespace {

struct Staged {
    const char* goods;
    QVariantMap values;   // staging columns; ts_dzl is 1 unless given
};

// One run of the copy. An empty refusal means the copy must succeed, and lines is then the whole
// draft, including lines held before. With a refusal set, lines must show the draft as it stood
// before the copy.
struct Case {
    const char* what;
    const char* kind;
    QList<Staged> basket;
    QString columns;               // the line columns compared after g_sn
    QStringList lines;             // the draft's lines afterwards, "g_sn|..."
    docs::BasketCopy how = {};
    QString refusal = {};
    QList<Staged> heldBefore = {};   // copied into the draft first
};

const QString kDraft = QStringLiteral("N1");
// Compared as a whole, including the \r\n\r\n, so a change of wording or of line breaks in the
// service fails the stocktake cases.
const QString kRepeated = QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");

class BasketLines : public EngineFixture {
protected:
    // Puts rows into jxc_tempspxf under the current operator, the way a picker leaves them. The
    // keys of values go into the SQL as column names, so a misspelt key fails as an SQL error and
    // not as a missing value.
    static void stage(const QList<Staged>& rows)
    {
        for (const Staged& s : rows) {
            QVariantMap v = s.values;
            v.insert("g_sn", QString::fromLatin1(s.goods));
            v.insert("a_name", curAdminName);
            if (!v.contains("ts_dzl"))
                v.insert("ts_dzl", 1);
            QStringList marks;
            db::Params p;
            // QVariantMap iterates in key order, the same order v.keys() gives below, so each
            // value lands under its own column. Changing to an unordered map or adding a column on
            // one side only would break that pairing.
            for (auto it = v.constBegin(); it != v.constEnd(); ++it) {
                marks << "?";
                p.positional << it.value();
            }
            accountDb().exec(QStringLiteral("insert into jxc_tempspxf (%1) values (%2)")
                                 .arg(v.keys().join(','), marks.join(',')),
                             p);
        }
    }
    // Reads back only the lines under kDraft, in the order they were inserted, so a case also
    // checks that basket order is kept. The columns argument is spliced into the select, which
    // lets a case pass expressions such as coalesce(...).
    static QStringList lines(const DocKindDef& k, const QString& columns)
    {
        return rows(QStringLiteral("select g_sn,%1 from %2 where gl_djh='%3' order by id")
                        .arg(columns, k.lineTable, kDraft));
    }
};

TEST_F(BasketLines, EveryRoleOfTheKindTakesItsStagingColumn)
{
    // The figures agree with each other: 10 x 2 x 0.8 gives the amount 16, and cost 6 x 2 gives
    // 12. The sale case expects 16 in both ls_zje and ls_zhje.
    const QVariantMap sold{{"ts_dj", 10},   {"ts_sl", 2},       {"ts_zje", 16},         {"ts_dzl", 0.8},
                           {"ts_cbj", 6},   {"ts_zcb", 12},     {"t_zp", "(赠品)"},     {"g_xlh", "SN1"},
                           {"t_ph", "批1"}, {"ts_note", "无"}};
    // A staging column can mean different things by kind. ghs_sn carries the verdict of a sale
    // import but the requisition line id (id2) of a department return, and t_zp is gift text in a
    // sale but the requisition number (gl_djh2) in that return. In the stocktake case ts_sl 4 is
    // the count and ts_je 5 the book quantity, so the amount is 1.5 x (4 - 5) = -1.5.
    const Case cases[] = {
        {"purchase: price, quantity, amount and remark",
         "CJ", {{"G001", {{"ts_dj", 2}, {"ts_sl", 3}, {"ts_zje", 6}, {"t_ph", "批1"}, {"ts_cbj", 9}}}},
         "jh_dj,jh_sl,jh_zje,t_ph", {"G001|2|3|6|批1"}},
        {"sale: discount rate, cost, gift text, serials, amount after discount",
         "XS", {{"G001", sold}},
         "ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,ls_cbj,ls_zcb,t_zp,g_xlh,t_ph",
         {"G001|10|2|16|0.8|16|6|12|(赠品)|SN1|批1"}},
        // the rate holds ts_dzl, so an import's verdicts are in ghs_sn
        {"sale import: verdicts beside the rate",
         "XS", {{"G001", {{"ts_dj", 5}, {"ts_sl", 1}, {"ts_zje", 4}, {"ts_dzl", 0.8}, {"ghs_sn", "0"}}},
                {"G002", {{"ts_dj", 5}, {"ts_sl", 1}, {"ts_zje", 5}, {"ghs_sn", "2"}}}},
         "ls_dzl,ls_zje", {"G001|0.8|4"}, {.importVerdicts = true}},
        {"stocktake: cost, count and the book quantity counted against",
         "PD", {{"G001", {{"ts_dj", 1.5}, {"ts_sl", 4}, {"ts_je", 5}, {"ts_zje", -1.5}}}},
         "pd_dj,pd_sl,kc_sl,pd_zje", {"G001|1.5|4|5|-1.5"}},
        {"transfer: the sale price beside the price",
         "DB", {{"G001", {{"ts_dj", 3}, {"ts_sl", 2}, {"ts_zje", 6}, {"ts_lsj", 5}}}},
         "db_dj,db_sl,db_zje,db_sj", {"G001|3|2|6|5"}},
        {"loss: the line's own note, no remark column",
         "BS", {{"G001", {{"ts_dj", 1}, {"ts_sl", 2}, {"ts_zje", 2}, {"ts_note", "破损"}, {"t_ph", "x"}}}},
         "bs_dj,bs_sl,bs_zje,bs_note", {"G001|1|2|2|破损"}},
        {"requisition: the kind column of a shared table, no returned number yet",
         "LY", {{"G002", {{"ts_dj", 4}, {"ts_sl", 1}, {"ts_zje", 4}, {"t_ph", "r"}}}},
         "ly_dj,ly_sl,ly_zje,t_ph,ly_flag,coalesce(gl_djh2,'null')", {"G002|4|1|4|r|1|"}},
        {"department return: the requisition line and number it returns, nothing returned of it",
         "LT", {{"G001", {{"ts_dj", 4}, {"ts_sl", 2}, {"ts_zje", 8}, {"ghs_sn", "5"}, {"t_zp", "LY1"}}}},
         "ly_sl,ly_flag,id2,gl_djh2,coalesce(ly_hhsl,'null'),coalesce(ly_qxsl,'null')", {"G001|2|-1|5|LY1|0|0"}},
        {"stocktake: a goods twice in the basket",
         "PD", {{"G001", {{"ts_sl", 1}}}, {"G002", {{"ts_sl", 1}}}, {"G001", {{"ts_sl", 2}}}},
         "pd_sl", {}, {}, kRepeated},
        {"stocktake: a goods the document holds",
         "PD", {{"G002", {{"ts_sl", 1}}}, {"G001", {{"ts_sl", 2}}}},
         "pd_sl", {"G001|7"}, {}, kRepeated, {{"G001", {{"ts_sl", 7}}}}},
        {"transfer: the same goods may come twice",
         "DB", {{"G001", {{"ts_sl", 1}}}, {"G001", {{"ts_sl", 2}}}},
         "db_sl", {"G001|7", "G001|1", "G001|2"}, {}, {}, {{"G001", {{"ts_sl", 7}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DocKindDef& k = dockinds::byKey(c.kind);
        // Every case writes to draft N1 and several kinds come up more than once, so lines left by
        // an earlier case would be read as this one's and could set off the stocktake's repeat
        // check.
        exec("delete from " + k.lineTable);
        // The held lines go in through the same service call, which also empties the staging
        // table. The basket staged next is therefore the only thing the copy under test sees.
        if (!c.heldBefore.isEmpty()) {
            stage(c.heldBefore);
            ASSERT_TRUE(docs::addBasketLines(k, docs::Doc::draft(kDraft), "2026-03-15").ok());
        }
        stage(c.basket);
        // A refusal is all or nothing. With G001 already held and a basket of G002 then G001, the
        // acceptable G002 is not added either, and the draft still reads G001|7. In the import
        // case the row with verdict 2 is left out without any refusal, yet it leaves the staging
        // table with the rest.
        const docs::Outcome o = docs::addBasketLines(k, docs::Doc::draft(kDraft), "2026-03-15", c.how);
        EXPECT_EQ(o.refusal.toStdString(), c.refusal.toStdString());
        EXPECT_FALSE(o.stale);
        EXPECT_EQ(lines(k, c.columns).join("; ").toStdString(), c.lines.join("; ").toStdString());
        // a refusal keeps the basket to be mended; a copy empties it
        EXPECT_EQ(scalar("select count(*) from jxc_tempspxf where a_name='admin'").toInt(),
                  c.refusal.isEmpty() ? 0 : c.basket.size());
        // After a refusal the basket is still there, and the next case would copy it along with
        // its own rows.
        exec("delete from jxc_tempspxf");
    }
}

}  // namespace

// A line typed into the draft and changed in the line dialog, for every
// kind: kinds whose lines keep no remark take it without one.
TEST_F(BasketLines, EveryKindTakesATypedLineAndItsChange)
{
    for (const DocKindDef* k : dockinds::all()) {
        SCOPED_TRACE(k->key.toStdString());
        docs::Line l;
        l.goods = QStringLiteral("G001");
        l.price = 2;
        l.qty = 3;
        l.amount = 6;
        l.remark = QStringLiteral("R");
        const docs::Outcome added = docs::addDraftLine(*k, kDraft, QStringLiteral("2026-03-15"), l);
        ASSERT_TRUE(added.ok()) << added.refusal.toStdString();
        l.qty = 4;
        l.amount = 8;
        // The line is addressed by the id that addDraftLine returned. Price stays 2 while quantity
        // goes to 4 and amount to 8, so the expected text shows that the change was stored and not
        // just the first entry.
        const docs::Outcome changed = docs::updateLine(*k, docs::Doc::draft(kDraft), added.id, l, false);
        ASSERT_TRUE(changed.ok()) << changed.refusal.toStdString();
        // The leading comma belongs to the optional column, so a kind without a remark column gets
        // a select list that ends cleanly after the amount.
        const QString remark = k->lineRemark.isEmpty() ? QStringLiteral("") : QStringLiteral(",") + k->lineRemark;
        const QStringList expected{k->lineRemark.isEmpty() ? QStringLiteral("G001|2|4|8")
                                                            : QStringLiteral("G001|2|4|8|R")};
        EXPECT_EQ(lines(*k, QStringLiteral("%1,%2,%3%4").arg(k->linePrice, k->lineQty, k->lineAmount, remark)),
                  expected);
        // The same draft number serves every kind; a later kind that shares this line table would
        // otherwise read this line as its own.
        docs::dropDraft(*k, kDraft);
    }
}

// A requisition line entered any way has an empty returned number (only a
// return's lines name the requisition there), never none.
TEST_F(BasketLines, RequisitionLinesOfEveryEntryHaveAnEmptyReturnedNumber)
{
    const DocKindDef& ly = dockinds::byKey("LY");
    exec("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj,g_jy) values ('K001','套件',0,0,0)");
    // Makes K001 a kit holding one G002. Adding the kit therefore yields a line for G002, not for
    // K001, which is why G002 comes last in the expected list.
    exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('K001','G002',1)");
    docs::Line typed;
    typed.goods = QStringLiteral("G001");
    typed.qty = 1;
    ASSERT_TRUE(docs::addDraftLine(ly, kDraft, "2026-03-15", typed).ok());
    ASSERT_TRUE(docs::addOneOfGoods(ly, kDraft, "2026-03-15", "G003", 1).ok());
    ASSERT_TRUE(docs::addKitLines(ly, docs::Doc::draft(kDraft), "2026-03-15", "K001", 1, "100001").ok());
    // coalesce turns a NULL into the word null, so a line that lacks the number would read
    // "G001|null" and could not pass for the empty text "G001|".
    EXPECT_EQ(lines(ly, "coalesce(gl_djh2,'null')"), (QStringList{"G001|", "G003|", "G002|"}));
}
