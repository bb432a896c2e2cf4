#include "core/rounding.h"

#include "core/loginstate.h"
#include "core/oplog.h"

#include <algorithm>
#include <cmath>

double roundTo(double value, int decimals)
{
    // no number stays no number: a 0 here would be stored as if typed,
    // where the book's checks refuse what is not finite
    if (!std::isfinite(value))
        return value;
    decimals = qBound(0, decimals, 15);
    const double shifted = value + 0.000000001;
    const double scale = std::pow(10.0, decimals);
    // The added 1e-9 lifts values stored a hair below a half (2.675 is
    // 2.67499999...) over it; std::round takes halves away from zero.
    double r = std::round(shifted * scale) / scale;
    if (r == 0)
        r = 0;   // no negative zero
    return r;
}

int totalDecimals()
{
    if (isTrue(sysParams.cs_zjews)) {
        bool ok = false;
        const int n = sysParams.cs_jews.trimmed().toInt(&ok);
        if (ok && n >= 0 && n <= 6)
            return n;
    }
    return amountDecimals;
}

double lineAmount(double price, double qty) { return roundTo(price * qty, totalDecimals()); }

int lineAmountDecimals() { return std::min(totalDecimals(), amountDecimals); }

QString sqlRound(const QString& expr, int decimals)
{
    return QStringLiteral("round(%1+0.000000001,%2)").arg(expr).arg(qBound(0, decimals, 15));
}

QString discountedPriceSql(const QString& price, const QString& qty, const QString& rate, const QString& amount)
{
    return QStringLiteral("iif(nz(%2,0)<>0,nz(%4,0)/%2,%1*nz(%3,1))").arg(price, qty, rate, amount);
}
