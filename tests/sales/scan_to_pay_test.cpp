// Collecting a sale through the local payment gateway from the sales
// window: the F6 hand-over, the sale saved under the number the payment
// was recorded with, and that number held against closing, date changes
// and other workstations.
#include "core/payrecords.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/keyedcombo.h"
#include "reports/register_reports.h"
#include "reports/wxcx.h"
#include "sales/wxfk.h"
#include "payfixture.h"
#include "salesfixture.h"
#include "support/bookdump.h"
#include "support/clerkkeys.h"
#include "support/printedpages.h"
#include "support/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class ScanToPay : public PayFixture<SalesFixture> {
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        registerReportsForms();
        QFile::copy(qEnvironmentVariable("JXC_SOURCE_DIR") + "/report/wxcx.fr3", file("report/wxcx.fr3"));
        sysParams.cs_wxzf = "1";
    }
    void TearDown() override
    {
        ui->onModal = nullptr;
        PayFixture::TearDown();
    }
    // The payment window as the clerk uses it: the code scanned, "付款(F5)",
    // the reply awaited, then "退出(Esc)".
    void payThroughWindow(const QString& code, bool queryToo = false)
    {
        ui->onModal = [=](QWidget* m) {
            auto* pay = qobject_cast<TF_Wxfk*>(m);
            if (!pay)
                return 1;
            EXPECT_TRUE(pay->tddh->isReadOnly());
            pay->tsqm->setText(code);
            for (auto act : {&TF_Wxfk::btnFkClick, &TF_Wxfk::btnFkcxClick}) {
                if (act == &TF_Wxfk::btnFkcxClick && !queryToo)
                    break;
                QSignalSpy spy(pay, &TF_Wxfk::replied);
                (pay->*act)();
                if (pay->busy()) {
                    EXPECT_TRUE(spy.wait(15000));
                }
            }
            clerk::shot(pay, "wxfk_" + code);
            pay->btnCancelClick();
            return 1;
        };
    }
    // A sale of one G001 at 15 (barcode 6901) in the sales window.
    TF_Spxs* saleOfOne()
    {
        TF_Spxs* w = openSalesWindow();
        w->entry->tSptm->setText("6901");
        w->tSptmKeyDown();
        w->entry->tsfje->setValue(15);
        return w;
    }
    static void pressF6(TF_Spxs* w) { QTest::keyClick(w, Qt::Key_F6); }
    static QString paidNumber() { return getScalar("select gl_djh from jxc_wxfk order by id desc"); }
    static QString savedNumberOf(const QString& op)
    {
        return getScalar("select gl_djh from jxc_lsxsd where a_name='" + op + "'");
    }
    void save(TF_Spxs* w)
    {
        ui->answers.enqueue(Ui::Yes);
        w->btnOKClick();
    }
};

TEST_F(ScanToPay, OfferedOnlyWhenTheMerchantIsSet)
{
    const struct {
        const char *on, *mch, *key;
        bool shown;
    } cases[] = {{"1", "7551000001", "k", true},
                 {"0", "7551000001", "k", false},
                 {"1", "", "k", false},
                 {"1", "7551000001", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.on) + "/" + c.mch + "/" + c.key);
        sysParams.cs_wxzf = c.on;
        sysParams.cs_mchid = c.mch;
        sysParams.cs_key = c.key;
        TF_Spxs* w = openSalesWindow();
        EXPECT_EQ(!w->extraButton("btnWxsk")->isHidden(), c.shown);
        ui->modalShown.clear();
        w->entry->tSptm->setText("6901");
        w->tSptmKeyDown();
        pressF6(w);
        EXPECT_EQ(ui->modalShown.contains("TF_Wxfk"), c.shown);
        ui->answers.enqueue(Ui::No);
        static_cast<QDialog*>(w)->reject();
    }
    // nothing to collect for
    sysParams.cs_key = kKey;
    TF_Spxs* w = openSalesWindow();
    pressF6(w);
    EXPECT_EQ(ui->lastText(), "单据中没有业务发生，不能收款！");
    EXPECT_FALSE(ui->modalShown.contains("TF_Wxfk"));
}

TEST_F(ScanToPay, PaidSaleIsSavedUnderThePaymentsNumber)
{
    TF_Spxs* w = saleOfOne();
    const QString number = w->entry->jsn->text();
    w->entry->tsfje->setValue(14.29);
    payThroughWindow("ok");
    pressF6(w);
    EXPECT_TRUE(ui->saw("支付成功，收款14.29元"));
    EXPECT_EQ(paidNumber(), number);
    EXPECT_EQ(num("select total_fee from jxc_wxfk"), 1429);
    EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 14.29);
    EXPECT_TRUE(w->paidDraft());
    salesShot(w, "spxs_paid");

    // the goods stay as they were paid for, and the received amount with them
    ui->clear();
    w->entry->tSptm->setText("6902");
    w->tSptmKeyDown();
    w->btnDelClick();
    EXPECT_EQ(ui->messages.size(), 2);
    EXPECT_TRUE(ui->lastText().startsWith("本单已经按单号" + number + "收款，不能再改动商品！"));
    EXPECT_EQ(num("select count(*) from jxc_lsxssp"), 1);
    w->updateBottomJe();
    EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 14.29);

    save(w);
    EXPECT_EQ(savedNumberOf(curAdminName), number);
    EXPECT_DOUBLE_EQ(num("select ls_sfje from jxc_lsxsd"), 14.29);
    // the next sale is a new one, free to change
    EXPECT_NE(w->entry->jsn->text(), number);
    EXPECT_FALSE(w->paidDraft());

    // a later date change of the pending sale keeps the paid number
    const qint64 id = getScalar("select id from jxc_lsxsd").toLongLong();
    docs::HeadChange change;
    change.date = "2026-03-10";
    change.party = change.warehouse = "100001";
    change.handler = getScalar("select u_sn from jxc_lsxsd");
    const docs::ChangeOutcome c = docs::changePending(dockinds::byKey("XS"), docs::Doc::pending(id, number), change,
                                                     [](const QString&) { return true; });
    ASSERT_TRUE(c.ok()) << c.refusal.toStdString();
    EXPECT_EQ(getScalar("select gl_djh from jxc_lsxsd"), number);
    EXPECT_EQ(getScalar("select ls_xsrq from jxc_lsxsd"), "2026-03-10");
}

// Only the gateway's refusal frees the sale; a reply not believed leaves
// the payment to the query, and the sale's goods wait for it.
TEST_F(ScanToPay, OnlyARefusalLeavesTheSaleFree)
{
    const struct {
        const char* code;
        bool held;
    } cases[] = {{"refuse", false}, {"forged", true}, {"bad", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ui->clear();
        TF_Spxs* w = saleOfOne();
        payThroughWindow(c.code);
        pressF6(w);
        EXPECT_FALSE(ui->texts().join('|').contains("支付成功"));
        EXPECT_EQ(num("select count(*) from jxc_wxfk where err_msg='需要查询'"), c.held ? 1 : 0);
        // a refusal is kept as a closed record: nothing taken
        EXPECT_EQ(num("select count(*) from jxc_wxfk"), 1);
        EXPECT_EQ(num("select total(total_fee) from jxc_wxfk where coalesce(err_msg,'')<>'需要查询'"), 0);
        EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
        EXPECT_EQ(w->paidDraft(), c.held);
        // leaving without saving drops the lines of a sale nothing may have been taken for
        ui->answers.enqueue(Ui::No);
        static_cast<QDialog*>(w)->reject();
        EXPECT_EQ(num("select count(*) from jxc_lsxssp"), c.held ? 1 : 0);
        exec("delete from jxc_wxfk");
        exec("delete from jxc_lsxssp");
    }
}

// What is paid for the sale counts, whichever way it was paid: F6 offers
// only what is still owed and refuses when nothing is, and the payment
// window refuses another payment of the sale, after a success, after a
// query's success and after a stall alike, sending nothing. Each refused
// step leaves the book as it was.
TEST_F(ScanToPay, ASaleIsNeverPaidTwice)
{
    const QString full = "本单已收款15.00元，应收金额已经收齐，不能再次收款！";
    const struct {
        const char* how;
        double typed;          // 实收 typed before F6
        const char* code;      // the first payment
        bool query;            // then 付款查询(F6)
        QString againHere;     // 付款(F5) again in the same window
        const char* offered;   // F6 again opens the window offering this (then paid "ok"); nullptr: refused
        QString againF6;       // what F6 says then (refused, or after the rest was paid)
    } cases[] = {
        {"paid in full", 15, "ok", false, full, nullptr, full},
        {"part paid", 10, "ok", false, "本单已收款10.00元，还可收款5.00元，付款金额不能超过5.00元！", "5.00", full},
        {"settled by the query", 15, "query", true, full, nullptr, full},
        // 付款(F5) is disabled: only the query can follow
        {"stalled past the time-out", 15, "silent", false, QString(), nullptr, QString()},
    };
    auto dump = [] { return bookdump::tables({"jxc_wxfk", "jxc_lsxssp", "jxc_lsxsd"}); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ui->clear();
        TF_Wxfk::transport.readTimeoutMs = QString(c.code) == "silent" ? 300 : 5000;
        TF_Spxs* w = saleOfOne();
        const QString number = w->entry->jsn->text();
        w->entry->tsfje->setValue(c.typed);
        int sent = 0;
        ui->onModal = [&](QWidget* m) {
            auto* pay = qobject_cast<TF_Wxfk*>(m);
            if (!pay)
                return 1;
            auto press = [&](void (TF_Wxfk::*act)()) {
                QSignalSpy spy(pay, &TF_Wxfk::replied);
                (pay->*act)();
                if (pay->busy()) {
                    EXPECT_TRUE(spy.wait(15000));
                }
            };
            pay->tsqm->setText(c.code);
            press(&TF_Wxfk::btnFkClick);
            if (c.query)
                press(&TF_Wxfk::btnFkcxClick);
            // the customer shows another code: nothing may go out for this sale
            sent = gateway->requests();
            const QString before = dump();
            pay->tsqm->setText("ok");
            ui->clear();
            press(&TF_Wxfk::btnFkClick);
            EXPECT_EQ(ui->lastText(), c.againHere);
            EXPECT_EQ(gateway->requests(), sent);
            EXPECT_EQ(dump(), before);
            pay->btnCancelClick();
            return 1;
        };
        pressF6(w);
        const double paid = num("select sum(total_fee) from jxc_wxfk where err_msg<>'需要查询' or err_msg is null") / 100;
        EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), paid > 0 ? paid : c.typed);

        if (c.offered) {
            // F6 again: the window offers the rest, and takes it
            ui->onModal = [&](QWidget* m) {
                auto* pay = qobject_cast<TF_Wxfk*>(m);
                if (!pay)
                    return 1;
                EXPECT_EQ(pay->tzje->text(), c.offered);
                pay->tsqm->setText("ok");
                QSignalSpy spy(pay, &TF_Wxfk::replied);
                pay->btnFkClick();
                EXPECT_TRUE(spy.wait(15000));
                pay->btnCancelClick();
                return 1;
            };
            pressF6(w);
            EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
            sent = gateway->requests();
        }
        if (c.againF6.isEmpty()) {
            // a payment still waiting: F6 opens the window at the query
            ui->onModal = [&](QWidget* m) {
                auto* pay = qobject_cast<TF_Wxfk*>(m);
                if (!pay)
                    return 1;
                EXPECT_FALSE(pay->btnFkcx->isHidden());
                EXPECT_FALSE(pay->btnFk->isEnabled());
                clerk::shot(pay, "wxfk_query_first");
                pay->tsqm->setText("ok");
                pay->btnFkClick();
                EXPECT_FALSE(pay->busy());
                EXPECT_TRUE(ui->messages.isEmpty());
                pay->btnCancelClick();
                return 1;
            };
        } else {
            ui->onModal = [](QWidget* m) {
                ADD_FAILURE() << "no payment window for a sale paid in full: " << m->metaObject()->className();
                return 1;
            };
        }
        const QString before = dump();
        ui->clear();
        pressF6(w);
        if (!c.againF6.isEmpty()) {
            EXPECT_EQ(ui->texts(), QStringList{c.againF6});
        }
        EXPECT_EQ(gateway->requests(), sent);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(num("select count(*) from jxc_wxfk where gl_djh<>'" + number + "'"), 0);

        ui->onModal = nullptr;
        exec("delete from jxc_wxfk");
        exec("delete from jxc_lsxssp");
    }
}

// A paid sale left unsaved comes back under the head it was paid under:
// customer, settlement, handler, warehouse, note and date, so what stays
// owed is the customer's. When this window never showed that head (another
// run of the program) no customer is put in its place.
TEST_F(ScanToPay, APaidSaleComesBackUnderItsHead)
{
    exec("insert into jxc_khxx (kh_sn,kh_name,kh_forbid) values ('100002','华联',0)");
    exec("insert into jxc_user (u_sn,u_name,u_jy,u_cg,u_xs) values ('100002','李四',0,-1,-1)");
    exec("insert into jxc_ckxx (ck_sn,ck_name) values ('100002','二号仓')");
    stockUp({{"G001", 10, 10}}, "100002");
    const struct {
        const char* how;
        bool closed;        // Esc → 否 ("商品已保留") before it comes back
        bool otherRun;      // a window of another run of the program
    } cases[] = {
        {"closed without saving, opened again", true, false},
        {"shown again while on the screen", false, false},
        {"opened in another run of the program", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ui->clear();
        TF_Spxs* w = openSalesWindow();
        w->entry->partyBox->setText("华联");
        curKhSn = "100002";
        w->entry->comJsfs->setCurrentIndex(1);
        keyedcombo::selectKey(w->entry->comUser, "100002");
        keyedcombo::selectKey(w->entry->comCk, "100002");
        w->entry->tnote->setText("午后来取");
        w->entry->tSptm->setText("6901");
        w->tSptmKeyDown();
        w->entry->tsfje->setValue(10);
        const QString number = w->entry->jsn->text();
        payThroughWindow("ok");
        pressF6(w);
        ASSERT_EQ(paidNumber(), number);

        if (c.closed) {
            ui->answers.enqueue(Ui::No);
            static_cast<QDialog*>(w)->reject();
            ASSERT_TRUE(ui->lastText().contains("商品已保留"));
            if (c.otherRun)
                Forms::clear();
            w = openSalesWindow();
        } else {
            w->FormActivate();
        }
        ASSERT_EQ(w->entry->jsn->text(), number);
        EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 10);
        if (c.otherRun) {
            EXPECT_EQ(w->entry->partyBox->text(), "");
            EXPECT_EQ(curKhSn, "");
            // saved only once a customer is named, with nothing asked before
            const QString before = bookdump::whole();
            ui->clear();
            w->btnOKClick();
            EXPECT_EQ(ui->texts(), QStringList{"请选择客户！"});
            EXPECT_EQ(bookdump::whole(), before);
            w->entry->partyBox->setText("华联");
            curKhSn = "100002";
            w->entry->comJsfs->setCurrentIndex(1);
            keyedcombo::selectKey(w->entry->comUser, "100002");
        } else {
            salesShot(w, "spxs_paid_head_back");
            EXPECT_EQ(w->entry->partyBox->text(), "华联");
            EXPECT_EQ(curKhSn, "100002");
            EXPECT_EQ(w->entry->comJsfs->currentIndex(), 1);
            EXPECT_EQ(w->handlerKey(), "100002");
            EXPECT_EQ(w->warehouseKey(), "100002");
            EXPECT_EQ(w->entry->tnote->text(), "午后来取");
        }
        save(w);
        const db::Result head = accountDb().query("select kh_sn,ls_jsfs,u_sn,ls_yfje,ls_sfje from jxc_lsxsd where gl_djh='" +
                                                  number + "'");
        ASSERT_EQ(head.rows.size(), 1);
        EXPECT_EQ(head.rows[0][0].toString(), "100002");
        EXPECT_EQ(head.rows[0][1].toInt(), 1);
        EXPECT_EQ(head.rows[0][2].toString(), "100002");
        EXPECT_DOUBLE_EQ(head.rows[0][3].toDouble(), 15);
        EXPECT_DOUBLE_EQ(head.rows[0][4].toDouble(), 10);
        if (!c.otherRun) {
            EXPECT_EQ(getScalar("select ck_sn from jxc_lsxsd where gl_djh='" + number + "'"), "100002");
        }
        // approved: the 5.00 not paid is 华联's
        const docs::Outcome a = docs::approve(dockinds::byKey("XS"), docs::Doc{number, 0}, {}, [](const QString&) { return true; });
        ASSERT_TRUE(a.ok()) << a.refusal.toStdString();
        EXPECT_DOUBLE_EQ(getCurrentBalance("100002", "kh").toDouble(), 5 * (&c - cases + 1));
        EXPECT_DOUBLE_EQ(customerBalance(), 0);
    }
}

TEST_F(ScanToPay, PaymentLeftForAQueryHoldsTheNumberAndIsSettledByIt)
{
    TF_Spxs* w = saleOfOne();
    const QString number = w->entry->jsn->text();
    payThroughWindow("query", true);
    pressF6(w);
    EXPECT_TRUE(ui->saw("需要用户输入支付密码"));
    EXPECT_EQ(ui->lastText(), "支付成功，收款15.00元");
    EXPECT_EQ(paidNumber(), number);
    EXPECT_TRUE(w->paidDraft());
    EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
    save(w);
    EXPECT_EQ(savedNumberOf(curAdminName), number);
}

TEST_F(ScanToPay, LeavingAPaidSaleUnsavedKeepsItForTheNextOpening)
{
    TF_Spxs* w = saleOfOne();
    const QString number = w->entry->jsn->text();
    w->entry->tsfje->setValue(12);
    payThroughWindow("ok");
    pressF6(w);
    ASSERT_EQ(paidNumber(), number);

    // another day in the picker: the number stays with the paid goods
    w->entry->dateCg->setDate(QDate(2026, 3, 10));
    w->dateCgExit();
    EXPECT_EQ(w->entry->jsn->text(), number);

    // closed without saving: the goods are not dropped
    ui->answers.enqueue(Ui::No);
    static_cast<QDialog*>(w)->reject();
    EXPECT_TRUE(ui->lastText().startsWith("本单已经按单号" + number + "收款，商品已保留"));
    EXPECT_EQ(num("select count(*) from jxc_lsxssp where gl_djh='" + number + "'"), 1);

    // the next opening comes back to it, with the amount paid
    w = openSalesWindow();
    EXPECT_EQ(w->entry->jsn->text(), number);
    EXPECT_TRUE(w->paidDraft());
    EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 12);
    save(w);
    EXPECT_EQ(savedNumberOf(curAdminName), number);
    // and then the window starts afresh
    w = openSalesWindow();
    EXPECT_NE(w->entry->jsn->text(), number);
}

TEST_F(ScanToPay, AnotherWorkstationCannotTakeThePaidNumber)
{
    const DocKindDef& k = dockinds::byKey("XS");
    auto draftOfB = [&](const QString& n) {
        exec("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,ls_cbj,ls_zcb,t_zp,a_name) values ('" + n +
             "','G002',30,1,30,1,30,20,20,'','B')");
    };
    auto saveB = [&](Workstation& b, const QString& n) {
        return b.run([&] {
            docs::Head h;
            h.party = h.handler = h.warehouse = "100001";
            h.date = "2026-03-15";
            h.settlement = 1;
            h.extra = {{"ls_th", 0}};
            return docs::savePending(k, n, h);
        });
    };
    Workstation b("B");

    // B drafted under the number first: A is moved off it before paying
    TF_Spxs* w = openSalesWindow();
    const QString drawn = w->entry->jsn->text();
    draftOfB(drawn);
    w->entry->tSptm->setText("6901");
    w->tSptmKeyDown();
    ASSERT_NE(w->entry->jsn->text(), drawn);   // the barcode line went to A's own number
    const QString mine = w->entry->jsn->text();
    draftOfB(mine);                     // and B draws that one too, before A pays
    w->entry->tsfje->setValue(15);
    payThroughWindow("ok");
    pressF6(w);
    const QString paid = paidNumber();
    EXPECT_EQ(paid, w->entry->jsn->text());
    EXPECT_NE(paid, mine);

    // B's lines land on the paid number too: A's save keeps it, B's is renumbered
    draftOfB(paid);
    save(w);
    EXPECT_EQ(savedNumberOf(curAdminName), paid);
    EXPECT_EQ(getScalar("select kh_sn from jxc_lsxsd where gl_djh='" + paid + "'"), "100001");
    EXPECT_DOUBLE_EQ(num("select sum(ls_zje) from jxc_lsxssp where gl_djh='" + paid + "' and a_name='" + curAdminName + "'"),
                     15);
    const docs::Outcome o = saveB(b, paid);
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    EXPECT_NE(o.number, paid);
}

TEST_F(ScanToPay, APaidNumberTakenByAnotherHeadIsNotSavedUnderANewOne)
{
    TF_Spxs* w = saleOfOne();
    payThroughWindow("ok");
    pressF6(w);
    const QString paid = paidNumber();
    ASSERT_EQ(paid, w->entry->jsn->text());
    // a head of another workstation under the number (an older program's save)
    exec("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,a_name,ls_status,ls_jsfs) values ('" + paid +
         "','100001','100001','2026-03-15',30,30,'100001','B',0,1)");
    ui->clear();
    save(w);
    EXPECT_TRUE(ui->lastText().startsWith("本单已按单号" + paid + "收款，而该单号已被其他单据占用"));
    EXPECT_EQ(num("select count(*) from jxc_lsxsd"), 1);
    EXPECT_EQ(num("select count(*) from jxc_lsxssp where a_name='" + curAdminName + "' and gl_djh='" + paid + "'"), 1);
}

TEST_F(ScanToPay, PaidSaleListsInTheRecordWindow)
{
    TF_Spxs* w = saleOfOne();
    w->entry->tsfje->setValue(14.29);
    payThroughWindow("ok");
    pressF6(w);
    save(w);
    const QString number = savedNumberOf(curAdminName);
    ASSERT_FALSE(number.isEmpty());
    ui->onModal = nullptr;

    // records of other days, operators and wallets beside it
    for (const char* row : {"('XS260301A','pay.alipay.micropay','张三','2026-03-01 08:00:00',500)",
                            "('XS260315Z','','李四','2026-03-15 23:59:59',100)",
                            "('XS260228B','pay.weixin.native','admin','2026-02-28 10:00:00',200)"})
        exec(QStringLiteral("insert into jxc_wxfk (gl_djh,trade_type,a_name,wx_time,total_fee) values ") +
             QString::fromUtf8(row));

    auto* q = Forms::get<TF_Wxcx>();
    q->panel->tKey->setText("XS");
    Forms::showModal(q);   // the main window's way: activation, then the window
    db::Dataset& list = *q->panel->result();
    auto numbers = [&] {
        QStringList out;
        for (list.first(); !list.eof(); list.next())
            out << list.fieldByName("gl_djh").asString();
        return out;
    };
    // this month, every type, newest first; the text is kept from before
    EXPECT_EQ(q->panel->tdate1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(numbers(), (QStringList{"XS260315Z", "XS260301A", number}));
    list.locate("gl_djh", number);
    EXPECT_DOUBLE_EQ(list.fieldByName("xsje").asFloat(), 14.29);
    EXPECT_EQ(list.fieldByName("trade_type").asString(), "pay.weixin.micropay");
    q->resize(1200, 420);
    clerk::shot(q, "wxcx_records");

    const struct {
        const char* key;
        int type;
        const char* period;
        QStringList listed;
    } cases[] = {
        {"", 1, nullptr, {"XS260315Z", number}},
        {"", 2, nullptr, {"XS260301A"}},
        {"张三", 0, nullptr, {"XS260301A"}},
        {"260315Z", 0, nullptr, {"XS260315Z"}},
        {"", 0, "上月(&Z)", {"XS260228B"}},
        {"admin", 0, "所有时间(&A)", {number, "XS260228B"}},
    };
    clerk::showActive(q);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + std::to_string(c.type));
        q->FormActivate();
        q->panel->tKey->setText(QString::fromUtf8(c.key));
        q->comZffs->setCurrentIndex(c.type);
        if (c.period)
            q->panel->setPeriod(QString::fromUtf8(c.period));
        else {
            q->panel->tKey->setFocus();
            clerk::press(Qt::Key_F2);
        }
        QStringList listed = numbers();
        std::sort(listed.begin(), listed.end());
        QStringList expected = c.listed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
    }

    // printed: every record of the query with the amounts in yuan and their total
    q->panel->tKey->clear();
    q->FormActivate();
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    q->btn_PrinClick();
    ASSERT_EQ(previews.size(), 1);
    const QStringList page = previews[0].page(0);
    for (const QString& t : {QStringLiteral("微信支付宝付款信息表"), number, QStringLiteral("14.29"),
                             QStringLiteral("金额合计："), QStringLiteral("20.29")})
        EXPECT_TRUE(page.contains(t)) << t.toStdString() << " not in " << page.join('|').toStdString();
    ui->onModal = nullptr;

    // exported as a workbook
    ui->fileNames.enqueue(file("records.xlsx"));
    q->btn_Export0Click();
    EXPECT_TRUE(QFile::exists(file("records.xlsx")));

    // a paid record stays for good: refused at once, without the question
    list.locate("gl_djh", "XS260315Z");
    ui->clear();
    q->btn_DeleClick();
    EXPECT_EQ(ui->texts(), QStringList{"该笔收款（单据XS260315Z）已收款1.00元，顾客的付款记录不能删除！"});
    EXPECT_EQ(num("select count(*) from jxc_wxfk"), 4);
    // a request the gateway closed took nothing: deleted after the
    // question, through core; No keeps it
    exec("update jxc_wxfk set total_fee=0,err_msg='余额不足' where gl_djh='XS260315Z'");
    q->btnSearch1Click();
    list.locate("gl_djh", "XS260315Z");
    ui->answers.enqueue(Ui::No);
    q->btn_DeleClick();
    EXPECT_EQ(num("select count(*) from jxc_wxfk"), 4);
    list.locate("gl_djh", "XS260315Z");
    ui->answers.enqueue(Ui::Yes);
    q->btn_DeleClick();
    EXPECT_TRUE(ui->saw("您确定要删除该信息吗！"));
    EXPECT_EQ(num("select count(*) from jxc_wxfk where gl_djh='XS260315Z'"), 0);
    EXPECT_EQ(numbers(), (QStringList{"XS260301A", number}));

    // an empty list: delete and print do nothing; export says there is
    // nothing to export
    q->panel->tKey->setText("nothing");
    q->btnSearch1Click();
    ui->clear();
    q->btn_DeleClick();
    q->btn_PrinClick();
    EXPECT_TRUE(ui->messages.isEmpty());
    q->btn_Export0Click();
    EXPECT_EQ(ui->texts(), QStringList{"没有可导出的数据！"});
    EXPECT_EQ(num("select count(*) from jxc_wxfk"), 3);
}

// 交易额 is money taken: a payment waiting for its query counts in neither
// the list, the footer nor the printed total.
TEST_F(ScanToPay, TheRecordsAddUpOnlyMoneyTaken)
{
    for (const char* row : {"('XS260315A','2026-03-15 08:00:00',1429,'')", "('XS260315B','2026-03-15 09:00:00',500,'需要查询')",
                            "('XS260315C','2026-03-15 10:00:00',0,'余额不足')"})
        exec(QStringLiteral("insert into jxc_wxfk (gl_djh,wx_time,total_fee,err_msg) values ") + QString::fromUtf8(row));
    auto* q = Forms::get<TF_Wxcx>();
    q->panel->tKey->clear();
    Forms::showModal(q);
    db::Dataset& list = *q->panel->result();
    ASSERT_TRUE(list.locate("gl_djh", "XS260315B"));
    EXPECT_DOUBLE_EQ(list.fieldByName("xsje").asFloat(), 0);
    DataGrid* g = q->panel->grid();
    EXPECT_TRUE(clerk::waitUntil([&] { return g->footerText("xsje").contains("14.29"); }))
        << g->footerText("xsje").toStdString();
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    q->btn_PrinClick();
    ui->onModal = nullptr;
    ASSERT_EQ(previews.size(), 1);
    const QStringList page = previews[0].page(0);
    const qsizetype total = page.indexOf(QStringLiteral("金额合计："));
    ASSERT_GE(total, 0) << page.join('|').toStdString();
    EXPECT_TRUE(page.mid(total).contains(QStringLiteral("14.29"))) << page.join('|').toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("19.29"))) << page.join('|').toStdString();
}

}  // namespace
