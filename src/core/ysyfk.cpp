#include "core/ysyfk.h"

#include "core/datamodule.h"
#include "core/rounding.h"
#include "platform/db/sqlnumber.h"

#include <cmath>

QVector<KeyedItem> settlementComboItems(const QString& kind)
{
    QVector<KeyedItem> items{{QStringLiteral("按实付款结算"), QStringLiteral("1")}};
    if (kind == QLatin1String("cg"))
        items.append({QStringLiteral("余款记入应付帐"), QStringLiteral("2")});
    else if (kind == QLatin1String("xs"))
        items.append({QStringLiteral("余款记入应收帐"), QStringLiteral("2")});
    return items;
}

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
    return sqlnum::plain(roundTo(r.rows[0][0].toDouble(), totalDecimals()));
}

void recalcBalances(const QString& party, const QString& type, const QString& date)
{
    db::Connection& c = accountDb();
    db::Transaction t(c);
    db::Params p;
    p.named = {{QStringLiteral("t"), type}, {QStringLiteral("c"), party}, {QStringLiteral("d"), date}};
    const db::Result start = c.queryNative(
        QStringLiteral("select k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:c and k_rq<:d "
                       "order by k_rq desc,id desc limit 1"),
        p);
    double balance = start.rows.isEmpty() ? 0 : start.rows[0][0].toDouble();
    const db::Result rows = c.queryNative(
        QStringLiteral("select id,k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_type=:t and k_ghskh=:c "
                       "and k_rq>=:d order by k_rq,id"),
        p);
    for (const auto& r : rows.rows) {
        // The amounts are six-decimal figures; keep the sum on that grid so
        // no binary residue creeps along the chain.
        balance = std::round((r[1].toDouble() + balance + r[2].toDouble() - r[3].toDouble()) * 1e6) / 1e6;
        if (r[4].isNull() || r[4].toDouble() != balance) {
            db::Params u;
            u.positional = {balance, r[0]};
            c.execNative(QStringLiteral("update jxc_ysyfk set k_ljje=? where id=?"), u);
        }
    }
    db::Params u;
    u.positional = {balance, party};
    if (type == QLatin1String("kh"))
        c.execNative(QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"), u);
    else if (type == QLatin1String("ghs"))
        c.execNative(QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"), u);
    t.commit();
}
