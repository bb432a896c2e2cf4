// The query pages of the stock windows and what their entry pages export:
// the loss and overflow query lists one kind at a time under the advanced
// query's warehouse and the stocktake's own losses; the transfer's lines go
// to a workbook as the grid shows them.
#include "stockfixture.h"

#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "stock/bsby.h"
#include "stock/kcdb.h"
#include "support/storeddoc.h"
#include "support/listexport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {
class StockQueries : public StockFixture {
protected:
    // An approved document of the loss/overflow window: type 0 loss, 1
    // overflow; one line of the goods at 5 in the warehouse, the head's note.
    QString approved(TF_Bsby* w, int type, const QString& warehouse, const char* goods, double qty, const QString& note)
    {
        w->cxPage->setCurrentIndex(0);
        w->entry->comType->setCurrentIndex(type);
        select(w->entry->comCk, warehouse);
        return saved(w, {{goods, 5, qty, 5 * qty, {}}}, note, true);
    }
    // The advanced query through its dialog: the warehouse and the handler
    // ("" keeps the "all" item) and the check box, confirmed by F5.
    void advanced(TF_Bsby* w, const QString& warehouse, bool stocktakeOnly, bool overflowWords,
                  const QString& handler = {})
    {
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<TF_Bsby_Cx*>(m);
            if (!d)
                return 0;
            EXPECT_EQ(d->windowTitle(), overflowWords ? "库存报溢查询" : "库存报损查询");
            EXPECT_EQ(d->ckname->text(), overflowWords ? "报溢仓库：" : "报损仓库：");
            EXPECT_EQ(d->comCk->itemText(0), "所有仓库");
            if (!warehouse.isEmpty())
                select(d->comCk, warehouse);
            if (!handler.isEmpty())
                select(d->comUser, handler);
            d->chkPd->setChecked(stocktakeOnly);
            stockShot(d, "bsby_cx", true);
            QTest::keyClick(d, Qt::Key_F5);
            return 1;
        };
        w->btn_CxClick();
        ui->onModal = nullptr;
    }
    static QStringList column(db::Dataset& q, const QString& field)
    {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(field).asString();
        return out;
    }
};
}  // namespace

TEST_F(StockQueries, LossAndOverflowQueryListsTheChosenKindUnderTheAdvancedCriteria)
{
    opening("G001", "100001", 20, 5);
    opening("G002", "100001", 20, 5);
    opening("G001", "100002", 20, 5);
    auto* w = openWindow<TF_Bsby>("TF_Bsby");
    const QString lost = approved(w, 0, "主仓库", "G001", 3, "破损");
    const QString counted = approved(w, 0, "主仓库", "G002", 2, "盘点库存报损");
    const QString away = approved(w, 0, "分仓库", "G001", 1, "");
    const QString found = approved(w, 1, "主仓库", "G002", 4, "");

    w->cxPage->setCurrentIndex(2);
    w->query->setPeriod("所有时间(&A)");
    DocQueryPage* page = w->query;
    db::Dataset& heads = F_DataModule->Q_Bsby1;
    db::Dataset& summed = F_DataModule->Q_BsbyHzb;
    db::Dataset& lines = F_DataModule->Q_BsbyList3;
    // the losses only, newest first; the overflow is its own kind
    EXPECT_EQ(column(heads, "gl_djh"), QStringList({away, counted, lost}));
    EXPECT_EQ(page->queryGrids[0]->column(page->queryGrids[0]->columnIndex("gl_djh")).caption, "报损单号");
    w->comType3->setCurrentIndex(1);
    EXPECT_EQ(column(heads, "gl_djh"), QStringList({found}));
    EXPECT_EQ(page->queryGrids[0]->column(page->queryGrids[0]->columnIndex("gl_djh")).caption, "报溢单号");
    EXPECT_EQ(page->queryGrids[0]->column(page->queryGrids[0]->columnIndex("rq")).caption, "报溢日期");

    // the summary of the losses leaves the stocktake's own out unless asked
    w->comType3->setCurrentIndex(0);
    page->selectView(1);
    w->searchQuery();
    EXPECT_EQ(column(summed, "g_sn"), QStringList({"G001"}));
    EXPECT_DOUBLE_EQ(summed.fieldByName("sl").asFloat(), 4);
    EXPECT_EQ(page->queryGrids[1]->column(page->queryGrids[1]->columnIndex("sl")).caption, "报损数量");
    stockShot(w, "bsby_query_summary");
    advanced(w, "", true, false);
    EXPECT_EQ(column(summed, "g_sn"), QStringList({"G002"}));
    EXPECT_DOUBLE_EQ(summed.fieldByName("sl").asFloat(), 2);
    // the goods' documents under the summary ignore the flag
    EXPECT_EQ(column(F_DataModule->Q_BsbyList2, "gl_djh"), QStringList({counted}));

    // one warehouse: its losses in every view; the list ignores the flag
    advanced(w, "分仓库", false, false);
    EXPECT_EQ(column(summed, "g_sn"), QStringList({"G001"}));
    EXPECT_DOUBLE_EQ(summed.fieldByName("sl").asFloat(), 1);
    page->selectView(2);
    w->searchQuery();
    EXPECT_EQ(column(lines, "gl_djh"), QStringList({away}));
    advanced(w, "分仓库", true, false);
    page->selectView(0);
    w->searchQuery();
    EXPECT_EQ(column(heads, "gl_djh"), QStringList({away}));

    // one handler: the documents he handled
    exec("insert into jxc_user (u_sn,u_name,u_cg,u_xs,u_kc,u_jy) values ('100009','仓管乙',0,0,1,0)");
    exec("update jxc_bsd set u_sn='100009' where gl_djh='" + counted + "'");
    advanced(w, "", false, false, "仓管乙");
    EXPECT_EQ(column(heads, "gl_djh"), QStringList({counted}));

    // the overflow's summary has no stocktake clause; its dialog says so
    w->comType3->setCurrentIndex(1);
    advanced(w, "", true, true);
    page->selectView(1);
    w->searchQuery();
    EXPECT_EQ(column(summed, "g_sn"), QStringList({"G002"}));

    // entering the page again forgets the criteria and the kind
    w->cxPage->setCurrentIndex(0);
    w->cxPage->setCurrentIndex(2);
    EXPECT_EQ(w->comType3->currentIndex(), 0);
    EXPECT_TRUE(w->queryCk.isEmpty());
    EXPECT_EQ(w->queryPd, "0");

    // the overflow un-approved from its own list
    w->query->setPeriod("所有时间(&A)");
    w->comType3->setCurrentIndex(1);
    ASSERT_TRUE(heads.locate("gl_djh", found));
    ui->answers.enqueue(Ui::Yes);
    w->btn_UnChkClick();
    EXPECT_EQ(num("select by_status from jxc_byd"), 0);
    EXPECT_TRUE(column(heads, "gl_djh").isEmpty());
    expectStockIsLedger();
}

TEST_F(StockQueries, TransferLinesExportAsTheEntryGridShowsThem)
{
    opening("G001", "100001", 10, 5);
    auto* w = openWindow<TF_Kcdb>("TF_Kcdb");
    select(w->entry->comCk, "主仓库");
    select(w->entry->comCk2, "分仓库");
    // nothing to export: no dialog, no file
    ui->clear();
    w->btnExport->trigger();
    EXPECT_TRUE(ui->fileNames.isEmpty() && ui->messages.isEmpty());
    for (int i = 0; i < 3; ++i) {
        w->entry->tSptm->setText("6901");
        w->tSptmKeyDown();
    }
    EXPECT_EQ(w->entry->btnInOut->text(), "导入、导出");
    const QString path = QDir(folder()).filePath("调拨.xls");
    ui->fileNames.enqueue(path);
    w->btnExport->trigger();
    const QString written = QDir(folder()).filePath("调拨.xlsx");
    EXPECT_TRUE(ui->saw("导出成功！\r\n文件已保存到：" + QDir::toNativeSeparators(written))) << ui->lastText().toStdString();
    office::Sheet sheet;
    ASSERT_TRUE(office::readFirstSheet(written, &sheet));
    sheet = listexport::rowsOf(sheet);
    ASSERT_EQ(sheet.dataRowCount(), 1);
    EXPECT_EQ(sheet.text(1, sheet.column("商品编号")), "G001");
    EXPECT_EQ(sheet.numberText(1, sheet.column("数量")), "3");
}

// An operator held to the warehouses bound to him is offered only those, on
// the entry page and in the advanced query, and the pending page lists only
// their losses and overflows; the administrator role is held to none.
TEST_F(StockQueries, OperatorHeldToHisWarehousesIsOfferedAndShownOnlyThose)
{
    for (const char* key : {"BS", "BY"})
        for (const char* warehouse : {"100001", "100002"})
            storeDocument(dockinds::byKey(QLatin1String(key)), QStringLiteral("%1-%2").arg(key, warehouse),
                          {QStringLiteral("2026-03-10"), QStringLiteral("备注"), 0, 0,
                           {{QStringLiteral("G001"), 1, 5, 5, 0}}, QLatin1String(warehouse)});
    exec("update jxc_ckxx set ck_asn='100002,' where ck_sn='100001'");
    exec("update jxc_ckxx set ck_asn='100001,' where ck_sn='100002'");
    auto* w = openWindow<TF_Bsby>("TF_Bsby");
    TF_Bsby_Cx dialog;
    struct Case {
        bool held;
        QStringList entryWarehouses, queryWarehouses, pending;
    } cases[] = {
        {true, {"分仓库"}, {"分仓库"}, {"BS-100002", "BY-100002"}},
        {false,
         {"主仓库", "分仓库"},
         {"所有仓库", "主仓库", "分仓库"},
         {"BS-100001", "BS-100002", "BY-100001", "BY-100002"}},
    };
    const auto items = [](const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held ? "held" : "administrator");
        sysParams.cs_cgyh = c.held ? "1" : "0";
        curRoleSn = c.held ? "100002" : "100001";
        w->fillWarehouses();
        EXPECT_EQ(items(w->findChild<QComboBox*>("comCk")), c.entryWarehouses);
        dialog.FormActivate();
        EXPECT_EQ(items(dialog.comCk), c.queryWarehouses);
        w->searchPending();
        QStringList pending = column(F_DataModule->Q_Shdj, "gl_djh");
        pending.sort();
        EXPECT_EQ(pending, c.pending);
    }
    sysParams.cs_cgyh = "0";
    curRoleSn = "100001";
}
