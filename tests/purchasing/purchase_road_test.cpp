// The road of a purchase receipt through its window: barcode and picker
// entry, pending save, approval with a discount, print, un-approval and a
// whole-receipt return.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/docframe.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgjh_sele.h"
#include "purchasing/cgth.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "shell/params.h"
#include "purchasefixture.h"

#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>

namespace {
class PurchaseRoad : public PurchaseFixture {};
}  // namespace

TEST_F(PurchaseRoad, ReceiptFromEntryToReturn)
{
    TF_Cgjh* w = openReceiptWindow();
    const QString provisional = w->entry->jsn->text();
    EXPECT_TRUE(provisional.startsWith("CJ260315"));

    // barcode twice: one line of two
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    // a barcode that matches nothing stores nothing
    w->entry->tSptm->setText("nothing");
    w->tSptmKeyDown();
    EXPECT_TRUE(ui->saw("没有找到与该条码匹配的商品，请检查！"));

    // the picker: G002 through the line dialog at 20 x 3
    ui->onModal = [&](QWidget* m) {
        if (auto* add = qobject_cast<TF_Cgjh_Add*>(m)) {
            F_DataModule->Q_GoodsJh.locate("g_sn", "G002");
            add->btnSeleClick();
            add->btnOKClick();
        } else if (auto* sele = qobject_cast<TF_Cgjh_Sele*>(m)) {
            sele->tsl->setValue(3);
            sele->btnOKClick();
        }
        return 1;
    };
    w->btnAddOldClick();
    EXPECT_EQ(F_DataModule->Q_Jhsp.recordCount(), 2);
    EXPECT_DOUBLE_EQ(w->entry->tyfje->value(), 80);   // 10 x 2 + 20 x 3
    shot(w, "cgjh_entry");

    // saved pending, paid as the payable
    w->entry->tsfje->setValue(80);
    w->entry->comJsfs->setCurrentIndex(0);
    ui->answers.enqueue(Ui::Yes);
    w->btnOKClick();
    const QString number = getScalar("select gl_djh from jxc_jhd");
    EXPECT_EQ(num("select j_status from jxc_jhd"), 0);
    EXPECT_NE(w->entry->jsn->text(), number);   // a new document began

    // pending page; approval through the dialog, paid 70: discount spread
    w->cxPage->setCurrentIndex(1);
    EXPECT_EQ(F_DataModule->Q_Shdj.recordCount(), 1);
    shot(w, "cgjh_pending");
    ui->onModal = [&](QWidget* m) {
        if (auto* c = qobject_cast<TF_Cgjh_Check*>(m)) {
            c->tsfje->setValue(70);
            c->comJsfs->setCurrentIndex(0);
            c->saveCheckedValueTab2();
        }
        return 1;
    };
    w->btnRChkClick();
    EXPECT_EQ(num("select j_status from jxc_jhd where gl_djh='" + number + "'"), 1);
    EXPECT_DOUBLE_EQ(num("select sum(jh_zje) from jxc_jhsp where gl_djh='" + number + "'"), 70);
    EXPECT_DOUBLE_EQ(num("select j_yfje from jxc_jhd"), 70);
    EXPECT_DOUBLE_EQ(num("select j_yhje from jxc_jhd"), 0);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 2);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G002'"), 3);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G002'"), 3);
    EXPECT_DOUBLE_EQ(num("select sum(gl_zje) from jxc_goodslist where gl_djh='" + number + "'"), 70);
    EXPECT_EQ(num("select count(*) from jxc_ysyfk where gl_djh='" + number + "'"), 1);
    // 80 - 70 = 10 spread: 5 off each line
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='G001'"), 7.5);
    EXPECT_NEAR(num("select g_pjjj from jxc_goods where g_sn='G002'"), 55.0 / 3, 0.01);

    // query page, print to PDF
    w->cxPage->setCurrentIndex(2);
    EXPECT_EQ(F_DataModule->Q_GhsDJ.recordCount(), 1);
    shot(w, "cgjh_query");
    w->setPrinPara(number, "2");
    ASSERT_TRUE(docprint::printReport(w->frxReport1, false));
    // the page says what was received: the number, a goods line, the total in capitals
    const QString page = pdfText(printed);
    EXPECT_TRUE(page.contains(QStringLiteral("采购入库单"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("螺丝刀\\s+把\\s+2\\.00\\s+7\\.50\\s+15\\.00"))))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("合计金额(大写):柒拾元整"))) << page.toStdString();
    // the PDF's text layer drops the digits after letters; the report's own
    // text output carries the number and the goods codes
    EXPECT_TRUE(printedText().contains(number)) << printedText().toStdString();
    EXPECT_TRUE(printedText().contains("G001"));
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
        QFile::remove(shots + "/cgjh_print.pdf");
        QFile::copy(printed, shots + "/cgjh_print.pdf");
    }

    // un-approval restores stock and balances
    ui->answers.enqueue(Ui::Yes);
    w->btn_UnChkClick();
    EXPECT_EQ(unCheckResult, "ok");
    EXPECT_EQ(num("select j_status from jxc_jhd"), 0);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 0);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G002'"), 0);
    EXPECT_EQ(num("select count(*) from jxc_goodslist where gl_djh='" + number + "'"), 0);
    EXPECT_EQ(num("select count(*) from jxc_ysyfk where gl_djh='" + number + "'"), 0);

    // approved again, then returned whole
    w->cxPage->setCurrentIndex(1);
    ui->answers.enqueue(Ui::Yes);
    w->btn_CheckClick();
    EXPECT_EQ(num("select j_status from jxc_jhd"), 1);
    w->cxPage->setCurrentIndex(2);
    w->btn_ZdthClick();
    EXPECT_EQ(zdthDocNo, number);

    auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    r->FormActivate();
    EXPECT_EQ(F_DataModule->Q_Thsp.recordCount(), 2);
    EXPECT_EQ(r->entry->yfje->text(), "￥70.00");
    shot(r, "cgth_entry");
    ui->answers.enqueue(Ui::Yes);
    r->btnOKClick();
    const QString ret = getScalar("select gl_djh from jxc_thd");
    EXPECT_DOUBLE_EQ(num("select th_yfje from jxc_thd"), -70);
    r->cxPage->setCurrentIndex(1);
    ui->answers.enqueue(Ui::Yes);
    r->btn_CheckClick();
    EXPECT_EQ(num("select th_status from jxc_thd"), 1);
    EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001'"), 0);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G002'"), 0);
    r->cxPage->setCurrentIndex(2);
    EXPECT_EQ(F_DataModule->Q_Thd.recordCount(), 1);
    shot(r, "cgth_query");
}

TEST_F(PurchaseRoad, DeletingAPendingHeadKeepsOtherOperatorsLines)
{
    // two operators' pending heads under one number: the state two
    // workstations left before the document service kept them apart,
    // written directly
    exec("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,a_name,j_status,j_jsfs,j_yhje) values "
         "('CJ26031510001','100001','100001','2026-03-15',10,10,'100001','admin',0,1,0)");
    exec("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,a_name,j_status,j_jsfs,j_yhje) values "
         "('CJ26031510001','100001','100001','2026-03-15',20,20,'100001','other',0,1,0)");
    exec("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name) values ('CJ26031510001','G001',10,1,10,'admin')");
    exec("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name) values ('CJ26031510001','G002',20,1,20,'other')");
    TF_Cgjh* w = openReceiptWindow();
    w->cxPage->setCurrentIndex(1);
    F_DataModule->Q_Shdj.locate("a_name", "admin");
    ui->answers.enqueue(Ui::Yes);
    w->btn_DeleClick();
    EXPECT_EQ(num("select count(*) from jxc_jhd"), 1);
    EXPECT_EQ(getScalar("select a_name from jxc_jhd"), "other");
    EXPECT_EQ(getScalar("select a_name from jxc_jhsp"), "other");
}

TEST_F(PurchaseRoad, BadInputStoresNothing)
{
    TF_Cgjh* w = openReceiptWindow();
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    w->setChange(false, docs::LineField::Price, "12a");
    EXPECT_TRUE(ui->saw("“12a”不是有效的数字！"));
    EXPECT_DOUBLE_EQ(num("select jh_dj from jxc_jhsp"), 10);
    w->setChange(false, docs::LineField::Qty, "-2");
    EXPECT_TRUE(ui->saw("数量必须大于0！"));
    EXPECT_DOUBLE_EQ(num("select jh_sl from jxc_jhsp"), 1);
    // a return without a handler is refused before anything is asked
    auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    r->FormActivate();
    entryLine(r, "G001", 10, 1);
    r->entry->comUser->clear();
    r->btnOKClick();
    EXPECT_TRUE(ui->saw("请选择经办人！"));
    EXPECT_EQ(num("select count(*) from jxc_thd"), 0);
}
