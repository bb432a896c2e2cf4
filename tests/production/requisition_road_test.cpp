// The road of a department requisition through its window: lines by the
// picker and a kit, saved pending, approved from the pending page (stock
// out at the warehouse's moving-average cost), listed by the query views
// and un-approved again; the stock rows stay the ledger's sums.
#include "stock/stockfixture.h"

#include "core/codes.h"
#include "coreui/kitchooser.h"
#include "platform/os/clock.h"
#include "coreui/partyfinder.h"
#include "platform/ui/datagrid.h"
#include "production/bmly.h"
#include "production/bmly_add.h"
#include "production/bmly_sele.h"
#include "production/register_production.h"
#include "sales/register_sales.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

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
    TF_Bmly* openRequisition()
    {
        auto* w = openWindow<TF_Bmly>("TF_Bmly");
        select(w->comCk, "主仓库");
        // the department through the finder
        w->btnSeleGhsClick();
        EXPECT_TRUE(F_DataModule->Q_Dept2.locate("de_sn", "100002"));
        w->btnGhsOKClick();
        return w;
    }
    // The stock rows against the ledger's sums, "ly" rows counting out.
    static void expectStockIsLedger()
    {
        const db::Result r = accountDb().query(
            "select k.g_sn,k.kc_sl,(select coalesce(sum(case when l.gl_flag in ('xs','xt','ly','lt') then -l.gl_sl else "
            "l.gl_sl end),0) from jxc_goodslist l where l.g_sn=k.g_sn and l.ck_sn=k.ck_sn) from jxc_kcsp k");
        for (const auto& row : r.rows)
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
    EXPECT_TRUE(w->jsn->text().startsWith("LY"));
    EXPECT_EQ(w->partyBox->text(), "生产部");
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
    EXPECT_EQ(w->tnote->text(), "工具套装：【数量：1】  配料领用出库。");
    EXPECT_FALSE(w->comCk->isEnabled());
    // 4 x 5 + 1 x 5 + 2 x 20
    EXPECT_EQ(w->total->text(), amountText(65));
    stockShot(w, "bmly_entry");

    // saved pending: the head with the department and the lines' total
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_bmlyd");
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(num("select ly_status from jxc_bmlyd"), 0);
    EXPECT_EQ(getScalar("select de_sn from jxc_bmlyd"), "100002");
    EXPECT_DOUBLE_EQ(num("select ly_zje from jxc_bmlyd"), 65);
    EXPECT_NE(w->jsn->text(), number);
    EXPECT_DOUBLE_EQ(stock("G001"), 10);

    // approved from the pending page
    w->cxPage->setCurrentIndex(1);
    ASSERT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    EXPECT_EQ(F_DataModule->Q_Shdj.fieldByName("de_name").asString(), "生产部");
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
    select(w->comCk, "主仓库");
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
    w->partyBox->clear();
    curDeSn.clear();
    w->btnOKClick();
    EXPECT_TRUE(ui->saw("请选择领用部门！"));
    EXPECT_EQ(num("select count(*) from jxc_bmlyd"), 0);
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
        w->tGhsName->setText(QString::fromUtf8(c.text));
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
    EXPECT_EQ(w->jsn->text(), drawn);
    EXPECT_EQ(F_DataModule->Q_Bmlysp.recordCount(), 0);
    EXPECT_EQ(w->total->text(), amountText(0));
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
    EXPECT_NE(w->jsn->text(), drawn);   // a number of this operator's own
    EXPECT_EQ(w->total->text(), amountText(5));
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
        w->tSptm->setText(QString::fromUtf8(s.code));
        w->tSptmKeyDown();
        EXPECT_DOUBLE_EQ(num("select coalesce(sum(ly_sl),0) from jxc_bmlysp where g_sn='G001'"), s.qty) << s.code;
        if (*s.notice)
            EXPECT_TRUE(ui->saw(QString::fromUtf8(s.notice))) << s.code;
    }
    EXPECT_EQ(num("select count(*) from jxc_bmlysp"), 1);
    EXPECT_DOUBLE_EQ(num("select ly_dj from jxc_bmlysp"), 5);
    EXPECT_DOUBLE_EQ(num("select ly_zje from jxc_bmlysp"), 10);
}
