#include "core/lookups.h"

#include "core/datamodule.h"

namespace {

// The default row of a master table answered as one row, so a code and a
// name asked for one after the other describe the same record: the first
// preferred row in id order, else the first usable one. A row that exists
// is taken even when the asked column is empty.
QString defaultRowColumn(const QString& table, const QString& column, const QString& preferred,
                         const QString& usable)
{
    const QString where = usable.isEmpty() ? QString() : QStringLiteral(" where ") + usable;
    const QString pick = QStringLiteral("(select top 1 id from %1 where %2%3 order by id)")
                             .arg(table, preferred, usable.isEmpty() ? QString() : QStringLiteral(" and ") + usable);
    const QString first = QStringLiteral("(select top 1 id from %1%2 order by id)").arg(table, where);
    return getScalar(QStringLiteral("select top 1 %1 from %2 where id=coalesce(%3,%4)")
                         .arg(column, table, pick, first));
}

QString supplier(const QString& column)
{
    return defaultRowColumn(QStringLiteral("jxc_ghsxx"), column, QStringLiteral("ghs_default<>0"),
                            QStringLiteral("ghs_forbid=0"));
}

QString customer(const QString& column)
{
    return defaultRowColumn(QStringLiteral("jxc_khxx"), column, QStringLiteral("kh_default<>0"),
                            QStringLiteral("kh_forbid=0"));
}

// An employee without a name is the default handler; else the first one.
QString employee(const QString& column)
{
    return defaultRowColumn(QStringLiteral("jxc_user"), column, QStringLiteral("(u_name='' or u_name is null)"),
                            QString());
}

QString warehouse(const QString& column)
{
    return defaultRowColumn(QStringLiteral("jxc_ckxx"), column, QStringLiteral("ck_default<>0"), QString());
}

}  // namespace

QString getDefaultSupplierSn() { return supplier(QStringLiteral("ghs_sn")); }
QString getDefaultSupplierName() { return supplier(QStringLiteral("ghs_name")); }
QString getDefaultCustomerSn() { return customer(QStringLiteral("kh_sn")); }
QString getDefaultCustomerName() { return customer(QStringLiteral("kh_name")); }
QString getDefaultEmployeeSn() { return employee(QStringLiteral("u_sn")); }
QString getDefaultEmployeeName() { return employee(QStringLiteral("u_name")); }
QString getDefaultWarehouseSn() { return warehouse(QStringLiteral("ck_sn")); }
QString getDefaultWarehouseName() { return warehouse(QStringLiteral("ck_name")); }

bool recordExists(const QString& table, const QString& column, const QString& condition)
{
    return !getScalar(QStringLiteral("select top 1 ") + column + QStringLiteral(" from ") + table +
                      QLatin1Char(' ') + condition)
                .isEmpty();
}

QString getStockQty(const QString& warehouseSn, const QString& goodsSn)
{
    const QString qty = getScalar(QStringLiteral("select kc_sl from jxc_kcsp where g_sn=:g and ck_sn=:w"),
                                  db::Params::of({{"g", goodsSn}, {"w", warehouseSn}}));
    return qty.isEmpty() ? QStringLiteral("0") : qty;
}

QString getImportFieldId(const QString& caption, const QString& tableName)
{
    db::Params p;
    p.named.insert(QStringLiteral("t"), tableName);
    p.named.insert(QStringLiteral("f"), caption);
    const db::Result r = accountDb().query(
        QStringLiteral("select i_fieldid from jxc_import where i_tablename=:t and i_fieldname=:f"), p);
    if (r.rows.isEmpty() || r.columns.isEmpty())
        return {};
    return db::valueText(r.rows[0][0], r.columns[0].declType);
}
