#include "core/periodclose.h"

#include "core/datamodule.h"
#include "core/kept/keptfigures.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"

#include <algorithm>

namespace {

// What the closing counts per kind of approved document: its statistics
// name and the amount it sums (over head h / lines l). The document kinds
// take their tables and columns from the table of kinds; the production
// orders and plans are no document kinds of their own.
struct Counted {
    const char* key;      // row of the table of kinds, or empty
    const char* name;
    const char* amount;
};
const Counted kCounted[] = {
    {"CJ", "采购进货单", "h.j_yfje"},  {"CT", "采购退货单", "-h.th_yfje"}, {"XS", "商品销售单", "h.ls_yfje"},
    {"XT", "顾客退货单", "-h.th_yfje"}, {"DB", "库存调拨单", "0"},          {"BS", "商品报损单", "l.bs_zje"},
    {"BY", "商品报溢单", "l.by_zje"},  {"PD", "库存盘点单", "h.kc_sl"},     {"LY", "部门领用单", "h.ly_zje"},
    {"LT", "部门退回单", "-h.ly_zje"}, {"SC", "生产入库单", "h.sc_yfje"},  {"ST", "生产退库单", "-h.sc_yfje"},
};

struct Kind {
    QString name, head, date, status;
    QString prefix;   // document numbers of this kind, or empty
    QString lines;
    QString qty;      // sum of lines (or "h." for head columns)
    QString amount;
};

QList<Kind> countedKinds()
{
    QList<Kind> kinds;
    for (const Counted& c : kCounted) {
        const DocKindDef& k = dockinds::byKey(QString::fromLatin1(c.key));
        // Kinds sharing a head table are told apart by their numbers.
        const QString prefix = k.headKindColumn.isEmpty() ? QString() : k.key;
        const QString qty = k.headQty.isEmpty() ? QStringLiteral("l.") + k.lineQty : QStringLiteral("h.") + k.headQty;
        kinds.append({QString::fromUtf8(c.name), k.headTable, k.headDate, k.headStatus, prefix,
                      k.headQty.isEmpty() ? k.lineTable : QString(), qty, QString::fromUtf8(c.amount)});
    }
    kinds.append({QStringLiteral("生产加工单"), QStringLiteral("jxc_scjgd"), QStringLiteral("jg_scrq"),
                  QStringLiteral("jg_status"), QString(), QStringLiteral("jxc_scjgdlb"), QStringLiteral("l.jg_sl"),
                  QStringLiteral("l.jg_zcb")});
    kinds.append({QStringLiteral("生产计划单"), QStringLiteral("jxc_plan"), QStringLiteral("jg_rq"),
                  QStringLiteral("jg_status"), QString(), QStringLiteral("jxc_planlb"), QStringLiteral("l.jg_sl"),
                  QStringLiteral("l.jg_zcb")});
    return kinds;
}

// Head and line tables deleted up to the day, lines first, with the head's
// date column: the document kinds' and the production orders' and plans'.
struct Tables {
    QString head, date;
    QStringList lines;
};

QList<Tables> closedTables()
{
    QList<Tables> tables;
    for (const DocKindDef* k : dockinds::all()) {
        const bool seen = std::any_of(tables.begin(), tables.end(), [&](const Tables& t) { return t.head == k->headTable; });
        if (!seen)
            tables.append({k->headTable, k->headDate, {k->lineTable}});
    }
    tables.append({QStringLiteral("jxc_scjgd"), QStringLiteral("jg_scrq"),
                   {QStringLiteral("jxc_scjgdlb"), QStringLiteral("jxc_scjgdpl")}});
    tables.append({QStringLiteral("jxc_plan"), QStringLiteral("jg_rq"),
                   {QStringLiteral("jxc_planlb"), QStringLiteral("jxc_planpl")}});
    return tables;
}

// One statistics row; empty texts count as 0.
void updateNj(const QString& kind, const QString& count, const QString& quantity, const QString& amount,
              const QString& date)
{
    // the figures as the statistics always stored them: 15 significant digits
    auto n = [](const QString& t) { return sqlnum::plain(t.isEmpty() ? 0.0 : t.toDouble()).toDouble(); };
    accountDb().execNative(
        QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values (:today,:year,:kind,:count,"
                       ":qty,:amount)"),
        db::Params::of({{"today", Clock::today().toString(QStringLiteral("yyyy-MM-dd"))},
                        {"year", date},
                        {"kind", kind},
                        {"count", n(count)},
                        {"qty", n(quantity)},
                        {"amount", n(amount)}}));
}

}  // namespace

void settlePeriod(const QString& date)
{
    db::Connection& c = accountDb();
    // every statement below reads the day's end as :d
    const db::Params d = db::Params::of({{"d", date + QStringLiteral(" 23:59:59")}});
    db::Transaction t(c);

    for (const Kind& k : countedKinds()) {
        db::Params p = d;
        QString where = QStringLiteral("h.%1=1 and h.%2<=:d").arg(k.status, k.date);
        if (!k.prefix.isEmpty()) {
            where += QStringLiteral(" and h.gl_djh like :prefix");
            p.named.insert(QStringLiteral("prefix"), k.prefix + QLatin1Char('%'));
        }
        const QString heads = QStringLiteral("from %1 h where %2").arg(k.head, where);
        const QString count = getScalar(QStringLiteral("select count(*) ") + heads, p);
        auto sumOf = [&](const QString& expr) {
            if (expr == QLatin1String("0"))
                return QStringLiteral("0");
            if (expr.contains(QLatin1String("l.")))
                return getScalar(QStringLiteral("select sum(%1) from %2 l,%3 h where l.gl_djh=h.gl_djh and %4")
                                     .arg(expr, k.lines, k.head, where),
                                 p);
            return getScalar(QStringLiteral("select sum(%1) ").arg(expr) + heads, p);
        };
        updateNj(k.name, count, sumOf(k.qty), sumOf(k.amount), date);
    }

    // the closed documents and most of the ledger go: the kept figures are
    // made again from what stays, in this transaction, cheaper than keeping
    // them key by key
    keptfigures::pause();
    const QList<Tables> tables = closedTables();
    for (const Tables& tb : tables)
        for (const QString& lines : tb.lines)
            c.exec(QStringLiteral("delete from %1 where gl_djh in (select gl_djh from %2 where %3<=:d)")
                       .arg(lines, tb.head, tb.date),
                   d);
    for (const Tables& tb : tables)
        c.exec(QStringLiteral("delete from %1 where %2<=:d").arg(tb.head, tb.date), d);

    // most of the ledger goes or is rewritten
    c.exec(QStringLiteral("delete from jxc_goodslist where gl_kdrq<=:d and id not in "
                          "(select max(x.id) from jxc_goodslist x,(select max(gl_kdrq) as kdrq,g_sn,ck_sn from "
                          "jxc_goodslist where gl_kdrq<=:d group by g_sn,ck_sn) y where x.g_sn=y.g_sn and "
                          "x.ck_sn=y.ck_sn  and x.gl_kdrq=y.kdrq group by x.g_sn,x.ck_sn)"),
           d);
    c.exec(QStringLiteral("update jxc_goodslist set gl_sl=gl_kc,gl_dj=gl_pjjj,gl_zje=gl_kczje,gl_sqje=gl_kczje,"
                          "gl_sqsl=gl_kc,gl_djh='',gl_flag='qc',ghs_name='数据结算结转',gl_note='数据结算结转',"
                          "gl_kdrq=:d where gl_kdrq<=:d"),
           d);
    keptfigures::ensure();

    // The rows kept per party are marked in the operator's own temporary rows.
    db::Params op = d;
    op.named.insert(QStringLiteral("op"), curAdminName);
    clearMyTempLines();
    for (const char* type : {"ghs", "kh"}) {
        db::Params p = op;
        p.named.insert(QStringLiteral("type"), QString::fromLatin1(type));
        c.exec(QStringLiteral("insert into jxc_tempspxf (rid,a_name) select max(id) as rowid,:op from "
                              "jxc_ysyfk where k_type=:type and k_rq&k_ghskh in (select max(k_rq)&k_ghskh "
                              "as rq from jxc_ysyfk where k_type=:type and k_rq<=:d group by k_ghskh) "
                              "group by k_ghskh"),
               p);
    }
    c.exec(QStringLiteral("delete from jxc_ysyfk where k_rq<=:d and id not in (select rid from "
                          "jxc_tempspxf where a_name=:op)"),
           op);
    c.exec(QStringLiteral("delete from jxc_ysyfk where k_ljje=0 and k_rq<=:d"), d);
    c.exec(QStringLiteral("update jxc_ysyfk set gl_djh='',k_yfje=k_ljje,k_sfje=0,k_yhje=0,k_qcje=0,"
                          "k_djtxt='数据结算结转',k_note='数据结算结转',k_rq=:d where k_rq<=:d"),
           d);
    clearMyTempLines();

    c.exec(QStringLiteral("delete from jxc_ysyfk_dj where k_rq<=:d"), d);
    c.exec(QStringLiteral("delete from jxc_log where log_time<=:d"), d);
    // Rows that counted nothing go, but a closing that found no documents
    // keeps its own: its day is what later saves are refused by.
    c.exec(QStringLiteral("delete from jxc_nj where nj_sl=0 and nj_ds=0 and nj_year in "
                          "(select nj_year from jxc_nj where nj_sl<>0 or nj_ds<>0)"));
    t.commit();
}

QString settledThrough()
{
    const db::Result r = accountDb().queryNative(QStringLiteral("select max(nj_year) from jxc_nj"));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString().left(10);
}

QString closedPeriodRefusal(const QString& date, const QString& doing)
{
    const QString settled = settledThrough();
    if (settled.isEmpty() || date.left(10) > settled)
        return {};
    return QStringLiteral("单据日期%1在已结算的期间内（数据已结算至%2），不能%3！")
        .arg(date.left(10), settled, doing);
}
