#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

// The local HTTPS payment gateway of the tests (pay_gateway.py beside this
// file) with the test certificate of tests/data/tls, run as a child of the
// test and stopped when the gateway object goes. The payment code chooses
// the answer: "ok", "refuse", "query", "bad", "forged", "other",
// "silent", "takesilent" (pay_gateway.py says how each is answered).
class PayGateway {
public:
    // strict: an order number is taken once, a repeated one refused.
    explicit PayGateway(const QString& merchantKey, double silentSeconds = 3.0, bool strict = false)
    {
        const QString root = sourceRoot();
        QStringList args{root + QStringLiteral("/tests/support/pay_gateway.py"), certificate(),
                         root + QStringLiteral("/tests/data/tls/gateway.key"), merchantKey, m_dir.path(),
                         QString::number(silentSeconds)};
        if (strict)
            args << QStringLiteral("strict");
        m_proc.start(QStringLiteral("python3"), args);
        if (m_proc.waitForStarted(5000) && m_proc.waitForReadyRead(20000))
            m_port = m_proc.readLine().trimmed().toInt();
    }
    ~PayGateway()
    {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    static QString sourceRoot()
    {
        const QByteArray src = qgetenv("JXC_SOURCE_DIR");
        return !src.isEmpty() ? QString::fromLocal8Bit(src)
                              : QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).absolutePath();
    }
    static QString certificate() { return sourceRoot() + QStringLiteral("/tests/data/tls/gateway.crt"); }
    int port() const { return m_port; }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/pay/gateway").arg(m_port); }
    // Points the program folder's gateway setting at this gateway.
    void install(const QString& programFolder) const
    {
        QFile ini(programFolder + QStringLiteral("/paygateway.ini"));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(QStringLiteral("[Gateway]\nHost=127.0.0.1:%1\nCaFile=%2\n").arg(m_port).arg(certificate()).toUtf8());
    }
    // Request n (from 1) as received, and its content type.
    QByteArray request(int n) const { return read(QString::number(n) + QStringLiteral(".xml")); }
    QByteArray contentType(int n) const { return read(QString::number(n) + QStringLiteral(".type")); }
    // What the gateway took, in fen, by order number (its own ledger).
    QMap<QString, qint64> ledger() const
    {
        QMap<QString, qint64> out;
        for (const QByteArray& line : read(QStringLiteral("ledger.txt")).split('\n'))
            if (const QList<QByteArray> f = line.split(' '); f.size() == 2)
                out.insert(QString::fromUtf8(f[0]), f[1].toLongLong());
        return out;
    }
    qint64 takenFen() const
    {
        qint64 sum = 0;
        for (qint64 v : ledger())
            sum += v;
        return sum;
    }
    // How many requests reached the gateway so far.
    int requests() const { return int(QDir(m_dir.path()).entryList({QStringLiteral("*.xml")}, QDir::Files).size()); }

private:
    QByteArray read(const QString& name) const
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_port = 0;
};
