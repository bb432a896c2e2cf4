// The road of a sale through its window: barcode, picker, gift and kit
// lines, pending save, approval through the dialog with a discount, print,
// un-approval, and the sale returned whole.
#include "coreui/formats.h"
#include "coreui/kitchooser.h"
#include "platform/ui/datagrid.h"
#include "sales/spxs_add.h"
#include "sales/spxs_check.h"
#include "sales/spxs_sele.h"
#include "sales/xsth.h"
#include "shell/mainform.h"
#include "salesfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {
class SalesRoad : public SalesFixture {};
}  // namespace

TEST_F(SalesRoad, SaleFromEntryToWholeReturn)
{
    {
        TF_MainForm::terminateApplication = [] {};
        TF_MainForm main;
        main.updateButtonStates();
        EXPECT_TRUE(main.btn_Menu2_Btn1->isEnabled());
        EXPECT_TRUE(main.btn_Menu2_Btn4->isEnabled());
        TF_MainForm::terminateApplication = nullptr;
    }
    const double balanceBefore = customerBalance();
    TF_Spxs* w = openSalesWindow();
    EXPECT_TRUE(w->entry->jsn->text().startsWith("XS260315"));
    EXPECT_EQ(w->entry->partyBox->text(), "普通客户");

    // barcode twice: one line of two at the preset sale price, costed
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    w->entry->tSptm->setText("nothing");
    w->tSptmKeyDown();
    EXPECT_TRUE(ui->saw("没有找到与该条码匹配的商品，请检查！"));
    EXPECT_DOUBLE_EQ(num("select ls_sl from jxc_lsxssp where g_sn='G001'"), 2);
    EXPECT_DOUBLE_EQ(num("select ls_zcb from jxc_lsxssp where g_sn='G001'"), 20);

    // the picker: G002, three of them through the line dialog
    ui->onModal = [&](QWidget* m) {
        if (auto* add = qobject_cast<TF_Spxs_Add2*>(m)) {
            F_DataModule->Q_GoodsXs.locate("g_sn", "G003");
            add->btnSeleClick();
            add->btnOKClick();
        } else if (auto* add = qobject_cast<TF_Spxs_Add*>(m)) {
            F_DataModule->Q_GoodsXs.locate("g_sn", "G002");
            add->btnSeleClick();
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Spxs_Sele*>(m)) {
            sele->tsl->setValue(3);
            sele->btnOKClick();
        } else if (auto* kit = qobject_cast<TF_KitChooser*>(m)) {
            kit->FormActivate();
            F_DataModule->Q_Goods3.locate("g_sn", "K001");
            kit->setPlxx();
            kit->btnOKClick();
        }
        return 1;
    };
    w->btnAddOldClick();
    // a gift of three gloves, then one kit
    w->btnZpAddClick();
    w->btnAddNewClick();
    ui->onModal = nullptr;
    EXPECT_EQ(F_DataModule->Q_Lsxssp.recordCount(), 5);
    EXPECT_EQ(num("select count(*) from jxc_lsxssp where t_zp='(赠品)' and ls_dj=0 and ls_zje=0 and g_sn='G003'"), 1);
    EXPECT_EQ(w->entry->tnote->text(), "工具套装：【数量：1】 配料出库。");
    // 15 x 2 + 30 x 3 + 0 + (15 + 30)
    EXPECT_DOUBLE_EQ(w->entry->tyfje->value(), 165);
    salesShot(w, "spxs_entry");

    // saved pending with the amount received as due
    w->entry->tsfje->setValue(165);
    w->entry->comJsfs->setCurrentIndex(1);
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_lsxsd");
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(num("select ls_status from jxc_lsxsd"), 0);
    EXPECT_NE(w->entry->jsn->text(), number);

    // approved through the dialog: 150 received, settled as paid, the
    // discount as a line of its own
    w->cxPage->setCurrentIndex(1);
    EXPECT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    salesShot(w, "spxs_pending");
    ui->onModal = [&](QWidget* m) {
        if (auto* c = qobject_cast<TF_Spxs_Check*>(m)) {
            c->FormActivate();
            EXPECT_EQ(c->sh_yfje->text(), amountText(165));
            c->tssje->setValue(150);
            c->comJsfs->setCurrentIndex(0);
            c->saveCheckedValueTab2();
        }
        return 1;
    };
    w->btnRChkClick();
    ui->onModal = nullptr;
    EXPECT_EQ(num("select ls_status from jxc_lsxsd where gl_djh='" + number + "'"), 1);
    EXPECT_DOUBLE_EQ(num("select ls_yhje from jxc_lsxsd"), 15);
    EXPECT_DOUBLE_EQ(num("select ls_zje from jxc_lsxssp where g_sn='00000000'"), -15);
    // stock out at moving-average cost, profit on the rows
    EXPECT_DOUBLE_EQ(stock("G001"), 7);
    EXPECT_DOUBLE_EQ(stock("G002"), 6);
    EXPECT_DOUBLE_EQ(stock("G003"), 7);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G002'"), 6);
    EXPECT_DOUBLE_EQ(num("select sum(gl_zcb) from jxc_goodslist where gl_flag='xs' and g_sn='G002'"), 80);
    EXPECT_DOUBLE_EQ(num("select sum(gl_lr) from jxc_goodslist where gl_flag='xs' and g_sn='G002'"), 40);
    EXPECT_DOUBLE_EQ(num("select sum(gl_zcb) from jxc_goodslist where gl_flag='xs' and g_sn='G003'"), 6);
    EXPECT_EQ(num("select count(*) from jxc_ysyfk where gl_djh='" + number + "'"), 1);
    EXPECT_NEAR(customerBalance(), balanceBefore, 1e-9);   // settled in full, the rest a discount
    // the customer's last price is kept, the gift's price is not
    EXPECT_DOUBLE_EQ(num("select kb_dj from jxc_khbj where kh_sn='100001' and g_sn='G002'"), 30);
    EXPECT_EQ(num("select count(*) from jxc_khbj where g_sn='G003'"), 0);

    // the query page lists it in its three views
    w->cxPage->setCurrentIndex(2);
    for (int v : {0, 1, 2}) {
        w->selectView(v);
        w->searchQuery();
    }
    EXPECT_EQ(F_DataModule->Q_KhDj.recordCount(), 1);
    EXPECT_GE(F_DataModule->Q_GXsHZ.recordCount(), 3);
    EXPECT_EQ(F_DataModule->Q_GList2.recordCount(), 6);   // five lines and the discount line
    w->selectView(0);
    salesShot(w, "spxs_query");

    // printed from its template
    w->setPrinPara(number, "2");
    ASSERT_TRUE(docprint::printReport(w->frxReport1, false));
    EXPECT_TRUE(QFile::exists(printed));
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
        QFile::remove(shots + "/spxs_print.pdf");
        QFile::copy(printed, shots + "/spxs_print.pdf");
    }

    // un-approval restores stock, ledger and balance
    ui->answers.enqueue(Ui::Yes);
    w->searchQuery();
    w->btn_UnChkClick();
    EXPECT_EQ(unCheckResult, "ok");
    EXPECT_EQ(num("select ls_status from jxc_lsxsd"), 0);
    for (const char* g : {"G001", "G002", "G003"})
        EXPECT_DOUBLE_EQ(stock(g), 10) << g;
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_djh='" + number + "'"), 0);
    EXPECT_EQ(num("select count(*) from jxc_ysyfk where gl_djh='" + number + "'"), 0);
    EXPECT_NEAR(customerBalance(), balanceBefore, 1e-9);

    // approved again from the pending page, then handed over whole
    w->cxPage->setCurrentIndex(1);
    ui->answers.enqueue(Ui::Yes);
    w->btn_CheckClick();
    EXPECT_EQ(num("select ls_status from jxc_lsxsd"), 1);
    w->cxPage->setCurrentIndex(2);
    w->selectView(0);
    w->searchQuery();
    w->btn_ZdthClick();
    EXPECT_EQ(zdthDocNo, number);

    // the return window starts as a copy of the sale, its discount line
    // included: returning all of it credits what the customer paid
    auto* r = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    r->FormActivate();
    EXPECT_TRUE(zdthDocNo.isEmpty());
    EXPECT_EQ(F_DataModule->Q_Xsth.recordCount(), 6);
    EXPECT_EQ(r->entry->yfje->text(), amountText(150));
    EXPECT_DOUBLE_EQ(r->entry->tsfje->value(), 150);
    EXPECT_FALSE(r->entry->partyBox->isEnabled());
    salesShot(r, "xsth_entry");
    ui->answers.enqueue(Ui::Yes);
    r->btnOKClick();
    const QString ret = getScalar("select gl_djh from jxc_xsthd");
    ASSERT_FALSE(ret.isEmpty());
    // the log counts the grid's rows, the copied discount line among them
    EXPECT_EQ(getScalar("select top 1 log_note from jxc_log order by id desc"), "增加未审核顾客退货单" + ret + "，共6种商品");
    EXPECT_DOUBLE_EQ(num("select th_yfje from jxc_xsthd"), -150);
    EXPECT_EQ(num("select ls_th from jxc_lsxsd where gl_djh='" + number + "'"), 1);
    r->cxPage->setCurrentIndex(1);
    salesShot(r, "xsth_pending");
    ui->answers.enqueue(Ui::Yes);
    r->btn_CheckClick();
    EXPECT_EQ(num("select th_status from jxc_xsthd"), 1);
    // a return's ledger rows carry no discount rate, whatever its lines hold
    EXPECT_GT(num("select count(*) from jxc_xsthsp where th_dzl is not null and gl_djh='" + ret + "'"), 0);
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_dzl is not null and gl_djh='" + ret + "'"), 0);
    for (const char* g : {"G001", "G002", "G003"})
        EXPECT_DOUBLE_EQ(stock(g), 10) << g;
    EXPECT_NEAR(customerBalance(), balanceBefore, 1e-9);
    r->cxPage->setCurrentIndex(2);
    r->searchQuery();
    EXPECT_EQ(F_DataModule->Q_Xsthd.recordCount(), 1);
    salesShot(r, "xsth_query");

    // the same sale once more: the question says it was returned whole
    zdthDocNo = number;
    ui->answers.enqueue(Ui::No);
    r->FormActivate();
    EXPECT_TRUE(ui->saw("销售单" + number + "已经整单退货，再次整单退货将重复退款，确认继续吗？"));
    EXPECT_TRUE(F_DataModule->Q_Xsth.isEmpty());
}
