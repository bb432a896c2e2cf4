/*
 * Turns lists of "name=value" entries into a parameter string or an XML body, both cutting entries
 * through one shared helper, and supplies the nonce and a text file writer; no state is kept
 * between calls.
 */
#include "core/payutil.h"

#include "platform/os/programfolder.h"

#include <QDir>
#include <QFile>
#include <chrono>

namespace {

// Only the first "=" divides, so "a=b=c" gives "a" and "b=c"; an entry without one becomes a name
// with an empty value, which joinParams writes as "name=".
QPair<QString, QString> split(const QString& entry)
{
    const int eq = entry.indexOf(u'=');
    if (eq < 0)
        return {entry, QString()};
    return {entry.left(eq), entry.mid(eq + 1)};
}

}  // namespace

QString makeNonce()
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    quint32 seed = quint32(quint64(ticks));
    QString out;
    out.reserve(32);
    for (int i = 0; i < 32; ++i) {
        seed = seed * 134775813u + 1u;
        // The top half of the 64-bit product is an index from 0 to 61: a seed of 0x80000000 gives
        // 31, the letter "v".
        out += QLatin1Char(alphabet[(quint64(seed) * 62u) >> 32]);
    }
    return out;
}

QString joinParams(const QStringList& nameValues)
{
    QString out;
    for (int i = 0; i < nameValues.size(); ++i) {
        const auto [name, value] = split(nameValues[i]);
        out += name + u'=' + value;
        if (i + 1 < nameValues.size())
            out += u'&';
    }
    return out;
}

QString toXmlCdata(const QStringList& nameValues)
{
    QString out = QStringLiteral("<xml> ");
    for (const QString& entry : nameValues) {
        const auto [name, value] = split(entry);
        // A "]]>" inside the value would end the section early and let the
        // rest be read as elements of the request: split it across two.
        QString safe = value;
        safe.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
        out += u'<' + name + QStringLiteral("><![CDATA[") + safe + QStringLiteral("]]></") + name + u'>';
    }
    return out + QStringLiteral("</xml>");
}

void writeUtf8File(const QString& fileName, const QString& text)
{
    const QString folder = ProgramFolder::file(QStringLiteral("tmp"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return;
    QFile f(folder + u'/' + fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write("\xEF\xBB\xBF", 3);
    f.write(text.toUtf8());
}
