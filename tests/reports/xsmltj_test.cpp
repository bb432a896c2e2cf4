// The gross margin statistics on the list frame: lines and the summary per
// goods and customer, printed and exported.
#include "platform/ui/keyedcombo.h"
#include "platform/db/dataset.h"
#include <QLineEdit>
#include <QMap>
#include "reports/fhcb.h"
#include "reports/register_ledger.h"
#include "reports/xsmltj.h"
#include "reportsfixture.h"

namespace {

class GrossMargin : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        registerLedgerReportForms();
        ledger("xs", "XS260305-0001", "2026-03-05", "G001", "100001", "100002", 15, 4);
        ledger("xt", "XT260306-0001", "2026-03-06", "G001", "100001", "100002", 15, -1);
        ledger("xs", "XS260307-0001", "2026-03-07", "G002", "100002", "100002", 30, 2);
        ledger("cj", "CJ260301-0001", "2026-03-01", "G001", "100001", "100002", 5, 10);
        exec("update jxc_goodslist set gl_cbj=5,gl_zcb=gl_sl*5,gl_lr=gl_zje-gl_sl*5 where g_sn='G001' and "
             "gl_flag in ('xs','xt')");
        exec("update jxc_goodslist set gl_cbj=20,gl_zcb=40,gl_lr=20 where g_sn='G002' and gl_flag='xs'");
    }
};

TEST_F(GrossMargin, LinesAndSummaryNetOfReturns)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Xsmltj>("TF_Xsmltj");
    StatPanel* p = w->panel;
    DataGrid* g = p->grid();
    EXPECT_EQ(column(g, "gl_djh"), (QStringList{"XS260307-0001", "XT260306-0001", "XS260305-0001"}));
    EXPECT_EQ(column(g, "xslr"), (QStringList{"20", "-10", "40"}));
    EXPECT_NEAR(column(g, "lrl").value(1).toDouble(), 100.0 * 10 / 15, 1e-9);
    EXPECT_EQ(g->cellText(1, "lrl"), "66.67");   // a return sold at a profit: positive
    reportShot(w, "xsmltj_lines");
    p->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.last().text.contains("XT260306-0001"));
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();

    p->selectView(1);
    p->search();
    g = p->grid();
    EXPECT_EQ(column(g, "g_sn"), (QStringList{"G002", "G001"}));
    EXPECT_EQ(column(g, "zsl"), (QStringList{"2", "3"}));
    EXPECT_EQ(column(g, "zlr"), (QStringList{"20", "30"}));
    EXPECT_EQ(g->cellText(0, "lrl"), "33.33");
    reportShot(w, "xsmltj_summary");
    p->printList();
    ASSERT_EQ(previews.size(), 2);
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty())
        QFile::copy(previews.last().pdf, shots + "/xsmlhzb.pdf");
    const office::Sheet s = exported(p, "xsmltj");
    ASSERT_EQ(s.dataRowCount(), 2);

    // one warehouse
    keyedcombo::selectKey(p->comCk, "100002");
    p->search();
    EXPECT_EQ(column(p->grid(), "g_sn"), (QStringList{"G002"}));
}

// Pages shorter than the lines of the margins and of the shipped cost: the
// footers, which check the rows against the goods gathered once, add up
// what the lines list, however they are narrowed.
TEST_F(GrossMargin, FootersOfTheLinesAddUpWhatTheyList)
{
    ledger("ly", "LY260308-0001", "2026-03-08", "G002", "100001", "100002", 30, 1);
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    const struct {
        const char* cls;
        QStringList fields;
    } windows[] = {{"TF_Xsmltj", {"gl_sl", "glcbj", "gl_zje", "xslr"}}, {"TF_Fhcb", {"gl_sl", "gl_zje", "zje"}}};
    const struct {
        const char *what, *key, *goodsClass, *party;
    } cases[] = {{"all", "", "", ""}, {"a key", "G001", "", ""}, {"a class", "", "001", ""},
                 {"a customer", "", "", "100002"}};
    for (const auto& win : windows) {
        auto* w = open<TF_StatWindow>(win.cls);
        StatPanel* p = w->panel;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(win.cls) + " " + c.what);
            p->tKey->setText(QString::fromLatin1(c.key));
            ASSERT_TRUE(F_DataModule->Q_GClass5.locate("gc_sn", QString::fromLatin1(c.goodsClass)));
            if (*c.party)
                ASSERT_TRUE(p->pickParty(QString::fromLatin1(c.party)));
            p->selectView(0);
            p->search();
            db::Dataset* q = p->result();
            int rows = 0;
            QMap<QString, double> listed;
            q->forEachRow([&](const QVector<QVariant>& row) {
                ++rows;
                for (const QString& f : win.fields)
                    listed[f] += row.value(q->fieldIndex(f)).toDouble();
                return true;
            });
            ASSERT_GT(rows, 1);
            ASSERT_TRUE(q->canFetchMore());
            EXPECT_EQ(q->recordCount(), rows);
            for (const QString& f : win.fields)
                EXPECT_DOUBLE_EQ(q->sum(f), listed[f]) << f.toStdString();
        }
        w->close();
    }
    db::Dataset::setDefaultPageSize(savedPage);
}

}  // namespace
