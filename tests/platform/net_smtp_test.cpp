#include "platform/net/smtp.h"
#include "platform/net_smtpsink.h"
#include "platform/office/excel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Part {
    QByteArray headers;
    QByteArray body;   // decoded
};

// The parts of a multipart/mixed message, bodies base64-decoded.
QList<Part> partsOf(const QByteArray& raw)
{
    const auto m = QRegularExpression(QStringLiteral("boundary=\"([^\"]+)\"")).match(QString::fromLatin1(raw));
    QList<Part> out;
    if (!m.hasMatch())
        return out;
    const QByteArray sep = "--" + m.captured(1).toLatin1();
    QByteArray all = raw;
    all.replace("\r\n", "\n");
    const QList<QByteArray> pieces = all.split('\n');
    QList<QByteArray> current;
    bool inPart = false;
    auto flush = [&] {
        if (!inPart)
            return;
        const QByteArray text = current.join('\n');
        const int blank = text.indexOf("\n\n");
        Part p;
        p.headers = text.left(blank);
        p.body = QByteArray::fromBase64(text.mid(blank + 2).replace('\n', ""));
        out << p;
        current.clear();
    };
    for (const QByteArray& line : pieces) {
        if (line.startsWith(sep)) {
            flush();
            inPart = !line.startsWith(sep + "--");
            continue;
        }
        if (inPart)
            current << line;
    }
    return out;
}

QString decodedHeader(const QByteArray& raw, const QByteArray& name)
{
    QByteArray all = raw;
    all.replace("\r\n ", " ");
    for (const QByteArray& line : all.split('\n'))
        if (line.startsWith(name + ": ")) {
            QString out;
            const auto words = QRegularExpression(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="))
                                   .globalMatch(QString::fromLatin1(line.mid(name.size() + 2)));
            auto it = words;
            if (!it.hasNext())
                return QString::fromUtf8(line.mid(name.size() + 2)).trimmed();
            while (it.hasNext())
                out += QString::fromUtf8(QByteArray::fromBase64(it.next().captured(1).toLatin1()));
            return out;
        }
    return {};
}

// The message as a mail reader sees it: Python's own MIME parser gives the
// subject, the text and each attachment's decoded name and bytes.
QJsonObject readByMailReader(const QByteArray& raw)
{
    QTemporaryDir dir;
    const QString eml = dir.filePath(QStringLiteral("m.eml"));
    QFile f(eml);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(raw);
    f.close();
    const char* script = R"(
import base64, email, email.policy, json, sys
m = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
out = {"subject": str(m["subject"]), "text": m.get_body(("plain",)).get_content(), "files": []}
for a in m.iter_attachments():
    out["files"].append({"name": a.get_filename(), "type": a.get_content_type(),
                         "data": base64.b64encode(a.get_content()).decode()})
print(json.dumps(out))
)";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), eml});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

TEST(NetSmtp, MailWithWorkbookReachesTheServer)
{
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0) << "python3 sink did not start";
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("商品库存.xlsx"));
    QString error;
    ASSERT_TRUE(office::writeXlsx(book, QStringLiteral("Sheet1"), {QStringLiteral("商品编号"), QStringLiteral("数量")},
                                  {{QStringLiteral("20000001"), 12.5}}, &error))
        << error.toStdString();
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bookBytes = f.readAll();

    smtp::Message m;
    m.from = QStringLiteral("sender@example.com");
    m.to = {QStringLiteral("boss@example.com")};
    m.subject = QStringLiteral("2026-03-14 日数据报表");
    m.body = QStringLiteral("2026-03-14 日数据报表，详见附件。");
    m.highPriority = true;
    m.attachments = {{book, {}}};
    smtp::Server s;
    s.host = sink.host();
    s.user = QStringLiteral("sender@example.com");
    s.password = QStringLiteral("ABCDEFGHIJKLMNOP");
    const smtp::Result r = smtp::send(s, m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    const QJsonObject env = sink.envelope(1);
    EXPECT_EQ(env.value("from").toString(), QStringLiteral("sender@example.com"));
    EXPECT_EQ(env.value("to").toArray().first().toString(), QStringLiteral("boss@example.com"));
    EXPECT_EQ(env.value("user").toString(), QStringLiteral("sender@example.com"));
    EXPECT_EQ(env.value("password").toString(), QStringLiteral("ABCDEFGHIJKLMNOP"));

    const QByteArray raw = sink.message(1);
    EXPECT_EQ(decodedHeader(raw, "Subject"), m.subject);
    EXPECT_TRUE(raw.contains("X-Priority: 1"));
    const QList<Part> parts = partsOf(raw);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QString::fromUtf8(parts[0].body), m.body);
    EXPECT_TRUE(parts[1].headers.contains("spreadsheetml"));
    EXPECT_TRUE(parts[1].headers.contains("attachment"));
    EXPECT_EQ(parts[1].body, bookBytes);
    // the attachment's name survives the header encoding
    const auto name = QRegularExpression(QStringLiteral("filename=\"=\\?UTF-8\\?B\\?([^?]*)\\?=\""))
                          .match(QString::fromLatin1(parts[1].headers));
    ASSERT_TRUE(name.hasMatch());
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(name.captured(1).toLatin1())), QStringLiteral("商品库存.xlsx"));

    // and a mail reader that is not ours finds the same
    const QJsonObject read = readByMailReader(raw);
    ASSERT_FALSE(read.isEmpty()) << "python3 could not read the message";
    EXPECT_EQ(read.value("subject").toString(), m.subject);
    EXPECT_EQ(read.value("text").toString(), m.body);
    const QJsonArray files = read.value("files").toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].toObject().value("name").toString(), QStringLiteral("商品库存.xlsx"));
    EXPECT_EQ(files[0].toObject().value("type").toString(),
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    const QByteArray received = QByteArray::fromBase64(files[0].toObject().value("data").toString().toLatin1());
    EXPECT_EQ(received, bookBytes);
    // the workbook still opens as the sheet that was written
    const QString back = dir.filePath(QStringLiteral("收到的.xlsx"));
    QFile out(back);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(received);
    out.close();
    office::Sheet sheet;
    ASSERT_TRUE(office::readFirstSheet(back, &sheet));
    ASSERT_EQ(sheet.rows.size(), 2);
    EXPECT_EQ(sheet.rows[0][0].toString(), QStringLiteral("商品编号"));
    EXPECT_EQ(sheet.rows[1][1].toDouble(), 12.5);
}

TEST(NetSmtp, ServerGivenWithItsSchemeIsReached)
{
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0);
    smtp::Message m;
    m.from = QStringLiteral("a@example.com");
    m.to = {QStringLiteral("b@example.com")};
    m.subject = QStringLiteral("测试邮件");
    m.body = QStringLiteral("测试邮件，没有其他信息了。");
    smtp::Server s;
    s.host = QStringLiteral("smtp://") + sink.host();
    const smtp::Result r = smtp::send(s, m);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readByMailReader(sink.message(1)).value("text").toString(), m.body);
}

// Every refusal of the server comes back as a failure with its reason, and
// the server keeps no message.
TEST(NetSmtp, RefusalsOfTheServerAreReported)
{
    const struct {
        const char* mode;
        const char* reasonPart;   // in the error text, lower-cased
    } cases[] = {
        {"reject-auth", "login"},
        {"reject-rcpt", "550"},
        {"reject-data", ""},   // libcurl names no code here, only the failure
        {"hang-up", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        qputenv("JXC_SMTP_SINK_MODE", c.mode);
        SmtpSink sink;
        qunsetenv("JXC_SMTP_SINK_MODE");
        ASSERT_GT(sink.port(), 0);
        smtp::Message m;
        m.from = QStringLiteral("a@example.com");
        m.to = {QStringLiteral("b@example.com")};
        m.subject = QStringLiteral("测试邮件");
        smtp::Server s;
        s.host = sink.host();
        s.user = QStringLiteral("a@example.com");
        s.password = QStringLiteral("wrong");
        s.timeoutSeconds = 10;
        const smtp::Result r = smtp::send(s, m);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.connected);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(r.error.toLower().contains(QString::fromLatin1(c.reasonPart))) << r.error.toStdString();
        EXPECT_TRUE(sink.message(1).isEmpty());
    }
}

// Addresses that would break the SMTP commands or the headers are refused
// before anything is sent.
TEST(NetSmtp, AddressesWithLineBreaksAreRefused)
{
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0);
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"a@example.com\r\nRCPT TO:<x@evil.com>", "b@example.com"},
        {"a@example.com", "b@example.com>\r\nBcc: x@evil.com"},
        {"a@example.com", ""},
        {"", "b@example.com"},
    };
    for (const auto& c : cases) {
        smtp::Message m;
        m.from = QString::fromUtf8(c.from);
        m.to = {QString::fromUtf8(c.to)};
        SCOPED_TRACE(m.from.toStdString() + " -> " + m.to.first().toStdString());
        smtp::Server s;
        s.host = sink.host();
        const smtp::Result r = smtp::send(s, m);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("邮件地址不正确"));
    }
    EXPECT_TRUE(sink.message(1).isEmpty());
}

TEST(NetSmtp, FailuresAreReportedNotSwallowed)
{
    smtp::Message m;
    m.from = QStringLiteral("a@example.com");
    m.to = {QStringLiteral("b@example.com")};
    m.subject = QStringLiteral("测试邮件");

    // nobody listens: a port that was free a moment ago
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    ::close(fd);
    smtp::Server s;
    s.host = QStringLiteral("127.0.0.1:%1").arg(port);
    smtp::Result r = smtp::send(s, m);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.connected);
    EXPECT_FALSE(r.error.isEmpty());

    // an attachment that cannot be read sends nothing
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0);
    s.host = sink.host();
    m.attachments = {{QStringLiteral("/nonexistent/入库统计表 .xls"), {}}};
    r = smtp::send(s, m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(sink.message(1).isEmpty());
}

}  // namespace
