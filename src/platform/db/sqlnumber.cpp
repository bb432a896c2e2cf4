#include "platform/db/sqlnumber.h"

#include <cmath>

namespace sqlnum {

QString plain(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    if (v == 0)
        return QStringLiteral("0");
    // 15 significant digits, written in fixed notation.
    const int magnitude = int(std::floor(std::log10(std::fabs(v))));
    int decimals = 14 - magnitude;
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    QString s = QString::number(v, 'f', decimals);
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString sql(double v)
{
    const QString s = plain(v);
    return s.startsWith('-') ? '(' + s + ')' : s;
}

QString sql(qint64 v)
{
    return v < 0 ? QStringLiteral("(%1)").arg(v) : QString::number(v);
}

}
