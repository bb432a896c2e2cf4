// The stock windows where the book could go wrong: imports (verdicts,
// prices, the operator's own rows, skipped rows), the opening stock batch
// and its class filter, scanned codes as data, and the batch un-approval
// after the last stocktake.
#include "stockfixture.h"
#include "support/clerkkeys.h"
#include "support/querycase.h"
#include "support/workstation.h"

#include "core/docservice.h"
#include "core/masterledger.h"
#include "core/periodclose.h"
#include "coreui/formats.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "stock/bsby.h"
#include "stock/bsby_add.h"
#include "stock/bsby_sele.h"
#include "stock/kcdb.h"
#include "coreui/basket.h"
#include "coreui/linedialog.h"
#include "stock/kcdb_add.h"
#include "stock/kcpd.h"
#include "stock/kcpd_add.h"
#include "stock/kcpd_sele.h"
#include "stock/modidate.h"
#include "stock/qcjz.h"
#include "stock/stockimport.h"

#include <QColor>
#include <QFileInfo>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {
class StockFaults : public StockFixture {
protected:
    QString sheet(const QStringList& titles, const QVector<QVector<QVariant>>& rows)
    {
        const QString path = QDir(folder()).filePath("lines.xlsx");
        QString err;
        EXPECT_TRUE(office::writeXlsx(path, "Sheet1", titles, rows, &err)) << err.toStdString();
        return path;
    }
    // Opening stock of a goods in the default warehouse through the
    // opening routine the window's dialog calls.
    static void opened(const QString& goods, double qty, double cost)
    {
        EXPECT_TRUE(openWarehouseStock(goods, "100001", qty, cost).isEmpty());
    }
    // A third goods (G003 锤子) and the three opened in the default warehouse
    // at the quantities.
    static void threeOpened(double g1, double g2, double g3)
    {
        exec("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_kc,g_pjjj,g_jy,gc_sn) values "
             "('G003','锤子','把',7,0,0,0,'001')");
        opened("G001", g1, 5);
        opened("G002", g2, 20);
        opened("G003", g3, 7);
    }
    // Every goods of the picker's list selected, as a shift-click would.
    static void selectAllGoods(TF_BasketPicker* add)
    {
        QItemSelectionModel* chosen = add->cxGridView->view()->selectionModel();
        for (int r = 0; r < add->cxGridView->model()->rowCount(); ++r)
            chosen->select(add->cxGridView->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QStringList notes()
    {
        QStringList n;
        db::Dataset& s = F_DataModule->Q_JhImport;
        for (s.first(); !s.eof(); s.next())
            n << s.fieldByName("ts_note").asString();
        return n;
    }
};
}  // namespace

TEST_F(StockFaults, StocktakeImportCountsEachGoodsOnceAndReadsOnlyNumbers)
{
    opened("G001", 10, 5);
    opened("G002", 4, 20);
    auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
    // another operator's staged rows are neither shown nor imported
    exec("insert into jxc_tempspxf (g_sn,ts_sl,ts_dzl,a_name) values ('G002',99,0,'other')");
    auto* d = static_cast<TF_Kcpd_Import*>(Forms::byClassName("TF_Kcpd_Import"));
    d->FormActivate();
    ASSERT_TRUE(d->readFile(sheet({"盘点数量", "商品编号"}, {{8, "G001"},
                                                             {"八", "G002"},     // no number: refused, not a stop
                                                             {7, "G001"},        // counted twice
                                                             {-1, "G002"},
                                                             {3, "G999"},
                                                             {QVariant(), QVariant()},   // empty row: left out
                                                             {4, "G002"}})));
    d->btnNext3Click();
    EXPECT_EQ(notes(), QStringList({"可顺利导入", "数量不是有效的数字", "该商品已添加，不能重复添加", "数量不能为负数",
                                    "商品编号不正确", "可顺利导入"}));
    d->btnImportClick();
    EXPECT_TRUE(ui->saw("导入完毕\r\n\r\n共6条记录\r\n\r\n成功导入2条\r\n\r\n失败4条"));
    EXPECT_EQ(num("select count(*) from jxc_kcpdsp where gl_djh='" + w->entry->jsn->text() + "'"), 2);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcpdsp where g_sn='G001'"), 10);   // the book beside the count
    EXPECT_DOUBLE_EQ(num("select pd_zje from jxc_kcpdsp where g_sn='G001'"), -10);
    EXPECT_EQ(num("select count(*) from jxc_tempspxf where a_name='other'"), 1);
}

TEST_F(StockFaults, TransferImportPricesItsLinesAndKeepsToTheSource)
{
    opened("G001", 5, 6);
    auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
    w->entry->comCk2->setCurrentIndex(w->entry->comCk2->findText("分仓库"));
    auto* d = static_cast<TF_Kcdb_Import*>(Forms::byClassName("TF_Kcdb_Import"));
    d->FormActivate();
    const QStringList titles{"商品编号", "商品名称", "单位", "规格型号", "备用", "数量"};
    ASSERT_TRUE(d->readFile(sheet(titles, {{"G001", "螺丝刀", "把", "", "", 3},
                                           {"G001", "螺丝刀", "把", "", "", 3},    // beyond the source with the first
                                           {"G001", "螺丝刀", "把", "", "", "三"},
                                           {"", "", "", "", "", 1}})));   // no goods: skipped
    d->btnNext3Click();
    stockShot(d, "kcdb_import", true);
    EXPECT_EQ(notes(), QStringList({"可顺利导入", "库存数量不足", "数量不是有效的数字"}));
    d->btnImportClick();
    EXPECT_TRUE(ui->saw("导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入1条\r\n\r\n失败2条\r\n\r\n跳过1条"));
    // priced at the source's cost as a picked line is, so it can be approved
    EXPECT_DOUBLE_EQ(num("select db_dj from jxc_dbsp"), 6);
    EXPECT_DOUBLE_EQ(num("select db_zje from jxc_dbsp"), 18);
    EXPECT_DOUBLE_EQ(num("select db_sj from jxc_dbsp"), 15);
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_kcdbd");
    EXPECT_TRUE(w->checkDj(number));
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where ck_sn='100002'"), 6);
    expectStockIsLedger();
}

// The lines 库存调拨查询 → 明细表 exports are a sheet the transfer's line
// import takes back: its 调拨数量 read as the quantity, the columns the
// list has not (单位, 规格型号) not compared, its footer left out.
TEST_F(StockFaults, TransferLinesExportedFromTheQueryImportBack)
{
    opened("G001", 10, 6);
    opened("G002", 10, 20);
    auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
    const auto toBranch = [w] { w->entry->comCk2->setCurrentIndex(w->entry->comCk2->findText("分仓库")); };
    toBranch();
    saved(w, {{"G001", 6, 3, 18, {{"db_sj", 15}}}, {"G002", 20, 2, 40, {{"db_sj", 30}}}}, "补货", true);
    ASSERT_EQ(num("select count(*) from jxc_kcdbd where db_status=1"), 1);

    w->cxPage->setCurrentIndex(2);
    const QList<DocKind::QueryView>& views = w->kind().queryPages[0].views;
    const int detail = viewNamed(w, QStringLiteral("明细表"));
    ASSERT_GE(detail, 0);
    w->query->viewButtons[detail]->click();
    w->query->btnSearch3->click();
    ASSERT_EQ(views[detail].list->recordCount(), 2);
    const QString path = QDir(folder()).filePath("调拨明细.xlsx");
    ui->fileNames.enqueue(path);
    w->query->btn_Export3->click();
    ASSERT_TRUE(QFileInfo::exists(path));

    w->cxPage->setCurrentIndex(0);
    toBranch();
    auto* d = static_cast<TF_Kcdb_Import*>(Forms::byClassName("TF_Kcdb_Import"));
    d->FormActivate();
    ASSERT_TRUE(d->readFile(path)) << ui->lastText().toStdString();
    d->btnNext3Click();
    EXPECT_EQ(notes(), QStringList({"可顺利导入", "可顺利导入"}));
    d->btnImportClick();
    QStringList lines;
    for (const auto& r : accountDb()
                             .query("select g_sn,db_sl from jxc_dbsp where gl_djh=:n order by g_sn",
                                    db::Params::of({{"n", w->entry->jsn->text()}}))
                             .rows)
        lines << r[0].toString() + "×" + QString::number(r[1].toDouble());
    EXPECT_EQ(lines, QStringList({"G001×3", "G002×2"}));
}

TEST_F(StockFaults, OpeningBatchOpensGoodsWithoutAPriceAtZero)
{
    exec("update jxc_goods set g_jj=null where g_sn='G002'");
    auto* w = openWindow<TF_Qcjz>("TF_Qcjz");
    ASSERT_TRUE(F_DataModule->Q_Goods1.locate("g_sn", "G001"));
    ui->onModal = [&](QWidget* m) {
        if (auto* pl = qobject_cast<TF_Qcjz_Pl*>(m)) {
            pl->tsl->setValue(2);
            pl->comFw->setCurrentIndex(1);
            pl->btnOKClick();
        }
        return 1;
    };
    w->btnPlAddClick();
    EXPECT_EQ(num("select count(*) from jxc_kcsp where ck_sn='100001'"), 2);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G002'"), 0);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G001'"), 10);
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_flag='qc'"), 2);
    EXPECT_EQ(F_DataModule->Q_Kcsp.recordCount(), 2);
    expectStockIsLedger();
    stockShot(w, "qcjz");

    // the class filter shows the class and its sub-classes only
    exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('001001','螺丝'),('100','其他')");
    exec("update jxc_goods set gc_sn='001001' where g_sn='G002'");
    exec("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_kc,g_pjjj,g_jy,gc_sn) values ('G003','锤子','把',7,0,0,0,'100')");
    EXPECT_TRUE(openWarehouseStock("G003", "100001", 1, 7).isEmpty());
    w->seleGoods();
    ASSERT_TRUE(F_DataModule->Q_Kcsp.locate("g_sn", "G001"));
    w->btnRDispClick();
    EXPECT_EQ(w->cxGridView->model()->rowCount(), 2);   // 001 and 001001, not 100

    // a goods with business is written green in the stock list; the goods
    // the warehouse holds are red among the goods to open
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,ck_sn) values ('cj','CJ1','2026-03-01','G001',1,'100001')");
    exec("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_kc,g_pjjj,g_jy,gc_sn) values ('G004','钳子','把',3,0,0,0,'001')");
    w->cxGridView->clearFilter();
    w->reloadLists();
    auto colourOf = [](DataGrid* g, const QString& goods) {
        const int field = g->columnIndex("g_sn");
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->model()->index(r, field).data().toString() == goods)
                return g->model()->index(r, field).data(Qt::ForegroundRole).value<QColor>();
        ADD_FAILURE() << goods.toStdString() << " is not listed";
        return QColor();
    };
    EXPECT_EQ(colourOf(w->cxGridView, "G001"), QColor(0, 128, 0));
    EXPECT_FALSE(colourOf(w->cxGridView, "G002").isValid());
    EXPECT_EQ(colourOf(w->cxGridGoods, "G002"), QColor(Qt::red));
    EXPECT_FALSE(colourOf(w->cxGridGoods, "G004").isValid());
    stockShot(w, "qcjz_colours");
    // a goods with business keeps its opening; the other goes
    EXPECT_EQ(deleteWarehouseOpening("G001", "100001"), "已发生过业务，单据号：CJ1 ");
    EXPECT_EQ(deleteWarehouseOpening("G002", "100001"), "");
    EXPECT_EQ(num("select count(*) from jxc_kcsp where g_sn='G002'"), 0);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G002'"), 0);
}

// After a period closing the books up to its day hold its carry-forward
// rows alone: opening stock entered since starts the day after it, and the
// stock carried forward is neither changed nor removed as an opening.
TEST_F(StockFaults, OpeningStockAfterAClosingStaysOutOfTheClosedPeriod)
{
    opened("G001", 10, 5);
    settlePeriod("2025-12-31");
    const auto closedRows = [] {
        return accountDb()
            .query("select g_sn,ck_sn,gl_kdrq,gl_flag,gl_sl,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where "
                   "gl_kdrq<='2025-12-31 23:59:59' order by id")
            .rows;
    };
    const auto carried = closedRows();
    ASSERT_EQ(carried.size(), 1);
    EXPECT_EQ(carried[0][2].toString(), "2025-12-31 23:59:59");

    auto* w = openWindow<TF_Qcjz>("TF_Qcjz");
    double qty = 4, cost = 3;
    ui->onModal = [&](QWidget* m) {
        if (auto* add = qobject_cast<TF_Qcjz_Add*>(m)) {
            add->tsl->setValue(qty);
            add->tcbj->setValue(cost);
            add->btnOK->click();
        }
        return 1;
    };
    ASSERT_TRUE(F_DataModule->Q_Goods1.locate("g_sn", "G002"));
    w->btnAddClick();
    const auto g002 = [] {
        return accountDb()
            .query("select gl_kdrq,gl_sl,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn='G002'")
            .rows;
    };
    ASSERT_EQ(g002().size(), 1);
    EXPECT_EQ(g002()[0][0].toString(), "2026-01-01");
    EXPECT_DOUBLE_EQ(g002()[0][2].toDouble(), 4);
    EXPECT_DOUBLE_EQ(g002()[0][4].toDouble(), 12);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G002'"), 4);
    EXPECT_EQ(closedRows(), carried);

    // its own opening lies after the closing: it may be changed
    qty = 6;
    ASSERT_TRUE(F_DataModule->Q_Kcsp.locate("g_sn", "G002"));
    w->btnModiClick();
    EXPECT_DOUBLE_EQ(g002()[0][1].toDouble(), 6);
    EXPECT_DOUBLE_EQ(g002()[0][4].toDouble(), 18);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G002'"), 6);

    // the stock carried forward is the closed books'
    ui->clear();
    qty = 12;
    ASSERT_TRUE(F_DataModule->Q_Kcsp.locate("g_sn", "G001"));
    w->btnModi->click();
    // that row has no document: the refusal names what it is
    EXPECT_EQ(ui->lastText(), "该商品是数据结算（结算至2025-12-31）结转的库存，不能修改期初建账！\r\n\r\n"
                              "库存与实际不符时，请用商品报溢单或报损单调整。");
    EXPECT_EQ(deleteWarehouseOpening("G001", "100001"), "是数据结算（结算至2025-12-31）结转的库存，");
    EXPECT_EQ(closedRows(), carried);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 10);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 10);
    EXPECT_EQ(deleteWarehouseOpening("G002", "100001"), "");
    expectStockIsLedger();
}

TEST_F(StockFaults, ScannedCodesAreDataNotStatements)
{
    opened("G001", 5, 6);
    auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
    const double goods = num("select count(*) from jxc_goods");
    for (const QString& code : {QStringLiteral("6901' or '1'='1"), QStringLiteral("x'); delete from jxc_goods; --")}) {
        ui->clear();
        w->entry->tSptm->setText(code);
        w->tSptmKeyDown();
        EXPECT_TRUE(ui->saw("当前仓库中没有找到与该条码匹配的商品，请检查！")) << code.toStdString();
    }
    EXPECT_EQ(num("select count(*) from jxc_goods"), goods);
    EXPECT_EQ(num("select count(*) from jxc_dbsp"), 0);
    // a scanner's trailing text after the full-width comma is cut off
    w->entry->tSptm->setText("6901，备注");
    w->tSptmKeyDown();
    EXPECT_EQ(num("select count(*) from jxc_dbsp"), 1);
}

TEST_F(StockFaults, UnapprovingAfterTheStocktakeGoesNewestFirst)
{
    opened("G001", 5, 6);
    exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_forbid,ghs_default,ghs_lwje) values ('100001','五金供应商',0,1,0)");
    const auto yes = [](const QString&) { return true; };
    // a stocktake, then 5 received and 8 returned: in number order the
    // receipt would come off first and find the stock short
    auto post = [&](const char* key, const QString& number, const QString& date, double qty,
                    const QVariantMap& lineExtra, const QVariantMap& headExtra) {
        const DocKindDef& k = dockinds::byKey(key);
        EXPECT_TRUE(docs::addDraftLine(k, number, date, {"G001", 6, qty, 6 * qty, {}, lineExtra}).ok());
        docs::Head h;
        h.party = h.warehouse = h.handler = "100001";
        h.date = date;
        h.extra = headExtra;
        h.logPending = false;
        const docs::Outcome saved = docs::savePending(k, number, h);
        EXPECT_TRUE(saved.ok()) << saved.refusal.toStdString();
        const docs::Outcome o = docs::approve(k, {saved.number, 0}, {}, yes);
        EXPECT_TRUE(o.ok()) << o.refusal.toStdString();
    };
    post("PD", "PD26030100001", "2026-03-01", 5, {{"kc_sl", 5}}, {});
    post("CJ", "CJ26030500001", "2026-03-05", 5, {}, {{"j_th", 0}});
    post("CT", "CT26030600001", "2026-03-06", 8, {}, {{"th_qk", 0}});
    ASSERT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 2);
    auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
    w->cxPage->setCurrentIndex(2);
    w->query->tdate1->setDate(QDate(2026, 3, 1));
    w->searchQuery();
    ASSERT_FALSE(w->selectedQueryNumber().isEmpty());
    ui->answers.enqueue(Ui::Yes);
    w->btnUnChkAllClick();
    EXPECT_TRUE(ui->saw("取消审核完成，共2个单据，\r\n\r\n取消审核 2 个单据。")) << ui->lastText().toStdString();
    EXPECT_EQ(num("select j_status from jxc_jhd"), 0);
    EXPECT_EQ(num("select th_status from jxc_thd"), 0);
    EXPECT_EQ(num("select pd_status from jxc_kcpd"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 5);
    expectStockIsLedger();
}

TEST_F(StockFaults, NewDatesMoveTheOperatorsOwnLinesOnly)
{
    opened("G001", 10, 5);
    opened("G002", 3, 20);
    auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
    const QString number = w->entry->jsn->text();
    // another operator's line under the same provisional number
    exec("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,pd_dj,pd_zje,a_name) values ('" + number +
         "','G001',9,10,5,-5,'other')");
    w->entry->tSptm->setText("6902");
    w->tSptmKeyDown();
    const QString own = w->entry->jsn->text();
    EXPECT_NE(own, number);   // the number was another's: the line went under a fresh one
    w->entry->dateCg->setDate(QDate(2026, 3, 10));
    w->dateCgExit();
    EXPECT_TRUE(w->entry->jsn->text().startsWith("PD260310"));
    EXPECT_EQ(num("select count(*) from jxc_kcpdsp where a_name='other' and gl_djh='" + number + "'"), 1);
    EXPECT_EQ(num("select count(*) from jxc_kcpdsp where a_name='admin' and gl_djh='" + w->entry->jsn->text() + "'"),
              1);

    // saved, then re-dated on the pending page: head and lines move together
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    ui->onModal = [&](QWidget* m) {
        if (auto* d = qobject_cast<TF_ModiDate*>(m)) {
            d->dateCg->setDate(QDate(2026, 3, 12));
            d->dateCgExit();
            stockShot(d, "modidate", true);
            EXPECT_TRUE(d->btnOKClick());
        }
        return 1;
    };
    w->btn_DateClick();
    const QString moved = getScalar("select gl_djh from jxc_kcpd");
    EXPECT_TRUE(moved.startsWith("PD260312")) << moved.toStdString();
    EXPECT_EQ(getScalar("select pd_rq from jxc_kcpd"), "2026-03-12");
    EXPECT_EQ(num("select count(*) from jxc_kcpdsp where gl_djh='" + moved + "'"), 1);
    EXPECT_EQ(num("select count(*) from jxc_kcpdsp where a_name='other' and gl_djh='" + number + "'"), 1);
}

// The date-only dialog as the clerk meets it: Up on the year asks about the
// date a year ahead while the question's box takes the focus from the date.
// After 否 the dialog shows the stocktake's own number, and F5 keeps it.
TEST_F(StockFaults, RefusedFutureDateKeepsTheStocktakesOwnNumber)
{
    opened("G001", 10, 5);
    auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString own = getScalar("select gl_djh from jxc_kcpd");
    const QString date = getScalar("select pd_rq from jxc_kcpd");
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    bool shown = false;
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_ModiDate*>(m);
        if (!d)
            return 0;
        shown = true;
        clerk::showActive(d);
        clerk::refuseYearAhead(*ui, d->dateCg, d->btnCancel);
        EXPECT_EQ(d->dateCg->date().toString("yyyy-MM-dd"), date);
        EXPECT_EQ(d->gldjh->text().toStdString(), own.toStdString());
        clerk::press(Qt::Key_F5);
        d->hide();
        return 1;
    };
    w->btn_DateClick();
    ui->onModal = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ui->texts().filter(QStringLiteral("确认继续吗？")).isEmpty());
    EXPECT_EQ(getScalar("select gl_djh from jxc_kcpd"), own);
    EXPECT_EQ(getScalar("select pd_rq from jxc_kcpd"), date);
}

TEST_F(StockFaults, StocktakeOfMovedGoodsIsVoidAtApproval)
{
    opened("G001", 10, 5);
    auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
    w->entry->dateCg->setDate(QDate(2026, 3, 10));
    w->dateCgExit();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_kcpd");
    // the goods moved after the stocktake's day
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,ck_sn) values "
         "('xs','XS1','2026-03-12','G001',-1,'100001')");
    w->cxPage->setCurrentIndex(1);
    ui->answers.enqueue(Ui::Yes);
    w->btnRChkClick();
    EXPECT_TRUE(ui->saw("在【2026-03-10】日期之后盘点的商品已发生业务，\r\n\r\n不能盘点，该盘点单 " + number + " 已作废！"));
    EXPECT_EQ(num("select pd_status from jxc_kcpd"), 0);
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_flag='pd'"), 0);
}

// A stocktake saved when the book said 5 and counted 3 posts counted minus
// the book at approval. After the book moved to 10 the pending page showed
// the old -2 and approval posted -7 / -56.00 without a word: the page shows
// what approval will post, and approval tells the goods, the difference
// counted and the one it posts before it posts.
TEST_F(StockFaults, StocktakeShowsAndAsksTheDifferenceApprovalPosts)
{
    opened("G001", 5, 8);
    auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
    w->entry->dateCg->setDate(QDate(2026, 3, 10));
    w->dateCgExit();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_kcpd");
    const docs::Doc doc = docs::Doc::pending(getScalar("select id from jxc_kcpd").toLongLong(), number);
    const qint64 line = getScalar("select id from jxc_kcpdsp").toLongLong();
    ASSERT_TRUE(docs::setLineValue(dockinds::byKey("PD"), doc, line, docs::LineField::Qty, 3).ok());

    struct Shown {
        const char* when;
        double book, difference, amount;
    };
    auto expectPendingShows = [&](const Shown& s) {
        SCOPED_TRACE(s.when);
        w->cxPage->setCurrentIndex(1);
        w->searchPending();
        db::Dataset& heads = F_DataModule->Q_Shdj;
        db::Dataset& lines = F_DataModule->Q_Shsp;
        ASSERT_TRUE(heads.locate("gl_djh", number));
        EXPECT_DOUBLE_EQ(heads.fieldByName("pdsl_now").asFloat(), 3);
        EXPECT_DOUBLE_EQ(heads.fieldByName("kcsl_now").asFloat(), s.book);
        EXPECT_DOUBLE_EQ(heads.fieldByName("cysl").asFloat(), s.difference);
        ASSERT_EQ(lines.recordCount(), 1);
        EXPECT_DOUBLE_EQ(lines.fieldByName("kcsl_now").asFloat(), s.book);
        EXPECT_DOUBLE_EQ(lines.fieldByName("cysl").asFloat(), s.difference);
        EXPECT_DOUBLE_EQ(lines.fieldByName("pdzje_now").asFloat(), s.amount);
        // the grid shows those figures under its captions
        DataGrid* g = w->pending->cxGrid3View;
        EXPECT_EQ(g->cellText(0, "kcsl_now"), QString::number(s.book, 'f', 2));
        EXPECT_EQ(g->cellText(0, "cysl"), QString::number(s.difference, 'f', 2));
        EXPECT_EQ(g->cellText(0, "pdzje_now").remove(QChar(0xFFE5)), QString::number(s.amount, 'f', 2));   // ￥
    };
    expectPendingShows({"as counted", 5, -2, -16});

    // the book moves to 10 before approval (business dated before the count)
    exec("update jxc_kcsp set kc_sl=10 where g_sn='G001' and ck_sn='100001'");
    exec("update jxc_goods set g_kc=10 where g_sn='G001'");
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn) values "
         "('by','BY0000','2021-01-01','G001',8,5,40,'100001')");
    expectPendingShows({"after the book moved", 10, -7, -56});
    stockShot(w, "kcpd_pending_moved");

    const QString question = "单据" + number + "盘点之后，以下商品的库存数量已发生变化，审核将按现在的库存计算盘盈盘亏："
                             "\r\n\r\n“G001 螺丝刀”：盘点时库存5，差异-2；现在库存10，差异-7\r\n\r\n确定要审核吗？";
    struct Answer {
        Ui::Answer toMoved;
        int status;
        const char* posted;   // the stocktake's ledger rows: quantity|amount
    };
    for (const Answer& a : {Answer{Ui::No, 0, ""}, Answer{Ui::Yes, 1, "-7|-56"}}) {
        SCOPED_TRACE(a.status);
        ui->clear();
        ui->answers.enqueue(Ui::Yes);   // approve the document
        ui->answers.enqueue(a.toMoved);
        w->cxPage->setCurrentIndex(1);
        ASSERT_TRUE(F_DataModule->Q_Shdj.locate("gl_djh", number));
        w->btnRChkClick();
        EXPECT_TRUE(ui->saw(question)) << ui->texts().join(" | ").toStdString();
        EXPECT_TRUE(ui->answers.isEmpty());
        EXPECT_EQ(num("select pd_status from jxc_kcpd"), a.status);
        const QStringList rows = [] {
            QStringList out;
            for (const auto& r : accountDb().query("select gl_sl,gl_zje from jxc_goodslist where gl_flag='pd'").rows)
                out << db::valueText(r[0]) + "|" + db::valueText(r[1]);
            return out;
        }();
        EXPECT_EQ(rows.join(","), QString::fromLatin1(a.posted));
    }
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 3);
    expectStockIsLedger();
}

TEST_F(StockFaults, OpeningChangesUntilTheGoodsHasBusiness)
{
    auto* w = openWindow<TF_Qcjz>("TF_Qcjz");
    ASSERT_TRUE(F_DataModule->Q_Goods1.locate("g_sn", "G001"));
    ui->onModal = [&](QWidget* m) {
        if (auto* d = qobject_cast<TF_Qcjz_Add*>(m)) {
            d->tsl->setValue(d->btnFlag == "1" ? 10 : 12);
            d->tcbj->setValue(d->btnFlag == "1" ? 3 : 4);
            d->saveValue();
        }
        return 1;
    };
    w->btnAddClick();
    w->btnAddClick();   // opened already: refused
    EXPECT_TRUE(ui->saw("当前仓库中已存在该商品，不能重复建账！"));
    ASSERT_TRUE(F_DataModule->Q_Kcsp.locate("g_sn", "G001"));
    w->btnModiClick();
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 12);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 12);
    EXPECT_DOUBLE_EQ(num("select gl_zje from jxc_goodslist where gl_flag='qc' and g_sn='G001'"), 48);
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='G001'"), 4);
    expectStockIsLedger();
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,ck_sn) values "
         "('cj','CJ1','2026-03-12','G001',0,'100001')");
    w->seleGoods();
    ASSERT_TRUE(F_DataModule->Q_Kcsp.locate("g_sn", "G001"));
    w->btnModiClick();
    EXPECT_TRUE(ui->saw("该商品发生过业务，不能修改建账信息！"));
}

TEST_F(StockFaults, TwoWorkstationsApprovingOneTransferPostItOnce)
{
    opened("G001", 10, 5);
    auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
    w->entry->comCk2->setCurrentIndex(w->entry->comCk2->findText("分仓库"));
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_kcdbd");
    w->cxPage->setCurrentIndex(1);
    // the other workstation approves while this one asks its operator
    Workstation other(QStringLiteral("other"));
    ui->onAsk = [&](const QString&) {
        other.run([&] { EXPECT_TRUE(docs::approve(dockinds::byKey("DB"), {number, 0}, {}, [](const QString&) {
                                         return true;
                                     }).ok()); });
        ui->onAsk = nullptr;
    };
    ui->answers.enqueue(Ui::Yes);
    w->btnRChkClick();
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_djh='" + number + "'"), 2);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 9);
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());
    expectStockIsLedger();
}

TEST_F(StockFaults, ApprovalRefusesWhatCannotBePostedAndOpensMissingStockRows)
{
    opened("G001", 5, 6);
    auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
    w->entry->comCk2->setCurrentIndex(w->entry->comCk2->findText("分仓库"));
    auto pendingTransfer = [&](int qty) {
        for (int i = 0; i < qty; ++i) {
            w->entry->tSptm->setText("6901");
            w->tSptmKeyDown();
        }
        ui->answers.enqueue(Ui::Yes);
        w->btnOKClick();
        return getScalar("select gl_djh from jxc_kcdbd where db_status=0 order by id desc");
    };
    // the source gave 2 of its 5 elsewhere after the save: 5 no longer fit
    const QString tooMany = pendingTransfer(5);
    EXPECT_TRUE(openWarehouseStock("G002", "100001", 1, 1).isEmpty());
    exec("update jxc_kcsp set kc_sl=3 where g_sn='G001' and ck_sn='100001'");
    EXPECT_FALSE(w->checkDj(tooMany));
    EXPECT_EQ(num("select db_status from jxc_kcdbd where gl_djh='" + tooMany + "'"), 0);
    exec("update jxc_kcsp set kc_sl=5 where g_sn='G001' and ck_sn='100001'");
    // a handler gone meanwhile refuses the approval with nothing posted
    exec("update jxc_kcdbd set u_sn='999999'");
    EXPECT_FALSE(w->checkDj(tooMany));
    EXPECT_TRUE(ui->saw("单据" + tooMany + "的经办人在员工资料中不存在，不能审核！"));
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_djh='" + tooMany + "'"), 0);
    EXPECT_TRUE(ui->shownInTransaction().isEmpty());

    // a stocktake counts a goods the warehouse has no row of: approval opens one
    auto* p = openWindow<TF_Kcpd>("TF_Kcpd");
    p->entry->comCk->setCurrentIndex(p->entry->comCk->findText("分仓库"));
    p->entry->tSptm->setText("6902");
    p->tSptmKeyDown();
    ASSERT_EQ(F_DataModule->Q_Kcpdsp.recordCount(), 1);
    ui->onModal = [&](QWidget* m) {
        if (auto* sele = qobject_cast<TF_Kcpd_Sele*>(m)) {
            sele->tsl->setValue(2);
            sele->btnOKClick();
        }
        return 1;
    };
    p->btnModiClick();
    sysParams.cs_shdj = "1";
    ui->answers.enqueue(Ui::Yes);
    p->btnOKClick();
    EXPECT_EQ(num("select pd_status from jxc_kcpd"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G002' and ck_sn='100002'"), 2);
    expectStockIsLedger();
}

// Several goods added at once with the default quantity: only the goods the
// source cannot give are refused or asked about, once for them all; the
// goods it holds enough of go into the basket whatever the answer was.
TEST_F(StockFaults, TransferPickerHoldsBackOnlyTheShortGoodsOfASeveralGoodsAdd)
{
    threeOpened(1, 10, 2);
    auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
    select(w->entry->comCk, "主仓库");
    select(w->entry->comCk2, "分仓库");
    const QString question = QStringLiteral("调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?");
    const QString refusal = QStringLiteral("调拨数量不能大于库存数量，重新输入！");
    const struct {
        const char* kc;        // cs_kc: "1" negative stock asked about, "0" refused
        Ui::Answer answer;     // to the one question
        QStringList staged;
        int asked, refused;
    } cases[] = {
        {"1", Ui::No, {"G002"}, 1, 0},
        {"1", Ui::Yes, {"G001", "G002", "G003"}, 1, 0},
        {"0", Ui::No, {"G002"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kc) + (c.answer == Ui::Yes ? " yes" : " no"));
        sysParams.cs_kc = QString::fromLatin1(c.kc);
        ui->clear();
        ui->answers.clear();
        ui->onModal = [&](QWidget* m) {
            auto* add = qobject_cast<TF_Kcdb_Add*>(m);
            if (!add)
                return 0;
            add->tsl->setValue(3);
            selectAllGoods(add);
            if (c.asked)
                ui->answers.enqueue(c.answer);
            add->btnSeleClick();
            return 1;
        };
        w->btnAddOldClick();
        QStringList staged;
        for (const auto& row : accountDb().query("select g_sn from jxc_tempspxf order by id").rows)
            staged << row[0].toString();
        EXPECT_EQ(staged, c.staged);
        EXPECT_EQ(ui->texts().count(question), c.asked);
        EXPECT_EQ(ui->texts().count(refusal), c.refused);
        exec("delete from jxc_tempspxf");
    }
    ui->onModal = nullptr;
}

// A goods the warehouse never held is counted at its cost elsewhere, on
// the line as entered and in the books once approved: the stock row it
// opens does not cost 0.
TEST_F(StockFaults, StocktakeOfGoodsNewToTheWarehouseIsCountedAtTheirCostElsewhere)
{
    opened("G001", 10, 2.4);
    auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
    select(w->entry->comCk, "分仓库");
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    ASSERT_EQ(F_DataModule->Q_Kcpdsp.recordCount(), 1);
    EXPECT_DOUBLE_EQ(num("select pd_dj from jxc_kcpdsp"), 2.4);
    ui->onModal = [&](QWidget* m) {
        if (auto* sele = qobject_cast<TF_Kcpd_Sele*>(m)) {
            sele->tsl->setValue(5);
            sele->btnOKClick();
        }
        return 1;
    };
    w->btnModiClick();
    ui->onModal = nullptr;
    sysParams.cs_shdj = "1";
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    ASSERT_EQ(num("select pd_status from jxc_kcpd"), 1);
    EXPECT_DOUBLE_EQ(num("select pd_zje from jxc_kcpdsp"), 12);
    EXPECT_DOUBLE_EQ(num("select gl_zje from jxc_goodslist where gl_flag='pd'"), 12);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where g_sn='G001' and ck_sn='100002'"), 2.4);
    expectStockIsLedger();
}

// Several goods counted at once: each at its book quantity, the goods the
// stocktake already holds refused with one message, the rest staged.
TEST_F(StockFaults, StocktakePickerStagesSeveralGoodsAtTheirBookAndRefusesTheHeldOnce)
{
    threeOpened(4, 6, 2);
    auto* w = openWindow<TF_Kcpd>("TF_Kcpd");
    select(w->entry->comCk, "主仓库");
    docs::Line held;
    held.goods = "G001";
    held.qty = 3;
    w->entry->jsn->setText(docs::addDraftLine(w->def(), w->entry->jsn->text(), w->docDate(), held).number);
    ui->clear();
    ui->onModal = [&](QWidget* m) {
        auto* add = qobject_cast<TF_Kcpd_Add*>(m);
        if (!add)
            return 0;
        selectAllGoods(add);
        add->btnSeleClick();
        return 1;
    };
    w->btnAddOldClick();
    ui->onModal = nullptr;
    const db::Result staged = accountDb().query("select g_sn,ts_sl,ts_je from jxc_tempspxf order by id");
    ASSERT_EQ(staged.rows.size(), 2);
    EXPECT_EQ(staged.rows[0][0].toString(), "G002");
    EXPECT_DOUBLE_EQ(staged.rows[0][1].toDouble(), 6);   // counted at the book
    EXPECT_EQ(staged.rows[1][0].toString(), "G003");
    EXPECT_DOUBLE_EQ(staged.rows[1][1].toDouble(), 2);
    EXPECT_EQ(ui->texts().count(dockinds::byKey("PD").repeatedGoodsRefusal), 1);
}

// The stocktake and loss/overflow line dialogs refuse figures whose amount
// the book cannot keep, as the other line dialogs do: on a new row from the
// picker and on a line of the entry page, with nothing staged or changed.
TEST_F(StockFaults, StockLineDialogsRefuseAnAmountTheBookCannotKeep)
{
    opened("G001", 1, 50000);
    const struct {
        const char* window;
        db::Dataset* goods;       // the picker's goods list
        db::Dataset* lines;       // the entry page's lines
        const char* qtyField;
    } cases[] = {
        {"TF_Kcpd", &F_DataModule->Q_GoodsJh, &F_DataModule->Q_Kcpdsp, "pd_sl"},
        {"TF_Bsby", &F_DataModule->Q_GList8, &F_DataModule->Q_Bsby, "sl"},
    };
    const QString range = QStringLiteral("超出了帐套能保存的数值范围！");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        auto* w = openWindow<TF_StockDoc>(c.window);
        select(w->entry->comCk, "主仓库");
        // a count or loss of 999999999 at 50000 each
        bool dialogShown = false;
        ui->clear();
        ui->onModal = [&](QWidget* m) {
            if (auto* add = qobject_cast<TF_BasketPicker*>(m)) {
                EXPECT_TRUE(c.goods->locate("g_sn", "G001"));
                add->btnSeleClick();
                add->btnOKClick();
            } else if (auto* sele = qobject_cast<TF_LineDialog*>(m)) {
                dialogShown = true;
                sele->tsl->setValue(999999999);
                sele->btnOKClick();
                return 0;
            }
            return 1;
        };
        w->btnAddOldClick();
        EXPECT_TRUE(dialogShown);
        EXPECT_TRUE(ui->lastText().endsWith(range)) << ui->lastText().toStdString();
        EXPECT_EQ(num("select count(*) from jxc_tempspxf"), 0);
        EXPECT_EQ(c.lines->recordCount(), 0);

        // a line of the entry page keeps its quantity
        docs::Line l;
        l.goods = "G001";
        l.price = 50000;
        l.qty = 1;
        l.amount = 50000;
        w->entry->jsn->setText(docs::addDraftLine(w->def(), w->entry->jsn->text(), w->docDate(), l).number);
        w->openGridViewData(w->entry->jsn->text());
        ASSERT_EQ(c.lines->recordCount(), 1);
        ui->clear();
        ui->onModal = [&](QWidget* m) {
            if (auto* sele = qobject_cast<TF_LineDialog*>(m)) {
                sele->tsl->setValue(999999999);
                sele->btnOKClick();
            }
            return 0;
        };
        w->btnModiClick();
        EXPECT_TRUE(ui->lastText().endsWith(range)) << ui->lastText().toStdString();
        w->openGridViewData(w->entry->jsn->text());
        EXPECT_DOUBLE_EQ(c.lines->fieldByName(QString::fromLatin1(c.qtyField)).asFloat(), 1);
        ui->onModal = nullptr;
    }
}

// The stock line dialogs write the line where they edit it, at the kind's
// figures: a new basket row, the basket row changed in the picker, and the
// entry page's line; the basket row carries the kind's own column into the
// line (the book beside a count, the note of a loss, the transfer's sale
// price).
TEST_F(StockFaults, StockLineDialogsWriteTheLineWhereTheyEditIt)
{
    opened("G001", 10, 5);
    sysParams.cs_dbdj = "0";   // transfers move at the source's cost
    const struct {
        const char* window;
        db::Dataset* goods;       // the picker's goods list
        const char* staged;       // the work-row column of the kind's own value
        const char* lineColumns;  // quantity, amount and that value on the line
        double amount4, amount6;  // the amounts of 4 and of 6
        QVariant own;             // the kind's own value
    } cases[] = {
        {"TF_Kcpd", &F_DataModule->Q_GoodsJh, "ts_je", "pd_sl,pd_zje,kc_sl", -30, -20, 10.0},
        {"TF_Bsby", &F_DataModule->Q_GList8, "ts_note", "bs_sl,bs_zje,bs_note", 20, 30, "破损"},
        {"TF_Kcdb", &F_DataModule->Q_GoodsJh, "ts_lsj", "db_sl,db_zje,db_sj", 20, 30, 15.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        auto* w = openWindow<TF_StockDoc>(c.window);
        select(w->entry->comCk, "主仓库");
        if (w->entry->comCk2)
            select(w->entry->comCk2, "分仓库");
        double qty = 3;
        auto typed = [&](TF_LineDialog* d) {
            d->tsl->setValue(qty);
            if (d->tnote->isVisible() || c.own.typeId() == QMetaType::QString)
                d->tnote->setText(c.own.toString());
            d->btnOKClick();
            return d->result();
        };
        ui->onModal = [&](QWidget* m) {
            if (auto* d = qobject_cast<TF_LineDialog*>(m))
                return typed(d);
            auto* add = qobject_cast<TF_BasketPicker*>(m);
            if (!add)
                return 0;
            EXPECT_TRUE(c.goods->locate("g_sn", "G001"));
            add->btnSeleClick();
            EXPECT_DOUBLE_EQ(num("select ts_sl from jxc_tempspxf"), 3);
            qty = 4;
            add->btnModiClick();
            const db::Result row =
                accountDb().query(QStringLiteral("select ts_sl,ts_zje,%1 from jxc_tempspxf").arg(c.staged));
            EXPECT_EQ(row.rows.size(), 1);
            EXPECT_DOUBLE_EQ(row.rows.value(0).value(0).toDouble(), 4);
            EXPECT_DOUBLE_EQ(row.rows.value(0).value(1).toDouble(), c.amount4);
            EXPECT_EQ(row.rows.value(0).value(2).toString(), c.own.toString());
            add->btnOKClick();
            return 1;
        };
        w->btnAddOldClick();
        const QString lines = QStringLiteral("select %1 from %2 where gl_djh=:n").arg(c.lineColumns, w->def().lineTable);
        auto line = [&] { return accountDb().query(lines, db::Params::of({{"n", w->entry->jsn->text()}})).rows; };
        ASSERT_EQ(line().size(), 1);
        EXPECT_DOUBLE_EQ(line()[0][1].toDouble(), c.amount4);
        EXPECT_EQ(line()[0][2].toString(), c.own.toString());
        qty = 6;
        w->btnModiClick();
        ASSERT_EQ(line().size(), 1);
        EXPECT_DOUBLE_EQ(line()[0][0].toDouble(), 6);
        EXPECT_DOUBLE_EQ(line()[0][1].toDouble(), c.amount6);
        EXPECT_EQ(line()[0][2].toString(), c.own.toString());
        ui->onModal = nullptr;
        w->dropEntryLines();
    }
}
