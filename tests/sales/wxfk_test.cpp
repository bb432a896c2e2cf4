#include "core/datamodule.h"
#include "core/loginstate.h"
#include "sales/wxfk.h"
#include "support/accountfixture.h"
#include "support/clerkkeys.h"
#include "support/silentserver.h"
#include "payfixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WxfkTest : public PayFixture<AccountFixture> {
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        modiDateFlag = QStringLiteral("spxs");
        window = std::make_unique<TF_Wxfk>();
    }
    void TearDown() override
    {
        window.reset();
        PayFixture::TearDown();
    }
    // Opens the window for sale no at amount handed, types code and the
    // amount to collect, pays and waits for the end of the request.
    void pay(const QString& no, const QString& code, const QString& amount)
    {
        saleOf(no);
        payDocNo = no;
        payAmount = QStringLiteral("5");
        window->FormActivate();
        window->tsqm->setText(code);
        window->tzje->setText(amount);
        click([this] { window->btnFkClick(); });
    }
    void click(const std::function<void()>& act)
    {
        QSignalSpy spy(window.get(), &TF_Wxfk::replied);
        act();
        if (window->busy()) {
            ASSERT_TRUE(spy.wait(15000));
        }
    }
    // A draft line of 100 yuan under the number, once.
    static void saleOf(const QString& no)
    {
        if (accountDb().query("select count(*) from jxc_lsxssp where gl_djh=:n", db::Params::of({{"n", no}})).rows[0][0].toInt())
            return;
        accountDb().exec("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,a_name) values (:n,'G1',100,1,100,1,:op)",
                         db::Params::of({{"n", no}, {"op", curAdminName}}));
    }
    static QStringList rows()
    {
        QStringList out;
        for (const auto& r : accountDb().query("select gl_djh,total_fee,err_msg from jxc_wxfk order by id").rows)
            out << r[0].toString() + u'|' + r[1].toString() + u'|' + r[2].toString();
        return out;
    }
    std::unique_ptr<TF_Wxfk> window;
};

TEST_F(WxfkTest, OnlyAConfirmedPaymentIsRecordedAndGoesBackToTheSale)
{
    const struct {
        const char* code;
        const char* message;
        QStringList rows;
        const char* handedBack;
        bool queryShown;
    } cases[] = {
        {"ok", "支付成功，收款0.29元", {"XS1|29|"}, "0.29", false},
        // a refusal is kept closed: nothing taken
        {"refuse", "余额不足", {"XS1|0|余额不足"}, "5", false},
        // a reply not believed says nothing of the money: the query tells
        {"bad", "支付网关的返回信息无法读取，付款未确认！", {"XS1|29|需要查询"}, "5", true},
        {"forged", "支付网关返回信息的签名不符，付款未确认！", {"XS1|29|需要查询"}, "5", true},
        {"other", "支付网关返回的单号与本单不符，付款未确认！", {"XS1|29|需要查询"}, "5", true},
        {"short", "支付网关回复的付款金额为 0.01 元，本单应收 0.29 元，金额不符，付款未确认！", {"XS1|29|需要查询"}, "5", true},
        {"dollar", "支付网关回复的币种为 USD，本单以人民币收款，付款未确认！", {"XS1|29|需要查询"}, "5", true},
        {"query", "需要用户输入支付密码", {"XS1|29|需要查询"}, "5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        accountDb().exec("delete from jxc_wxfk");
        ui->clear();
        pay("XS1", c.code, "0.29");
        EXPECT_EQ(ui->lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(!window->btnFkcx->isHidden(), c.queryShown);
        window->btnCancelClick();
        EXPECT_EQ(payAmount, QString::fromUtf8(c.handedBack));
        EXPECT_TRUE(ui->shownInTransaction().isEmpty());
    }
}

TEST_F(WxfkTest, NeedQueryIsSettledByTheQuery)
{
    pay("XSQ9", "query", "12.34");
    ASSERT_EQ(rows(), QStringList{"XSQ9|1234|需要查询"});
    EXPECT_EQ(window->payPending, "1");
    ASSERT_FALSE(window->btnFkcx->isHidden());
    clerk::shot(window.get(), "wxfk_need_query");
    click([this] { window->btnFkcxClick(); });
    EXPECT_EQ(ui->lastText(), QStringLiteral("支付成功，收款12.34元"));
    EXPECT_TRUE(window->payPending.isEmpty());
    EXPECT_EQ(rows(), QStringList{"XSQ9|1234|"});   // the waiting payment is the paid one now
    window->btnCancelClick();
    EXPECT_EQ(payAmount, "12.34");
}

// A query's success settles the pending payment only for the amount asked.
TEST_F(WxfkTest, QuerySuccessForAnotherAmountLeavesThePaymentPending)
{
    pay("XSQ8", "queryshort", "12.34");
    ASSERT_EQ(rows(), QStringList{"XSQ8|1234|需要查询"});
    click([this] { window->btnFkcxClick(); });
    EXPECT_EQ(ui->lastText(), QStringLiteral("支付网关回复的付款金额为 0.01 元，本单应收 12.34 元，金额不符，付款未确认！"));
    EXPECT_EQ(window->payPending, "1");
    EXPECT_TRUE(window->paidDocNo().isEmpty());
    EXPECT_EQ(rows().size(), 1);
    window->btnCancelClick();
    EXPECT_EQ(payAmount, "5");
}

TEST_F(WxfkTest, RefusalsBeforeSendingAndTransportFailures)
{
    const struct {
        const char* code;
        const char* amount;
        const char* message;
    } cases[] = {
        {"  ", "1", "授权码不能为空！"},
        {"ok", "0", "付款金额必须大于0！"},
        {"ok", "-1", "付款金额必须大于0！"},
        {"ok", "abc", "付款金额必须大于0！"},
        {"ok", "0.001", "付款金额必须大于0！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        pay("XS2", c.code, c.amount);
        EXPECT_EQ(ui->lastText(), QString::fromUtf8(c.message));
        EXPECT_FALSE(window->busy());
    }

    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(QDir(file("tmp")).entryList(QDir::Files).isEmpty());
}

// A pay request whose reply does not come may have reached the gateway:
// whether the gateway stays silent past the time-out, the wait is given up
// or the reply is not believed, the window leaves it to the query and the
// sale cannot be asked to pay again until the query has said what became
// of it. A query saying nothing was taken frees the sale.
TEST_F(WxfkTest, AnUnansweredPaymentIsQueriedNeverSentAgain)
{
    TF_Wxfk::transport.readTimeoutMs = 300;
    const struct {
        const char* how;
        const char* code;
        bool giveUp;
        const char* message;   // shown as the request ends
    } cases[] = {
        {"time-out", "silent", false, "错误提示: 支付网关 127.0.0.1:%1 在 0.3 秒内没有回复"},
        {"wait given up", "silent", true, nullptr},
        {"reply not readable", "bad", false, "支付网关的返回信息无法读取，付款未确认！"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QString no = QStringLiteral("XS3%1").arg(++n);
        ui->clear();
        if (c.giveUp) {
            TF_Wxfk::transport.readTimeoutMs = 20000;
            saleOf(no);
            payDocNo = no;
            payAmount = "1";
            window->FormActivate();
            window->tsqm->setText(c.code);
            window->btnFkClick();
            ASSERT_TRUE(window->busy());
            window->btnStopClick();
            TF_Wxfk::transport.readTimeoutMs = 300;
        } else {
            pay(no, c.code, "1");
        }
        if (c.message) {
            const QString message = QString::fromUtf8(c.message);
            EXPECT_EQ(ui->lastText(), message.contains("%1") ? message.arg(gateway->port()) : message);
        }
        EXPECT_EQ(rows(), QStringList{no + "|100|需要查询"});
        EXPECT_FALSE(window->btnFkcx->isHidden());
        EXPECT_EQ(window->payPending, "1");
        clerk::shot(window.get(), "wxfk_unanswered_" + QString::number(n));

        // pay again, here or in the window opened anew: 付款(F5) is
        // disabled, only the query can follow, nothing is sent
        const int sent = gateway->requests();
        for (bool reopened : {false, true}) {
            if (reopened) {
                window->btnCancelClick();
                payDocNo = no;
                payAmount = "1";
                window->FormActivate();
                EXPECT_FALSE(window->btnFkcx->isHidden());
                EXPECT_TRUE(window->rfk->toPlainText().contains("付款查询(F6)"));
            }
            window->tsqm->setText("ok");
            ui->clear();
            EXPECT_FALSE(window->btnFk->isEnabled());
            click([this] { QTest::keyClick(window.get(), Qt::Key_F5); });
            EXPECT_FALSE(window->busy());
            EXPECT_TRUE(ui->messages.isEmpty());
            EXPECT_EQ(gateway->requests(), sent);
            EXPECT_EQ(rows(), QStringList{no + "|100|需要查询"});
        }

        // the query: the gateway took nothing for it, so the sale may pay
        click([this] { window->btnFkcxClick(); });
        EXPECT_EQ(ui->lastText(), "顾客未付款，本笔没有收到款项");
        EXPECT_EQ(rows(), QStringList{no + "|0|NOTPAY—未支付"});
        EXPECT_TRUE(window->payPending.isEmpty());
        EXPECT_TRUE(window->btnFk->isEnabled());
        click([this] { window->btnFkClick(); });
        EXPECT_EQ(ui->lastText(), "支付成功，收款1.00元");
        EXPECT_EQ(rows(), (QStringList{no + "|0|NOTPAY—未支付", no + "|100|"}));
        // each request under an order number of its own
        EXPECT_EQ(accountDb().query("select out_trade_no from jxc_wxfk order by id desc").rows[0][0].toString(), no + "-2");
        window->btnCancelClick();
        EXPECT_EQ(payAmount, "1.00");
        EXPECT_TRUE(ui->shownInTransaction().isEmpty());
        accountDb().exec("delete from jxc_wxfk");
    }
}

// Whether the gateway takes the request and keeps silent, or takes the
// connection and never says a word, the window shows that it waits, answers
// meanwhile, and giving up records nothing.
TEST_F(WxfkTest, WaitingCanBeGivenUpAndTheWindowAnswersMeanwhile)
{
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    const struct {
        const char* what;
        int port;   // 0: the test gateway, paid with "silent"
    } cases[] = {{"request taken, no reply", 0}, {"connection taken, not a word", silent.port()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.port) {
            QFile ini(file("paygateway.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(QStringLiteral("[Gateway]\nHost=127.0.0.1:%1\n").arg(c.port).toUtf8());
        }
        accountDb().exec("delete from jxc_wxfk");
        saleOf("XS4");
        payDocNo = "XS4";
        payAmount = "5";
        window->FormActivate();
        window->show();
        window->tsqm->setText("silent");
        window->btnFkClick();
        ASSERT_TRUE(window->busy());
        EXPECT_FALSE(window->btnFk->isEnabled());
        EXPECT_FALSE(window->btnStop->isHidden());
        EXPECT_FALSE(window->busyLabel->isHidden());
        EXPECT_TRUE(window->tsqm->isReadOnly());
        // the event loop turns while the request waits
        QSignalSpy replied(window.get(), &TF_Wxfk::replied);
        EXPECT_FALSE(replied.wait(1000));
        EXPECT_TRUE(window->busy());
        clerk::shot(window.get(), "wxfk_waiting");
        ui->clear();
        window->btnCancelClick();   // Esc while waiting gives the wait up
        EXPECT_FALSE(window->busy());
        EXPECT_FALSE(window->btnFk->isEnabled());   // only the query can follow
        EXPECT_TRUE(window->busyLabel->isHidden());
        EXPECT_TRUE(ui->messages.isEmpty());
        EXPECT_EQ(rows(), QStringList{"XS4|500|需要查询"});   // the money may have gone
        EXPECT_TRUE(window->paidDocNo().isEmpty());
        EXPECT_FALSE(window->btnFkcx->isHidden());   // the money may have gone: the query tells
        window->btnCancelClick();
        EXPECT_EQ(payAmount, "5");
    }
}

TEST_F(WxfkTest, GatewayIsTheInstallationsSetting)
{
    const struct {
        const char *host, *endpoint;
    } cases[] = {{"pay.example.com", "https://pay.example.com/pay/gateway"},
                 {" https://pay.example.com/ ", "https://pay.example.com/pay/gateway"},
                 {"127.0.0.1:8443", "https://127.0.0.1:8443/pay/gateway"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TF_Wxfk::endpointFor(c.host), QString::fromUtf8(c.endpoint)) << c.host;

    // the sale's number is not typed over
    pay("XS6", "ok", "1");
    EXPECT_TRUE(window->tddh->isReadOnly());
    EXPECT_EQ(window->endpoint, gateway->url());

    // no host set: nothing is sent
    accountDb().exec("delete from jxc_wxfk");
    QFile::remove(file("paygateway.ini"));
    pay("XS5", "ok", "1");
    EXPECT_EQ(ui->lastText(), QStringLiteral("未设置支付网关地址，不能收款！"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(window->busy());
}

}  // namespace
