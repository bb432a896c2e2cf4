// The life of a scan-to-pay payment against a gateway that keeps its own
// ledger of what it took and takes an order number once: paid at once,
// stalled past the time-out, a wait given up, refused, paid in parts, paid
// for the wrong amount, seen from a second workstation, its record deleted,
// the sale saved and approved meanwhile, the window closed and opened
// again, the paid sale deleted, its lines changed, un-approved, saved
// after another workstation's query, approved while a payment waits.
// Each is driven by the clerk's keys; after each, every waiting
// payment can still be queried from 微信支付宝查询, and once it is, what
// the gateway holds for the sale is what the book's paid records hold and
// what the saved sale received.
#include "core/payrecords.h"
#include "coreui/formats.h"
#include "coreui/unapprove.h"
#include "platform/ui/datagrid.h"
#include "reports/register_reports.h"
#include "reports/wxcx.h"
#include "sales/wxfk.h"
#include "shell/backup.h"
#include "payfixture.h"
#include "salesfixture.h"
#include "support/bookdump.h"
#include "support/clerkkeys.h"
#include "support/workstation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class PaymentLives : public PayFixture<SalesFixture> {
protected:
    // a gateway that takes an order number once, as gateways do
    static void SetUpTestSuite() { gateway = new PayGateway(kKey, 3.0, true); }
    void SetUp() override
    {
        PayFixture::SetUp();
        registerReportsForms();
        sysParams.cs_wxzf = "1";
        stockUp({{"G001", 100, 10}, {"G002", 10, 20}});   // enough for every life
    }
    void TearDown() override
    {
        ui->onModal = nullptr;
        PayFixture::TearDown();
    }

    // A key on the payment window, waiting for the request it sends.
    static void key(TF_Wxfk* pay, Qt::Key k)
    {
        QSignalSpy spy(pay, &TF_Wxfk::replied);
        QTest::keyClick(pay, k);
        if (pay->busy()) {
            EXPECT_TRUE(spy.wait(15000));
        }
    }
    static void pay(TF_Wxfk* p, const QString& code)
    {
        p->tsqm->setText(code);
        key(p, Qt::Key_F5);
    }
    // F6 on the sales window, the payment window worked by steps, then Esc.
    void f6(TF_Spxs* w, const std::function<void(TF_Wxfk*)>& steps)
    {
        bool shown = false;
        ui->onModal = [&](QWidget* m) {
            auto* p = qobject_cast<TF_Wxfk*>(m);
            if (!p)
                return 1;
            shown = true;
            steps(p);
            QTest::keyClick(p, Qt::Key_Escape);
            return 1;
        };
        QTest::keyClick(w, Qt::Key_F6);
        ui->onModal = nullptr;
        EXPECT_TRUE(shown);
    }
    // 10.00 of the sale paid, then the rest taken with its reply lost: that
    // payment waits for its query.
    void paidInPartTheRestWaiting(TF_Spxs* w)
    {
        w->entry->tsfje->setValue(10);
        f6(w, [&](TF_Wxfk* p) { pay(p, "ok"); });
        TF_Wxfk::transport.readTimeoutMs = 300;
        f6(w, [&](TF_Wxfk* p) { pay(p, "takesilent"); });
        TF_Wxfk::transport.readTimeoutMs = 5000;
    }
    TF_Spxs* saleOfOne()
    {
        TF_Spxs* w = openSalesWindow();
        w->entry->tSptm->setText("6901");
        w->tSptmKeyDown();
        return w;
    }
    // The record query, over all time, at the sale's records.
    TF_Wxcx* records(const QString& number)
    {
        auto* q = Forms::get<TF_Wxcx>();
        q->panel->tKey->setText(number);
        Forms::showModal(q);
        q->panel->setPeriod(QStringLiteral("所有时间(&A)"));
        return q;
    }
    // Every waiting payment of the sale queried from 微信支付宝查询 with
    // the payment window's own F6; answers how many were.
    int queryFromTheRecords(const QString& number)
    {
        int queried = 0;
        QList<qint64> ids;
        for (const auto& r : accountDb().query("select id from jxc_wxfk where err_msg='需要查询' and gl_djh=:n",
                                               db::Params::of({{"n", number}}))
                                 .rows)
            ids << r[0].toLongLong();
        TF_Wxcx* q = records(number);
        db::Dataset& list = *q->panel->result();
        for (qint64 id : ids) {
            if (!list.locate("id", id)) {
                ADD_FAILURE() << "waiting record " << id << " not listed";
                continue;
            }
            ui->onModal = [&](QWidget* m) {
                auto* p = qobject_cast<TF_Wxfk*>(m);
                if (!p)
                    return 1;
                EXPECT_FALSE(p->btnFkcx->isHidden());
                EXPECT_TRUE(p->btnFk->isHidden());   // it collects nothing
                key(p, Qt::Key_F6);
                QTest::keyClick(p, Qt::Key_Escape);
                ++queried;
                return 1;
            };
            q->btn_FkcxClick();
            ui->onModal = nullptr;
        }
        return queried;
    }
    static qint64 bookPaidFen(const QString& number)
    {
        return qint64(num("select total(total_fee) from jxc_wxfk where gl_djh='" + number +
                          "' and coalesce(err_msg,'')<>'需要查询'"));
    }
    static qint64 gatewayFen(const QString& number)
    {
        qint64 sum = 0;
        const QMap<QString, qint64> l = gateway->ledger();
        for (auto it = l.cbegin(); it != l.cend(); ++it)
            if (it.key().startsWith(number + "-") || it.key() == number)
                sum += it.value();
        return sum;
    }
    static int waiting(const QString& number)
    {
        return int(num("select count(*) from jxc_wxfk where err_msg='需要查询' and gl_djh='" + number + "'"));
    }
    // F5 on the sales window, answered Yes.
    void save(TF_Spxs* w)
    {
        ui->answers.enqueue(Ui::Yes);
        QTest::keyClick(w, Qt::Key_F5);
        ui->answers.clear();
    }
    static QString dump() { return bookdump::tables({"jxc_wxfk", "jxc_lsxssp", "jxc_lsxsd"}); }
    static bool saved(const QString& number)
    {
        return num("select count(*) from jxc_lsxsd where gl_djh='" + number + "'") > 0;
    }
    static qint64 headId(const QString& number)
    {
        return getScalar("select id from jxc_lsxsd where gl_djh='" + number + "'").toLongLong();
    }
    // The sales window on screen at its pending page, the sale's head chosen
    // (and its line of the goods, when named).
    static void pendingAt(TF_Spxs* w, const QString& number, const QString& goods = {})
    {
        clerk::showDocWindow(w);
        w->cxPage->setCurrentIndex(1);
        ASSERT_TRUE(F_DataModule->Q_Shdj.locate("id", headId(number)));
        w->setShspList();
        if (!goods.isEmpty()) {
            ASSERT_TRUE(F_DataModule->Q_Shsp.locate("g_sn", goods));
        }
    }
    // A key on the sales window at its barcode box: one more of the goods.
    static void scan(TF_Spxs* w, const QString& barcode)
    {
        w->entry->tSptm->setText(barcode);
        w->tSptmKeyDown();
    }
    static docs::Outcome approveCore(const QString& number)
    {
        return docs::approve(dockinds::byKey("XS"), docs::Doc::pending(headId(number), number), {},
                             [](const QString&) { return true; });
    }
};

TEST_F(PaymentLives, EveryPaymentIsSettledOnceAndBookedAsTaken)
{
    using Step = std::function<void(TF_Spxs*&, const QString&)>;
    const QString stalled = "单据%1有一笔15.00元的微信支付宝收款尚未确认，不能保存！";
    struct Life {
        const char* name;
        Step life;
        qint64 paid;   // what the sale is paid, in fen, once every query is made
    };
    const Life lives[] = {
        {"paid at once", [&](TF_Spxs*& w, const QString&) { f6(w, [&](TF_Wxfk* p) { pay(p, "ok"); }); }, 1500},
        {"refused", [&](TF_Spxs*& w, const QString&) { f6(w, [&](TF_Wxfk* p) { pay(p, "refuse"); }); }, 0},
        {"the money taken, the reply stalled past the time-out; saving is refused",
         [&](TF_Spxs*& w, const QString& n) {
             TF_Wxfk::transport.readTimeoutMs = 300;
             f6(w, [&](TF_Wxfk* p) {
                 pay(p, "takesilent");
                 EXPECT_FALSE(p->btnFkcx->isHidden());
                 EXPECT_FALSE(p->btnFk->isEnabled());   // only the query can follow
             });
             const QString before = dump();
             ui->clear();
             save(w);
             EXPECT_TRUE(ui->lastText().startsWith(stalled.arg(n))) << ui->lastText().toStdString();
             EXPECT_EQ(dump(), before);
         },
         1500},
        {"the wait given up, the window closed without saving and opened again",
         [&](TF_Spxs*& w, const QString& n) {
             TF_Wxfk::transport.readTimeoutMs = 20000;
             f6(w, [&](TF_Wxfk* p) {
                 p->tsqm->setText("takesilent");
                 QTest::keyClick(p, Qt::Key_F5);
                 ASSERT_TRUE(p->busy());
                 // the gateway has taken the money, and keeps silent
                 QTRY_VERIFY_WITH_TIMEOUT(gatewayFen(n) == 1500, 10000);
                 p->btnStop->click();   // 放弃等待
                 EXPECT_FALSE(p->busy());
             });
             ui->answers.enqueue(Ui::No);
             static_cast<QDialog*>(w)->reject();
             // what is known: the money waits for its query, not "collected"
             EXPECT_TRUE(ui->lastText().startsWith("本单有一笔15.00元的收款尚未确认")) << ui->lastText().toStdString();
             w = openSalesWindow();
             ASSERT_EQ(w->entry->jsn->text(), n);
             ui->clear();
             save(w);
             EXPECT_TRUE(ui->lastText().startsWith(stalled.arg(n)));
             // F6 opens the payment window at the query, which settles it here
             f6(w, [&](TF_Wxfk* p) {
                 EXPECT_FALSE(p->btnFk->isEnabled());
                 key(p, Qt::Key_F6);
                 EXPECT_EQ(ui->lastText(), "支付成功，收款15.00元");
             });
             EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
         },
         1500},
        {"paid in parts, the second left to its query",
         [&](TF_Spxs*& w, const QString& n) {
             w->entry->tsfje->setValue(10);
             f6(w, [&](TF_Wxfk* p) { pay(p, "ok"); });
             f6(w, [&](TF_Wxfk* p) {
                 EXPECT_EQ(p->tzje->text(), "5.00");
                 pay(p, "query");
                 key(p, Qt::Key_F6);
                 EXPECT_EQ(ui->lastText(), "支付成功，收款5.00元");
             });
             // each request under an order number of its own
             EXPECT_EQ(gateway->ledger().value(n + "-1"), 1000);
             EXPECT_EQ(gateway->ledger().value(n + "-2"), 500);
             EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
         },
         1500},
        {"paid in part, the rest stalled and the window closed without saving",
         [&](TF_Spxs*& w, const QString& n) {
             w->entry->tsfje->setValue(10);
             f6(w, [&](TF_Wxfk* p) { pay(p, "ok"); });
             TF_Wxfk::transport.readTimeoutMs = 300;
             f6(w, [&](TF_Wxfk* p) { pay(p, "takesilent"); });
             ui->answers.enqueue(Ui::No);
             static_cast<QDialog*>(w)->reject();
             // both what was taken and what is not known yet
             EXPECT_TRUE(ui->lastText().startsWith("本单已收款10.00元，另有一笔5.00元的收款尚未确认"))
                 << ui->lastText().toStdString();
             w = openSalesWindow();
             ASSERT_EQ(w->entry->jsn->text(), n);
             EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 10);
             f6(w, [&](TF_Wxfk* p) { key(p, Qt::Key_F6); });
             EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
         },
         1500},
        {"a second workstation meanwhile",
         [&](TF_Spxs*& w, const QString& n) {
             TF_Wxfk::transport.readTimeoutMs = 300;
             f6(w, [&](TF_Wxfk* p) { pay(p, "takesilent"); });
             Workstation b;
             const QString before = dump();
             EXPECT_FALSE(b.run([&] { return payrecords::claim({n, "ok", 1500, "", "M", "spxs", curAdminName}); })
                              .refusal.isEmpty());
             docs::Head h;
             h.party = h.handler = h.warehouse = "100001";
             h.date = "2026-03-15";
             h.settlement = 1;
             h.extra = {{"ls_th", 0}};
             EXPECT_TRUE(b.run([&] { return docs::savePending(dockinds::byKey("XS"), n, h); })
                             .refusal.startsWith(stalled.arg(n)));
             EXPECT_EQ(dump(), before);
         },
         1500},
        {"its records deleted: what keeps track of money stays",
         [&](TF_Spxs*& w, const QString& n) {
             w->entry->tsfje->setValue(5);
             f6(w, [&](TF_Wxfk* p) {
                 pay(p, "refuse");
                 pay(p, "ok");
             });
             ui->answers.enqueue(Ui::No);
             static_cast<QDialog*>(w)->reject();
             EXPECT_TRUE(ui->lastText().startsWith("本单已经按单号" + n + "收款，商品已保留"));
             TF_Wxcx* q = records(n);
             db::Dataset& list = *q->panel->result();
             ASSERT_TRUE(list.locate("out_trade_no", n + "-2"));
             const QString before = dump();
             ui->clear();
             q->btn_DeleClick();
             // told why at once, not asked to confirm a deletion that cannot be
             EXPECT_FALSE(ui->saw("您确定要删除该信息吗！"));
             EXPECT_EQ(ui->lastText(), "该笔收款（单据" + n + "）已收款5.00元，顾客的付款记录不能删除！");
             EXPECT_EQ(dump(), before);
             // the refused request took nothing: its record may go
             ASSERT_TRUE(list.locate("err_msg", "余额不足"));
             ui->answers.enqueue(Ui::Yes);
             q->btn_DeleClick();
             EXPECT_EQ(num("select count(*) from jxc_wxfk where gl_djh='" + n + "'"), 1);
             // the sale comes back with its goods and what was paid
             w = openSalesWindow();
             ASSERT_EQ(w->entry->jsn->text(), n);
             EXPECT_EQ(num("select count(*) from jxc_lsxssp where gl_djh='" + n + "'"), 1);
             EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 5);
         },
         500},
        {"saved paid: neither the sale, nor its last line, nor its paid record can be deleted",
         [&](TF_Spxs*& w, const QString& n) {
             f6(w, [&](TF_Wxfk* p) { pay(p, "ok"); });
             save(w);
             ASSERT_TRUE(saved(n));
             const QString before = dump();
             const QString held = "单据" + n + "已通过微信支付宝收款15.00元，不能删除！";
             pendingAt(w, n, "G001");
             ui->clear();
             clerk::click(w->pending->btn_Dele);   // 删除单据
             // told why at once, not asked to confirm a deletion that cannot be
             EXPECT_FALSE(ui->saw("您确定要删除“待审核”单据吗！"));
             EXPECT_TRUE(ui->lastText().startsWith(held)) << ui->lastText().toStdString();
             // nor on a workstation whose page was read before the payment
             Workstation b;
             EXPECT_TRUE(b.run([&] {
                              return docs::deletePending(dockinds::byKey("XS"), docs::Doc::pending(headId(n), n));
                          }).refusal.startsWith(held));
             clerk::click(w->pending->btnDele);   // 删除商品, the last one
             EXPECT_FALSE(ui->saw("您确定要删除当前选中的商品吗！"));
             EXPECT_TRUE(ui->lastText().startsWith("单据" + n + "已通过微信支付宝收款15.00元，不能删除该单的最后一个商品！"))
                 << ui->lastText().toStdString();
             EXPECT_EQ(dump(), before);
             TF_Wxcx* q = records(n);
             ASSERT_TRUE(q->panel->result()->locate("out_trade_no", n + "-1"));
             ui->clear();
             q->btn_DeleClick();
             EXPECT_FALSE(ui->saw("您确定要删除该信息吗！"));
             EXPECT_EQ(ui->lastText(), "该笔收款（单据" + n + "）已收款15.00元，顾客的付款记录不能删除！");
             EXPECT_EQ(dump(), before);
             w->hide();
         },
         1500},
        {"approved paid, then un-approved: it is held as before",
         [&](TF_Spxs*& w, const QString& n) {
             f6(w, [&](TF_Wxfk* p) { pay(p, "ok"); });
             save(w);
             ASSERT_TRUE(approveCore(n).ok());
             ui->answers.enqueue(Ui::Yes);
             ASSERT_TRUE(unapproveSale(n)) << ui->texts().join("|").toStdString();
             EXPECT_DOUBLE_EQ(num("select ls_sfje from jxc_lsxsd where gl_djh='" + n + "'"), 15);
             const QString before = dump();
             pendingAt(w, n);
             ui->clear();
             clerk::click(w->pending->btn_Dele);
             EXPECT_TRUE(ui->lastText().startsWith("单据" + n + "已通过微信支付宝收款15.00元，不能删除！"));
             EXPECT_EQ(dump(), before);
             w->hide();
         },
         1500},
        {"two goods paid, saved: a change of the lines below what was taken is refused, 实收 stays what was taken",
         [&](TF_Spxs*& w, const QString& n) {
             scan(w, "6902");   // 15.00 + 30.00
             w->entry->tsfje->setValue(45);
             f6(w, [&](TF_Wxfk* p) {
                 EXPECT_EQ(p->tzje->text(), "45.00");
                 pay(p, "ok");
             });
             save(w);
             ASSERT_TRUE(saved(n));
             const QString before = dump();
             pendingAt(w, n, "G002");
             ui->clear();
             clerk::click(w->pending->btnDele);   // 删除商品 of the 30.00 line
             EXPECT_EQ(ui->texts(), QStringList{"本单已收款45.00元，改动后应收金额为15.00元，少于已收金额，不能再改动商品！"});
             EXPECT_EQ(dump(), before);
             // more of it: 应收 rises, 实收 stays what was taken
             pendingAt(w, n, "G002");
             DataGrid* lines = w->pending->cxGrid3View;
             ui->clear();
             clerk::typeInCell(lines->view(), F_DataModule->Q_Shsp.recNo() - 1, lines->columnIndex("ls_sl"), "2");
             QApplication::processEvents();
             EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join("|").toStdString();
             EXPECT_DOUBLE_EQ(num("select ls_yfje from jxc_lsxsd where gl_djh='" + n + "'"), 75);
             EXPECT_DOUBLE_EQ(num("select ls_sfje from jxc_lsxsd where gl_djh='" + n + "'"), 45);
             // half of it: below what was taken
             pendingAt(w, n, "G002");
             clerk::typeInCell(lines->view(), F_DataModule->Q_Shsp.recNo() - 1, lines->columnIndex("ls_sl"), "0.5");
             QApplication::processEvents();
             EXPECT_EQ(ui->lastText(), "本单已收款45.00元，改动后应收金额为30.00元，少于已收金额，不能再改动商品！");
             EXPECT_DOUBLE_EQ(num("select ls_sfje from jxc_lsxsd where gl_djh='" + n + "'"), 45);
             w->hide();
         },
         4500},
        {"settled by another workstation's query while this one waits: saved with all that was taken",
         [&](TF_Spxs*& w, const QString& n) {
             paidInPartTheRestWaiting(w);
             EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 10);
             Workstation b;
             // the other workstation's query from the records: SUCCESS
             b.run([&] { EXPECT_EQ(queryFromTheRecords(n), 1); });
             EXPECT_EQ(ui->lastText(), "支付成功，收款5.00元");
             // the document service holds the paid amount to what was taken
             docs::Head h;
             h.party = h.handler = h.warehouse = "100001";
             h.date = "2026-03-15";
             h.settlement = 1;
             h.paid = 10;
             h.extra = {{"ls_th", 0}};
             const QString before = dump();
             EXPECT_EQ(b.run([&] { return docs::savePending(dockinds::byKey("XS"), n, h); }).refusal,
                       "单据" + n + "已通过微信支付宝收款15.00元，实收金额10.00元不能少于已收款金额！");
             EXPECT_EQ(dump(), before);
             // F5 here reads it afresh
             ui->clear();
             save(w);
             EXPECT_TRUE(saved(n)) << ui->texts().join("|").toStdString();
         },
         1500},
        {"a refused request's record deleted: the next goes out under a number of its own",
         [&](TF_Spxs*& w, const QString& n) {
             f6(w, [&](TF_Wxfk* p) { pay(p, "refuse"); });
             TF_Wxcx* q = records(n);
             ASSERT_TRUE(q->panel->result()->locate("out_trade_no", n + "-1"));
             ui->answers.enqueue(Ui::Yes);
             q->btn_DeleClick();
             ASSERT_EQ(num("select count(*) from jxc_wxfk where gl_djh='" + n + "'"), 0);
             f6(w, [&](TF_Wxfk* p) {
                 pay(p, "ok");
                 EXPECT_EQ(ui->lastText(), "支付成功，收款15.00元");
             });
             EXPECT_EQ(gateway->ledger().value(n + "-2"), 1500);
         },
         1500},
        {"saved while an older program's payment waits: approval is refused before its dialog",
         [&](TF_Spxs*& w, const QString& n) {
             w->entry->tsfje->setValue(0);
             save(w);
             ASSERT_TRUE(saved(n));
             exec("insert into jxc_wxfk (gl_djh,auth_code,out_trade_no,total_fee,err_msg,wx_flag,wx_time,a_name) "
                  "values ('" + n + "','x','" + n + "',1500,'需要查询','spxs','2026-03-15 10:00:00','" + curAdminName +
                  "')");
             const QString before = dump();
             pendingAt(w, n);
             ui->clear();
             ui->modalShown.clear();
             w->btnRChkClick();   // 审核 of the chosen document
             EXPECT_FALSE(ui->modalShown.contains("TF_Spxs_Check"));
             EXPECT_TRUE(ui->lastText().startsWith("单据" + n + "有一笔15.00元的微信支付宝收款尚未确认，不能审核！"))
                 << ui->lastText().toStdString();
             EXPECT_EQ(dump(), before);
             w->hide();
             // the query tells the clerk in words: nothing was taken; the record keeps the gateway's code
             EXPECT_EQ(queryFromTheRecords(n), 1);
             EXPECT_EQ(ui->lastText(), "顾客未付款，本笔没有收到款项");
             EXPECT_EQ(getScalar("select err_msg from jxc_wxfk where gl_djh='" + n + "'"), "NOTPAY—未支付");
         },
         0},
        // last: its record stays waiting
        {"paid for another amount than asked: the payment stays in doubt",
         [&](TF_Spxs*& w, const QString&) {
             f6(w, [&](TF_Wxfk* p) {
                 pay(p, "queryshort");
                 key(p, Qt::Key_F6);
                 EXPECT_TRUE(ui->lastText().contains("金额不符"));
             });
         },
         -1},
    };
    for (const Life& c : lives) {
        SCOPED_TRACE(c.name);
        ui->clear();
        TF_Wxfk::transport.readTimeoutMs = 5000;
        TF_Spxs* w = saleOfOne();
        const QString number = w->entry->jsn->text();
        w->entry->tsfje->setValue(15);
        c.life(w, number);
        // no waiting payment is stranded: each is queried from the records
        const int waited = waiting(number);
        EXPECT_EQ(queryFromTheRecords(number), waited);
        if (c.paid < 0) {
            // the gateway's word does not settle it: it stays, to be asked again
            EXPECT_EQ(waiting(number), 1);
            EXPECT_EQ(gatewayFen(number), 1);
            EXPECT_EQ(bookPaidFen(number), 0);
            exec("delete from jxc_wxfk where gl_djh='" + number + "'");
            exec("delete from jxc_lsxssp where gl_djh='" + number + "'");
            continue;
        }
        EXPECT_EQ(waiting(number), 0);
        EXPECT_EQ(bookPaidFen(number), c.paid);
        EXPECT_EQ(gatewayFen(number), c.paid);
        // the sale is saved with what was taken for it (here, unless the
        // life saved it), then approved
        w = openSalesWindow();
        if (!saved(number)) {
            if (w->entry->jsn->text() != number) {
                // nothing kept it: the sale is the clerk's to enter again
                EXPECT_EQ(c.paid, 0);
                exec("delete from jxc_lsxssp where gl_djh='" + number + "'");
                continue;
            }
            if (c.paid == 0)
                w->entry->tsfje->setValue(0);
            else
                EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), double(c.paid) / 100);   // what was taken comes back
            ui->clear();
            save(w);
        }
        EXPECT_EQ(getScalar("select count(*) from jxc_lsxsd where gl_djh='" + number + "'"), "1")
            << ui->texts().join("|").toStdString();
        EXPECT_DOUBLE_EQ(num("select ls_sfje from jxc_lsxsd where gl_djh='" + number + "'"), double(c.paid) / 100);
        if (num("select ls_status from jxc_lsxsd where gl_djh='" + number + "'") == 0) {
            const docs::Outcome a = approveCore(number);
            EXPECT_TRUE(a.ok()) << a.refusal.toStdString();
        }
        EXPECT_EQ(bookPaidFen(number), c.paid);
        EXPECT_EQ(gatewayFen(number), c.paid);
    }
}

// Another workstation settles a payment of the sale open here: the window
// shows the money taken as soon as it knows it (its watch on the book, or
// its activation), F5 raises a 实收 typed below it and says so in its
// question, and 删除商品 of goods another workstation took money for is
// refused before it asks.
TEST_F(PaymentLives, AnOpenSaleShowsWhatAnotherWorkstationSettled)
{
    const struct {
        const char* how;
        bool activated;   // the clerk comes back to the window from another
    } ways[] = {{"its watch", false}, {"its activation", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ui->clear();
        TF_Wxfk::transport.readTimeoutMs = 5000;
        // a number of its own: the suite's gateway remembers the orders the
        // other tests sent under the first numbers of the day
        TF_Spxs* w = openSalesWindow();
        w->entry->jsn->setText(QStringLiteral("XS2603159000%1").arg(&way - ways + 1));
        scan(w, "6901");
        const QString n = w->entry->jsn->text();
        clerk::showDocWindow(w);
        paidInPartTheRestWaiting(w);
        ASSERT_DOUBLE_EQ(w->entry->tsfje->value(), 10);
        w->entry->tSptm->setFocus();   // the clerk at the scan box
        Workstation b;
        b.run([&] { EXPECT_EQ(queryFromTheRecords(n), 1); });   // 付款查询 there: SUCCESS
        Forms::get<TF_Wxcx>()->hide();   // its window is the other workstation's
        if (way.activated) {
            QWidget elsewhere;
            clerk::showActive(&elsewhere);
            clerk::showDocWindow(w);
            EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
        } else {
            QElapsedTimer waited;
            waited.start();
            while (w->entry->tsfje->value() != 15 && waited.elapsed() < 10 * TF_Spxs::kPaymentWatchMs)
                QTest::qWait(50);
            EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
        }
        // 实收 typed below what was taken: raised at F5, and said
        clerk::showDocWindow(w);
        clerk::click(w->entry->tsfje);
        clerk::type(QStringLiteral("12"));
        ui->clear();
        ui->answers.enqueue(Ui::No);
        clerk::press(Qt::Key_F5);
        ASSERT_FALSE(ui->texts().isEmpty());
        EXPECT_TRUE(ui->texts().first().startsWith("本单已通过微信支付宝收款15.00元，实收金额已由12.00元改为15.00元。"))
            << ui->texts().join("|").toStdString();
        EXPECT_FALSE(saved(n));
        EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
        ui->clear();
        save(w);
        ASSERT_TRUE(saved(n)) << ui->texts().join("|").toStdString();
        EXPECT_DOUBLE_EQ(num("select ls_sfje from jxc_lsxsd where gl_djh='" + n + "'"), 15);

        // the next sale, paid in full on the other workstation under its number
        scan(w, "6901");
        const QString next = w->entry->jsn->text();
        ASSERT_NE(next, n);
        b.run([&] {
            const payrecords::Claim c = payrecords::claim({next, "ok", 1500, "", "M", "spxs", curAdminName});
            ASSERT_TRUE(c.refusal.isEmpty()) << c.refusal.toStdString();
            payprotocol::Reply r;
            r.wellFormed = true;
            r.fields = {{"out_trade_no", c.orderNo}, {"total_fee", "1500"}};
            payrecords::settle(c.id, payprotocol::Outcome::Paid, r);
        });
        const QString before = dump();
        ui->clear();
        clerk::click(w->entry->btnDel);   // 删除商品
        EXPECT_FALSE(ui->saw("您确定要删除当前选中的商品吗！"));
        EXPECT_EQ(ui->texts(), QStringList{"本单已经按单号" + next + "收款，不能再改动商品！\r\n\r\n请保存单据。"});
        EXPECT_EQ(dump(), before);
        ui->clear();
        save(w);
        ASSERT_TRUE(saved(next)) << ui->texts().join("|").toStdString();
        EXPECT_DOUBLE_EQ(num("select ls_sfje from jxc_lsxsd where gl_djh='" + next + "'"), 15);
        w->hide();
    }
}

// A record from a book written before each request had an order number of
// its own (the sale's number as the order) is read and queried as it was
// written, and approval waits for it.
TEST_F(PaymentLives, AWaitingRecordOfAnOlderBookHoldsApprovalUntilQueried)
{
    TF_Spxs* w = saleOfOne();
    const QString number = w->entry->jsn->text();
    w->entry->tsfje->setValue(15);
    save(w);
    ASSERT_EQ(getScalar("select count(*) from jxc_lsxsd where gl_djh='" + number + "'"), "1");
    exec("insert into jxc_wxfk (gl_djh,auth_code,out_trade_no,total_fee,err_msg,wx_flag,wx_time,a_name) values ('" +
         number + "','x','" + number + "',1500,'需要查询','spxs','2026-03-15 10:00:00','" + curAdminName + "')");
    const qint64 id = getScalar("select id from jxc_lsxsd where gl_djh='" + number + "'").toLongLong();
    auto approve = [&] {
        return docs::approve(dockinds::byKey("XS"), docs::Doc::pending(id, number), {}, [](const QString&) { return true; });
    };
    const docs::Outcome held = approve();
    EXPECT_TRUE(held.refusal.startsWith("单据" + number + "有一笔15.00元的微信支付宝收款尚未确认，不能审核！"))
        << held.refusal.toStdString();
    // queried by the order it was sent under: the gateway took nothing for it
    EXPECT_EQ(queryFromTheRecords(number), 1);
    EXPECT_EQ(getScalar("select err_msg from jxc_wxfk"), "NOTPAY—未支付");
    EXPECT_EQ(getScalar("select total_fee from jxc_wxfk"), "0");
    const docs::Outcome a = approve();
    EXPECT_TRUE(a.ok()) << a.refusal.toStdString();
}

// A suite of its own: a gateway that has seen no number of the other lives.
class PaymentAcrossRestores : public PaymentLives {
protected:
    // The order numbers of the pay requests the gateway received, in order.
    static QStringList ordersSent()
    {
        QStringList out;
        for (int i = 1; i <= gateway->requests(); ++i) {
            const QString body = QString::fromUtf8(gateway->request(i));
            if (!body.contains("unified.trade.micropay"))
                continue;
            const int from = body.indexOf("<out_trade_no><![CDATA[") + 23;
            out << body.mid(from, body.indexOf("]]>", from) - from);
        }
        return out;
    }
};

// The book restored from a backup made before a sale was paid by scan draws
// the sale's number again; its payment still goes out under an order
// number never sent, as the numbers sent are recorded outside the book
// too: in its folder and beside the program (a copy of the book kept in
// another folder). So a query of it can never answer for the old payment.
// A book nothing here knows the numbers of (brought from another computer)
// meets the gateway's "订单号重复" in the clerk's words, with nothing taken,
// and each try after goes out under a new number.
TEST_F(PaymentAcrossRestores, AnOrderNumberIsSentOnceAcrossRestoresAndARepeatIsToldInTheClerksWords)
{
    const QString before = folder() + "/before.DAT";
    QString error;
    ASSERT_TRUE(backup::backupOpenBook(before, &error)) << error.toStdString();
    TF_Spxs* w = saleOfOne();
    const QString number = w->entry->jsn->text();
    f6(w, [&](TF_Wxfk* p) {
        pay(p, "query");
        key(p, Qt::Key_F6);
        EXPECT_EQ(ui->lastText(), "支付成功，收款15.00元");
    });
    save(w);
    ASSERT_TRUE(saved(number));
    const QString paid = "支付成功，收款15.00元";
    const QString repeated = "支付网关已收到过本次付款的订单号（订单号重复），本次没有扣款。\r\n"
                             "请重新扫码收款，系统将使用新的订单号。";
    const QString besideBook = QFileInfo(accountDb().path()).dir().filePath("jxc_payorders.sent");
    const QString besideProgram = folder() + "/jxc_payorders.sent";
    struct Restore {
        const char* name;
        QStringList gone;   // the records outside the book taken away first
        QStringList told;   // what each F6 says until one is paid
        QString paidUnder;
    };
    const Restore restores[] = {
        {"restored in its place", {}, {paid}, number + "-2"},
        {"a copy from another folder", {besideBook}, {paid}, number + "-3"},
        {"a copy from another computer", {besideBook, besideProgram}, {repeated, repeated, repeated, paid}, number + "-4"},
    };
    for (const Restore& r : restores) {
        SCOPED_TRACE(r.name);
        if (r.gone.isEmpty()) {
            // no order number has been sent twice so far
            QStringList distinct = ordersSent();
            distinct.removeDuplicates();
            EXPECT_EQ(distinct, ordersSent());
        }
        for (const QString& f : r.gone) {
            ASSERT_TRUE(QFile::remove(f));
        }
        ASSERT_TRUE(backup::restoreInto(before, accountDb().path(), "jxc.mdb"));
        ASSERT_FALSE(saved(number));
        w = saleOfOne();
        ASSERT_EQ(w->entry->jsn->text(), number);   // the number is drawn again
        QStringList told;
        for (int i = 0; i < 4 && (told.isEmpty() || told.last() != paid); ++i)
            f6(w, [&](TF_Wxfk* p) {
                pay(p, "ok");
                told << ui->lastText();
            });
        EXPECT_EQ(told, r.told);
        EXPECT_EQ(gateway->ledger().value(r.paidUnder), 1500);
        EXPECT_DOUBLE_EQ(w->entry->tsfje->value(), 15);
        EXPECT_EQ(bookPaidFen(number), 1500);
        save(w);
    }
    QStringList distinct = ordersSent();
    distinct.removeDuplicates();
    EXPECT_EQ(distinct, (QStringList{number + "-1", number + "-2", number + "-3", number + "-4"}));
    EXPECT_EQ(gatewayFen(number), 4 * 1500);
}

}  // namespace
