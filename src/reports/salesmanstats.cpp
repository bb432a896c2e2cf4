#include "reports/salesmanstats.h"

#include "core/loginstate.h"
#include "core/textutil.h"

namespace salesmanstats {

namespace {

bool warehousesBound()
{
    return sysParams.cs_cgyh == QLatin1String("1") && curRoleSn != QLatin1String("100001");
}

// Sums of the goods rule over the period's sale and return rows: the rows
// belong to the salesman of their document, by his code.
QString goodsRule(int rule, const QString& base, const QString& commission, const QString& alias)
{
    return QStringLiteral(
               " left outer join (select h.u_sn,sum(x.gl_zje) as %1,sum(%2) as %3 from jxc_goodslist x,jxc_goods z,"
               "jxc_ckxx w,(select gl_djh,u_sn from jxc_lsxsd union all select gl_djh,u_sn from jxc_xsthd) h "
               "where (x.gl_flag='xs' or x.gl_flag='xt') and x.g_sn=z.g_sn and x.ck_sn=w.ck_sn and x.gl_djh=h.gl_djh "
               "and z.g_tclb=%4 and x.gl_kdrq>=:d1 and x.gl_kdrq<=:d2 group by h.u_sn) %5 on a.u_sn=%5.u_sn")
        .arg(base, commission, QStringLiteral("xstc") + base.right(1), QString::number(rule), alias);
}

// What gift lines of approved sales gave a goods rule, to be taken off again.
QString giftRule(int rule, const QString& amount, const QString& column, const QString& alias)
{
    return QStringLiteral(
               " left outer join (select u.u_sn,sum(%1) as %2 from jxc_lsxssp x,jxc_goods z,jxc_ckxx w,jxc_lsxsd u "
               "where x.g_sn=z.g_sn and u.ck_sn=w.ck_sn and x.gl_djh=u.gl_djh and u.ls_status=1 and z.g_tclb=%3 and "
               "x.t_zp='(赠品)'%4 and u.ls_xsrq>=:d1 and u.ls_xsrq<=:d2 group by u.u_sn) %5 on a.u_sn=%5.u_sn")
        .arg(amount, column, QString::number(rule),
             warehousesBound() ? QStringLiteral(" and w.ck_asn like '%") + sanitizeSql(curAdminSn) + QStringLiteral("%'")
                               : QString(),
             alias);
}

}  // namespace

QString performanceSql(bool oneSalesman, const QString& condition)
{
    QString s = QStringLiteral(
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
    s += goodsRule(1, QStringLiteral("xstcjea"), QStringLiteral("x.gl_sl*z.g_tc"), QStringLiteral("d"));
    s += goodsRule(2, QStringLiteral("xstcjeb"), QStringLiteral("x.gl_zje*z.g_tc*0.01"), QStringLiteral("e"));
    s += goodsRule(3, QStringLiteral("xstcjec"), QStringLiteral("x.gl_lr*z.g_tc*0.01"), QStringLiteral("g"));
    s += QStringLiteral(
        " left outer join (select u_sn,sum(k_sfje) as skje2 from jxc_ysyfk where k_djlx='SK' and k_rq>=:d1 and "
        "k_rq<=:d2 group by u_sn) f on f.u_sn=a.u_sn left outer join (select u_sn,sum(k_yfje) as yskje2 from jxc_ysyfk "
        "where k_djlx='YS' and k_rq>=:d1 and k_rq<=:d2 group by u_sn) h on h.u_sn=a.u_sn");
    s += giftRule(1, QStringLiteral("x.ls_sl*z.g_tc"), QStringLiteral("zptca"), QStringLiteral("m"));
    s += giftRule(3, QStringLiteral("(x.ls_zje-x.ls_zcb)*z.g_tc*0.01"), QStringLiteral("zptcb"), QStringLiteral("n"));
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
    QVariantMap v{{QStringLiteral("d1"), from}, {QStringLiteral("d2"), to + QStringLiteral(" 23:59:59")}};
    if (salesman != QLatin1String("-1"))
        v.insert(QStringLiteral("u"), salesman);
    return v;
}

}  // namespace salesmanstats
