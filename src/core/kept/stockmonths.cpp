#include "core/kept/stockmonths.h"

#include "core/kept/declarations.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <span>

namespace stockmonths {

namespace {

// The kinds of row the receipts and issues tell apart, by their codes; a
// sale (xs) and a customer return (xt) count at the sale's figure.
const char* const kReceipts[] = {"cj", "lt", "sc", "jg", "ws", "by"};          // in, at their own figures
const char* const kTransfers[] = {"db", "cf", "kb"};                            // in or out by the quantity's sign
const char* const kCounts[] = {"pd", "qc"};                                     // in as they are, signed
const char* const kIssues[] = {"ct", "ly", "st", "pl", "wp", "bs", "wt", "dh", "bf"};   // out

// Whether a row's kind is one of the codes, as comparisons: a list after IN
// is built into a table each time a trigger fires, a dozen per row written.
QString kindIn(const QString& row, std::span<const char* const> kinds)
{
    QStringList is;
    for (const char* k : kinds)
        is << QStringLiteral("%1.gl_flag='%2'").arg(row, QLatin1String(k));
    return QLatin1Char('(') + is.join(QLatin1String(" or ")) + QLatin1Char(')');
}

}  // namespace

QString receipt(const QString& row, const QString& column, const QString& sale)
{
    return QStringLiteral("case when %1.g_sn='00000000' then 0 "
                          "when %4 then abs(%1.%2) "
                          "when %5 and %1.gl_sl>0 then abs(%1.%2) "
                          "when %1.gl_flag='xt' or (%1.gl_flag='xs' and %1.gl_sl<0) then %3 "
                          "when %6 then coalesce(%1.%2,0) else 0 end")
        .arg(row, column, sale, kindIn(row, kReceipts), kindIn(row, kTransfers), kindIn(row, kCounts));
}

QString issue(const QString& row, const QString& column, const QString& sale)
{
    return QStringLiteral("case when %1.g_sn='00000000' then 0 "
                          "when %4 then abs(%1.%2) "
                          "when %5 and %1.gl_sl<0 then abs(%1.%2) "
                          "when %1.gl_flag='xs' and %1.gl_sl>0 then %3 else 0 end")
        .arg(row, column, sale, kindIn(row, kIssues), kindIn(row, kTransfers));
}

QString discountIn(const QString& row)
{
    return QStringLiteral("case when %1.g_sn='00000000' and %1.gl_flag='cj' then coalesce(%1.gl_zje,0) else 0 end")
        .arg(row);
}

QString discountOut(const QString& row)
{
    return QStringLiteral("case when %1.g_sn='00000000' and %1.gl_flag='xs' then coalesce(%1.gl_zje,0) else 0 end")
        .arg(row);
}

namespace {

// The six kept sums, in the table's column order: quantity in, amount in at
// the sale price, amount in at cost, and the same out.
const char* const kSums[] = {"sm_rksl", "sm_rkje", "sm_rkcb", "sm_cksl", "sm_ckje", "sm_ckcb"};

// A row's share of each kept sum, never NULL.
QStringList shares(const QString& row)
{
    const QString qty = QStringLiteral("abs(%1.gl_sl)").arg(row);
    const QString price = QStringLiteral("abs(%1.gl_zje)").arg(row);
    const QString cost = QStringLiteral("abs(%1.gl_zcb)").arg(row);
    const auto sum = [](const QString& a, const QString& b = {}) {
        return QStringLiteral("coalesce(%1,0)").arg(a) + (b.isEmpty() ? QString() : QStringLiteral("+") + b);
    };
    return {sum(receipt(row, QStringLiteral("gl_sl"), qty)),
            sum(receipt(row, QStringLiteral("gl_zje"), price), discountIn(row)),
            sum(receipt(row, QStringLiteral("gl_zje"), cost), discountIn(row)),
            sum(issue(row, QStringLiteral("gl_sl"), qty)),
            sum(issue(row, QStringLiteral("gl_zje"), price), discountOut(row)),
            sum(issue(row, QStringLiteral("gl_zje"), cost), discountOut(row))};
}

// The month figures of the ledger rows meeting a condition on alias a,
// one row per goods, warehouse ('' and sm_nowh=1 for rows without one) and
// month. The last row of a group is the one of the latest date, then the
// highest id (a shorter date sorts first). The table's one definition:
// the fill runs it a month at a time, the refill over the noted keys.
QString monthRows(const QString& where)
{
    QStringList sums;
    const QStringList s = shares(QStringLiteral("a"));
    for (int i = 0; i < 6; ++i)
        sums << QStringLiteral("round(total(%1),6) as %2").arg(s[i], QLatin1String(kSums[i]));
    return QStringLiteral(
               "select g_sn,ck_sn,sm_nowh,sm_month,sm_rows,sm_rksl,sm_rkje,sm_rkcb,sm_cksl,sm_ckje,sm_ckcb,gl_kdrq as "
               "sm_lastrq,id as sm_lastid,gl_kc as sm_kc,gl_kczje as sm_kczje from (select a.g_sn,coalesce(a.ck_sn,'') "
               "collate nocase as ck_sn,a.ck_sn is null as sm_nowh,substr(a.gl_kdrq,1,7) as sm_month,count(*) as "
               "sm_rows,%1,max(a.gl_kdrq||char(1)||substr('0000000000000000000'||a.id,-19)) as k,a.gl_kdrq,a.id,"
               "a.gl_kc,a.gl_kczje from jxc_goodslist a where %2 and a.g_sn is not null and a.gl_kdrq is not null "
               "group by 1,2,3,4)")
        .arg(sums.join(QLatin1Char(',')), where);
}

}  // namespace

QList<db::Params> months(db::Connection& c)
{
    QList<db::Params> out;
    for (const auto& r : c.queryNative(QStringLiteral("select distinct substr(gl_kdrq,1,7) from jxc_goodslist where "
                                                      "gl_kdrq is not null"))
                             .rows)
        out << db::Params::of({{"m", r.value(0)}});
    return out;
}

QString monthSlice(const QString& date)
{
    return QStringLiteral("%1>=:m and %1<:m||char(1114111) and substr(%1,1,7)=:m").arg(date);
}

const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_stockmonth"),
        .create = {QStringLiteral(
            "create table jxc_stockmonth (g_sn text collate nocase not null,ck_sn text collate nocase not null,"
            "sm_nowh int not null,sm_month text not null,sm_rows int not null,sm_rksl real,sm_rkje real,sm_rkcb "
            "real,sm_cksl real,sm_ckje real,sm_ckcb real,sm_lastrq text collate nocase,sm_lastid int,sm_kc real,"
            "sm_kczje real,primary key (g_sn,ck_sn,sm_nowh,sm_month)) without rowid")},
        .reads = {QStringLiteral("jxc_goodslist")},
        .select = monthRows,
        .columns = {QStringLiteral("g_sn"), QStringLiteral("ck_sn"), QStringLiteral("sm_nowh"),
                    QStringLiteral("sm_month"), QStringLiteral("sm_rows"), QStringLiteral("sm_rksl"),
                    QStringLiteral("sm_rkje"), QStringLiteral("sm_rkcb"), QStringLiteral("sm_cksl"),
                    QStringLiteral("sm_ckje"), QStringLiteral("sm_ckcb"), QStringLiteral("sm_lastrq"),
                    QStringLiteral("sm_lastid"), QStringLiteral("sm_kc"), QStringLiteral("sm_kczje")},
        .keyColumns = 4,
        .touched = [](const keptfigures::Touched& t) -> QList<QVariantList> {
            if (!t.ledgerOrRunning() || t.goods.isNull() || t.date.isNull())
                return {};
            return {{t.goods, t.warehouse, monthOf(t.date.toString())}};
        },
        .sourceOfKey = QStringLiteral("a.g_sn=:k1 and a.ck_sn is :k2 and ") +
                       monthSlice(QStringLiteral("a.gl_kdrq")).replace(QLatin1String(":m"), QLatin1String(":k3")),
        .rowsOfKey = QStringLiteral("g_sn=:k1 and ck_sn=coalesce(:k2,'') and sm_nowh=(:k2 is null) and sm_month=:k3"),
        .slices = months,
        .sliceWhere = monthSlice(QStringLiteral("a.gl_kdrq")),
        // the months' index finds the goods that moved in a quiet period
        .indexes = {QStringLiteral("create index if not exists ix_stockmonth_month on jxc_stockmonth (sm_month)")},
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_stockmonth"));
}

}  // namespace stockmonths
