/*
 * Small helpers on the account database and on texts: the operation log, the test for switched-on
 * settings, a search for the n-th occurrence and the adding of missing regions.
 */
#include "core/oplog.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "platform/os/clock.h"

void writeLog(const QString& note)
{
    const QDateTime now = Clock::now();
    QString when = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (now.time() != QTime(0, 0, 0))
        when += ' ' + now.time().toString(QStringLiteral("HH:mm:ss"));
    db::Params p;
    p.named = {{QStringLiteral("t"), when}, {QStringLiteral("a"), curAdminName}, {QStringLiteral("n"), note}};
    accountDb().exec(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (:t,:a,:n)"), p);
}

bool isTrue(const QString& text)
{
    return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("False"));
}

int posNth(const QString& sub, const QString& text, int n)
{
    int sum = 0;
    QString rest = text;
    // The rest is cut one character past the start of a match, so overlapping matches count. For
    // the second "ab" in "abcab", the first pass adds 1 and leaves "bcab", the second adds 3,
    // giving 4.
    while (n > 0) {
        const int a = rest.indexOf(sub) + 1;
        if (a <= 0 || sub.isEmpty())
            break;
        sum += a;
        rest = rest.mid(a);
        --n;
    }
    return sum;
}

void addZoneIfMissing(const QString& name)
{
    if (name.isEmpty())
        return;
    db::Params p;
    p.named = {{QStringLiteral("n"), name}};
    if (!accountDb().query(QStringLiteral("select z_name from jxc_zone where z_name=:n"), p).rows.isEmpty())
        return;
    // The code and short name are made only once the name is known to be new; the parameters keep
    // the name from the lookup.
    p.named.insert(QStringLiteral("s"), getNextCode(QStringLiteral("jxc_zone"), QStringLiteral("z_sn")));
    p.named.insert(QStringLiteral("j"), makeShortCode(name));
    accountDb().exec(QStringLiteral("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values (:s,:n,:j,0)"), p);
}
