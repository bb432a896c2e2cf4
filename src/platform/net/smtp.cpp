/*
 * Builds a mail as MIME text, hands it to an SMTP server through libcurl and works out from the
 * conversation why a sending failed. send checks the addresses, has buildMessage read and encode
 * everything in memory, splits the server's name into scheme, host and port, and runs the
 * transfer, which readChunk feeds. Meanwhile trace notes the last command and its reply in a
 * Conversation, and progress ends the transfer on a give-up or at the time limit. The Result is
 * chosen from curl's code and those notes together. SendJob does the same on a thread of its own.
 */
#include "platform/net/smtp.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QUuid>

#include <curl/curl.h>
#include <mutex>
#include <sys/socket.h>
#include <stdexcept>

namespace smtp {
namespace {

// RFC 2047 words short enough for a header line; never splits a surrogate pair.
QByteArray encodedWords(const QString& text)
{
    // Printable ASCII goes out as it is. A control character makes the text count as not plain, so
    // a line break in a subject ends up inside base64 and cannot begin a new header.
    bool plain = true;
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            plain = false;
    if (plain)
        return text.toLatin1();
    QByteArray out;
    int i = 0;
    while (i < text.size()) {
        // Twelve UTF-16 units make at most 36 bytes of UTF-8, hence 48 characters of base64 and 60
        // with the frame, under the 75 that RFC 2047 allows a word. Twenty Chinese characters
        // become words of 12 and 8.
        int n = qMin(12, int(text.size()) - i);
        // The high half moves on to the next word with its partner. More text follows here, so n
        // was 12 and becomes 11: the loop still moves forward.
        if (i + n < text.size() && text.at(i + n - 1).isHighSurrogate())
            --n;
        // A line break followed by a space folds the header. Readers drop the white space between
        // neighbouring encoded words, so the text joins up again.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + text.mid(i, n).toUtf8().toBase64() + "?=";
        i += n;
    }
    return out;
}

QByteArray wrappedBase64(const QByteArray& data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    // MIME allows base64 lines of at most 76 characters: 100 bytes give 136 characters, a line of
    // 76 and one of 60. Empty data gives no line at all.
    for (int i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

QByteArray angle(const QString& address) { return "<" + address.trimmed().toUtf8() + ">"; }

// An address with a line break or another control character would end the
// SMTP command or the header it is written into.
bool plainAddress(const QString& address)
{
    // Trimmed first because angle and the To header trim too; what counts is what gets written.
    const QString a = address.trimmed();
    if (a.isEmpty())
        return false;
    for (QChar c : a)
        if (c.unicode() < 32 || c.unicode() == 127 || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    return true;
}

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

size_t readChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* u = static_cast<Upload*>(user);
    const size_t room = size * count;
    // pos never passes the size, so this cannot wrap round. Once all is sent n is 0, which tells
    // curl that the message is complete.
    const size_t left = size_t(u->data.size() - u->pos);
    const size_t n = qMin(room, left);
    memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

}  // namespace

QByteArray buildMessage(const Message& m)
{
    // The boundary must not turn up inside a part. The parts' contents are base64, which has no
    // underscore, so this prefix cannot occur there.
    const QByteArray boundary = "=_jxc_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QStringList to;
    for (const QString& t : m.to)
        to << t.trimmed();
    QByteArray out;
    out += "From: " + angle(m.from) + "\r\n";
    out += "To: " + to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    out += "Subject: " + encodedWords(m.subject) + "\r\n";
    out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@jxc>\r\n";
    if (m.highPriority)
        out += "X-Priority: 1\r\nImportance: High\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";

    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // As base64 the text needs no care for SMTP's limits on line length or for lines that begin
    // with a dot.
    out += wrappedBase64(m.body.toUtf8());

    QMimeDatabase mimes;
    for (const Attachment& a : m.attachments) {
        QFile f(a.path);
        // One unreadable file stops the whole mail; it is not sent without the attachment. send
        // turns the exception into Failure::Refused.
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("附件无法读取：%1").arg(a.path).toStdString());
        const QByteArray content = f.readAll();
        const QString name = a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name;
        // Judged by the extension of the name the recipient sees, not by the file's content; an
        // unknown extension gives application/octet-stream.
        const QByteArray type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toLatin1();
        const QByteArray word = encodedWords(name);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + type + "; name=\"" + word + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        // The encoded word for common mail programs, the RFC 2231 form for
        // strict readers; those that know both take the latter.
        out += "Content-Disposition: attachment; filename=\"" + word + "\";\r\n filename*=UTF-8''"
            + name.toUtf8().toPercentEncoding() + "\r\n\r\n";
        out += wrappedBase64(content);
    }
    // The two dashes after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

namespace {

// What the conversation went through, for the reason of a failure: the last
// command's verb (never its arguments: a login's carry the password) and the
// server's reply to it.
struct Conversation {
    const std::atomic<bool>* cancel = nullptr;
    QElapsedTimer clock;
    // With 0 or less, progress keeps no limit.
    qint64 limitMs = 0;   // the whole conversation
    bool timedOut = false;
    QByteArray verb;
    QByteArray reply;
    // Tells a server that never spoke (NotReached) from one that fell silent or broke off later.
    bool greeted = false;
    bool quitting = false;
};

// Called by curl for each piece of the conversation; only commands and replies are noted. After
// RCPT TO and a reply of 550, verb is RCPT and reply the 550 line, from which send concludes that
// the recipient was refused.
int trace(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* c = static_cast<Conversation*>(user);
    const QByteArray text(data, qsizetype(size));
    if (type == CURLINFO_HEADER_OUT) {
        // the message's closing dot belongs to DATA; the goodbye after a
        // refusal must not hide it
        const QByteArray verb = text.trimmed().split(' ').value(0).toUpper();
        if (verb == "QUIT")
            c->quitting = true;
        // an answer to the server's login challenge (334) carries the
        // credentials: it stays part of AUTH
        const bool challenged = c->verb == "AUTH" && c->reply.startsWith("334");
        // Both ask the server something new, so the earlier reply (354 for the text, 334 for the
        // login) is cleared while the verb stays. A 550 after the dot then counts as DATA refused,
        // a 535 after the credentials as AUTH refused.
        if (verb == "." || challenged)
            c->reply.clear();
        if (verb == "." || c->quitting || challenged)
            return 0;
        c->verb = verb.startsWith("AUTH") ? QByteArray("AUTH") : verb;
        c->reply.clear();
    } else if (type == CURLINFO_HEADER_IN && !c->quitting) {
        c->greeted = true;
        // a reply of several lines ends with the one that counts
        for (const QByteArray& line : text.split('\n'))
            if (!line.trimmed().isEmpty())
                c->reply = line.trimmed();
    }
    return 0;
}

// libcurl times each reply on its own: the whole conversation's time-out is
// kept here, as is the caller's giving up.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // curl asks about once a second even when nothing moves. Both returns of 1 look alike to curl,
    // so timedOut has to be set for the limit.
    auto* c = static_cast<Conversation*>(user);
    if (c->cancel && c->cancel->load())
        return 1;
    if (c->limitMs > 0 && c->clock.elapsed() > c->limitMs) {
        c->timedOut = true;
        return 1;
    }
    return 0;
}

// The server refused: its own words follow ours.
QString withReply(const QString& what, const QByteArray& reply)
{
    return reply.isEmpty() ? what : what + QStringLiteral("（服务器回复：%1）").arg(replyText(reply));
}

// For the ends before curl runs. On every way out of send, connected is false exactly when the
// failure is NotReached; a mail refused for its address or attachment thus counts as connected,
// though no server was tried.
Result failed(Failure failure, const QString& error, bool connected)
{
    Result r;
    r.failure = failure;
    r.error = error;
    r.connected = connected;
    return r;
}

}  // namespace

QString replyText(const QByteArray& reply)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The bytes are decoded as the result becomes a QString, so hasError can be asked only after
    // this line.
    const QString text = utf8(reply);
    if (!utf8.hasError())
        return text;
    // a Chinese server writes its own words in GBK (GB18030 reads it)
    QStringDecoder gbk("GB18030");
    if (!gbk.isValid())
        return text;
    const QString chinese = gbk(reply);
    // When the bytes are valid in neither encoding, the UTF-8 reading stands, with replacement
    // characters where it failed.
    return gbk.hasError() ? text : chinese;
}

Result send(const Server& server, const Message& message, const std::atomic<bool>* cancel)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    bool addressesOk = plainAddress(message.from) && !message.to.isEmpty();
    for (const QString& t : message.to)
        addressesOk = addressesOk && plainAddress(t);
    if (!addressesOk)
        return failed(Failure::Refused, QStringLiteral("邮件地址不正确"), true);
    Upload upload;
    try {
        // Built whole before connecting, so an unreadable attachment is found before the server
        // hears anything. upload has to live until perform returns, as readChunk reads from it.
        upload.data = buildMessage(message);
    } catch (const std::exception& e) {
        return failed(Failure::Refused, QString::fromUtf8(e.what()), true);
    }

    QString host = server.host.trimmed();
    int port = server.port;
    bool ssl = false;
    if (host.startsWith(QLatin1String("smtps://"), Qt::CaseInsensitive)) {
        ssl = true;
        host.remove(0, 8);
        if (!host.contains(QLatin1Char(':')))
            port = 465;
    } else if (host.startsWith(QLatin1String("smtp://"), Qt::CaseInsensitive)) {
        host.remove(0, 7);
    }
    // Has to come before the port is looked for: host:587/ would leave "587/", which is not a
    // number.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        // Without a number after the last colon the name stays whole and the port is left as it
        // was.
        if (ok) {
            port = p;
            host.truncate(colon);
        }
    }
    // Port 465 means TLS from the first byte, even when no scheme was given.
    ssl = ssl || port == 465;
    const QString where = host + u':' + QString::number(port);
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(ssl ? "smtps" : "smtp", host).arg(port).toUtf8();
    const QByteArray from = angle(message.from);
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray ca = server.caFile.toLocal8Bit();

    CURL* curl = curl_easy_init();
    if (!curl)
        return failed(Failure::NotReached, QStringLiteral("无法初始化网络连接"), false);
    curl_slist* rcpt = nullptr;
    // curl_slist_append copies the text, so the temporary may go; the list itself has to last
    // until after perform.
    for (const QString& t : message.to)
        rcpt = curl_slist_append(rcpt, angle(t).constData());
    Conversation talk;
    talk.cancel = cancel;
    talk.limitMs = qint64(server.timeoutSeconds) * 1000;
    // Started before the connection, so name lookup and TLS handshake count towards the limit too.
    talk.clock.start();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // A password never goes out in the clear: with a login, STARTTLS is a
    // must; without one, it is taken when offered.
    if (!ssl)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(user.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Where the server takes a size, curl announces it with MAIL, so a mail too big can be refused
    // before its text is sent.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(server.timeoutSeconds));
    // each reply is waited for 120 s on its own unless told otherwise: the
    // whole conversation's time-out is the one that counts
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Without VERBOSE curl never calls the debug function, and every refusal would lose its verb
    // and reply.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, trace);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &talk);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &talk);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl);
    // A server that stopped answering would be waited for once more, for
    // the reply to the goodbye: the connection is cut instead.
    curl_socket_t socket = CURL_SOCKET_BAD;
    // Must be done before curl_easy_cleanup, which says the goodbye and closes the socket.
    if ((talk.timedOut || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_ABORTED_BY_CALLBACK)
        && curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    Result r;
    r.ok = code == CURLE_OK;
    r.connected = true;
    if (r.ok)
        return r;
    // SMTP replies starting with 4 are refusals for now, those with 5 refusals for good. Another
    // last reply, say a 250 before the connection broke, explains nothing and is not quoted.
    const bool refused = talk.reply.startsWith('4') || talk.reply.startsWith('5');
    if (refused)
        r.serverReply = replyText(talk.reply);
    const QByteArray reply = refused ? talk.reply : QByteArray();
    // A limit reached in progress comes back from curl as an aborted callback; without this
    // mapping it would be reported as the user's giving up.
    switch (talk.timedOut ? CURLE_OPERATION_TIMEDOUT : code) {
    case CURLE_ABORTED_BY_CALLBACK:
        r.failure = Failure::Cancelled;
        r.error = QStringLiteral("已放弃发送");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        r.failure = Failure::NotReached;
        r.error = QStringLiteral("找不到邮件服务器 %1，请检查SMTP邮件服务器的名称").arg(host);
        break;
    case CURLE_COULDNT_CONNECT:
        r.failure = Failure::NotReached;
        r.error = QStringLiteral("无法连接邮件服务器 %1").arg(where);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        r.failure = talk.greeted ? Failure::TimedOut : Failure::NotReached;
        r.error = talk.greeted
            ? QStringLiteral("邮件服务器 %1 在 %2 秒内没有回复").arg(where).arg(server.timeoutSeconds)
            : QStringLiteral("邮件服务器 %1 在 %2 秒内没有应答").arg(where).arg(server.connectTimeoutSeconds);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        r.failure = Failure::Certificate;
        r.error = QStringLiteral("邮件服务器 %1 的证书不受信任，邮件没有发送").arg(where);
        break;
    case CURLE_USE_SSL_FAILED:
        r.failure = Failure::NoEncryption;
        r.error = withReply(QStringLiteral("邮件服务器 %1 不支持加密连接（STARTTLS），为保护邮箱密码，没有登录，邮件没有发送")
                                .arg(where),
                            reply);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        r.failure = Failure::NoEncryption;
        r.error = QStringLiteral("与邮件服务器 %1 建立加密连接失败，邮件没有发送").arg(where);
        break;
    case CURLE_LOGIN_DENIED:
        r.failure = Failure::Login;
        r.error = withReply(QStringLiteral("邮箱账号或授权密码不正确，邮件服务器拒绝登录"), reply);
        break;
    default:
        // curl's code does not settle it here, so the refused command does. A 552 after the mail's
        // text finds verb at DATA and becomes Failure::Message.
        if (refused && talk.verb == "AUTH") {
            r.failure = Failure::Login;
            r.error = withReply(QStringLiteral("邮箱账号或授权密码不正确，邮件服务器拒绝登录"), reply);
        } else if (refused && talk.verb == "RCPT") {
            r.failure = Failure::Recipient;
            r.error = withReply(QStringLiteral("邮件服务器拒绝了收件人 %1").arg(message.to.join(QStringLiteral("，"))), reply);
        } else if (refused && talk.verb == "MAIL") {
            r.failure = Failure::Recipient;
            r.error = withReply(QStringLiteral("邮件服务器拒绝了发件人 %1").arg(message.from.trimmed()), reply);
        } else if (refused && talk.verb == "DATA") {
            r.failure = Failure::Message;
            r.error = withReply(QStringLiteral("邮件服务器拒绝接收这封邮件"), reply);
        } else if (refused) {
            r.failure = Failure::Message;
            r.error = withReply(QStringLiteral("邮件服务器拒绝了发送"), reply);
        } else if (!talk.greeted) {
            r.failure = Failure::NotReached;
            r.error = QStringLiteral("邮件服务器 %1 没有应答就断开了连接").arg(where);
        } else {
            // The server had spoken but refused nothing, so the connection broke off midway.
            r.failure = Failure::Message;
            r.error = QStringLiteral("邮件服务器 %1 中断了连接，邮件没有发送").arg(where);
        }
    }
    r.connected = r.failure != Failure::NotReached;
    return r;
}

SendJob::SendJob(QObject* parent) : QObject(parent) {}

bool SendJob::start(const Server& server, const Message& message, std::shared_ptr<const void> hold)
{
    // The lambda never reads hold; its copy keeps the object alive as long as the thread's
    // function, even when the job is destroyed before the mail is out.
    return m_call.start<Result>(
        [server, message, hold](const std::atomic<bool>* cancel) { return send(server, message, cancel); },
        [this](const Result& r) { emit finished(r); });
}

}  // namespace smtp
