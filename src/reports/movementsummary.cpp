#include "reports/movementsummary.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

namespace movementsummary {

namespace {

bool warehousesBound()
{
    return sysParams.cs_cgyh == QLatin1String("1") && curRoleSn != QLatin1String("100001");
}

// The conditions of the ledger rows (alias a) every contribution counts.
QString rowScope(const Filter& f)
{
    QString s;
    if (f.warehouse != QLatin1String("-1"))
        s += QStringLiteral(" and a.ck_sn=:w");
    else if (warehousesBound())
        s += QStringLiteral(" and a.ck_sn in (select ck_sn from jxc_ckxx where ck_asn like :bound)");
    if (!f.key.trimmed().isEmpty())
        s += QStringLiteral(" and (a.g_sn like :k or a.g_jm like :k or a.g_name like :k or a.gg_name like :k)");
    return s;
}

db::Params params(const Filter& f)
{
    db::Params p;
    p.named.insert(QStringLiteral("op"), curAdminName);
    p.named.insert(QStringLiteral("d1"), f.from);
    p.named.insert(QStringLiteral("d2"), f.to + QStringLiteral(" 23:59:59"));
    if (f.warehouse != QLatin1String("-1"))
        p.named.insert(QStringLiteral("w"), f.warehouse);
    else if (warehousesBound())
        p.named.insert(QStringLiteral("bound"), QStringLiteral("%") + sanitizeSql(curAdminSn) + QStringLiteral("%"));
    if (!f.key.trimmed().isEmpty())
        p.named.insert(QStringLiteral("k"), QStringLiteral("%") + sanitizeSql(f.key.trimmed()) + QStringLiteral("%"));
    return p;
}

}  // namespace

QList<Statement> fillStatements(const Filter& f)
{
    QList<Statement> run;
    const db::Params p = params(f);
    const QString scope = rowScope(f);
    run.append({QStringLiteral("delete from jxc_jxchz where a_name=:op"), db::Params::of({{"op", curAdminName}})});

    // Receipts and issues in one pass over the period's rows. Sales and
    // customer returns count at their cost when asked.
    const QString saleIn = f.atCost ? QStringLiteral("abs(a.gl_zcb)") : QStringLiteral("abs(a.gl_zje)");
    const QString in = QStringLiteral(
        "case when a.g_sn='00000000' then 0 "
        "when a.gl_flag in ('cj','lt','sc','jg','ws','by') then abs(%1) "
        "when a.gl_flag in ('db','cf','kb') and a.gl_sl>0 then abs(%1) "
        "when a.gl_flag='xt' or (a.gl_flag='xs' and a.gl_sl<0) then %2 "
        "when a.gl_flag in ('pd','qc') then coalesce(%1,0) else 0 end");
    const QString issue = QStringLiteral(
        "case when a.g_sn='00000000' then 0 "
        "when a.gl_flag in ('ct','ly','st','pl','wp','bs','wt','dh','bf') then abs(%1) "
        "when a.gl_flag in ('db','cf','kb') and a.gl_sl<0 then abs(%1) "
        "when a.gl_flag='xs' and a.gl_sl>0 then %2 else 0 end");
    // the discount goods: purchase discounts in, sale discounts out, no quantity
    const QString discountIn =
        QStringLiteral("case when a.g_sn='00000000' and a.gl_flag='cj' then coalesce(a.gl_zje,0) else 0 end");
    const QString discountOut =
        QStringLiteral("case when a.g_sn='00000000' and a.gl_flag='xs' then coalesce(a.gl_zje,0) else 0 end");
    run.append({
        QStringLiteral("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,hz_glkc,hz_glkczje,"
                       "a_name) select a.g_sn,0,0,total(%1),total(%2)+total(%5),total(%3),total(%4)+total(%6),0,0,:op "
                       "from jxc_goodslist a where a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2")
                .arg(in.arg(QStringLiteral("a.gl_sl"), QStringLiteral("abs(a.gl_sl)")),
                     in.arg(QStringLiteral("a.gl_zje"), saleIn), issue.arg(QStringLiteral("a.gl_sl"), QStringLiteral("abs(a.gl_sl)")),
                     issue.arg(QStringLiteral("a.gl_zje"), saleIn), discountIn, discountOut) +
            scope + QStringLiteral(" group by a.g_sn"),
        p});

    // Balances: the last row of each warehouse of the goods before the
    // period and up to its end. Only the goods listed above when the period
    // alone counts; otherwise every goods with rows up to the end.
    const QString pairs =
        QStringLiteral("select distinct a.g_sn,a.ck_sn from jxc_goodslist a where a.g_sn<>'00000000' and "
                       "a.gl_kdrq<=:d2") +
        scope +
        (f.periodOnly ? QStringLiteral(" and a.g_sn in (select g_sn from jxc_jxchz where a_name=:op)") : QString());
    auto balance = [&](const QString& columns, const QString& before) {
        run.append({QStringLiteral("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,"
                                   "hz_glkc,hz_glkczje,a_name) select l.g_sn,") +
                         columns +
                         QStringLiteral(",:op from (") + pairs +
                         QStringLiteral(") p join jxc_goodslist l on l.id=(select x.id from jxc_goodslist x where "
                                        "x.g_sn=p.g_sn and x.ck_sn=p.ck_sn and x.gl_kdrq") +
                         before + QStringLiteral(" order by x.gl_kdrq desc,x.id desc limit 1)"),
                     p});
    };
    balance(QStringLiteral("0,0,0,0,0,0,coalesce(l.gl_kc,0),coalesce(l.gl_kczje,0)"), QStringLiteral("<=:d2"));
    balance(QStringLiteral("coalesce(l.gl_kc,0),coalesce(l.gl_kczje,0),0,0,0,0,0,0"), QStringLiteral("<:d1"));
    return run;
}

void fill(const Filter& f)
{
    db::Connection& c = accountDb();
    db::Transaction t(c);
    for (const Statement& s : fillStatements(f))
        c.execNative(s.sql, s.params);
    t.commit();
}

QString listSql(const Filter& f)
{
    QString s = QStringLiteral(
        "select a.g_sn,sum(a.hz_kc) as gl_kc,sum(a.hz_kczje) as gl_kczje,sum(a.hz_rksl) as rksl,sum(a.hz_rkzje) as rkzje,"
        "sum(a.hz_cksl) as cksl,sum(a.hz_ckzje) as ckzje,sum(a.hz_glkc) as glkc,sum(a.hz_glkczje) as glkczje,"
        "c.gc_name,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_jxchz a,jxc_goods b,jxc_goodsclass c "
        "where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and a.a_name='") +
                sanitizeSql(curAdminName) + QStringLiteral("'");
    if (!f.key.trimmed().isEmpty())
        s += QStringLiteral(" and (b.g_sn like :key or b.g_jm like :key or b.g_name like :key or b.gg_name like :key)");
    if (!f.classCode.isEmpty())
        s += QStringLiteral(" and b.gc_sn like :cls");
    return s + QStringLiteral(" group by a.g_sn,c.gc_name,b.g_name,b.dw_name,b.gg_name,b.color_name order by a.g_sn");
}

QVariantMap listValues(const Filter& f)
{
    QVariantMap v;
    if (!f.key.trimmed().isEmpty())
        v.insert(QStringLiteral("key"), QStringLiteral("%") + sanitizeSql(f.key.trimmed()) + QStringLiteral("%"));
    if (!f.classCode.isEmpty())
        v.insert(QStringLiteral("cls"), f.classCode + QStringLiteral("%"));
    return v;
}

}  // namespace movementsummary
