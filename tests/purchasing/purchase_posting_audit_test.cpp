// What approval through the purchase dialogs writes, column by column:
// the head, the lines balanced to the amount paid, the payable row with the
// supplier's balance, the ledger rows, the stock rows and the goods totals.
#include <QLabel>

#include "core/uncheck.h"
#include "coreui/unapprove.h"
#include "coreui/formats.h"
#include "platform/db/sqlnumber.h"
#include "purchasefixture.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgth.h"
#include "purchasing/cgth_check.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

QString n(double v) { return sqlnum::plain(v); }
const QString kNull = QStringLiteral("<null>");

// First row of the query, column by column: numbers by value, texts exactly.
void expectRow(const QString& sql, const QList<QPair<QString, QString>>& expected, const std::string& what)
{
    const db::Result r = accountDb().queryNative(sql);
    ASSERT_FALSE(r.rows.isEmpty()) << what << ": " << sql.toStdString();
    for (const auto& [col, want] : expected) {
        int i = 0;
        while (i < r.columns.size() && r.columns[i].name != col)
            ++i;
        ASSERT_LT(i, r.columns.size()) << col.toStdString();
        const QVariant v = r.rows[0][i];
        if (want == kNull) {
            EXPECT_TRUE(v.isNull()) << what << " " << col.toStdString();
            continue;
        }
        bool numeric = false;
        const double w = want.toDouble(&numeric);
        if (numeric && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong))
            EXPECT_NEAR(v.toDouble(), w, 1e-9) << what << " " << col.toStdString();
        else
            EXPECT_EQ(v.toString().toStdString(), want.toStdString()) << what << " " << col.toStdString();
    }
}

class PurchasePostingAudit : public PurchaseFixture {
protected:
    // A saved pending receipt of G001 10 x 10 and G002 3 x 20 (payable 160),
    // settled to payables, paid as payable (the window's defaults).
    static void pendingReceipt(const QString& number)
    {
        savedPending("CJ", number, "2026-03-15", {line("G001", 10, 10), line("G002", 20, 3)}, 160);
    }
    void approveThroughDialog(TF_Cgjh* w, double paid, int settlement, const QString& note = {})
    {
        w->cxPage->setCurrentIndex(1);
        ui->onModal = [&](QWidget* m) {
            if (auto* c = qobject_cast<TF_Cgjh_Check*>(m)) {
                c->FormActivate();
                c->tsfje->setValue(paid);
                c->comJsfs->setCurrentIndex(settlement);
                c->tnote->setText(note);
                c->saveCheckedValueTab2();
            }
            return 1;
        };
        w->btnRChkClick();
        ui->onModal = nullptr;
    }
};

struct DialogCase {
    const char* name;
    const char* xsjgts;        // cs_xsjgts: "1" discount line, "0" spread
    bool wholeTotals;          // cs_zjews on with cs_jews 0
    int settlement;            // 0 settle as paid, 1 remainder to payables
    double typedPaid;
    // head after approval
    double yfje, sfje, yhje;
    // lines after balancing: G001, G002 amount and price; discount line (NaN: none)
    double zje1, dj1, zje2, dj2, discount;
    // payable row and the supplier's balance
    double kYfje, kSfje, balance;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

const double kNone = std::numeric_limits<double>::quiet_NaN();

class PurchaseDialogCases : public PurchasePostingAudit, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(PurchaseDialogCases, ApprovalWritesHeadLinesPayableLedgerAndStock)
{
    const DialogCase& c = GetParam();
    sysParams.cs_xsjgts = c.xsjgts;
    if (c.wholeTotals) {
        sysParams.cs_zjews = "1";
        sysParams.cs_jews = "0";
    }
    TF_Cgjh* w = openReceiptWindow();
    const QString number = "CJ26031510001";
    pendingReceipt(number);
    approveThroughDialog(w, c.typedPaid, c.settlement, "审核备注");

    const QString head = "select * from jxc_jhd where gl_djh='" + number + "'";
    expectRow(head,
              {{"j_status", "1"}, {"j_checker", "admin"}, {"j_chkrq", "2026-03-15"}, {"j_yfje", n(c.yfje)},
               {"j_sfje", n(c.sfje)}, {"j_yhje", n(c.yhje)}, {"j_jsfs", n(c.settlement)}, {"j_note", "审核备注"}},
              "head");
    EXPECT_EQ(getScalar("select count(*) from jxc_jhd"), "1");

    const QString line = "select * from jxc_jhsp where gl_djh='" + number + "' and g_sn='%1'";
    expectRow(line.arg("G001"), {{"jh_zje", n(c.zje1)}, {"jh_dj", n(c.dj1)}, {"jh_sl", "10"}}, "G001 line");
    expectRow(line.arg("G002"), {{"jh_zje", n(c.zje2)}, {"jh_dj", n(c.dj2)}, {"jh_sl", "3"}}, "G002 line");
    const QString ledger = "select * from jxc_goodslist where gl_djh='" + number + "' and g_sn='%1'";
    // the average is the amount over the quantity, rounded; the value the
    // rounded average times the quantity
    const double avg1 = std::round(c.zje1 / 10 * 100 + 1e-7) / 100;
    expectRow(ledger.arg("G001"),
              {{"gl_flag", "cj"}, {"gl_zje", n(c.zje1)}, {"gl_dj", n(c.dj1)}, {"gl_sl", "10"}, {"gl_sysl", "10"},
               {"gl_kc", "10"}, {"gl_pjjj", n(avg1)}, {"gl_kczje", n(std::round(avg1 * 10 * 100) / 100)}, {"gl_sqsl", "0"}, {"gl_sqje", "0"},
               {"ghs_name", "普通供货商"}, {"ck_name", "主仓库"}, {"gl_note", "审核备注"}, {"gl_checker", "admin"}},
              "G001 ledger");
    const double avg2 = std::round(c.zje2 / 3 * 100 + 1e-7) / 100;
    expectRow(ledger.arg("G002"),
              {{"gl_zje", n(c.zje2)}, {"gl_dj", n(c.dj2)}, {"gl_sl", "3"}, {"gl_kc", "3"}, {"gl_pjjj", n(avg2)},
               {"gl_kczje", n(std::round(avg2 * 3 * 100) / 100)}},
              "G002 ledger");
    if (std::isnan(c.discount)) {
        EXPECT_EQ(getScalar("select count(*) from jxc_jhsp where g_sn='00000000'"), "0");
        EXPECT_EQ(getScalar("select count(*) from jxc_goodslist where g_sn='00000000'"), "0");
    } else {
        expectRow("select * from jxc_jhsp where g_sn='00000000'",
                  {{"gl_djh", number}, {"jh_zje", n(c.discount)}, {"jh_dj", "0"}, {"jh_sl", "0"}, {"a_name", "admin"}},
                  "discount line");
        expectRow("select * from jxc_goodslist where g_sn='00000000'",
                  {{"gl_flag", "cj"}, {"gl_djh", number}, {"gl_zje", n(c.discount)}, {"gl_sl", "0"}, {"gl_dj", "0"},
                   {"g_name", "优惠商品"}},
                  "discount ledger row");
        EXPECT_EQ(getScalar("select count(*) from jxc_kcsp where g_sn='00000000'"), "0");
    }
    // the lines and their ledger rows add up to what the supplier is owed
    // for them, the discount line included
    EXPECT_NEAR(num("select sum(gl_zje) from jxc_goodslist where gl_djh='" + number + "'"),
                num("select sum(jh_zje) from jxc_jhsp where gl_djh='" + number + "'"), 1e-9);

    expectRow("select * from jxc_ysyfk where gl_djh='" + number + "'",
              {{"k_rq", "2026-03-15"}, {"k_type", "ghs"}, {"k_ghskh", "100001"}, {"k_djlx", "CJ"},
               {"k_djtxt", "采购进货单"}, {"k_yfje", n(c.kYfje)}, {"k_sfje", n(c.kSfje)}, {"k_yhje", "0"},
               {"k_qcje", "0"}, {"k_ljje", n(c.balance)}, {"k_flag", "1"}, {"k_note", "审核备注"},
               {"u_sn", "100001"}, {"a_name", "admin"}},
              "payable");
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), c.balance);

    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "10"}, {"kc_cbj", n(avg1)}, {"kc_xssl", "0"}},
              "G001 stock");
    expectRow("select * from jxc_kcsp where g_sn='G002'", {{"kc_sl", "3"}, {"kc_cbj", n(avg2)}}, "G002 stock");
    expectRow("select * from jxc_goods where g_sn='G001'",
              {{"g_kc", "10"}, {"g_pjjj", n(avg1)}, {"g_scjj", n(c.dj1)}, {"g_cgpl", "1"}, {"ghs_sn", "100001"}},
              "G001 goods");
    expectRow("select * from jxc_goods where g_sn='G002'",
              {{"g_kc", "3"}, {"g_pjjj", n(avg2)}, {"g_scjj", n(c.dj2)}, {"g_cgpl", "1"}}, "G002 goods");
    EXPECT_EQ(getScalar("select log_note from jxc_log order by id desc"), "进货单" + number + "通过审核，共2种商品");

    // un-approval through the query page takes every store back
    w->cxPage->setCurrentIndex(2);
    w->setPeriod("所有时间(&A)");
    ui->answers.enqueue(Ui::Yes);
    w->btn_UnChkClick();
    ASSERT_EQ(unCheckResult, "ok");
    expectRow(head, {{"j_status", "0"}, {"j_checker", ""}, {"j_chkrq", ""}, {"j_sfje", n(c.sfje)}}, "head after");
    EXPECT_EQ(getScalar("select count(*) from jxc_goodslist"), "0");
    EXPECT_EQ(getScalar("select count(*) from jxc_ysyfk"), "0");
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 0);
    EXPECT_DOUBLE_EQ(num("select sum(kc_sl) from jxc_kcsp"), 0);
    EXPECT_DOUBLE_EQ(num("select sum(g_kc) from jxc_goods"), 0);
    EXPECT_DOUBLE_EQ(num("select sum(g_cgpl) from jxc_goods"), 0);
    // nothing left in stock: the goods average is the row's price
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='G002'"), c.dj2);
}

INSTANTIATE_TEST_SUITE_P(
    Audit, PurchaseDialogCases,
    ::testing::Values(
        // paid 150 of 160 as paid, a discount line of -10 balances the lines
        DialogCase{"DiscountLine", "1", false, 0, 150, 160, 150, 10, 100, 10, 60, 20, -10, 150, 150, 0},
        // the 10 spread: 5 off each line, prices follow
        DialogCase{"Spread", "0", false, 0, 150, 150, 150, 0, 95, 9.5, 55, 18.33, kNone, 150, 150, 0},
        DialogCase{"RemainderToPayables", "0", false, 1, 30, 160, 30, 0, 100, 10, 60, 20, kNone, 160, 30, 130},
        DialogCase{"RemainderToPayablesDiscountMode", "1", false, 1, 30, 160, 30, 0, 100, 10, 60, 20, kNone, 160, 30,
                   130},
        DialogCase{"PaidInFull", "1", false, 0, 160, 160, 160, 0, 100, 10, 60, 20, kNone, 160, 160, 0},
        // the typed amount is rounded to whole money first
        DialogCase{"WholeTotals", "1", true, 0, 149.6, 160, 150, 10, 100, 10, 60, 20, -10, 150, 150, 0},
        // spreading 10.01 over two lines: shares of 5.01 leave 149.98, the
        // last line takes the cent so the lines sum to the amount paid
        DialogCase{"SpreadRemainder", "0", false, 0, 149.99, 149.99, 149.99, 0, 94.99, 9.5, 55, 18.33, kNone, 149.99,
                   149.99, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchasePostingAudit, ReapprovalPaidInFullBringsTheOldDiscountLineToZero)
{
    // First approved paying 150 of 160 (a discount line of -10), un-approved,
    // then approved again paying the full 160: the lines must sum to 160.
    sysParams.cs_xsjgts = "1";
    TF_Cgjh* w = openReceiptWindow();
    const QString number = "CJ26031510001";
    pendingReceipt(number);
    approveThroughDialog(w, 150, 0);
    ASSERT_DOUBLE_EQ(num("select jh_zje from jxc_jhsp where g_sn='00000000'"), -10);
    ui->answers.enqueue(Ui::Yes);
    unapprovePurchaseReceipt(number);
    ASSERT_EQ(getScalar("select j_status from jxc_jhd"), "0");
    w->searchPending();
    approveThroughDialog(w, 160, 0);
    EXPECT_EQ(getScalar("select j_status from jxc_jhd"), "1") << ui->texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(num("select sum(jh_zje) from jxc_jhsp where gl_djh='" + number + "'"), 160);
    EXPECT_DOUBLE_EQ(num("select sum(gl_zje) from jxc_goodslist where gl_djh='" + number + "'"), 160);
    EXPECT_DOUBLE_EQ(num("select k_yfje from jxc_ysyfk where gl_djh='" + number + "'"), 160);
    EXPECT_DOUBLE_EQ(num("select k_sfje from jxc_ysyfk where gl_djh='" + number + "'"), 160);
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 0);
}

TEST_F(PurchasePostingAudit, ReturnDialogPostsNegativePayableAndLedger)
{
    // 10 in stock at 10
    TF_Cgjh* w = openReceiptWindow();
    savedPending("CJ", "CJ26031010001", "2026-03-10", {line("G001", 10, 10)}, 0);
    ASSERT_TRUE(w->checkDj("CJ26031010001"));
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx"), 100);

    auto* r = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
    zdthDocNo.clear();
    r->FormActivate();
    const QString number = r->entry->jsn->text();
    savedPending("CT", number, "2026-03-15", {line("G001", 40, 3, "T9")}, 120);
    r->cxPage->setCurrentIndex(1);
    ui->onModal = [&](QWidget* m) {
        if (auto* c = qobject_cast<TF_Cgth_Check*>(m)) {
            c->FormActivate();
            EXPECT_EQ(c->sh_yfje->text(), "￥120.00");
            c->tsfje->setValue(80);
            c->tnote->setText("退'货");
            c->saveCheckedValueTab2();
        }
        return 1;
    };
    r->btnRChkClick();
    expectRow("select * from jxc_thd", {{"th_status", "1"}, {"th_yfje", "-120"}, {"th_sfje", "-80"}}, "head");
    const QString note = getScalar("select th_note from jxc_thd");
    // 3 back at 120 from 10 at 100: G = 13, C = |(-120 + 100) / 7| = 2.86
    expectRow("select * from jxc_goodslist where gl_flag='ct'",
              {{"gl_djh", number}, {"gl_kdrq", "2026-03-15"}, {"gl_dj", "40"}, {"gl_sl", "-3"}, {"gl_zje", "-120"},
               {"gl_sysl", "3"}, {"t_ph", "T9"}, {"gl_sqsl", "10"}, {"gl_sqje", "100"}, {"gl_kc", "7"},
               {"gl_pjjj", "2.86"}, {"gl_kczje", "20.02"}, {"gl_note", note}, {"ghs_name", "普通供货商"}},
              "return ledger");
    // received 80 of 120 back: the supplier owes the business 40 more
    expectRow("select * from jxc_ysyfk where k_djlx='CT'",
              {{"gl_djh", number}, {"k_djtxt", "采购退货单"}, {"k_yfje", "-120"}, {"k_sfje", "-80"}, {"k_ljje", "60"},
               {"k_note", note}},
              "payable");
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx"), 60);
    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "7"}, {"kc_cbj", "2.86"}}, "stock");
    expectRow("select * from jxc_goods where g_sn='G001'", {{"g_kc", "7"}, {"g_pjjj", "2.86"}, {"g_cgpl", "0"}}, "goods");

    // and back
    unCheckResult.clear();
    ui->answers.enqueue(Ui::Yes);
    unapprovePurchaseReturn(number);
    ASSERT_EQ(unCheckResult, "ok");
    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "10"}, {"kc_cbj", "10"}}, "stock after");
    expectRow("select * from jxc_goods where g_sn='G001'", {{"g_kc", "10"}, {"g_pjjj", "10"}, {"g_cgpl", "1"}},
              "goods after");
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx"), 100);
    EXPECT_DOUBLE_EQ(num("select th_sfje from jxc_thd"), -80);   // the received amount stays
}

}  // namespace
