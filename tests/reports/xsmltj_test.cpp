// The gross margin statistics on the list frame: lines and the summary per
// goods and customer, printed and exported.
#include "platform/ui/keyedcombo.h"
#include "platform/db/dataset.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <sqlite3.h>
#include <QTest>
#include "reports/fhcb.h"
#include "reports/register_ledger.h"
#include "reports/xsmltj.h"
#include "reportsfixture.h"
#include "support/clerkkeys.h"
#include "support/pagereads.h"
#include "support/querycase.h"
#include "core/kept/docfigures.h"
#include "core/kept/keptfigures.h"
#include "core/kept/goodsparties.h"
#include "coreui/liststatements.h"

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
            if (*c.party) {
                ASSERT_TRUE(p->pickParty(QString::fromLatin1(c.party)));
            }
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

// The summaries per goods and party, read goods by goods a row a page, hold
// what the period's ledger rows grouped whole give: each goods and party
// once, with sums to the last digit a double holds, goods missing from the
// goods table and rows of other kinds, periods or parties left out.
TEST_F(GrossMargin, SummariesPerGoodsAndPartyHoldTheLedgerGroupedWhole)
{
    exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kh_address,z_name) values "
         "('100003','万家商场','WJSC',0,'黄河路2号','城西')");
    exec("insert into jxc_dept (de_sn,de_name) values ('300001','生产部')");
    goods("G003", "锤子", "CZ", "001", 0.1, 0);
    ledger("xs", "XS260308-0001", "2026-03-08", "G001", "100001", "100003", 15, 2);
    ledger("xs", "XS260309-0001", "2026-03-09", "G003", "100001", "100003", 0.1, 3);   // 0.30000000000000004
    ledger("xs", "XS260309-0001", "2026-03-09", "G003", "100002", "100002", 0.7, 0.1);
    ledger("ly", "LY260310-0001", "2026-03-10", "G003", "100001", "300001", 0.1, 7);
    ledger("xs", "XS260401-0001", "2026-04-01", "G002", "100001", "100003", 30, 9);   // after the period
    ledger("xs", "XS260311-0001", "2026-03-11", "G003", "100001", "100002", 0.2, 1);
    ledger("xs", "XS260312-0001", "2026-03-12", "G001", "100001", "100002", 15, 5);
    exec("update jxc_goodslist set gl_zcb=gl_sl*0.3,gl_lr=gl_zje-gl_sl*0.3 where g_sn='G003' or gl_djh='XS260308-0001'");
    exec("update jxc_goodslist set gl_zcb=null,gl_lr=null where gl_djh='XS260312-0001'");
    // rows of a goods no longer in the goods table
    ledger("xs", "XS260313-0001", "2026-03-13", "G001", "100001", "100002", 3, 3);
    exec("update jxc_goodslist set g_sn='G404' where gl_djh='XS260313-0001'");
    // a customer's row without a document number: its goods is found
    // though the customer's documents do not name it
    ledger("xs", "XS260314-0001", "2026-03-14", "G002", "100001", "100003", 30, 1);
    exec("update jxc_goodslist set gl_djh=null where gl_djh='XS260314-0001'");

    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    const struct {
        const char* cls;
        const char* kinds;   // the ledger kinds the summary adds up
        const char* party;   // the party column it groups by
        QStringList sums;    // the summary's column = the ledger's sum of
    } windows[] = {{"TF_Xsmltj", "'xs','xt'", "ghs_sn", {"glzcb=gl_zcb", "zsl=gl_sl", "zje=gl_zje", "zlr=gl_lr"}},
                   {"TF_Fhcb", "'xs','xt','ly','lt'", "ghs_name", {"zsl=gl_sl", "zje=gl_zcb"}}};
    const struct {
        const char *what, *goodsClass, *party, *where;
    } cases[] = {{"all", "", "", ""},
                 {"a class", "001", "", " and g.gc_sn='001'"},
                 {"a customer", "", "100003", " and a.ghs_sn='100003'"}};
    // with the kept document figures, which find a customer's goods, and
    // without them
    for (const bool kept : {true, false}) {
        if (!kept)
            keptfigures::pause({QStringLiteral("jxc_docfigures")});
        ASSERT_EQ(docfigures::kept(), kept);
        for (const auto& win : windows) {
            auto* w = open<TF_StatWindow>(win.cls);
            StatPanel* p = w->panel;
            p->tdate1->setDate(QDate(2026, 3, 1));
            p->tdate2->setDate(QDate(2026, 3, 31));
            p->selectView(1);
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(win.cls) + " " + c.what + (kept ? " kept" : ""));
                ASSERT_TRUE(F_DataModule->Q_GClass5.locate("gc_sn", QString::fromLatin1(c.goodsClass)));
                if (*c.party) {
                    ASSERT_TRUE(p->pickParty(QString::fromLatin1(c.party)));
                }
                p->search();
                QStringList sums;
                for (const QString& s : win.sums)
                    sums << QStringLiteral("sum(a.%1)").arg(s.section('=', 1));
                db::Dataset direct(&accountDb());
                direct.setSql(QStringLiteral("select a.g_sn,a.%1,%2 from jxc_goodslist a join jxc_goods g on g.g_sn=a.g_sn "
                                               "join jxc_goodsclass k on k.gc_sn=g.gc_sn where a.gl_flag in (%3) and "
                                               "a.gl_kdrq>='2026-03-01' and a.gl_kdrq<='2026-03-31 23:59:59'%4 group by "
                                               "a.g_sn,a.%1")
                                    .arg(QLatin1String(win.party), sums.join(','), QLatin1String(win.kinds),
                                         QLatin1String(c.where)));
                direct.open();
                QMap<QString, QVector<QVariant>> expected;
                for (int r = 0; r < direct.rawRowCount(); ++r) {
                    QVector<QVariant> v;
                    for (int i = 0; i < win.sums.size(); ++i)
                        v << direct.value(r, 2 + i);
                    expected[direct.value(r, 0).toString() + '|' + direct.value(r, 1).toString()] = v;
                }
                ASSERT_GE(expected.size(), 2);
                db::Dataset* q = p->result();
                QMap<QString, QVector<QVariant>> listed;
                q->forEachRow([&](const QVector<QVariant>& row) {
                    const QString key = row.value(q->fieldIndex("g_sn")).toString() + '|' +
                                        row.value(q->fieldIndex(QLatin1String(win.party))).toString();
                    EXPECT_FALSE(listed.contains(key)) << key.toStdString();
                    QVector<QVariant> v;
                    for (const QString& s : win.sums)
                        v << row.value(q->fieldIndex(s.section('=', 0, 0)));
                    listed[key] = v;
                    return true;
                });
                ASSERT_EQ(listed.keys(), expected.keys());
                for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                    for (int i = 0; i < win.sums.size(); ++i) {
                        SCOPED_TRACE(it.key().toStdString() + " " + win.sums[i].toStdString());
                        const QVariant got = listed[it.key()][i];
                        EXPECT_EQ(got.isNull(), it.value()[i].isNull());
                        EXPECT_EQ(got.toDouble(), it.value()[i].toDouble());
                    }
                EXPECT_EQ(q->recordCount(), expected.size());
            }
            w->close();
        }
    }
    db::Dataset::setDefaultPageSize(savedPage);
}

// The footers of the summaries per goods and party count the rows listed
// and add up their figures, however the list is narrowed and whatever its
// joins leave out (goods gone or of no class, a customer gone, a warehouse
// gone or not the operator's, a party without a name), read from the kept
// document figures or from the ledger's lines.
TEST_F(GrossMargin, SummaryFootersCountAndAddUpTheRowsListed)
{
    exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kh_address,z_name) values "
         "('100003','万家商场','WJSC',0,'黄河路2号','城西')");
    exec("insert into jxc_dept (de_sn,de_name) values ('300001','生产部')");
    goods("G003", "锤子", "CZ", "001", 0.1, 0);
    goods("G005", "无类商品", "WLSP", "999", 2, 0);
    ledger("xs", "XS260308-0001", "2026-03-08", "G001", "100001", "100003", 15, 2);
    ledger("xs", "XS260309-0001", "2026-03-09", "G003", "100001", "100003", 0.1, 3);
    ledger("xs", "XS260309-0001", "2026-03-09", "G003", "100002", "100002", 0.7, 0.1);
    ledger("ly", "LY260310-0001", "2026-03-10", "G003", "100001", "300001", 0.1, 7);
    ledger("lt", "LT260311-0001", "2026-03-11", "G003", "100001", "300001", 0.1, -2);
    ledger("xs", "XS260311-0001", "2026-03-11", "G005", "100001", "100002", 2, 1);
    ledger("xs", "XS251201-0001", "2025-12-01", "G002", "100002", "100003", 30, 9);
    ledger("xs", "XS251202-0001", "2025-12-02", "G001", "100001", "100002", 15, 1);
    ledger("xs", "XS260312-0001", "2026-03-12", "G001", "100002", "100002", 15, 5);
    // a pair of a month before sold again in the next days, and pairs
    // sold again in the month after
    ledger("xs", "XS260302-0001", "2026-03-02", "G001", "100001", "100002", 15, 4);
    ledger("xs", "XS260120-0001", "2026-01-20", "G002", "100002", "100003", 30, 2);
    ledger("xs", "XS260125-0001", "2026-01-25", "G001", "100001", "100002", 15, 6);
    exec("update jxc_goodslist set gl_zcb=gl_sl*0.3,gl_lr=gl_zje-gl_sl*0.3 where gl_flag in ('xs','xt','ly','lt')");
    // the list's joins leave these out: a goods gone, a customer gone, a
    // warehouse gone; a party renamed and one without a name are groups
    ledger("xs", "XS260313-0001", "2026-03-13", "G001", "100001", "100002", 3, 3);
    exec("update jxc_goodslist set g_sn='G404' where gl_djh='XS260313-0001'");
    ledger("xs", "XS260314-0001", "2026-03-14", "G002", "100001", "100003", 30, 1);
    exec("update jxc_goodslist set ghs_sn='100009',ghs_name='已删客户' where gl_djh='XS260314-0001'");
    ledger("xs", "XS260315-0001", "2026-03-15", "G002", "100001", "100002", 30, 2);
    exec("update jxc_goodslist set ck_sn='100099' where gl_djh='XS260315-0001'");
    ledger("xs", "XS260316-0001", "2026-03-16", "G001", "100001", "100002", 15, 1);
    exec("update jxc_goodslist set ghs_name='华联超市(新)' where gl_djh='XS260316-0001'");
    ledger("ly", "LY260317-0001", "2026-03-17", "G002", "100001", "300001", 30, 1);
    exec("update jxc_goodslist set ghs_name=null where gl_djh='LY260317-0001'");

    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    const struct {
        const char* cls;
        QStringList sums;
    } windows[] = {{"TF_Xsmltj", {"glzcb", "zsl", "zje", "zlr"}}, {"TF_Fhcb", {"zsl", "zje"}}};
    const struct {
        const char *what, *from, *to, *key, *goodsClass, *party, *warehouse;
        bool restricted;
    } cases[] = {{"a month", "2026-03-01", "2026-03-31", "", "", "", "", false},
                 {"a month none of whose rows is left out", "2025-12-01", "2025-12-31", "", "", "", "", false},
                 {"days of a month none of whose rows is left out", "2025-12-02", "2025-12-31", "", "", "", "", false},
                 {"whole months and the days after them, none of their rows left out", "2025-12-01", "2026-03-09", "",
                  "", "", "", false},
                 {"whole months each holding the same pairs", "2025-12-01", "2026-01-31", "", "", "", "", false},
                 {"days before whole months that hold their pair", "2025-12-02", "2026-01-31", "", "", "", "", false},
                 {"all time", "2000-01-01", "2026-12-31", "", "", "", "", false},
                 {"a key", "2000-01-01", "2026-12-31", "G00", "", "", "", false},
                 {"a class", "2000-01-01", "2026-12-31", "", "001", "", "", false},
                 {"a customer", "2000-01-01", "2026-12-31", "", "", "100003", "", false},
                 {"a warehouse", "2000-01-01", "2026-12-31", "", "", "", "100002", false},
                 {"the operator's warehouses", "2000-01-01", "2026-12-31", "", "", "", "", true}};
    for (const bool kept : {true, false}) {
        if (!kept)
            keptfigures::pause({QStringLiteral("jxc_docfigures")});
        ASSERT_EQ(docfigures::kept(), kept);
        for (const auto& win : windows) {
            auto* w = open<TF_StatWindow>(win.cls);
            StatPanel* p = w->panel;
            p->selectView(1);
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(win.cls) + " " + c.what + (kept ? " kept" : ""));
                sysParams.cs_cgyh = c.restricted ? "1" : "0";
                curRoleSn = c.restricted ? "100002" : "100001";
                exec(QStringLiteral("update jxc_ckxx set ck_asn='%1,' where ck_sn='100001'").arg(curAdminSn));
                p->tdate1->setDate(QDate::fromString(QString::fromLatin1(c.from), Qt::ISODate));
                p->tdate2->setDate(QDate::fromString(QString::fromLatin1(c.to), Qt::ISODate));
                p->tKey->setText(QString::fromLatin1(c.key));
                ASSERT_TRUE(F_DataModule->Q_GClass5.locate("gc_sn", QString::fromLatin1(c.goodsClass)));
                p->tGhsName->clear();
                if (*c.party) {
                    ASSERT_TRUE(p->pickParty(QString::fromLatin1(c.party)));
                }
                if (p->comCk)
                    keyedcombo::selectKey(p->comCk, *c.warehouse ? QString::fromLatin1(c.warehouse)
                                                                 : QString(keyedcombo::allKey));
                p->search();
                db::Dataset* q = p->result();
                ASSERT_TRUE(q->canFetchMore());
                expectFooterEqualsRows(*q, win.sums);
            }
            sysParams.cs_cgyh = "0";
            curRoleSn = "100001";
            w->close();
        }
    }
    db::Dataset::setDefaultPageSize(savedPage);
}

// Over all time, where no row is left out by the list's joins to the
// warehouses and customers, the summaries' footers count each goods'
// groups as the book keeps them (goodsparties): still the rows listed,
// with goods gone or of no class, codes in another case, a party renamed
// or without a name, requisitions and rows without a date beside them; and
// once a customer or a row's warehouse is gone, counted from the ledger
// again.
TEST_F(GrossMargin, OverAllTimeTheSummaryFootersCountTheKeptGroups)
{
    exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kh_address,z_name) values "
         "('100003','万家商场','WJSC',0,'黄河路2号','城西')");
    exec("insert into jxc_dept (de_sn,de_name) values ('300001','生产部')");
    goods("G003", "锤子", "CZ", "001", 0.1, 0);
    goods("G005", "无类商品", "WLSP", "999", 2, 0);
    ledger("xs", "XS251201-0001", "2025-12-01", "G002", "100002", "100003", 30, 9);
    ledger("xs", "XS260308-0001", "2026-03-08", "G001", "100001", "100003", 15, 2);
    ledger("xs", "XS260309-0001", "2026-03-09", "G003", "100001", "100003", 0.1, 3);
    ledger("xs", "XS260309-0001", "2026-03-09", "G003", "100002", "100002", 0.7, 0.1);
    ledger("ly", "LY260310-0001", "2026-03-10", "G003", "100001", "300001", 0.1, 7);
    ledger("lt", "LT260311-0001", "2026-03-11", "G003", "100001", "300001", 0.1, -2);
    ledger("xs", "XS260311-0001", "2026-03-11", "G005", "100001", "100002", 2, 1);
    ledger("xs", "XS260312-0001", "2026-03-12", "G001", "100002", "100002", 15, 5);
    ledger("xs", "XS260313-0001", "2026-03-13", "G001", "100001", "100002", 3, 3);
    ledger("xs", "XS260314-0001", "2026-03-14", "G002", "100001", "100002", 30, 1);
    ledger("xs", "XS260315-0001", "2026-03-15", "G001", "100001", "100002", 15, 1);
    exec("update jxc_goodslist set gl_zcb=gl_sl*0.3,gl_lr=gl_zje-gl_sl*0.3 where gl_flag in ('xs','xt','ly','lt')");
    exec("update jxc_goodslist set g_sn='G404' where gl_djh='XS260313-0001'");
    exec("update jxc_goodslist set g_sn='g002' where gl_djh='XS260314-0001'");
    exec("update jxc_goodslist set ghs_name='华联超市(新)' where gl_djh='XS260315-0001'");
    exec("update jxc_goodslist set ghs_name=null where gl_djh='LT260311-0001'");
    exec("update jxc_goodslist set gl_kdrq=null where gl_djh='XS260312-0001'");

    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    const struct {
        const char* cls;
        QStringList sums;
        const char *kinds, *parties;
    } windows[] = {{"TF_Xsmltj", {"glzcb", "zsl", "zje", "zlr"}, "(f.gl_flag='xs' or f.gl_flag='xt')",
                    "select c.kh_sn from jxc_khxx c"},
                   {"TF_Fhcb", {"zsl", "zje"},
                    "(f.gl_flag='xs' or f.gl_flag='xt' or f.gl_flag='ly' or f.gl_flag='lt')", ""}};
    // each case on top of those before it
    const struct {
        const char *what, *change;
        bool customerGone, warehouseGone;
    } cases[] = {{"nothing gone", nullptr, false, false},
                 {"a customer gone", "delete from jxc_khxx where kh_sn='100003'", true, false},
                 {"a row's warehouse gone", "update jxc_goodslist set ck_sn='100099' where gl_djh='XS260308-0001'",
                  true, true}};
    for (const auto& c : cases) {
        if (c.change)
            exec(c.change);
        for (const auto& win : windows) {
            SCOPED_TRACE(std::string(win.cls) + " " + c.what);
            auto* w = open<TF_StatWindow>(win.cls);
            StatPanel* p = w->panel;
            p->selectView(1);
            p->setPeriod(QStringLiteral("所有时间(&A)"));
            db::Dataset* q = p->result();
            ASSERT_TRUE(q->canFetchMore());
            // the kept count is what the footer reads: every row in the
            // period and none left out by the joins, until the customer or
            // the warehouse goes
            const QString kept = QStringLiteral("select %1 and %2")
                                     .arg(goodsparties::periodHoldsAll(),
                                          liststatements::joinsHeld(QLatin1String(win.kinds), QLatin1String(win.parties)));
            EXPECT_EQ(accountDb().query(kept, q->params()).rows.value(0).value(0).toInt(),
                      (c.customerGone && *win.parties) || c.warehouseGone ? 0 : 1);
            expectFooterEqualsRows(*q, win.sums);
            if (!c.change)
                reportShot(w, QStringLiteral("%1_summary_all_time").arg(QString::fromLatin1(win.cls).mid(3).toLower()));
            w->close();
        }
    }
    db::Dataset::setDefaultPageSize(savedPage);
}

// Ctrl+End on a summary per goods and party reads its last rows from the
// end, not every row before them, and the rows before the last come after
// them in the list's order.
TEST_F(GrossMargin, SummariesReadTheirLastRowsFromTheEnd)
{
    exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kh_address,z_name) values "
         "('100003','万家商场','WJSC',0,'黄河路2号','城西')");
    ledger("xs", "XS260308-0001", "2026-03-08", "G001", "100001", "100003", 15, 2);
    ledger("xs", "XS260309-0001", "2026-03-09", "G002", "100001", "100003", 30, 1);
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    for (const char* cls : {"TF_Xsmltj", "TF_Fhcb"}) {
        SCOPED_TRACE(cls);
        auto* w = open<TF_StatWindow>(cls);
        w->show();
        StatPanel* p = w->panel;
        p->selectView(1);
        p->search();
        db::Dataset* q = p->result();
        const int party = q->fieldIndex(QString::fromLatin1(qstrcmp(cls, "TF_Fhcb") == 0 ? "ghs_name" : "ghs_sn"));
        QStringList listed;
        q->forEachRow([&](const QVector<QVariant>& row) {
            listed << row.value(q->fieldIndex("g_sn")).toString() + '|' + row.value(party).toString();
            return true;
        });
        ASSERT_EQ(listed.size(), 4);
        DataGrid* g = p->grid();
        g->view()->setFocus();
        int largest = 0;
        sqlite3_trace_v2(accountDb().handle(), SQLITE_TRACE_STMT, pagereads::largestOffset, &largest);
        QTest::keyClick(g->view(), Qt::Key_End, Qt::ControlModifier);
        // a count slower than a moment comes off the window's thread, and
        // the jump with it
        clerk::waitUntil([&] { return q->recNo() == listed.size(); });
        EXPECT_EQ(q->recNo(), listed.size());
        for (int i = listed.size() - 1; i >= 0; --i) {
            EXPECT_EQ(q->fieldByName("g_sn").asString() + '|' + q->fields(party).asString(), listed[i]);
            q->prior();
        }
        sqlite3_trace_v2(accountDb().handle(), 0, nullptr, nullptr);
        EXPECT_EQ(largest, 0) << "no page is counted off from the start";
        w->close();
    }
    db::Dataset::setDefaultPageSize(savedPage);
}

// A drag into the middle of a summary per goods and party finds its rows
// from each goods' count of parties, not a pass over the whole list: the
// rows reached there, before and after the marks are in, on either side of
// a goods' edge, are the rows the list gives in order. Lines of a customer
// the book no longer has are left out of the margins and kept in the cost
// of issues (by name), so the counts must be the list's.
TEST_F(GrossMargin, ADragIntoASummaryFindsItsRowsFromEachGoodsCount)
{
    db::Connection& book = accountDb();
    book.execNative(QStringLiteral(
        "insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kh_address,z_name) with recursive n(i) as (select 1 union "
        "all select i+1 from n where i<1500) select printf('2%05d',i),'客户'||i,'KH',0,'','' from n"));
    book.execNative(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,gl_sl,"
        "gl_zje,gl_kc,gl_pjjj,gl_kczje,u_name,a_name,ck_sn,ck_name,ghs_sn,ghs_name,gl_note,t_ph,gl_cbj,gl_zcb,gl_lr) "
        "with recursive n(i) as (select 1 union all select i+1 from n where i<1510) select 'xs',"
        "printf('XS260310-%04d',i),'2026-03-10',g.g_sn,g.g_name,g.g_jm,g.dw_name,g.gg_name,g.color_name,10,1,10,0,10,0,"
        "'小王','admin','100002',(select ck_name from jxc_ckxx where ck_sn='100002'),printf('2%05d',i),'客户'||i,'','',"
        "5,5,5 from n cross join jxc_goods g where g.g_sn='G001' or (g.g_sn='G002' and i%5<>0)"));
    const int savedPage = db::Dataset::defaultPageSize();
    const int savedWindow = db::Dataset::windowRows();
    db::Dataset::setDefaultPageSize(4);
    db::Dataset::setWindowRows(8);
    for (const char* cls : {"TF_Xsmltj", "TF_Fhcb"}) {
        SCOPED_TRACE(cls);
        auto* w = open<TF_StatWindow>(cls);
        StatPanel* p = w->panel;
        p->selectView(1);
        p->setPeriod(QStringLiteral("所有时间(&A)"));
        rowsIn(w);
        db::Dataset* q = p->result();
        const int party = q->fieldIndex(QString::fromLatin1(qstrcmp(cls, "TF_Fhcb") == 0 ? "ghs_name" : "ghs_sn"));
        const auto rowText = [&](const QVector<QVariant>& row) {
            return row.value(q->fieldIndex("g_sn")).toString() + '|' + row.value(party).toString() + '|' +
                   row.value(q->fieldIndex("zsl")).toString();
        };
        QStringList listed;
        q->forEachRow([&](const QVector<QVariant>& row) {
            listed << rowText(row);
            return true;
        });
        ASSERT_GT(listed.size(), 2600);
        ASSERT_EQ(q->recordCount(), listed.size());
        int edge = 1;
        while (edge < listed.size() && listed[edge].section('|', 0, 0) == listed[edge - 1].section('|', 0, 0))
            ++edge;
        ASSERT_GT(edge, 1100);
        ASSERT_LT(edge, listed.size() - 1100);
        const auto reached = [&](int r) {
            QVector<QVariant> row(q->fieldCount());
            for (int c = 0; c < q->fieldCount(); ++c)
                row[c] = q->value(r, c);
            return rowText(row);
        };
        int whole = 0;
        sqlite3_trace_v2(book.handle(), SQLITE_TRACE_STMT, pagereads::wholeListReads, &whole);
        // as a grid asks: the marks taken on a reader, the row read once they
        // reach it; then as code asks, the marks taken here
        for (const bool grid : {true, false}) {
            SCOPED_TRACE(grid ? "dragged" : "read by code");
            if (!grid)
                book.execNative(QStringLiteral("update jxc_goods set g_name=g_name where g_sn='G001'"));   // marks gone
            for (const int r : {1030, edge - 1, edge, edge + 1, edge + 300, int(listed.size()) - 1030}) {
                QSignalSpy fetched(q, &db::Dataset::rowsFetched);
                if (grid && !q->ready(r)) {
                    ASSERT_TRUE(fetched.wait(5000)) << r;
                }
                EXPECT_EQ(reached(r), listed[r]) << "row " << r;
            }
        }
        sqlite3_trace_v2(book.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(whole, 0) << "no pass over the whole list";
        w->close();
    }
    db::Dataset::setDefaultPageSize(savedPage);
    db::Dataset::setWindowRows(savedWindow);
}

// A closed window gives the rows of its lists back (every window is kept
// for the program's life) and lists them again when opened; a part of a
// window hidden while the window stays shown keeps them.
TEST_F(GrossMargin, AClosedWindowGivesItsRowsBackAndListsThemWhenOpened)
{
    auto* w = open<TF_Xsmltj>("TF_Xsmltj");
    w->show();
    StatPanel* p = w->panel;
    p->selectView(1);
    p->search();
    p->selectView(0);
    p->search();
    const QStringList lines = column(p->grid(), "gl_djh");
    ASSERT_EQ(lines.size(), 3);
    p->hide();
    EXPECT_EQ(p->result()->heldRows(), 3);
    p->show();

    w->close();
    for (const StatView& v : p->desc().views) {
        EXPECT_FALSE(v.list->active()) << v.caption.toStdString();
        EXPECT_EQ(v.list->heldRows(), 0) << v.caption.toStdString();
    }
    Forms::activate(w);
    w->show();
    EXPECT_EQ(column(p->grid(), "gl_djh"), lines);
    w->close();
}

}  // namespace
