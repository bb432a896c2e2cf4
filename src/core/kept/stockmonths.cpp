#include "core/kept/stockmonths.h"

#include "core/datamodule.h"
#include "core/kept/declarations.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace stockmonths {

namespace {

// Whether a row's kind is one of the codes, as comparisons: a list after IN
// is built into a table each time a trigger fires, a dozen per row written.
QString kindIn(const QString& row, std::initializer_list<const char*> kinds)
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
        .arg(row, column, sale, kindIn(row, {"cj", "lt", "sc", "jg", "ws", "by"}), kindIn(row, {"db", "cf", "kb"}),
             kindIn(row, {"pd", "qc"}));
}

QString issue(const QString& row, const QString& column, const QString& sale)
{
    return QStringLiteral("case when %1.g_sn='00000000' then 0 "
                          "when %4 then abs(%1.%2) "
                          "when %5 and %1.gl_sl<0 then abs(%1.%2) "
                          "when %1.gl_flag='xs' and %1.gl_sl>0 then %3 else 0 end")
        .arg(row, column, sale, kindIn(row, {"ct", "ly", "st", "pl", "wp", "bs", "wt", "dh", "bf"}),
             kindIn(row, {"db", "cf", "kb"}));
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

QString holdsStock(const QString& row)
{
    return QStringLiteral("(%1.sm_nowh=0 and %1.g_sn<>'00000000')").arg(row);
}

QString pairBefore(const QString& row, const char* figure)
{
    return QStringLiteral("coalesce((select x.sm_%2 from jxc_stockmonth x where x.g_sn=%1.g_sn and x.ck_sn=%1.ck_sn "
                          "and x.sm_nowh=0 and x.sm_month<%1.sm_month order by x.sm_month desc limit 1),0)")
        .arg(row, QLatin1String(figure));
}

QString pairNextMonth(const QString& row)
{
    return QStringLiteral("(select x.sm_month from jxc_stockmonth x where x.g_sn=%1.g_sn and x.ck_sn=%1.ck_sn and "
                          "x.sm_nowh=0 and x.sm_month>%1.sm_month order by x.sm_month limit 1)")
        .arg(row);
}

QString pairChange(const QString& row, const char* figure)
{
    return QStringLiteral("case when %1 then coalesce(%2.sm_%3,0)-%4 else 0 end")
        .arg(holdsStock(row), row, QLatin1String(figure), pairBefore(row, figure));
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
// highest id (a shorter date sorts first).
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

// One month of a pair, added up as its rows come.
struct MonthSums {
    QByteArray month;
    qint64 rows = 0;
    double sums[6] = {};
    QByteArray last;                       // the last row's date, char(1), id: as monthRows orders them
    keptfigures::HeldValue lastRow[4];     // its date, id, stock and stock value
    keptfigures::HeldValue goods, warehouse;   // as the month's first row writes them, as a group's are
};

// Bytes set in place, the array's memory reused.
void setBytes(QByteArray& to, const char* p, qsizetype n)
{
    to.resize(n);
    if (n > 0)
        std::memcpy(to.data(), p, size_t(n));
}

// The pairs' months written as a pair ends: its rows come in its goods
// and warehouse, then by date. Each month's memory serves the next pairs.
class PairMonths {
public:
    explicit PairMonths(db::Connection& c)
        : m_write(c, QStringLiteral("jxc_stockmonth"), declaration().columns, rowValues())
    {
    }

    // a row read (columns: goods, warehouse, month, the six shares, date,
    // id, stock, stock value)
    void add(const PreparedStmt& r)
    {
        const bool noWarehouse = r.isNull(1);
        if (!m_started || !sameFolded(r.rawText(0), r.bytes(0), m_goodsKey) || noWarehouse != m_noWarehouse ||
            !sameFolded(r.rawText(1), r.bytes(1), m_warehouseKey)) {
            write();
            m_started = true;
            foldInto(m_goodsKey, r.rawText(0), r.bytes(0));
            foldInto(m_warehouseKey, r.rawText(1), r.bytes(1));
            m_noWarehouse = noWarehouse;
        }
        const auto* month = reinterpret_cast<const char*>(r.rawText(2));
        const int monthBytes = r.bytes(2);
        // the rows come by date: their month is mostly the last one's
        size_t at = m_used;
        while (at > 0 && QByteArrayView(m_months[at - 1].month) != QByteArrayView(month, monthBytes))
            --at;
        if (at == 0) {
            if (m_used == m_months.size())
                m_months.emplace_back();
            at = ++m_used;
            MonthSums& fresh = m_months[at - 1];
            setBytes(fresh.month, month, monthBytes);
            fresh.goods.take(r.value(0));
            fresh.warehouse.take(r.value(1));
            fresh.rows = 0;
            std::fill(std::begin(fresh.sums), std::end(fresh.sums), 0.0);
        }
        MonthSums& sums = m_months[at - 1];
        ++sums.rows;
        for (int i = 0; i < 6; ++i)
            if (!r.isNull(3 + i))
                sums.sums[i] += r.num(3 + i);
        // ties of dates are broken by the id as 19 digits, as monthRows does
        setBytes(m_candidate, reinterpret_cast<const char*>(r.rawText(9)), r.bytes(9));
        m_candidate += char(1);
        const qint64 id = r.int64(10);
        if (id >= 0) {
            char digits[24];
            std::snprintf(digits, sizeof digits, "%019lld", static_cast<long long>(id));
            m_candidate += digits;
        } else {
            m_candidate += (QByteArray(19, '0') + QByteArray::number(id)).right(19);
        }
        if (sums.rows == 1 || sums.last < m_candidate) {
            setBytes(sums.last, m_candidate.constData(), m_candidate.size());
            for (int i = 0; i < 4; ++i)
                sums.lastRow[i].take(r.value(9 + i));
        }
    }
    // the rows held written
    void finish()
    {
        write();
        m_write.finish();
    }

private:
    // the pair's months
    void write()
    {
        for (size_t i = 0; i < m_used; ++i) {
            const MonthSums& m = m_months[i];
            m_write.bind(1, m.goods);
            m_write.bind(2, m.warehouse);
            m_write.bind(3, m.month);
            m_write.bind(4, m.rows);
            for (int s = 0; s < 6; ++s) {
                // a whole number is its own round(x,6), the text of which
                // cost more than the row's other values
                const bool whole = std::fabs(m.sums[s]) < 1e15 && std::floor(m.sums[s]) == m.sums[s];
                m_write.bind(5 + 2 * s + (whole ? 0 : 1), m.sums[s]);
                m_write.bindNull(5 + 2 * s + (whole ? 1 : 0));
            }
            for (int v = 0; v < 4; ++v)
                m_write.bind(17 + v, m.lastRow[v]);
            m_write.next();
        }
        m_used = 0;
    }
    // a row's values: a sum rounded as monthRows rounds it unless bound
    // whole before it
    static QString rowValues()
    {
        QString values = QStringLiteral("?1,coalesce(?2,''),?2 is null,?3,?4");
        for (int s = 0; s < 6; ++s)
            values += QStringLiteral(",coalesce(?%1,round(?%2,6))").arg(5 + 2 * s).arg(6 + 2 * s);
        return values + QStringLiteral(",?17,?18,?19,?20");
    }
    keptfigures::RowWriter m_write;
    bool m_started = false;
    QByteArray m_goodsKey, m_warehouseKey, m_candidate;
    bool m_noWarehouse = false;
    std::vector<MonthSums> m_months;
    size_t m_used = 0;   // the pair's months, the first of m_months
};

// The ledger in one pass in its stock index's order, pair by pair, each
// pair's months added up as its rows come and written in the table's key
// order (a month at a time, each month's groups were sorted and written
// all over the table). The rows are read in the table's order and sorted:
// down the index each was read from elsewhere in the table, a page of a
// large book read from the file again and again. The rows and their
// shares are monthRows'.
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    const qint64 total = c.queryNative(QStringLiteral("select count(*) from jxc_goodslist")).rows.value(0).value(0)
                             .toLongLong();
    const QByteArray sql = QStringLiteral("select a.g_sn,a.ck_sn,substr(a.gl_kdrq,1,7),%1,a.gl_kdrq,a.id,a.gl_kc,"
                                          "a.gl_kczje from jxc_goodslist a not indexed where a.g_sn is not null and "
                                          "a.gl_kdrq is "
                                          "not null order by a.g_sn,a.ck_sn,a.gl_kdrq,a.id")
                               .arg(shares(QStringLiteral("a")).join(QLatin1Char(',')))
                               .toUtf8();
    PreparedStmt rows(sql, c);
    PairMonths pairs(c);
    qint64 done = 0;
    const auto tell = [&] {
        if (progress)
            progress(int(std::min(done, total) * 1000 / std::max<qint64>(total, 1)), 1000);
    };
    while (rows.step()) {
        pairs.add(rows);
        if (++done % 8192 == 0)
            tell();
    }
    pairs.finish();
    done = total;
    tell();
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
        .fill = fill,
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
