#pragma once
#include <QString>
#include <QVariantMap>

// Salesman performance and commission (业务员业绩统计): per employee what
// was sold, taken back, collected and is still outstanding in a period,
// and the commission; per customer the same for one salesman.
namespace salesmanstats {

// Rows u_sn, u_name, yfje, thje, xssfje, thsfje, xstcjea..c, xstca..c,
// skje, yskje, wfje3, zptca, zptcb, u_tc, sfje, hjje, tcje, wfje. Binds
// :d1, :d2 (values()) and, for one salesman, :u; condition narrows the
// employees (" and u_name like :user").
QString performanceSql(bool oneSalesman, const QString& condition = {});
// Rows kh_name, yfje, thje, thsfje, sfje3, skje, yskje, wfje3, hjje, sfje,
// wfje for the salesman (an expression: ":u" binds the code).
QString customerSql(const QString& salesman = QStringLiteral(":u"));
// d1 and d2 of the period ("yyyy-MM-dd"; the second to the day's end), the
// salesman when one is chosen ("-1" all).
QVariantMap values(const QString& from, const QString& to, const QString& salesman = QStringLiteral("-1"));

}  // namespace salesmanstats
