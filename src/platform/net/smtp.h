#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

#include "platform/net/background.h"

// Sends one mail over SMTP with libcurl. Port 465 (or a server given as
// "smtps://host[:port]") speaks TLS from the start; elsewhere the connection
// is upgraded with STARTTLS. A login (a user is given) goes only over an
// encrypted connection: a server that offers no STARTTLS is then refused
// before anything is sent. Without a login, STARTTLS is used when offered.
namespace smtp {

struct Attachment {
    QString path;   // file read at send time
    QString name;   // name the recipient sees; the file's own name when empty
};

struct Message {
    QString from;
    QStringList to;
    QString subject;
    QString body;             // plain text
    bool highPriority = false;
    QList<Attachment> attachments;
};

struct Server {
    QString host;             // "smtp.example.com" or "smtp.example.com:587"
    int port = 25;            // used when host names none
    QString user;
    QString password;
    int connectTimeoutSeconds = 20;   // until the server's greeting
    int timeoutSeconds = 60;          // the whole conversation
    QString caFile;                   // empty: the system's authorities
};

enum class Failure {
    None,
    Refused,        // address or attachment refused before connecting
    NotReached,     // no such host, nobody listening, or no greeting in time
    TimedOut,       // the server stopped answering
    Certificate,    // the server's certificate is not trusted
    NoEncryption,   // a login was due but the connection could not be encrypted
    Login,          // the server refused the login
    Recipient,      // the server refused the sender or a recipient
    Message,        // the server refused the message, or broke off
    Cancelled,
};

struct Result {
    bool ok = false;
    bool connected = false;   // false: the connection failed (server not reached)
    Failure failure = Failure::None;
    QString error;            // why not ok, in Chinese, with the server's reply where it gave one
    QString serverReply;      // the server's last reply line, when it refused
};

// The whole message as it goes on the wire (headers, text part and the
// base64 attachments, UTF-8 throughout). Throws std::runtime_error when an
// attachment cannot be read.
QByteArray buildMessage(const Message& message);

// Refuses, without connecting, a sender or recipient that is empty or holds
// a control character or angle bracket, and an unreadable attachment.
// Blocks: call it off the user-interface thread. cancel is looked at while
// the conversation waits (at least about once a second).
Result send(const Server& server, const Message& message, const std::atomic<bool>* cancel = nullptr);

// A server's reply as text: UTF-8 where it is valid UTF-8, else GBK.
QString replyText(const QByteArray& reply);

// The same on a thread of its own: the window stays alive meanwhile.
// finished comes once a mail, on the user-interface thread; a mail given up
// (cancel, or the job destroyed) brings no finished. hold is kept alive until
// the mail went (the folder of its attachments).
class SendJob : public QObject {
    Q_OBJECT
public:
    explicit SendJob(QObject* parent = nullptr);
    // Refused (false) while a mail is under way.
    bool start(const Server& server, const Message& message, std::shared_ptr<const void> hold = {});
    void cancel() { m_call.cancel(); }
    bool running() const { return m_call.running(); }

signals:
    void finished(const smtp::Result& result);

private:
    BackgroundCall m_call;
};

}  // namespace smtp
