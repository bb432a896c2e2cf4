// The goods summaries of the receipt, purchase return, sale and customer
// return windows read a period's whole months from the kept figures
// (jxc_goodsmonth); after postings, back-dated documents, un-approvals, two
// workstations writing, rows changed by hand, a period closing and a book
// that gets the figures on opening, what they list and their footers equal
// the approved lines summed directly, for months, a year, all time and
// periods that start or end inside a month. The lines views' footers, read
// from the ledger's kept per-document figures, equal the rows they list.
#include "core/kept/keptfigures.h"
#include "core/kept/docfigures.h"
#include "core/engine_support.h"
#include "core/kept/goodsmonths.h"
#include "core/ledgertools.h"
#include "core/periodclose.h"
#include "core/schema.h"
#include "coreui/docframe.h"
#include "coreui/querypage.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "shell/params.h"
#include "support/querycase.h"
#include "support/workstation.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMap>
#include <QTabWidget>

namespace {

struct Kind {
    const char *key, *window, *head, *lines, *date, *status, *qty, *amount;
};
const Kind kKinds[] = {
    {"CJ", "TF_Cgjh", "jxc_jhd", "jxc_jhsp", "j_jhrq", "j_status", "jh_sl", "jh_zje"},
    {"CT", "TF_Cgth", "jxc_thd", "jxc_thsp", "th_thrq", "th_status", "th_sl", "th_zje"},
    {"XS", "TF_Spxs", "jxc_lsxsd", "jxc_lsxssp", "ls_xsrq", "ls_status", "ls_sl", "ls_zje"},
    {"XT", "TF_Xsth", "jxc_xsthd", "jxc_xsthsp", "th_xsrq", "th_status", "th_sl", "th_zje"},
};

using Sums = QMap<QString, std::pair<double, double>>;

class GoodsMonths : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        registerPurchasingForms();
        registerSalesForms();
        exec("update jxc_user set u_jy=0,u_cg=-1,u_xs=-1");
        loadSystemParameters();
        amountDecimals = 2;
        showCostRight = showPriceRight = true;
    }
    void TearDown() override
    {
        Forms::clear();
        EngineFixture::TearDown();
    }

    // The approved lines of the period summed per goods, as they stand.
    static Sums direct(const Kind& k, const QString& from, const QString& to)
    {
        Sums out;
        for (const auto& r : accountDb()
                                 .query(QStringLiteral("select l.g_sn,l.%1,l.%2 from %3 l,%4 h where l.gl_djh=h.gl_djh "
                                                       "and h.%5=1 and h.%6>=:d1 and h.%6<=:d2 and l.g_sn in (select "
                                                       "g_sn from jxc_goods)")
                                            .arg(QLatin1String(k.qty), QLatin1String(k.amount), QLatin1String(k.lines),
                                                 QLatin1String(k.head), QLatin1String(k.status), QLatin1String(k.date)),
                                        db::Params::of({{"d1", from}, {"d2", to}}))
                                 .rows) {
            auto& s = out[r[0].toString().toUpper()];
            s.first += r[1].toDouble();
            s.second += r[2].toDouble();
        }
        return out;
    }

    // Every window's summary and footer for every period of the table.
    static void expectSummariesMatchTheLines(const char* after)
    {
        SCOPED_TRACE(after);
        const std::pair<const char*, const char*> periods[] = {
            {"2026-01-01", "2026-01-31"},   // a whole month
            {"2025-01-01", "2025-12-31"},   // a year
            {"2000-01-01", "9999-12-31"},   // all time
            {"2025-12-15", "2026-02-14"},   // from and to inside months
            {"2026-01-03", "2026-01-20"},   // inside one month
            {"2025-12-31", "2025-12-31"},   // the last day of a month
            {"2025-11-01", "2026-01-31"},   // whole months only
        };
        for (const Kind& k : kKinds) {
            auto* f = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(k.window)));
            f->FormActivate();
            f->cxPage->setCurrentIndex(2);
            DocQueryPage* page = f->currentQueryPage();
            const DocKind::QueryView& view = page->page().views[1];
            for (const auto& [from, to] : periods) {
                SCOPED_TRACE(std::string(k.key) + " " + from + ".." + to);
                page->tdate1->setDate(QDate::fromString(QString::fromLatin1(from), Qt::ISODate));
                page->tdate2->setDate(QDate::fromString(QString::fromLatin1(to), Qt::ISODate));
                page->tGhsname3->clear();
                f->selectView(1);
                f->searchQuery();
                const Sums want =
                    direct(k, QString::fromLatin1(from), QString::fromLatin1(to) + (view.dayEnd ? " 23:59:59" : ""));
                db::Dataset& list = *view.list;
                Sums have;
                list.forEachRow([&](const QVector<QVariant>& row) {
                    have[row.value(list.fieldIndex("g_sn")).toString().toUpper()] = {
                        row.value(list.fieldIndex("sl")).toDouble(), row.value(list.fieldIndex("zje")).toDouble()};
                    return true;
                });
                EXPECT_EQ(have.keys(), want.keys());
                double qty = 0, amount = 0;
                for (auto it = want.cbegin(); it != want.cend(); ++it) {
                    EXPECT_NEAR(have.value(it.key()).first, it->first, 1e-6) << it.key().toStdString();
                    EXPECT_NEAR(have.value(it.key()).second, it->second, 1e-6) << it.key().toStdString();
                    qty += it->first;
                    amount += it->second;
                }
                // the footer, worked out on its own statement
                EXPECT_EQ(list.recordCount(), want.size());
                EXPECT_NEAR(list.sum("sl"), qty, 1e-6);
                EXPECT_NEAR(list.sum("zje"), amount, 1e-6);
            }
            f->close();
        }
    }

    static QStringList keptRows()
    {
        return rows("select gm_kind,g_sn,gm_month,gm_rows,round(gm_sl,6),round(gm_zje,6) from jxc_goodsmonth order by "
                    "1,2,3");
    }

    // Receipts, a purchase return, sales and a customer return over three
    // months; one of each kind left pending.
    void business()
    {
        purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}, {"G002", 6, 66}}, 166, 0);
        purchaseDoc("CJ", "CJ2", "2025-12-31", {{"G002", 4, 48}, {"G002", 1, 12}}, 60, 0, 1, "100002");
        purchaseDoc("CJ", "CJ3", "2026-01-10", {{"G001", 5, 60}, {"G003", 9, 90}}, 150, 0);
        for (const char* n : {"CJ1", "CJ2", "CJ3"})
            ASSERT_TRUE(approvePurchaseReceipt(n));
        purchaseDoc("CT", "CT1", "2026-01-20", {{"G001", 1, 10}}, 10, 0);
        ASSERT_TRUE(approvePurchaseReturn("CT1"));
        saleDoc("XS", "XS1", "2025-12-15", {{"G001", 3, 45}, {"G002", 1, 15}}, 60, 0, 10);
        saleDoc("XS", "XS2", "2026-01-03", {{"G001", 2, 30}}, 30, 0, 12, 1, "100002");
        saleDoc("XS", "XS3", "2026-02-14", {{"G003", 4, 60}}, 60, 0, 10);
        for (const char* n : {"XS1", "XS2", "XS3"})
            ASSERT_TRUE(approveSale(n));
        saleDoc("XT", "XT1", "2026-01-31", {{"G001", 1, 15}}, 15, 0, 10);
        ASSERT_TRUE(approveCustomerReturn("XT1"));
        purchaseDoc("CJ", "CJ9", "2026-01-15", {{"G003", 50, 500}}, 500, 0);
        purchaseDoc("CT", "CT9", "2026-01-15", {{"G003", 1, 10}}, 10, 0);
        saleDoc("XS", "XS9", "2026-01-15", {{"G003", 1, 15}}, 15, 0, 10);
        saleDoc("XT", "XT9", "2026-01-15", {{"G003", 1, 15}}, 15, 0, 10);
    }
};

TEST_F(GoodsMonths, SummariesEqualTheLinesThroughEveryKindOfWrite)
{
    ASSERT_TRUE(goodsmonths::kept());
    business();
    expectSummariesMatchTheLines("postings");

    // a receipt dated into a month already summed
    purchaseDoc("CJ", "CJ4", "2025-12-01", {{"G003", 3, 33}}, 33, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ4"));
    expectSummariesMatchTheLines("back-dated receipt");

    ASSERT_TRUE(docs::unapprove(dockinds::byKey("XS"), "XS1", [](const QString&) { return true; }).ok());
    expectSummariesMatchTheLines("sale un-approved");

    // while this workstation's operator is asked, another approves the
    // pending sale of the same goods
    Workstation other;
    const docs::Outcome o = docs::unapprove(dockinds::byKey("CT"), "CT1", [&](const QString&) {
        EXPECT_TRUE(other.run([] { return approveSale("XS9"); }));
        return true;
    });
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    expectSummariesMatchTheLines("two workstations");

    ledgertools::recalcLedger("2025-01-01", "-1");
    expectSummariesMatchTheLines("recalculated");

    // rows changed by hand: a line's figures, a line added to and one taken
    // from approved documents, a document moved to another month, one
    // numbered again with its lines, one approved and one deleted by hand
    exec("update jxc_jhsp set jh_sl=7,jh_zje=77 where gl_djh='CJ1' and g_sn='G001'");
    exec("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje) values ('XS2','G002',2,24)");
    exec("update jxc_xsthd set th_xsrq='2025-12-20' where gl_djh='XT1'");
    exec("update jxc_jhd set gl_djh='CJ2B' where gl_djh='CJ2'");
    exec("update jxc_jhsp set gl_djh='CJ2B' where gl_djh='CJ2'");
    exec("delete from jxc_jhsp where gl_djh='CJ2B' and jh_sl=1");
    exec("update jxc_xsthd set th_status=1 where gl_djh='XT9'");
    exec("delete from jxc_lsxsd where gl_djh='XS3'");
    expectSummariesMatchTheLines("rows changed by hand");

    // a book that gets the figures on opening gets what the writers kept
    const QStringList kept = keptRows();
    ASSERT_FALSE(kept.isEmpty());
    keptfigures::pause({QStringLiteral("jxc_goodsmonth")});
    ASSERT_FALSE(goodsmonths::kept());
    // figures no longer kept are not read: the lines answer
    exec("update jxc_lsxssp set ls_sl=5 where gl_djh='XS2' and g_sn='G001'");
    expectSummariesMatchTheLines("figures no longer kept");
    exec("update jxc_lsxssp set ls_sl=2 where gl_djh='XS2' and g_sn='G001'");
    upgradeDatabase();
    ASSERT_TRUE(goodsmonths::kept());
    EXPECT_EQ(keptRows(), kept);
    expectSummariesMatchTheLines("figures made on opening");
}

// The period closing deletes the closed documents; the figures are made
// again from those that stay and kept on from the next posting.
TEST_F(GoodsMonths, PeriodClosingMakesTheFiguresAgain)
{
    business();
    settlePeriod("2025-12-31");
    EXPECT_TRUE(goodsmonths::kept());
    expectSummariesMatchTheLines("closed");
    saleDoc("XS", "XS5", "2026-01-20", {{"G001", 1, 15}}, 15, 0, 10);
    ASSERT_TRUE(approveSale("XS5"));
    expectSummariesMatchTheLines("posted after closing");
}

// The lines views of the receipts, purchase returns, sales and customer
// returns: their
// footers add up the kept per-document figures, less the rows of goods the
// sales list no longer finds; on pages shorter than the list they equal
// the rows listed, for every party or one, every warehouse or the
// operator's, after postings, an un-approval and rows changed by hand.
TEST_F(GoodsMonths, LinesFootersEqualTheRowsListed)
{
    ASSERT_TRUE(docfigures::kept());
    business();
    exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kh_default,kh_lwje) values ('100002','东方商场','DFSC',0,0,0)");
    saleDoc("XS", "XS4", "2026-01-04", {{"G002", 2, 30}}, 30, 0, 10, 1, "100002");
    exec("update jxc_lsxsd set kh_sn='100002' where gl_djh='XS4'");
    ASSERT_TRUE(approveSale("XS4"));
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    const auto expectFootersMatch = [](const char* after) {
        SCOPED_TRACE(after);
        const QueryCase cases[] = {{"2000-01-01", "9999-12-31", "", false},
                                   {"2026-01-01", "2026-01-31", "", false},
                                   {"2000-01-01", "9999-12-31", "东方", false},
                                   {"2000-01-01", "9999-12-31", "", true},
                                   // a document's number, and a party's name
                                   // for one warehouse, over a month
                                   {"2026-01-01", "2026-01-31", "CT1", false},
                                   {"2026-01-01", "2026-01-31", "东方", true}};
        for (const char* window : {"TF_Cgjh", "TF_Cgth", "TF_Spxs", "TF_Xsth"}) {
            auto* f = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(window)));
            f->FormActivate();
            f->cxPage->setCurrentIndex(2);
            DocQueryPage* page = f->currentQueryPage();
            const DocKind::QueryView& view = page->page().views[2];
            for (const QueryCase& c : cases) {
                SCOPED_TRACE(describe(window, c));
                askQuery(f, page, 2, c);
                ASSERT_FALSE(view.totalsCount.isEmpty());
                expectFooterEqualsRows(*view.list, view.totalsFields);
            }
            f->close();
        }
        endQueries();
    };
    expectFootersMatch("postings");
    ASSERT_TRUE(docs::unapprove(dockinds::byKey("XS"), "XS1", [](const QString&) { return true; }).ok());
    expectFootersMatch("sale un-approved");
    // rows changed by hand: figures doubled, a row without its warehouse,
    // and a goods taken out of the goods table under its rows
    exec("update jxc_goodslist set gl_sl=gl_sl*2,gl_zje=gl_zje*2 where gl_djh='XS2'");
    exec("update jxc_goodslist set ck_sn=null where gl_djh='CJ3' and g_sn='G003'");
    exec("delete from jxc_goods where g_sn='G003'");
    // return rows without a number: listed by their supplier's name alone,
    // and not at all without one
    exec("insert into jxc_goodslist (gl_flag,gl_kdrq,gl_djh,ck_sn,ghs_sn,ghs_name,g_sn,gl_sl,gl_zje) values "
         "('ct','2026-01-21',null,'100001','100001','东方五金','G001',-2,-20),"
         "('ct','2026-01-22',null,'100001','100001',null,'G001',-3,-30)");
    // a return's kind written in capitals, its supplier's name changed
    exec("update jxc_goodslist set gl_flag='CT',ghs_name='东方五金' where gl_djh='CT1'");
    expectFootersMatch("rows changed by hand");
    db::Dataset::setDefaultPageSize(savedPage);
}

// A period is read as its whole months and its two ends: a month without
// the last day's hours is not whole, and all time ends past any date.
TEST_F(GoodsMonths, PeriodSplitsIntoWholeMonthsAndEnds)
{
    struct Case {
        const char *from, *to;
        bool dayEnd;
        const char *m1, *m2, *e1, *e2;
    } cases[] = {
        {"2026-01-01", "2026-01-31", true, "2026-01", "2026-01", "2026-01-01", "2026-02-01"},
        {"2026-01-01", "2026-01-31", false, "2026-01", "2025-12", "2026-01-01", "2026-01-01"},
        {"2025-12-15", "2026-02-14", true, "2026-01", "2026-01", "2026-01-01", "2026-02-01"},
        {"2026-01-03", "2026-01-20", true, "2026-02", "2025-12", "2026-02-01", "2026-02-01"},
        {"2000-01-01", "9999-12-31", true, "2000-01", "9999-12", "2000-01-01", "9999-99"},
        {"2000-01-01", "9999-12-31", false, "2000-01", "9999-12", "2000-01-01", "9999-99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        const QVariantMap v = goodsmonths::periodValues(QDate::fromString(QString::fromLatin1(c.from), Qt::ISODate),
                                                        QDate::fromString(QString::fromLatin1(c.to), Qt::ISODate),
                                                        c.dayEnd);
        EXPECT_EQ(v.value("m1").toString(), QString::fromLatin1(c.m1));
        EXPECT_EQ(v.value("m2").toString(), QString::fromLatin1(c.m2));
        EXPECT_EQ(v.value("e1").toString(), QString::fromLatin1(c.e1));
        EXPECT_EQ(v.value("e2").toString(), QString::fromLatin1(c.e2));
    }
}

}  // namespace
