#pragma once
#include "platform/net/background.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

// One HTTPS POST through libcurl. The peer's certificate and name are
// checked; a certificate file may be named as the one authority trusted
// (a private gateway, the tests' local one).
namespace https {

struct Options {
    int connectTimeoutMs = 90000;
    int readTimeoutMs = 90000;   // no byte moving for this long ends the request
    QString caFile;              // empty: the system's authorities
};

struct Result {
    bool ok = false;          // a reply with HTTP status 2xx came
    bool cancelled = false;   // given up by the caller
    bool timedOut = false;
    long httpStatus = 0;
    QByteArray body;
    QString error;            // why not ok
};

// Blocks: call it off the user-interface thread. cancel is looked at while
// the request waits (at least about once a second).
Result post(const QString& url, const QByteArray& body, const QByteArray& contentType, const Options& options,
            const std::atomic<bool>* cancel = nullptr);

// The same on a thread of its own: the window stays alive meanwhile.
// finished comes once a request, on the user-interface thread; a request
// given up (cancel, or the job destroyed) brings no finished.
class PostJob : public QObject {
    Q_OBJECT
public:
    explicit PostJob(QObject* parent = nullptr);
    ~PostJob() override;
    // Refused (false) while a request is under way.
    bool start(const QString& url, const QByteArray& body, const QByteArray& contentType, const Options& options);
    void cancel() { m_call.cancel(); }
    bool running() const { return m_call.running(); }

signals:
    void finished(const https::Result& result);

private:
    BackgroundCall m_call;
};

}  // namespace https
