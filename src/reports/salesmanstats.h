#pragma once
#include <QString>
#include <QVariantMap>

// Salesman performance and commission (业务员业绩统计): per employee what
// was sold, taken back, collected and is still outstanding in a period,
// and the commission; per customer the same for one salesman.
namespace salesmanstats {

// Rows u_sn, u_name, yfje, thje, xssfje, thsfje, xstcjea..c, xstca..c,
// skje, yskje, wfje3, zptca, zptcb, u_tc, sfje, hjje, tcje, wfje. Binds
// :d1, :d2 and the period's month values (values()) and, for one
// salesman, :u; condition narrows the employees (" and u_name like
// :user"); fewRuleGoods (see fewRuleGoods()) reads the goods with a
// commission rule first; keptMonths (salesmonths::kept()) reads the rules'
// sums from the salesmen's month figures instead of the ledger.
QString performanceSql(bool oneSalesman, const QString& condition = {}, bool fewRuleGoods = false,
                       bool keptMonths = false);
// Whether few goods (under 1,000) have a commission rule.
bool fewRuleGoods();
// Rows kh_name, yfje, thje, thsfje, sfje3, skje, yskje, wfje3, hjje, sfje,
// wfje for the salesman (an expression: ":u" binds the code).
QString customerSql(const QString& salesman = QStringLiteral(":u"));
// d1 and d2 of the period ("yyyy-MM-dd"; the second to the day's end), the
// salesman when one is chosen ("-1" all), the operator's warehouses (opwh),
// documentValues() and the month values (salesmonths::periodValues).
QVariantMap values(const QString& from, const QString& to, const QString& salesman = QStringLiteral("-1"));
// The kinds' ledger flags and texts documentsSql() binds.
QVariantMap documentValues();

// The salesman detail page (业务员销售明细): approved sales and customer
// returns of a period from their ledger rows, returns signed negative. The
// salesman (:u, his code) is the one of the document head on the documents
// page; the goods pages take the ledger rows that carry his name.
struct DetailFilter {
    bool salesman = false;    // :u
    bool customer = false;    // :kh, the customer code
    bool warehouse = false;   // :ckname, by name
    QString kind;             // "销售单", "退货单", "付款单" or empty
    bool key = false;         // :key "%<key>%", the ledger lines only
    bool manyRows = false;    // the period holds many ledger rows (liststatements::manyLedgerRows)
};
// One row per document: djh, khsn, khname, rq, yfje, sfje, lr, lrl, fktype,
// uname, dnote, aname, ckname.
QString documentsSql(const DetailFilter& f);
// The same documents with djh, yfje, sfje and lr alone, for the footer.
QString documentsTotalsSql(const DetailFilter& f);
// The lines of one document (:djh) as stored, positive for a return.
QString documentLinesSql(const QString& number);
// One row per goods: quantity, amount and margin net of returns; only the
// period and the salesman narrow it.
QString goodsSql(const DetailFilter& f);
// The footer of the goods: g_kc, sl, zje and lr, and the goods counted in
// df_rows (docfigures::rowsField()).
QString goodsTotalsSql(const DetailFilter& f);
// The ledger rows of one goods (:g) in the period for the salesman.
QString goodsLinesSql(const DetailFilter& f);
// One row per ledger row with its margin rate lrl.
QString linesSql(const DetailFilter& f);
// Their footer (gl_sl, gl_zcb, gl_zje, gl_lr, the rows in df_rows) from
// the kept document figures; empty where the filters are not theirs.
QString linesTotalsSql(const DetailFilter& f);

}  // namespace salesmanstats
