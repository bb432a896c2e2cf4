// The road of the department documents through their windows: a
// requisition with a kit approved (stock out at the warehouse's
// moving-average cost), part of it returned (never more than is
// outstanding), a production receipt and a rework at the goods' average
// cost, all listed by the query pages; the stock rows stay the ledger's
// sums.
#include "stock/stockfixture.h"

#include "core/codes.h"
#include "core/kept/keptfigures.h"
#include "core/kept/docfigures.h"
#include "platform/office/excel.h"
#include "coreui/kitchooser.h"
#include "coreui/liststatements.h"
#include "platform/os/clock.h"
#include "coreui/partyfinder.h"
#include "coreui/querypage.h"
#include "coreui/statframe.h"
#include "platform/ui/datagrid.h"
#include "production/bmly.h"
#include "production/bmly_add.h"
#include "production/bmly_import.h"
#include "production/bmly_sele.h"
#include "production/bmth.h"
#include "production/bmth_dialogs.h"
#include "production/modidately.h"
#include "production/register_production.h"
#include "production/scrk.h"
#include "production/scrk_dialogs.h"
#include "sales/register_sales.h"
#include "support/querycase.h"
#include "support/typing.h"
#include "support/clerkkeys.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScreen>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {
class RequisitionRoad : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        registerSalesForms();
        registerProductionForms();
        // a kit of one screwdriver and two spanners
        exec("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_sj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy,g_tssp,gc_sn) values "
             "('K001','工具套装','套',0,0,0,0,0,0,0,1,'001')");
        exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('K001','G001',1)");
        exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('K001','G002',2)");
    }
    TF_Bmly* openRequisition() { return openDeptWindow<TF_Bmly>("TF_Bmly"); }
    // A department window on the main warehouse, the department chosen
    // through the finder.
    template <class W>
    W* openDeptWindow(const char* cls)
    {
        auto* w = openWindow<W>(cls);
        select(w->entry->comCk, "主仓库");
        w->btnSeleGhsClick();
        EXPECT_TRUE(F_DataModule->Q_Dept2.locate("de_sn", "100002"));
        w->btnGhsOKClick();
        return w;
    }
    // Four screwdrivers by the picker and a kit (one more screwdriver, two
    // spanners) on the requisition, saved and approved at once.
    QString approvedRequisition()
    {
        auto* w = openRequisition();
        ui->onModal = [&](QWidget* m) -> int {
            if (auto* add = qobject_cast<TF_Bmly_Add*>(m)) {
                EXPECT_TRUE(F_DataModule->Q_GoodsTh.locate("g_sn", "G001"));
                add->btnSeleClick();
                add->btnOKClick();
            } else if (auto* sele = qobject_cast<TF_Bmly_Sele*>(m)) {
                sele->tsl->setValue(4);
                sele->btnOKClick();
            } else if (auto* kit = qobject_cast<TF_KitChooser*>(m)) {
                kit->FormActivate();
                EXPECT_TRUE(F_DataModule->Q_Goods3.locate("g_sn", "K001"));
                kit->setPlxx();
                kit->btnOKClick();
            }
            return 1;
        };
        w->btnAddOldClick();
        w->btnAddNewClick();
        ui->onModal = nullptr;
        sysParams.cs_shdj = "1";
        ui->answers.enqueue(Ui::Yes);
        w->btnOKClick();
        sysParams.cs_shdj = "0";
        return getScalar("select gl_djh from jxc_bmlyd where ly_flag=1 and ly_status=1");
    }
    // Saves the window's entry page, approving it at once with approve.
    void save(TF_DeptDoc* w, bool approve)
    {
        sysParams.cs_shdj = approve ? "1" : "0";
        ui->answers.enqueue(Ui::Yes);
        w->btnOKClick();
        sysParams.cs_shdj = "0";
    }
    // Each view of each query page of the window: the rows it lists.
    static void expectListed(TF_DocFrame* w, const QList<QList<int>>& rows, const QString& shot)
    {
        for (int p = 0; p < rows.size(); ++p) {
            w->cxPage->setCurrentIndex(2 + p);
            for (int v = 0; v < rows[p].size(); ++v) {
                w->selectView(v);
                w->searchQuery();
                const DocKind::QueryView& view = w->kind().queryPages[p].views[v];
                EXPECT_EQ(view.list->recordCount(), rows[p][v]) << shot.toStdString() << " " << p << "/" << v;
                stockShot(w, QStringLiteral("%1_query%2_%3").arg(shot).arg(p).arg(v));
            }
        }
    }
    // Prints the saved document to PDF and keeps it under the name.
    void printDocument(TF_DocFrame* w, const QString& number, const QString& name)
    {
        ASSERT_TRUE(w->setPrinPara(number, "2")) << name.toStdString();
        ASSERT_TRUE(docprint::printReport(w->frxReport1, false));
        keepPrinted(name);
    }
    // The stock rows against the ledger's sums, "ly" and "lt" rows counting
    // out (returns are negative), and the goods' totals against the rows.
    static void expectStockIsLedger()
    {
        const db::Result r = accountDb().query(
            "select k.g_sn,k.kc_sl,(select coalesce(sum(case when l.gl_flag in ('xs','xt','ly','lt') then -l.gl_sl else "
            "l.gl_sl end),0) from jxc_goodslist l where l.g_sn=k.g_sn and l.ck_sn=k.ck_sn) from jxc_kcsp k");
        for (const auto& row : r.rows)
            EXPECT_NEAR(row[1].toDouble(), row[2].toDouble(), 1e-6) << row[0].toString().toStdString();
        const db::Result g = accountDb().query(
            "select g.g_sn,g.g_kc,(select coalesce(sum(kc_sl),0) from jxc_kcsp k where k.g_sn=g.g_sn) from jxc_goods g");
        for (const auto& row : g.rows)
            EXPECT_NEAR(row[1].toDouble(), row[2].toDouble(), 1e-6) << row[0].toString().toStdString();
    }
    static double stock(const char* goods)
    {
        return num(QStringLiteral("select kc_sl from jxc_kcsp where ck_sn='100001' and g_sn='%1'").arg(goods));
    }
};
}  // namespace

TEST_F(RequisitionRoad, ApprovedAtCostThenUnapproved)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 6, 20);
    auto* w = openRequisition();
    EXPECT_TRUE(w->entry->jsn->text().startsWith("LY"));
    EXPECT_EQ(w->entry->partyBox->text(), "生产部");
    EXPECT_EQ(curDeSn, "100002");

    // four screwdrivers through the picker and the line dialog, at cost
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* add = qobject_cast<TF_Bmly_Add*>(m)) {
            EXPECT_EQ(F_DataModule->Q_GoodsTh.recordCount(), 2);   // the goods the warehouse holds
            EXPECT_TRUE(F_DataModule->Q_GoodsTh.locate("g_sn", "G001"));
            add->btnSeleClick();
            stockShot(add, "bmly_add", true);
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Bmly_Sele*>(m)) {
            stockShot(sele, "bmly_sele", true);
            EXPECT_DOUBLE_EQ(sele->tgpjjj->value(), 5);
            sele->tsl->setValue(4);
            sele->btnOKClick();
        } else if (auto* kit = qobject_cast<TF_KitChooser*>(m)) {
            kit->FormActivate();
            EXPECT_TRUE(F_DataModule->Q_Goods3.locate("g_sn", "K001"));
            kit->setPlxx();
            kit->btnOKClick();
        }
        return 1;
    };
    w->btnAddOldClick();
    w->btnAddNewClick();   // the kit: one more screwdriver, two spanners
    ui->onModal = nullptr;
    ASSERT_EQ(F_DataModule->Q_Bmlysp.recordCount(), 3);
    EXPECT_EQ(w->entry->tnote->text(), "工具套装：【数量：1】  配料领用出库。");
    EXPECT_FALSE(w->entry->comCk->isEnabled());
    // 4 x 5 + 1 x 5 + 2 x 20
    EXPECT_EQ(w->entry->total->text(), amountText(65));
    stockShot(w, "bmly_entry");

    // saved pending: the head with the department and the lines' total
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_bmlyd");
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(num("select ly_status from jxc_bmlyd"), 0);
    EXPECT_EQ(getScalar("select de_sn from jxc_bmlyd"), "100002");
    EXPECT_DOUBLE_EQ(num("select ly_zje from jxc_bmlyd"), 65);
    EXPECT_NE(w->entry->jsn->text(), number);
    EXPECT_DOUBLE_EQ(stock("G001"), 10);

    // approved from the pending page
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    EXPECT_EQ(F_DataModule->Q_Shdj.fieldByName("de_name").asString(), "生产部");
    EXPECT_EQ(w->pending->ghsname->text(), "生产部");   // beside the caption above the lines
    EXPECT_EQ(F_DataModule->Q_Shsp.recordCount(), 3);
    stockShot(w, "bmly_pending");
    ui->answers.enqueue(Ui::Yes);
    w->btnRChkClick();
    EXPECT_TRUE(ui->saw("您确定要审核当前选中的单据吗！"));
    EXPECT_EQ(num("select ly_status from jxc_bmlyd"), 1);
    EXPECT_EQ(F_DataModule->Q_Shdj.recordCount(), 0);
    EXPECT_DOUBLE_EQ(stock("G001"), 5);
    EXPECT_DOUBLE_EQ(stock("G002"), 4);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), 5);
    // out at the moving-average cost, the department the counter-party
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_flag='ly' and gl_djh='" + number + "'"), 3);
    EXPECT_DOUBLE_EQ(num("select sum(gl_zje) from jxc_goodslist where gl_flag='ly'"), 65);
    EXPECT_EQ(getScalar("select distinct ghs_name from jxc_goodslist where gl_flag='ly'"), "生产部");
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where ck_sn='100001' and g_sn='G002'"), 20);
    EXPECT_EQ(num("select count(*) from jxc_bmlysp where id2=id and ly_hhsl=0 and ly_qxsl=0"), 3);
    expectStockIsLedger();

    // the query views list it
    w->cxPage->setCurrentIndex(2);
    const struct {
        int view;
        db::Dataset* list;
        int rows;
    } views[] = {{0, &F_DataModule->Q_BmlyDjb, 1},
                 {1, &F_DataModule->Q_BmlyHzb, 2},
                 {2, &F_DataModule->Q_BmlyMxb, 3},
                 {3, &F_DataModule->Q_GhsDjFk, 1}};
    for (const auto& v : views) {
        w->selectView(v.view);
        w->searchQuery();
        EXPECT_EQ(v.list->recordCount(), v.rows) << v.view;
        stockShot(w, QStringLiteral("bmly_query%1").arg(v.view));
    }
    w->selectView(1);
    w->searchQuery();
    ASSERT_TRUE(F_DataModule->Q_BmlyHzb.locate("g_sn", "G001"));
    w->query->showDetail(1);
    EXPECT_EQ(F_DataModule->Q_BmlyHzb2.recordCount(), 2);   // the picker's line and the kit's
    w->selectView(0);
    w->searchQuery();
    EXPECT_DOUBLE_EQ(F_DataModule->Q_BmlyDjb.fieldByName("zje").asFloat(), 65);
    EXPECT_EQ(F_DataModule->Q_BmlyDjb2.recordCount(), 3);
    ASSERT_TRUE(w->setPrinPara(number, "2"));
    ASSERT_TRUE(docprint::printReport(w->frxReport1, false));
    keepPrinted("bmly_print");

    // a return booked against a line keeps the requisition approved
    const QString line = getScalar("select min(id) from jxc_bmlysp where gl_djh='" + number + "'");
    exec("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,ly_flag,a_name,t_ph,gl_djh2,id2) values "
         "('LT2603150001','G001',1,5,5,-1,'admin','','" + number + "'," + line + ")");
    ui->answers.enqueue(Ui::Yes);
    w->btn_UnChkClick();
    EXPECT_TRUE(ui->saw("部门领用单" + number + "已有退回单LT2603150001，不能取消审核！"));
    EXPECT_EQ(num("select ly_status from jxc_bmlyd"), 1);
    EXPECT_DOUBLE_EQ(stock("G001"), 5);
    exec("delete from jxc_bmlysp where ly_flag=-1");

    // un-approved: the stock comes back, the document is pending again
    ui->answers.enqueue(Ui::Yes);
    w->btn_UnChkClick();
    EXPECT_EQ(num("select ly_status from jxc_bmlyd"), 0);
    EXPECT_DOUBLE_EQ(stock("G001"), 10);
    EXPECT_DOUBLE_EQ(stock("G002"), 6);
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_flag='ly'"), 0);
    expectStockIsLedger();
}

TEST_F(RequisitionRoad, SaveRefusalsComeInOrder)
{
    opening("G001", "100001", 10, 5);
    auto* w = openWindow<TF_Bmly>("TF_Bmly");
    w->btnOKClick();
    EXPECT_TRUE(ui->saw("单据中没有业务发生，不能保存！"));
    select(w->entry->comCk, "主仓库");
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* add = qobject_cast<TF_Bmly_Add*>(m)) {
            F_DataModule->Q_GoodsTh.locate("g_sn", "G001");
            add->AutoSelect();
            add->btnOKClick();
        }
        return 1;
    };
    w->btnAddOldClick();
    ui->onModal = nullptr;
    ASSERT_EQ(F_DataModule->Q_Bmlysp.recordCount(), 1);
    // no department chosen: refused before any question, nothing saved
    w->entry->partyBox->clear();
    curDeSn.clear();
    w->btnOKClick();
    EXPECT_TRUE(ui->saw("请选择领用部门！"));
    EXPECT_EQ(num("select count(*) from jxc_bmlyd"), 0);
}

// Each department window opens on the first department (默认部门) and then
// keeps the one last confirmed in it, whatever another window chose: the
// return picker offers the requisitions of the return window's department.
TEST_F(RequisitionRoad, EachDepartmentWindowKeepsItsOwnDepartment)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 6, 20);
    approvedRequisition();   // 生产部, confirmed in the requisition window
    for (const char* cls : {"TF_Bmth", "TF_Scrk", "TF_Sctk"}) {
        auto* w = openWindow<TF_DeptDoc>(cls);
        EXPECT_EQ(w->entry->partyBox->text(), "默认部门") << cls;
        EXPECT_EQ(curDeSn, "100001") << cls;
    }
    auto* ly = openWindow<TF_Bmly>("TF_Bmly");
    EXPECT_EQ(ly->entry->partyBox->text(), "生产部");
    EXPECT_EQ(curDeSn, "100002");

    auto* th = openWindow<TF_Bmth>("TF_Bmth");
    EXPECT_EQ(th->entry->partyBox->text(), "默认部门");
    int offered = -1;
    ui->onModal = [&](QWidget* m) -> int {
        if (qobject_cast<TF_Bmth_Add*>(m))
            offered = F_DataModule->Q_GoodsJh.recordCount();
        return 1;
    };
    th->btnAddOldClick();
    EXPECT_EQ(offered, 0);   // 默认部门 took nothing
    th->btnSeleGhsClick();
    ASSERT_TRUE(F_DataModule->Q_Dept2.locate("de_sn", "100002"));
    th->btnGhsOKClick();
    th->btnAddOldClick();
    EXPECT_EQ(offered, 3);
    ui->onModal = nullptr;
    openWindow<TF_Bmly>("TF_Bmly");
    th->FormActivate();
    EXPECT_EQ(th->entry->partyBox->text(), "生产部");
    EXPECT_EQ(curDeSn, "100002");
}

// The pending page's department box filters by the department's name or
// code (departments have no short code to search).
TEST_F(RequisitionRoad, PendingListFiltersByDepartment)
{
    opening("G001", "100001", 10, 5);
    auto* w = openRequisition();
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* add = qobject_cast<TF_Bmly_Add*>(m)) {
            F_DataModule->Q_GoodsTh.locate("g_sn", "G001");
            add->AutoSelect();
            add->btnOKClick();
        }
        return 1;
    };
    w->btnAddOldClick();
    ui->onModal = nullptr;
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    ASSERT_EQ(num("select count(*) from jxc_bmlyd where ly_status=0"), 1);
    w->cxPage->setCurrentIndex(1);
    const struct {
        const char* text;
        int rows;
    } cases[] = {{"", 1}, {"生产", 1}, {"100002", 1}, {"设备", 0}, {"'", 0}};
    for (const auto& c : cases) {
        w->pending->tGhsName->setText(QString::fromUtf8(c.text));
        w->searchPending();
        EXPECT_EQ(F_DataModule->Q_Shdj.recordCount(), c.rows) << c.text;
    }
}

// Another operator's lines under the drawn number are theirs: not in the
// total, not taken by this operator's lines, not dropped by closing.
TEST_F(RequisitionRoad, AnotherOperatorsLinesStayTheirs)
{
    opening("G001", "100001", 10, 5);
    const QString drawn = getNewDocNoForDate("jxc_bmlyd", "gl_djh", "LY", Clock::today().toString("yyyy-MM-dd"));
    exec("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,ly_flag,a_name,t_ph,gl_djh2) values ('" + drawn +
         "','G001',3,5,15,1,'other','','')");
    auto* w = openRequisition();
    EXPECT_EQ(w->entry->jsn->text(), drawn);
    EXPECT_EQ(F_DataModule->Q_Bmlysp.recordCount(), 0);
    EXPECT_EQ(w->entry->total->text(), amountText(0));
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* add = qobject_cast<TF_Bmly_Add*>(m)) {
            F_DataModule->Q_GoodsTh.locate("g_sn", "G001");
            add->AutoSelect();
            add->btnOKClick();
        }
        return 1;
    };
    w->btnAddOldClick();
    ui->onModal = nullptr;
    EXPECT_NE(w->entry->jsn->text(), drawn);   // a number of this operator's own
    EXPECT_EQ(w->entry->total->text(), amountText(5));
    ui->answers.enqueue(Ui::No);
    EXPECT_TRUE(w->FormClose());
    EXPECT_EQ(num("select count(*) from jxc_bmlysp where a_name='other' and gl_djh='" + drawn + "'"), 1);
    EXPECT_EQ(num("select count(*) from jxc_bmlysp where a_name<>'other'"), 0);
}

// Barcode entry: one more of the goods at cost on the operator's own line;
// an unknown code or, with negative stock refused, a shortage adds nothing.
TEST_F(RequisitionRoad, BarcodeAddsOneAtCost)
{
    opening("G001", "100001", 2, 5);
    auto* w = openRequisition();
    const struct {
        const char* code;
        double qty;          // G001's quantity afterwards
        const char* notice;  // empty: none
    } scans[] = {{"6901", 1, ""},
                 {"G001，扫码", 2, ""},
                 {"6901", 2, "库存数量小于领用数量，不能出库！"},
                 {"nothing", 2, "没有找到与该条码匹配的商品，请检查！"}};
    for (const auto& s : scans) {
        w->entry->tSptm->setText(QString::fromUtf8(s.code));
        w->tSptmKeyDown();
        EXPECT_DOUBLE_EQ(num("select coalesce(sum(ly_sl),0) from jxc_bmlysp where g_sn='G001'"), s.qty) << s.code;
        if (*s.notice) {
            EXPECT_TRUE(ui->saw(QString::fromUtf8(s.notice))) << s.code;
        }
    }
    EXPECT_EQ(num("select count(*) from jxc_bmlysp"), 1);
    EXPECT_DOUBLE_EQ(num("select ly_dj from jxc_bmlysp"), 5);
    EXPECT_DOUBLE_EQ(num("select ly_zje from jxc_bmlysp"), 10);
}

// The department return's picker shows each outstanding line's requisition
// number whole, as the clerk chooses by it.
TEST_F(RequisitionRoad, ReturnPickerShowsTheRequisitionNumbersWhole)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 6, 20);
    ASSERT_FALSE(approvedRequisition().isEmpty());
    auto* th = openDeptWindow<TF_Bmth>("TF_Bmth");
    bool seen = false;
    ui->onModal = [&](QWidget* m) -> int {
        auto* add = qobject_cast<TF_Bmth_Add*>(m);
        if (!add)
            return 0;
        seen = true;
        clerk::showActive(add);   // at the size it opens with
        DataGrid* g = add->cxGridView;
        QHeaderView* h = g->view()->horizontalHeader();
        EXPECT_GT(g->model()->rowCount(), 0);
        // whole in its column, and the column whole in the list's view
        const int c = g->columnIndex("gl_djh");
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            const QString number = g->cellText(r, "gl_djh");
            EXPECT_GE(h->sectionSize(c), g->view()->fontMetrics().horizontalAdvance(number) + 6) << number.toStdString();
        }
        // (a screen too narrow for the window leaves it as wide as the screen)
        const int right = h->sectionViewportPosition(c) + h->sectionSize(c);
        EXPECT_TRUE(right <= g->view()->viewport()->width() ||
                    add->width() >= add->screen()->availableGeometry().width())
            << right << " > " << g->view()->viewport()->width();
        clerk::shot(add, "bmth_add_numbers");
        add->hide();
        return 0;
    };
    th->btnAddOldClick();
    ui->onModal = nullptr;
    EXPECT_TRUE(seen);
}

// The whole road: the requisition with its kit approved at cost;
// part of it returned through the picker, the line dialog bounded by what
// is outstanding less what is staged; the rest returned whole from the
// outstanding page, where approval refuses a return beyond what is left;
// a production receipt and a rework at the goods' average cost; every
// query page lists them and the stock rows stay the ledger's sums.
TEST_F(RequisitionRoad, RequisitionReturnProductionAndRework)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 6, 20);
    const QString ly = approvedRequisition();
    ASSERT_FALSE(ly.isEmpty());
    EXPECT_DOUBLE_EQ(stock("G001"), 5);
    EXPECT_DOUBLE_EQ(stock("G002"), 4);
    const QString spannerLine = getScalar("select id from jxc_bmlysp where g_sn='G002' and gl_djh='" + ly + "'");

    // one spanner back through the picker: the dialog offers what is left
    // and refuses more, counting what is already staged
    auto* th = openDeptWindow<TF_Bmth>("TF_Bmth");
    EXPECT_TRUE(th->entry->jsn->text().startsWith("LT"));
    int dialogs = 0;
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* add = qobject_cast<TF_Bmth_Add*>(m)) {
            EXPECT_EQ(F_DataModule->Q_GoodsJh.recordCount(), 3);   // the requisition's outstanding lines
            stockShot(add, "bmth_add", true);
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(F_DataModule->Q_GoodsJh.locate("g_sn", "G002"));
                add->btnSeleClick();
            }
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Bmth_Sele*>(m)) {
            const double offered[] = {2, 1, 0};
            EXPECT_DOUBLE_EQ(sele->tsl->value(), offered[dialogs]) << dialogs;
            if (dialogs == 0)
                stockShot(sele, "bmth_sele", true);
            sele->tsl->setValue(offered[dialogs] + 1);
            ui->clear();
            sele->btnOKClick();
            EXPECT_TRUE(ui->saw("退回数量不能大于剩余数量！")) << dialogs;
            if (dialogs < 2) {
                sele->tsl->setValue(1);
                sele->btnOKClick();
            }
            ++dialogs;
        }
        return 1;
    };
    th->btnAddOldClick();
    ui->onModal = nullptr;
    ASSERT_EQ(F_DataModule->Q_Bmlysp.recordCount(), 2);
    EXPECT_FALSE(th->entry->comCk->isEnabled());
    EXPECT_FALSE(th->entry->btnSeleGhs->isEnabled());
    stockShot(th, "bmth_entry");
    // saved pending, with the lines' total negated on the head, then approved
    save(th, false);
    const QString lt1 = getScalar("select gl_djh from jxc_bmlyd where ly_flag=-1");
    EXPECT_DOUBLE_EQ(num("select ly_zje from jxc_bmlyd where gl_djh='" + lt1 + "'"), -40);
    EXPECT_EQ(getScalar("select distinct gl_djh2 from jxc_bmlysp where gl_djh='" + lt1 + "'"), ly);
    th->cxPage->setCurrentIndex(1);
    ASSERT_TRUE(F_DataModule->Q_Shdj.locate("gl_djh", lt1));
    stockShot(th, "bmth_pending");
    ui->answers.enqueue(Ui::Yes);
    th->btnRChkClick();
    EXPECT_EQ(num("select ly_status from jxc_bmlyd where gl_djh='" + lt1 + "'"), 1);
    EXPECT_DOUBLE_EQ(stock("G002"), 6);
    EXPECT_DOUBLE_EQ(num("select ly_hhsl from jxc_bmlysp where id=" + spannerLine), 2);
    EXPECT_EQ(getScalar("select top 1 log_note from jxc_log order by id desc"), "部门退回单" + lt1 + "通过审核，共2种商品");

    // the rest of the requisition from the outstanding page, kept pending
    th->cxPage->setCurrentIndex(3);
    th->searchQuery();
    ASSERT_EQ(F_DataModule->Q_Bmlycx1.recordCount(), 1);
    EXPECT_DOUBLE_EQ(F_DataModule->Q_Bmlycx1.fieldByName("dtsl").asFloat(), 5);
    stockShot(th, "bmth_outstanding");
    th->btn_Zdrk4Click();
    EXPECT_EQ(th->cxPage->currentIndex(), 0);
    ASSERT_EQ(F_DataModule->Q_Bmlysp.recordCount(), 2);   // the screwdrivers: nothing left of the spanners
    EXPECT_EQ(th->entry->partyBox->text(), "生产部");
    save(th, false);
    const QString lt2 = getScalar("select max(gl_djh) from jxc_bmlyd where ly_flag=-1 and ly_status=0");
    // meanwhile another workstation booked one more spanner back
    const QString lt3 = "LT0000009999";
    exec("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,u_sn,a_name,ly_flag,ly_rq,ly_note,ly_zje,ly_status,ly_checker,ly_chkrq) "
         "select '" + lt3 + "',ck_sn,de_sn,u_sn,'other',-1,ly_rq,'',-20,0,'','' from jxc_bmlyd where gl_djh='" + lt2 + "'");
    exec("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,ly_flag,a_name,t_ph,gl_djh2,id2) values ('" + lt3 +
         "','G002',1,20,20,-1,'other','','" + ly + "'," + spannerLine + ")");
    th->cxPage->setCurrentIndex(1);
    for (const QString& n : {lt2, lt3}) {
        ASSERT_TRUE(F_DataModule->Q_Shdj.locate("gl_djh", n));
        ui->answers.enqueue(Ui::Yes);
        ui->clear();
        th->btnRChkClick();
    }
    EXPECT_EQ(num("select ly_status from jxc_bmlyd where gl_djh='" + lt2 + "'"), 1);
    EXPECT_TRUE(ui->saw("单据" + lt3 + "中的商品“G002”退回数量大于部门领用单的未退回数量，不能审核！"));
    EXPECT_EQ(num("select ly_status from jxc_bmlyd where gl_djh='" + lt3 + "'"), 0);
    EXPECT_DOUBLE_EQ(stock("G001"), 10);
    EXPECT_DOUBLE_EQ(stock("G002"), 6);
    EXPECT_EQ(num("select count(*) from jxc_bmlysp where gl_djh='" + ly + "' and ly_hhsl<>ly_sl"), 0);
    exec("delete from jxc_bmlysp where gl_djh='" + lt3 + "'");
    exec("delete from jxc_bmlyd where gl_djh='" + lt3 + "'");

    // ten screwdrivers made, at the goods' average cost
    auto* sc = openDeptWindow<TF_Scrk>("TF_Scrk");
    EXPECT_TRUE(sc->entry->jsn->text().startsWith("SC"));
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* add = qobject_cast<TF_Scrk_Add*>(m)) {
            EXPECT_TRUE(F_DataModule->Q_GoodsJh.locate("g_sn", "G001"));
            add->btnSeleClick();
            stockShot(add, "scrk_add", true);
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Scrk_Sele*>(m)) {
            EXPECT_EQ(sele->windowTitle(), "生产入库商品设置");
            EXPECT_DOUBLE_EQ(sele->tgpjjj->value(), 5);
            sele->tsl->setValue(10);
            stockShot(sele, "scrk_sele", true);
            sele->btnOKClick();
        }
        return 1;
    };
    sc->btnAddOldClick();
    ui->onModal = nullptr;
    ASSERT_EQ(F_DataModule->Q_Scrksp.recordCount(), 1);
    EXPECT_EQ(sc->entry->total->text(), amountText(50));
    stockShot(sc, "scrk_entry");
    save(sc, true);
    const QString scNumber = getScalar("select gl_djh from jxc_scrkd where sc_flag=1");
    // the window has no external number: none is written
    EXPECT_EQ(num("select count(*) from jxc_scrkd where sc_sn2 is not null"), 0);
    EXPECT_EQ(num("select sc_status from jxc_scrkd where gl_djh='" + scNumber + "'"), 1);
    EXPECT_DOUBLE_EQ(num("select sc_yfje from jxc_scrkd where gl_djh='" + scNumber + "'"), 50);
    EXPECT_DOUBLE_EQ(stock("G001"), 20);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where ck_sn='100001' and g_sn='G001'"), 5);

    // five of them sent back for rework: only goods a receipt brought in
    // are offered; the stock falls at the same cost
    auto* st = openDeptWindow<TF_Sctk>("TF_Sctk");
    EXPECT_TRUE(st->entry->jsn->text().startsWith("ST"));
    EXPECT_EQ(st->entry->RzPanel_Tm, nullptr);
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* add = qobject_cast<TF_Scrk_Add*>(m)) {
            EXPECT_EQ(F_DataModule->Q_GoodsJh.recordCount(), 1);
            EXPECT_TRUE(F_DataModule->Q_GoodsJh.locate("g_sn", "G001"));
            add->btnSeleClick();
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Scrk_Sele*>(m)) {
            EXPECT_EQ(sele->windowTitle(), "生产退库商品设置");
            sele->tsl->setValue(5);
            sele->btnOKClick();
        }
        return 1;
    };
    st->btnAddOldClick();
    ui->onModal = nullptr;
    ASSERT_EQ(F_DataModule->Q_Scrksp.recordCount(), 1);
    stockShot(st, "sctk_entry");
    save(st, true);
    const QString stNumber = getScalar("select gl_djh from jxc_scrkd where sc_flag=-1");
    EXPECT_EQ(num("select sc_status from jxc_scrkd where gl_djh='" + stNumber + "'"), 1);
    // a rework head's supplier is an empty text, a receipt's is not written;
    // an older book's NULL there is read alike (the lists and print below)
    EXPECT_EQ(num("select count(*) from jxc_scrkd where gl_djh='" + stNumber + "' and ghs_sn=''"), 1);
    EXPECT_EQ(num("select count(*) from jxc_scrkd where gl_djh='" + scNumber + "' and ghs_sn is null"), 1);
    exec("update jxc_scrkd set ghs_sn=null where gl_djh='" + stNumber + "'");
    EXPECT_DOUBLE_EQ(num("select sc_yfje from jxc_scrkd where gl_djh='" + stNumber + "'"), -25);
    EXPECT_EQ(getScalar("select top 1 log_note from jxc_log order by id desc"), "次品返工单" + stNumber + "通过审核，共1种商品");
    EXPECT_DOUBLE_EQ(stock("G001"), 15);
    EXPECT_DOUBLE_EQ(num("select kc_cbj from jxc_kcsp where ck_sn='100001' and g_sn='G001'"), 5);
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='G001'"), 5);
    EXPECT_DOUBLE_EQ(num("select gl_zje from jxc_goodslist where gl_flag='st'"), -25);

    // the query pages list all of it
    expectListed(openRequisition(), {{1, 2, 3, 1}, {3}}, "bmly");
    // the combined query shows what came back of each line
    double returned = 0;
    for (int r = 1; r <= F_DataModule->Q_Bmlycx2.recordCount(); ++r) {
        F_DataModule->Q_Bmlycx2.setRecNo(r);
        returned += F_DataModule->Q_Bmlycx2.fieldByName("ly_hhsl").asFloat();
    }
    EXPECT_DOUBLE_EQ(returned, 7);
    expectListed(th, {{2, 2, 4}, {0}}, "bmth");
    expectListed(sc, {{1, 1, 1}}, "scrk");
    expectListed(st, {{1, 1, 1}}, "sctk");
    st->selectView(0);
    st->searchQuery();
    EXPECT_DOUBLE_EQ(F_DataModule->Q_Scrk11.fieldByName("zsl").asFloat(), -5);
    EXPECT_DOUBLE_EQ(F_DataModule->Q_Scrk11.fieldByName("zje").asFloat(), -25);
    EXPECT_EQ(F_DataModule->Q_Scrk11.fieldByName("scnote").asString(), "退库单");

    // the combined query's document view prints a return on the return's
    // form, without prices for an operator without the cost right
    auto* ly1 = openRequisition();
    bmthTemplate = "bmthd2.fr3";
    ASSERT_TRUE(ly1->setPrinPara(lt2, "2"));
    EXPECT_TRUE(ly1->frxReport1.fileName().endsWith("bmthd2.fr3"));
    bmthTemplate = "bmthd.fr3";
    printDocument(th, lt2, "bmth_print");
    printDocument(sc, scNumber, "scrk_print");
    printDocument(st, stNumber, "sctk_print");
    expectStockIsLedger();
}

// The head change of a pending production receipt: a new date gives it a
// number of that date and its lines follow. Changing or deleting a
// document another workstation approved meanwhile says so and changes
// nothing.
// Several rows picked at once go in without the line dialog: a return
// takes what is left of each requisition line (nothing more of a line
// staged in full), a production receipt one of each goods at its average
// cost.
TEST_F(RequisitionRoad, SeveralPickedRowsSkipTheLineDialog)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 6, 20);
    const QString ly = approvedRequisition();
    ASSERT_FALSE(ly.isEmpty());
    // every row of the window's picker picked at once, then more as the
    // check does; a line dialog shown is counted
    int dialogs = 0;
    auto pickAll = [&](TF_DocFrame* w, const std::function<void(TF_DeptPicker*)>& more) {
        ui->onModal = [&](QWidget* m) -> int {
            if (auto* add = qobject_cast<TF_DeptPicker*>(m)) {
                QItemSelectionModel* chosen = add->cxGridView->view()->selectionModel();
                for (int r = 0; r < add->cxGridView->model()->rowCount(); ++r)
                    chosen->select(add->cxGridView->model()->index(r, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
                add->btnSeleClick();
                more(add);
                add->btnOKClick();
            } else if (qobject_cast<TF_LineDialog*>(m)) {
                ++dialogs;
            }
            return 1;
        };
        w->btnAddOldClick();
        ui->onModal = nullptr;
    };

    auto* th = openDeptWindow<TF_Bmth>("TF_Bmth");
    pickAll(th, [&](TF_DeptPicker* add) {
        EXPECT_EQ(F_DataModule->Q_GoodsJh.recordCount(), 3);
        EXPECT_DOUBLE_EQ(num("select sum(ts_sl) from jxc_tempspxf"), 7);
        add->AutoSelect();
        EXPECT_EQ(num("select count(*) from jxc_tempspxf"), 3);
    });
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(F_DataModule->Q_Bmlysp.recordCount(), 3);
    EXPECT_EQ(num("select count(*) from jxc_bmlysp a,jxc_bmlysp b where a.gl_djh='" + th->entry->jsn->text() +
                  "' and b.id=a.id2 and b.gl_djh='" + ly + "' and a.ly_sl=b.ly_sl and a.ly_dj=b.ly_dj"),
              3);

    auto* sc = openDeptWindow<TF_Scrk>("TF_Scrk");
    pickAll(sc, [](TF_DeptPicker*) { EXPECT_GE(F_DataModule->Q_GoodsJh.recordCount(), 2); });
    EXPECT_EQ(dialogs, 0);
    const QString n = "'" + sc->entry->jsn->text() + "'";
    EXPECT_GE(num("select count(*) from jxc_scrksp where gl_djh=" + n), 2);
    EXPECT_DOUBLE_EQ(num("select sc_dj from jxc_scrksp where g_sn='G002' and gl_djh=" + n), 20);
    EXPECT_EQ(num("select count(*) from jxc_scrksp a,jxc_goods g where a.g_sn=g.g_sn and a.gl_djh=" + n +
                  " and (a.sc_sl<>1 or abs(a.sc_dj-g.g_pjjj)>0.000001)"),
              0);
}

// A total typed into the production receipt's line dialog is the line's
// amount, picked or changed, where no cost of the money's digits makes it:
// the cost is the nearest, the line opened again shows the total, and the
// approved receipt's head and ledger row take it.
TEST_F(RequisitionRoad, TypedTotalIsTheReceiptLinesAmount)
{
    opening("G001", "100001", 10, 5);
    const struct {
        double qty;
        const char* total;
        bool picked;   // through the picker, else the entry line changed
    } cases[] = {{3, "100", true}, {7, "80", false}, {6, "100.01", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const double typed = QString::fromUtf8(c.total).toDouble();
        auto* sc = openDeptWindow<TF_Scrk>("TF_Scrk");
        const auto typeTotal = [&](TF_Scrk_Sele* d) {
            clerk::showActive(d);
            d->tsl->setFocus(Qt::TabFocusReason);
            clerk::type(QString::number(c.qty));
            d->tzje->setFocus(Qt::TabFocusReason);
            clerk::type(QString::fromUtf8(c.total));
            clerk::press(Qt::Key_Tab);
            EXPECT_DOUBLE_EQ(d->tzje->value(), typed);
            EXPECT_DOUBLE_EQ(d->tgpjjj->value(), std::round(typed / c.qty * 100) / 100);
            clerk::press(Qt::Key_F5);
        };
        ui->onModal = [&](QWidget* m) -> int {
            if (auto* add = qobject_cast<TF_Scrk_Add*>(m)) {
                EXPECT_TRUE(F_DataModule->Q_GoodsJh.locate("g_sn", "G001"));
                add->btnSeleClick();
                if (c.picked) {
                    EXPECT_DOUBLE_EQ(num("select ts_zje from jxc_tempspxf"), typed);
                }
                add->btnOKClick();
            } else if (auto* d = qobject_cast<TF_Scrk_Sele*>(m)) {
                if (c.picked)
                    typeTotal(d);
                else
                    d->btnOKClick();
            }
            return 1;
        };
        sc->btnAddOldClick();
        ui->onModal = nullptr;
        if (!c.picked) {
            EXPECT_EQ(clerk::inDialog<TF_Scrk_Sele>(*ui, [&] { sc->btnModiClick(); }, typeTotal), 1);
        }
        const QString line = " from jxc_scrksp where gl_djh='" + sc->entry->jsn->text() + "'";
        EXPECT_DOUBLE_EQ(num("select sc_zje" + line), typed);
        EXPECT_DOUBLE_EQ(num("select sc_dj" + line), std::round(typed / c.qty * 100) / 100);
        EXPECT_EQ(clerk::inDialog<TF_Scrk_Sele>(*ui, [&] { sc->btnModiClick(); }, [&](TF_Scrk_Sele* d) {
            EXPECT_DOUBLE_EQ(d->tzje->value(), typed);
            clerk::press(Qt::Key_F5);
        }), 1);
        EXPECT_DOUBLE_EQ(num("select sc_zje" + line), typed);
        save(sc, true);
        const QString n = getScalar("select gl_djh from jxc_scrkd order by id desc limit 1");
        EXPECT_DOUBLE_EQ(num("select sc_yfje from jxc_scrkd where gl_djh='" + n + "'"), typed);
        EXPECT_DOUBLE_EQ(num("select gl_zje from jxc_goodslist where gl_djh='" + n + "'"), typed);
    }
}

TEST_F(RequisitionRoad, HeadChangeRenumbersAndPendingOnlyActionsSaySo)
{
    opening("G001", "100001", 10, 5);
    auto* sc = openDeptWindow<TF_Scrk>("TF_Scrk");
    for (int i = 0; i < 2; ++i) {
        sc->entry->tSptm->setText("6901");
        sc->tSptmKeyDown();
    }
    ASSERT_EQ(F_DataModule->Q_Scrksp.recordCount(), 1);
    EXPECT_DOUBLE_EQ(num("select sc_sl from jxc_scrksp"), 2);
    save(sc, false);
    const QString number = getScalar("select gl_djh from jxc_scrkd");
    exec("update jxc_scrkd set sc_note='待返工'");
    sc->cxPage->setCurrentIndex(1);
    sc->searchPending();
    ASSERT_TRUE(F_DataModule->Q_Shdj.locate("gl_djh", number));
    const QDate yesterday = Clock::today().addDays(-1);
    QString shown = number;
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* d = qobject_cast<TF_ModiDateLy*>(m)) {
            EXPECT_EQ(d->gldjh->text(), shown);
            // the head's note is shown and goes back trimmed
            EXPECT_EQ(d->tnote->text(), "待返工");
            d->tnote->selectAll();
            typeText(d->tnote, " 二车间 ");
            d->dateCg->setDate(yesterday);
            d->dateCgExit();
            EXPECT_TRUE(d->gldjh->text().startsWith("SC" + yesterday.toString("yyMMdd")));
            stockShot(d, "modidately", true);
            d->btnSaveClick();
        }
        return 1;
    };
    sc->btn_DateClick();
    const QString moved = getScalar("select gl_djh from jxc_scrkd");
    shown = moved;
    EXPECT_TRUE(moved.startsWith("SC" + yesterday.toString("yyMMdd")));
    EXPECT_EQ(getScalar("select sc_rq from jxc_scrkd"), yesterday.toString("yyyy-MM-dd"));
    EXPECT_EQ(num("select count(*) from jxc_scrksp where gl_djh='" + moved + "'"), 1);
    EXPECT_EQ(getScalar("select sc_note from jxc_scrkd"), "二车间");

    // the note alone changes: the number stays
    ASSERT_TRUE(F_DataModule->Q_Shdj.locate("gl_djh", moved));
    ui->onModal = [&](QWidget* m) -> int {
        if (auto* d = qobject_cast<TF_ModiDateLy*>(m)) {
            d->tnote->selectAll();
            typeText(d->tnote, "已清点");
            EXPECT_EQ(d->gldjh->text(), moved);
            d->btnSaveClick();
        }
        return 1;
    };
    sc->btn_DateClick();
    EXPECT_EQ(getScalar("select gl_djh from jxc_scrkd"), moved);
    EXPECT_EQ(getScalar("select sc_note from jxc_scrkd"), "已清点");

    // another workstation approves it; the page still lists it
    ASSERT_TRUE(F_DataModule->Q_Shdj.locate("gl_djh", moved));
    exec("update jxc_scrkd set sc_status=1");
    const QString said = "单据" + moved + "已经审核（可能是其他工作站审核的），不能再修改！";
    ui->clear();
    sc->btn_DateClick();
    EXPECT_TRUE(ui->saw(said));
    EXPECT_EQ(getScalar("select sc_rq from jxc_scrkd"), yesterday.toString("yyyy-MM-dd"));
    ui->onModal = nullptr;
    exec("update jxc_scrkd set sc_status=0");
    sc->searchPending();
    ASSERT_TRUE(F_DataModule->Q_Shdj.locate("gl_djh", moved));
    exec("update jxc_scrkd set sc_status=1");
    ui->clear();
    ui->answers.enqueue(Ui::Yes);
    sc->btn_DeleClick();
    EXPECT_TRUE(ui->saw(said));
    EXPECT_EQ(num("select count(*) from jxc_scrkd"), 1);
    EXPECT_EQ(num("select count(*) from jxc_scrksp"), 1);
}

// 取消退回 keeps the rest of a requisition with the department as
// consumed: it leaves the outstanding page and the combined query shows
// it as consumed; the stock does not move.
TEST_F(RequisitionRoad, ReleasedRestCountsAsConsumed)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 6, 20);
    const QString ly = approvedRequisition();
    auto* th = openWindow<TF_Bmth>("TF_Bmth");
    th->cxPage->setCurrentIndex(3);
    th->searchQuery();
    ASSERT_EQ(F_DataModule->Q_Bmlycx1.recordCount(), 1);
    ui->answers.enqueue(Ui::Yes);
    th->btn_QxckClick();
    EXPECT_EQ(F_DataModule->Q_Bmlycx1.recordCount(), 0);
    EXPECT_DOUBLE_EQ(num("select sum(ly_qxsl) from jxc_bmlysp where gl_djh='" + ly + "'"), 7);
    EXPECT_DOUBLE_EQ(stock("G001"), 5);
    // nothing is left to return whole
    exec("update jxc_bmlysp set ly_qxsl=0 where gl_djh='" + ly + "' and g_sn='G002'");
    th->searchQuery();
    ASSERT_EQ(F_DataModule->Q_Bmlycx1.recordCount(), 1);
    th->btn_Zdrk4Click();
    ASSERT_EQ(F_DataModule->Q_Bmlysp.recordCount(), 1);
    EXPECT_DOUBLE_EQ(num("select ly_sl from jxc_bmlysp where ly_flag=-1"), 2);

    // the requisition un-approved on another workstation meanwhile: neither
    // command writes, both say why
    th->cxPage->setCurrentIndex(3);
    th->searchQuery();
    ASSERT_EQ(F_DataModule->Q_Bmlycx1.recordCount(), 1);
    exec("update jxc_bmlyd set ly_status=0 where gl_djh='" + ly + "'");
    const QString said = "部门领用单" + ly + "已不是已审核的单据";
    ui->clear();
    th->btn_Zdrk4Click();
    EXPECT_TRUE(ui->saw(said + "，不能退回！"));
    EXPECT_EQ(num("select count(*) from jxc_bmlysp where ly_flag=-1"), 1);
    exec("update jxc_bmlyd set ly_status=1 where gl_djh='" + ly + "'");
    th->searchQuery();
    ASSERT_EQ(F_DataModule->Q_Bmlycx1.recordCount(), 1);
    exec("update jxc_bmlyd set ly_status=0 where gl_djh='" + ly + "'");
    ui->clear();
    ui->answers.enqueue(Ui::Yes);
    th->btn_QxckClick();
    EXPECT_TRUE(ui->saw(said + "！"));
    EXPECT_DOUBLE_EQ(num("select sum(ly_qxsl) from jxc_bmlysp where gl_djh='" + ly + "'"), 5);
}

// The requisition import: each row's verdict against the goods the
// warehouse holds; the importable rows become lines at cost.
TEST_F(RequisitionRoad, ImportedRowsBecomeLinesAtCost)
{
    opening("G001", "100001", 10, 5);
    exec("insert into jxc_goods (g_sn,g_name,dw_name,g_kc,g_pjjj,g_jy,gc_sn) values ('G003','手套','副',0,0,0,'001')");
    const QString path = file("ly.xlsx");
    const struct {
        QVector<QVariant> row;
        int verdict;
        const char* note;
    } cases[] = {{{"G001", "螺丝刀", 2, "甲"}, 0, "可顺利导入"},
                 {{"G001", "别的名字", 1, ""}, 1, "商品名称和编号不一致"},
                 {{"G003", "手套", 1, ""}, 2, "商品不存在"},   // no stock row in the warehouse
                 {{"G001", "螺丝刀", "", ""}, 2, "数量不能为空"},
                 {{"G001", "螺丝刀", 0, ""}, 2, "数量不能为零或负数"}};
    QVector<QVector<QVariant>> rows;
    for (const auto& c : cases)
        rows << c.row;
    QString err;
    ASSERT_TRUE(office::writeXlsx(path, "Sheet1", {"商品编号", "商品名称", "数量", "备注"}, rows, &err)) << err.toStdString();
    auto* w = openRequisition();
    auto* d = static_cast<TF_Bmly_Import*>(Forms::byClassName("TF_Bmly_Import"));
    d->FormActivate();
    // the template the wizard offers reads, and holds no rows
    ASSERT_TRUE(d->readFile(qEnvironmentVariable("JXC_SOURCE_DIR") + "/模板文件/部门领用单模板.xlsx"));
    d->btnImportClick();
    EXPECT_TRUE(ui->saw("模板中没有数据，不能进行导入操作！"));
    ASSERT_TRUE(d->readFile(path));
    const db::Result staged = accountDb().query("select ts_dzl,ts_note from jxc_tempspxf order by id");
    ASSERT_EQ(staged.rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(staged.rows[i][0].toInt(), cases[i].verdict) << i;
        EXPECT_EQ(staged.rows[i][1].toString(), QString::fromUtf8(cases[i].note)) << i;
    }
    d->btnNext3Click();
    stockShot(d, "bmly_import", true);
    d->btnImportClick();
    EXPECT_TRUE(ui->saw(SheetImportWizard::summary(5, 3)));
    ASSERT_EQ(F_DataModule->Q_Bmlysp.recordCount(), 2);
    EXPECT_DOUBLE_EQ(num("select sum(ly_zje) from jxc_bmlysp"), 15);
    EXPECT_EQ(w->entry->total->text(), amountText(15));
}

// The lines view's footer adds up the ledger's kept per-document figures
// while the key box is empty, and the rows found when a goods word is
// typed: on pages shorter than the list both equal the rows listed, rows
// changed or written by hand too.
TEST_F(RequisitionRoad, LinesFooterAddsUpTheRowsListed)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 6, 20);
    approvedRequisition();
    exec("update jxc_goodslist set gl_sl=gl_sl*2,gl_zje=gl_zje*2 where gl_flag='ly' and g_sn='G002'");
    // a row without goods or party, which no key finds and the list leaves out
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,ck_sn,gl_sl,gl_zje) select gl_flag,gl_djh,gl_kdrq,ck_sn,3,30 "
         "from jxc_goodslist where gl_flag='ly' limit 1");
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    auto* w = openRequisition();
    w->cxPage->setCurrentIndex(2);
    for (const char* key : {"", "G001"}) {
        SCOPED_TRACE(key);
        w->query->tGhsname3->setText(QString::fromLatin1(key));
        w->selectView(2);
        w->searchQuery();
        db::Dataset& list = F_DataModule->Q_BmlyMxb;
        int rows = 0;
        double qty = 0, amount = 0;
        list.forEachRow([&](const QVector<QVariant>& row) {
            ++rows;
            qty += row.value(list.fieldIndex("gl_sl")).toDouble();
            amount += row.value(list.fieldIndex("gl_zje")).toDouble();
            return true;
        });
        EXPECT_GT(rows, 0);
        EXPECT_EQ(list.recordCount(), rows);
        EXPECT_NEAR(list.sum("gl_sl"), qty, 1e-6);
        EXPECT_NEAR(list.sum("gl_zje"), amount, 1e-6);
    }
    db::Dataset::setDefaultPageSize(savedPage);
}

namespace {

// The lines view walks only the span of its kind's rows in the period
// (from the kept per-document figures): it lists the kind's rows of the
// period, newest first, whether the kind is rare, back-dated or absent, and
// the same with the figures not kept.
TEST_F(RequisitionRoad, LinesListTheKindsRowsOfThePeriod)
{
    // rows written in this order: a back-dated requisition comes last
    const char* rows[][3] = {{"sc", "SC1", "2026-01-05"}, {"ly", "LY1", "2026-01-10"}, {"sc", "SC2", "2026-02-03"},
                             {"ly", "LY2", "2026-02-20 18:00:00"}, {"sc", "SC3", "2026-03-15"},
                             {"ly", "LY0", "2025-12-30"}, {"sc", "SC4", "2026-04-01"}};
    for (const auto& r : rows)
        exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,ck_sn,ghs_sn,ghs_name,g_sn,g_name,gl_sl,"
                            "gl_zje) values ('%1','%2','%3','100001','100002','生产部','G001','螺丝刀',1,5)")
                 .arg(QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2])));
    auto* w = openRequisition();
    w->cxPage->setCurrentIndex(2);
    const std::pair<const char*, const char*> periods[] = {
        {"2000-01-01", "9999-12-31"}, {"2026-01-01", "2026-02-20"}, {"2026-02-21", "2026-04-30"},
        {"2026-03-01", "2026-03-31"}, {"2025-12-01", "2025-12-31"}};
    for (bool kept : {true, false}) {
        if (!kept) {
            db::Transaction t(accountDb());
            keptfigures::pause({QStringLiteral("jxc_docfigures")});
            t.commit();
        }
        ASSERT_EQ(docfigures::kept(), kept);
        for (const auto& [from, to] : periods) {
            SCOPED_TRACE(std::string(from) + ".." + to + (kept ? " kept" : " not kept"));
            w->query->tdate1->setDate(QDate::fromString(QLatin1String(from), Qt::ISODate));
            w->query->tdate2->setDate(QDate::fromString(QLatin1String(to), Qt::ISODate));
            w->query->tGhsname3->clear();
            w->selectView(2);
            w->searchQuery();
            QStringList listed;
            F_DataModule->Q_BmlyMxb.forEachRow([&](const QVector<QVariant>& row) {
                listed << row.value(F_DataModule->Q_BmlyMxb.fieldIndex("gl_djh")).toString();
                return true;
            });
            QStringList want;
            for (const auto& r : accountDb()
                                     .query("select gl_djh from jxc_goodslist where gl_flag='ly' and gl_kdrq>=:d1 and "
                                            "gl_kdrq<=:d2 order by id desc",
                                            db::Params::of({{"d1", QString::fromLatin1(from)},
                                                            {"d2", QString::fromLatin1(to) + " 23:59:59"}}))
                                     .rows)
                want << r.value(0).toString();
            EXPECT_EQ(listed, want);
        }
    }
}

}  // namespace

namespace {

// The summaries of the transfer and department windows sum each goods'
// lines through their goods index, goods by goods in order: they list what
// the period's lines grouped at once listed, and their footers, adding up
// the grouped lines, equal the rows listed (the transfers' lines too).
TEST_F(RequisitionRoad, SummariesListWhatTheGroupedLinesGave)
{
    exec("update jxc_ckxx set ck_asn='' where ck_sn='100002'");
    exec("insert into jxc_goods (g_sn,g_name,dw_name,g_kc,gc_sn) values ('G000','钳子','把',0,'001')");
    struct Line {
        const char* goods;
        double qty, amount;
    };
    struct Doc {
        const char *number, *department, *warehouse, *date;
        int status;
        QList<Line> lines;
    } docs[] = {
        {"01", "100002", "100001", "2026-02-28", 1, {{"G001", 1, 10}, {"G002", 2, 40}}},   // the day before
        {"02", "100002", "100001", "2026-03-01", 1, {{"G001", 2, 20}, {"G000", 3, 6}}},   // the first day
        {"03", "100003", "100002", "2026-03-05", 1, {{"G002", 1, 20}, {"G001", 4, 40}, {"G001", 1, 10}}},
        {"04", "100003", "100001", "2026-03-10", 1, {{"G000", 5, 50}}},                    // the last day
        {"05", "100002", "100002", "2026-03-10 18:30:00", 1, {{"G002", 1, 2}}},            // its evening
        {"06", "100002", "100001", "2026-03-11", 1, {{"G001", 1, 9}}},                     // the day after
        {"07", "100003", "100001", "2026-03-05", 0, {{"G002", 7, 63}}},                    // not approved
    };
    // each window's documents: its heads, lines and kind value
    struct Window {
        const char *cls, *prefix, *heads, *lines, *date, *status, *kindColumn, *qty, *amount;
        int kind;
        const char* grouped;   // the summary as the period's lines grouped at once
    };
    const char* deptGrouped =
        "select a.g_sn,b.de_sn,b.zsl,b.zje from jxc_goods a,(select m.g_sn,n.de_sn,sum(%1m.%2) as zsl,sum(%1m.%3) as "
        "zje from %4 m,%5 n,jxc_ckxx p where m.gl_djh=n.gl_djh and n.ck_sn=p.ck_sn and n.%6=%7 and n.%8=1 {bind:p} "
        "and n.%9>=:d1 and n.%9<=:d2 group by m.g_sn,n.de_sn) b,jxc_dept c where a.g_sn=b.g_sn and b.de_sn=c.de_sn "
        "and (c.de_name like :s or a.g_sn like :s or a.g_name like :s or a.g_jm like :s or a.gg_name like :s) order "
        "by b.de_sn,a.g_sn";
    const Window windows[] = {
        {"TF_Kcdb", "DB", "jxc_kcdbd", "jxc_dbsp", "db_dbrq", "db_status", nullptr, "db_sl", "db_zje", 0,
         "select s.g_sn,s.sl,s.zje from jxc_goods g,(select b.g_sn,sum(b.db_sl) as sl,sum(b.db_zje) as zje from "
         "jxc_dbsp b,jxc_kcdbd a,jxc_ckxx c,jxc_ckxx d,jxc_user e where b.gl_djh=a.gl_djh and a.ck_out=c.ck_sn and "
         "a.ck_in=d.ck_sn and a.u_sn=e.u_sn and a.db_status=1 and (1=1 {bind:c} or 1=1 {bind:d}) and "
         "a.db_dbrq>=:d1 and a.db_dbrq<=:d2 group by b.g_sn) s where g.g_sn=s.g_sn order by s.g_sn"},
        {"TF_Bmly", "LY", "jxc_bmlyd", "jxc_bmlysp", "ly_rq", "ly_status", "ly_flag", "ly_sl", "ly_zje", 1, deptGrouped},
        {"TF_Bmth", "LT", "jxc_bmlyd", "jxc_bmlysp", "ly_rq", "ly_status", "ly_flag", "ly_sl", "ly_zje", -1, deptGrouped},
        {"TF_Scrk", "SC", "jxc_scrkd", "jxc_scrksp", "sc_rq", "sc_status", "sc_flag", "sc_sl", "sc_zje", 1, deptGrouped},
        {"TF_Sctk", "ST", "jxc_scrkd", "jxc_scrksp", "sc_rq", "sc_status", "sc_flag", "sc_sl", "sc_zje", -1, deptGrouped},
    };
    for (const Window& w : windows)
        for (const Doc& d : docs) {
            const QString number = QLatin1String(w.prefix) + QLatin1String(d.number);
            const bool transfer = !w.kindColumn;
            exec(transfer ? QStringLiteral("insert into jxc_kcdbd (gl_djh,ck_out,ck_in,db_dbrq,db_status,u_sn,a_name) "
                                           "values ('%1','%2','%3','%4',%5,'100001','admin')")
                                .arg(number, QLatin1String(d.warehouse),
                                     QLatin1String(qstrcmp(d.warehouse, "100001") == 0 ? "100002" : "100001"),
                                     QLatin1String(d.date))
                                .arg(d.status)
                          : QStringLiteral("insert into %1 (gl_djh,ck_sn,de_sn,%2,%3,%4,u_sn,a_name) values "
                                           "('%5','%6','%7','%8',%9,%10,'100001','admin')")
                                .arg(QLatin1String(w.heads), QLatin1String(w.date), QLatin1String(w.status),
                                     QLatin1String(w.kindColumn), number, QLatin1String(d.warehouse),
                                     QLatin1String(d.department), QLatin1String(d.date))
                                .arg(d.status)
                                .arg(w.kind));
            for (const Line& l : d.lines)
                exec(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,%3%4) values ('%5','%6',%7,%8%9)")
                         .arg(QLatin1String(w.lines), QLatin1String(w.qty), QLatin1String(w.amount),
                              transfer ? QString() : QStringLiteral(",") + QLatin1String(w.kindColumn), number,
                              QLatin1String(l.goods))
                         .arg(l.qty)
                         .arg(l.amount)
                         .arg(transfer ? QString() : QStringLiteral(",%1").arg(w.kind)));
        }
    const int savedPage = db::Dataset::defaultPageSize();
    db::Dataset::setDefaultPageSize(1);
    const QueryCase cases[] = {
        {"2026-03-01", "2026-03-10", "", false}, {"2026-03-05", "2026-03-05", "", false},
        {"2026-03-01", "2026-03-10", "设备", false}, {"2026-02-01", "2026-03-31", "G000", false},
        {"2026-02-01", "2026-03-31", "", true},    {"2026-04-01", "2026-04-30", "", false},
    };
    for (const Window& w : windows) {
        auto* f = openWindow<TF_DocFrame>(w.cls);
        f->cxPage->setCurrentIndex(2);
        DocQueryPage* page = f->currentQueryPage();
        db::Dataset& list = *page->page().views[1].list;
        const bool transfer = !w.kindColumn;
        const QStringList fields = transfer ? QStringList{"g_sn", "sl", "zje"}
                                            : QStringList{"g_sn", "de_sn", "zsl", "zje"};
        for (const QueryCase& c : cases) {
            SCOPED_TRACE(describe(w.cls, c));
            askQuery(f, page, 1, c);
            QString sql = QString::fromLatin1(w.grouped);
            if (!transfer)
                sql = sql.arg(QLatin1String(qstrcmp(w.heads, "jxc_scrkd") == 0 ? "m.sc_flag*" : ""), QLatin1String(w.qty),
                              QLatin1String(w.amount), QLatin1String(w.lines), QLatin1String(w.heads),
                              QLatin1String(w.kindColumn), QString::number(w.kind), QLatin1String(w.status),
                              QLatin1String(w.date));
            db::Dataset grouped(&accountDb());
            grouped.setSql(liststatements::bound(sql));
            grouped.params() = db::Params::of({{"d1", QString::fromLatin1(c.from)},
                                               {"d2", QString::fromLatin1(c.to) + " 23:59:59"},
                                               {"s", QStringLiteral("%") + QString::fromUtf8(c.key) + "%"}});
            if (c.restricted)
                grouped.params().named.insert("opwh", StatFilter::operatorWarehouses());
            grouped.open();
            const auto rowsOf = [&](db::Dataset& q) {
                QStringList out;
                q.forEachRow([&](const QVector<QVariant>& row) {
                    QStringList cells;
                    for (const QString& field : fields)
                        cells << row.value(q.fieldIndex(field)).toString();
                    out << cells.join(u'|');
                    return true;
                });
                return out;
            };
            EXPECT_EQ(rowsOf(list), rowsOf(grouped));
            expectFooterEqualsRows(list, fields.mid(fields.size() - 2));
            if (&c == &cases[0])
                stockShot(f, QString::fromLatin1(w.cls).mid(3).toLower() + QStringLiteral("_summary"));
            // the transfers' lines add their footer up over the same lines
            if (transfer) {
                askQuery(f, page, 2, c);
                expectFooterEqualsRows(*page->page().views[2].list, {"db_sl", "db_zje"});
            }
        }
        f->close();
    }
    endQueries();
    db::Dataset::setDefaultPageSize(savedPage);
}

}  // namespace

namespace {

// 部门表 lists one row per department with its quantity summed in its
// second column: the footer counts the departments after "记录数：" in the
// first and sums beside it, on screen and in the workbook its 导出 writes;
// neither hides the other.
TEST_F(RequisitionRoad, DepartmentTableCountsItsRowsBesideTheirSums)
{
    opening("G001", "100001", 10, 5);
    opening("G002", "100001", 6, 20);
    approvedRequisition();
    auto* w = openRequisition();
    w->cxPage->setCurrentIndex(2);
    const QList<DocKind::QueryView>& views = w->kind().queryPages[0].views;
    const int view = viewNamed(w, QStringLiteral("部门表"));
    ASSERT_GE(view, 0);
    w->query->viewButtons[view]->click();
    w->query->btnSearch3->click();
    DataGrid* g = w->query->queryGrids[view];
    db::Dataset& list = *views[view].list;
    ASSERT_EQ(list.recordCount(), 1);
    const double qty = list.sum("zsl");
    ASSERT_GT(qty, 0);
    // the footer's figures come after the first screenful
    EXPECT_TRUE(QTest::qWaitFor([&] { return g->footerText("de_name") == QStringLiteral("记录数：1"); }, 5000))
        << g->footerText("de_name").toStdString();
    EXPECT_EQ(g->footerText("zsl").remove(u',').toDouble(), qty);

    const QString path = QDir(folder()).filePath("部门表.xlsx");
    ui->fileNames.enqueue(path);
    w->query->btn_Export3->click();
    office::Sheet s;
    ASSERT_TRUE(office::readFirstSheet(path, &s));
    const int last = s.dataRowCount();
    EXPECT_EQ(s.text(last, 0), QStringLiteral("记录数：1"));
    EXPECT_EQ(s.cell(last, 0), QVariant(1.0));
    EXPECT_EQ(s.cell(last, 1), QVariant(qty));
}

}  // namespace
