/*
 * Sends one HTTPS POST through libcurl and turns whatever happens into a Result: the reply's body,
 * or a message for the user. post keeps a Transfer on its own stack and lends it to two callbacks:
 * collect gathers the reply, progress watches the cancel flag and the silence on the line. When
 * the request has ended, curl's code and the flag in Transfer together pick the outcome. PostJob
 * runs the same function through BackgroundCall and emits the Result on the user-interface thread.
 */
#include "platform/net/https.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace https {

namespace {

// Must live until curl_easy_perform returns, since curl holds pointers to it. lastDown and lastUp
// start at -1, a count curl never reports, so the first look at the counters restarts the silence
// clock.
struct Transfer {
    const std::atomic<bool>* cancel = nullptr;
    QByteArray reply;
    int readTimeoutMs = 0;
    QElapsedTimer sinceLastByte;
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
    bool timedOut = false;
};

// The reply may come in several pieces, so each is appended. Returning less than was handed over
// would make curl fail the transfer.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    t->reply.append(data, qsizetype(size * count));
    return size * count;
}

// libcurl has no read time-out of its own: a request whose bytes stop
// moving for longer than the time-out is ended here, as is a given-up one.
int progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel && t->cancel->load())
        return 1;
    if (dlnow != t->lastDown || ulnow != t->lastUp) {
        t->lastDown = dlnow;
        t->lastUp = ulnow;
        t->sinceLastByte.restart();
    } else if (t->readTimeoutMs > 0 && t->sinceLastByte.elapsed() > t->readTimeoutMs) {
        // A return other than 0 ends the transfer with CURLE_ABORTED_BY_CALLBACK, for a give-up as
        // for silence; this flag is how post tells the two apart.
        t->timedOut = true;
        return 1;
    }
    return 0;
}

}  // namespace

Result post(const QString& url, const QByteArray& body, const QByteArray& contentType, const Options& options,
            const std::atomic<bool>* cancel)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Result r;
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        r.error = QStringLiteral("支付网关地址必须以 https:// 开头：") + url;
        return r;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("无法初始化网络连接");
        return r;
    }
    Transfer t;
    t.cancel = cancel;
    t.readTimeoutMs = options.readTimeoutMs;
    t.sinceLastByte.start();
    const QByteArray u = url.toUtf8();
    const QByteArray ca = options.caFile.toLocal8Bit();
    const QByteArray header = "Content-Type: " + contentType;
    curl_slist* headers = curl_slist_append(nullptr, header.constData());
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl keeps the pointer and makes no copy, so body has to stay unchanged until perform
    // returns. The size is given apart because the body may hold zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Without this curl never calls progress, and neither the cancel flag nor the read time-out
    // would work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.httpStatus);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    const QUrl parsed(url);
    const QString where = parsed.host() + u':' + QString::number(parsed.port(443));
    const auto seconds = [](int ms) { return QString::number(ms / 1000.0, 'g', 4); };
    if (code == CURLE_ABORTED_BY_CALLBACK && t.timedOut) {
        r.timedOut = true;
        r.error = QStringLiteral("支付网关 %1 在 %2 秒内没有回复").arg(where, seconds(options.readTimeoutMs));
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        r.cancelled = true;
        r.error = QStringLiteral("已放弃");
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        // curl itself was given the connect time-out only, so its own time-out code means the
        // connection was not made in time.
        r.timedOut = true;
        r.error = QStringLiteral("%2 秒内连不上支付网关 %1").arg(where, seconds(options.connectTimeoutMs));
    } else if (code == CURLE_COULDNT_RESOLVE_HOST) {
        r.error = QStringLiteral("找不到支付网关 %1，请检查支付网关地址").arg(parsed.host());
    } else if (code == CURLE_COULDNT_CONNECT) {
        r.error = QStringLiteral("无法连接支付网关 %1").arg(where);
    } else if (code == CURLE_PEER_FAILED_VERIFICATION) {
        r.error = QStringLiteral("支付网关 %1 的证书不受信任，付款请求没有发送").arg(where);
    } else if (code == CURLE_SSL_CONNECT_ERROR) {
        r.error = QStringLiteral("与支付网关 %1 建立加密连接失败").arg(where);
    } else if (code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR) {
        r.error = QStringLiteral("支付网关 %1 中断了连接，没有回复").arg(where);
    } else if (code != CURLE_OK) {
        r.error = QStringLiteral("与支付网关 %1 通信失败（错误代码 %2）").arg(where).arg(int(code));
    } else if (r.httpStatus < 200 || r.httpStatus > 299) {
        // For curl an error status is still a completed transfer, and redirects are not followed,
        // so a 302 ends here as well. The body of such a reply is dropped.
        r.error = QStringLiteral("支付网关 %1 回复了 HTTP 错误 %2").arg(where).arg(r.httpStatus);
    } else {
        r.ok = true;
        r.body = t.reply;
    }
    return r;
}

PostJob::PostJob(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<https::Result>();
}

// Destroying m_call cancels a request under way, so no finished follows.
PostJob::~PostJob() = default;

bool PostJob::start(const QString& url, const QByteArray& body, const QByteArray& contentType, const Options& options)
{
    // The arguments are captured by value, as the thread may outlive the job. BackgroundCall
    // clears its running mark before the second lambda runs, so a slot on finished can start the
    // next request at once.
    return m_call.start<Result>([=](const std::atomic<bool>* cancel) { return post(url, body, contentType, options, cancel); },
                                [this](const Result& r) { emit finished(r); });
}

}  // namespace https
