// Every column the trade postings, the ledger walk and the un-approvals
// write, checked against figures worked by hand (money and quantity
// decimals 2; "today" is 2026-03-15, the operator "admin").
#include "core/posting.h"
#include "core/rounding.h"
#include "core/stockledger.h"
#include "core/uncheck.h"
#include "coreui/unapprove.h"
#include "core/ysyfk.h"
#include "engine_support.h"

#include <QMap>

namespace {

using Cols = QList<QPair<QString, QString>>;
// Stands for SQL NULL in an expected column, which keeps NULL apart from an empty text:
// {"gl_fdmc", ""} fails on NULL, and {"gl_cbj", kNull} fails on an empty text.
const QString kNull = QStringLiteral("<null>");

// Compares the first row of a query column by column: numbers by value,
// texts exactly, kNull for SQL NULL.
void expectRow(const QString& sql, const Cols& expected, const QString& what = {})
{
    // Rows after the first are ignored, so the query has to single out the row meant. The ASSERT
    // macros leave this helper only; the calling test goes on with its next statement.
    const db::Result r = accountDb().queryNative(sql);
    ASSERT_FALSE(r.rows.isEmpty()) << sql.toStdString();
    // Keyed by column name, so expectations can come in any order and can leave columns out. If a
    // query returned the same name twice, the later value would win.
    QMap<QString, QVariant> row;
    for (int i = 0; i < r.columns.size(); ++i)
        row.insert(r.columns[i].name, r.rows[0][i]);
    for (const auto& [col, want] : expected) {
        ASSERT_TRUE(row.contains(col)) << col.toStdString();
        const QVariant v = row.value(col);
        const std::string where = (what + " " + col).toStdString();
        // NULL is settled before the number test, because a NULL variant would convert to 0 or an
        // empty text and could pass for a real value.
        if (want == kNull) {
            EXPECT_TRUE(v.isNull()) << where << " = " << v.toString().toStdString();
            continue;
        }
        ASSERT_FALSE(v.isNull()) << where << " is NULL, want " << want.toStdString();
        bool numeric = false;
        const double w = want.toDouble(&numeric);
        // Both sides must be numeric for a comparison by value. "100001" parses as a number, but
        // against a text column it is still compared as text, so the leading zeros of a code such
        // as "00000000" count.
        const bool isNumber = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                              v.typeId() == QMetaType::Int;
        // The tolerance absorbs binary floating-point error only; a figure that is off by 0.01
        // still fails.
        if (numeric && isNumber)
            EXPECT_NEAR(v.toDouble(), w, 1e-9) << where;
        else
            EXPECT_EQ(v.toString().toStdString(), want.toStdString()) << where;
    }
}

// Puts a computed figure into the text form that Cols holds; expectRow parses it back to a double,
// so the number of decimals written does not matter.
QString n(double v) { return sqlnum::plain(v); }

class EngineAudit : public EngineFixture {
protected:
    // The base set-up runs first because the updates need the goods and customer rows to exist.
    // The texts set here are expected again in the ledger rows: SPA in g_jm, and the customer's
    // address in gl_fdmc.
    void SetUp() override
    {
        EngineFixture::SetUp();
        exec("update jxc_goods set g_jm='SPA',dw_name='个',gg_name='大号',color_name='红色' where g_sn='G001'");
        exec("update jxc_khxx set kh_address='人民路1号' where kh_sn='100001'");
    }
    void unapprove(bool (*fn)(const QString&), const QString& number)
    {
        // Cleared first, so an "ok" left by an earlier un-approval cannot pass for this one. The
        // queued Yes answers the confirmation the un-approval asks for, and has to be there before
        // fn runs. The result is read from unCheckResult, not from fn's return value.
        unCheckResult.clear();
        ui->answers.enqueue(Ui::Yes);
        fn(number);
        ASSERT_EQ(unCheckResult, "ok") << number.toStdString();
    }
    // One line of G001 under a head whose operator differs from the line's
    // and from the approving operator.
    static void receipt(const QString& number, const QString& date, double qty, double price, double amount,
                        const QVariant& settle, double due, double paid)
    {
        // The head goes in with j_status 0, the state an un-approval also puts back. settle is a
        // QVariant so that a case can bind NULL. The amounts are stored as given, with no check
        // against the line, so the caller keeps due, amount and qty * price in step.
        accountDb().execNative(
            "insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,j_jsfs) "
            "values (:n,'100001','100001',:d,:yf,:sf,'100001','头备注','headop',0,:js)",
            db::Params::of({{"n", number}, {"d", date}, {"yf", due}, {"sf", paid}, {"js", settle}}));
        accountDb().execNative("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name,t_ph) "
                               "values (:n,'G001',:p,:q,:z,'lineop','P1')",
                               db::Params::of({{"n", number}, {"p", price}, {"q", qty}, {"z", amount}}));
    }
};

TEST_F(EngineAudit, PurchaseReceiptWritesEveryColumn)
{
    // The price has three decimals, so rounding shows: the row price and last purchase price stay
    // 12.345, while the average becomes 12.35. The stock value is then 10 * 12.35 = 123.5, not the
    // 123.45 that was paid.
    receipt("CJ1", "2026-03-10", 10, 12.345, 123.45, 1, 123.45, 100);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    // The operator comes from the receipt's line ("lineop") and the note from its head. The
    // payable row below takes its operator from the head ("headop"), and the approving operator
    // appears only as the checker.
    expectRow("select * from jxc_goodslist where gl_djh='CJ1'",
              {{"gl_flag", "cj"},       {"gl_djh", "CJ1"},        {"gl_kdrq", "2026-03-10"}, {"g_sn", "G001"},
               {"g_name", "商品G001"},  {"g_jm", "SPA"},          {"dw_name", "个"},         {"gg_name", "大号"},
               {"color_name", "红色"},  {"gl_dj", "12.345"},      {"gl_sl", "10"},           {"gl_zje", "123.45"},
               {"gl_lr", "0"},          {"a_name", "lineop"},     {"ghs_sn", "100001"},      {"ghs_name", "普通供货商"},
               {"gl_sysl", "10"},       {"gl_fdmc", ""},          {"gl_dqkc", "0"},          {"t_ph", "P1"},
               {"gl_note", "头备注"},   {"gl_kc", "10"},          {"gl_pjjj", "12.35"},      {"gl_kczje", "123.5"},
               {"gl_sqsl", "0"},        {"gl_sqje", "0"},         {"gl_checker", "admin"},   {"gl_chkrq", "2026-03-15"},
               {"ck_sn", "100001"},     {"ck_name", "主仓库"},    {"u_name", "默认员工"},    {"gl_cbj", kNull},
               {"gl_zcb", kNull},       {"gl_dzl", kNull},        {"g_xlh", kNull}},
              "ledger");
    // With no earlier row for the supplier, the running balance is simply due less paid: 123.45 -
    // 100 = 23.45.
    expectRow("select * from jxc_ysyfk where gl_djh='CJ1'",
              {{"k_rq", "2026-03-10"}, {"k_type", "ghs"},     {"k_ghskh", "100001"}, {"k_djlx", "CJ"},
               {"k_djtxt", "采购进货单"}, {"k_yfje", "123.45"}, {"k_sfje", "100"},     {"k_yhje", "0"},
               {"k_qcje", "0"},        {"k_ljje", "23.45"},   {"k_fkfs", ""},        {"k_flag", "1"},
               {"k_note", "头备注"},   {"u_sn", "100001"},    {"a_name", "headop"},  {"gl_djh2", kNull}},
              "payable");
    expectRow("select * from jxc_kcsp where g_sn='G001'",
              {{"ck_sn", "100001"}, {"kc_sl", "10"}, {"kc_cbj", "12.35"}, {"kc_xssl", "0"}}, "stock");
    expectRow("select * from jxc_goods where g_sn='G001'",
              {{"g_kc", "10"}, {"g_pjjj", "12.35"}, {"g_scjj", "12.345"}, {"g_cgpl", "1"}, {"g_xspl", "0"},
               {"ghs_sn", "100001"}},
              "goods");
    expectRow("select * from jxc_jhd where gl_djh='CJ1'",
              {{"j_status", "1"}, {"j_checker", "admin"}, {"j_chkrq", "2026-03-15"}, {"j_yfje", "123.45"},
               {"j_sfje", "100"}},
              "head");
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 23.45);
    // The highest id is the newest log entry, so this reads what the approval just wrote.
    EXPECT_EQ(scalar("select log_note from jxc_log order by id desc"), "进货单CJ1通过审核，共1种商品");
    expectConsistent();
}

// Settlement: only the text "0" settles as paid; the balance chain starts
// from the supplier's balance before the date.
TEST_F(EngineAudit, PayableRowFollowsTheSettlement)
{
    struct Case {
        const char* name;
        QVariant settle;
        double due, paid;
        double kYfje, kSfje, balance;   // balance after, from 50 before
    };
    // Balance after = 50 + kYfje - kSfje. Settled as paid, the due amount itself is cut to 80,
    // giving 50 + 80 - 80 = 50. As remainder it stays 100: 50 + 100 - 80 = 70. Paying 130 against
    // 100 lowers the balance to 20.
    const QList<Case> cases = {
        {"settle as paid", 0, 100, 80, 80, 80, 50},
        {"remainder to payables", 1, 100, 80, 100, 80, 70},
        {"empty settlement counts as remainder", QVariant(), 100, 80, 100, 80, 70},
        {"paid more than due", 1, 100, 130, 100, 130, 20},
        {"nothing paid", 1, 100, 0, 100, 0, 150},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Clearing the tables gives each case the same start. The supplier's ghs_lwje is not
        // reset, so the last check also shows that approval sets it from the chain: adding to the
        // old value would carry one case's balance into the next.
        exec("delete from jxc_ysyfk");
        exec("delete from jxc_goodslist");
        exec("delete from jxc_kcsp");
        exec("update jxc_goods set g_kc=0,g_pjjj=0,g_cgpl=0 where g_sn='G001'");
        // An unpaid receipt of 50 dated before the tested one supplies the "50 before" in the
        // table.
        receipt("CJ0" + QString::number(i), "2026-03-01", 1, 50, 50, 1, 50, 0);
        ASSERT_TRUE(approvePurchaseReceipt("CJ0" + QString::number(i)));
        // The increment comes after the opening receipt has used i, so the first case posts CJ00
        // and CJ1, the next CJ01 and CJ2. Numbers must not repeat, since the heads and lines of
        // earlier cases are left in place.
        const QString number = "CJ" + QString::number(++i);
        receipt(number, "2026-03-10", 10, c.due / 10, c.due, c.settle, c.due, c.paid);
        ASSERT_TRUE(approvePurchaseReceipt(number)) << c.name;
        expectRow("select * from jxc_ysyfk where gl_djh='" + number + "'",
                  {{"k_yfje", n(c.kYfje)}, {"k_sfje", n(c.kSfje)}, {"k_ljje", n(c.balance)}}, c.name);
        EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), c.balance) << c.name;
    }
}

TEST_F(EngineAudit, PurchaseReturnWritesEveryColumn)
{
    receipt("CJ1", "2026-03-10", 10, 10, 100, 1, 100, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    // The line holds positive figures (3 pieces, 90) and the head a negative due amount; the
    // ledger row below turns the line's quantity and amount negative. The price of 30 is far above
    // the cost of 10, so the return visibly moves the average.
    purchaseDoc("CT", "CT1", "2026-03-11", {{"G001", 3, 90}}, -90, 0);
    ASSERT_TRUE(approvePurchaseReturn("CT1"));
    // 10 at 100, then -3 at -90: G = 13, C = |(-90 + 100) / 7| = 1.43
    expectRow("select * from jxc_goodslist where gl_djh='CT1'",
              {{"gl_flag", "ct"},     {"gl_kdrq", "2026-03-11"}, {"g_sn", "G001"},       {"gl_dj", "30"},
               {"gl_sl", "-3"},       {"gl_zje", "-90"},         {"gl_sysl", "3"},       {"gl_lr", "0"},
               {"gl_sqsl", "10"},     {"gl_sqje", "100"},        {"gl_kc", "7"},         {"gl_pjjj", "1.43"},
               {"gl_kczje", "10.01"}, {"ghs_name", "普通供货商"}, {"gl_fdmc", ""},       {"gl_note", "备注"},
               {"gl_checker", "admin"}, {"gl_chkrq", "2026-03-15"}, {"ck_name", "主仓库"}, {"u_name", "默认员工"},
               {"gl_cbj", kNull},     {"gl_zcb", kNull}},
              "ledger");
    // The return lowers what is owed: 100 from the receipt less 90 leaves 10.
    expectRow("select * from jxc_ysyfk where gl_djh='CT1'",
              {{"k_type", "ghs"}, {"k_djlx", "CT"}, {"k_djtxt", "采购退货单"}, {"k_yfje", "-90"}, {"k_sfje", "0"},
               {"k_ljje", "10"}, {"k_flag", "1"}, {"k_yhje", "0"}, {"k_qcje", "0"}},
              "payable");
    // A purchase return does not touch the sold quantity kc_xssl. On the goods it takes back the
    // purchase count the receipt added, so g_cgpl goes 1, then 0.
    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "7"}, {"kc_cbj", "1.43"}, {"kc_xssl", "0"}});
    // the last purchase price and supplier stay those of the receipt
    expectRow("select * from jxc_goods where g_sn='G001'",
              {{"g_kc", "7"}, {"g_pjjj", "1.43"}, {"g_cgpl", "0"}, {"g_scjj", "10"}});
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 10);
    EXPECT_EQ(scalar("select log_note from jxc_log order by id desc"), "采购退货单CT1通过审核，共1种商品");
    expectConsistent();
}

TEST_F(EngineAudit, SaleAndCustomerReturnWriteEveryColumn)
{
    receipt("CJ1", "2026-03-10", 10, 10, 100, 1, 100, 100);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    // The lines add up to the due amount: 100 + 20 - 10 = 110. The last argument is the unit cost
    // on the document, 30, which differs from the warehouse average of 10, so the two cannot be
    // mixed up in the checks.
    saleDoc("XS", "XS1", "2026-03-11 09:30:00", {{"G001", 2, 100}, {"G002", 1, 20, "(赠品)"}, {"00000000", 0, -10}},
            110, 0, 30);
    // These fields must be set before approval, because the posting copies them into the ledger
    // row.
    exec("update jxc_lsxssp set ls_dzl=0.9,g_xlh='SN1',t_ph='B1' where g_sn='G001'");
    exec("update jxc_lsxsd set ls_note='卖' where gl_djh='XS1'");
    ASSERT_TRUE(approveSale("XS1"));
    // Profit uses the document's cost: 100 - 2 * 30 = 40. The stock columns use the moving average
    // instead: 8 left at 10 is 80.
    expectRow("select * from jxc_goodslist where gl_djh='XS1' and g_sn='G001'",
              {{"gl_flag", "xs"},      {"gl_kdrq", "2026-03-11 09:30:00"}, {"g_name", "商品G001"}, {"g_jm", "SPA"},
               {"gl_dj", "50"},        {"gl_sl", "2"},          {"gl_zje", "100"},       {"gl_cbj", "30"},
               {"gl_zcb", "60"},       {"gl_lr", "40"},         {"gl_dzl", "0.9"},       {"gl_sysl", "2"},
               {"g_xlh", "SN1"},       {"t_ph", "B1"},          {"ghs_sn", "100001"},    {"ghs_name", "普通客户"},
               {"gl_fdmc", "人民路1号"}, {"gl_dqkc", "0"},       {"gl_note", "卖"},       {"gl_sqsl", "10"},
               {"gl_sqje", "100"},     {"gl_kc", "8"},          {"gl_pjjj", "10"},       {"gl_kczje", "80"},
               {"gl_checker", "admin"}, {"gl_chkrq", "2026-03-15"}, {"ck_sn", "100001"}, {"u_name", "默认员工"}},
              "sale row");
    // a gift line sold from a warehouse that never held it
    expectRow("select * from jxc_goodslist where gl_djh='XS1' and g_sn='G002'",
              {{"g_name", "商品G002(赠品)"}, {"gl_kc", "-1"}, {"gl_lr", "-10"}, {"gl_pjjj", "0"}, {"gl_kczje", "0"}});
    // With quantity 0 there is no cost, so the whole -10 goes to profit. The line opens no stock
    // row, and the log entry counts two goods although the sale has three lines.
    expectRow("select * from jxc_goodslist where gl_djh='XS1' and g_sn='00000000'",
              {{"gl_sl", "0"}, {"gl_zje", "-10"}, {"gl_lr", "-10"}, {"gl_kc", "0"}});
    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "8"}, {"kc_xssl", "2"}, {"kc_cbj", "10"}});
    // the stock row it opens costs what its ledger row does (the goods has
    // no average yet), as after any walk
    expectRow("select * from jxc_kcsp where g_sn='G002'", {{"kc_sl", "-1"}, {"kc_xssl", "1"}, {"kc_cbj", "0"}});
    EXPECT_EQ(scalar("select count(*) from jxc_kcsp where g_sn='00000000'"), "0");
    expectRow("select * from jxc_goods where g_sn='G001'", {{"g_kc", "8"}, {"g_xspl", "1"}, {"g_pjjj", "10"}});
    // The quote price is the line's unit price, 100 / 2 = 50, and its date is the day of approval,
    // not that of the sale.
    expectRow("select * from jxc_khbj where g_sn='G001'",
              {{"kh_sn", "100001"}, {"kb_dj", "50"}, {"kb_note", "最近交易价"}, {"kb_date", "2026-03-15"},
               {"a_name", "admin"}});
    expectRow("select * from jxc_ysyfk where gl_djh='XS1'",
              {{"k_rq", "2026-03-11 09:30:00"}, {"k_type", "kh"}, {"k_ghskh", "100001"}, {"k_djlx", "XS"},
               {"k_djtxt", "商品销售单"}, {"k_yfje", "110"}, {"k_sfje", "0"}, {"k_ljje", "110"}, {"k_yhje", "0"}});
    EXPECT_DOUBLE_EQ(num("select kh_lwje from jxc_khxx where kh_sn='100001'"), 110);
    EXPECT_EQ(scalar("select log_note from jxc_log order by id desc"), "审核销售单XS1，共2种商品");

    saleDoc("XT", "XT1", "2026-03-12", {{"G001", 2, 90}}, -90, 0, 30);
    ASSERT_TRUE(approveCustomerReturn("XT1"));
    // A customer return is an outgoing row with a negative quantity, so stock rises from 8 to 10.
    // The goods come back at the average of 10, not at the 45 refunded. Profit is -90 + 60 = -30.
    expectRow("select * from jxc_goodslist where gl_djh='XT1'",
              {{"gl_flag", "xt"}, {"g_name", "商品G001"}, {"gl_dj", "45"}, {"gl_sl", "-2"}, {"gl_zje", "-90"},
               {"gl_cbj", "30"}, {"gl_zcb", "-60"}, {"gl_lr", "-30"}, {"gl_dzl", kNull}, {"gl_sysl", "2"},
               {"gl_fdmc", "人民路1号"}, {"gl_sqsl", "8"}, {"gl_kc", "10"}, {"gl_pjjj", "10"}, {"gl_kczje", "100"}},
              "return row");
    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "10"}, {"kc_xssl", "0"}});
    // a customer return counts as a sale use; the quote keeps the sale price
    expectRow("select * from jxc_goods where g_sn='G001'", {{"g_kc", "10"}, {"g_xspl", "2"}, {"g_pjjj", "10"}});
    EXPECT_DOUBLE_EQ(num("select kb_dj from jxc_khbj where g_sn='G001'"), 50);
    expectRow("select * from jxc_ysyfk where gl_djh='XT1'",
              {{"k_djlx", "XT"}, {"k_djtxt", "顾客退货单"}, {"k_yfje", "-90"}, {"k_ljje", "20"}});
    EXPECT_EQ(scalar("select log_note from jxc_log order by id desc"), "顾客退货单XT1通过审核，共1种商品");
    expectConsistent();
}

// The worked example of the moving average, posted as documents.
TEST_F(EngineAudit, WorkedExampleThroughThePostings)
{
    // The second receipt gives (100 + 120) / 20 = 11, and the sale leaves that average alone. The
    // return takes out its own amount: (165 - 24) / 13 = 10.85 rounded, and the value is 13 *
    // 10.85 = 141.05, not 141.
    purchaseDoc("CJ", "CJ1", "2026-03-01", {{"G001", 10, 100}}, 100, 0);
    purchaseDoc("CJ", "CJ2", "2026-03-02", {{"G001", 10, 120}}, 120, 0);
    saleDoc("XS", "XS1", "2026-03-03", {{"G001", 5, 75}}, 75, 0, 11);
    purchaseDoc("CT", "CT1", "2026-03-04", {{"G001", 2, 24}}, -24, 0);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    ASSERT_TRUE(approvePurchaseReceipt("CJ2"));
    ASSERT_TRUE(approveSale("XS1"));
    ASSERT_TRUE(approvePurchaseReturn("CT1"));
    struct R { const char* number; double sqsl, sqje, kc, pjjj, kczje; };
    for (const R& r : {R{"CJ1", 0, 0, 10, 10, 100}, R{"CJ2", 10, 100, 20, 11, 220}, R{"XS1", 20, 220, 15, 11, 165},
                       R{"CT1", 15, 165, 13, 10.85, 141.05}})
        expectRow(QStringLiteral("select * from jxc_goodslist where gl_djh='%1'").arg(QLatin1String(r.number)),
                  {{"gl_sqsl", n(r.sqsl)}, {"gl_sqje", n(r.sqje)}, {"gl_kc", n(r.kc)}, {"gl_pjjj", n(r.pjjj)},
                   {"gl_kczje", n(r.kczje)}},
                  r.number);
    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "13"}, {"kc_cbj", "10.85"}, {"kc_xssl", "5"}});
    expectRow("select * from jxc_goods where g_sn='G001'", {{"g_kc", "13"}, {"g_pjjj", "10.85"}, {"g_cgpl", "1"}});

    // the receipt of the 2nd taken back: every later row is walked again
    sysParams.cs_kc = "1";
    // CJ2 lies in the middle of the ledger, so the sale and the return after it have to be worked
    // out again from CJ1's state.
    unapprove(unapprovePurchaseReceipt, "CJ2");
    // 10 at 10; sale 5 -> 5 at 10 = 50; return -2 at -24: |(-24 + 50) / 3| = 8.67, 26.01
    for (const R& r : {R{"CJ1", 0, 0, 10, 10, 100}, R{"XS1", 10, 100, 5, 10, 50}, R{"CT1", 5, 50, 3, 8.67, 26.01}})
        expectRow(QStringLiteral("select * from jxc_goodslist where gl_djh='%1'").arg(QLatin1String(r.number)),
                  {{"gl_sqsl", n(r.sqsl)}, {"gl_sqje", n(r.sqje)}, {"gl_kc", n(r.kc)}, {"gl_pjjj", n(r.pjjj)},
                   {"gl_kczje", n(r.kczje)}},
                  QStringLiteral("after un-approval ") + r.number);
    // The sold quantity stays 5: taking back a receipt changes stock and cost, not sales.
    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "3"}, {"kc_cbj", "8.67"}, {"kc_xssl", "5"}});
    expectRow("select * from jxc_goods where g_sn='G001'", {{"g_kc", "3"}, {"g_pjjj", "8.67"}, {"g_cgpl", "0"}});
    // Checker and date go back to empty texts, not NULL; expectRow would fail on NULL here.
    expectRow("select * from jxc_jhd where gl_djh='CJ2'", {{"j_status", "0"}, {"j_checker", ""}, {"j_chkrq", ""}});
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 100 - 24);
    EXPECT_EQ(scalar("select log_note from jxc_log order by id desc"), "取消审核采购入库单：CJ2");
    expectConsistent();
}

// The goods average after a receipt is taken back: the stock-weighted
// warehouse cost of what remains, or the row's price when nothing remains.
TEST_F(EngineAudit, UnapprovedReceiptReaveragesTheGoods)
{
    struct Case {
        const char* name;
        bool otherWarehouse;   // a receipt into the second warehouse stays
        double pjjj;
    };
    // With CJ0 left, the goods average is (10 * 10 + 0 * cost) / 10 = 10, as the emptied warehouse
    // has no weight. With no stock left there is nothing to divide by, and the row's price 12.345
    // is taken unrounded.
    for (const Case& c : {Case{"stock remains elsewhere", true, 10}, Case{"nothing remains", false, 12.345}}) {
        exec("delete from jxc_goodslist");
        exec("delete from jxc_kcsp");
        exec("delete from jxc_ysyfk");
        // Both cases enter a receipt numbered CJ1, so heads and lines have to go as well as the
        // postings.
        exec("delete from jxc_jhd");
        exec("delete from jxc_jhsp");
        exec("update jxc_goods set g_kc=0,g_pjjj=0,g_cgpl=0 where g_sn='G001'");
        if (c.otherWarehouse) {
            purchaseDoc("CJ", "CJ0", "2026-03-01", {{"G001", 10, 100}}, 100, 0, 1, "100002");
            ASSERT_TRUE(approvePurchaseReceipt("CJ0"));
        }
        receipt("CJ1", "2026-03-10", 10, 12.345, 123.45, 1, 123.45, 0);
        ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
        unapprove(unapprovePurchaseReceipt, "CJ1");
        EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='G001'"), c.pjjj) << c.name;
        EXPECT_DOUBLE_EQ(num("select kc_sl from jxc_kcsp where g_sn='G001' and ck_sn='100001'"), 0) << c.name;
        EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='G001'"), c.otherWarehouse ? 10 : 0) << c.name;
        EXPECT_DOUBLE_EQ(num("select g_cgpl from jxc_goods where g_sn='G001'"), c.otherWarehouse ? 1 : 0) << c.name;
        EXPECT_EQ(scalar("select count(*) from jxc_ysyfk where gl_djh='CJ1'"), "0") << c.name;
        EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), c.otherWarehouse ? 100 : 0);
        expectConsistent();
    }
}

TEST_F(EngineAudit, UnapprovedSaleAndReturnRestoreStockCountersAndBalances)
{
    receipt("CJ1", "2026-03-10", 10, 10, 100, 1, 100, 100);
    ASSERT_TRUE(approvePurchaseReceipt("CJ1"));
    // The quote already exists for this goods and customer, so approving the sale must update it:
    // the price becomes 50, while the row count stays 1 and the operator stays bob.
    exec("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,a_name) values ('G001','100001',44,'手工','bob')");
    saleDoc("XS", "XS1", "2026-03-11", {{"G001", 2, 100}}, 100, 30, 10);
    ASSERT_TRUE(approveSale("XS1"));
    EXPECT_DOUBLE_EQ(num("select kb_dj from jxc_khbj where g_sn='G001'"), 50);   // a hand-made quote is overwritten
    EXPECT_EQ(scalar("select a_name from jxc_khbj where g_sn='G001'"), "bob");
    EXPECT_EQ(scalar("select count(*) from jxc_khbj"), "1");
    saleDoc("XT", "XT1", "2026-03-12", {{"G001", 1, 50}}, -50, 0, 10);
    ASSERT_TRUE(approveCustomerReturn("XT1"));
    EXPECT_DOUBLE_EQ(num("select kh_lwje from jxc_khxx where kh_sn='100001'"), 20);

    // The sale is taken back while the later return stays. Stock is 10 + 1 = 11, the sold quantity
    // falls to -1, and the use count goes from 2 to 1. The customer's balance loses the sale's 100
    // - 30 = 70: 20 - 70 = -50.
    unapprove(unapproveSale, "XS1");
    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "11"}, {"kc_xssl", "-1"}});
    expectRow("select * from jxc_goods where g_sn='G001'", {{"g_kc", "11"}, {"g_xspl", "1"}, {"g_pjjj", "10"}});
    expectRow("select * from jxc_goodslist where gl_djh='XT1'", {{"gl_sqsl", "10"}, {"gl_kc", "11"}, {"gl_kczje", "110"}});
    EXPECT_DOUBLE_EQ(num("select kb_dj from jxc_khbj where g_sn='G001'"), 50);   // the quote stays
    EXPECT_DOUBLE_EQ(num("select kh_lwje from jxc_khxx where kh_sn='100001'"), -50);
    EXPECT_DOUBLE_EQ(num("select k_ljje from jxc_ysyfk where gl_djh='XT1'"), -50);
    EXPECT_EQ(scalar("select log_note from jxc_log order by id desc"), "取消审核商品销售单：XS1");

    sysParams.cs_kc = "1";
    // With the return gone too, stock, sold quantity, use count and balance are back at their
    // values before the sale.
    unapprove(unapproveCustomerReturn, "XT1");
    expectRow("select * from jxc_kcsp where g_sn='G001'", {{"kc_sl", "10"}, {"kc_xssl", "0"}});
    // the return's un-approval takes back the count its approval added
    expectRow("select * from jxc_goods where g_sn='G001'", {{"g_kc", "10"}, {"g_xspl", "0"}});
    EXPECT_DOUBLE_EQ(num("select kh_lwje from jxc_khxx where kh_sn='100001'"), 0);
    expectRow("select * from jxc_xsthd where gl_djh='XT1'", {{"th_status", "0"}, {"th_checker", ""}, {"th_chkrq", ""}});
    expectConsistent();
}

// A back-dated document re-chains every later row of the party, and its
// un-approval chains them back.
TEST_F(EngineAudit, BackDatedPostingRechainsThePartyBalance)
{
    // The open amounts are 100, 30 and 20. CJ3 has the earliest date but is approved last, and it
    // concerns another goods, so the chain must follow party and date, not goods or posting order.
    purchaseDoc("CJ", "CJ1", "2026-03-10", {{"G001", 1, 100}}, 100, 0);
    purchaseDoc("CJ", "CJ2", "2026-03-20", {{"G001", 1, 50}}, 50, 20);
    purchaseDoc("CJ", "CJ3", "2026-03-05", {{"G002", 1, 30}}, 30, 10);
    for (const char* d : {"CJ1", "CJ2"})
        ASSERT_TRUE(approvePurchaseReceipt(d));
    ASSERT_TRUE(approvePurchaseReceipt("CJ3"));
    struct B { const char* number; double balance; };
    for (const B& b : {B{"CJ3", 20}, B{"CJ1", 120}, B{"CJ2", 150}})
        EXPECT_DOUBLE_EQ(num(QStringLiteral("select k_ljje from jxc_ysyfk where gl_djh='%1'").arg(QLatin1String(b.number))),
                         b.balance) << b.number;
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 150);
    // The 19th falls between CJ1 and CJ2, so the balance includes CJ3 and CJ1: 20 + 100 = 120. It
    // is returned as text.
    EXPECT_EQ(getBalanceBefore("100001", "ghs", "0", "2026-03-19"), "120");
    unapprove(unapprovePurchaseReceipt, "CJ3");
    for (const B& b : {B{"CJ1", 100}, B{"CJ2", 130}})
        EXPECT_DOUBLE_EQ(num(QStringLiteral("select k_ljje from jxc_ysyfk where gl_djh='%1'").arg(QLatin1String(b.number))),
                         b.balance) << b.number;
    EXPECT_DOUBLE_EQ(num("select ghs_lwje from jxc_ghsxx where ghs_sn='100001'"), 130);
    expectConsistent();
}

// The ledger walk, row by row, on cases the postings reach: flags of every
// direction, quantities that round to zero, outgoing rows from nothing.
struct WalkMove {
    // The flag decides which way qty moves stock. "xs" and "ly" rows hold positive quantities that
    // lower it, their returns "xt" and "lt" negative ones that raise it; "ct", "st" and "bs" rows
    // are negative and lower it.
    const char* flag;
    double qty, amount, price;
    // Within a case, sqsl and sqje repeat the q and a of the row before, and start from 0.
    double sqsl, sqje, q, c, a;   // state before and after the row
};
struct WalkCase {
    // Also used as the test's name, so it must be unique in the suite and hold only letters and
    // digits.
    const char* name;
    double goodsAverage;   // g_pjjj before the first row
    QList<WalkMove> moves;
};
class LedgerAudit : public EngineFixture, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(LedgerAudit, RunningColumns)
{
    exec("update jxc_goods set g_pjjj=" + sqlnum::sql(GetParam().goodsAverage) + " where g_sn='G001'");
    // The stock row starts empty at cost 0, so a first outgoing row can get its average only from
    // the goods.
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G001','100001',0,0,0)");
    int day = 0;
    for (const WalkMove& m : GetParam().moves) {
        // One day per move keeps date order and insertion order the same; the zero padding makes
        // the dates sort correctly as text.
        ++day;
        accountDb().exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_dj) "
                                        "values ('%1','D','2026-03-%2','G001','100001',%3,%4,%5)")
                             .arg(QLatin1String(m.flag), QString::number(day).rightJustified(2, '0'), sqlnum::sql(m.qty),
                                  sqlnum::sql(m.amount), sqlnum::sql(m.price)));
        const qint64 id = accountDb().lastInsertId();
        // The walk runs after each insert, starting at the new row, so that row must pick up its
        // opening state from the rows walked before it.
        recalcStockFrom(QString::number(id), "0");
        expectRow(QStringLiteral("select * from jxc_goodslist where id=%1").arg(id),
                  {{"gl_sqsl", n(m.sqsl)}, {"gl_sqje", n(m.sqje)}, {"gl_kc", n(m.q)}, {"gl_pjjj", n(m.c)},
                   {"gl_kczje", n(m.a)}},
                  QStringLiteral("row %1 (%2)").arg(day).arg(QLatin1String(m.flag)));
    }
}

// A quantity of 0.004 rounds to 0, so the row price serves as average. "pd" re-averages, (50 + 30)
// / 7 = 11.43, while "by" and "bs" keep the average. "st" takes out its own amount: (20 - 8) / 1 =
// 12. A first "xs" is valued at the goods average, -2 * 7.5 = -15, but a first "ct" at its own,
// -20 / -2 = 10. An unknown flag passes the state through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Audit, LedgerAudit,
    ::testing::Values(
        WalkCase{"QuantityThatRoundsToZeroTakesTheRowPrice", 0,
                 {{"cj", 0.004, 0.04, 10, 0, 0, 0, 10, 0}}},
        WalkCase{"OpeningStocktakeOverflowAndLoss", 0,
                 {{"qc", 5, 50, 10, 0, 0, 5, 10, 50},
                  {"pd", 2, 30, 15, 5, 50, 7, 11.43, 80.01},
                  {"by", 1, 20, 20, 7, 80.01, 8, 11.43, 91.44},
                  {"bs", -1, -12, 12, 8, 91.44, 7, 11.43, 80.01}}},
        WalkCase{"RequisitionAndDepartmentReturnAreOutgoing", 0,
                 {{"sc", 4, 40, 10, 0, 0, 4, 10, 40},
                  {"ly", 3, 30, 10, 4, 40, 1, 10, 10},
                  {"lt", -1, -10, 10, 1, 10, 2, 10, 20},
                  {"st", -1, -8, 8, 2, 20, 1, 12, 12}}},
        WalkCase{"OutgoingFirstCarriesTheGoodsAverage", 7.5,
                 {{"xs", 2, 30, 15, 0, 0, -2, 7.5, -15},
                  {"xt", -1, -15, 15, -2, -15, -1, 7.5, -7.5}}},
        WalkCase{"ReturnFromNothingAveragesItsOwnAmount", 0,
                 {{"ct", -2, -20, 10, 0, 0, -2, 10, -20}}},
        WalkCase{"UnknownFlagMovesNothing", 3,
                 {{"cj", 2, 8, 4, 0, 0, 2, 4, 8},
                  {"zz", 5, 100, 20, 2, 8, 2, 4, 8}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
