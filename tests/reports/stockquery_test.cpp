// The stock query (current and historical), the stock check and the stock
// synchronisation.
#include "core/kept/keptfigures.h"
#include "core/kept/stockbalances.h"
#include "core/stocksync.h"
#include "coreui/liststatements.h"
#include "platform/os/clock.h"
#include "reports/jxcmx.h"
#include "reports/kccx.h"
#include "reports/register_ledger.h"
#include "reportsfixture.h"
#include "shell/sendmail.h"
#include "support/clerkkeys.h"
#include "support/workstation.h"
#include "support/listexport.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <sqlite3.h>
#include <functional>

namespace {

class StockQuery : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        sysParams.cs_ys = "1";
        // G001: 10 in 主仓库 at 5, 4 in 分仓库 at 8; G002: +3 and -3 at 主仓库 (total 0)
        stock("G001", "100001", 10, 5, 2);
        stock("G001", "100002", 4, 8, 0);
        stock("G002", "100001", 3, 20, 0);
        stock("G002", "100002", -3, 30, 0);
        exec("update jxc_goods set g_pjjj=21 where g_sn='G002'");
        ledger("cj", "CJ260301-0001", "2026-03-01", "G001", "100001", "100002", 5, 12, 12);
        ledger("xs", "XS260310-0001", "2026-03-10", "G001", "100001", "100002", 15, 2, 10);
        ledger("cj", "CJ260305-0001", "2026-03-05", "G001", "100002", "100002", 8, 4, 4);
        ledger("cj", "CJ260305-0002", "2026-03-05", "G002", "100001", "100002", 20, 3, 3);
        ledger("cj", "CJ260306-0001", "2026-03-06", "G002", "100002", "100002", 30, 2, 2);
    }
    void TearDown() override
    {
        Clock::setReal();
        ReportsFixture::TearDown();
    }
    static void stock(const char* goods, const char* warehouse, double qty, double cost, double sold)
    {
        exec(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('%1','%2',%3,%4,%5)")
                 .arg(QLatin1String(goods), QLatin1String(warehouse))
                 .arg(qty)
                 .arg(cost)
                 .arg(sold));
    }
    static QString field(db::Dataset* d, const char* goods, const char* f)
    {
        return d->locate("g_sn", goods) ? d->fieldByName(f).asString() : QStringLiteral("(none)");
    }
};

TEST_F(StockQuery, CurrentStockOverAllWarehousesAndOne)
{
    auto* w = open<TF_Kccx>("TF_Kccx");
    StatPanel* p = w->current;
    db::Dataset* q = p->result();
    EXPECT_EQ(column(p->grid(), "g_sn"), QStringList({"G001", "G002"}));   // never the discount goods
    EXPECT_EQ(field(q, "G001", "kcsl"), "14");
    EXPECT_EQ(field(q, "G001", "cbjj"), "5.86");    // (50 + 32) / 14
    EXPECT_EQ(field(q, "G001", "kczje"), "82.04");
    EXPECT_EQ(field(q, "G001", "xszje"), "210");
    // a total of 0: the goods' average, no value
    EXPECT_EQ(field(q, "G002", "cbjj"), "21");
    EXPECT_EQ(field(q, "G002", "kczje"), "0");
    EXPECT_EQ(p->grid()->footerText("g_sn"), "合计：");
    EXPECT_EQ(p->grid()->footerText("g_name"), "2");
    // stock 4 below a minimum of 5 is red, the rest not
    p->comCk->setCurrentIndex(p->comCk->findText("分仓库"));
    ASSERT_TRUE(q->locate("g_sn", "G001"));
    EXPECT_EQ(field(q, "G001", "kcsl"), "4");
    EXPECT_EQ(field(q, "G001", "cbjj"), "8");
    EXPECT_EQ(p->grid()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    reportShot(w, "kccx_one");
    // no zero stock; disabled goods only when asked
    p->comCk->setCurrentIndex(0);
    EXPECT_FALSE(p->grid()->model()->index(1, 0).data(Qt::ForegroundRole).isValid());   // 0 against 0
    p->switchBoxes["chk0"]->setChecked(true);
    EXPECT_EQ(column(p->grid(), "g_sn"), QStringList({"G001"}));
    p->switchBoxes["chk0"]->setChecked(false);
    exec("update jxc_goods set g_jy=1 where g_sn='G002'");
    p->search();
    EXPECT_EQ(column(p->grid(), "g_sn"), QStringList({"G001"}));
    p->switchBoxes["chkJy"]->setChecked(true);
    EXPECT_EQ(column(p->grid(), "g_sn"), QStringList({"G001", "G002"}));
    reportShot(w, "kccx");
}

TEST_F(StockQuery, RestrictedOperatorSumsHisWarehousesOnly)
{
    sysParams.cs_cgyh = "1";
    curRoleSn = "100002";
    curAdminSn = "100002";
    auto* w = open<TF_Kccx>("TF_Kccx");
    EXPECT_EQ(w->current->comCk->count(), 1);
    w->current->comCk->setCurrentIndex(-1);   // as "all warehouses" would read
    w->current->search();
    EXPECT_EQ(field(w->current->result(), "G001", "kcsl"), "4");
}

// Without the cost right the cost columns stay out of the grid and the
// export; the print needs both rights.
TEST_F(StockQuery, CostColumnsFollowTheRights)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    auto* w = open<TF_Kccx>("TF_Kccx");
    w->current->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].text.contains("所有仓库"));
    EXPECT_TRUE(previews[0].text.contains("螺丝刀"));
    EXPECT_TRUE(previews[0].pages.unknownFields.isEmpty());
    office::Sheet all = exported(w->current, "kccx");
    EXPECT_GE(all.column("库存总值"), 0);
    EXPECT_EQ(all.dataRowCount(), 2);

    showCostRight = false;
    open<TF_Kccx>("TF_Kccx");
    for (const char* f : {"cbjj", "kczje", "g_scjj"})
        EXPECT_FALSE(w->current->grid()->columnVisible(f)) << f;
    EXPECT_TRUE(w->current->grid()->columnVisible("xszje"));
    office::Sheet bare = exported(w->current, "kccx_nocost");
    EXPECT_EQ(bare.column("库存总值"), -1);
    EXPECT_EQ(bare.column("成本均价"), -1);
    EXPECT_GE(bare.column("售价总值"), 0);
    EXPECT_FALSE(w->current->btn_Prin->isEnabled());
    w->current->printList();
    EXPECT_EQ(previews.size(), 1);
    // the history's cost columns too
    w->cxPage->setCurrentIndex(1);
    EXPECT_FALSE(w->history->grid()->columnVisible("gl_kczje"));
}

// The list's right-click menu: the buttons' actions under their rights,
// the current goods' name and code copied, the export, the list layout.
TEST_F(StockQuery, ListMenuCopiesExportsAndFollowsTheButtons)
{
    auto* w = open<TF_Kccx>("TF_Kccx");
    clerk::showActive(w);
    QTableView* list = w->current->grid()->view();
    QMenu* menu = clerk::rightClick(list, 1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(clerk::menuItems(menu), QStringList({"修改成本均价(&W)", "查看该商品变动情况(&X)", "复制商品名称(&Y)",
                                                   "复制商品编号(&Z)", "导出为Excel(&E)", "定义列表布局(&B)"}));
    clerk::shot(menu, "kccx_menu");
    QTest::keyClick(menu, Qt::Key_Y);
    EXPECT_EQ(QApplication::clipboard()->text(), "扳手");
    QTest::keyClick(clerk::rightClick(list, 0), Qt::Key_Z);
    EXPECT_EQ(QApplication::clipboard()->text(), "G001");

    const QString path = QDir(folder()).filePath("kccx_menu.xlsx");
    ui->fileNames.enqueue(path);
    QTest::keyClick(clerk::rightClick(list, 0), Qt::Key_E);
    office::Sheet book;
    ASSERT_TRUE(office::readFirstSheet(path, &book));
    book = listexport::rowsOf(book);
    EXPECT_EQ(book.dataRowCount(), 2);

    // the items a button stands for are offered with it, refused with it
    for (const bool on : {true, false}) {
        for (QPushButton* b : {w->btn_Xgjj, w->btn_Ckmx})
            b->setEnabled(on);
        menu = clerk::rightClick(list, 0);
        EXPECT_EQ(menu->actions().value(0)->isEnabled(), on);
        EXPECT_EQ(menu->actions().value(1)->isEnabled(), on);
        menu->close();
    }

    // the layout: the hint first, then stored
    ui->clear();
    QTest::keyClick(clerk::rightClick(list, 0), Qt::Key_B);
    EXPECT_EQ(ui->modalShown, QStringList{"TF_GridMsg"});
    layoutHintOk = "1";
    menu = clerk::rightClick(list, 0);
    EXPECT_EQ(clerk::menuItems(menu).last(), "保存当前列表布局(&B)");
    QTest::keyClick(menu, Qt::Key_B);
    EXPECT_EQ(ui->lastText(), "布局调整成功！");
    EXPECT_TRUE(QFile::exists(file("Layout/kccx.ini")));
}

// 查看该商品变动情况 on a goods whose rows all lie before this month lists
// them: the movement detail opens on all time for the goods, not on an
// empty month.
TEST_F(StockQuery, GoodsMovementListsTheGoodsRowsOfEveryMonth)
{
    registerLedgerReportForms();
    exec("update jxc_goodslist set gl_kdrq='2026-02-05' where g_sn='G002'");
    auto* w = open<TF_Kccx>("TF_Kccx");
    clerk::showActive(w);
    QStringList listed;
    QString period;
    ui->onModal = [&](QWidget* m) -> int {
        auto* d = qobject_cast<TF_Jxcmx*>(m);
        if (!d)
            return 0;
        rowsIn(d);
        DataGrid* g = d->panel->grid();
        for (int r = 0; r < g->model()->rowCount(); ++r)
            listed << g->cellText(r, "g_sn") + " " + g->cellText(r, "gl_kdrq").left(10);
        period = d->panel->tdate1->date().toString("yyyy-MM-dd");
        d->resize(1366, 700);
        d->show();
        QApplication::processEvents();
        clerk::shot(d, "kccx_goods_movement");
        d->hide();
        return 0;
    };
    ASSERT_TRUE(w->current->result()->locate("g_sn", "G002"));
    QTest::keyClick(clerk::rightClick(w->current->grid()->view(), w->current->result()->recNo() - 1), Qt::Key_X);
    ui->onModal = nullptr;
    EXPECT_EQ(listed, (QStringList{"G002 2026-02-05", "G002 2026-02-05"}));
    EXPECT_EQ(period, "2000-01-01");
}

// The movement detail opened afterwards from the statistics menu forgets the
// goods the stock query named: the key empty, 精确查询 unticked, the usual
// caption, and 所有时间 lists every goods' rows.
TEST_F(StockQuery, MovementDetailOpenedAgainForgetsTheGoodsOfTheStockQuery)
{
    registerLedgerReportForms();
    auto* w = open<TF_Kccx>("TF_Kccx");
    clerk::showActive(w);
    ui->onModal = [](QWidget*) { return 0; };
    ASSERT_TRUE(w->current->result()->locate("g_sn", "G002"));
    QTest::keyClick(clerk::rightClick(w->current->grid()->view(), w->current->result()->recNo() - 1), Qt::Key_X);
    ui->onModal = nullptr;
    w->hide();

    auto* d = static_cast<TF_Jxcmx*>(Forms::byClassName("TF_Jxcmx"));
    ASSERT_EQ(d->panel->tKey->text(), "G002");
    Forms::activate(d);
    clerk::showActive(d);
    EXPECT_EQ(d->windowTitle(), "进销存明细表");
    EXPECT_TRUE(d->panel->tKey->text().isEmpty());
    EXPECT_FALSE(d->panel->switchBoxes.value("chkJq")->isChecked());
    for (QAction* a : d->panel->PopupMenu_Date->actions())
        if (a->text().startsWith("所有时间"))
            a->trigger();
    rowsIn(d);
    EXPECT_EQ(d->panel->tdate1->date().toString("yyyy-MM-dd"), "2000-01-01");
    EXPECT_EQ(d->panel->grid()->model()->rowCount(), getScalar("select count(*) from jxc_goodslist").toInt());
    QStringList goods;
    for (int r = 0; r < d->panel->grid()->model()->rowCount(); ++r)
        goods << d->panel->grid()->cellText(r, "g_sn");
    goods.removeDuplicates();
    EXPECT_GT(goods.size(), 1);
}

// The mailed stock workbook is the stock query's list as the clerk sees it:
// the same columns under the same captions, the shelf and the origin only
// where their switches show them in the window, with their figures.
TEST_F(StockQuery, MailedStockWorkbookCarriesTheListsColumns)
{
    exec("update jxc_goods set g_scjj=4.5,g_bz='常备',hj_name='A-3',g_sccs='五金厂' where g_sn='G001'");
    struct Switches {
        const char* shelf;    // cs_huojia
        const char* origin;   // cs_chandi
    } switches[] = {{"0", "0"}, {"1", "0"}, {"0", "1"}, {"1", "1"}};
    for (const Switches& on : switches) {
        SCOPED_TRACE(std::string(on.shelf) + on.origin);
        exec(QStringLiteral("update jxc_xtcs set cs_huojia=%1,cs_chandi=%2").arg(on.shelf, on.origin));
        loadSystemParameters();
        auto* window = open<TF_Kccx>("TF_Kccx");
        const QString path = QDir(folder()).filePath(QStringLiteral("商品库存.xlsx"));
        QString error;
        ASSERT_TRUE(dailymail::exportList(liststatements::stockList(), QDate(2026, 3, 19), path, &error))
            << error.toStdString();
        office::Sheet book;
        ASSERT_TRUE(office::readFirstSheet(path, &book, &error)) << error.toStdString();
        book = listexport::rowsOf(book);

        EXPECT_EQ(book.titles(), window->current->grid()->exportHeaders());
        EXPECT_EQ(book.column("所在货架") >= 0, *on.shelf == '1');
        EXPECT_EQ(book.column("生产厂商") >= 0, *on.origin == '1');
        ASSERT_EQ(book.dataRowCount(), 2);
        struct Case {
            const char* title;
            const char* expected;   // of G001, the first row
        } cases[] = {{"当前库存", "14"}, {"销售总数", "2"},   {"上次进价", "4.5"}, {"成本均价", "5.86"},
                     {"预设售价", "15"}, {"售价总值", "210"}, {"库存总值", "82.04"}, {"所在货架", "A-3"},
                     {"禁用", "0"},      {"生产厂商", "五金厂"}, {"备注", "常备"}};
        for (const Case& c : cases) {
            if (const int column = book.column(QString::fromUtf8(c.title)); column >= 0) {
                EXPECT_EQ(book.numberText(1, column), QString::fromUtf8(c.expected)) << c.title;
            }
        }
    }
}

TEST_F(StockQuery, HistoricalStockAtTheEndOfADay)
{
    ledger("cj", "CJ260310-0002", "2026-03-10", "G001", "100001", "100002", 5, 1, 11);   // same date, higher id
    auto* w = open<TF_Kccx>("TF_Kccx");
    w->cxPage->setCurrentIndex(1);
    StatPanel* h = w->history;
    EXPECT_EQ(h->comCk->currentText(), "主仓库");
    EXPECT_EQ(h->tdate1->date(), QDate(2026, 3, 20));
    db::Dataset* q = h->result();
    EXPECT_EQ(field(q, "G001", "gl_kc"), "11");
    EXPECT_EQ(field(q, "G002", "gl_kc"), "3");
    h->tdate1->setDate(QDate(2026, 3, 4));
    h->search();
    EXPECT_EQ(field(q, "G001", "gl_kc"), "12");
    EXPECT_EQ(field(q, "G002", "gl_kc"), "(none)");   // its first row comes later
    h->tdate1->setDate(QDate(2026, 2, 28));
    h->search();
    EXPECT_TRUE(q->isEmpty());
    h->tdate1->setDate(QDate(2026, 3, 20));
    h->comCk->setCurrentIndex(h->comCk->findText("分仓库"));
    EXPECT_EQ(field(q, "G002", "gl_kc"), "2");
    EXPECT_EQ(h->grid()->footerText("g_sn"), "记录数：2");
    reportShot(w, "kccx_history");
    const office::Sheet s = exported(h, "kccx_history");
    EXPECT_EQ(s.dataRowCount(), 2);
}

class StockCheck : public StockQuery {
protected:
    TF_kccx_Hd* check() { return open<TF_kccx_Hd>("TF_kccx_Hd"); }
    // Runs the synchronisation dialog in a direction (0 or 1), answering Yes.
    void synchronise(int direction)
    {
        auto* t = static_cast<TF_Kccx_Tb*>(Forms::byClassName("TF_Kccx_Tb"));
        Forms::activate(t);
        t->comKctb->setCurrentIndex(direction);
        if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty())
            t->grab().save(shots + "/kccx_tb.png");
        ui->answers.enqueue(Ui::Yes);
        t->btnSaveClick();
        EXPECT_EQ(ui->lastText(), "同步完成！");
    }
    // Every pair with ledger rows: the stock row holds what the ledger's rows sum to.
    static void expectStockIsLedger()
    {
        const db::Result r = accountDb().query(
            "select k.g_sn,k.ck_sn,k.kc_sl,(select sum(iif(l.gl_flag='xs' or l.gl_flag='xt' or l.gl_flag='ly' or "
            "l.gl_flag='lt',-l.gl_sl,l.gl_sl)) from jxc_goodslist l where l.g_sn=k.g_sn and l.ck_sn=k.ck_sn) "
            "from jxc_kcsp k where exists (select 1 from jxc_goodslist l where l.g_sn=k.g_sn and l.ck_sn=k.ck_sn)");
        for (const auto& row : r.rows)
            EXPECT_NEAR(row[2].toDouble(), row[3].toDouble(), 1e-6) << row[0].toString().toStdString() << " "
                                                                    << row[1].toString().toStdString();
    }
};

TEST_F(StockCheck, PlantedDifferenceIsListedAndTheLedgerBalanceReplacesTheStock)
{
    // G002 in 分仓库 holds -3 against a balance of 2; G001 in 主仓库 10 against 10
    TF_kccx_Hd* w = check();
    StatPanel* p = w->panel;
    EXPECT_EQ(column(p->grid(), "g_sn"), QStringList({"G002"}));
    EXPECT_EQ(column(p->grid(), "kc_sl"), QStringList({"-3"}));
    EXPECT_EQ(p->grid()->footerText("g_sn"), "记录数：1");
    reportShot(w, "kccx_hd");
    synchronise(0);
    EXPECT_EQ(num("select kc_sl from jxc_kcsp where g_sn='G002' and ck_sn='100002'"), 2);
    EXPECT_EQ(num("select g_kc from jxc_goods where g_sn='G002'"), 5);
    EXPECT_TRUE(p->result()->isEmpty());   // refreshed
    expectStockIsLedger();
}

// Compared a step of goods at a time (for the progress bar) the check finds
// the same pairs as in one step, whatever the step, also in one warehouse.
TEST_F(StockCheck, StepsOfGoodsFindTheSamePairs)
{
    // goods after the fixture's: odd ones off by one in 主仓库, a code in
    // other letter case, stock rows without ledger rows
    for (int i = 3; i <= 9; ++i) {
        const QByteArray g = QByteArray(i == 5 ? "g00" : "G00") + QByteArray::number(i);
        exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn) values ('%1','商品','1001')").arg(QLatin1String(g)));
        stock(g.constData(), "100001", i % 2 ? 5 : 4, 1, 0);
        if (i != 9)
            ledger("cj", "CJ260307-0009", "2026-03-07", g.constData(), "100001", "100002", 1, 4, 4);
    }
    // G010: two stock rows, each off its balance, that add up to it; G011:
    // a balance without stock rows. Neither is listed.
    for (const char* g : {"G010", "G011"}) {
        exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn) values ('%1','商品','1001')").arg(QLatin1String(g)));
        ledger("cj", "CJ260307-0009", "2026-03-07", g, "100001", "100002", 1, 4, 4);
    }
    stock("G010", "100001", 3, 1, 0);
    stock("G010", "100001", 1, 1, 0);
    // a stock row without a warehouse, which no ledger row can match,
    // wherever a step ends
    exec("insert into jxc_kcsp (id,g_sn,ck_sn,kc_sl) values (900,'G004',null,7)");
    const auto pairs = [](const QString& warehouse, int step, int* steps) {
        const QList<qint64> ids = stocksync::disagreeingRows(warehouse, step, [steps](int n) { *steps = n; });
        QStringList out;
        for (const qint64 id : ids)
            out << getScalar(QStringLiteral("select g_sn+'/'+ck_sn from jxc_goodslist where id=%1").arg(id));
        out.sort();
        return out;
    };
    // alike whether the last balances are kept or read from the ledger
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept balances" : "the ledger's");
        db::Transaction t(accountDb());
        if (!kept)
            keptfigures::pause({QStringLiteral("jxc_stockbalance")});
        ASSERT_EQ(stockbalances::kept(), kept);
        int steps = 0;
        const QStringList all = pairs({}, 5000, &steps);
        EXPECT_EQ(all, QStringList({"G002/100002", "G003/100001", "G007/100001", "g005/100001"}));
        EXPECT_EQ(steps, 1);
        for (const int step : {1, 2, 3}) {
            SCOPED_TRACE(step);
            EXPECT_EQ(pairs({}, step, &steps), all);
            EXPECT_GE(steps, 9 / step);
            EXPECT_EQ(pairs("100001", step, &steps), QStringList({"G003/100001", "G007/100001", "g005/100001"}));
        }
    }
}

TEST_F(StockCheck, StockReplacesTheBalanceOnceWithAnAdjustmentRow)
{
    exec("update jxc_kcsp set kc_sl=14 where g_sn='G001' and ck_sn='100001'");
    exec("update jxc_kcsp set kc_sl=2 where g_sn='G002' and ck_sn='100002'");
    TF_kccx_Hd* w = check();
    EXPECT_EQ(column(w->panel->grid(), "g_sn"), QStringList({"G001"}));
    synchronise(1);
    const db::Result r = accountDb().query(
        "select gl_flag,gl_kdrq,gl_sl,gl_sqsl,gl_kc,ghs_name,gl_note,gl_dj from jxc_goodslist where ghs_name='同步'");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toString(), "qc");
    EXPECT_EQ(r.rows[0][1].toString(), "2026-03-20");
    EXPECT_EQ(r.rows[0][2].toDouble(), 4);
    EXPECT_EQ(r.rows[0][3].toDouble(), 10);
    EXPECT_EQ(r.rows[0][4].toDouble(), 14);
    EXPECT_EQ(r.rows[0][6].toString(), "库存同步");
    EXPECT_TRUE(w->panel->result()->isEmpty());
    expectStockIsLedger();
    // a second run over the list it was given adds nothing
    EXPECT_EQ(stocksync::synchronise({{"G001", "100001"}}, stocksync::Direction::StockToLedger), 0);
    EXPECT_EQ(num("select count(*) from jxc_goodslist where ghs_name='同步'"), 1);
}

TEST_F(StockCheck, DuplicateStockRowsAreMergedWithTheirQuantities)
{
    stock("G001", "100002", 1, 8, 0);   // a second row for G001 in 分仓库: 4 + 1 against a balance of 4
    TF_kccx_Hd* w = check();
    EXPECT_EQ(column(w->panel->grid(), "g_sn"), QStringList({"G001", "G002"}));
    EXPECT_EQ(stocksync::synchronise({{"G001", "100002"}}, stocksync::Direction::StockToLedger), 1);
    EXPECT_EQ(num("select count(*) from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 1);
    EXPECT_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 5);
    EXPECT_EQ(num("select gl_sl from jxc_goodslist where ghs_name='同步'"), 1);
    // merging alone keeps every quantity
    stock("G002", "100001", 2, 20, 1);
    EXPECT_EQ(stocksync::mergeDuplicateStockRows(), 1);
    EXPECT_EQ(num("select kc_sl from jxc_kcsp where g_sn='G002' and ck_sn='100001'"), 5);
    EXPECT_EQ(num("select kc_xssl from jxc_kcsp where g_sn='G002' and ck_sn='100001'"), 1);
}

// The balance a pair is checked against is its last ledger row's: the
// latest date, then the latest entry of that day; a pair whose last row
// has no balance, or which has no ledger rows, is not listed.
TEST_F(StockCheck, ThePairsLastRowDecides)
{
    TF_kccx_Hd* w = check();
    StatPanel* p = w->panel;
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList goods, balances;
    } steps[] = {
        {"an entry dated earlier",
         [] { ledger("cj", "CJ260302-0009", "2026-03-02", "G001", "100001", "100002", 5, 1, 99); },
         {"G002"}, {"2"}},
        {"a later entry of the same day",
         [] { ledger("xs", "XS260310-0002", "2026-03-10", "G001", "100001", "100002", 15, 1, 9); },
         {"G001", "G002"}, {"9", "2"}},
        {"a last row without balance",
         [] { exec("update jxc_goodslist set gl_kc=null where gl_djh='XS260310-0002'"); }, {"G002"}, {"2"}},
        {"rows without a date",
         [] { exec("update jxc_goodslist set gl_kdrq=null where g_sn='G002' and ck_sn='100002'"); }, {"G002"}, {"2"}},
        {"no ledger rows", [] { exec("delete from jxc_goodslist where g_sn='G002' and ck_sn='100002'"); }, {}, {}},
    };
    for (const auto& s : steps) {
        s.change();
        p->search();
        EXPECT_EQ(column(p->grid(), "g_sn"), s.goods) << s.what;
        EXPECT_EQ(column(p->grid(), "gl_kc"), s.balances) << s.what;
    }
}

// Another workstation mended the pair meanwhile: the run re-reads it and
// leaves it alone.
TEST_F(StockCheck, APairMendedElsewhereIsLeftAlone)
{
    TF_kccx_Hd* w = check();
    ASSERT_EQ(w->panel->result()->recordCount(), 1);
    {
        Workstation other("other");
        other.conn.exec("update jxc_kcsp set kc_sl=2 where g_sn='G002' and ck_sn='100002'");
    }
    synchronise(1);
    EXPECT_EQ(num("select count(*) from jxc_goodslist where ghs_name='同步'"), 0);
}

// 库存核对 pressed on the stock query compares every pair on one of the
// book's readers, the window turning its events meanwhile: the check opens
// listing the pair that disagrees, and no statement of the comparison ran
// on the window's connection.
TEST_F(StockCheck, OpensFromTheStockQueryWithItsComparisonReadOffTheWindowsThread)
{
    auto* k = open<TF_Kccx>("TF_Kccx");
    clerk::showActive(k);
    Ui::install(nullptr);   // the real dialogs
    ui = nullptr;
    QStringList onWindowsConnection;
    sqlite3_trace_v2(
        accountDb().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* seen, void* st, void*) {
            static_cast<QStringList*>(seen)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(st))));
            return 0;
        },
        &onWindowsConnection);
    QStringList listed, footer;
    QTimer clerkLooks;
    QObject::connect(&clerkLooks, &QTimer::timeout, [&] {
        auto* w = qobject_cast<TF_kccx_Hd*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || w->panel->result()->firstPageAhead())
            return;
        listed = shown(w->panel->grid(), "g_sn");
        footer << w->panel->grid()->footerText("g_sn");
        w->close();
    });
    clerkLooks.start(10);
    QTimer::singleShot(30000, &clerkLooks, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    QTest::mouseClick(k->btnKchd, Qt::LeftButton);
    clerkLooks.stop();
    sqlite3_trace_v2(accountDb().handle(), 0, nullptr, nullptr);
    EXPECT_EQ(listed, QStringList({"G002"}));
    EXPECT_EQ(footer, QStringList({"记录数：1"}));
    for (const QString& sql : std::as_const(onWindowsConnection))
        EXPECT_FALSE(sql.contains(QLatin1String("sb_lastid")) || sql.contains(QLatin1String("limit 1 offset")))
            << "compared on the window's connection: " << qPrintable(sql);
}

}  // namespace
