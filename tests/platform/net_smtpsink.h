#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "support/silentserver.h"

// The local SMTP server of the mail tests (smtp_sink.py beside this file, on
// aiosmtpd from scripts/deps) with the test certificate of tests/data/tls,
// run as a child of the test; stopped when the sink goes. The mode words are
// those of smtp_sink.py ("" offers STARTTLS and takes a login after it).
class SmtpSink {
public:
    explicit SmtpSink(const QString& mode = QString()) : m_implicit(mode.contains(QLatin1String("implicit")))
    {
        const QString python = pythonWithAiosmtpd();
        if (python.isEmpty())
            return;
        m_proc.start(python, {sourceRoot() + QStringLiteral("/tests/platform/smtp_sink.py"), m_dir.path(),
                              certificate(), sourceRoot() + QStringLiteral("/tests/data/tls/gateway.key"), mode});
        if (m_proc.waitForStarted(5000) && m_proc.waitForReadyRead(20000))
            m_port = m_proc.readLine().trimmed().toInt();
    }
    ~SmtpSink()
    {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    // Why no sink can run here; empty when one can.
    static QString missing()
    {
        return pythonWithAiosmtpd().isEmpty() ? QStringLiteral("no python3 on PATH has aiosmtpd (scripts/deps installs "
                                                               "python3-aiosmtpd)")
                                              : QString();
    }
    static QString sourceRoot()
    {
        const QByteArray src = qgetenv("JXC_SOURCE_DIR");
        return !src.isEmpty() ? QString::fromLocal8Bit(src)
                              : QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).absolutePath();
    }
    // The one authority the mail tests trust: the sink's own certificate.
    static QString certificate() { return sourceRoot() + QStringLiteral("/tests/data/tls/gateway.crt"); }
    int port() const { return m_port; }
    QString host() const
    {
        return (m_implicit ? QStringLiteral("smtps://") : QString()) + QStringLiteral("127.0.0.1:%1").arg(m_port);
    }
    // Message n (from 1) as received, and its envelope.
    QByteArray message(int n) const { return read(QString::number(n) + QStringLiteral(".eml")); }
    QJsonObject envelope(int n) const
    {
        return QJsonDocument::fromJson(read(QString::number(n) + QStringLiteral(".json"))).object();
    }
    // The logins and message data the server saw, in order.
    QStringList events() const
    {
        return QString::fromUtf8(read(QStringLiteral("events.log"))).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    // The first python3 on PATH that has aiosmtpd: a Python of its own
    // (pyenv, a virtual environment) may stand before the system's.
    static QString pythonWithAiosmtpd()
    {
        static const QString found = [] {
            for (const QString& dir : QString::fromLocal8Bit(qgetenv("PATH")).split(u':', Qt::SkipEmptyParts)) {
                const QString candidate = QDir(dir).filePath(QStringLiteral("python3"));
                if (!QFileInfo(candidate).isExecutable())
                    continue;
                QProcess p;
                p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
                if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                    return candidate;
            }
            return QString();
        }();
        return found;
    }
    QByteArray read(const QString& name) const
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    QProcess m_proc;
    bool m_implicit = false;
    int m_port = 0;
};

// Mail tests need the sink; where it cannot run they say why and stop.
#define SKIP_WITHOUT_SMTP_SINK()                                          \
    do {                                                                  \
        if (!SmtpSink::missing().isEmpty())                               \
            GTEST_SKIP() << SmtpSink::missing().toStdString();            \
    } while (false)
