#include "platform/net/smtp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

#include <curl/curl.h>
#include <mutex>
#include <stdexcept>

namespace smtp {
namespace {

// RFC 2047 words short enough for a header line; never splits a surrogate pair.
QByteArray encodedWords(const QString& text)
{
    bool plain = true;
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            plain = false;
    if (plain)
        return text.toLatin1();
    QByteArray out;
    int i = 0;
    while (i < text.size()) {
        int n = qMin(12, int(text.size()) - i);
        if (i + n < text.size() && text.at(i + n - 1).isHighSurrogate())
            --n;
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
    for (int i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

QByteArray angle(const QString& address) { return "<" + address.trimmed().toUtf8() + ">"; }

// An address with a line break or another control character would end the
// SMTP command or the header it is written into.
bool plainAddress(const QString& address)
{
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
    const size_t left = size_t(u->data.size() - u->pos);
    const size_t n = qMin(room, left);
    memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

}  // namespace

QByteArray buildMessage(const Message& m)
{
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
    out += wrappedBase64(m.body.toUtf8());

    QMimeDatabase mimes;
    for (const Attachment& a : m.attachments) {
        QFile f(a.path);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("附件无法读取：%1").arg(a.path).toStdString());
        const QByteArray content = f.readAll();
        const QString name = a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name;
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
    out += "--" + boundary + "--\r\n";
    return out;
}

Result send(const Server& server, const Message& message)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Result r;
    bool addressesOk = plainAddress(message.from) && !message.to.isEmpty();
    for (const QString& t : message.to)
        addressesOk = addressesOk && plainAddress(t);
    if (!addressesOk) {
        r.connected = true;
        r.error = QStringLiteral("邮件地址不正确");
        return r;
    }
    Upload upload;
    try {
        upload.data = buildMessage(message);
    } catch (const std::exception& e) {
        r.connected = true;
        r.error = QString::fromUtf8(e.what());
        return r;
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
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            host.truncate(colon);
        }
    }
    ssl = ssl || port == 465;
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(ssl ? "smtps" : "smtp", host).arg(port).toUtf8();
    const QByteArray from = angle(message.from);
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();

    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("libcurl");
        return r;
    }
    curl_slist* rcpt = nullptr;
    for (const QString& t : message.to)
        rcpt = curl_slist_append(rcpt, angle(t).constData());
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    if (!ssl)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(server.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);

    const CURLcode code = curl_easy_perform(curl);
    r.ok = code == CURLE_OK;
    r.connected = !(code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST
                    || (code == CURLE_OPERATION_TIMEDOUT && upload.pos == 0));
    if (!r.ok)
        r.error = errbuf[0] ? QString::fromUtf8(errbuf) : QString::fromUtf8(curl_easy_strerror(code));
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return r;
}

}  // namespace smtp
