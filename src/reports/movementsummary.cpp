#include "reports/movementsummary.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "core/kept/goodsspans.h"
#include "core/loginstate.h"
#include "core/preparedstmt.h"
#include "core/kept/stockmonths.h"
#include "core/textutil.h"
#include "core/kept/warehousemonths.h"
#include "coreui/statframe.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace movementsummary {

namespace {

// A query's filter with what it reads of the login resolved, so that a
// reader thread answers the same: the pattern of the operator's warehouses
// when he is held to them.
struct Period {
    Filter f;
    QString bound;   // "%<operator code>%", or empty for every warehouse
};

Period periodOf(const Filter& f)
{
    Period p{f, {}};
    if (f.warehouse == QLatin1String("-1") && StatFilter::restricted())
        p.bound = StatFilter::operatorWarehouses();
    return p;
}

// The warehouse conditions on a ledger column (a.ck_sn or a pair's w.ck_sn).
QString warehouseScope(const Period& p, const QString& column)
{
    if (p.f.warehouse != QLatin1String("-1"))
        return QStringLiteral(" and %1=:w").arg(column);
    if (!p.bound.isEmpty())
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

QVariantMap params(const Period& per)
{
    const Filter& f = per.f;
    QVariantMap p;
    p.insert(QStringLiteral("d1"), f.from);
    p.insert(QStringLiteral("d2"), f.to + QStringLiteral(" 23:59:59"));
    if (f.warehouse != QLatin1String("-1"))
        p.insert(QStringLiteral("w"), f.warehouse);
    else if (!per.bound.isEmpty())
        p.insert(QStringLiteral("bound"), per.bound);
    if (!f.key.trimmed().isEmpty())
        p.insert(QStringLiteral("k"), QStringLiteral("%") + sanitizeSql(f.key.trimmed()) + QStringLiteral("%"));
    return p;
}

// What a connection keeps for the summary: its statements, parsed once,
// and the figures of the goods last worked out for the list.
struct State {
    sqlite3* db = nullptr;
    QHash<QByteArray, sqlite3_stmt*> idle;
    QByteArray spec;
    Period period;
    QByteArray goods;        // the goods last worked out, as the list passed it
    qint64 seen[2] = {-1, -1};   // the book's version and this connection's changes then
    double v[8] = {};
    bool listed = false;
    // the footer's totals (jxc_movement_total): its query spec, the book's
    // version then, and figures 0-7 as the list's columns, 8 the goods listed
    QByteArray totalSpec;
    qint64 totalSeen[2] = {-1, -1};
    std::array<double, 9> totals{};
};

QMutex g_statesLock;
QHash<sqlite3*, State*> g_states;

State& stateOf(sqlite3* db)
{
    QMutexLocker lock(&g_statesLock);
    State* s = g_states.value(db);
    if (!s)
        throw db::DbError(QStringLiteral("数据库连接未准备好"));
    return *s;
}

// A statement of the connection's state, prepared once per connection.
class Stmt {
public:
    Stmt(State& st, const QByteArray& sql) : m_st(st), m_sql(sql)
    {
        m_s = st.idle.take(sql);
        if (!m_s && sqlite3_prepare_v3(st.db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_s,
                                       nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(st.db)).toLower();
            sqlite3_finalize(m_s);
            throw db::DbError(message);
        }
    }
    Stmt(State& st, const QString& sql) : Stmt(st, sql.toUtf8()) {}
    ~Stmt()
    {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
        if (m_st.idle.contains(m_sql))
            sqlite3_finalize(m_s);
        else
            m_st.idle.insert(m_sql, m_s);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // names the statement lacks are passed over
    void bindNamed(const QVariantMap& values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (const int i = sqlite3_bind_parameter_index(m_s, (':' + it.key()).toUtf8().constData()); i > 0) {
                const QByteArray u = it.value().toString().toUtf8();
                sqlite3_bind_text(m_s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
    }
    bool step()
    {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(m_st.db)).toLower());
        return false;
    }
    void bindId(int i, qint64 v) { sqlite3_bind_int64(m_s, i, v); }
    int index(const char* name) const { return sqlite3_bind_parameter_index(m_s, name); }
    void bindText(int i, const QByteArray& v) { sqlite3_bind_text(m_s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }
    // for the next run with the same values but those bound anew
    void rewind() { sqlite3_reset(m_s); }
    void reset()
    {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    double num(int col) const { return sqlite3_column_double(m_s, col); }
    qint64 int64(int col) const { return sqlite3_column_int64(m_s, col); }
    bool isNull(int col) const { return sqlite3_column_type(m_s, col) == SQLITE_NULL; }
    const unsigned char* rawText(int col) const { return sqlite3_column_text(m_s, col); }
    int bytes(int col) const { return sqlite3_column_bytes(m_s, col); }
    QString text(int col) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(rawText(col)), bytes(col));
    }

private:
    State& m_st;
    QByteArray m_sql;
    sqlite3_stmt* m_s = nullptr;
};

}  // namespace

namespace {

// Receipts and issues per goods from the rows between :d1 and :d2, found
// by the date index and read in the table's order. Sales and customer
// returns count at their cost when asked.
QString movementSql(const Period& per, bool oneGoods)
{
    const Filter& f = per.f;
    using namespace stockmonths;
    const QString a = QStringLiteral("a");
    const QString saleIn = f.atCost ? QStringLiteral("abs(a.gl_zcb)") : QStringLiteral("abs(a.gl_zje)");
    const QString qty = QStringLiteral("abs(a.gl_sl)");
    return QStringLiteral("select a.g_sn,total(%1),total(%2)+total(%5),total(%3),total(%4)+total(%6) from "
                          "jxc_goodslist a where %7")
               .arg(receipt(a, QStringLiteral("gl_sl"), qty), receipt(a, QStringLiteral("gl_zje"), saleIn),
                    issue(a, QStringLiteral("gl_sl"), qty), issue(a, QStringLiteral("gl_zje"), saleIn),
                    discountIn(a), discountOut(a),
                    // one goods' rows through the goods index, else the period's through the date index
                    oneGoods ? QStringLiteral("a.g_sn=:g and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2")
                             : QStringLiteral("a.id in (select id from jxc_goodslist where gl_kdrq>=:d1 and "
                                              "gl_kdrq<=:d2)")) +
           warehouseScope(per, QStringLiteral("a.ck_sn")) + keyScope(f) + QStringLiteral(" group by a.g_sn");
}

// One goods' work row: opening quantity and amount, receipts, issues,
// closing quantity and amount, in the table's column order.
struct GoodsRow {
    QString code;
    double v[8] = {};
    bool listed = false;
};

}  // namespace

namespace {

// The operator's work rows being gathered: one per goods, found by its
// folded code.
struct Work {
    State& st;
    const Period& per;
    const Filter& f;
    const QVariantMap& values;
    const std::function<void(int)>& tell;
    QString only;   // the one goods worked out, or null for all
    std::vector<GoodsRow> goods;
    QHash<QByteArray, int> goodsAt;

    // the goods' row, made when missing
    GoodsRow& row(const unsigned char* code, int bytes)
    {
        const QByteArray key = folded(code, bytes);
        auto it = goodsAt.constFind(key);
        if (it != goodsAt.cend())
            return goods[size_t(*it)];
        goodsAt.insert(key, int(goods.size()));
        GoodsRow& g = goods.emplace_back();
        g.code = QString::fromUtf8(reinterpret_cast<const char*>(code), bytes);
        return g;
    }

    // Receipts and issues of the ledger's rows from d1 to d2 (inclusive,
    // d2 with its time of day).
    void ledgerMovements(const QString& d1, const QString& d2)
    {
        Stmt m(st, movementSql(per, !only.isNull()));
        QVariantMap v = values;
        v.insert(QStringLiteral("d1"), d1);
        v.insert(QStringLiteral("d2"), d2);
        v.insert(QStringLiteral("g"), only);
        m.bindNamed(v);
        while (m.step()) {
            if (m.isNull(0))   // rows without goods: no goods row lists them
                continue;
            GoodsRow& g = row(m.rawText(0), m.bytes(0));
            g.listed = true;
            for (int i = 0; i < 4; ++i)
                g.v[2 + i] += m.num(1 + i);
        }
    }

    void fromLedger();
    bool fromMonths();
};

// Every figure from the ledger's rows: for a search by goods words, which
// answer the rows' own names, and for dates the month figures cannot split.
void Work::fromLedger()
{
    ledgerMovements(f.from, f.to + QStringLiteral(" 23:59:59"));
    tell(30);
    // A pair counts when one of its rows up to the period's end answers
    // the goods words, as the period's rows do above.
    const bool byKey = !f.key.trimmed().isEmpty();
    QSet<QByteArray> keyed;
    if (byKey) {
        Stmt k(st, QStringLiteral("select distinct a.g_sn,a.ck_sn from jxc_goodslist a where a.gl_kdrq<=:d2") +
                       keyScope(f));
        k.bindNamed(values);
        while (k.step())
            keyed.insert(folded(k.rawText(0), k.bytes(0)) + '\0' + folded(k.rawText(1), k.bytes(1)));
    }

    // Balances: each goods/warehouse pair's last row before the period
    // opens it and its last row up to the end closes it. One pass down the
    // goods/warehouse index finds both rows of every pair (a seek per pair
    // costs more than reading its few entries); the rows are then read in
    // the table's order.
    struct Wanted {
        qint64 id;
        int goods;
        bool opening;
    };
    std::vector<Wanted> wanted;
    const QByteArray from = f.from.toUtf8();
    // reads rows of (g_sn, ck_sn, gl_kdrq, id) in the index's order
    qint64 read = 0;   // index entries, to keep the progress bar moving
    auto readPairs = [&](Stmt& scan) {
        QByteArray goodsKey, warehouseKey;   // of the pair being read, folded
        bool started = false;
        int row = -1;   // -1: the goods is not listed
        bool counts = false;
        qint64 opening = 0, closing = 0;
        auto endPair = [&] {
            if (!counts)
                return;
            wanted.push_back({closing, row, false});
            if (opening)
                wanted.push_back({opening, row, true});
        };
        while (scan.step()) {
            if (++read % 8192 == 0)
                tell(30);
            const bool sameGoods = started && sameFolded(scan.rawText(0), scan.bytes(0), goodsKey);
            if (!sameGoods || !sameFolded(scan.rawText(1), scan.bytes(1), warehouseKey)) {
                if (started)
                    endPair();
                started = true;
                opening = 0;
                warehouseKey = folded(scan.rawText(1), scan.bytes(1));
                if (!sameGoods) {
                    goodsKey = folded(scan.rawText(0), scan.bytes(0));
                    row = goodsAt.value(goodsKey, -1);
                    if (row < 0 && !f.periodOnly) {
                        row = int(goods.size());
                        goodsAt.insert(goodsKey, row);
                        goods.emplace_back().code = scan.text(0);
                    }
                }
                counts = row >= 0 && (!byKey || keyed.contains(goodsKey + '\0' + warehouseKey));
            }
            closing = scan.int64(3);
            if (QByteArray::fromRawData(reinterpret_cast<const char*>(scan.rawText(2)), scan.bytes(2)) < from)
                opening = closing;
        }
        if (started)
            endPair();
        scan.reset();
    };
    const QByteArray scope = warehouseScope(per, QStringLiteral("ck_sn")).toUtf8();
    if (f.periodOnly && goodsAt.size() < 1000) {
        // few goods moved in the period: a seek to each (for many, one
        // pass over every goods costs less)
        Stmt scan(st, "select g_sn,ck_sn,gl_kdrq,id from jxc_goodslist where g_sn=:g and ck_sn is not null and "
                      "gl_kdrq<=:d2" +
                          scope + " order by ck_sn,gl_kdrq,id");
        QList<QByteArray> moved = goodsAt.keys();
        std::sort(moved.begin(), moved.end());
        QVariantMap values = this->values;
        for (const QByteArray& k : moved) {
            const GoodsRow& g = goods[size_t(goodsAt.value(k))];
            if (g.code.isNull() || g.code == QLatin1String("00000000"))
                continue;
            values.insert(QStringLiteral("g"), g.code);
            scan.bindNamed(values);
            readPairs(scan);
        }
    } else {
        Stmt scan(st, "select g_sn,ck_sn,gl_kdrq,id from jxc_goodslist where g_sn is not null and "
                      "g_sn<>'00000000' and ck_sn is not null and gl_kdrq<=:d2" +
                          scope + " order by g_sn,ck_sn,gl_kdrq,id");
        scan.bindNamed(values);
        readPairs(scan);
    }
    std::sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.id < b.id; });
    {
        Stmt balance(st, QByteArray("select gl_kc,gl_kczje from jxc_goodslist where id=?1"));
        tell(60);
        size_t done = 0;
        for (const Wanted& w : wanted) {
            if (++done % 4096 == 0)
                tell(60 + int(30 * done / wanted.size()));
            balance.bindId(1, w.id);
            if (balance.step()) {
                GoodsRow& g = goods[size_t(w.goods)];
                const int at = w.opening ? 0 : 6;
                g.v[at] += balance.num(0);
                g.v[at + 1] += balance.num(1);
                g.listed = true;
            }
            balance.reset();
        }
    }

}

// A running figure of a goods/warehouse pair: the ledger's row that sets it.
struct Running {
    QByteArray date;
    qint64 id = 0;
    double qty = 0, amount = 0;
    bool found = false;
};

// The last row of each pair among the ledger's rows of a date range,
// from >= d1 and before d2 (up to d2 inclusive when asked).
QHash<QByteArray, Running> lastRows(const Work& w, const QString& d1, const QString& d2, bool upTo)
{
    QHash<QByteArray, Running> last;
    const QString rows = w.only.isNull() ? QStringLiteral("id in (select id from jxc_goodslist where gl_kdrq>=:e1 and "
                                                          "gl_kdrq%1:e2)")
                                         : QStringLiteral("g_sn=:g and gl_kdrq>=:e1 and gl_kdrq%1:e2");
    Stmt scan(w.st, QStringLiteral("select g_sn,ck_sn,gl_kdrq,id,gl_kc,gl_kczje from jxc_goodslist where ") +
                        rows.arg(upTo ? QStringLiteral("<=") : QStringLiteral("<")) +
                        QStringLiteral(" and g_sn is not null and g_sn<>'00000000' and ck_sn is not null") +
                        warehouseScope(w.per, QStringLiteral("ck_sn")));
    QVariantMap values = w.values;
    values.insert(QStringLiteral("e1"), d1);
    values.insert(QStringLiteral("e2"), d2);
    values.insert(QStringLiteral("g"), w.only);
    scan.bindNamed(values);
    while (scan.step()) {
        Running& r = last[folded(scan.rawText(0), scan.bytes(0)) + '\0' + folded(scan.rawText(1), scan.bytes(1))];
        const QByteArray date(reinterpret_cast<const char*>(scan.rawText(2)), scan.bytes(2));
        const qint64 id = scan.int64(3);
        if (r.found && (date < r.date || (date == r.date && id < r.id)))
            continue;
        r = {date, id, scan.num(4), scan.num(5), true};
    }
    return last;
}

// Whole months from the kept month figures, the days at either edge from
// the ledger. False when the dates are not plain dates.
// A period's months: the whole ones inside it and the days at either edge.
struct Span {
    QDate from, to, fromMonth, toMonth;
    QDate first, last;   // the whole months, none when first > last
    bool whole = false;
    bool openInside = false, closeInside = false;   // starts or ends inside a month
    QString d2;   // the last day with its hours

    static QString month(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM")); }
    static QString day(const QDate& d) { return d.toString(Qt::ISODate); }

    // The ledger's rows of the days outside the whole months, into w.
    void edgeMovements(Work& w) const
    {
        if (!whole)
            w.ledgerMovements(day(from), d2);
        else {
            if (from < first)
                w.ledgerMovements(day(from), day(first.addDays(-1)) + QStringLiteral(" 23:59:59"));
            if (last < toMonth)
                w.ledgerMovements(day(toMonth), d2);
        }
    }
};

// Empty when the dates are not plain dates.
std::optional<Span> spanOf(const Filter& f)
{
    Span s;
    s.from = QDate::fromString(f.from, Qt::ISODate);
    s.to = QDate::fromString(f.to, Qt::ISODate);
    if (!s.from.isValid() || !s.to.isValid() || s.to < s.from)
        return std::nullopt;
    s.fromMonth = QDate(s.from.year(), s.from.month(), 1);
    s.toMonth = QDate(s.to.year(), s.to.month(), 1);
    s.d2 = f.to + QStringLiteral(" 23:59:59");
    s.first = s.from.day() == 1 ? s.from : s.fromMonth.addMonths(1);
    s.last = s.to.day() == s.to.daysInMonth() ? s.toMonth : s.toMonth.addMonths(-1);
    s.whole = s.first <= s.last;
    s.openInside = s.from.day() != 1;
    s.closeInside = s.to.day() != s.to.daysInMonth();
    return s;
}

// The month figures' rows of a scope: rows without a warehouse belong to
// none of the warehouses asked.
QString monthScope(const Period& per, const QString& nowh)
{
    return warehouseScope(per, QStringLiteral("ck_sn")) +
           (per.f.warehouse != QLatin1String("-1") || !per.bound.isEmpty() ? QStringLiteral(" and %1=0").arg(nowh)
                                                                           : QString());
}

bool Work::fromMonths()
{
    // (one goods is worked out for a list that has asked, maybe on a reader thread)
    const std::optional<Span> span = spanOf(f);
    if (!span)
        return false;
    const auto monthKey = &Span::month;
    const auto day = &Span::day;
    const QDate fromMonth = span->fromMonth, toMonth = span->toMonth, first = span->first, last = span->last;
    const QString d2 = span->d2;
    const bool whole = span->whole;
    span->edgeMovements(*this);
    tell(20);
    // the running figures where the period starts or ends inside a month
    const bool openInside = span->openInside, closeInside = span->closeInside;
    const QHash<QByteArray, Running> opening =
        openInside ? lastRows(*this, day(fromMonth), f.from, false) : QHash<QByteArray, Running>();
    const QHash<QByteArray, Running> closing =
        closeInside ? lastRows(*this, day(toMonth), d2, true) : QHash<QByteArray, Running>();
    tell(30);

    const QByteArray m1 = whole ? monthKey(first).toUtf8() : QByteArray();
    const QByteArray m2 = whole ? monthKey(last).toUtf8() : QByteArray();
    const QByteArray openMonth = monthKey(fromMonth).toUtf8(), closeMonth = monthKey(toMonth).toUtf8();
    const QString scope = monthScope(per, QStringLiteral("sm_nowh"));
    QVariantMap values = this->values;
    values.insert(QStringLiteral("mt"), QString::fromUtf8(closeMonth));
    values.insert(QStringLiteral("m1"), QString::fromUtf8(m1));
    values.insert(QStringLiteral("m2"), QString::fromUtf8(m2));
    const int in = f.atCost ? 7 : 6, out = f.atCost ? 9 : 8;

    // One goods' rows at a time: its movements in the whole months, and
    // each warehouse's running figures before the period and at its end.
    struct Goods {
        QByteArray key, code;
        double moves[4] = {}, balances[4] = {};   // in, in amount, out, out amount; opening, closing
        bool moved = false, balanced = false, discount = false;
    } goodsNow;
    struct Pair {
        QByteArray key;         // goods and warehouse, as lastRows keys the pair
        QByteArray warehouse;   // folded
        bool open = false, counts = false, nowh = false;
        Running before, beforeClose, atClose;
    } pair;
    const auto endPair = [&] {
        if (!pair.open)
            return;
        pair.open = false;
        if (!pair.counts)
            return;
        Running o = pair.before;
        if (openInside)
            if (auto it = opening.constFind(pair.key); it != opening.cend())
                o = *it;
        Running e = closeInside ? pair.beforeClose : (pair.atClose.found ? pair.atClose : pair.beforeClose);
        if (closeInside)
            if (auto it = closing.constFind(pair.key); it != closing.cend())
                e = *it;
        if (!e.found)
            return;
        goodsNow.balanced = true;
        goodsNow.balances[2] += e.qty;
        goodsNow.balances[3] += e.amount;
        if (o.found) {
            goodsNow.balances[0] += o.qty;
            goodsNow.balances[1] += o.amount;
        }
    };
    const auto endGoods = [&] {
        endPair();
        if (goodsNow.code.isNull())
            return;
        const auto it = goodsAt.constFind(goodsNow.key);
        const bool listed = it != goodsAt.cend() && goods[size_t(*it)].listed;
        if (goodsNow.moved || listed || (!f.periodOnly && goodsNow.balanced)) {
            GoodsRow& g = row(reinterpret_cast<const unsigned char*>(goodsNow.code.constData()), goodsNow.code.size());
            g.listed = true;
            for (int i = 0; i < 4; ++i)
                g.v[2 + i] += goodsNow.moves[i];
            g.v[0] += goodsNow.balances[0];
            g.v[1] += goodsNow.balances[1];
            g.v[6] += goodsNow.balances[2];
            g.v[7] += goodsNow.balances[3];
        }
        goodsNow = Goods();
    };
    qint64 read = 0;
    const auto readRows = [&](Stmt& scan) {
    while (scan.step()) {
        if (++read % 8192 == 0)
            tell(30 + int(std::min<qint64>(60, read / 16384)));
        if (goodsNow.code.isNull() || !sameFolded(scan.rawText(0), scan.bytes(0), goodsNow.key)) {
            endGoods();
            goodsNow.code = QByteArray(reinterpret_cast<const char*>(scan.rawText(0)), scan.bytes(0));
            goodsNow.key = folded(scan.rawText(0), scan.bytes(0));
            goodsNow.discount = goodsNow.key == "00000000";
        }
        const bool nowh = scan.int64(2) != 0;
        if (!pair.open || nowh != pair.nowh || !sameFolded(scan.rawText(1), scan.bytes(1), pair.warehouse)) {
            endPair();
            pair = Pair();
            pair.warehouse = folded(scan.rawText(1), scan.bytes(1));
            pair.nowh = nowh;
            pair.open = true;
            // rows without a warehouse and the discount goods hold no stock
            pair.counts = !goodsNow.discount && !nowh;
            if (pair.counts)
                pair.key = goodsNow.key + '\0' + pair.warehouse;
        }
        const QByteArray month = QByteArray::fromRawData(reinterpret_cast<const char*>(scan.rawText(3)), scan.bytes(3));
        if (whole && month >= m1 && month <= m2) {
            goodsNow.moved = true;
            goodsNow.moves[0] += scan.num(4);
            goodsNow.moves[1] += scan.num(in);
            goodsNow.moves[2] += scan.num(5);
            goodsNow.moves[3] += scan.num(out);
        }
        if (pair.counts) {
            const Running r{{}, 0, scan.num(10), scan.num(11), true};
            if (month < openMonth)
                pair.before = r;
            if (month < closeMonth)
                pair.beforeClose = r;
            else if (month == closeMonth)
                pair.atClose = r;
        }
    }
    scan.reset();
    };

    const QString seekSql = QStringLiteral("select g_sn,ck_sn,sm_nowh,sm_month,sm_rksl,sm_cksl,sm_rkje,sm_rkcb,sm_ckje,"
                                           "sm_ckcb,sm_kc,sm_kczje from jxc_stockmonth where g_sn=:g and sm_month<=:mt") +
                            scope + QStringLiteral(" order by ck_sn,sm_nowh,sm_month");
    if (!only.isNull()) {
        Stmt seek(st, seekSql);
        values.insert(QStringLiteral("g"), only);
        seek.bindNamed(values);
        readRows(seek);
        endGoods();
        return true;
    }
    // A period when few of the goods moved: a seek to each of them (for
    // many, one pass over every goods costs less).
    if (f.periodOnly) {
        Stmt count(st, QByteArray("select count(*) from jxc_goods"));
        const qint64 few = count.step() ? count.int64(0) / 4 : 0;
        count.reset();
        QMap<QByteArray, QString> moved;   // folded code -> code
        for (const GoodsRow& g : goods)
            moved.insert(folded(g.code.toUtf8().constData(), g.code.toUtf8().size()), g.code);
        if (whole) {
            Stmt m(st, "select distinct g_sn from jxc_stockmonth where sm_month>=:m1 and sm_month<=:m2" + scope);
            m.bindNamed(values);
            while (m.step() && moved.size() < few)
                moved.insert(folded(m.rawText(0), m.bytes(0)), m.text(0));
        }
        if (moved.size() < few) {
            Stmt seek(st, seekSql);
            for (const QString& code : std::as_const(moved)) {
                values.insert(QStringLiteral("g"), code);
                seek.bindNamed(values);
                readRows(seek);
            }
            endGoods();
            return true;
        }
    }
    Stmt scan(st, "select g_sn,ck_sn,sm_nowh,sm_month,sm_rksl,sm_cksl,sm_rkje,sm_rkcb,sm_ckje,sm_ckcb,sm_kc,"
                  "sm_kczje from jxc_stockmonth where sm_month<=:mt" +
                      scope + " order by g_sn,ck_sn,sm_nowh,sm_month");
    scan.bindNamed(values);
    readRows(scan);
    endGoods();
    return true;
}

// The footer's totals: figures 0-7 in the list's column order, 8 the
// goods listed.
using Totals = std::array<double, 9>;

// The goods the list shows, each goods of a class (of the class asked):
// code by folded code.
QHash<QByteArray, QString> listedGoods(State& st, const Filter& f)
{
    Stmt q(st, QStringLiteral("select g_sn from jxc_goods where g_sn is not null and gc_sn in (select gc_sn from "
                              "jxc_goodsclass)") +
                   (f.classCode.isEmpty() ? QString() : QStringLiteral(" and gc_sn like :cls")));
    q.bindNamed({{QStringLiteral("cls"), f.classCode + QLatin1Char('%')}});
    QHash<QByteArray, QString> out;
    while (q.step())
        out.insert(folded(q.rawText(0), q.bytes(0)), q.text(0));
    return out;
}

// Whether the list shows a goods (a goods of a class), asked one by one
// where a few are in question.
class ListedOne {
public:
    explicit ListedOne(State& st)
        : m_q(st, QByteArray("select 1 from jxc_goods d where d.g_sn=:g and d.gc_sn in (select gc_sn from "
                             "jxc_goodsclass) limit 1"))
    {
    }
    bool operator()(const QString& code)
    {
        m_q.bindNamed({{QStringLiteral("g"), code}});
        const bool is = m_q.step();
        m_q.reset();
        return is;
    }

private:
    Stmt m_q;
};

// One goods' figures, whether or not it moved in the period, added to v;
// false when it has neither rows in the period nor stock to show.
bool goodsFigures(State& st, const Period& per, const QVariantMap& values, const QString& code, double* v)
{
    Period every = per;
    every.f.periodOnly = false;
    const std::function<void(int)> quiet = [](int) {};
    Work w{st, every, every.f, values, quiet, code, {}, {}};
    w.fromMonths();
    bool listed = false;
    for (const GoodsRow& g : w.goods)
        if (g.listed) {
            listed = true;
            for (int i = 0; i < 8; ++i)
                v[i] += g.v[i];
        }
    return listed;
}

// Every goods worked out in one pass over the month figures, the listed
// ones added up.
Totals passTotals(State& st, const Period& per, const QVariantMap& values)
{
    const std::function<void(int)> quiet = [](int) {};
    Work w{st, per, per.f, values, quiet, {}, {}, {}};
    if (!w.fromMonths())
        throw db::DbError(QStringLiteral("统计条件无效"));
    const QHash<QByteArray, QString> listed = listedGoods(st, per.f);
    Totals t{};
    for (const GoodsRow& g : w.goods) {
        const QByteArray code = g.code.toUtf8();
        if (!g.listed || !listed.contains(folded(code.constData(), code.size())))
            continue;
        for (int i = 0; i < 8; ++i)
            t[size_t(i)] += g.v[i];
        t[8] += 1;
    }
    return t;
}

// Each goods of rows read down the months' index (code first), once a
// run: a goods comes once a month for each of its warehouses, one after
// another. Its code folded in place, handed on when it changes.
template <typename Take>
void eachGoodsRun(Stmt& q, Take&& take)
{
    QByteArray last;
    while (q.step()) {
        if (sameFolded(q.rawText(0), q.bytes(0), last))
            continue;
        foldInto(last, q.rawText(0), q.bytes(0));
        take(last);
    }
}

// A goods the list leaves out, as the totals took it back: its stock
// before the period, and whether it would show.
struct LeftOut {
    double qty = 0, amount = 0;
    bool shown = false;
};

// The goods that stood still through the period, from the kept sums of
// the goods' months of movement: over every warehouse a goods' months
// (jxc_goodsspansum), in one warehouse its pair's (jxc_goodsspanwh). One
// with a month before the period's first whose next comes after its last
// stood still, its stock that month's; the rest moved in the period's
// months. When only the goods that moved are listed, those that stood
// still leave the totals with their stock; else those holding stock show
// (in one warehouse; over every warehouse the caller finds them). Goods
// the list leaves out were taken back whole: their share comes out of the
// count, and their stock back when they stood still. Inside the edge
// months, a goods whose rows there all lie outside the period's days
// stood still too. False when the sums cannot answer (an operator's
// several warehouses).
bool stillGoods(State& st, const Period& per, const QVariantMap& values, const Span& span, const Work& edge,
                ListedOne& isListed, const QHash<QString, LeftOut>& left, Totals& t)
{
    const Filter& f = per.f;
    const bool one = f.warehouse != QLatin1String("-1");
    if (!goodsspans::kept() || !per.bound.isEmpty())
        return false;
    QVariantMap v = values;
    v.insert(QStringLiteral("fm"), Span::month(span.fromMonth));
    v.insert(QStringLiteral("tm"), Span::month(span.toMonth));
    const QByteArray count = one ? "gs_pairs" : "gs_goods";
    Stmt sums(st, "select total(case when gs_month<:fm then " + count + " end),total(case when gs_month<:fm then "
                  "gs_kc end),total(case when gs_month<:fm then gs_kczje end),total(" + count + "),"
                  "total(case when gs_month<:fm then gs_stock end) from " +
                      (one ? "jxc_goodsspanwh" : "jxc_goodsspansum") +
                      " where gs_month<=:tm and gs_next>:tm" + (one ? " and ck_sn=:w" : ""));
    sums.bindNamed(v);
    if (!sums.step())
        return false;
    const auto standStill = [&t](double qty, double amount) {
        t[0] -= qty;
        t[1] -= amount;
        t[6] -= qty;
        t[7] -= amount;
    };
    t[8] = sums.num(3) - sums.num(0);
    if (f.periodOnly)
        standStill(sums.num(1), sums.num(2));
    else
        t[8] += sums.num(4);
    sums.reset();

    Stmt months(st, one ? QByteArray("select 1 from jxc_stockmonth where g_sn=:g and ck_sn=:w and sm_nowh=0 and "
                                     "sm_month>=:a and sm_month<=:b limit 1")
                        : QByteArray("select 1 from jxc_goodsspan where g_sn=:g and gs_month>=:a and gs_month<=:b "
                                     "limit 1"));
    // whether the goods has a month of movement in a..b
    const auto movedIn = [&](const QString& goods, const QDate& a, const QDate& b) {
        QVariantMap m = v;
        m.insert(QStringLiteral("g"), goods);
        m.insert(QStringLiteral("a"), Span::month(a));
        m.insert(QStringLiteral("b"), Span::month(b));
        months.bindNamed(m);
        const bool moved = months.step();
        months.reset();
        return moved;
    };
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const bool moved = movedIn(it.key(), span.fromMonth, span.toMonth);
        if (moved || (!f.periodOnly && it->shown))
            t[8] -= 1;
        if (!moved && f.periodOnly)
            standStill(-it->qty, -it->amount);
    }
    if (!span.openInside && !span.closeInside)
        return true;
    QHash<QByteArray, QString> edgeGoods;   // folded -> code
    Stmt inMonth(st, "select g_sn from jxc_stockmonth where sm_month=:em" +
                         QByteArray(one ? " and ck_sn=:w and sm_nowh=0" : ""));
    for (const auto& [inside, month] : {std::pair{span.openInside, span.fromMonth}, std::pair{span.closeInside,
                                                                                               span.toMonth}}) {
        if (!inside)
            continue;
        QVariantMap m = v;
        m.insert(QStringLiteral("em"), Span::month(month));
        inMonth.bindNamed(m);
        eachGoodsRun(inMonth, [&](const QByteArray& goods) {
            if (!edgeGoods.contains(goods) && !edge.goodsAt.contains(goods))
                edgeGoods.insert(goods, inMonth.text(0));
        });
        inMonth.reset();
    }
    for (const QString& code : std::as_const(edgeGoods)) {
        if (!isListed(code) || (span.whole && movedIn(code, span.first, span.last)))
            continue;
        double g[8] = {};
        const bool shown = goodsFigures(st, per, values, code, g);
        if (f.periodOnly) {
            t[8] -= 1;
            standStill(g[0], g[1]);
        } else if (!shown) {
            t[8] -= 1;
        }
    }
    return true;
}

// The same totals from the warehouses' month sums (jxc_warehousemonth),
// which add up every goods: the goods the list leaves out are taken back,
// each worked out on its own. Those are the goods gone or without a class
// (the document figures' candidates hold them) and, when only the goods
// that moved are listed, the goods that did not, whose stock stood still.
// Empty where the sums do not answer: a class asked, figures not kept.
std::optional<Totals> keptTotals(State& st, const Period& per, const QVariantMap& values)
{
    const Filter& f = per.f;
    const std::optional<Span> span = spanOf(f);
    if (!span || !f.classCode.isEmpty() || !warehousemonths::kept() || !docfigures::kept())
        return std::nullopt;
    const std::function<void(int)> quiet = [](int) {};
    Totals t{};
    // the edge days' receipts and issues from the ledger, the whole
    // months' from the sums
    Work edge{st, per, f, values, quiet, {}, {}, {}};
    span->edgeMovements(edge);
    for (const GoodsRow& g : edge.goods)
        for (size_t i = 2; i < 6; ++i)
            t[i] += g.v[i];
    const QString scope = monthScope(per, QStringLiteral("wm_nowh"));
    QVariantMap v = values;
    v.insert(QStringLiteral("m1"), Span::month(span->first));
    v.insert(QStringLiteral("m2"), Span::month(span->last));
    if (span->whole) {
        Stmt m(st, QStringLiteral("select total(wm_rksl),total(%1),total(wm_cksl),total(%2) from jxc_warehousemonth "
                                  "where wm_month>=:m1 and wm_month<=:m2")
                           .arg(f.atCost ? QStringLiteral("wm_rkcb") : QStringLiteral("wm_rkje"),
                                f.atCost ? QStringLiteral("wm_ckcb") : QStringLiteral("wm_ckje")) +
                       scope);
        m.bindNamed(v);
        if (m.step())
            for (int i = 0; i < 4; ++i)
                t[size_t(2 + i)] += m.num(i);
    }
    // A balance at a month's end is the sum of the changes up to it; inside
    // a month, the pairs with rows in its first days take their last row's
    // figures in place of the month before's.
    const auto balance = [&](const QDate& month, bool withIt, const QHash<QByteArray, Running>& inside, size_t at) {
        QVariantMap b = values;
        b.insert(QStringLiteral("mb"), Span::month(month));
        Stmt sum(st, QStringLiteral("select total(wm_kc),total(wm_kczje) from jxc_warehousemonth where wm_month") +
                         (withIt ? QStringLiteral("<=") : QStringLiteral("<")) + QStringLiteral(":mb") + scope);
        sum.bindNamed(b);
        if (sum.step()) {
            t[at] += sum.num(0);
            t[at + 1] += sum.num(1);
        }
        sum.reset();
        Stmt before(st, QByteArray("select sm_kc,sm_kczje from jxc_stockmonth where g_sn=:g and ck_sn=:c and "
                                   "sm_nowh=0 and sm_month<:mb order by sm_month desc limit 1"));
        for (auto it = inside.cbegin(); it != inside.cend(); ++it) {
            const qsizetype cut = it.key().indexOf('\0');
            b.insert(QStringLiteral("g"), QString::fromUtf8(it.key().left(cut)));
            b.insert(QStringLiteral("c"), QString::fromUtf8(it.key().mid(cut + 1)));
            before.bindNamed(b);
            t[at] += it->qty;
            t[at + 1] += it->amount;
            if (before.step()) {
                t[at] -= before.num(0);
                t[at + 1] -= before.num(1);
            }
            before.reset();
        }
    };
    const QHash<QByteArray, Running> opening =
        span->openInside ? lastRows(edge, Span::day(span->fromMonth), f.from, false) : QHash<QByteArray, Running>();
    balance(span->fromMonth, false, opening, 0);
    balance(span->toMonth, !span->closeInside,
            span->closeInside ? lastRows(edge, Span::day(span->toMonth), span->d2, true) : QHash<QByteArray, Running>(),
            6);

    // the goods gone or without a class, with their stock before the period
    ListedOne isListed(st);
    QHash<QString, LeftOut> left;
    {
        Stmt out(st, QByteArray("select g_sn from jxc_docfigures_goods"));
        while (out.step()) {
            if (isListed(out.text(0)))
                continue;
            double g[8] = {};
            const bool shown = goodsFigures(st, per, values, out.text(0), g);
            for (size_t i = 0; i < 8; ++i)
                t[i] -= g[i];
            left.insert(out.text(0), {g[0], g[1], shown});
        }
    }
    if (stillGoods(st, per, values, *span, edge, isListed, left, t))
        return t;
    const QHash<QByteArray, QString> listed = listedGoods(st, f);
    // the goods that moved: with rows in the whole months (down the
    // months' index) or the edge days
    QSet<QByteArray> moved;
    for (auto it = edge.goodsAt.cbegin(); it != edge.goodsAt.cend(); ++it)
        moved.insert(it.key());
    if (span->whole) {
        Stmt m(st, "select g_sn from jxc_stockmonth where sm_month>=:m1 and sm_month<=:m2" +
                       monthScope(per, QStringLiteral("sm_nowh")));
        m.bindNamed(v);
        eachGoodsRun(m, [&](const QByteArray& goods) { moved.insert(goods); });
    }
    // Every listed goods that moved shows. The others' stock stood still
    // through the period: each warehouse's last row before it, in the
    // month figures before its first month or among the rows of that
    // month's first days. Those with stock show when every goods is
    // asked; when only the goods that moved are, their stock leaves the
    // totals.
    QHash<QByteArray, QList<std::pair<QByteArray, Running>>> openingOf;   // goods -> warehouse, row
    for (auto it = opening.cbegin(); it != opening.cend(); ++it) {
        const qsizetype cut = it.key().indexOf('\0');
        openingOf[it.key().left(cut)].append({it.key().mid(cut + 1), *it});
    }
    // (read down the goods' part of the key, each warehouse's latest kept)
    Stmt before(st, QStringLiteral("select ck_sn,sm_month,sm_kc,sm_kczje from jxc_stockmonth where g_sn=:g and "
                                   "sm_nowh=0 and sm_month<:om") +
                        warehouseScope(per, QStringLiteral("ck_sn")));
    QVariantMap b = values;
    b.insert(QStringLiteral("om"), Span::month(span->fromMonth));
    before.bindNamed(b);
    const int goodsAt = before.index(":g");
    struct Last {
        QByteArray warehouse, month;
        double qty = 0, amount = 0;
    };
    std::vector<Last> stock;
    QByteArray warehouse;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        if (moved.contains(it.key())) {
            t[8] += 1;
            continue;
        }
        if (it.key() == "00000000")   // the discount goods hold no stock
            continue;
        stock.clear();
        const auto at = [&stock](const QByteArray& w) -> Last& {
            for (Last& l : stock)
                if (l.warehouse == w)
                    return l;
            return stock.emplace_back(Last{w, {}, 0, 0});
        };
        before.bindText(goodsAt, it.value().toUtf8());
        while (before.step()) {
            foldInto(warehouse, before.rawText(0), before.bytes(0));
            Last& l = at(warehouse);
            const QByteArray month = QByteArray::fromRawData(reinterpret_cast<const char*>(before.rawText(1)),
                                                             before.bytes(1));
            if (l.month.isNull() || month > l.month) {
                l.month = QByteArray(month.constData(), month.size());
                l.qty = before.num(2);
                l.amount = before.num(3);
            }
        }
        before.rewind();
        for (const auto& [w, row] : openingOf.value(it.key())) {
            Last& l = at(w);
            l.qty = row.qty;
            l.amount = row.amount;
        }
        if (stock.empty())
            continue;
        if (!f.periodOnly) {
            t[8] += 1;
            continue;
        }
        for (const Last& l : stock) {
            t[0] -= l.qty;
            t[1] -= l.amount;
            t[6] -= l.qty;
            t[7] -= l.amount;
        }
    }
    return t;
}

}  // namespace

void fill(const Filter& f, const std::function<void(int percent)>& progress)
{
    const auto tell = [&](int percent) {
        if (progress)
            progress(percent);
    };
    db::Connection& c = accountDb();
    db::Transaction t(c);
    c.execNative(QStringLiteral("delete from jxc_jxchz where a_name=:op"), db::Params::of({{"op", curAdminName}}));
    const Period per = periodOf(f);
    const QVariantMap values = params(per);
    Work w{stateOf(c.handle()), per, per.f, values, tell, {}, {}, {}};
    if (!f.key.trimmed().isEmpty() || !stockmonths::kept() || !w.fromMonths())
        w.fromLedger();
    std::vector<GoodsRow>& goods = w.goods;

    // One work row per goods.
    PreparedStmt ins("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,hz_glkc,hz_glkczje,"
                     "a_name) values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
    tell(90);
    size_t written = 0;
    for (const GoodsRow& g : goods) {
        if (++written % 4096 == 0)
            tell(90 + int(10 * written / goods.size()));
        if (!g.listed)
            continue;
        ins.bind(1, g.code);
        for (int i = 0; i < 8; ++i)
            ins.bind(2 + i, g.v[i]);
        ins.bind(10, curAdminName);
        ins.step();
        ins.reset();
    }
    t.commit();
    tell(100);
}

// The work rows hold one row per goods, so the list reads them down the
// operator's index in code order and shows its first screenful without
// sorting them all.
QString listSql(const Filter& f)
{
    QString s = QStringLiteral(
        "select a.g_sn,a.hz_kc as gl_kc,a.hz_kczje as gl_kczje,a.hz_rksl as rksl,a.hz_rkzje as rkzje,a.hz_cksl as cksl,"
        "a.hz_ckzje as ckzje,a.hz_glkc as glkc,a.hz_glkczje as glkczje,c.gc_name,b.g_name,b.dw_name,b.gg_name,"
        "b.color_name from jxc_jxchz a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and "
        "a.a_name=:op");
    if (!f.key.trimmed().isEmpty())
        s += QStringLiteral(" and (b.g_sn like :key or b.g_jm like :key or b.g_name like :key or b.gg_name like :key)");
    if (!f.classCode.isEmpty())
        s += QStringLiteral(" and b.gc_sn like :cls");
    return s + QStringLiteral(" order by a.g_sn");
}

namespace {

// The figure i (0-7 in the work rows' order, 8 whether the goods is
// listed) of the goods g_sn for the query spec (spec()): jxc_movement(g_sn,
// i, spec). A goods is worked out once for all its figures, again when
// the book changed since.
// The query spec (spec()) read back.
Period periodOfSpec(const QByteArray& spec)
{
    const QStringList parts = QString::fromUtf8(spec).split(QChar(0x1f));
    if (parts.size() != 7)
        throw db::DbError(QStringLiteral("统计条件无效"));
    Filter f;
    f.from = parts[0];
    f.to = parts[1];
    f.warehouse = parts[2];
    f.periodOnly = parts[3] == QLatin1String("1");
    f.atCost = parts[4] == QLatin1String("1");
    f.classCode = parts[5];
    return Period{f, parts[6]};
}

void movementFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    State& st = *static_cast<State*>(sqlite3_user_data(ctx));
    try {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray spec(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])), sqlite3_value_bytes(argv[2]));
        const QByteArray goods(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
        int version = 0;
        sqlite3_file_control(st.db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
        const qint64 seen[2] = {version, sqlite3_total_changes64(st.db)};
        if (spec != st.spec) {
            st.period = periodOfSpec(spec);
            st.spec = spec;
            st.goods.clear();
        }
        if (goods != st.goods || seen[0] != st.seen[0] || seen[1] != st.seen[1]) {
            const QVariantMap values = params(st.period);
            const std::function<void(int)> quiet = [](int) {};
            Work w{st, st.period, st.period.f, values, quiet, QString::fromUtf8(goods), {}, {}};
            if (!w.fromMonths())
                throw db::DbError(QStringLiteral("统计条件无效"));
            st.goods = goods;
            st.seen[0] = seen[0];
            st.seen[1] = seen[1];
            st.listed = false;
            std::fill(std::begin(st.v), std::end(st.v), 0.0);
            for (const GoodsRow& g : w.goods)
                if (g.listed) {
                    st.listed = true;
                    for (int i = 0; i < 8; ++i)
                        st.v[i] += g.v[i];
                }
        }
        const int i = sqlite3_value_int(argv[1]);
        if (i == 8)
            sqlite3_result_int(ctx, st.listed ? 1 : 0);
        else
            sqlite3_result_double(ctx, i >= 0 && i < 8 ? st.v[i] : 0.0);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The footer's totals for the query spec: jxc_movement_total(i, spec),
// figure i (0-7 in the work rows' order, 8 the goods listed). Worked out
// once, again when the book changed since.
void movementTotalFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    State& st = *static_cast<State*>(sqlite3_user_data(ctx));
    try {
        const QByteArray spec(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
        int version = 0;
        sqlite3_file_control(st.db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
        const qint64 seen[2] = {version, sqlite3_total_changes64(st.db)};
        if (spec != st.totalSpec || seen[0] != st.totalSeen[0] || seen[1] != st.totalSeen[1]) {
            const Period period = periodOfSpec(spec);
            const QVariantMap values = params(period);
            const std::optional<Totals> kept = keptTotals(st, period, values);
            st.totals = kept ? *kept : passTotals(st, period, values);
            st.totalSpec = spec;
            st.totalSeen[0] = seen[0];
            st.totalSeen[1] = seen[1];
        }
        const int i = sqlite3_value_int(argv[0]);
        sqlite3_result_double(ctx, i >= 0 && i <= 8 ? st.totals[size_t(i)] : 0.0);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void openConnection(sqlite3* db)
{
    auto* st = new State;
    st->db = db;
    {
        QMutexLocker lock(&g_statesLock);
        g_states.insert(db, st);
    }
    sqlite3_create_function_v2(db, "jxc_movement", 3, SQLITE_UTF8, st, movementFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jxc_movement_total", 2, SQLITE_UTF8, st, movementTotalFunction, nullptr, nullptr,
                               nullptr);
}

void closeConnection(sqlite3* db)
{
    State* st = nullptr;
    {
        QMutexLocker lock(&g_statesLock);
        st = g_states.take(db);
    }
    if (!st)
        return;
    for (sqlite3_stmt* s : std::as_const(st->idle))
        sqlite3_finalize(s);
    delete st;
}

[[maybe_unused]] const bool g_registered = [] {
    db::addConnectionSetup(openConnection, closeConnection);
    return true;
}();

}  // namespace

bool lazy(const Filter& f)
{
    const QDate from = QDate::fromString(f.from, Qt::ISODate), to = QDate::fromString(f.to, Qt::ISODate);
    return f.key.trimmed().isEmpty() && from.isValid() && to.isValid() && from <= to && stockmonths::kept();
}

QString spec(const Filter& f)
{
    const Period p = periodOf(f);
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringList{f.from, f.to, f.warehouse, flag(f.periodOnly), flag(f.atCost), f.classCode, p.bound}.join(
        QChar(0x1f));
}

namespace {

// Whether the months of a period listing the goods that moved hold few
// figures (counted on the month index, up to the bound).
bool fewMoved(const Filter& f)
{
    if (!f.periodOnly)
        return false;
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select count(*) from (select 1 from jxc_stockmonth where sm_month>=:mo1 and sm_month<=:mo2 "
                       "limit 5000)"),
        db::Params::of({{"mo1", stockmonths::monthOf(f.from)}, {"mo2", stockmonths::monthOf(f.to)}}));
    return !r.rows.isEmpty() && r.rows[0].value(0).toInt() < 5000;
}

}  // namespace

// Goods in code order down the goods' code index, each worked out when the
// list reaches it: the first screenful needs its own goods only. The order
// goes down to the goods' id, so the last page is read from the end of
// the index after the count, not after working out every goods before it.
QString lazySql(const Filter& f)
{
    QString s = QStringLiteral(
        "select b.id,b.g_sn,jxc_movement(b.g_sn,0,:mspec) as gl_kc,jxc_movement(b.g_sn,1,:mspec) as gl_kczje,"
        "jxc_movement(b.g_sn,2,:mspec) as rksl,jxc_movement(b.g_sn,3,:mspec) as rkzje,jxc_movement(b.g_sn,4,:mspec) "
        "as cksl,jxc_movement(b.g_sn,5,:mspec) as ckzje,jxc_movement(b.g_sn,6,:mspec) as glkc,"
        "jxc_movement(b.g_sn,7,:mspec) as glkczje,(select c.gc_name from jxc_goodsclass c where c.gc_sn=b.gc_sn) as "
        "gc_name,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_goods b where b.gc_sn in (select gc_sn from "
        "jxc_goodsclass)");
    if (!f.classCode.isEmpty())
        s += QStringLiteral(" and b.gc_sn like :cls");
    // A period when few goods moved: the list would otherwise work every
    // goods out to find the few; the goods of its months' figures come
    // first (a few more than moved in the period, which the figures sort).
    if (fewMoved(f))
        s += QStringLiteral(" and b.g_sn in (select g_sn from jxc_stockmonth where sm_month>=:mo1 and "
                            "sm_month<=:mo2)");
    return s + QStringLiteral(" and jxc_movement(b.g_sn,8,:mspec)=1 order by b.g_sn,b.id");
}

// The footer's totals in one row, worked out at once on the footer's own
// reader; the row stands for the goods listed (countField()).
QString totalsSql(const Filter&)
{
    QStringList cols;
    const char* const names[] = {"gl_kc", "gl_kczje", "rksl", "rkzje", "cksl", "ckzje", "glkc", "glkczje"};
    for (int i = 0; i < 8; ++i)
        cols << QStringLiteral("jxc_movement_total(%1,:mspec) as %2").arg(i).arg(QLatin1String(names[i]));
    cols << QStringLiteral("jxc_movement_total(8,:mspec) as ") + countField();
    return QStringLiteral("select ") + cols.join(QLatin1Char(','));
}

QString countField()
{
    return QStringLiteral("mv_rows");
}

QVariantMap listValues(const Filter& f)
{
    // the operator's work rows, as fill() wrote them
    QVariantMap v{{QStringLiteral("op"), curAdminName}};
    if (!f.key.trimmed().isEmpty())
        v.insert(QStringLiteral("key"), QStringLiteral("%") + sanitizeSql(f.key.trimmed()) + QStringLiteral("%"));
    if (!f.classCode.isEmpty())
        v.insert(QStringLiteral("cls"), f.classCode + QStringLiteral("%"));
    if (lazy(f)) {
        v.insert(QStringLiteral("mspec"), spec(f));
        v.insert(QStringLiteral("mo1"), stockmonths::monthOf(f.from));
        v.insert(QStringLiteral("mo2"), stockmonths::monthOf(f.to));
    }
    return v;
}

}  // namespace movementsummary
