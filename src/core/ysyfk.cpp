/*
 * Reads and rebuilds the running balance k_ljje that jxc_ysyfk keeps for each party and type. The
 * rows form a chain ordered by k_rq, then id, and the balance of the last row is the party's
 * current one. The readers take a single row from the end of that chain and answer it as text;
 * recalcBalances sums the chain again from a date and copies the end balance to the party's own
 * record.
 */
#include "core/ysyfk.h"

#include "core/datamodule.h"
#include "core/rounding.h"
#include "core/stockledger.h"
#include "platform/db/sqlnumber.h"

#include <cmath>

// Kinds other than "cg" and "xs" get only the first choice, so key "2" does not occur for them.
QVector<KeyedItem> settlementComboItems(const QString& kind)
{
    QVector<KeyedItem> items{{QStringLiteral("按实付款结算"), QStringLiteral("1")}};
    if (kind == QLatin1String("cg"))
        items.append({QStringLiteral("余款记入应付帐"), QStringLiteral("2")});
    else if (kind == QLatin1String("xs"))
        items.append({QStringLiteral("余款记入应收帐"), QStringLiteral("2")});
    return items;
}

// The date itself is included. An id that is empty or "0" sets no limit; otherwise only rows with
// a lower id count, which leaves out the entry itself.
QString getBalanceBefore(const QString& party, const QString& type, const QString& id, const QString& date)
{
    db::Params p;
    p.named = {{QStringLiteral("t"), type}, {QStringLiteral("c"), party}, {QStringLiteral("d"), date}};
    QString sql = QStringLiteral("select k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:c and k_rq<=:d ");
    const QString rid = id.trimmed().isEmpty() ? QStringLiteral("0") : id.trimmed();
    if (rid != QLatin1String("0")) {
        bool ok = false;
        const qint64 n = rid.toLongLong(&ok);
        sql += QStringLiteral("and id<:i ");
        // An id that is not a number becomes 0, a limit no positive id meets, so the answer is
        // then "0".
        p.named.insert(QStringLiteral("i"), ok ? n : qint64(0));
    }
    sql += QStringLiteral("order by k_rq desc,id desc limit 1");
    const db::Result r = accountDb().queryNative(sql, p);
    if (r.rows.isEmpty() || r.rows[0][0].isNull())
        return QStringLiteral("0");
    return sqlnum::plain(r.rows[0][0].toDouble());
}

QString getCurrentBalance(const QString& party, const QString& type)
{
    db::Params p;
    p.named = {{QStringLiteral("t"), type}, {QStringLiteral("c"), party}};
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:c order by k_rq desc,id desc limit 1"), p);
    if (r.rows.isEmpty())
        return QStringLiteral("0");
    // Rounded to the decimals of totals, unlike getBalanceBefore, which gives the stored figure.
    return sqlnum::plain(roundTo(r.rows[0][0].toDouble(), totalDecimals()));
}

void recalcBalances(const QString& party, const QString& type, const QString& date)
{
    db::Connection& c = accountDb();
    db::Transaction t(c);
    db::Params p;
    p.named = {{QStringLiteral("t"), type}, {QStringLiteral("c"), party}, {QStringLiteral("d"), date}};
    // Strictly before the date, so all rows of the date itself are summed again.
    const db::Result start = c.queryNative(
        QStringLiteral("select k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:c and k_rq<:d "
                       "order by k_rq desc,id desc limit 1"),
        p);
    double balance = start.rows.isEmpty() ? 0 : start.rows[0][0].toDouble();
    // Every later balance is the running sum from the one before the date:
    // one statement sets them, writing only the rows whose balance moves
    // (a back-dated entry moves all of the party's later rows by its amount).
    // The amounts are six-decimal figures; the sum is kept on that grid.
    p.named.insert(QStringLiteral("s"), balance);
    // With 100 before the date, a row of 50 in k_yfje and then one of 30 in k_sfje get 150 and
    // 120. The sums are made in a subselect because a window function cannot stand in SET.
    c.execNative(QStringLiteral("update jxc_ysyfk set k_ljje=w.bal from (select id,%1 as bal from jxc_ysyfk where "
                                "k_type=:t and k_ghskh=:c and k_rq>=:d) w where jxc_ysyfk.id=w.id and "
                                "(jxc_ysyfk.k_ljje is null or jxc_ysyfk.k_ljje<>w.bal)")
                     .arg(ledger::sqlRound6(QStringLiteral("sum(coalesce(k_qcje,0)+coalesce(k_yfje,0)-coalesce(k_sfje,"
                                                           "0)) over (order by k_rq,id rows unbounded preceding)+:s"))),
                 p);
    // The next statement does not use this parameter.
    p.named.remove(QStringLiteral("s"));
    const db::Result last = c.queryNative(
        QStringLiteral("select k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:c and k_rq>=:d "
                       "order by k_rq desc,id desc limit 1"),
        p);
    // When no row is left from the date on, the starting balance stands and goes to the party's
    // record.
    if (!last.rows.isEmpty())
        balance = last.rows[0][0].toDouble();
    db::Params u;
    u.positional = {balance, party};
    // "kh" and "ghs" each have their own table; for another type only the chain is updated.
    if (type == QLatin1String("kh"))
        c.execNative(QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"), u);
    else if (type == QLatin1String("ghs"))
        c.execNative(QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"), u);
    t.commit();
}
