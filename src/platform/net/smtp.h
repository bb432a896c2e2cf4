#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Sends one mail over SMTP with libcurl. The connection is upgraded with
// STARTTLS when the server offers it; port 465 (or a server given as
// "smtps://host[:port]") speaks SSL from the start. Credentials are used
// only when the server asks for authentication.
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
    int timeoutSeconds = 60;
};

struct Result {
    bool ok = false;
    bool connected = false;   // false: the connection failed (server not reached)
    QString error;
};

// The whole message as it goes on the wire (headers, text part and the
// base64 attachments, UTF-8 throughout). Throws std::runtime_error when an
// attachment cannot be read.
QByteArray buildMessage(const Message& message);

// Refuses, without connecting, a sender or recipient that is empty or holds
// a control character or angle bracket, and an unreadable attachment.
Result send(const Server& server, const Message& message);

}  // namespace smtp
