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

// The warehouse conditions on a ledger column (a.ck_sn or a pair's w.ck_sn).
QString warehouseScope(const Filter& f, const QString& column)
{
    if (f.warehouse != QLatin1String("-1"))
        return QStringLiteral(" and %1=:w").arg(column);
    if (warehousesBound())
        return QStringLiteral(" and %1 in (select ck_sn from jxc_ckxx where ck_asn like :bound)").arg(column);
    return {};
}

// The goods words on the ledger rows of alias a.
QString keyScope(const Filter& f)
{
    if (f.key.trimmed().isEmpty())
        return {};
    return QStringLiteral(" and (a.g_sn like :k or a.g_jm like :k or a.g_name like :k or a.gg_name like :k)");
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
    run.append({QStringLiteral("delete from jxc_jxchz where a_name=:op"), db::Params::of({{"op", curAdminName}})});

    // Receipts and issues in one pass over the period's rows (the date
    // index). Sales and customer returns count at their cost when asked.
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
    const QString moved =
        QStringLiteral("m(g_sn,rksl,rkzje,cksl,ckzje) as (select a.g_sn,total(%1),total(%2)+total(%5),total(%3),"
                       "total(%4)+total(%6) from jxc_goodslist a where a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2")
            .arg(in.arg(QStringLiteral("a.gl_sl"), QStringLiteral("abs(a.gl_sl)")),
                 in.arg(QStringLiteral("a.gl_zje"), saleIn), issue.arg(QStringLiteral("a.gl_sl"), QStringLiteral("abs(a.gl_sl)")),
                 issue.arg(QStringLiteral("a.gl_zje"), saleIn), discountIn, discountOut) +
        warehouseScope(f, QStringLiteral("a.ck_sn")) + keyScope(f) + QStringLiteral(" group by a.g_sn)");

    // The goods/warehouse pairs whose balances count, in one pass along
    // the goods/warehouse index (a seek per pair costs more than reading
    // its few entries): every pair of the ledger, or only those of goods
    // moved in the period when the period alone counts.
    const QString pairs =
        QStringLiteral("w(g_sn,ck_sn) as (select g_sn,ck_sn from jxc_goodslist where g_sn is not null and ") +
        (f.periodOnly ? QStringLiteral("g_sn in (select g_sn from m where g_sn<>'00000000')")
                      : QStringLiteral("g_sn<>'00000000'")) +
        QStringLiteral(" and ck_sn is not null") +
        (f.warehouse != QLatin1String("-1") ? QStringLiteral(" and ck_sn=:w") : QString()) +
        QStringLiteral(" group by g_sn,ck_sn)");
    // A pair counts when one of its rows up to the period's end answers the
    // goods words, as the period's rows do above.
    const QString keyed = f.key.trimmed().isEmpty()
        ? QString()
        : QStringLiteral(" and exists (select 1 from jxc_goodslist a where a.g_sn=w.g_sn and a.ck_sn=w.ck_sn and "
                         "a.gl_kdrq<=:d2") + keyScope(f) + QStringLiteral(")");
    // Balances: the pair's last row up to the end closes it and its last
    // row before the period opens it, each one seek down the index; a pair
    // not moved in the period opens with the row that closes it.
    auto last = [](const QString& before) {
        return QStringLiteral("(select x.id from jxc_goodslist x where x.g_sn=w.g_sn and x.ck_sn=w.ck_sn and x.gl_kdrq") +
               before + QStringLiteral(" order by x.gl_kdrq desc,x.id desc limit 1)");
    };
    const QString balances =
        QStringLiteral("b(g_sn,kc,kczje,glkc,glkczje) as (select w.g_sn,coalesce(o.gl_kc,0),coalesce(o.gl_kczje,0),"
                       "coalesce(l.gl_kc,0),coalesce(l.gl_kczje,0) from w join jxc_goodslist l on l.id=") +
        last(QStringLiteral("<=:d2")) + QStringLiteral(" left join jxc_goodslist o on o.id=case when l.gl_kdrq<:d1 then l.id else ") +
        last(QStringLiteral("<:d1")) + QStringLiteral(" end where w.ck_sn is not null") + warehouseScope(f, QStringLiteral("w.ck_sn")) + keyed +
        QStringLiteral(")");

    // One work row per goods.
    run.append({QStringLiteral("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,hz_glkc,"
                               "hz_glkczje,a_name) with ") +
                     moved + QStringLiteral(",") + pairs + QStringLiteral(",") + balances +
                     QStringLiteral(" select g_sn,total(kc),total(kczje),total(rksl),total(rkzje),total(cksl),"
                                    "total(ckzje),total(glkc),total(glkczje),:op from (select g_sn,0 as kc,0 as kczje,"
                                    "rksl,rkzje,cksl,ckzje,0 as glkc,0 as glkczje from m union all select g_sn,kc,"
                                    "kczje,0,0,0,0,glkc,glkczje from b) group by g_sn"),
                 p});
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
