#include "core/doctotals.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "core/stockledger.h"

#include <cmath>

namespace {

// The discount line a balancing adds: no goods, no quantity, the amount
// that makes the lines sum to what was paid.
QString discountInsert(const DocKindDef& k)
{
    QString cols = QStringLiteral("gl_djh,%1,%2,%3,g_sn,a_name").arg(k.linePrice, k.lineQty, k.lineAmount);
    QString vals = QStringLiteral(":n,0,0,:d,'00000000',:a");
    const auto add = [&](const QString& col, const char* val) {
        if (col.isEmpty())
            return;
        cols += QLatin1Char(',') + col;
        vals += QLatin1Char(',') + QLatin1String(val);
    };
    add(k.lineRate, "1");
    add(k.lineNetAmount, "0");
    add(k.lineRemark, "''");
    add(k.lineGift, "''");
    add(k.lineCost, "0");
    add(k.lineTotalCost, "0");
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(k.lineTable, cols, vals);
}

void balance(const DocKindDef& k, const QString& number, double paid, double due)
{
    const bool settled = std::fabs(paid - due) < 0.000001;
    const QString mode = sysParams.cs_xsjgts;
    if (mode != QLatin1String("1") && mode != QLatin1String("0"))
        return;
    db::Connection& c = accountDb();
    const db::Params n = db::Params::of({{"n", number}});
    if (mode == QLatin1String("1")) {
        // The discount line makes the lines sum to what was paid. A line left
        // from an earlier approval is brought up to date even when the amount
        // paid now equals the amount due, or the lines would miss the payment.
        const bool hasLine =
            !c.queryNative(QStringLiteral("select id from %1 where g_sn='00000000' and gl_djh=:n").arg(k.lineTable), n)
                 .rows.isEmpty();
        if (settled && !hasLine)
            return;
        db::Transaction t(c);
        const double others = c.queryNative(QStringLiteral("select coalesce(sum(%1),0) from %2 where gl_djh=:n "
                                                           "and g_sn<>'00000000'").arg(k.lineAmount, k.lineTable), n)
                                  .rows[0][0].toDouble();
        const double diff = ledger::round6(paid - others);
        if (hasLine)
            c.execNative(QStringLiteral("update %1 set %2=:d where g_sn='00000000' and gl_djh=:n").arg(k.lineTable, k.lineAmount),
                         db::Params::of({{"d", diff}, {"n", number}}));
        else
            c.execNative(discountInsert(k), db::Params::of({{"n", number}, {"d", diff}, {"a", curAdminName}}));
        t.commit();
        return;
    }
    if (settled)
        return;
    // Gifts and lines without a quantity take no share.
    QString shareFilter = QStringLiteral("%1>0").arg(k.lineQty);
    if (!k.lineGift.isEmpty())
        shareFilter = QStringLiteral("coalesce(%1,'')='' and ").arg(k.lineGift) + shareFilter;
    db::Transaction t(c);
    // the price kept is before the discount: amount = price × quantity × rate
    const QString rate = k.lineRate.isEmpty() ? QStringLiteral("1") : QStringLiteral("coalesce(%1,1)").arg(k.lineRate);
    const db::Result lines = c.queryNative(
        QStringLiteral("select id,%1,%2*%5 from %3 where %4 and gl_djh=:n order by id")
            .arg(k.lineAmount, k.lineQty, k.lineTable, shareFilter, rate), n);
    if (lines.rows.isEmpty()) {
        t.commit();
        return;
    }
    const double share = roundTo((due - paid) / lines.rows.size(), amountDecimals);
    QVector<qint64> ids;
    QVector<double> amounts, qtys;
    for (const auto& r : lines.rows) {
        ids.append(r[0].toLongLong());
        double a = r[1].toDouble();
        if (a >= share)
            a = ledger::round6(a - share);
        amounts.append(a);
        qtys.append(r[2].toDouble());
    }
    // What the rounded shares left over goes to the last lines, never
    // below zero, so the lines sum to the paid amount.
    const double others = c.queryNative(QStringLiteral("select coalesce(sum(%1),0) from %2 where gl_djh=:n and not (%3)")
                                            .arg(k.lineAmount, k.lineTable, shareFilter), n)
                              .rows[0][0].toDouble();
    double total = others;
    for (double a : amounts)
        total += a;
    double rest = ledger::round6(total - paid);
    for (int i = amounts.size() - 1; i >= 0 && rest != 0; --i) {
        const double take = rest > 0 ? std::min(rest, amounts[i]) : rest;
        amounts[i] = ledger::round6(amounts[i] - take);
        rest = ledger::round6(rest - take);
    }
    for (int i = 0; i < ids.size(); ++i) {
        // a line at a rate of nothing has no price in its amount: it keeps its own
        if (qtys[i] == 0)
            c.execNative(QStringLiteral("update %1 set %2=:a where id=:i").arg(k.lineTable, k.lineAmount),
                         db::Params::of({{"a", amounts[i]}, {"i", ids[i]}}));
        else
            c.execNative(QStringLiteral("update %1 set %2=:a,%3=:p where id=:i").arg(k.lineTable, k.lineAmount, k.linePrice),
                         db::Params::of({{"a", amounts[i]}, {"p", roundTo(amounts[i] / qtys[i], amountDecimals)}, {"i", ids[i]}}));
    }
    const double sum = c.queryNative(QStringLiteral("select coalesce(sum(%1),0) from %2 where gl_djh=:n").arg(k.lineAmount, k.lineTable), n)
                           .rows[0][0].toDouble();
    c.execNative(QStringLiteral("update %1 set %2=:s,%3=:s where gl_djh=:n").arg(k.headTable, k.headDue, k.headPaid),
                 db::Params::of({{"s", ledger::round6(sum)}, {"n", number}}));
    t.commit();
}

}  // namespace

void balancePurchaseTotal(const QString& number, double paid, double due)
{
    balance(dockinds::byKey(QStringLiteral("CJ")), number, paid, due);
}

void balanceSaleTotal(const QString& number, double paid, double due)
{
    balance(dockinds::byKey(QStringLiteral("XS")), number, paid, due);
}

QString getFirstId(const QString& table, const QString& column, const QString& value)
{
    const db::Result r = accountDb().query(
        QStringLiteral("select top 1 id from %1 where %2=:v order by id").arg(table, column), db::Params::of({{"v", value}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

bool valueExists(const QString& table, const QString& column, const QString& value)
{
    return !accountDb()
                .query(QStringLiteral("select top 1 id from %1 where %2=:v order by id desc").arg(table, column),
                       db::Params::of({{"v", value}}))
                .rows.isEmpty();
}
