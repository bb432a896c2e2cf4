#include "core/kept/goodsspans.h"

#include "core/datamodule.h"
#include "core/kept/declarations.h"
#include "core/kept/stockmonths.h"
#include "core/kept/warehousemonths.h"
#include "core/preparedstmt.h"
#include "core/stockledger.h"
#include "core/textutil.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <tuple>
#include <unordered_set>

namespace goodsspans {

int MonthTexts::month(const unsigned char* p, int n)
{
    const int id = m_months.id(p, n);
    if (size_t(id) == m_rank.size()) {
        // each month's place made again as one appears: a book has few
        std::vector<int> ids(m_rank.size() + 1);
        for (size_t i = 0; i < ids.size(); ++i)
            ids[i] = int(i);
        std::sort(ids.begin(), ids.end(), [this](int a, int b) { return m_months.text(a) < m_months.text(b); });
        m_rank.resize(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            m_rank[size_t(ids[i])] = int(i);
    }
    return id;
}

int MonthTexts::compare(const MonthRow& a, const MonthRow& b) const
{
    if (a.pair != b.pair)
        return pairs.text(a.pair).compare(pairs.text(b.pair));
    if (a.nowh != b.nowh)
        return a.nowh ? 1 : -1;
    return rank(a.month) - rank(b.month);
}

namespace {

// A month figure row read in place (goods, ck_sn, sm_nowh, sm_month,
// sm_kc, sm_kczje and, where read, sm_rksl .. sm_ckcb) as numbers, rows of
// one goods after another in key order: a pair's texts found once, at its
// first row.
class RowReader {
public:
    explicit RowReader(MonthTexts& texts) : m_texts(texts) {}
    void goodsStarts() { m_inPair = false; }
    void read(const PreparedStmt& s, bool sums, MonthRow& r)
    {
        const bool nowh = s.int64(2) != 0;
        const unsigned char* wh = s.rawText(1);
        const int whBytes = s.bytes(1);
        if (!m_inPair || nowh != m_nowh || !sameFolded(wh, whBytes, m_pairKey)) {
            m_inPair = true;
            m_nowh = nowh;
            foldInto(m_pairKey, wh, whBytes);
            m_pair = m_texts.pairs.id(m_pairKey);
            m_warehouse = m_texts.warehouses.id(wh, whBytes);
        }
        r.pair = m_pair;
        r.warehouse = m_warehouse;
        r.nowh = nowh;
        r.month = m_texts.month(s.rawText(3), s.bytes(3));
        r.figures[0] = s.num(4);
        r.figures[1] = s.num(5);
        if (sums)
            for (int i = 0; i < int(std::size(r.sums)); ++i)
                r.sums[i] = s.num(6 + i);
    }

private:
    MonthTexts& m_texts;
    QByteArray m_pairKey;
    bool m_inPair = false, m_nowh = false;
    int m_pair = 0, m_warehouse = 0;
};

// A goods' months made from its month rows: the one way the fill and the
// upkeep make them. Each pair's change at its months is added into the
// goods' months (in the rows' order within a month), whose stock is then
// the running sum of the changes; each pair's row stands until the pair's
// next.
class GoodsMonths {
public:
    struct Month {
        int month = 0, next = 0;
        bool stock = false;   // whether it held stock by then
        double figures[2] = {};
        bool operator==(const Month& o) const
        {
            return next == o.next && stock == o.stock && figures[0] == o.figures[0] && figures[1] == o.figures[1];
        }
    };
    struct Standing {
        int pair = 0, warehouse = 0, month = 0, next = 0;
        bool stock = false;   // whether it counts as stock
        double figures[2] = {};
        bool operator==(const Standing& o) const
        {
            return stock == o.stock && figures[0] == o.figures[0] && figures[1] == o.figures[1];
        }
    };

    explicit GoodsMonths(MonthTexts& texts) : m_texts(texts), m_none(texts.month(QByteArray(noNext()))) {}
    int none() const { return m_none; }

    // a goods' rows in key order (warehouse folded, without a warehouse,
    // month), then end(): months() and standings() hold what they made
    void start(bool money)
    {
        m_money = money;
        m_inPair = false;
        m_standing.is = false;
        m_changes.clear();
        m_months.clear();
        m_standings.clear();
    }
    void add(const MonthRow& r)
    {
        if (r.nowh) {
            // a row without a warehouse: its month only
            stand(m_none);
            m_inPair = false;
            m_changes.push_back({r.month, false, {}});
            return;
        }
        if (!m_inPair || r.pair != m_pair) {
            stand(m_none);
            m_inPair = true;
            m_pair = r.pair;
            m_warehouse = r.warehouse;
            m_last[0] = m_last[1] = 0;
        } else {
            stand(r.month);
        }
        m_standing = {true, r.month, {r.figures[0], r.figures[1]}};
        if (m_money) {
            m_changes.push_back({r.month, false, {}});
            return;
        }
        m_changes.push_back({r.month, true, {r.figures[0] - m_last[0], r.figures[1] - m_last[1]}});
        m_last[0] = r.figures[0];
        m_last[1] = r.figures[1];
    }
    void end()
    {
        stand(m_none);
        // by month, in the rows' order within one: a goods' few rows are
        // sorted in place
        const auto before = [this](const Change& a, const Change& b) {
            return m_texts.rank(a.month) < m_texts.rank(b.month);
        };
        if (m_changes.size() > 64) {
            std::stable_sort(m_changes.begin(), m_changes.end(), before);
        } else {
            for (size_t i = 1; i < m_changes.size(); ++i)
                for (size_t j = i; j > 0 && before(m_changes[j], m_changes[j - 1]); --j)
                    std::swap(m_changes[j], m_changes[j - 1]);
        }
        double stock[2] = {};
        bool holds = false;
        for (size_t i = 0; i < m_changes.size();) {
            const int month = m_changes[i].month;
            double change[2] = {};
            for (; i < m_changes.size() && m_changes[i].month == month; ++i) {
                if (!m_changes[i].holds)
                    continue;
                holds = true;
                for (int f = 0; f < 2; ++f)
                    change[f] += m_changes[i].change[f];
            }
            Month& m = m_months.emplace_back();
            m.month = month;
            m.next = i == m_changes.size() ? m_none : m_changes[i].month;
            m.stock = holds;
            for (int f = 0; f < 2; ++f)
                m.figures[f] = stock[f] = ledger::round6(stock[f] + change[f]);
        }
    }
    // in month order
    const std::vector<Month>& months() const { return m_months; }
    // in the rows' order
    const std::vector<Standing>& standings() const { return m_standings; }

private:
    // the pair's row standing until its next row
    void stand(int next)
    {
        if (!m_standing.is)
            return;
        m_standing.is = false;
        Standing& s = m_standings.emplace_back();
        s.pair = m_pair;
        s.warehouse = m_warehouse;
        s.month = m_standing.month;
        s.next = next;
        s.stock = !m_money;
        for (int f = 0; f < 2; ++f)
            s.figures[f] = m_money ? 0.0 : m_standing.figures[f];
    }
    // a row's month, whether it holds stock, its change against its pair's
    // row before
    struct Change {
        int month;
        bool holds;
        double change[2];
    };
    MonthTexts& m_texts;
    const int m_none;
    bool m_money = false, m_inPair = false;
    int m_pair = 0, m_warehouse = 0;
    double m_last[2] = {};
    struct {
        bool is = false;
        int month = 0;
        double figures[2] = {};
    } m_standing;
    std::vector<Change> m_changes;
    std::vector<Month> m_months;
    std::vector<Standing> m_standings;
};

// The two tables of sums: by month and next, and by warehouse, month and
// next.
const keptfigures::KeptTable::Sums& monthSums()
{
    static const keptfigures::KeptTable::Sums s{
        .table = QStringLiteral("jxc_goodsspansum"),
        .columns = {QStringLiteral("gs_month"), QStringLiteral("gs_next"), QStringLiteral("gs_goods"),
                    QStringLiteral("gs_stock"), QStringLiteral("gs_kc"), QStringLiteral("gs_kczje")},
        .keyColumns = 2,
        .exact = {QStringLiteral("gs_kc"), QStringLiteral("gs_kczje")}};
    return s;
}

const keptfigures::KeptTable::Sums& warehouseSums()
{
    static const keptfigures::KeptTable::Sums s{
        .table = QStringLiteral("jxc_goodsspanwh"),
        .columns = {QStringLiteral("ck_sn"), QStringLiteral("gs_month"), QStringLiteral("gs_next"),
                    QStringLiteral("gs_pairs"), QStringLiteral("gs_stock"), QStringLiteral("gs_kc"),
                    QStringLiteral("gs_kczje")},
        .keyColumns = 3,
        .exact = {QStringLiteral("gs_kc"), QStringLiteral("gs_kczje")}};
    return s;
}

// A text bound where it lies until the statement is reset.
void bindText(PreparedStmt& s, int i, const QByteArray& text)
{
    sqlite3_bind_text(s.handle(), i, text.constData(), int(text.size()), SQLITE_STATIC);
}

// What a row of a table of sums adds up: the fill's totals, the upkeep's
// net changes.
struct Total {
    qint64 count = 0, stock = 0;
    keptfigures::ExactSum figures[2] = {};
    int warehouse = -1;   // of a warehouse's row: as the last goods' pair writes it
    void add(int sign, bool isStock, const double* f)
    {
        count += sign;
        stock += isStock ? sign : 0;
        figures[0].add(f[0], sign);
        figures[1].add(f[1], sign);
    }
};

// The totals by a key of numbers (a pair's, a month's and its next's),
// probed in one array: a map's nodes, read from all over memory a row at a
// time, cost a tenth of the fill.
class Totals {
public:
    static quint64 key(int month, int next, int pair = 0)
    {
        return quint64(pair) << 42 | quint64(month) << 21 | quint64(next);
    }
    static int pairOf(quint64 key) { return int(key >> 42); }
    static int monthOf(quint64 key) { return int(key >> 21 & 0x1fffff); }
    static int nextOf(quint64 key) { return int(key & 0x1fffff); }

    Total& at(quint64 key)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        Slot& s = m_slots[find(key)];
        if (!s.used) {
            s.used = true;
            s.key = key;
            ++m_used;
        }
        return s.total;
    }
    Total& at(const GoodsMonths::Month& m) { return at(key(m.month, m.next)); }
    Total& at(const GoodsMonths::Standing& s)
    {
        Total& t = at(key(s.month, s.next, s.pair));
        t.warehouse = s.warehouse;
        return t;
    }
    template <class Each>
    void forEach(const Each& each) const
    {
        for (const Slot& s : m_slots)
            if (s.used)
                each(s.key, s.total);
    }

private:
    struct Slot {
        quint64 key = 0;
        bool used = false;
        Total total;
    };
    size_t find(quint64 key) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (m_slots[i].used && m_slots[i].key != key)
            i = (i + 1) & mask;
        return i;
    }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(m_slots.size() * 2, 1024));
        old.swap(m_slots);
        for (const Slot& s : old)
            if (s.used)
                m_slots[find(s.key)] = s;
    }
    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

// Every goods' months in one pass over the month figures in key order,
// goods after goods, the sums added up as they come.
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    const qint64 goodsCount = c.queryNative(QStringLiteral("select count(*) from jxc_goods")).rows.value(0).value(0)
                                  .toLongLong();
    keptfigures::RowWriter span(c, QStringLiteral("jxc_goodsspan"),
                                {QStringLiteral("g_sn"), QStringLiteral("gs_month"), QStringLiteral("gs_next"),
                                 QStringLiteral("gs_stock")},
                                QStringLiteral("?1,?2,?3,?4"));
    PreparedStmt rows("select g_sn,ck_sn,sm_nowh,sm_month,sm_kc,sm_kczje from jxc_stockmonth order by g_sn,ck_sn,"
                      "sm_nowh,sm_month",
                      c);
    MonthTexts texts;
    RowReader reader(texts);
    GoodsMonths made(texts);
    Totals ofMonth, ofWarehouse;
    QByteArray goodsKey, code;
    bool started = false;
    const auto goodsEnds = [&] {
        made.end();
        for (const GoodsMonths::Month& m : made.months()) {
            span.bind(1, code);
            span.bind(2, texts.monthText(m.month));
            span.bind(3, texts.monthText(m.next));
            span.bind(4, qint64(m.stock ? 1 : 0));
            span.next();
            ofMonth.at(m).add(1, m.stock, m.figures);
        }
        for (const GoodsMonths::Standing& s : made.standings())
            ofWarehouse.at(s).add(1, s.stock, s.figures);
    };
    qint64 done = 0;
    MonthRow row;
    while (rows.step()) {
        const unsigned char* goods = rows.rawText(0);
        const int goodsBytes = rows.bytes(0);
        if (!started || !sameFolded(goods, goodsBytes, goodsKey)) {
            if (started) {
                goodsEnds();
                if (progress && ++done % 2048 == 0)
                    progress(int(std::min(done, goodsCount)), int(std::max<qint64>(goodsCount, 1)));
            }
            started = true;
            foldInto(goodsKey, goods, goodsBytes);
            code = QByteArray(reinterpret_cast<const char*>(goods), goodsBytes);
            made.start(goodsKey == "00000000");
            reader.goodsStarts();
        }
        reader.read(rows, false, row);
        made.add(row);
    }
    if (started)
        goodsEnds();
    span.finish();
    // the sums' rows in key order, as the writer of tables of sums would
    // add them into empty tables (its upsert a row took a sixth of the fill)
    const auto writeSums = [&](const keptfigures::KeptTable::Sums& table, const Totals& totals, bool ofWarehouse) {
        std::vector<std::pair<quint64, const Total*>> rows;
        totals.forEach([&](quint64 key, const Total& t) { rows.emplace_back(key, &t); });
        std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            if (ofWarehouse && Totals::pairOf(a.first) != Totals::pairOf(b.first))
                return texts.pairs.text(Totals::pairOf(a.first)) < texts.pairs.text(Totals::pairOf(b.first));
            if (Totals::monthOf(a.first) != Totals::monthOf(b.first))
                return texts.rank(Totals::monthOf(a.first)) < texts.rank(Totals::monthOf(b.first));
            return texts.rank(Totals::nextOf(a.first)) < texts.rank(Totals::nextOf(b.first));
        });
        // the figures' sums exact (their counts of millionths after the
        // table's columns)
        const int k = table.keyColumns, width = int(table.columns.size());
        QStringList values;
        for (int i = 1; i <= width; ++i)
            values << (i <= k + 2 ? QStringLiteral("?%1").arg(i) : keptfigures::exactValue(i, i + 2));
        values << QStringLiteral("?%1").arg(width + 1) << QStringLiteral("?%1").arg(width + 2);
        keptfigures::RowWriter write(c, table.table,
                                     table.columns + QStringList{QStringLiteral("gs_kc_m"), QStringLiteral("gs_kczje_m")},
                                     values.join(QLatin1Char(',')));
        for (const auto& [key, t] : rows) {
            if (ofWarehouse)
                write.bind(1, inCapitals(texts.warehouses.text(t->warehouse)));
            write.bind(k - 1, texts.monthText(Totals::monthOf(key)));
            write.bind(k, texts.monthText(Totals::nextOf(key)));
            write.bind(k + 1, t->count);
            write.bind(k + 2, t->stock);
            for (int f = 0; f < 2; ++f) {
                write.bind(k + 3 + f, t->figures[f].plain);
                if (t->figures[f].lost)
                    write.bindNull(width + 1 + f);
                else
                    write.bind(width + 1 + f, t->figures[f].millionths);
            }
            write.next();
        }
        write.finish();
    };
    writeSums(monthSums(), ofMonth, false);
    writeSums(warehouseSums(), ofWarehouse, true);
    if (progress)
        progress(int(goodsCount), int(std::max<qint64>(goodsCount, 1)));
}

// A goods code as the month figures' key compares it: its ASCII letters
// folded, and compared only up to a NUL (NOCASE stops there, then tells
// the texts apart by their length), so that codes alike up to one are one
// goods here as they are one there.
void goodsKeyInto(QByteArray& out, const unsigned char* p, qsizetype n)
{
    foldInto(out, p, n);
    if (const qsizetype nul = out.indexOf('\0'); nul >= 0) {
        out.truncate(nul + 1);
        out += QByteArray::number(n);
    }
}

// A noted goods: its code as noted and folded, the earliest month noted
// of it, and its month rows and what they make, before the refills and
// after.
struct Noted {
    QString noted;
    QByteArray key;
    int from = 0;
    bool money = false;
    struct Made {
        QByteArray code;   // as its first month row writes it, or as noted
        std::vector<MonthRow> rows;
        std::vector<GoodsMonths::Month> months;
        std::vector<GoodsMonths::Standing> standings;   // by pair, month and next
    };
    Made was, is;
};

// The noted goods' upkeep: what is read before the refills, kept for the
// write after them.
struct Upkeep {
    explicit Upkeep(db::Connection& c) : c(c) {}
    db::Connection& c;
    MonthTexts texts;
    GoodsMonths made{texts};
    std::vector<Noted> goods;
    QHash<QByteArray, int> byKey;   // a goods' place in goods, by its code folded
    bool warehouses = false;        // whether the warehouses' months are kept too

    // what a goods' rows make
    void make(const Noted& n, Noted::Made& m)
    {
        m.code = m.rows.empty() ? n.noted.toUtf8() : texts.codes.text(m.rows.front().code);
        made.start(n.money);
        for (const MonthRow& r : m.rows)
            made.add(r);
        made.end();
        m.months = made.months();
        m.standings = made.standings();
        std::sort(m.standings.begin(), m.standings.end(), [](const auto& a, const auto& b) {
            return std::tie(a.pair, a.month, a.next) < std::tie(b.pair, b.month, b.next);
        });
    }

    // Each goods' rows its months from the noted one on are made of: each
    // pair's first row, its last before that month and all from it. The
    // months and pairs made before its last month before the noted one
    // are then partial, but alike before and after, as the refills change
    // no row before it, so that no difference is found there; from that
    // last month on they are whole. Taken whole, a goods' years of months
    // cost more than the refills. The warehouses' months are made from the
    // same rows (with their sums), read here once for both: read again for
    // them, the rows cost as much as all the rest of their upkeep.
    void read(bool before)
    {
        PreparedStmt rows("select g_sn,ck_sn,sm_nowh,sm_month,sm_kc,sm_kczje,sm_rksl,sm_rkje,sm_rkcb,sm_cksl,sm_ckje,"
                          "sm_ckcb from jxc_stockmonth where g_sn=?1 order by g_sn,ck_sn,sm_nowh,sm_month",
                          c);
        RowReader reader(texts);
        for (Noted& n : goods) {
            Noted::Made& m = before ? n.was : n.is;
            m.rows.clear();
            rows.bind(1, n.noted);
            reader.goodsStarts();
            MonthRow r, held;   // held: a pair's latest row before from, not yet taken
            bool holding = false;
            const auto take = [&] {
                if (holding)
                    m.rows.push_back(held);
                holding = false;
            };
            while (rows.step()) {
                reader.read(rows, true, r);
                r.code = texts.codes.id(rows.rawText(0), rows.bytes(0));
                const MonthRow* last = holding ? &held : m.rows.empty() ? nullptr : &m.rows.back();
                const bool first = !last || last->nowh != r.nowh || last->pair != r.pair;
                if (first)
                    take();
                if (!first && texts.rank(r.month) < texts.rank(n.from)) {
                    held = r;
                    holding = true;
                    continue;
                }
                take();
                m.rows.push_back(r);
            }
            take();
            rows.reset();
            make(n, m);
        }
    }

    // The noted goods' rows after the month figures' refill, made from
    // those read before it and what it wrote: the rows of its keys as it
    // wrote them, the others as they were. Read again from the table, they
    // cost as much as the first read.
    void afterRefill(const keptfigures::Refilled& refill)
    {
        const QStringList& columns = stockmonths::declaration().columns;
        const auto at = [&columns](const char* name) { return int(columns.indexOf(QLatin1String(name))); };
        const int goodsAt = at("g_sn"), warehouseAt = at("ck_sn"), nowhAt = at("sm_nowh"), monthAt = at("sm_month");
        const int figuresAt[] = {at("sm_kc"), at("sm_kczje")};
        const int sumsAt[] = {at("sm_rksl"), at("sm_rkje"), at("sm_rkcb"), at("sm_cksl"), at("sm_ckje"), at("sm_ckcb")};
        QByteArray key;
        // a goods' place, or -1 for one not noted
        const auto placeOf = [&](const unsigned char* p, int n) {
            goodsKeyInto(key, p, n);
            return byKey.value(key, -1);
        };
        // a row's key among the goods' rows
        const auto rowKey = [](int place, int pair, bool nowh, int month) {
            return quint64(place) << 43 | quint64(pair) << 22 | quint64(nowh ? 1 : 0) << 21 | quint64(month);
        };
        std::unordered_set<quint64> refilled;
        for (const QVariantList& k : *refill.keys) {
            const QByteArray code = k.value(0).toString().toUtf8(), warehouse = k.value(1).toString().toUtf8();
            const int place = placeOf(reinterpret_cast<const unsigned char*>(code.constData()), int(code.size()));
            if (place < 0)
                continue;
            foldInto(key, reinterpret_cast<const unsigned char*>(warehouse.constData()), warehouse.size());
            refilled.insert(rowKey(place, texts.pairs.id(key), k.value(1).isNull(),
                                   texts.month(k.value(2).toString().toUtf8())));
        }
        const auto text = [](sqlite3_value* v) {
            return std::pair(sqlite3_value_text(v), sqlite3_value_bytes(v));
        };
        std::vector<std::vector<MonthRow>> written(goods.size());
        const std::vector<sqlite3_value*>& values = *refill.rows;
        for (size_t row = 0; row + size_t(refill.width) <= values.size(); row += size_t(refill.width)) {
            sqlite3_value* const* v = values.data() + row;
            const auto [code, codeBytes] = text(v[goodsAt]);
            const int place = placeOf(code, codeBytes);
            if (place < 0)
                continue;
            MonthRow& r = written[size_t(place)].emplace_back();
            r.code = texts.codes.id(code, codeBytes);
            const auto [warehouse, warehouseBytes] = text(v[warehouseAt]);
            foldInto(key, warehouse, warehouseBytes);
            r.pair = texts.pairs.id(key);
            r.warehouse = texts.warehouses.id(warehouse, warehouseBytes);
            r.nowh = sqlite3_value_int64(v[nowhAt]) != 0;
            const auto [month, monthBytes] = text(v[monthAt]);
            r.month = texts.month(month, monthBytes);
            for (size_t f = 0; f < std::size(figuresAt); ++f)
                r.figures[f] = sqlite3_value_double(v[figuresAt[f]]);
            for (size_t f = 0; f < std::size(sumsAt); ++f)
                r.sums[f] = sqlite3_value_double(v[sumsAt[f]]);
        }
        for (size_t i = 0; i < goods.size(); ++i) {
            Noted& n = goods[i];
            std::vector<MonthRow>& rows = n.is.rows;
            rows.clear();
            for (const MonthRow& r : n.was.rows)
                if (!refilled.count(rowKey(int(i), r.pair, r.nowh, r.month)))
                    rows.push_back(r);
            rows.insert(rows.end(), written[i].cbegin(), written[i].cend());
            std::stable_sort(rows.begin(), rows.end(),
                             [this](const MonthRow& a, const MonthRow& b) { return texts.compare(a, b) < 0; });
            // the warehouse as a pair's first row writes it, wherever its
            // rows came from
            for (size_t r = 1; r < rows.size(); ++r)
                if (rows[r].pair == rows[r - 1].pair && rows[r].nowh == rows[r - 1].nowh)
                    rows[r].warehouse = rows[r - 1].warehouse;
            make(n, n.is);
        }
    }

    // What changed, written: the goods' changed months and the sums'
    // changed rows, and the warehouses' months' changed rows.
    void write()
    {
        PreparedStmt span("insert into jxc_goodsspan (g_sn,gs_month,gs_next,gs_stock) values (?1,?2,?3,?4) on "
                          "conflict (g_sn,gs_month) do update set gs_next=excluded.gs_next,gs_stock=excluded.gs_stock",
                          c);
        PreparedStmt gone("delete from jxc_goodsspan where g_sn=?1 and gs_month=?2", c);
        Totals ofMonth, ofWarehouse;
        std::optional<warehousemonths::Changes> warehouseMonths;
        if (warehouses)
            warehouseMonths.emplace(c);
        const auto byMonth = [this](const GoodsMonths::Month& a, const GoodsMonths::Month& b) {
            return texts.rank(a.month) < texts.rank(b.month);
        };
        const auto byKey = [](const GoodsMonths::Standing& a, const GoodsMonths::Standing& b) {
            return std::tie(a.pair, a.month, a.next) < std::tie(b.pair, b.month, b.next);
        };
        for (const Noted& n : goods) {
            const Noted::Made &b = n.was, &a = n.is;
            if (warehouseMonths)
                warehouseMonths->add(n.money, n.from, texts, b.rows, a.rows);
            // each of one side's months or pairs' rows against the other's
            // alike in key: `each(one, other or null)`
            const auto against = [](const auto& one, const auto& other, const auto& before, const auto& each) {
                auto o = other.cbegin();
                for (const auto& x : one) {
                    while (o != other.cend() && before(*o, x))
                        ++o;
                    each(x, o != other.cend() && !before(x, *o) ? &*o : nullptr);
                }
            };
            // a goods named anew (its first row went, or is spelt
            // otherwise): its months go and are written afresh
            const bool renamed = a.code != b.code;
            for (const GoodsMonths::Month& m : renamed ? b.months : std::vector<GoodsMonths::Month>{}) {
                bindText(gone, 1, b.code);
                bindText(gone, 2, texts.monthText(m.month));
                gone.step();
                gone.reset();
            }
            against(a.months, b.months, byMonth, [&](const GoodsMonths::Month& m, const GoodsMonths::Month* w) {
                if (w && w->next == m.next && w->stock == m.stock && !renamed)
                    return;
                bindText(span, 1, a.code);
                bindText(span, 2, texts.monthText(m.month));
                bindText(span, 3, texts.monthText(m.next));
                span.bind(4, qint64(m.stock ? 1 : 0));
                span.step();
                span.reset();
            });
            against(b.months, a.months, byMonth, [&](const GoodsMonths::Month& m, const GoodsMonths::Month* w) {
                if (w)
                    return;
                bindText(gone, 1, a.code);
                bindText(gone, 2, texts.monthText(m.month));
                gone.step();
                gone.reset();
            });
            // the sums' rows of what changed, taken out and put in
            const auto change = [&](const auto& from, const auto& to, const auto& before, int sign, Totals& totals) {
                against(from, to, before, [&](const auto& x, const auto* y) {
                    if (!y || !(*y == x))
                        totals.at(x).add(sign, x.stock, x.figures);
                });
            };
            change(b.months, a.months, byMonth, -1, ofMonth);
            change(a.months, b.months, byMonth, 1, ofMonth);
            change(b.standings, a.standings, byKey, -1, ofWarehouse);
            change(a.standings, b.standings, byKey, 1, ofWarehouse);
        }
        // added to the tables' rows by the kept figures' writer of tables
        // of sums, a row whose count comes to 0 gone
        const auto writeSums = [this](const keptfigures::KeptTable::Sums& table, const Totals& totals, bool ofWarehouse) {
            keptfigures::SumChanges out(c, table);
            totals.forEach([&](quint64 key, const Total& t) {
                QVariantList values;
                if (ofWarehouse)
                    values << QString::fromUtf8(inCapitals(texts.warehouses.text(t.warehouse)));
                values << QString::fromUtf8(texts.monthText(Totals::monthOf(key)))
                       << QString::fromUtf8(texts.monthText(Totals::nextOf(key)));
                keptfigures::ExactSum stock;
                stock.add(double(t.stock));
                out.add(values, t.count, {stock, t.figures[0], t.figures[1]});
            });
            out.write();
        };
        writeSums(monthSums(), ofMonth, false);
        writeSums(warehouseSums(), ofWarehouse, true);
        if (warehouseMonths)
            warehouseMonths->write();
    }
};

// The noted goods' months before the month figures are refilled, and
// what writes the changes after.
std::function<void(const keptfigures::Refilled*)> keepNoted(db::Connection& c, const QList<QVariantList>& keys)
{
    auto upkeep = std::make_shared<Upkeep>(c);
    // each goods once, however its code is written, with the earliest
    // month noted of it
    for (const QVariantList& k : keys) {
        const QByteArray code = k.value(0).toString().toUtf8();
        QByteArray key;
        goodsKeyInto(key, reinterpret_cast<const unsigned char*>(code.constData()), code.size());
        if (upkeep->byKey.contains(key))
            continue;
        upkeep->byKey.insert(key, int(upkeep->goods.size()));
        Noted& n = upkeep->goods.emplace_back();
        n.noted = k.value(0).toString();
        n.key = key;
        n.from = upkeep->texts.month(k.value(1).toString().toUtf8());
        n.money = key == "00000000";
    }
    upkeep->warehouses = keptfigures::inBook(c, {QStringLiteral("jxc_warehousemonth")});
    upkeep->read(true);
    return [upkeep](const keptfigures::Refilled* refill) {
        if (refill)
            upkeep->afterRefill(*refill);
        else
            upkeep->read(false);
        upkeep->write();
    };
}

// A goods the notes touched, with the month of the row.
QList<QVariantList> goodsOf(const keptfigures::Touched& t)
{
    if (!t.ledgerOrRunning() || t.goods.isNull() || t.date.isNull())
        return {};
    return {{t.goods, stockmonths::monthOf(t.date.toString())}};
}

}  // namespace

// Kept by the program from the month figures: the noted goods' months and
// the sums' rows they stand in, where their pictures changed.
const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_goodsspan"),
        .create = {QStringLiteral("create table jxc_goodsspan (g_sn text collate nocase not null,gs_month text not "
                                  "null,gs_next text not null,gs_stock int not null,primary key (g_sn,gs_month)) "
                                  "without rowid"),
                   QStringLiteral("create table jxc_goodsspansum (gs_month text not null,gs_next text not null,gs_goods "
                                  "int not null,gs_stock int not null,gs_kc real not null,gs_kczje real not null,"
                                  "gs_kc_m int,gs_kczje_m int,primary key (gs_month,gs_next)) without rowid"),
                   QStringLiteral("create table jxc_goodsspanwh (ck_sn text collate nocase not null,gs_month text not "
                                  "null,gs_next text not null,gs_pairs int not null,gs_stock int not null,gs_kc real "
                                  "not null,gs_kczje real not null,gs_kc_m int,gs_kczje_m int,primary key (ck_sn,"
                                  "gs_month,gs_next)) without rowid")},
        .from = {QStringLiteral("jxc_stockmonth")},
        .touched = goodsOf,
        .keysFromMonth = true,
        .fill = fill,
        .derive = keepNoted,
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_goodsspan"));
}

}  // namespace goodsspans
