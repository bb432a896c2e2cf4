#pragma once
// Shared set-up of the engine tests: a book with goods, a second warehouse,
// and helpers that save documents through the document service, as the
// windows do.
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/posting.h"
#include "platform/ui/ui.h"
#include "core/stockledger.h"
#include "platform/db/sqlnumber.h"
#include "support/accountfixture.h"

#include <QStringList>
#include <QVariant>

// Approval as a window runs it: the refusal shown once posting has ended.
inline bool approveShowing(const char* key, const QString& number)
{
    const QString refusal = postApproval(dockinds::byKey(QString::fromLatin1(key)), number);
    if (!refusal.isEmpty())
        Ui::get().notice(refusal);
    return refusal.isEmpty();
}
inline bool approvePurchaseReceipt(const QString& number) { return approveShowing("CJ", number); }
inline bool approvePurchaseReturn(const QString& number) { return approveShowing("CT", number); }
inline bool approveSale(const QString& number) { return approveShowing("XS", number); }
inline bool approveCustomerReturn(const QString& number) { return approveShowing("XT", number); }

// A line of a stock, department or production document (storeDoc).
struct DocLine {
    const char* goods;
    double qty;
    double price;
    double book = 0;      // stocktakes: the book quantity when the line was added
    QString link = {};    // department returns: the requisition line
};

class EngineFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        amountDecimals = 2;
        qtyDecimals = 2;
        for (const char* g : {"G001", "G002", "G003"})
            exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj,g_cgpl,g_xspl) values ('%1','商品%1',0,0,0,0)")
                     .arg(QLatin1String(g)));
        exec("insert into jxc_ckxx (ck_sn,ck_name) values ('100002','二号仓库')");
    }

    static void exec(const QString& sql) { accountDb().exec(sql); }
    static QString scalar(const QString& sql) { return getScalar(sql); }
    static double num(const QString& sql) { return getScalar(sql).toDouble(); }

    struct Line {
        QString goods;
        double qty;
        double amount;
        QString gift = {};
    };

    // A document saved pending through the document service as its window
    // saves it: the lines entered under the number, then the head with the
    // amounts given (stored values: returns negative), nothing balanced.
    void saveDoc(const QString& kind, const QString& number, const QString& date, const QList<docs::Line>& lines,
                 docs::Head h, double due, double paid)
    {
        const DocKindDef& k = dockinds::byKey(kind);
        for (const docs::Line& l : lines)
            ASSERT_EQ(docs::addDraftLine(k, number, date, l).number, number);
        h.date = date;
        h.handler = QStringLiteral("100001");
        h.due = due * k.ledgerSign;
        h.paid = paid * k.ledgerSign;
        h.logPending = false;
        const docs::Outcome o = docs::savePending(k, number, h);
        ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
        ASSERT_EQ(o.number, number);
    }
    static docs::Line docLine(const Line& l)
    {
        docs::Line d;
        d.goods = l.goods;
        d.price = l.qty ? l.amount / l.qty : 0;
        d.qty = l.qty;
        d.amount = l.amount;
        d.remark = QStringLiteral("");
        return d;
    }

    // A purchase receipt (kind CJ) or return (CT) stored as entered.
    void purchaseDoc(const QString& kind, const QString& number, const QString& date, const QList<Line>& lines,
                     double due, double paid, int settle = 1, const QString& wh = "100001",
                     const QString& supplier = "100001")
    {
        QList<docs::Line> entered;
        for (const Line& l : lines)
            entered << docLine(l);
        docs::Head h;
        h.party = supplier;
        h.warehouse = wh;
        h.note = QStringLiteral("备注");
        h.settlement = settle;
        saveDoc(kind, number, date, entered, h, due, paid);
    }

    // A sale (XS) or customer return (XT); unit cost 'cost' on every line.
    void saleDoc(const QString& kind, const QString& number, const QString& date, const QList<Line>& lines,
                 double due, double paid, double cost = 0, int settle = 1, const QString& wh = "100001")
    {
        const bool ret = kind == "XT";
        QList<docs::Line> entered;
        for (const Line& l : lines) {
            docs::Line d = docLine(l);
            if (ret)
                d.extra = {{"th_cbj", cost}, {"th_zcb", cost * l.qty}};
            else
                d.extra = {{"ls_cbj", cost}, {"ls_zcb", cost * l.qty}, {"ls_dzl", 1},
                           {"t_zp", l.gift.isEmpty() ? QStringLiteral("") : l.gift}};
            entered << d;
        }
        docs::Head h;
        h.party = QStringLiteral("100001");
        h.warehouse = wh;
        h.note = QStringLiteral("");
        h.settlement = settle;
        saveDoc(kind, number, date, entered, h, due, paid);
    }

    // Receipts and sales approved on both sides of the year's end, for a
    // period closing at 2025-12-31 to fold: CJ1 and XS1 before it, CJ2 (in
    // 100002) and XS2 after.
    void tradeAroundTheYearEnd()
    {
        purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}, {"G002", 6, 66}}, 166, 0);
        purchaseDoc("CJ", "CJ2", "2026-01-12", {{"G001", 4, 48}}, 48, 0, 1, "100002");
        ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
        ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
        saleDoc("XS", "XS1", "2025-12-05", {{"G001", 3, 45}}, 45, 0, 10);
        saleDoc("XS", "XS2", "2026-01-15", {{"G002", 1, 15}}, 15, 0, 11);
        ASSERT_TRUE(approveSale("XS1"));
        ASSERT_TRUE(approveSale("XS2"));
    }

    // Stock to work on: G001 10 at 10 and G002 6 at 11 in 100001, G001 8 at
    // 12 in 100002 (the 1st), and a sale of G001 3 and G002 1 from 100001
    // on the 20th.
    void stockWithLaterSale()
    {
        purchaseDoc("CJ", "CJ1", "2026-03-01", {{"G001", 10, 100}, {"G002", 6, 66}}, 166, 0);
        ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
        purchaseDoc("CJ", "CJ2", "2026-03-01", {{"G001", 8, 96}}, 96, 0, 1, "100002");
        ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
        saleDoc("XS", "XS9", "2026-03-20", {{"G001", 3, 45}, {"G002", 1, 15}}, 60, 0, 10);
        ASSERT_TRUE(approveSale("XS9"));
        // Un-approving a production kind re-averages its goods from the
        // stock now held; start from that figure.
        for (const char* g : {"G001", "G002"})
            ledger::refreshGoodsAverage(QLatin1String(g), 0);
    }

    // The rows of a statement, each as its values joined by '|'.
    static QStringList rows(const QString& sql)
    {
        QStringList out;
        for (const auto& row : accountDb().query(sql).rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << db::valueText(v);
            out << cells.join('|');
        }
        return out;
    }

    // Every table a posting touches, as text, for before/after comparisons.
    static QString snapshot()
    {
        QString out;
        for (const char* sql : {
                 "select g_sn,ck_sn,kc_sl,kc_xssl from jxc_kcsp order by g_sn,ck_sn",
                 "select g_sn,g_kc,g_pjjj,g_cgpl,g_xspl from jxc_goods order by g_sn",
                 "select gl_flag,gl_djh,g_sn,ck_sn,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje from jxc_goodslist order by gl_kdrq,id",
                 "select gl_djh,k_ghskh,k_yfje,k_sfje,k_ljje from jxc_ysyfk order by k_rq,id",
                 "select ghs_sn,ghs_lwje from jxc_ghsxx order by ghs_sn",
                 "select kh_sn,kh_lwje from jxc_khxx order by kh_sn"}) {
            for (const QString& row : rows(QString::fromUtf8(sql)))
                out += row + '\n';
            out += "--\n";
        }
        return out;
    }

    // The books agree with themselves: stock rows with the ledger's running
    // stock, goods totals with the stock rows, party balances with their
    // chains, and no approved head without postings.
    static void expectConsistent()
    {
        const db::Result stock = accountDb().query("select g_sn,ck_sn,kc_sl from jxc_kcsp");
        for (const auto& r : stock.rows) {
            const QString g = r[0].toString(), ck = r[1].toString();
            const double last = getScalar(QStringLiteral("select top 1 gl_kc from jxc_goodslist where g_sn='%1' and ck_sn='%2' "
                                                         "order by gl_kdrq desc,id desc").arg(g, ck)).toDouble();
            const double sum = getScalar(QStringLiteral("select sum(iif(gl_flag in ('xs','xt','ly','lt'),-gl_sl,gl_sl)) "
                                                        "from jxc_goodslist where g_sn='%1' and ck_sn='%2'").arg(g, ck)).toDouble();
            EXPECT_NEAR(r[2].toDouble(), last, 1e-9) << g.toStdString() << "@" << ck.toStdString();
            EXPECT_NEAR(r[2].toDouble(), sum, 1e-9) << g.toStdString() << "@" << ck.toStdString();
        }
        const db::Result goods = accountDb().query("select g_sn,g_kc from jxc_goods where g_sn<>'00000000'");
        for (const auto& r : goods.rows)
            EXPECT_NEAR(r[1].toDouble(),
                        getScalar("select sum(kc_sl) from jxc_kcsp where g_sn='" + r[0].toString() + "'").toDouble(), 1e-9);
        for (const auto& [table, code, bal, type] :
             {std::tuple{"jxc_ghsxx", "ghs_sn", "ghs_lwje", "ghs"}, std::tuple{"jxc_khxx", "kh_sn", "kh_lwje", "kh"}}) {
            const db::Result parties = accountDb().query(QStringLiteral("select %1,%2 from %3").arg(code, bal, table));
            for (const auto& p : parties.rows) {
                const db::Result chain = accountDb().query(
                    QStringLiteral("select k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_type='%1' and k_ghskh='%2' "
                                   "order by k_rq,id").arg(type, p[0].toString()));
                double b = 0;
                for (const auto& row : chain.rows) {
                    b += row[0].toDouble() + row[1].toDouble() - row[2].toDouble();
                    EXPECT_NEAR(row[3].toDouble(), b, 1e-9);
                }
                if (!chain.rows.isEmpty()) {
                    EXPECT_NEAR(p[1].toDouble(), b, 1e-9);
                }
            }
        }
        EXPECT_EQ(getScalar("select count(*) from jxc_jhd a where j_status=1 and not exists "
                            "(select 1 from jxc_goodslist b where b.gl_djh=a.gl_djh)"), "0");
        EXPECT_EQ(getScalar("select count(*) from jxc_goodslist b where gl_djh<>'' and not exists "
                            "(select 1 from jxc_jhd a where a.gl_djh=b.gl_djh and j_status=1) and not exists "
                            "(select 1 from jxc_lsxsd a where a.gl_djh=b.gl_djh and ls_status=1) and not exists "
                            "(select 1 from jxc_thd a where a.gl_djh=b.gl_djh and th_status=1) and not exists "
                            "(select 1 from jxc_xsthd a where a.gl_djh=b.gl_djh and th_status=1) and gl_flag in ('cj','ct','xs','xt')"),
                  "0");
    }
    // A pending document of the kind, head and lines as its window saves
    // them: warehouse 100001 (a transfer sends from it to 100002), handler
    // and department 100001.
    static void storeDoc(const QString& key, const QString& number, const QList<DocLine>& lines,
                         const QString& date = "2026-03-10")
    {
        const DocKindDef& k = dockinds::byKey(key);
        QStringList cols{"gl_djh", k.headDate, k.headStatus, k.headWarehouse, "u_sn", "a_name", k.headNote};
        QStringList vals{"'" + number + "'", "'" + date + "'", "0", "'100001'", "'100001'", "'admin'", "'备注'"};
        if (!k.headSecondWarehouse.isEmpty()) {
            cols << k.headSecondWarehouse;
            vals << "'100002'";
        }
        if (k.party == PartyType::Department) {
            cols << k.headParty;
            vals << "'100001'";
        }
        if (!k.headKindColumn.isEmpty()) {
            cols << k.headKindColumn;
            vals << QString::number(k.headKindValue);
        }
        exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(k.headTable, cols.join(','), vals.join(',')));
        for (const DocLine& l : lines) {
            QStringList lc{"gl_djh", "g_sn", k.linePrice, k.lineQty, k.lineAmount, "a_name"};
            QStringList lv{"'" + number + "'", "'" + QLatin1String(l.goods) + "'", sqlnum::sql(l.price),
                           sqlnum::sql(l.qty), sqlnum::sql(l.qty * l.price), "'admin'"};
            if (!k.lineKindColumn.isEmpty()) {
                lc << k.lineKindColumn;
                lv << QString::number(k.lineKindValue);
            }
            if (!k.lineBookQty.isEmpty()) {
                lc << k.lineBookQty;
                lv << sqlnum::sql(l.book);
            }
            if (!l.link.isEmpty()) {
                lc << k.lineLink;
                lv << l.link;
            }
            exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(k.lineTable, lc.join(','), lv.join(',')));
        }
    }

};
