#include "reports/salesmanstats.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "core/kept/goodsparties.h"
#include "core/loginstate.h"
#include "core/kept/salesmonths.h"
#include "core/textutil.h"
#include "coreui/liststatements.h"
#include "coreui/statframe.h"

#include <QStringList>

namespace salesmanstats {

namespace {

// The sale and return rows, each with its salesman (the code of its
// document's head) and its goods' rule; ledger rows of a warehouse the
// book lists only.
QString ruleRows(bool fewRuleGoods)
{
    return (fewRuleGoods ? QStringLiteral("jxc_goods z cross join jxc_goodslist x cross join jxc_ckxx w cross join ")
                         : QStringLiteral("jxc_goodslist x,jxc_goods z,jxc_ckxx w,")) +
           QStringLiteral("(select gl_djh,u_sn from jxc_lsxsd union all select gl_djh,u_sn from jxc_xsthd) h where "
                          "(x.gl_flag='xs' or x.gl_flag='xt') and x.g_sn=z.g_sn and x.ck_sn=w.ck_sn and "
                          "x.gl_djh=h.gl_djh and z.g_tclb in (1,2,3)");
}

// The period's sale and return rows summed per salesman (by the code of
// their document's head) and commission rule, in one pass for all three
// rules: per rule its amount and what it pays, by quantity, by amount or
// by profit. Few goods with a rule are read first, each with its rows;
// else the rows of the documents come first.
QString ruleSums(bool fewRuleGoods)
{
    return QStringLiteral("with r(u_sn,tclb,zje,tca,tcb,tcc) as (select h.u_sn,z.g_tclb,sum(x.gl_zje),"
                          "sum(x.gl_sl*z.g_tc),sum(x.gl_zje*z.g_tc*0.01),sum(x.gl_lr*z.g_tc*0.01) from %1 and "
                          "x.gl_kdrq>=:d1 and x.gl_kdrq<=:d2 group by h.u_sn,z.g_tclb) ")
        .arg(ruleRows(fewRuleGoods));
}

// The same from the salesmen's month figures: the whole months of the
// period read there (a rule's rate applies to the sums of its goods), the
// days at either edge from the ledger's rows by date.
QString keptRuleSums()
{
    // each edge sought on the date index by its own bounds alone (the
    // plus keeps SQLite from seeking the whole period and filtering it)
    const QString edgeRows = QStringLiteral("select h.u_sn,z.g_tclb,z.g_tc,x.gl_sl,x.gl_zje,x.gl_lr from %1 and %2");
    return QStringLiteral(
               "with r(u_sn,tclb,zje,tca,tcb,tcc) as (select u_sn,tclb,sum(zje),sum(sl*tc),sum(zje*tc*0.01),"
               "sum(lr*tc*0.01) from (select k.u_sn,k.sm_tclb as tclb,k.sm_tc as tc,k.sm_sl as sl,k.sm_zje as zje,"
               "k.sm_lr as lr from jxc_salesmonth k,jxc_ckxx w where w.ck_sn=k.ck_sn and k.sm_month>=:sm1 and "
               "k.sm_month<:sm2 union all %1 union all %2) group by u_sn,tclb) ")
        .arg(edgeRows.arg(ruleRows(false), QStringLiteral("x.gl_kdrq>=:d1 and x.gl_kdrq<:se1 and +x.gl_kdrq<=:d2")),
             edgeRows.arg(ruleRows(false), QStringLiteral("x.gl_kdrq>=:se2 and x.gl_kdrq<=:d2 and +x.gl_kdrq>=:d1 "
                                                          "and not +x.gl_kdrq<:se1")));
}

// One rule's sums: its amount as base, what it pays as commission.
QString goodsRule(int rule, const QString& base, const QString& commission, const QString& alias)
{
    return QStringLiteral(" left outer join (select u_sn,zje as %1,%2 as xstc%3 from r where tclb=%4) %5 on "
                          "a.u_sn=%5.u_sn")
        .arg(base, commission, base.right(1), QString::number(rule), alias);
}

// What gift lines of approved sales gave the rules by quantity and by
// profit, to be taken off again: per salesman and rule, in one pass.
// giftsFirst: the gift lines read first, down their own index (few).
QString giftSums(bool fewRuleGoods, bool giftsFirst)
{
    return QStringLiteral(
               ",p(u_sn,tclb,zptca,zptcb) as (select u.u_sn,z.g_tclb,sum(x.ls_sl*z.g_tc),"
               "sum((x.ls_zje-x.ls_zcb)*z.g_tc*0.01) from %2 where x.g_sn=z.g_sn and u.ck_sn=w.ck_sn and "
               "x.gl_djh=u.gl_djh and u.ls_status=1 and z.g_tclb in (1,3) and x.t_zp='(赠品)' %1 and "
               "u.ls_xsrq>=:d1 and u.ls_xsrq<=:d2 group by u.u_sn,z.g_tclb) ")
        .arg(StatFilter::restriction(QStringLiteral("w")),
             giftsFirst     ? QStringLiteral("jxc_lsxssp x cross join jxc_lsxsd u cross join jxc_goods z cross join "
                                             "jxc_ckxx w")
             : fewRuleGoods ? QStringLiteral("jxc_goods z cross join jxc_lsxssp x cross join jxc_lsxsd u cross join "
                                             "jxc_ckxx w")
                            : QStringLiteral("jxc_lsxssp x,jxc_goods z,jxc_ckxx w,jxc_lsxsd u"));
}

// One rule's gift deduction.
QString giftRule(int rule, const QString& column, const QString& alias)
{
    return QStringLiteral(" left outer join (select u_sn,%1 from p where tclb=%2) %3 on a.u_sn=%3.u_sn")
        .arg(column, QString::number(rule), alias);
}

}  // namespace

bool fewRuleGoods()
{
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select count(*) from (select 1 from jxc_goods where g_tclb in (1,2,3) limit 1000)"), {});
    return !r.rows.isEmpty() && r.rows[0].value(0).toInt() < 1000;
}

QString performanceSql(bool oneSalesman, const QString& condition, bool fewRuleGoods, bool keptMonths)
{
    QString s = (keptMonths ? keptRuleSums() : ruleSums(fewRuleGoods)) + giftSums(fewRuleGoods, keptMonths) + QStringLiteral(
        "select *,xssfje+thsfje+skje-yskje as sfje,yfje-thje as hjje,"
        "(xssfje+thsfje+skje-yskje-xstcjea-xstcjeb-xstcjec)*u_tc*0.01+xstca+xstcb+xstcc-zptca-zptcb as tcje,"
        // a return lowers what is owed by its amount; its refund was paid out
        "(yfje-thje+yskje)-(xssfje+thsfje)-skje as wfje from ("
        "select a.u_sn,a.u_name,coalesce(b.yfje2,0) as yfje,coalesce(-1*c.thje2,0) as thje,coalesce(b.sfje2,0) as xssfje,"
        "coalesce(c.thsfje2,0) as thsfje,coalesce(d.xstcjea,0) as xstcjea,coalesce(e.xstcjeb,0) as xstcjeb,"
        "coalesce(g.xstcjec,0) as xstcjec,coalesce(d.xstca,0) as xstca,coalesce(e.xstcb,0) as xstcb,"
        "coalesce(g.xstcc,0) as xstcc,coalesce(f.skje2,0) as skje,coalesce(h.yskje2,0) as yskje,"
        "coalesce(b.wfje2,0) as wfje3,coalesce(m.zptca,0) as zptca,coalesce(n.zptcb,0) as zptcb,a.u_tc from jxc_user a "
        "left outer join (select x.u_sn,sum(x.ls_yfje) as yfje2,sum(x.ls_sfje) as sfje2,"
        "sum(x.ls_yfje-x.ls_sfje-x.ls_yhje-x.ls_hkje) as wfje2 from jxc_lsxsd x,jxc_ckxx y where x.ck_sn=y.ck_sn and "
        "x.ls_status=1 and x.ls_xsrq>=:d1 and x.ls_xsrq<=:d2 group by x.u_sn) b on a.u_sn=b.u_sn "
        "left outer join (select x.u_sn,sum(x.th_yfje) as thje2,sum(x.th_sfje) as thsfje2 from jxc_xsthd x,jxc_ckxx y "
        "where x.ck_sn=y.ck_sn and x.th_status=1 and x.th_xsrq>=:d1 and x.th_xsrq<=:d2 group by x.u_sn) c "
        "on c.u_sn=a.u_sn");
    s += goodsRule(1, QStringLiteral("xstcjea"), QStringLiteral("tca"), QStringLiteral("d"));
    s += goodsRule(2, QStringLiteral("xstcjeb"), QStringLiteral("tcb"), QStringLiteral("e"));
    s += goodsRule(3, QStringLiteral("xstcjec"), QStringLiteral("tcc"), QStringLiteral("g"));
    s += QStringLiteral(
        " left outer join (select u_sn,sum(k_sfje) as skje2 from jxc_ysyfk where k_djlx='SK' and k_rq>=:d1 and "
        "k_rq<=:d2 group by u_sn) f on f.u_sn=a.u_sn left outer join (select u_sn,sum(k_yfje) as yskje2 from jxc_ysyfk "
        "where k_djlx='YS' and k_rq>=:d1 and k_rq<=:d2 group by u_sn) h on h.u_sn=a.u_sn");
    s += giftRule(1, QStringLiteral("zptca"), QStringLiteral("m"));
    s += giftRule(3, QStringLiteral("zptcb"), QStringLiteral("n"));
    s += QStringLiteral(") DERIVEDTBL where u_name<>''");
    if (oneSalesman)
        s += QStringLiteral(" and u_sn=:u");
    return s + condition + QStringLiteral(" order by u_sn");
}

QString customerSql(const QString& salesman)
{
    QString s = QStringLiteral(
        "select *,yfje-thje as hjje,sfje3-thsfje+skje-yskje as sfje,(yfje+thje+yskje)-(sfje3+thsfje)-skje as wfje from ("
        "select a.kh_name,coalesce(b.yfje2,0) as yfje,coalesce(-1*c.thje2,0) as thje,coalesce(-1*c.thsfje2,0) as thsfje,"
        "coalesce(b.sfje2,0) as sfje3,coalesce(d.skje2,0) as skje,coalesce(e.yskje2,0) as yskje,"
        "coalesce(b.wfje2,0) as wfje3 from jxc_khxx a left outer join (select x.kh_sn,sum(x.ls_yfje) as yfje2,"
        "sum(x.ls_sfje) as sfje2,sum(x.ls_yfje-x.ls_sfje-x.ls_yhje-x.ls_hkje) as wfje2 from jxc_lsxsd x,jxc_ckxx y "
        "where x.ck_sn=y.ck_sn and x.ls_status=1 and x.u_sn=:u and x.ls_xsrq>=:d1 and x.ls_xsrq<=:d2 group by x.kh_sn) b "
        "on a.kh_sn=b.kh_sn left outer join (select x.kh_sn,sum(x.th_yfje) as thje2,sum(x.th_sfje) as thsfje2 from "
        "jxc_xsthd x,jxc_ckxx y where x.ck_sn=y.ck_sn and x.th_status=1 and x.u_sn=:u and x.th_xsrq>=:d1 and "
        "x.th_xsrq<=:d2 group by x.kh_sn) c on c.kh_sn=a.kh_sn left outer join (select k_ghskh as kh_sn,"
        "sum(k_sfje) as skje2 from jxc_ysyfk where k_djlx='SK' and k_rq>=:d1 and k_rq<=:d2 and u_sn=:u group by "
        "k_ghskh) d on d.kh_sn=a.kh_sn left outer join (select k_ghskh as kh_sn,sum(k_yfje) as yskje2 from jxc_ysyfk "
        "where k_djlx='YS' and k_rq>=:d1 and k_rq<=:d2 and u_sn=:u group by k_ghskh) e on e.kh_sn=a.kh_sn) DERIVEDTBL");
    return s.replace(QStringLiteral(":u"), salesman);
}

QVariantMap values(const QString& from, const QString& to, const QString& salesman)
{
    QVariantMap v{{QStringLiteral("d1"), from},
                  {QStringLiteral("d2"), to + QStringLiteral(" 23:59:59")},
                  {QStringLiteral("opwh"), StatFilter::operatorWarehouses()}};
    if (salesman != QLatin1String("-1"))
        v.insert(QStringLiteral("u"), salesman);
    v.insert(documentValues());
    v.insert(salesmonths::periodValues(from, to));
    return v;
}


namespace {

// The ledger rows of the salesman by the name they carry: rows without a
// sales head (a write-off) are his too, so each salesman's goods add up
// to those of all.
QString ofSalesmanName(const QString& alias)
{
    return QStringLiteral(" and %1.u_name=(select u_name from jxc_user where u_sn=:u)").arg(alias);
}

// The customer, warehouse and document type the query dialog chose; kinds
// holds the condition of 销售单, 退货单 and 付款单 (empty: none).
QString dialogChoice(const DetailFilter& f, const QString& customer, const QString& warehouse,
                     const QStringList& kinds)
{
    QString s;
    if (f.customer)
        s += QStringLiteral(" and ") + customer + QStringLiteral("=:kh");
    if (f.warehouse)
        s += QStringLiteral(" and ") + warehouse + QStringLiteral("=:ckname");
    static const QStringList names{QStringLiteral("销售单"), QStringLiteral("退货单"), QStringLiteral("付款单")};
    const QString kind = kinds.value(names.indexOf(f.kind));
    if (!kind.isEmpty())
        s += QStringLiteral(" and ") + kind;
    return s;
}

// The two kinds the documents page lists: head table, column prefix, the
// ledger flag of their rows (bound as :flag_<flag>) and the text of the
// page's 单据说明 (bound as :text_<flag>).
struct DocumentKind {
    const char* head;
    const char* prefix;
    const char* flag;
    const char* text;
};
const DocumentKind kDocumentKinds[] = {{"jxc_lsxsd", "ls", "xs", "销售付款"}, {"jxc_xsthd", "th", "xt", "退货支出"}};

// One kind of document, newest first, read down its heads' date index so
// that the first page needs only its own documents' ledger rows: a merge
// of two grouped selects would sort the whole period first. A head lists
// when it is approved and has ledger rows of its kind in the period; the
// rows of one document carry its head's party, handler and warehouse, so
// the first of them gives those. The head's date is the one its rows were
// posted with. shown false: the same documents with their figures alone,
// which the ledger's document index answers without reading a row.
QString documentsOf(const DocumentKind& k, const DetailFilter& f, bool shown = true)
{
    const QString head = QLatin1String(k.head), p = QLatin1String(k.prefix), flag = QLatin1String(k.flag);
    const QString rows = QStringLiteral("from jxc_goodslist a where a.gl_djh=b.gl_djh and a.gl_flag=:flag_%1 and "
                                        "a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2")
                             .arg(flag);
    const auto first = [&](const char* column) {
        return QStringLiteral("(select a.%1 %2 limit 1)").arg(QLatin1String(column), rows);
    };
    const QString profit = QStringLiteral("(select sum(a.gl_lr) %1)").arg(rows);
    // the heads' ids, apart for the two kinds, end the list's order: the
    // last page is read from the end
    const QString id = QStringLiteral("b.id*2+%1 as id,").arg(flag == QLatin1String("xt") ? 1 : 0);
    const QString columns =
        shown ? id + QStringLiteral("b.gl_djh as djh,%1 as khsn,%2 as khname,b.%3_xsrq as rq,b.%3_yfje as yfje,"
                               "b.%3_sfje as sfje,%4 as lr,iif(b.%3_yfje<>0,round(%4*100/b.%3_yfje,2),0) as lrl,"
                               ":text_%5 as fktype,%6 as uname,b.u_sn as usn,b.%3_note as dnote,%7 as aname,%8 as ckname")
                    .arg(first("ghs_sn"), first("ghs_name"), p, profit, flag, first("u_name"), first("a_name"),
                         first("ck_name"))
              : QStringLiteral("b.gl_djh as djh,b.%1_yfje as yfje,b.%1_sfje as sfje,%2 as lr").arg(p, profit);
    QString s = QStringLiteral("select %1 from %2 b where b.%3_status=1 and b.%3_xsrq>=:d1 and b.%3_xsrq<=:d2 and "
                               "exists (select 1 from jxc_ckxx c where c.ck_sn=b.ck_sn) and exists (select 1 %4)")
                    .arg(columns, head, p, rows);
    if (f.salesman)
        s += QStringLiteral(" and b.u_sn=:u");
    // the dialog's 销售单 and 退货单 are the two kinds, 付款单 neither
    const QString mine = QStringLiteral("1=1"), other = QStringLiteral("1=0");
    return s + dialogChoice(f, first("ghs_sn"), first("ck_name"),
                            {flag == QLatin1String("xs") ? mine : other, flag == QLatin1String("xt") ? mine : other,
                             other});
}

QString periodRows(const QString& alias)
{
    return QStringLiteral(" and (%1.gl_flag='xs' or %1.gl_flag='xt') and %1.gl_kdrq>=:d1 and %1.gl_kdrq<=:d2")
        .arg(alias);
}

}  // namespace

QString documentsSql(const DetailFilter& f)
{
    QStringList kinds;
    for (const DocumentKind& k : kDocumentKinds)
        kinds << documentsOf(k, f);
    return kinds.join(QStringLiteral(" union all ")) + QStringLiteral(" order by rq desc,djh desc,id desc");
}

QVariantMap documentValues()
{
    QVariantMap v;
    for (const DocumentKind& k : kDocumentKinds) {
        v.insert(QStringLiteral("flag_") + QLatin1String(k.flag), QLatin1String(k.flag));
        v.insert(QStringLiteral("text_") + QLatin1String(k.flag), QString::fromUtf8(k.text));
    }
    return v;
}

QString documentsTotalsSql(const DetailFilter& f)
{
    // The ledger's document figures give each document's rows of its kind
    // in the period and their margin: the period's figures grouped once,
    // not two seeks into the ledger per head. The dialog's customer and
    // warehouse are those of a document's rows, read from the ledger.
    const bool figures = !f.customer && !f.warehouse && docfigures::kept();
    QStringList kinds;
    for (const DocumentKind& k : kDocumentKinds) {
        if (!figures) {
            kinds << documentsOf(k, f, false);
            continue;
        }
        const QString p = QLatin1String(k.prefix), flag = QLatin1String(k.flag);
        QString s = QStringLiteral("select b.gl_djh as djh,b.%1_yfje as yfje,b.%1_sfje as sfje,f.lr from (select "
                                   "gl_djh,sum(gl_lr) as lr from jxc_docfigures where gl_flag=:flag_%2 and "
                                   "gl_kdrq>=:d1 and gl_kdrq<=:d2 group by gl_djh) f,%3 b where b.gl_djh=f.gl_djh and "
                                   "b.%1_status=1 and b.%1_xsrq>=:d1 and b.%1_xsrq<=:d2 and exists (select 1 from "
                                   "jxc_ckxx c where c.ck_sn=b.ck_sn)")
                        .arg(p, flag, QLatin1String(k.head));
        if (f.salesman)
            s += QStringLiteral(" and b.u_sn=:u");
        const QString mine = QStringLiteral("1=1"), other = QStringLiteral("1=0");
        kinds << s + dialogChoice(f, {}, {},
                                  {flag == QLatin1String("xs") ? mine : other,
                                   flag == QLatin1String("xt") ? mine : other, other});
    }
    return kinds.join(QStringLiteral(" union all "));
}

QString documentLinesSql(const QString& number)
{
    const QString p = number.startsWith(QLatin1String("XT"), Qt::CaseInsensitive) ? QStringLiteral("th")
                                                                                  : QStringLiteral("ls");
    return QStringLiteral(
               "select a.g_sn,a.%1_sl as sl,a.%1_dj as dj,a.%1_zje as zje,b.g_name,b.dw_name,b.gg_name,b.color_name,"
               "a.%1_cbj as cbj,a.%1_zcb as zcb from %2 a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=:djh "
               "order by a.id")
        .arg(p, p == QLatin1String("th") ? QStringLiteral("jxc_xsthsp") : QStringLiteral("jxc_lsxssp"));
}

QString goodsSql(const DetailFilter& f)
{
    const QString salesman = f.salesman ? ofSalesmanName(QStringLiteral("x")) : QString();
    // down to the goods' id, so the last page is read from the end
    if (f.manyRows)   // goods by goods: a page needs only its own goods' rows
        return QStringLiteral(
                   "select a.id,a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_bz,a.g_kc,sum(x.gl_sl) as sl,"
                   "sum(x.gl_zje) as zje,sum(x.gl_lr) as lr from jxc_goods a cross join jxc_goodslist x cross join "
                   "jxc_ckxx y where x.g_sn=a.g_sn and x.ck_sn=y.ck_sn") +
               periodRows(QStringLiteral("x")) + salesman +
               QStringLiteral(" group by a.g_sn,a.id order by a.g_sn,a.id");
    return QStringLiteral(
               "select a.id,a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_bz,a.g_kc,b.sl,b.zje,b.lr "
               "from jxc_goods a,(select x.g_sn,sum(x.gl_sl) as sl,sum(x.gl_zje) as zje,sum(x.gl_lr) as lr "
               "from jxc_goodslist x,jxc_ckxx y where x.ck_sn=y.ck_sn") +
           periodRows(QStringLiteral("x")) + salesman +
           QStringLiteral(" group by x.g_sn) b where a.g_sn=b.g_sn order by a.g_sn,a.id");
}

QString goodsTotalsSql(const DetailFilter& f)
{
    const QString salesman = f.salesman ? ofSalesmanName(QStringLiteral("x")) : QString();
    if (docfigures::kept()) {
        // the goods listed, each found by one step down the ledger's pairs
        // index per kind, and the sums from the kept document figures: a
        // long period reads neither its rows nor a sort of them
        const auto sold = [&](const char* kind) {
            return QStringLiteral("exists (select 1 from jxc_goodslist x where x.g_sn=a.g_sn and x.gl_flag='%1' and "
                                  "x.gl_kdrq>=:d1 and x.gl_kdrq<=:d2 and x.ck_sn in (select y.ck_sn from jxc_ckxx y)%2)")
                .arg(QLatin1String(kind), salesman);
        };
        // A period of few ledger rows beside the goods (a month): the goods
        // of its sales and returns read down the date index, a few pages
        // in a row, where the probes, two per goods, read the pairs index
        // from all over the disk on a book opened afresh (3.3 s against
        // 0.2 s for a month at 3,000,000 rows).
        const QString few = QStringLiteral(
            "(select count(*) from (select 1 from jxc_goodslist where gl_kdrq>=:d1 and gl_kdrq<=:d2 limit "
            "(select 4*count(*) from jxc_goods)))<(select 4*count(*) from jxc_goods)");
        const QString ofPeriod = QStringLiteral("a.g_sn in (select x.g_sn from jxc_goodslist x where x.gl_kdrq>=:d1 and "
                                                "x.gl_kdrq<=:d2 and (x.gl_flag='xs' or x.gl_flag='xt') and x.ck_sn in "
                                                "(select y.ck_sn from jxc_ckxx y)%1)")
                                     .arg(salesman);
        // Everyone's over all time with every row in a warehouse listed:
        // the goods the kept sales groups name, one small table instead of
        // the ledger's goods index, which a book opened afresh reads from
        // the disk goods by goods. All are constant tests, made once.
        QString listed =
            QStringLiteral("case when %1 then %2 else (%3 or %4) end").arg(few, ofPeriod, sold("xs"), sold("xt"));
        if (!f.salesman && goodsparties::kept()) {
            const QString held = liststatements::joinsHeld(QStringLiteral("(f.gl_flag='xs' or f.gl_flag='xt')"));
            if (held != QLatin1String("0")) {
                const QString all = goodsparties::periodHoldsAll() + QStringLiteral(" and ") + held;
                listed = QStringLiteral("case when %1 then exists (select 1 from jxc_goodsgroups gp where "
                                        "gp.gp_set=%2 and gp.g_sn=a.g_sn and gp.gp_groups>0) else %3 end")
                             .arg(all)
                             .arg(int(goodsparties::Set::SalesByCode))
                             .arg(listed);
            }
        }
        return QStringLiteral("select count(*) as df_rows,total(a.g_kc) as g_kc,0 as sl,0 as zje,0 as lr from "
                              "jxc_goods a where %1 union all select 0,0,sl,zje,lr from (%2)")
            .arg(listed,
                 docfigures::totalsSql(periodRows(QStringLiteral("a")) +
                                           (f.salesman ? ofSalesmanName(QStringLiteral("a")) : QString()),
                                       {QStringLiteral("gl_sl as sl"), QStringLiteral("gl_zje as zje"),
                                        QStringLiteral("gl_lr as lr")},
                                       docfigures::Goods::Known));
    }
    // the period's rows grouped at once (the plus keeps SQLite from
    // grouping down the goods index, which reads the goods' every row)
    return QStringLiteral("select 1 as df_rows,a.g_kc,b.sl,b.zje,b.lr from jxc_goods a,(select x.g_sn,sum(x.gl_sl) as sl,"
                          "sum(x.gl_zje) as zje,sum(x.gl_lr) as lr from jxc_goodslist x,jxc_ckxx y where "
                          "x.ck_sn=y.ck_sn") +
           periodRows(QStringLiteral("x")) + salesman + QStringLiteral(" group by +x.g_sn) b where a.g_sn=b.g_sn");
}

// The sale and return rows' count and sums from the kept document figures
// where the page's filters are among their keys; empty: the list adds up.
QString linesTotalsSql(const DetailFilter& f)
{
    if (f.warehouse || f.key || !docfigures::kept())
        return {};
    QString where = periodRows(QStringLiteral("a"));
    if (f.salesman)
        where += ofSalesmanName(QStringLiteral("a"));
    where += dialogChoice(f, QStringLiteral("a.ghs_sn"), QString(),
                          {QStringLiteral("a.gl_flag='xs'"), QStringLiteral("a.gl_flag='xt'"), QString()});
    return docfigures::totalsSql(where,
                                 {QStringLiteral("gl_sl"), QStringLiteral("gl_zcb"), QStringLiteral("gl_zje"),
                                  QStringLiteral("gl_lr")},
                                 docfigures::Goods::Any);
}

QString goodsLinesSql(const DetailFilter& f)
{
    return QStringLiteral(
               "select a.gl_djh,a.gl_kdrq,a.dw_name,a.gl_dj,a.gl_sl,a.gl_zje,a.gl_lr,a.gg_name,a.color_name,"
               "a.ghs_name,a.gl_cbj,a.gl_zcb from jxc_goodslist a,jxc_ckxx b where a.ck_sn=b.ck_sn and a.g_sn=:g") +
           periodRows(QStringLiteral("a")) + (f.salesman ? ofSalesmanName(QStringLiteral("a")) : QString()) +
           QStringLiteral(" order by a.gl_djh,a.id");
}

QString linesSql(const DetailFilter& f)
{
    QString s = QStringLiteral(
                    "select a.id,a.g_sn,a.g_name,a.gl_djh,a.gl_kdrq,a.dw_name,a.gl_dj,a.gl_sl,a.gl_zje,a.gl_lr,a.gg_name,"
                    "a.color_name,a.ghs_name,iif(a.gl_zje<>0,round(a.gl_lr*100/a.gl_zje,2),0) as lrl,a.gl_cbj,"
                    "a.gl_zcb from jxc_goodslist a,jxc_ckxx b where a.ck_sn=b.ck_sn") +
                periodRows(QStringLiteral("a"));
    if (f.salesman)
        s += ofSalesmanName(QStringLiteral("a"));
    s += dialogChoice(f, QStringLiteral("a.ghs_sn"), QStringLiteral("a.ck_name"),
                      {QStringLiteral("a.gl_flag='xs'"), QStringLiteral("a.gl_flag='xt'"), QString()});
    if (f.key)
        s += QStringLiteral(" and (a.g_sn like :key or a.g_jm like :key or a.g_name like :key)");
    // down to the row's id, so the last page is read from the end
    return s + QStringLiteral(" order by a.gl_kdrq desc,a.gl_djh,a.id");
}

}  // namespace salesmanstats
