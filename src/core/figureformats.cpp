#include "core/figureformats.h"

#include "core/loginstate.h"

namespace {
QString zeros(int d) { return d == 0 ? QString() : QStringLiteral(".") + QString(d, u'0'); }
}  // namespace

namespace figureformats {

bool decimalsInRange(int d) { return d >= 0 && d <= 6; }

QString printFormat(const QString& name)
{
    // figures print as the grids show them, without the currency sign the
    // caption of their column or label already names
    if (name == u"qty")
        return qtyFormat(qtyDecimals);
    if (name == u"qtytotal")
        return summaryFormat(qtyDecimals);
    if (name == u"money")
        return moneyFormat(amountDecimals, QString());
    return name;
}

}  // namespace figureformats

using figureformats::decimalsInRange;

QString moneyFormat(int d, const QString& symbol)
{
    if (!decimalsInRange(d))
        return {};
    const QString s = symbol.isEmpty() ? QStringLiteral("#") : symbol;
    return s + QStringLiteral(",0") + zeros(d) + QStringLiteral(";-") + s + QStringLiteral(",0") + zeros(d);
}

QString qtyFormat(int d)
{
    if (!decimalsInRange(d))
        return {};
    if (d == 0)
        return QStringLiteral("#;-#");
    // the negative section needs its "0" too, or -0.5 shows as "-.50"
    return QStringLiteral("#0") + zeros(d) + QStringLiteral(";-#0") + zeros(d);
}

QString rateFormat() { return QStringLiteral("0.0000;-0.0000"); }

QString summaryFormat(int d)
{
    if (!decimalsInRange(d))
        return {};
    return QStringLiteral("#,0") + zeros(d) + QStringLiteral(";-#,0") + zeros(d);
}
