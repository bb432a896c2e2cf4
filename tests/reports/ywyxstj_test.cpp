// The salesman performance window on the list frame.
#include "reports/register_ledger.h"
#include "reports/ywyxstj.h"
#include "core/kept/keptfigures.h"
#include "core/kept/stockmonths.h"
#include "platform/db/dataset.h"
#include "reportsfixture.h"
#include "support/clerkkeys.h"
#include "support/pagereads.h"
#include "support/listexport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <sqlite3.h>

namespace {

// The statements every connection of the program runs (the window's and
// the kept readers'), each with whether the window's thread ran it, while
// a test listens.
struct Ran {
    QString sql;
    bool windowThread;
};
std::atomic<bool> g_listening{false};
std::mutex g_ranMutex;
QList<Ran> g_ran;
int noteStatement(unsigned, void*, void* stmt, void*)
{
    if (!g_listening)
        return 0;
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    const bool here = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    const std::lock_guard<std::mutex> lock(g_ranMutex);
    g_ran << Ran{QString::fromUtf8(sql ? sql : ""), here};
    return 0;
}
void traceStatements(sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, noteStatement, nullptr); }
void noClose(sqlite3*) {}
const bool g_traced = (db::addConnectionSetup(&traceStatements, &noClose), true);

// Listens from its making to its end.
class Statements {
public:
    Statements()
    {
        const std::lock_guard<std::mutex> lock(g_ranMutex);
        g_ran.clear();
        g_listening = true;
    }
    ~Statements() { g_listening = false; }
    // those holding every part given, run on the window's thread or elsewhere
    QStringList holding(const QStringList& parts, bool windowThread) const
    {
        const std::lock_guard<std::mutex> lock(g_ranMutex);
        QStringList out;
        for (const Ran& r : std::as_const(g_ran)) {
            bool all = r.windowThread == windowThread;
            for (const QString& p : parts)
                all = all && r.sql.contains(p);
            if (all)
                out << r.sql.left(160);
        }
        return out;
    }
};

class SalesmanWindow : public ReportsFixture {
protected:
    // the combo of salesmen carries the page's own caption
    static bool labelled(QWidget* page, const QString& caption)
    {
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == caption)
                return true;
        return false;
    }

    // 查询 asked through its dialog with the documents of one type (the
    // first choice: every type, whatever the dialog was left with)
    static void searchDocuments(TF_Ywyxstj* w, const QString& type = {})
    {
        QTimer::singleShot(0, [type] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_TRUE(d);
            auto* kind = d->findChild<QComboBox*>("comDj");
            kind->setCurrentIndex(type.isEmpty() ? 0 : kind->findText(type));
            clerk::shot(d, "ywyxstj_cx");
            clerk::click(d->findChild<QPushButton*>("btnOk"));
        });
        w->btn_Search1->click();
    }

    void SetUp() override
    {
        ReportsFixture::SetUp();
        registerLedgerReportForms();
        exec("insert into jxc_user (u_sn,u_name,u_tc,u_jy) values ('U1','周明',5,0)");
        exec("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje,ls_sfje,ls_yhje,ls_hkje) "
             "values ('XS260305-0001','100002','100001','U1','2026-03-05',1,1000,800,0,0)");
        exec("insert into jxc_ysyfk (k_djlx,k_rq,u_sn,k_ghskh,k_sfje,k_yfje) values "
             "('SK','2026-03-06','U1','100002',100,0)");
    }
};

TEST_F(SalesmanWindow, ListsEachSalesmanAndTheChosenOnesCustomers)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    w->cxPage->setCurrentIndex(1);
    StatPanel* p = w->panel;
    DataGrid* g = p->grid();
    const int row = column(g, "u_sn").indexOf("U1");
    ASSERT_GE(row, 0);
    EXPECT_EQ(column(g, "yfje").value(row), "1000");
    EXPECT_EQ(column(g, "sfje").value(row), "900");
    EXPECT_EQ(column(g, "wfje").value(row), "100");
    EXPECT_EQ(column(g, "tcje").value(row), "45");
    EXPECT_EQ(g->footerText("u_name"), "业务员数量:2");
    EXPECT_EQ(exported(p, "ywyxstj").dataRowCount(), 2);
    EXPECT_TRUE(labelled(p, "业务员名称："));
    reportShot(w, "ywyxstj");
    p->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.last().text.contains("周明"));
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();

    p->comUser->setCurrentIndex(p->comUser->findText("周明"));
    p->selectView(1);
    p->search();
    g = p->grid();
    const int c = column(g, "kh_name").indexOf("华联超市");
    ASSERT_GE(c, 0);
    EXPECT_EQ(column(g, "hjje").value(c), "1000");
    EXPECT_EQ(column(g, "wfje").value(c), "100");
    reportShot(w, "ywyxstj_customers");

    // 查看单据 leads to the documents of the detail page
    w->detail->viewButtons[1]->click();
    w->btn_Chakan2->click();
    EXPECT_EQ(w->cxPage->currentIndex(), 0);
    EXPECT_EQ(w->detail->currentView(), 0);
    EXPECT_EQ(w->detail->result(), &F_DataModule->Q_Xstj);
}


// Opening works out the documents page only; the performance follows when
// its page is shown, each time afresh after the window is opened again.
TEST_F(SalesmanWindow, PerformanceIsWorkedOutWhenItsPageIsShown)
{
    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    const auto sold = [w] {
        DataGrid* g = w->panel->grid();
        return column(g, "yfje").value(column(g, "u_sn").indexOf("U1"));
    };
    EXPECT_FALSE(F_DataModule->Q_Xstj5.active());
    w->cxPage->setCurrentIndex(1);
    EXPECT_EQ(sold(), "1000");

    exec("update jxc_lsxsd set ls_yfje=1500");
    w->close();
    w = open<TF_Ywyxstj>("TF_Ywyxstj");
    EXPECT_EQ(w->cxPage->currentIndex(), 0);
    EXPECT_FALSE(F_DataModule->Q_Xstj5.active());
    w->cxPage->setCurrentIndex(1);
    EXPECT_EQ(sold(), "1500");
}


// The sales detail page, which the window opens on: the documents by the
// salesman's code on their head (a namesake's sale is not his), the goods
// pages by the name on the ledger rows; a return negative, the query
// dialog's document type, the pages printed.
TEST_F(SalesmanWindow, SalesDetailPageListsTheSalesmansDocuments)
{
    exec("insert into jxc_user (u_sn,u_name,u_tc,u_jy) values ('U2','周明',5,0)");
    const QString today = "2026-03-05";   // within the month the fixture's clock shows
    auto ledger = [&](const char* flag, const char* number, double qty, double amount) {
        exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,"
                            "gl_lr,u_name,ghs_sn,ghs_name) values ('%1','%2','%3','G001','螺丝刀','100001','主仓库',%4,%5,"
                            "%6,'周明','100002','华联超市')")
                 .arg(flag, number, today)
                 .arg(qty)
                 .arg(amount)
                 .arg(amount / 4));
    };
    exec("update jxc_lsxsd set gl_djh='XS1'");
    ledger("xs", "XS1", 10, 1000);
    exec(QString("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,u_sn,th_xsrq,th_status,th_yfje,th_sfje) values "
          "('XT1','100002','100001','U1','" + today + "',1,-200,-200)"));
    exec("insert into jxc_xsthsp (gl_djh,g_sn,th_sl,th_dj,th_zje) values ('XT1','G001',2,100,200)");
    ledger("xt", "XT1", -2, -200);
    exec(QString("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje,ls_sfje,ls_yhje,ls_hkje) "
          "values ('XS2','100002','100001','U2','" + today + "',1,300,300,0,0)"));
    ledger("xs", "XS2", 3, 300);

    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    EXPECT_EQ(w->cxPage->currentIndex(), 0);
    StatPanel* p = w->detail;
    EXPECT_EQ(column(p->grid(), "djh").size(), 3);
    p->comUser->setCurrentIndex(p->comUser->findText("周明"));   // the first 周明, U1
    clerk::showActive(w);
    clerk::press(Qt::Key_F2);
    EXPECT_EQ(column(p->grid(), "djh"), QStringList({"XT1", "XS1"}));
    EXPECT_EQ(p->grid()->footerText("djh"), "记录数：2");
    EXPECT_TRUE(labelled(p, "业务员名称："));
    EXPECT_EQ(column(p->grid(), "yfje").value(0), "-200");
    EXPECT_EQ(column(p->grid(), "lr").value(0), "-50");
    EXPECT_EQ(column(w->cxGrid11, "sl"), QStringList({"2"}));
    EXPECT_EQ(exported(p, "ywyxstj_detail").dataRowCount(), 2);
    reportShot(w, "ywyxstj_detail");
    p->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.last().text.contains("周明销售明细单据表"));
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();

    // the query dialog: returns only
    searchDocuments(w, QStringLiteral("退货单"));
    EXPECT_EQ(column(p->grid(), "djh"), QStringList({"XT1"}));

    // the goods summary, net of the return, and its ledger rows below: the
    // namesake's sale carries the same name
    p->viewButtons[1]->click();
    EXPECT_EQ(column(p->grid(), "sl"), QStringList({"11"}));
    EXPECT_EQ(column(w->cxGrid21, "gl_djh").size(), 3);
    const office::Sheet goodsSheet = exported(p, "ywyxstj_goods");
    EXPECT_EQ(goodsSheet.dataRowCount(), 1);
    EXPECT_EQ(goodsSheet.cell(0, 0).toString(), "商品名称");   // not the hidden code
    reportShot(w, "ywyxstj_goods");
    p->printList();
    ASSERT_EQ(previews.size(), 2);
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();
    p->viewButtons[2]->click();
    EXPECT_EQ(column(p->grid(), "gl_djh"), QStringList({"XT1"}));
    reportShot(w, "ywyxstj_lines");
    p->printList();
    ASSERT_EQ(previews.size(), 3);
    EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty())
        << previews.last().pages.unknownFields.join(",").toStdString();
}

// The goods pages take a salesman's ledger rows by the name they carry: a
// row without a sales head (a write-off of his receipt) is his, and the
// salesmen's pages add up to the page of all.
TEST_F(SalesmanWindow, GoodsPagesOfEachSalesmanAddUpToAll)
{
    exec("insert into jxc_user (u_sn,u_name,u_tc,u_jy) values ('U3','李强',0,0)");
    exec("update jxc_lsxsd set gl_djh='XS1'");
    exec("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje,ls_sfje,ls_yhje,ls_hkje) "
         "values ('XS2','100002','100001','U3','2026-03-05',1,60,60,0,0)");
    const struct {
        const char* flag;
        const char* number;
        const char* goods;
        double qty, amount;
        const char* salesman;
    } rows[] = {{"xs", "XS1", "G001", 10, 1000, "周明"},
                {"xs", "XS2", "G001", 2, 60, "李强"},
                {"xs", "XS2", "G002", 1, 30, "李强"},
                {"xs", "SK260305-0001", "G001", 1, 100, "周明"}};   // no sales head
    for (const auto& r : rows)
        exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,"
                            "gl_lr,u_name,ghs_sn,ghs_name) values ('%1','%2','2026-03-05','%3','货','100001','主仓库',"
                            "%4,%5,0,'%6','100002','华联超市')")
                 .arg(r.flag, r.number, r.goods)
                 .arg(r.qty)
                 .arg(r.amount)
                 .arg(QString::fromUtf8(r.salesman)));

    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    StatPanel* p = w->detail;
    clerk::showActive(w);
    searchDocuments(w);
    // per goods page: the sums of a column for all, for 周明 and for 李强
    const auto sums = [&](int view, const char* field) {
        QStringList out;
        for (const char* who : {"所有员工", "周明", "李强"}) {
            p->comUser->setCurrentIndex(p->comUser->findText(QString::fromUtf8(who)));
            p->selectView(view);
            p->search();
            double sum = 0;
            for (const QString& v : column(p->grid(), field))
                sum += v.toDouble();
            out << QString::number(sum);
        }
        return out;
    };
    EXPECT_EQ(sums(1, "sl"), QStringList({"14", "11", "3"}));
    EXPECT_EQ(sums(2, "gl_zje"), QStringList({"1190", "1100", "90"}));
    // the ledger rows below the summary, of G001
    p->comUser->setCurrentIndex(p->comUser->findText("周明"));
    p->selectView(1);
    p->search();
    rowsIn(w);
    EXPECT_EQ(column(w->cxGrid21, "gl_djh"), QStringList({"SK260305-0001", "XS1"}));
    // the documents stay those whose head names him
    p->selectView(0);
    p->search();
    EXPECT_EQ(column(p->grid(), "djh"), QStringList({"XS1"}));
}

// A busy month's goods page reads goods by goods and its documents page
// down the heads' date index; their footers, which read the documents'
// figures and find each goods by one step (a quiet month's down the date
// index), add up what the pages list, for everyone and for one salesman,
// rows the joins leave out among them.
TEST_F(SalesmanWindow, TheFootersOfABusyMonthAddUpWhatThePagesList)
{
    {
        // many rows at once: the month figures made again after them
        db::Transaction t(accountDb());
        keptfigures::pause({QStringLiteral("jxc_stockmonth")});
        exec("with recursive n(i) as (select 1 union all select i+1 from n where i<21000) "
             "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,gl_lr,u_name) "
             "select iif(i%7,'xs','xt'),iif(i%7,'XS','XT')||(i%50),'2026-03-'||printf('%02d',1+i%28),"
             "iif(i%3,'G001','G002'),'货','100001','主仓库',iif(i%7,1+i%4,-1),iif(i%7,2.5*(1+i%4),-2.5),0.5*(i%5),"
             "iif(i%2,'周明','李强') from n");
        keptfigures::ensure();
        t.commit();
        // rows the pages' joins leave out: goods not in the book, a
        // warehouse gone, and a goods in the book without a class
        exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,gl_lr,u_name) "
             "values ('xs','XS1','2026-03-05','G404','货','100001','主仓库',5,50,5,'周明'),"
             "('xs','XS2','2026-03-06','G001','货','999999','旧仓库',7,70,7,'周明'),"
             "('xt','XT1','2026-03-07',null,'货','100001','主仓库',-1,-9,-1,'李强')");
        exec("update jxc_goods set gc_sn='gone' where g_sn='G002'");
        // a quiet month, of fewer ledger rows than goods would have
        // probes: its goods read down the date index
        exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,gl_lr,u_name) "
             "values ('xs','XS3','2026-04-05','G001','货','100001','主仓库',2,20,4,'周明'),"
             "('XT','XT2','2026-04-06','g002','货','100001','主仓库',-1,-10,-2,'李强'),"
             "('xs','XS4','2026-04-07','G002','货','999999','旧仓库',3,30,6,'周明'),"
             "('xs','XS5','2026-04-08','G404','货','100001','主仓库',1,10,2,'周明'),"
             "('jh','JH1','2026-04-09','G002','货','100001','主仓库',9,90,0,'周明')");
        // the documents' heads, one of them not approved
        exec("with recursive n(i) as (select 0 union all select i+1 from n where i<49) "
             "insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje,ls_sfje,ls_yhje,ls_hkje) "
             "select 'XS'||i,'100002','100001',iif(i%2,'U1','100001'),'2026-03-10',iif(i=7,0,1),100+i,80+i,0,0 from n");
        exec("with recursive n(i) as (select 0 union all select i+1 from n where i<49) "
             "insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,u_sn,th_xsrq,th_status,th_yfje,th_sfje) "
             "select 'XT'||i,'100002','100001','U1','2026-03-12',1,-10-i,-5 from n");
    }
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    StatPanel* p = w->detail;
    p->tdate1->setDate(QDate(2026, 3, 1));
    p->tdate2->setDate(QDate(2026, 3, 31));
    const struct {
        int view;
        const char* who;
        QStringList fields;
        bool allTime;
    } cases[] = {{0, "所有员工", {"yfje", "sfje", "lr"}, false},
                 {0, "周明", {"yfje", "sfje", "lr"}, false},
                 {1, "所有员工", {"sl", "zje", "lr", "g_kc"}, false},
                 {1, "周明", {"sl", "zje", "lr", "g_kc"}, false},
                 {2, "所有员工", {"gl_sl", "gl_zcb", "gl_zje", "gl_lr"}, false},
                 {2, "周明", {"gl_sl", "gl_zcb", "gl_zje", "gl_lr"}, false},
                 {0, "所有员工", {"yfje", "sfje", "lr"}, true},
                 {1, "所有员工", {"sl", "zje", "lr", "g_kc"}, true},
                 {1, "周明", {"sl", "zje", "lr", "g_kc"}, true}};
    // over all time again once every row is in a warehouse listed, which
    // the goods' footer then counts from the kept sales groups
    for (const bool everyWarehouseListed : {false, true}) {
        if (everyWarehouseListed)
            exec("delete from jxc_goodslist where ck_sn='999999'");
        for (const auto& c : cases) {
            for (const int month : {3, 4}) {
                if ((everyWarehouseListed && !c.allTime) || (c.allTime && month == 4))
                    continue;
                SCOPED_TRACE(std::to_string(c.view) + " " + c.who +
                             (c.allTime ? " all time" : " month " + std::to_string(month)) +
                             (everyWarehouseListed ? " every warehouse listed" : ""));
                p->comUser->setCurrentIndex(p->comUser->findText(QString::fromUtf8(c.who)));
                p->selectView(c.view);
                if (c.allTime) {
                    p->showPeriod(QStringLiteral("所有时间(&A)"));
                } else {
                    p->tdate1->setDate(QDate(2026, month, 1));
                    p->tdate2->setDate(QDate(2026, month, month == 3 ? 31 : 30));
                }
                p->search();
                db::Dataset* q = p->result();
                if (month == 3)
                    ASSERT_TRUE(q->canFetchMore());
                int rows = 0;
                QMap<QString, double> listed;
                q->forEachRow([&](const QVector<QVariant>& row) {
                    ++rows;
                    for (const QString& f : c.fields)
                        listed[f] += row.value(q->fieldIndex(f)).toDouble();
                    return true;
                });
                EXPECT_EQ(q->recordCount(), rows);
                for (const QString& f : c.fields)
                    EXPECT_DOUBLE_EQ(q->sum(f), listed[f]) << f.toStdString();
            }
        }
    }
    db::Dataset::setDefaultPageSize(savedPage);
}

// The documents page over all time: its footer, worked out on one of the
// book's readers while the window goes on, counts the approved documents
// with sale or return rows in a listed warehouse and adds up their heads'
// amounts and their rows' margins; the window's thread reads none of it.
TEST_F(SalesmanWindow, DocumentsFooterOfAllTimeIsAddedUpOffTheWindowsThread)
{
    exec("insert into jxc_user (u_sn,u_name,u_tc,u_jy) values ('U3','李强',0,0)");
    exec("update jxc_lsxsd set gl_djh='XS0'");   // a head without rows: not listed
    const struct {
        const char* number;
        const char* salesman;
        const char* warehouse;
        int status;
        double due, paid;
    } heads[] = {{"XS1", "U1", "100001", 1, 1000, 800},
                 {"XS2", "U3", "100001", 1, 300, 300},
                 {"XS3", "U1", "100001", 0, 70, 0},      // not approved
                 {"XS4", "U1", "999999", 1, 40, 40},     // its warehouse gone
                 {"XS5", "U1", "100001", 1, 90, 90}};    // rows of returns only
    for (const auto& h : heads)
        exec(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje,ls_sfje,ls_yhje,"
                            "ls_hkje) values ('%1','100002','%2','%3','2026-03-05',%4,%5,%6,0,0)")
                 .arg(QLatin1String(h.number), QLatin1String(h.warehouse), QLatin1String(h.salesman))
                 .arg(h.status)
                 .arg(h.due)
                 .arg(h.paid));
    exec("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,u_sn,th_xsrq,th_status,th_yfje,th_sfje) values "
         "('XT1','100002','100001','U1','2026-03-07',1,-200,-150)");
    const struct {
        const char* flag;
        const char* number;
        const char* date;
        double margin;
    } rows[] = {{"xs", "XS1", "2026-03-05", 100}, {"xs", "XS1", "2026-03-05", 50},
                {"xs", "XS2", "2026-03-05", 60},  {"xs", "XS2", "2024-11-30", 10},   // a row of long ago
                {"xs", "XS3", "2026-03-05", 7},   {"xs", "XS4", "2026-03-05", 4},
                {"xt", "XS5", "2026-03-05", 9},   {"xt", "XT1", "2026-03-07", -30}};
    for (const auto& r : rows)
        exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,"
                            "gl_lr,u_name,ghs_sn,ghs_name) values ('%1','%2','%3','G001','螺丝刀','100001','主仓库',1,"
                            "10,%4,'周明','100002','华联超市')")
                 .arg(QLatin1String(r.flag), QLatin1String(r.number), QLatin1String(r.date))
                 .arg(r.margin));
    // a page of a row: the footer is worked out by its own statement
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    clerk::showActive(w);
    searchDocuments(w);
    StatPanel* p = w->detail;
    DataGrid* g = p->grid();
    db::Dataset* q = p->result();
    rowsIn(w);
    Statements ran;
    QSignalSpy totals(q, &db::Dataset::totalsReady);
    p->setPeriod(QStringLiteral("所有时间(&A)"));
    rowsIn(w);
    g->view()->viewport()->repaint();   // the footer asks for its totals
    ASSERT_TRUE(clerk::waitUntil([&] { return q->totalsKnown(); }));
    EXPECT_EQ(ran.holding({"jxc_docfigures", "count(*)"}, true), QStringList()) << "the footer read on the window's thread";
    EXPECT_EQ(ran.holding({"jxc_docfigures", "count(*)"}, false).size(), 1);
    EXPECT_EQ(column(g, "djh"), QStringList({"XT1", "XS2", "XS1"}));
    // XS1, XS2 and XT1: 1000 + 300 − 200 due, 800 + 300 − 150 paid,
    // margins 100 + 50 + 60 + 10 − 30
    EXPECT_EQ(g->footerText("djh"), "记录数：3");
    EXPECT_EQ(g->footerText("yfje").remove(','), "1100.00");
    EXPECT_EQ(g->footerText("sfje").remove(','), "950.00");
    EXPECT_EQ(g->footerText("lr").remove(','), "190.00");
    db::Dataset::setDefaultPageSize(savedPage);
}

// The performance lists a few salesmen, all on its first page: its footer
// comes with that page, the statement is not run again beside it to count.
TEST_F(SalesmanWindow, PerformanceFooterComesWithItsFirstPage)
{
    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    clerk::showActive(w);
    Statements ran;
    w->cxPage->setCurrentIndex(1);
    StatPanel* p = w->panel;
    db::Dataset* q = p->result();
    p->grid()->view()->viewport()->repaint();   // the footer asks while the page is on its way
    ASSERT_TRUE(clerk::waitUntil([&] { return !q->firstPageAhead() && q->totalsKnown(); }));
    EXPECT_EQ(ran.holding({"with r(u_sn", "count(*)"}, false), QStringList());
    EXPECT_EQ(ran.holding({"with r(u_sn"}, true), QStringList());
    EXPECT_EQ(ran.holding({"with r(u_sn"}, false).size(), 1);
    EXPECT_EQ(p->grid()->footerText("u_name"), "业务员数量:2");
    EXPECT_EQ(p->grid()->footerText("yfje").remove(','), "1000.00");
}

// Ctrl+End on each detail page of a busy month reads its last rows from
// the end, not every row before them, and the rows before the last come
// after them in the page's order: documents of both kinds on the same
// days, goods by goods, ledger rows of the same day and document.
TEST_F(SalesmanWindow, CtrlEndOnEachDetailPageReadsItsLastRowsFromTheEnd)
{
    for (const char* sn : {"G003", "G004", "G005"})
        goods(sn, "套筒", "TT", "002", 8, 0);
    {
        db::Transaction t(accountDb());
        keptfigures::pause({QStringLiteral("jxc_stockmonth")});
        exec("with recursive n(i) as (select 1 union all select i+1 from n where i<21000) "
             "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,gl_lr,u_name) "
             "select iif(i%7,'xs','xt'),iif(i%7,'XS','XT')||(i%50),'2026-03-'||printf('%02d',1+i%28),"
             "'G00'||(1+i%5),'货','100001','主仓库',iif(i%7,1+i%4,-1),iif(i%7,2.5*(1+i%4),-2.5),0.5*(i%5),"
             "iif(i%2,'周明','李强') from n");
        keptfigures::ensure();
        t.commit();
    }
    exec("with recursive n(i) as (select 0 union all select i+1 from n where i<49) "
         "insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,u_sn,ls_xsrq,ls_status,ls_yfje,ls_sfje,ls_yhje,ls_hkje) "
         "select 'XS'||i,'100002','100001','U1','2026-03-'||printf('%02d',1+i%9),1,100+i,80+i,0,0 from n");
    exec("with recursive n(i) as (select 0 union all select i+1 from n where i<49) "
         "insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,u_sn,th_xsrq,th_status,th_yfje,th_sfje) "
         "select 'XT'||i,'100002','100001','U1','2026-03-'||printf('%02d',1+i%9),1,-10-i,-5 from n");
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    w->show();
    StatPanel* p = w->detail;
    p->tdate1->setDate(QDate(2026, 3, 1));
    p->tdate2->setDate(QDate(2026, 3, 31));
    const struct {
        int view;
        QStringList fields;   // a row as the test tells it
        const char* order;    // the page's own statements in its order
    } cases[] = {{0, {"djh", "rq", "yfje"}, "order by rq desc,djh desc"},
                 {1, {"g_sn", "sl", "zje"}, "order by a.g_sn"},
                 {2, {"gl_djh", "gl_kdrq", "gl_zje"}, "order by a.gl_kdrq desc,a.gl_djh"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        p->selectView(c.view);
        p->search();
        db::Dataset* q = p->result();
        ASSERT_TRUE(q->canFetchMore());
        const auto rowText = [&](const QVector<QVariant>& row) {
            QStringList parts;
            for (const QString& f : c.fields)
                parts << row.value(q->fieldIndex(f)).toString();
            return parts.join('|');
        };
        QStringList listed;
        q->forEachRow([&](const QVector<QVariant>& row) {
            listed << rowText(row);
            return true;
        });
        ASSERT_GT(listed.size(), 4);
        DataGrid* g = p->grid();
        g->view()->setFocus();
        pagereads::OffsetsOf reads{QString::fromLatin1(c.order)};
        sqlite3_trace_v2(accountDb().handle(), SQLITE_TRACE_STMT, pagereads::largestOffsetOf, &reads);
        QTest::keyClick(g->view(), Qt::Key_End, Qt::ControlModifier);
        clerk::waitUntil([&] { return q->recNo() == listed.size(); });
        EXPECT_EQ(q->recNo(), listed.size());
        const int last = listed.size() - 1;
        for (int i = last; i >= std::max(0, last - 5); --i) {
            QVector<QVariant> row;
            for (int col = 0; col < q->fieldCount(); ++col)
                row << q->fields(col).value();
            EXPECT_EQ(rowText(row), listed[i]) << i;
            q->prior();
        }
        sqlite3_trace_v2(accountDb().handle(), 0, nullptr, nullptr);
        EXPECT_EQ(reads.largest, 0) << "no page is counted off from the start";
    }
    w->close();
    db::Dataset::setDefaultPageSize(savedPage);
}

// 导出为Excel on the goods' ledger rows and on the salesmen exports the
// grid clicked; an empty one says there is nothing to export.
TEST_F(SalesmanWindow, RightClickExportsTheLedgerRowsAndTheSalesmen)
{
    exec("update jxc_lsxsd set gl_djh='XS1'");
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,ck_name,gl_sl,gl_zje,gl_lr,u_name,"
         "ghs_sn,ghs_name) values ('xs','XS1','2026-03-05','G001','螺丝刀','100001','主仓库',10,1000,250,'周明',"
         "'100002','华联超市')");
    auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
    clerk::showActive(w);
    w->detail->viewButtons[1]->click();
    const struct {
        const char* what;
        int page;
        DataGrid* grid;
        int rows;
    } cases[] = {{"ledger rows", 0, w->cxGrid21, 1}, {"salesmen", 1, w->panel->grids.value(0), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->cxPage->setCurrentIndex(c.page);
        QCoreApplication::processEvents();
        rowsIn(w);
        QMenu* menu = clerk::rightClick(c.grid->view(), 0);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(clerk::menuItems(menu), QStringList{"导出为Excel(&E)"});
        const QString path = QDir(folder()).filePath(QString::fromUtf8(c.what) + ".xlsx");
        ui->fileNames.enqueue(path);
        QTest::keyClick(menu, Qt::Key_E);
        office::Sheet book;
        ASSERT_TRUE(office::readFirstSheet(path, &book));
        book = listexport::rowsOf(book);
        EXPECT_EQ(book.dataRowCount(), c.rows);
        EXPECT_EQ(book.titles(), c.grid->exportHeaders());
    }
    // no ledger rows below: nothing to export, no file asked for
    w->cxPage->setCurrentIndex(0);
    F_DataModule->Q_Xstj3.close();
    ui->clear();
    w->btnRExcel->trigger();
    EXPECT_EQ(ui->texts(), QStringList{"没有可导出的数据！"});
}

// Money on the sales detail follows the rights column by column, margins
// need both; the performance page shows all to anyone; both pages print.
TEST_F(SalesmanWindow, MoneyColumnsFollowTheRights)
{
    struct Case {
        bool cost, price;
        bool amounts, margins, costs;
    };
    const Case cases[] = {{true, true, true, true, true},
                          {false, true, true, false, false},
                          {true, false, false, false, true}};
    for (const Case& c : cases) {
        showCostRight = c.cost;
        showPriceRight = c.price;
        auto* w = open<TF_Ywyxstj>("TF_Ywyxstj");
        StatPanel* p = w->detail;
        const std::string label = std::to_string(c.cost) + "/" + std::to_string(c.price);
        EXPECT_EQ(p->grids[0]->columnVisible("yfje"), c.amounts) << label;
        EXPECT_EQ(p->grids[0]->columnVisible("lr"), c.margins) << label;
        EXPECT_EQ(p->grids[0]->columnVisible("lrl"), c.margins) << label;
        EXPECT_EQ(p->grids[2]->columnVisible("gl_cbj"), c.costs) << label;
        EXPECT_EQ(w->cxGrid11->columnVisible("zcb"), c.costs) << label;
        EXPECT_EQ(w->cxGrid21->columnVisible("gl_lr"), c.margins) << label;
        EXPECT_TRUE(w->panel->grid()->columnVisible("yfje")) << label;
        EXPECT_TRUE(w->panel->grid()->columnVisible("tcje")) << label;
        EXPECT_TRUE(p->btn_Prin->isEnabled()) << label;
        EXPECT_TRUE(w->panel->btn_Prin->isEnabled()) << label;
        w->close();
    }
}

}  // namespace
