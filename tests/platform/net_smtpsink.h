#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

// The local SMTP server of the mail tests (smtp_sink.py beside this file),
// run as a child of the test; stopped when the sink goes.
class SmtpSink {
public:
    SmtpSink()
    {
        const QByteArray src = qgetenv("JXC_SOURCE_DIR");
        const QString root = !src.isEmpty()
            ? QString::fromLocal8Bit(src)
            : QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).absolutePath();
        m_proc.start(QStringLiteral("python3"),
                     {root + QStringLiteral("/tests/platform/smtp_sink.py"), m_dir.path()});
        if (m_proc.waitForStarted(5000) && m_proc.waitForReadyRead(10000))
            m_port = m_proc.readLine().trimmed().toInt();
    }
    ~SmtpSink()
    {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // Message n (from 1) as received, and its envelope.
    QByteArray message(int n) const
    {
        QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".eml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QJsonObject envelope(int n) const
    {
        QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".json")));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_port = 0;
};
