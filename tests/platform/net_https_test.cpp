/*
 * Posts payment requests to a gateway on the local machine and checks both the transport and the
 * meaning read from the replies. Requests are built by micropay or query, sent by https::post or
 * PostJob, and the body then goes through parse and interpret to a Verdict. One gateway serves the
 * whole suite, and the auth code put into a request chooses how it behaves. Failures of the
 * connection show in https::Result, while refused, open or forged payments show only in the
 * Verdict.
 */
#include "core/payprotocol.h"
#include "platform/net/https.h"
#include "support/paygateway.h"
#include "support/silentserver.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace payprotocol;

// The gateway, the requests and interpret must use the same key, or the signatures do not match.
const QString kKey = QStringLiteral("k9Secret");

class HttpsPayTest : public ::testing::Test {
protected:
    // Started once for the suite rather than for each test; the tests therefore share its record
    // of requests and sales.
    static void SetUpTestSuite() { gateway = new PayGateway(kKey, 3.0); }
    static void TearDownTestSuite()
    {
        delete gateway;
        gateway = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test posts to a gateway
    // that is not there.
    void SetUp() override { ASSERT_GT(gateway->port(), 0) << "the local gateway did not start"; }

    // The settings that work against the local gateway. The failure tests copy them and spoil one,
    // so each case fails for a single reason.
    static https::Options options(int readMs = 5000)
    {
        https::Options o;
        o.connectTimeoutMs = 5000;
        o.readTimeoutMs = readMs;
        o.caFile = PayGateway::certificate();
        return o;
    }
    // The fee is in hundredths of a yuan: 1234 is reported back as 12.34元.
    static Request pay(const QString& code, const QString& no, qint64 fee)
    {
        return micropay({"7551000001", kKey, QStringLiteral("某公司"), "127.0.0.1"}, code, no, fee, makeNonceLike());
    }
    // The letter n and the counter padded with zeros to 31 digits make 32 characters, different
    // for each request.
    static QString makeNonceLike() { return QStringLiteral("n%1").arg(++nonceCount, 31, 10, QLatin1Char('0')); }
    static https::Result send(const Request& r, const https::Options& o)
    {
        return https::post(gateway->url(), r.body, "text/xml; charset=UTF-8", o);
    }
    static inline PayGateway* gateway = nullptr;
    static inline int nonceCount = 0;
};

TEST_F(HttpsPayTest, RepliesOfTheGatewayReadAsTheyMean)
{
    // Only a paid reply settles the sale. An unreadable or forged one must not, since it proves
    // nothing about the money.
    const struct {
        const char* code;
        Outcome outcome;
        bool settled;
    } cases[] = {
        {"ok", Outcome::Paid, true},
        {"refuse", Outcome::Refused, false},
        {"query", Outcome::NeedQuery, false},
        {"bad", Outcome::Unreadable, false},
        {"forged", Outcome::Forged, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case gets a sale number of its own, XS1 to XS5, so no reply can be owed to an
        // earlier case.
        const Request r = pay(c.code, QStringLiteral("XS%1").arg(++n), 29);
        const https::Result res = send(r, options());
        // True for the forged and the unreadable reply too: ok says that the exchange was
        // completed, not that the payment was.
        ASSERT_TRUE(res.ok) << res.error.toStdString();
        const Verdict v = interpret(parse(res.body), Kind::Pay, kKey);
        EXPECT_EQ(v.outcome, c.outcome) << res.body.toStdString();
        EXPECT_EQ(v.settled, c.settled);
    }
    // What went on the wire (the gateway checked its signature for "ok").
    EXPECT_TRUE(gateway->request(1).startsWith("\xEF\xBB\xBF<xml> <auth_code>"));
    EXPECT_EQ(gateway->contentType(1), "text/xml; charset=UTF-8");
}

TEST_F(HttpsPayTest, NeedQueryIsSettledByTheQuery)
{
    const Merchant m{"7551000001", kKey, "", "127.0.0.1"};
    // The code "query" leaves the payment open; the sale number XSQ1 is what ties the later query
    // to it.
    const https::Result first = send(micropay(m, "query", "XSQ1", 1234, makeNonceLike()), options());
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(interpret(parse(first.body), Kind::Pay, kKey).outcome, Outcome::NeedQuery);

    const https::Result second = send(query(m, "XSQ1", makeNonceLike()), options());
    ASSERT_TRUE(second.ok);
    const Verdict v = interpret(parse(second.body), Kind::Query, kKey);
    // The outcome is QueryState even for a paid sale, so a caller has to look at settled to learn
    // whether the money came in.
    EXPECT_EQ(v.outcome, Outcome::QueryState);
    EXPECT_TRUE(v.settled);
    EXPECT_EQ(v.message, QStringLiteral("支付成功，收款12.34元"));

    // A query for a sale never paid says so and settles nothing.
    const https::Result other = send(query(m, "XSQ2", makeNonceLike()), options());
    EXPECT_FALSE(interpret(parse(other.body), Kind::Query, kKey).settled);
}

// Every transport failure says in Chinese what happened.
TEST_F(HttpsPayTest, TransportFailuresSayWhatHappened)
{
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    const int closed = closedPort();
    const QString at = QStringLiteral("127.0.0.1:%1").arg(gateway->port());
    https::Options untrusted = options();
    // Without the gateway's own certificate as authority the check must fail, and the error has to
    // say that the payment was not sent.
    untrusted.caFile.clear();
    https::Options quickConnect = options();
    // The silent server takes the connection but never answers the TLS handshake, so this limit
    // ends the attempt and not the read limit; 500 ms appears as 0.5 秒 in the message.
    quickConnect.connectTimeoutMs = 500;
    const struct {
        const char* what;
        QString url;
        QByteArray code;
        https::Options options;
        bool timedOut;
        QString error;
    } cases[] = {
        {"no reply within the read time-out", gateway->url(), "silent", options(300), true,
         QStringLiteral("支付网关 %1 在 0.3 秒内没有回复").arg(at)},
        {"connection taken, not a word", QStringLiteral("https://127.0.0.1:%1/pay/gateway").arg(silent.port()), "ok",
         quickConnect, true, QStringLiteral("0.5 秒内连不上支付网关 127.0.0.1:%1").arg(silent.port())},
        {"certificate no authority vouches for", gateway->url(), "ok", untrusted, false,
         QStringLiteral("支付网关 %1 的证书不受信任，付款请求没有发送").arg(at)},
        {"nobody listens", QStringLiteral("https://127.0.0.1:%1/pay/gateway").arg(closed), "ok", options(), false,
         QStringLiteral("无法连接支付网关 127.0.0.1:%1").arg(closed)},
        {"no such host", QStringLiteral("https://pay.invalid/pay/gateway"), "ok", options(), false,
         QStringLiteral("找不到支付网关 pay.invalid，请检查支付网关地址")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const https::Result r =
            https::post(c.url, pay(QString::fromLatin1(c.code), "XST", 1).body, "text/xml; charset=UTF-8", c.options);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.timedOut, c.timedOut);
        // The whole text is compared, with the address and the limit filled in, so a change of
        // wording in the transport code shows here.
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.body.isEmpty());
    }

    // Nothing goes out in the clear, nor anywhere but over HTTPS.
    for (const char* url : {"http://127.0.0.1:1/pay/gateway", "file:///etc/passwd", ""}) {
        const https::Result r = https::post(url, "x", "text/xml", options());
        EXPECT_FALSE(r.ok) << url;
        EXPECT_FALSE(r.error.isEmpty()) << url;
    }
}

TEST_F(HttpsPayTest, JobRunsOffTheWindowThreadAndCanBeGivenUp)
{
    https::PostJob job;
    QEventLoop loop;
    https::Result got;
    int finished = 0;
    // Counts the results as well as keeping the last one, so a result that should not come is
    // noticed.
    QObject::connect(&job, &https::PostJob::finished, [&](const https::Result& r) {
        got = r;
        ++finished;
        loop.quit();
    });
    ASSERT_TRUE(job.start(gateway->url(), pay("ok", "XSJ1", 5).body, "text/xml; charset=UTF-8", options()));
    EXPECT_TRUE(job.running());
    EXPECT_FALSE(job.start(gateway->url(), "x", "text/xml", options()));   // one at a time
    loop.exec();
    // One result only: the start refused above neither reported anything nor disturbed the running
    // request.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(got.ok);
    EXPECT_FALSE(job.running());

    // Given up while the gateway keeps silent: no result comes, and the job
    // is free for the next request at once.
    ASSERT_TRUE(job.start(gateway->url(), pay("silent", "XSJ2", 5).body, "text/xml; charset=UTF-8", options()));
    job.cancel();
    EXPECT_FALSE(job.running());
    ASSERT_TRUE(job.start(gateway->url(), pay("ok", "XSJ3", 5).body, "text/xml; charset=UTF-8", options()));
    loop.exec();
    // Two and not three, and the body names XSJ3: the result belongs to the new request, not to
    // the one given up.
    EXPECT_EQ(finished, 2);
    EXPECT_TRUE(got.ok);
    EXPECT_TRUE(got.body.contains("XSJ3"));
}

}  // namespace
