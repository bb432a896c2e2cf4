// The summary views of the receipt, sale and return windows sum each goods
// through its lines' index; they must list what the period's grouped join
// listed, and their footers add up what they list. Their documents lists
// read their last documents from the end.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/docframe.h"
#include "coreui/querypage.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "shell/params.h"
#include "platform/db/dataset.h"
#include "support/accountfixture.h"
#include "support/clerkkeys.h"
#include "support/pagereads.h"
#include "support/querycase.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <sqlite3.h>

namespace {

// Writes the same seven documents as purchase returns, customer returns, receipts and sales, so
// one table of expected rows serves each window. The dates lie on and just outside the edges of
// 2026-03-01 to 2026-03-10, one document is not approved, and parties and warehouses vary, so a
// condition left out of a statement changes the rows or the sums.
class ReturnSummaries : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        registerPurchasingForms();
        registerSalesForms();
        // goods whose codes run against their order of entry
        const char* goods[][3] = {{"G30", "扳手", "把"}, {"G10", "螺丝刀", "把"}, {"G20", "手套", "双"},
                                  {"G40", "钳子", "把"}, {"G50", "胶带", "卷"}};
        // The grouped statements order by a.id, the order of entry, so G30 comes before G10. A
        // summary sorted by code would list G10 first and fail the comparison of rows.
        for (const auto& g : goods)
            exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,g_kc,gg_name,color_name,g_sccs,g_bz) "
                                "values ('%1','%2','%3',5,'标准','','厂','')")
                     .arg(QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2])));
        // A second warehouse for the restricted cases: T03 and T05 lie in it, so their lines must
        // drop out when the operator sees the main warehouse only.
        exec("insert into jxc_ckxx (ck_sn,ck_name,ck_asn,ck_default,ck_pos) values ('100002','分仓库','',0,0)");
        // Supplier and customer share the number 100002 and a name beginning with 东方. One party
        // value in the documents below therefore fits both sides, and one keyword finds the party
        // in either window.
        exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_forbid,ghs_default,ghs_lwje) values "
             "('100002','东方五金','DFWJ',0,0,0)");
        exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kh_default,kh_lwje) values "
             "('100002','东方商场','DFSC',0,0,0)");
        exec("update jxc_user set u_jy=0,u_cg=-1,u_xs=-1");
        loadSystemParameters();
        // Set after the system parameters are loaded, so these values stand whatever the loading
        // put there.
        amountDecimals = 2;
        showCostRight = showPriceRight = true;

        // returns: number, party, warehouse, date, approved, lines (goods, quantity, amount)
        struct Line {
            const char* goods;
            double qty, amount;
        };
        struct Doc {
            const char *number, *party, *warehouse, *date;
            int status;
            QList<Line> lines;
        } docs[] = {
            {"T01", "100001", "100001", "2026-02-28", 1, {{"G10", 1, 10}, {"G30", 2, 40}}},   // the day before
            {"T02", "100001", "100001", "2026-03-01", 1, {{"G10", 2, 20}, {"G20", 3, 6}}},    // the first day
            {"T03", "100002", "100002", "2026-03-05", 1, {{"G30", 1, 20}, {"G10", 4, 40}, {"G10", 1, 10}}},
            {"T04", "100002", "100001", "2026-03-10", 1, {{"G40", 5, 50}}},                     // the last day
            {"T05", "100001", "100002", "2026-03-10 18:30:00", 1, {{"G20", 1, 2}}},             // its evening
            {"T06", "100001", "100001", "2026-03-11", 1, {{"G50", 1, 9}}},                      // the day after
            {"T07", "100002", "100001", "2026-03-05", 0, {{"G50", 7, 63}}},                     // not approved
        };
        // the same documents as returns, receipts and sales
        struct Kind {
            // The table and column names in which the kinds differ; the loop below puts them into
            // one insert statement for the heads and one for the lines.
            const char *prefix, *head, *line, *party, *date, *status, *qty, *amount;
        } kinds[] = {{"CT", "jxc_thd", "jxc_thsp", "ghs_sn", "th_thrq", "th_status", "th_sl", "th_zje"},
                     {"XT", "jxc_xsthd", "jxc_xsthsp", "kh_sn", "th_xsrq", "th_status", "th_sl", "th_zje"},
                     {"CJ", "jxc_jhd", "jxc_jhsp", "ghs_sn", "j_jhrq", "j_status", "jh_sl", "jh_zje"},
                     {"XS", "jxc_lsxsd", "jxc_lsxssp", "kh_sn", "ls_xsrq", "ls_status", "ls_sl", "ls_zje"}};
        for (const Doc& d : docs)
            for (const Kind& k : kinds) {
                // The prefix keeps the numbers of the kinds apart: T01 becomes CTT01 as a purchase
                // return and XST01 as a sale.
                const QString number = QString::fromLatin1(k.prefix) + QString::fromUtf8(d.number);
                // The first arg call fills %1 to %8 in a single pass: four names, then four
                // values. The status is a number and takes the remaining %9 in a call of its own.
                exec(QStringLiteral("insert into %1 (gl_djh,%2,ck_sn,%3,%4,u_sn,a_name) values "
                                    "('%5','%6','%7','%8',%9,'100001','admin')")
                         .arg(QString::fromLatin1(k.head), QString::fromLatin1(k.party), QString::fromLatin1(k.date),
                              QString::fromLatin1(k.status), number, QString::fromUtf8(d.party),
                              QString::fromUtf8(d.warehouse), QString::fromUtf8(d.date))
                         .arg(d.status));
                // T03 holds G10 on two lines, 4 and 1 pieces, so a summary has to add up lines
                // within a document as well as across documents.
                for (const Line& l : d.lines)
                    exec(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,%3,a_name) values ('%4','%5',%6,%7,'admin')")
                             .arg(QString::fromLatin1(k.line), QString::fromLatin1(k.qty), QString::fromLatin1(k.amount),
                                  number, QString::fromUtf8(l.goods))
                             .arg(l.qty)
                             .arg(l.amount));
            }
    }
    void TearDown() override
    {
        // Forms keeps the windows it made, so they are dropped here, before the base fixture ends
        // the account their lists read.
        Forms::clear();
        AccountFixture::TearDown();
    }
    static void exec(const QString& sql) { accountDb().exec(sql); }
};

// The statements the two summaries had: the period's lines grouped per goods,
// then joined to the goods.
const char* const kGroupedPurchaseReturns =
    "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
    "(select c.g_sn,sum(c.th_sl) as sl,sum(c.th_zje) as zje from jxc_thsp c,jxc_thd d,jxc_ghsxx e,jxc_ckxx f where "
    "c.gl_djh=d.gl_djh and d.ghs_sn=e.ghs_sn and d.th_status=1 and d.ck_sn=f.ck_sn {bind:f}and d.th_thrq>=:d1 and "
    "d.th_thrq<=:d2 and (d.gl_djh like :k or e.ghs_name like :k or e.ghs_jm like :k) group by c.g_sn) b where "
    "a.g_sn=b.g_sn order by a.id";
// The keyword :s is matched against the customer's name, ghost-free short code and number, while
// the purchase statement matches its :k against the document number and the supplier's name and
// short code. The test therefore binds the pattern under a different name for each.
const char* const kGroupedCustomerReturns =
    "select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje from jxc_goods a,"
    "(select g_sn,sum(d.th_sl) as sl,sum(d.th_zje) as zje from jxc_xsthsp d,jxc_xsthd f,jxc_khxx e,jxc_ckxx g "
    "where f.kh_sn=e.kh_sn and d.gl_djh=f.gl_djh and f.th_status=1 and f.ck_sn=g.ck_sn {bind:g} and "
    "f.th_xsrq>=:d1 and f.th_xsrq<=:d2 and (e.kh_name like :s or e.kh_jm like :s or e.kh_sn like :s) "
    "group by d.g_sn) b where a.g_sn=b.g_sn order by a.id";

// The rows of a result as texts, the columns the grouped statement has.
QStringList rowsOf(db::Dataset& q, const QStringList& fields)
{
    QStringList out;
    // Cells are looked up by field name, so two results with their columns in different orders can
    // be compared. The order of the rows is kept and counts in the comparison.
    q.forEachRow([&](const QVector<QVariant>& row) {
        QStringList cells;
        for (const QString& f : fields)
            cells << row.value(q.fieldIndex(f)).toString();
        out << cells.join(u'|');
        // True asks for the next row; the walk has to reach the last one for the texts to stand
        // for the whole result.
        return true;
    });
    return out;
}

TEST_F(ReturnSummaries, EachGoodsSummedAsTheGroupedJoinSummedIt)
{
    struct Window {
        const char* cls;
        const char* grouped;
        const char* alias;   // the warehouse of the grouped statement's binding
    } windows[] = {{"TF_Cgth", kGroupedPurchaseReturns, "f"}, {"TF_Xsth", kGroupedCustomerReturns, "g"}};
    // In the first case T02 to T05 count: G10 has 2+4+1=7 pieces, G20 3+1=4, G30 1 and G40 5,
    // which makes four rows. With the keyword 东方 only T03 and T04 remain, and G20 drops out.
    // Restricted to the main warehouse, T02 and T04 remain, leaving G10, G20 and G40.
    struct Case {
        const char *from, *to, *key;
        bool restricted;   // the operator sees the main warehouse only
        // The counts are stated besides the comparison with the grouped statement, so two results
        // that agree only because both are empty do not pass.
        int purchaseRows, customerRows;
    } cases[] = {
        {"2026-03-01", "2026-03-10", "", false, 4, 4},   // the evening return counts as the day's sale
        {"2026-03-05", "2026-03-05", "", false, 2, 2},
        {"2026-03-01", "2026-03-10", "东方", false, 3, 3},
        {"2026-03-01", "2026-03-10", "", true, 3, 3},
        {"2026-02-01", "2026-03-31", "", true, 5, 5},
        {"2026-04-01", "2026-04-30", "", false, 0, 0},
    };
    for (const Window& w : windows) {
        auto* f = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(w.cls)));
        f->FormActivate();
        // Tab 2 holds the query page and has to be chosen before currentQueryPage is asked. On
        // that page view 0 is the documents list and view 1 the summary per goods.
        f->cxPage->setCurrentIndex(2);
        DocQueryPage* page = f->currentQueryPage();
        const DocKind::QueryView& view = page->page().views[1];
        const bool purchase = qstrcmp(w.cls, "TF_Cgth") == 0;
        for (const Case& c : cases) {
            const QueryCase asked{c.from, c.to, c.key, c.restricted};
            SCOPED_TRACE(describe(w.cls, asked));
            askQuery(f, page, 1, asked);

            QString grouped = QString::fromLatin1(w.grouped);
            // Fills in the warehouse condition, or removes its marker when the operator is not
            // restricted. In '%%2%' only %2 is replaced, which leaves the operator's number
            // between two wildcards. The trailing space matters: the purchase statement goes on
            // with "and" directly after the marker.
            grouped.replace(QStringLiteral("{bind:%1}").arg(QLatin1String(w.alias)),
                            c.restricted ? QStringLiteral(" and %1.ck_asn like '%%2%' ").arg(QLatin1String(w.alias), curAdminSn)
                                         : QString());
            db::Dataset old(&accountDb());
            old.setSql(grouped);
            // An empty key gives "%%", which matches any text, so the party condition then holds
            // nothing back.
            const QString pattern = QStringLiteral("%") + QString::fromUtf8(c.key) + QStringLiteral("%");
            // The upper bound follows the view's own dayEnd. With the time added, 2026-03-10
            // reaches to 23:59:59 and takes in T05 at 18:30; without it G20 would come to 3
            // instead of 4.
            old.params() = db::Params::of({{"d1", QString::fromLatin1(c.from)},
                                           {"d2", QString::fromLatin1(c.to) + (view.dayEnd ? " 23:59:59" : "")},
                                           {purchase ? "k" : "s", pattern}});
            old.open();
            const QStringList fields = {"g_sn", "g_name", "dw_name", "g_kc", "gg_name", "color_name",
                                        "g_sccs", "g_bz", "sl", "zje"};
            const QStringList shown = rowsOf(*view.list, fields);
            EXPECT_EQ(shown, rowsOf(old, fields));
            EXPECT_EQ(shown.size(), purchase ? c.purchaseRows : c.customerRows);
            // The view's own total is held against the grouped one; for the first case both should
            // be 7+4+1+5=17.
            EXPECT_DOUBLE_EQ(view.list->sum("sl"), old.sum("sl"));
        }
        f->close();
    }
    endQueries();
}

// Pages shorter than the list: the footer's count and sums, added up in one
// pass over the period's lines, equal the goods rows the list shows.
TEST_F(ReturnSummaries, FootersAddUpWhatTheSummaryLists)
{
    const int savedPage = db::Dataset::defaultPageSize();
    // Set before the windows open their lists, so that a list holds fewer rows than its footer has
    // to cover.
    db::Dataset::setDefaultPageSize(1);
    const QueryCase cases[] = {
        {"2026-03-01", "2026-03-10", "", false}, {"2026-03-05", "2026-03-05", "", false},
        {"2026-03-01", "2026-03-10", "东方", false}, {"2026-02-01", "2026-03-31", "", true},
        {"2026-04-01", "2026-04-30", "", false},
    };
    for (const char* cls : {"TF_Cgth", "TF_Xsth", "TF_Cgjh", "TF_Spxs"}) {
        auto* f = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(cls)));
        f->FormActivate();
        f->cxPage->setCurrentIndex(2);
        DocQueryPage* page = f->currentQueryPage();
        db::Dataset& list = *page->page().views[1].list;
        for (const QueryCase& c : cases) {
            SCOPED_TRACE(describe(cls, c));
            askQuery(f, page, 1, c);
            // The stock g_kc belongs to the goods and must count once for each row. The first
            // period has seven lines over four goods with 5 in stock each, so the footer shows 20;
            // added up per line it would be 35.
            expectFooterEqualsRows(list, {"sl", "zje", "g_kc"});
        }
        f->close();
    }
    endQueries();
    // The page size is a setting shared by all datasets, so it is put back for the tests that
    // follow.
    db::Dataset::setDefaultPageSize(savedPage);
}

// Ctrl+End on the documents list of a query page reads the last documents
// from the end, not every document before them, and the documents before
// the last come after them in the list's order.
TEST_F(ReturnSummaries, CtrlEndOnTheDocumentsListReadsTheLastDocumentsFromTheEnd)
{
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    const struct {
        const char* cls;
        const char* heads;   // the list's own statements read them
    } windows[] = {{"TF_Xsth", "from jxc_xsthd a"}, {"TF_Cgjh", "from jxc_jhd a"}, {"TF_Spxs", "from jxc_lsxsd a"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.cls);
        auto* f = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(w.cls)));
        f->FormActivate();
        f->show();
        f->cxPage->setCurrentIndex(2);
        DocQueryPage* page = f->currentQueryPage();
        askQuery(f, page, 0, {"2026-02-01", "2026-03-31", "", false});
        db::Dataset& list = *page->page().views[0].list;
        // With one row to a page there must be rows still to fetch, or Ctrl+End would have nothing
        // to read and the test would show nothing.
        ASSERT_TRUE(list.canFetchMore());
        const QStringList listed = rowsOf(list, {"djh", "rq"});
        // All seven documents lie within the period; T07 is not approved and is not listed.
        ASSERT_EQ(listed.size(), 6);
        DataGrid* g = page->queryGrids.value(0);
        g->view()->setFocus();
        pagereads::OffsetsOf reads{QString::fromLatin1(w.heads)};
        // From here the trace callback sees each statement started on the account's connection and
        // records into reads, so the listing above is not counted.
        sqlite3_trace_v2(accountDb().handle(), SQLITE_TRACE_STMT, pagereads::largestOffsetOf, &reads);
        QTest::keyClick(g->view(), Qt::Key_End, Qt::ControlModifier);
        // The rows may arrive after the key press has returned, so the test waits for the cursor.
        // Record numbers count from 1, which makes the last one equal to the size of the list.
        clerk::waitUntil([&] { return list.recNo() == listed.size(); });
        EXPECT_EQ(list.recNo(), listed.size());
        // Walks up from the last document, comparing before each step, so a gap, a repeat or a
        // wrong order among the rows fetched from the end shows at its index.
        for (int i = listed.size() - 1; i >= 0; --i) {
            EXPECT_EQ(list.fieldByName("djh").asString() + '|' + list.fieldByName("rq").asString(), listed[i]) << i;
            list.prior();
        }
        // The callback holds a pointer to reads, which ends with this pass of the loop, so it is
        // taken off the connection first.
        sqlite3_trace_v2(accountDb().handle(), 0, nullptr, nullptr);
        EXPECT_EQ(reads.largest, 0) << "no page is counted off from the start";
        f->close();
    }
    endQueries();
    db::Dataset::setDefaultPageSize(savedPage);
}

// A closed document window gives its query pages' rows back (every window
// is kept for the program's life); shown again on a query page, it lists
// them anew, and opened again its query page lists them when chosen.
TEST_F(ReturnSummaries, AClosedWindowGivesItsQueryRowsBack)
{
    auto* f = static_cast<TF_DocFrame*>(Forms::byClassName(QStringLiteral("TF_Cgth")));
    f->FormActivate();
    f->show();
    f->cxPage->setCurrentIndex(2);
    DocQueryPage* page = f->currentQueryPage();
    const DocKind::QueryView& view = page->page().views[1];
    const QStringList fields = {"g_sn", "sl", "zje"};
    askQuery(f, page, 1, {"2026-03-01", "2026-03-10", "", false});
    const QStringList listed = rowsOf(*view.list, fields);
    // The same four goods as in the first case of the grouped comparison; a list that was empty
    // from the start would make the checks after closing meaningless.
    ASSERT_EQ(listed.size(), 4);

    f->close();
    // Goes through the detail lists too, and through views that were not asked. A view may have no
    // detail, hence the null check.
    for (const DocKind::QueryView& v : page->page().views)
        for (db::Dataset* d : {v.list, v.detail})
            if (d) {
                EXPECT_FALSE(d->active()) << v.caption.toStdString();
                EXPECT_EQ(d->heldRows(), 0) << v.caption.toStdString();
            }
    // Shown again without FormActivate, the window still stands on its query page and has to fetch
    // the rows by itself; the test starts no search here.
    f->show();
    EXPECT_EQ(rowsOf(*view.list, fields), listed);
    f->close();

    // The other way back: the window is opened anew, and the page, the view and the search are
    // chosen again as an operator would. Only the presence of rows is checked here, as the test
    // does not set the period again.
    f->FormActivate();
    f->show();
    f->cxPage->setCurrentIndex(2);
    page->selectView(1);
    page->search();
    EXPECT_FALSE(rowsOf(*view.list, fields).isEmpty());
    f->close();
    endQueries();
}

}  // namespace
