#include "core/lookups.h"

#include "core/datamodule.h"

namespace {

// The first statement's answer, or the second's when it is empty.
QString firstOf(const QString& preferred, const QString& fallback)
{
    const QString v = getScalar(preferred);
    return v.isEmpty() ? getScalar(fallback) : v;
}

QString supplier(const QString& column)
{
    return firstOf(QStringLiteral("select top 1 %1 from jxc_ghsxx where ghs_default<>0 and ghs_forbid=0 order by id").arg(column),
                   QStringLiteral("select top 1 %1 from jxc_ghsxx where ghs_forbid=0 order by id").arg(column));
}

QString customer(const QString& column)
{
    return firstOf(QStringLiteral("select top 1 %1 from jxc_khxx where kh_default<>0 and kh_forbid=0 order by id").arg(column),
                   QStringLiteral("select top 1 %1 from jxc_khxx where kh_forbid=0 order by id").arg(column));
}

QString employee(const QString& column)
{
    return firstOf(QStringLiteral("select top 1 %1 from jxc_user where u_name='' or u_name is null order by id").arg(column),
                   QStringLiteral("select top 1 %1 from jxc_user order by id").arg(column));
}

QString warehouse(const QString& column)
{
    return firstOf(QStringLiteral("select top 1 %1 from jxc_ckxx where ck_default<>0 order by id").arg(column),
                   QStringLiteral("select top 1 %1 from jxc_ckxx order by id").arg(column));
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
    const QString qty = getScalar(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='") + goodsSn +
                                  QStringLiteral("' and ck_sn='") + warehouseSn + QStringLiteral("'"));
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
