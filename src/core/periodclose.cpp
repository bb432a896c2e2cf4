#include "core/periodclose.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"

namespace {

struct Kind {
    const char* name;
    const char* head;
    const char* date;
    const char* status;
    const char* prefix;       // document numbers of this kind, or empty
    const char* lines;
    const char* qty;          // sum of lines (or "h." for head columns)
    const char* amount;       // expression over head h / lines l, or "0"
};
// Count, quantity and amount per kind of approved documents.
const Kind kKinds[] = {
    {"采购进货单", "jxc_jhd", "j_jhrq", "j_status", "", "jxc_jhsp", "l.jh_sl", "h.j_yfje"},
    {"采购退货单", "jxc_thd", "th_thrq", "th_status", "", "jxc_thsp", "l.th_sl", "-h.th_yfje"},
    {"商品销售单", "jxc_lsxsd", "ls_xsrq", "ls_status", "", "jxc_lsxssp", "l.ls_sl", "h.ls_yfje"},
    {"顾客退货单", "jxc_xsthd", "th_xsrq", "th_status", "", "jxc_xsthsp", "l.th_sl", "-h.th_yfje"},
    {"库存调拨单", "jxc_kcdbd", "db_dbrq", "db_status", "", "jxc_dbsp", "l.db_sl", "0"},
    {"商品报损单", "jxc_bsd", "bs_bsrq", "bs_status", "", "jxc_bssp", "l.bs_sl", "l.bs_zje"},
    {"商品报溢单", "jxc_byd", "by_byrq", "by_status", "", "jxc_bysp", "l.by_sl", "l.by_zje"},
    {"库存盘点单", "jxc_kcpd", "pd_rq", "pd_status", "", "", "h.pd_sl", "h.kc_sl"},
    {"部门领用单", "jxc_bmlyd", "ly_rq", "ly_status", "LY", "jxc_bmlysp", "l.ly_sl", "h.ly_zje"},
    {"部门退回单", "jxc_bmlyd", "ly_rq", "ly_status", "LT", "jxc_bmlysp", "l.ly_sl", "-h.ly_zje"},
    {"生产入库单", "jxc_scrkd", "sc_rq", "sc_status", "SC", "jxc_scrksp", "l.sc_sl", "h.sc_yfje"},
    {"生产退库单", "jxc_scrkd", "sc_rq", "sc_status", "ST", "jxc_scrksp", "l.sc_sl", "-h.sc_yfje"},
    {"生产加工单", "jxc_scjgd", "jg_scrq", "jg_status", "", "jxc_scjgdlb", "l.jg_sl", "l.jg_zcb"},
    {"生产计划单", "jxc_plan", "jg_rq", "jg_status", "", "jxc_planlb", "l.jg_sl", "l.jg_zcb"},
};

// Head and line tables deleted up to the day, lines first.
const std::pair<const char*, const char*> kDocTables[] = {
    {"jxc_jhsp", "jxc_jhd"},     {"jxc_thsp", "jxc_thd"},       {"jxc_lsxssp", "jxc_lsxsd"},
    {"jxc_xsthsp", "jxc_xsthd"}, {"jxc_dbsp", "jxc_kcdbd"},     {"jxc_bssp", "jxc_bsd"},
    {"jxc_bysp", "jxc_byd"},     {"jxc_kcpdsp", "jxc_kcpd"},    {"jxc_bmlysp", "jxc_bmlyd"},
    {"jxc_scjgdlb", "jxc_scjgd"}, {"jxc_scjgdpl", "jxc_scjgd"}, {"jxc_scrksp", "jxc_scrkd"},
    {"jxc_planlb", "jxc_plan"},  {"jxc_planpl", "jxc_plan"},
};
const std::pair<const char*, const char*> kHeadDates[] = {
    {"jxc_jhd", "j_jhrq"},   {"jxc_thd", "th_thrq"},  {"jxc_lsxsd", "ls_xsrq"}, {"jxc_xsthd", "th_xsrq"},
    {"jxc_kcdbd", "db_dbrq"}, {"jxc_bsd", "bs_bsrq"}, {"jxc_byd", "by_byrq"},   {"jxc_kcpd", "pd_rq"},
    {"jxc_bmlyd", "ly_rq"},  {"jxc_scjgd", "jg_scrq"}, {"jxc_scrkd", "sc_rq"},  {"jxc_plan", "jg_rq"},
};

QString S(const char* s) { return QString::fromUtf8(s); }

QString headDate(const QString& head)
{
    for (const auto& [h, d] : kHeadDates)
        if (head == QLatin1String(h))
            return S(d);
    return {};
}

// One statistics row; empty texts count as 0.
void updateNj(const QString& kind, const QString& count, const QString& quantity, const QString& amount,
              const QString& date)
{
    auto n = [](const QString& t) { return sqlnum::sql(t.isEmpty() ? 0.0 : t.toDouble()); };
    execSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values ('%1','%2','%3',%4,%5,%6)")
                .arg(Clock::today().toString(QStringLiteral("yyyy-MM-dd")), date, kind, n(count), n(quantity),
                     n(amount)));
}

}  // namespace

void settlePeriod(const QString& date)
{
    const QString dplus = date + QStringLiteral(" 23:59:59");
    db::Transaction t(accountDb());

    for (const Kind& k : kKinds) {
        QString where = QStringLiteral("h.%1=1 and h.%2<='%3'").arg(S(k.status), S(k.date), dplus);
        if (*k.prefix)
            where += QStringLiteral(" and h.gl_djh like '%1%'").arg(S(k.prefix));
        const QString heads = QStringLiteral("from %1 h where %2").arg(S(k.head), where);
        const QString count = getScalar(QStringLiteral("select count(*) ") + heads);
        auto sumOf = [&](const QString& expr) {
            if (expr == QLatin1String("0"))
                return QStringLiteral("0");
            if (expr.contains(QLatin1String("l.")))
                return getScalar(QStringLiteral("select sum(%1) from %2 l,%3 h where l.gl_djh=h.gl_djh and %4")
                                     .arg(expr, S(k.lines), S(k.head), where));
            return getScalar(QStringLiteral("select sum(%1) ").arg(expr) + heads);
        };
        updateNj(S(k.name), count, sumOf(S(k.qty)), sumOf(S(k.amount)), date);
    }

    for (const auto& [lines, head] : kDocTables)
        execSql(QStringLiteral("delete from %1 where gl_djh in (select gl_djh from %2 where %3<='%4')")
                    .arg(S(lines), S(head), headDate(S(head)), dplus));
    for (const auto& [head, d] : kHeadDates)
        execSql(QStringLiteral("delete from %1 where %2<='%3'").arg(S(head), S(d), dplus));

    execSql(QStringLiteral("delete from jxc_goodslist where gl_kdrq<='%1' and id not in "
                           "(select max(x.id) from jxc_goodslist x,(select max(gl_kdrq) as kdrq,g_sn,ck_sn from "
                           "jxc_goodslist where gl_kdrq<='%1' group by g_sn,ck_sn) y where x.g_sn=y.g_sn and "
                           "x.ck_sn=y.ck_sn  and x.gl_kdrq=y.kdrq group by x.g_sn,x.ck_sn)")
                .arg(dplus));
    execSql(QStringLiteral("update jxc_goodslist set gl_sl=gl_kc,gl_dj=gl_pjjj,gl_zje=gl_kczje,gl_sqje=gl_kczje,"
                           "gl_sqsl=gl_kc,gl_djh='',gl_flag='qc',ghs_name='数据结算结转',gl_note='数据结算结转',"
                           "gl_kdrq='%1' where gl_kdrq<='%1'")
                .arg(dplus));

    // The rows kept per party are marked in the operator's own temporary rows.
    const db::Params op = db::Params::of({{"op", curAdminName}});
    clearMyTempLines();
    for (const char* type : {"ghs", "kh"})
        accountDb().exec(QStringLiteral("insert into jxc_tempspxf (rid,a_name) select max(id) as rowid,:op from "
                                        "jxc_ysyfk where k_type='%1' and k_rq&k_ghskh in (select max(k_rq)&k_ghskh "
                                        "as rq from jxc_ysyfk where k_type='%1' and k_rq<='%2' group by k_ghskh) "
                                        "group by k_ghskh")
                             .arg(S(type), dplus),
                         op);
    accountDb().exec(QStringLiteral("delete from jxc_ysyfk where k_rq<='%1' and id not in (select rid from "
                                    "jxc_tempspxf where a_name=:op)")
                         .arg(dplus),
                     op);
    execSql(QStringLiteral("delete from jxc_ysyfk where k_ljje=0 and k_rq<='%1'").arg(dplus));
    execSql(QStringLiteral("update jxc_ysyfk set gl_djh='',k_yfje=k_ljje,k_sfje=0,k_yhje=0,k_qcje=0,"
                           "k_djtxt='数据结算结转',k_note='数据结算结转',k_rq='%1' where k_rq<='%1'")
                .arg(dplus));
    clearMyTempLines();

    execSql(QStringLiteral("delete from jxc_ysyfk_dj where k_rq<='%1'").arg(dplus));
    execSql(QStringLiteral("delete from jxc_log where log_time<='%1'").arg(dplus));
    execSql(QStringLiteral("delete from jxc_nj where nj_sl=0 and nj_ds=0"));
    t.commit();
}

