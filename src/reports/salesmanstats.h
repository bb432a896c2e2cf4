#pragma once
#include <QString>
#include <QVariantMap>

// Salesman performance and commission (业务员业绩统计): per employee what
// was sold, taken back, collected and is still outstanding in a period,
// and the commission; per customer the same for one salesman.
namespace salesmanstats {

// Rows u_sn, u_name, yfje, thje, xssfje, thsfje, xstcjea..c, xstca..c,
// skje, yskje, wfje3, zptca, zptcb, u_tc, sfje, hjje, tcje, wfje. Binds
// :d1, :d2 (values()) and, for one salesman, :u.
QString performanceSql(bool oneSalesman);
// Rows kh_name, yfje, thje, thsfje, sfje3, skje, yskje, wfje3, hjje, sfje,
// wfje for the salesman :u.
QString customerSql();
// d1 and d2 of the period ("yyyy-MM-dd"; the second to the day's end), the
// salesman when one is chosen ("-1" all), the bound operator's warehouses.
QVariantMap values(const QString& from, const QString& to, const QString& salesman = QStringLiteral("-1"));

}  // namespace salesmanstats
