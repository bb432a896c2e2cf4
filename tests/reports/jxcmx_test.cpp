// The movement detail on the list frame: the kind of each row, its in or
// out band, the opening rows and the goods handed over by the stock query.
#include "core/docservice.h"
#include "core/dockinds.h"
#include "platform/db/dataset.h"
#include "platform/ui/exportfooter.h"
#include "reports/jxcmx.h"
#include "reports/register_ledger.h"
#include "reportsfixture.h"
#include "support/clerkkeys.h"
#include "support/workstation.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace {

class MovementDetail : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        registerLedgerReportForms();
        ledger("qc", "", "2026-02-01", "G001", "100001", "", 4, 10, 10);
        ledger("cj", "CJ260301-0001", "2026-03-01", "G001", "100001", "100002", 4, 5, 15);
        ledger("xs", "XS260305-0001", "2026-03-05", "G001", "100001", "100002", 9, 3, 12);
        ledger("xs", "XS260306-0001", "2026-03-06", "G001", "100001", "100002", 9, -2, 14);
        ledger("pd", "PD260307-0001", "2026-03-07", "G001", "100001", "", 4, -3, 11);
        ledger("db", "DB260308-0001", "2026-03-08", "G002", "100002", "", 20, -1, 0);
    }

    // The footer's count and figures are those of the rows the list reads.
    static void expectFooterAddsUpTheList(StatPanel* p)
    {
        db::Dataset* q = p->result();
        int rows = 0;
        q->forEachRow([&](const QVector<QVariant>&) { return ++rows; });
        EXPECT_EQ(q->recordCount(), rows);
        for (const char* f : {"rksl", "rkje", "cksl", "ckje"}) {
            double listed = 0;
            q->forEachRow([&](const QVector<QVariant>& row) {
                listed += row.value(q->fieldIndex(QString::fromLatin1(f))).toDouble();
                return true;
            });
            EXPECT_NEAR(q->sum(QString::fromLatin1(f)), listed, 1e-9) << f;
        }
    }
};

TEST_F(MovementDetail, EachKindInItsBand)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Jxcmx>("TF_Jxcmx");
    StatPanel* p = w->panel;
    DataGrid* g = p->grid();
    EXPECT_EQ(column(g, "dnote"),
              (QStringList{"采购入库单", "商品销售单", "顾客退货单", "库存盘点单", "库存调拨出库"}));
    EXPECT_EQ(column(g, "rksl"), (QStringList{"5", "0", "2", "-3", "0"}));
    EXPECT_EQ(column(g, "cksl"), (QStringList{"0", "3", "0", "0", "1"}));
    EXPECT_EQ(g->footerText("gl_djh"), "记录数：5");
    // on a window of common size every caption shows whole
    w->resize(1200, 640);
    QCoreApplication::processEvents();
    QHeaderView* h = g->view()->horizontalHeader();
    for (int i = 0; i < g->columnCount(); ++i)
        if (!h->isSectionHidden(i)) {
            EXPECT_GE(h->sectionSize(i), h->fontMetrics().horizontalAdvance(g->column(i).caption) + 6)
                << g->column(i).caption.toStdString();
        }
    EXPECT_GE(p->tsplb->width(), p->tsplb->fontMetrics().horizontalAdvance(p->tsplb->text()) + 6);
    reportShot(w, "jxcmx");
    p->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.last().text.contains("XS260305-0001"));
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty())
        QFile::copy(previews.last().pdf, shots + "/jxcmx.pdf");
    EXPECT_EQ(exported(p, "jxcmx").dataRowCount(), 5);

    // the opening rows, whatever their date
    p->switchBoxes.value("chkQcjz")->click();
    p->search();
    EXPECT_EQ(column(p->grid(), "dnote"), (QStringList{"期初数"}));
    // un-approving an opening row does nothing
    ui->clear();
    w->btn_UnChkClick();
    EXPECT_TRUE(ui->messages.isEmpty());
}

// A right click on a row offers its document number to copy; an empty
// list offers nothing.
TEST_F(MovementDetail, RightClickCopiesTheDocumentNumber)
{
    auto* w = open<TF_Jxcmx>("TF_Jxcmx");
    clerk::showActive(w);
    QTableView* list = w->panel->grid()->view();
    QMenu* menu = clerk::rightClick(list, 1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(clerk::menuItems(menu), QStringList{"复制单据号(&Z)"});
    QTest::keyClick(menu, Qt::Key_Z);
    EXPECT_EQ(QApplication::clipboard()->text(), "XS260305-0001");

    w->panel->tKey->setText("没有这种商品");
    w->panel->search();
    menu = clerk::rightClick(list, 0);
    EXPECT_TRUE(!menu || clerk::menuItems(menu).isEmpty());
    if (menu)
        menu->close();
}

TEST_F(MovementDetail, OpenedForOneGoodsMatchesItExactly)
{
    detailGoodsSn = "G002";
    auto* w = open<TF_Jxcmx>("TF_Jxcmx");
    EXPECT_TRUE(detailGoodsSn.isEmpty());
    EXPECT_EQ(w->panel->tKey->text(), "G002");
    EXPECT_TRUE(w->panel->switchBoxes.value("chkJq")->isChecked());
    EXPECT_EQ(column(w->panel->grid(), "g_sn"), (QStringList{"G002"}));
}

// One goods (or the few a key names) over all time, as the stock query
// hands it over and the period menu widens it, is found goods by goods: the
// same rows in the list's order as the ledger holds them, whatever other
// goods' rows there are, and the footer adds them up; a key naming many
// goods lists the same rows as before.
TEST_F(MovementDetail, OneGoodsOfAllTimeListsEveryRowOfItsOwn)
{
    exec("with recursive n(i) as (select 1 union all select i+1 from n where i<60) "
         "insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,dw_name) select 'H'||printf('%03d',i),'螺丝'||i,'LS',"
         "(select gc_sn from jxc_goods where g_sn='G001'),'个' from n");
    exec("with recursive n(i) as (select 1 union all select i+1 from n where i<300) "
         "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_dj,gl_zje) "
         "select 'xs','XS'||i,printf('%04d-%02d-%02d',2019+i%8,1+i%12,1+i%28),iif(i%5,'H'||printf('%03d',1+i%60),"
         "'G002'),'商品',iif(i%3,'100001','100002'),(select ck_name from jxc_ckxx where "
         "ck_sn=iif(i%3,'100001','100002')),1,2,2 from n");
    const struct {
        const char* key;
        bool exact;
        const char* goods;   // the goods whose rows are listed
    } cases[] = {
        {"G002", true, "g_sn='G002'"},
        {"H007", false, "g_sn='H007'"},
        {"LS", true, "g_jm='LS'"},   // sixty goods: found by date
    };
    auto* w = open<TF_Jxcmx>("TF_Jxcmx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QStringList expected;
        for (const auto& r : accountDb()
                                 .query(QStringLiteral("select a.gl_djh from jxc_goodslist a join jxc_ckxx b on "
                                                       "a.ck_sn=b.ck_sn join jxc_goods g on a.g_sn=g.g_sn join "
                                                       "jxc_goodsclass m on g.gc_sn=m.gc_sn where g.%1 and "
                                                       "a.gl_flag<>'qc' order by a.ck_name,a.g_sn,a.gl_kdrq,a.id")
                                            .arg(QString::fromLatin1(c.goods)))
                                 .rows)
            expected << r[0].toString();
        ASSERT_FALSE(expected.isEmpty());
        w->panel->tKey->setText(QString::fromLatin1(c.key));
        w->panel->switchBoxes.value("chkJq")->setChecked(c.exact);
        w->panel->setPeriod(QStringLiteral("所有时间(&A)"));
        DataGrid* g = w->panel->grid();
        g->dataset()->fetchAll();
        EXPECT_EQ(column(g, "gl_djh"), expected);
        expectFooterAddsUpTheList(w->panel);
    }
}

// A busy period is read down the warehouse index instead of sorted whole:
// the same rows in the same order, warehouse by name, goods, date, and the
// same count; the footer, which finds the period's rows by date, adds up
// the rows listed.
TEST_F(MovementDetail, ABusyPeriodListsInTheSameOrder)
{
    exec("with recursive n(i) as (select 1 union all select i+1 from n where i<21000) "
         "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_dj,gl_zje) "
         "select 'xs','XS'||i,'2026-03-'||printf('%02d',1+i%28),iif(i%2,'G001','G002'),'商品',"
         "iif(i%3,'100001','100002'),(select ck_name from jxc_ckxx where ck_sn=iif(i%3,'100001','100002')),1,2,2 "
         "from n");
    QStringList expected;
    for (const auto& r : accountDb()
                             .query("select a.gl_djh from jxc_goodslist a join jxc_ckxx b on a.ck_sn=b.ck_sn join "
                                    "jxc_goods g on a.g_sn=g.g_sn join jxc_goodsclass m on g.gc_sn=m.gc_sn where "
                                    "a.gl_kdrq>='2026-03-01' and a.gl_kdrq<='2026-03-31 23:59:59' and a.gl_flag<>'qc' "
                                    "order by a.ck_name,a.g_sn,a.gl_kdrq,a.id")
                             .rows)
        expected << r[0].toString();
    auto* w = open<TF_Jxcmx>("TF_Jxcmx");
    w->panel->tdate1->setDate(QDate(2026, 3, 1));
    w->panel->tdate2->setDate(QDate(2026, 3, 31));
    w->panel->search();
    DataGrid* g = w->panel->grid();
    const QStringList got = column(g, "gl_djh");
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got, expected.mid(0, got.size()));
    EXPECT_EQ(g->footerText("gl_djh"), QStringLiteral("记录数：%1").arg(expected.size()));
    // the footer's figures, for every goods and for one
    for (const char* key : {"", "G001"}) {
        SCOPED_TRACE(key);
        w->panel->tKey->setText(QString::fromLatin1(key));
        w->panel->search();
        ASSERT_TRUE(w->panel->result()->canFetchMore());
        expectFooterAddsUpTheList(w->panel);
    }
}

// Rows the list leaves out or bands by a quantity they lack are left out
// of the footer, or banded, as the list does; for every warehouse and one,
// at the rows' price and at cost.
TEST_F(MovementDetail, FooterCountsOddRowsAsTheListDoes)
{
    ledger("cj", "CJ260309-0001", "2026-03-09", "G001", "100001", "100002", 4, 2, 13);
    ledger("xs", "XS260310-0001", "2026-03-10", "G002", "100002", "100002", 9, 1, 0);
    ledger("xt", "XT260311-0001", "2026-03-11", "G001", "100001", "100002", 9, 1, 14);
    ledger("xs", "XS260312-0001", "2026-03-12", "G009", "100001", "100002", 9, 1, 0);
    exec("update jxc_goodslist set g_name=null where gl_djh='CJ260309-0001'");
    exec("update jxc_goodslist set gl_sl=null where gl_djh in ('XS260310-0001','XT260311-0001')");
    // a list read a page at a time, so that the footer adds up on its own
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(2);
    auto* w = open<TF_Jxcmx>("TF_Jxcmx");
    StatPanel* p = w->panel;
    p->tdate1->setDate(QDate(2026, 3, 1));
    p->tdate2->setDate(QDate(2026, 3, 31));
    for (const bool cost : {false, true})
        for (const char* warehouse : {"所有仓库", "分仓库"}) {
            SCOPED_TRACE(std::string(warehouse) + (cost ? " at cost" : ""));
            p->switchBoxes.value("chkCbj")->setChecked(cost);
            p->comCk->setCurrentIndex(p->comCk->findText(QString::fromUtf8(warehouse)));
            p->search();
            ASSERT_TRUE(p->result()->canFetchMore());
            expectFooterAddsUpTheList(p);
        }
    db::Dataset::setDefaultPageSize(savedPage);
}

// Every kind the ledger holds, each with a quantity in, out and none, is
// counted and banded in the footer as the list shows it, whether the
// footer reads it from the kept figures or from the rows themselves.
TEST_F(MovementDetail, FooterBandsEveryKindAndSignAsTheListDoes)
{
    const char* const kinds[] = {"qc", "cj", "ct", "xs", "xt", "pd", "db", "bs", "by", "sc",
                                 "st", "ly", "lt", "jg", "bf", "pl", "ws", "dh"};
    const double quantities[] = {2, -1, 0};
    int n = 0;
    for (const char* kind : kinds)
        for (const double qty : quantities) {
            const QByteArray number = QByteArray(kind).toUpper() + "2604" + QByteArray::number(++n);
            ledger(kind, number.constData(), "2026-04-02", n % 2 ? "G001" : "G002", n % 3 ? "100001" : "100002",
                   "100002", 3 + n, qty);
        }
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(2);
    auto* w = open<TF_Jxcmx>("TF_Jxcmx");
    StatPanel* p = w->panel;
    p->tdate1->setDate(QDate(2026, 4, 1));
    p->tdate2->setDate(QDate(2026, 4, 30));
    for (const char* warehouse : {"所有仓库", "分仓库"}) {
        SCOPED_TRACE(warehouse);
        p->comCk->setCurrentIndex(p->comCk->findText(QString::fromUtf8(warehouse)));
        p->search();
        ASSERT_TRUE(p->result()->canFetchMore());
        expectFooterAddsUpTheList(p);
    }
    db::Dataset::setDefaultPageSize(savedPage);
}

}  // namespace

namespace {
// A date with its time of day and a long document number show whole in
// the list at the width the window opens with: a date cut to "2026-11-30 …"
// reads as no date at all.
TEST_F(MovementDetail, DatesWithTheirTimeAndNumbersShowWhole)
{
    ledger("xs", "XS2603151234567", "2026-03-15 10:22:33", "G001", "100001", "100002", 9, 1, 11);
    auto* w = open<TF_Jxcmx>("TF_Jxcmx");
    w->resize(1366, 700);
    clerk::showActive(w);
    DataGrid* g = w->panel->grid();
    QHeaderView* h = g->view()->horizontalHeader();
    const QFontMetrics fm = g->view()->fontMetrics();
    int checked = 0;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        for (const char* f : {"gl_kdrq", "gl_djh"}) {
            const QString text = g->cellText(r, f);
            EXPECT_GE(h->sectionSize(g->columnIndex(f)), fm.horizontalAdvance(text) + 6) << text.toStdString();
            checked += text.contains("10:22:33") ? 1 : 0;
        }
    EXPECT_EQ(checked, 1);
    clerk::shot(w, "jxcmx_dates_whole");
    w->hide();
}

// While this workstation exports a long 进销存明细表, read in pieces on a
// reader of its own, another saves and approves a receipt: it is never
// refused, for no read lock is held between pieces (before, one statement
// held it from the first row to the last, and every save elsewhere waited
// its 5 s and was refused). Its commit lands between two pieces: the
// export reads the list again from the start, so the file is one book's,
// the receipt's rows in it and its footer the count and sums of its rows.
TEST_F(MovementDetail, AnotherWorkstationSavesAndApprovesWhileALongListIsExported)
{
    accountDb().begin();
    for (int i = 0; i < 400; ++i)
        ledger("xs", "XS260305-0002", "2026-03-05", i % 2 ? "G001" : "G002", "100001", "100002", 9, 1 + i % 3, 12);
    accountDb().commit();
    const int savedPieces = db::Dataset::pieceRows();
    db::Dataset::setPieceRows(50);
    auto* w = open<TF_Jxcmx>("TF_Jxcmx");
    StatPanel* p = w->panel;
    db::Dataset* q = p->result();

    // the export's reader held after its first piece until the other
    // workstation has saved and approved
    std::atomic<bool> paused{false}, resumed{false};
    std::atomic<int> offThread{0};
    const auto hook = db::Dataset::setBetweenPiecesHook([&] {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return;
        ++offThread;
        if (paused.exchange(true))
            return;
        QDeadlineTimer limit(30000);
        while (!resumed && !limit.hasExpired())
            QThread::msleep(1);
    });
    const DocKindDef& receipt = dockinds::byKey("CJ");
    Workstation other("李四");
    QString number;
    docs::Outcome saved, approved;
    QTimer meanwhile;
    meanwhile.setInterval(0);
    QObject::connect(&meanwhile, &QTimer::timeout, [&] {
        if (!paused || resumed)
            return;
        other.run([&] {
            number = docs::freshNumber(receipt, "2026-03-06");
            docs::Line l;
            l.goods = "G001";
            l.price = 7;
            l.qty = 6;
            l.amount = 42;
            docs::addDraftLine(receipt, number, "2026-03-06", l);
            docs::Head h;
            h.party = h.warehouse = h.handler = QStringLiteral("100001");
            h.date = QStringLiteral("2026-03-06");
            saved = docs::savePending(receipt, number, h);
            approved = docs::approve(receipt, docs::Doc{number, 0}, {},
                                     [](const QString&) { return true; });
        });
        resumed = true;
    });
    meanwhile.start();

    const QString path = QDir(folder()).filePath(QStringLiteral("jxcmx_long.xlsx"));
    ui->fileNames.enqueue(path);
    QTest::mouseClick(p->btn_Export, Qt::LeftButton);
    meanwhile.stop();
    db::Dataset::setBetweenPiecesHook(hook);
    db::Dataset::setPieceRows(savedPieces);

    EXPECT_TRUE(saved.ok()) << saved.refusal.toStdString();
    EXPECT_TRUE(approved.ok()) << approved.refusal.toStdString();
    EXPECT_GT(offThread, 1) << "read in pieces off the window's thread";
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());
    ASSERT_EQ(ui->texts().size(), 1) << ui->texts().join(u'|').toStdString();
    EXPECT_TRUE(ui->texts().first().startsWith(QStringLiteral("导出成功"))) << ui->texts().first().toStdString();

    office::Sheet s;
    QString error;
    ASSERT_TRUE(office::readFirstSheet(path, &s, &error)) << error.toStdString();
    ASSERT_TRUE(gridexport::endsWithTotals(s));
    const int last = s.rowCount() - 1;
    const int rows = last - 1;   // the titles above, the footer below
    q->followBook();
    ASSERT_TRUE(clerk::waitUntil([&] { return q->awaitCount(100); }, 30000));
    EXPECT_EQ(rows, q->recordCount()) << "the list as the book is after the other's commit";
    EXPECT_EQ(rows, 5 + 400 + 1);
    const int numberColumn = s.titles().indexOf(QStringLiteral("单据号"));
    ASSERT_GE(numberColumn, 0) << s.titles().join(',').toStdString();
    int theirs = 0;
    for (int r = 1; r < last; ++r)
        theirs += s.text(r, numberColumn) == number;
    EXPECT_EQ(theirs, 1);
    // the footer's count and sums are those of the rows above it
    int counted = 0;
    for (int c = 0; c < s.columnCount(); ++c) {
        const QString text = s.text(last, c);
        const QVariant figure = office::shownNumber(text);
        const bool countLabel = c > 0 && s.text(last, c - 1).startsWith(QStringLiteral("记录数"));
        if (text.startsWith(QStringLiteral("记录数")) || countLabel) {
            const QVariant n = countLabel ? figure : office::shownNumber(text.mid(text.indexOf(u'：') + 1));
            if (n.isValid()) {
                EXPECT_EQ(n.toInt(), rows) << text.toStdString();
                ++counted;
            }
            continue;
        }
        if (!figure.isValid())
            continue;
        double sum = 0;
        for (int r = 1; r < last; ++r)
            sum += s.cell(r, c).toDouble();
        EXPECT_NEAR(figure.toDouble(), sum, 0.01) << s.titles().value(c).toStdString();
    }
    EXPECT_EQ(counted, 1) << "the footer's count is written";
}
}  // namespace
