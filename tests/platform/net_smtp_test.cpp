/*
 * Sends mail through smtp::send and SendJob to a server on the local machine and compares what
 * arrived with what was sent. Each SmtpSink is started in a mode that decides how it offers
 * encryption or where it fails, and it records envelopes, raw messages and a list of events. The
 * raw message is read twice, by the small parsers here and by Python's mail library, so that a
 * mistake shared by sender and parser would still show. Failures are checked by kind, by their
 * exact Chinese text and by what the server did or did not receive.
 */
#include "platform/net/smtp.h"
#include "platform/net_smtpsink.h"
#include "platform/office/excel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One section of a mail. The headers stay as they were sent, encoded names included, with plain \n
// between the lines.
struct Part {
    QByteArray headers;
    QByteArray body;   // decoded
};

// The parts of a multipart/mixed message, bodies base64-decoded.
QList<Part> partsOf(const QByteArray& raw)
{
    // The separator is taken from the message's own header; a message without a quoted boundary
    // gives an empty list.
    const auto m = QRegularExpression(QStringLiteral("boundary=\"([^\"]+)\"")).match(QString::fromLatin1(raw));
    QList<Part> out;
    if (!m.hasMatch())
        return out;
    const QByteArray sep = "--" + m.captured(1).toLatin1();
    QByteArray all = raw;
    // With one kind of line end, the blank line after the headers can be found as two \n in a row.
    all.replace("\r\n", "\n");
    const QList<QByteArray> pieces = all.split('\n');
    QList<QByteArray> current;
    bool inPart = false;
    // Closes the part collected so far. Before the first separator there is none, so the headers
    // of the mail itself are never taken for a part.
    auto flush = [&] {
        if (!inPart)
            return;
        const QByteArray text = current.join('\n');
        // The first blank line ends the headers; what follows is the body, whose base64 lines are
        // joined again before decoding.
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
            // A separator with -- after it ends the message, so lines behind it are no longer
            // collected.
            inPart = !line.startsWith(sep + "--");
            continue;
        }
        if (inPart)
            current << line;
    }
    // A part is added when the next separator is met, so one that is cut off without a closing
    // separator is missing from the list.
    return out;
}

QString decodedHeader(const QByteArray& raw, const QByteArray& name)
{
    QByteArray all = raw;
    // A long header is folded onto lines that begin with a space; they are joined first so that
    // the search below sees each header as one line.
    all.replace("\r\n ", " ");
    // The first match from the top wins, so a header of the mail comes before one of the same name
    // in a part.
    for (const QByteArray& line : all.split('\n'))
        if (line.startsWith(name + ": ")) {
            QString out;
            const auto words = QRegularExpression(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="))
                                   .globalMatch(QString::fromLatin1(line.mid(name.size() + 2)));
            auto it = words;
            // A header with no encoded words is plain text and is returned as it stands, without
            // the \r left over from the split.
            if (!it.hasNext())
                return QString::fromUtf8(line.mid(name.size() + 2)).trimmed();
            // The words are decoded one by one and joined without the space between them. A
            // character split across two words would come out broken, so this also checks that the
            // sender cuts between characters.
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
    // Holds the message as a file for the script and is removed with its contents on return.
    QTemporaryDir dir;
    const QString eml = dir.filePath(QStringLiteral("m.eml"));
    QFile f(eml);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(raw);
    f.close();
    // The attachment travels as base64 because JSON cannot carry raw bytes. get_content gives
    // bytes for binary types but a string for text types, which b64encode refuses, so this reader
    // serves binary attachments only.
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
    // An empty object stands for each of these: python3 did not start, did not end within 20
    // seconds, or the script failed. A caller that needs the message has to check for it.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The server for the sink, as the program would be set: it trusts the
// sink's certificate only.
smtp::Server serverOf(const SmtpSink& sink, const QString& user = QString(), const QString& password = QString())
{
    smtp::Server s;
    s.host = sink.host();
    // Left empty by default, which means a mail without a login.
    s.user = user;
    s.password = password;
    // A test that wants the certificate refused clears this again.
    s.caFile = SmtpSink::certificate();
    s.timeoutSeconds = 10;
    return s;
}

// A new message at each call, so a test can change its copy and still compare against the original
// body.
smtp::Message testMail()
{
    smtp::Message m;
    m.from = QStringLiteral("a@example.com");
    m.to = {QStringLiteral("b@example.com")};
    m.subject = QStringLiteral("测试邮件");
    m.body = QStringLiteral("测试邮件，没有其他信息了。");
    return m;
}


TEST(NetSmtp, MailWithWorkbookReachesTheServer)
{
    // Comes before the sink is made, so that the test is skipped where the sink cannot run instead
    // of failing on its port.
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0) << "the local mail server did not start";
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("商品库存.xlsx"));
    QString error;
    ASSERT_TRUE(office::writeXlsx(book, QStringLiteral("Sheet1"), {QStringLiteral("商品编号"), QStringLiteral("数量")},
                                  {{QStringLiteral("20000001"), 12.5}}, &error))
        << error.toStdString();
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Kept from before the send, to compare byte for byte with both readings of the received mail.
    const QByteArray bookBytes = f.readAll();

    smtp::Message m;
    m.from = QStringLiteral("sender@example.com");
    m.to = {QStringLiteral("boss@example.com")};
    m.subject = QStringLiteral("2026-03-14 日数据报表");
    m.body = QStringLiteral("2026-03-14 日数据报表，详见附件。");
    m.highPriority = true;
    // The second value is left empty, and the name expected on arrival is that of the file itself,
    // without its folder.
    m.attachments = {{book, {}}};
    const smtp::Result r = smtp::send(serverOf(sink, "sender@example.com", "ABCDEFGHIJKLMNOP"), m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    // Messages are counted from 1, and this sink gets only this one.
    const QJsonObject env = sink.envelope(1);
    EXPECT_EQ(env.value("from").toString(), QStringLiteral("sender@example.com"));
    EXPECT_EQ(env.value("to").toArray().first().toString(), QStringLiteral("boss@example.com"));
    EXPECT_EQ(env.value("user").toString(), QStringLiteral("sender@example.com"));
    EXPECT_EQ(env.value("password").toString(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Shows that the login and the mail went over an encrypted connection.
    EXPECT_TRUE(env.value("tls").toBool());

    const QByteArray raw = sink.message(1);
    EXPECT_EQ(decodedHeader(raw, "Subject"), m.subject);
    EXPECT_TRUE(raw.contains("X-Priority: 1"));
    const QList<Part> parts = partsOf(raw);
    // The text comes first and the workbook second; the indexes below depend on it, hence the
    // assert.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QString::fromUtf8(parts[0].body), m.body);
    EXPECT_TRUE(parts[1].headers.contains("spreadsheetml"));
    EXPECT_TRUE(parts[1].headers.contains("attachment"));
    EXPECT_EQ(parts[1].body, bookBytes);
    // the attachment's name survives the header encoding
    const auto name = QRegularExpression(QStringLiteral("filename=\"=\\?UTF-8\\?B\\?([^?]*)\\?=\""))
                          .match(QString::fromLatin1(parts[1].headers));
    // The name is not ASCII, so it has to be in the header as a base64 encoded word to be found at
    // all.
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
    // Closed before it is read again, so that the bytes are really in the file.
    out.close();
    office::Sheet sheet;
    ASSERT_TRUE(office::readFirstSheet(back, &sheet));
    // The heading row counts as a row: headings at 0, the one line of goods at 1, which puts 12.5
    // in the second cell of row 1.
    ASSERT_EQ(sheet.rows.size(), 2);
    EXPECT_EQ(sheet.rows[0][0].toString(), QStringLiteral("商品编号"));
    EXPECT_EQ(sheet.rows[1][1].toDouble(), 12.5);
}

// A login goes only over an encrypted connection, whichever way the server
// offers one; a server that offers none gets no password and no mail.
TEST(NetSmtp, LoginGoesOnlyOverAnEncryptedConnection)
{
    SKIP_WITHOUT_SMTP_SINK();
    // The two refused cases expect no event at all, so not even a login was tried. Without a login
    // the same plain server gets the mail, and its event then lacks the tls mark.
    const struct {
        const char* mode;
        const char* scheme;   // written before the host
        bool login;
        bool sent;
        const char* events;   // what the server saw
    } cases[] = {
        {"", "", true, true, "auth a@example.com tls|data"},
        {"", "smtp://", true, true, "auth a@example.com tls|data"},
        {"starttls-required", "", true, true, "auth a@example.com tls|data"},
        {"implicit", "", true, true, "auth a@example.com tls|data"},
        {"plain", "", true, false, ""},
        {"plain", "smtp://", true, false, ""},
        {"plain", "", false, true, "data"},   // nothing secret to keep
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.scheme + (c.login ? " login" : ""));
        SmtpSink sink(QString::fromLatin1(c.mode));
        ASSERT_GT(sink.port(), 0);
        smtp::Server s = serverOf(sink, c.login ? QStringLiteral("a@example.com") : QString(),
                                  c.login ? QStringLiteral("SECRET") : QString());
        s.host = QString::fromLatin1(c.scheme) + s.host;
        const smtp::Result r = smtp::send(s, testMail());
        EXPECT_EQ(r.ok, c.sent) << r.error.toStdString();
        EXPECT_EQ(sink.events().join(u'|'), QString::fromLatin1(c.events));
        // When nothing was sent, the sink's message is empty and so is the text read from it,
        // which matches the empty string expected.
        EXPECT_EQ(readByMailReader(sink.message(1)).value("text").toString(), c.sent ? testMail().body : QString());
        if (!c.sent) {
            EXPECT_EQ(r.failure, smtp::Failure::NoEncryption);
            EXPECT_EQ(r.error, QStringLiteral("邮件服务器 127.0.0.1:%1 不支持加密连接（STARTTLS），为保护邮箱密码，没有登录，"
                                              "邮件没有发送").arg(sink.port()));
        }
    }
}

// Every failure comes back in Chinese with the server's own words where it
// gave some, and the server keeps no message.
TEST(NetSmtp, FailuresSayWhatHappened)
{
    SKIP_WITHOUT_SMTP_SINK();
    // Covers a refusal at each step of the exchange (login, recipient, message), a connection
    // dropped, and a certificate not trusted with either way of starting encryption.
    const struct {
        const char* mode;
        bool trusted;
        smtp::Failure failure;
        const char* error;   // %1: the server's port
    } cases[] = {
        {"reject-auth", true, smtp::Failure::Login,
         "邮箱账号或授权密码不正确，邮件服务器拒绝登录（服务器回复：535 5.7.8 Authentication credentials invalid）"},
        {"reject-rcpt", true, smtp::Failure::Recipient,
         "邮件服务器拒绝了收件人 b@example.com（服务器回复：550 5.1.1 <b@example.com>: Recipient address rejected: "
         "User unknown in local recipient table）"},
        {"reject-data", true, smtp::Failure::Message,
         "邮件服务器拒绝接收这封邮件（服务器回复：554 5.7.1 Message rejected: looks like spam）"},
        {"hang-up", true, smtp::Failure::Message, "邮件服务器 127.0.0.1:%1 中断了连接，邮件没有发送"},
        {"", false, smtp::Failure::Certificate, "邮件服务器 127.0.0.1:%1 的证书不受信任，邮件没有发送"},
        {"implicit", false, smtp::Failure::Certificate, "邮件服务器 127.0.0.1:%1 的证书不受信任，邮件没有发送"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.trusted ? "" : " untrusted"));
        SmtpSink sink(QString::fromLatin1(c.mode));
        ASSERT_GT(sink.port(), 0);
        // The password is a word that can be searched for: the check below makes sure it does not
        // turn up in the error shown to the user.
        smtp::Server s = serverOf(sink, QStringLiteral("a@example.com"), QStringLiteral("wrong"));
        if (!c.trusted)
            s.caFile.clear();
        const smtp::Result r = smtp::send(s, testMail());
        EXPECT_FALSE(r.ok);
        // Connected even where the certificate is refused: the server was reached, which sets
        // these cases apart from NotReached below.
        EXPECT_TRUE(r.connected);
        EXPECT_EQ(r.failure, c.failure);
        // Replaced by hand because only some of the texts contain %1, and QString::arg warns when
        // there is no place for its argument.
        EXPECT_EQ(r.error, QString::fromUtf8(c.error).replace(QLatin1String("%1"), QString::number(sink.port())));
        EXPECT_FALSE(r.error.contains(QLatin1String("wrong")));
        EXPECT_TRUE(sink.message(1).isEmpty());
        if (!c.trusted) {
            EXPECT_TRUE(sink.events().isEmpty());   // no login to a server not trusted
        }
    }

    // nobody listens, or no such host
    smtp::Server s;
    // No certificate or login is set, as the attempt has to end before either could matter.
    s.host = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    smtp::Result r = smtp::send(s, testMail());
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.failure, smtp::Failure::NotReached);
    EXPECT_EQ(r.error, QStringLiteral("无法连接邮件服务器 %1").arg(s.host));
    // Names under .invalid are reserved and never resolve, so this fails at the name lookup and
    // gets a text of its own, different from that of a port where nobody listens.
    s.host = QStringLiteral("smtp.invalid");
    r = smtp::send(s, testMail());
    EXPECT_EQ(r.failure, smtp::Failure::NotReached);
    EXPECT_EQ(r.error, QStringLiteral("找不到邮件服务器 smtp.invalid，请检查SMTP邮件服务器的名称"));
}

// A server's refusal reads as it was written: UTF-8 where it is valid
// UTF-8, else GBK, as a Chinese server writes its own words.
TEST(NetSmtp, ARefusalReadsInTheServersOwnEncoding)
{
    const QString chinese = QStringLiteral("550 用户不存在，拒绝接收");
    // GB18030 contains GBK, so these characters get the same bytes in both.
    QStringEncoder gbk("GB18030");
    // Whether Qt knows this encoding depends on its build, so the test stops here rather than
    // compare against nothing.
    ASSERT_TRUE(gbk.isValid());
    // The ASCII reply is also valid UTF-8 and takes the first way; the GBK bytes are not valid
    // UTF-8, which is what makes the fallback work.
    const struct {
        const char* what;
        QByteArray reply;
        QString text;
    } cases[] = {
        {"ASCII", "554 5.7.1 Message rejected", QStringLiteral("554 5.7.1 Message rejected")},
        {"UTF-8", chinese.toUtf8(), chinese},
        {"GBK", gbk(chinese), chinese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(smtp::replyText(c.reply), c.text);
    }
}

// A server that never greets, or stalls after the message, ends the send
// within the time-out set, not libcurl's own longer ones.
TEST(NetSmtp, SilentServersEndWithinTheTimeOutsSet)
{
    SKIP_WITHOUT_SMTP_SINK();
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    SmtpSink stalling(QStringLiteral("stall-data"));
    ASSERT_GT(stalling.port(), 0);
    // The two cases run into different limits: the server that never greets is ended by the
    // connect time-out of 2 seconds, the one that stalls after the message by the overall 3
    // seconds.
    const struct {
        const char* what;
        QString host;
        int limit;   // seconds the send may take
        smtp::Failure failure;
        QString error;
    } cases[] = {
        {"no greeting", QStringLiteral("127.0.0.1:%1").arg(silent.port()), 2, smtp::Failure::NotReached,
         QStringLiteral("邮件服务器 127.0.0.1:%1 在 2 秒内没有应答").arg(silent.port())},
        {"no answer after the message", stalling.host(), 3, smtp::Failure::TimedOut,
         QStringLiteral("邮件服务器 127.0.0.1:%1 在 3 秒内没有回复").arg(stalling.port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Login and certificate are those of the stalling sink in both cases; only the host is
        // exchanged.
        smtp::Server s = serverOf(stalling, QStringLiteral("a@example.com"), QStringLiteral("CODE"));
        s.host = c.host;
        s.connectTimeoutSeconds = 2;
        s.timeoutSeconds = 3;
        QElapsedTimer clock;
        clock.start();
        const smtp::Result r = smtp::send(s, testMail());
        // Two seconds of slack for a slow machine: under 4 seconds for the first case and under 5
        // for the second.
        EXPECT_LT(clock.elapsed(), (c.limit + 2) * 1000);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.error, c.error);
    }
    // One login and one message: the first case never came to this server, and the send that timed
    // out was not tried a second time.
    EXPECT_EQ(stalling.events().join(u'|'), "auth a@example.com tls|data");
}

// The mail goes on a thread of its own: the caller's thread runs meanwhile,
// and a mail given up brings no result.
TEST(NetSmtp, JobSendsOffTheCallersThreadAndCanBeGivenUp)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0) << "the local mail server did not start";
    SilentServer silent;
    smtp::SendJob job;
    // Records each result together with its arguments; the number of entries is what shows later
    // that the mail given up reported nothing.
    QSignalSpy finished(&job, &smtp::SendJob::finished);
    smtp::Server s = serverOf(sink, QStringLiteral("a@example.com"), QStringLiteral("CODE"));
    ASSERT_TRUE(job.start(s, testMail()));
    EXPECT_TRUE(job.running());
    EXPECT_FALSE(job.start(s, testMail()));   // one at a time
    // wait runs the event loop, which lets the result of the other thread arrive here.
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(finished.at(0).at(0).value<smtp::Result>().ok);
    EXPECT_FALSE(job.running());

    // The same settings with the silent server as host, so the job is still busy when it is
    // cancelled.
    s.host = QStringLiteral("127.0.0.1:%1").arg(silent.port());
    ASSERT_TRUE(job.start(s, testMail()));
    job.cancel();
    EXPECT_FALSE(job.running());
    // Expected to run out: a late result of the cancelled mail would end the wait early and make
    // it true.
    EXPECT_FALSE(finished.wait(1500));
    EXPECT_EQ(finished.size(), 1);
    // Still one login and one message, so the start refused while the job was running sent nothing
    // either.
    EXPECT_EQ(sink.events().join(u'|'), "auth a@example.com tls|data");
}

// Addresses that would break the SMTP commands or the headers are refused
// before anything is sent.
TEST(NetSmtp, AddressesWithLineBreaksAreRefused)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0) << "the local mail server did not start";
    // A line break inside an address would end the SMTP command or header line and let the rest
    // count as a new one. The first two cases try this on the sender and on the recipient; the
    // last two leave one address empty.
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
        // Neither certificate nor login is set, since the refusal has to come from the check of
        // the addresses and not from the connection.
        s.host = sink.host();
        const smtp::Result r = smtp::send(s, m);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("邮件地址不正确"));
    }
    // Looked at once after the loop, as the four cases share the sink and none may have left a
    // message.
    EXPECT_TRUE(sink.message(1).isEmpty());
}

TEST(NetSmtp, UnreadableAttachmentSendsNothing)
{
    SKIP_WITHOUT_SMTP_SINK();
    SmtpSink sink;
    ASSERT_GT(sink.port(), 0) << "the local mail server did not start";
    QTemporaryDir dir;
    smtp::Message m = testMail();
    // The folder is new and nothing is written to it, so this path names a file that does not
    // exist.
    m.attachments = {{dir.filePath(QStringLiteral("入库统计表 .xls")), {}}};
    const smtp::Result r = smtp::send(serverOf(sink), m);
    EXPECT_FALSE(r.ok);
    // Refused means the program itself stopped the mail; together with the empty event list it
    // shows that attachments are read before a login or a message reaches the server.
    EXPECT_EQ(r.failure, smtp::Failure::Refused);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("附件无法读取")));
    EXPECT_TRUE(sink.events().isEmpty());
}

}  // namespace
