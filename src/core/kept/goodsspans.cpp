#include "core/kept/goodsspans.h"

#include "core/datamodule.h"
#include "core/kept/declarations.h"
#include "core/kept/stockmonths.h"
#include "core/kept/warehousemonths.h"
#include "core/preparedstmt.h"
#include "core/stockledger.h"
#include "core/textutil.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace goodsspans {

namespace {

using stockmonths::MonthRow;

// What one goods' month rows make of the three tables: its months (each
// with the next, whether it held stock by then, its stock), and each of
// its pairs' month rows standing until the pair's next (by pair, month and
// next; the warehouse, whether it counts as stock, its running figures).
struct Picture {
    struct Month {
        QByteArray next;
        bool stock = false;
        double figures[2] = {};
        bool operator==(const Month& o) const
        {
            return next == o.next && stock == o.stock && figures[0] == o.figures[0] && figures[1] == o.figures[1];
        }
    };
    struct Standing {
        QString warehouse;
        bool stock = false;
        double figures[2] = {};
        bool operator==(const Standing& o) const
        {
            return stock == o.stock && figures[0] == o.figures[0] && figures[1] == o.figures[1];
        }
    };
    std::map<QByteArray, Month> months;
    std::map<QByteArray, Standing> pairs;   // pair '\0' month '\0' next
};

QByteArray pairKey(const QByteArray& pair, const QByteArray& month, const QByteArray& next)
{
    return pair + '\0' + month + '\0' + next;
}

// A goods' picture from its month rows in key order (warehouse folded,
// without a warehouse, month): each pair's change at its months added into
// the goods' months, whose stock is then the running sum of the changes.
Picture pictureOf(bool money, const std::vector<MonthRow>& rows)
{
    struct Change {
        bool holds = false;   // a stock-holding row
        double change[2] = {};
    };
    std::map<QByteArray, Change> changes;
    Picture p;
    double last[2] = {};
    QString warehouse;   // a pair's, as its first row gives it
    for (size_t i = 0; i < rows.size(); ++i) {
        const MonthRow& r = rows[i];
        Change& c = changes[r.month];   // every month with a row, of any warehouse or none
        if (r.nowh)
            continue;
        if (i == 0 || rows[i - 1].nowh || rows[i - 1].pair != r.pair) {
            last[0] = last[1] = 0;
            warehouse = r.warehouse;
        }
        const bool pairEnds = i + 1 == rows.size() || rows[i + 1].nowh || rows[i + 1].pair != r.pair;
        Picture::Standing& s = p.pairs[pairKey(r.pair, r.month, pairEnds ? QByteArray(noNext()) : rows[i + 1].month)];
        s.warehouse = warehouse;
        s.stock = !money;
        if (!money) {
            s.figures[0] = r.figures[0];
            s.figures[1] = r.figures[1];
        }
        if (money)
            continue;
        c.holds = true;
        for (int f = 0; f < 2; ++f) {
            c.change[f] += r.figures[f] - last[f];
            last[f] = r.figures[f];
        }
    }
    double stock[2] = {};
    bool holds = false;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const auto next = std::next(it);
        Picture::Month& m = p.months[it->first];
        m.next = next == changes.cend() ? QByteArray(noNext()) : next->first;
        for (int f = 0; f < 2; ++f)
            m.figures[f] = stock[f] = ledger::round6(stock[f] + it->second.change[f]);
        m.stock = holds = holds || it->second.holds;
    }
    return p;
}

// The two tables of sums: by month and next, and by warehouse, month and
// next.
const keptfigures::KeptTable::Sums& monthSums()
{
    static const keptfigures::KeptTable::Sums s{
        .table = QStringLiteral("jxc_goodsspansum"),
        .columns = {QStringLiteral("gs_month"), QStringLiteral("gs_next"), QStringLiteral("gs_goods"),
                    QStringLiteral("gs_stock"), QStringLiteral("gs_kc"), QStringLiteral("gs_kczje")},
        .keyColumns = 2};
    return s;
}

const keptfigures::KeptTable::Sums& warehouseSums()
{
    static const keptfigures::KeptTable::Sums s{
        .table = QStringLiteral("jxc_goodsspanwh"),
        .columns = {QStringLiteral("ck_sn"), QStringLiteral("gs_month"), QStringLiteral("gs_next"),
                    QStringLiteral("gs_pairs"), QStringLiteral("gs_stock"), QStringLiteral("gs_kc"),
                    QStringLiteral("gs_kczje")},
        .keyColumns = 3};
    return s;
}

// The sums' changes by their rows, written at the end: a row whose count
// comes to 0 goes.
struct SumChange {
    QString warehouse;   // of a warehouse's row
    qint64 count = 0, stock = 0;
    double figures[2] = {};
    void add(int sign, bool isStock, const double* f)
    {
        count += sign;
        stock += isStock ? sign : 0;
        figures[0] += sign * f[0];
        figures[1] += sign * f[1];
    }
};

// The sums' changes of the goods whose pictures changed.
struct Sums {
    std::map<QByteArray, SumChange> ofMonths;       // month '\0' next
    std::map<QByteArray, SumChange> ofWarehouses;   // pair '\0' month '\0' next

    // the rows of a goods whose picture changed, in and out
    void change(const Picture& before, const Picture& after)
    {
        for (const auto& [month, m] : before.months)
            if (const auto a = after.months.find(month); a == after.months.end() || !(a->second == m))
                ofMonths[month + '\0' + m.next].add(-1, m.stock, m.figures);
        for (const auto& [month, m] : after.months)
            if (const auto b = before.months.find(month); b == before.months.end() || !(b->second == m))
                ofMonths[month + '\0' + m.next].add(1, m.stock, m.figures);
        for (const auto& [key, s] : before.pairs)
            if (const auto a = after.pairs.find(key); a == after.pairs.end() || !(a->second == s)) {
                SumChange& w = ofWarehouses[key];
                w.warehouse = s.warehouse;
                w.add(-1, s.stock, s.figures);
            }
        for (const auto& [key, s] : after.pairs)
            if (const auto b = before.pairs.find(key); b == before.pairs.end() || !(b->second == s)) {
                SumChange& w = ofWarehouses[key];
                w.warehouse = s.warehouse;
                w.add(1, s.stock, s.figures);
            }
    }
    // added to the tables' rows by the kept figures' writer of tables of
    // sums, a row whose count comes to 0 gone
    void write(db::Connection& c) const
    {
        writeTo(c, monthSums(), ofMonths);
        writeTo(c, warehouseSums(), ofWarehouses);
    }

private:
    // each change by its key's values (a warehouse's as its row gives it)
    static void writeTo(db::Connection& c, const keptfigures::KeptTable::Sums& table,
                        const std::map<QByteArray, SumChange>& changes)
    {
        keptfigures::SumChanges out(c, table);
        for (const auto& [key, s] : changes) {
            const QList<QByteArray> parts = key.split('\0');
            const bool ofWarehouse = parts.size() == 3;
            QVariantList values;
            if (ofWarehouse)
                values << s.warehouse;
            for (qsizetype i = ofWarehouse ? 1 : 0; i < parts.size(); ++i)
                values << QString::fromUtf8(parts[i]);
            out.add(values, s.count, {double(s.stock), s.figures[0], s.figures[1]});
        }
        out.write();
    }
};

// Reads the month rows of goods after goods in key order, a goods' rows
// handed over whole with its code as first read.
class MonthRows {
public:
    // sums: the statement gives sm_rksl .. sm_ckcb after sm_kczje
    MonthRows(db::Connection& c, const char* sql, bool sums = false) : m_rows(sql, c), m_sums(sums) {}
    PreparedStmt& statement() { return m_rows; }
    // for other values bound
    void restart()
    {
        m_rows.reset();
        m_pending = m_done = false;
    }
    // the rows of the goods whose rows come next; false at the end. From
    // a month on (from set): of the rows before it only each pair's first
    // and last.
    bool next(QString& goods, bool& money, std::vector<MonthRow>& out, int goodsColumn = 0,
              const QByteArray& from = {})
    {
        out.clear();
        if (m_done || (!m_pending && !m_rows.step()))
            return false;
        m_pending = false;
        foldInto(m_goodsKey, m_rows.rawText(goodsColumn), m_rows.bytes(goodsColumn));
        goods = m_rows.text(goodsColumn);
        money = m_goodsKey == "00000000";
        QByteArray key, pair;
        MonthRow held;   // a pair's latest row before from, not yet taken
        bool holding = false;
        const auto take = [&] {
            if (holding)
                out.push_back(std::move(held));
            held = MonthRow{};
            holding = false;
        };
        do {
            foldInto(key, m_rows.rawText(goodsColumn), m_rows.bytes(goodsColumn));
            if (key != m_goodsKey) {
                m_pending = true;
                take();
                return true;
            }
            foldInto(pair, m_rows.rawText(goodsColumn + 1), m_rows.bytes(goodsColumn + 1));
            const bool nowh = m_rows.int64(goodsColumn + 2) != 0;
            const QByteArrayView month(reinterpret_cast<const char*>(m_rows.rawText(goodsColumn + 3)),
                                       m_rows.bytes(goodsColumn + 3));
            const MonthRow* last = holding ? &held : out.empty() ? nullptr : &out.back();
            const bool first = !last || last->nowh != nowh || last->pair != pair;
            MonthRow r;
            // the texts shared with the row before where alike: most are
            const QByteArrayView code(reinterpret_cast<const char*>(m_rows.rawText(goodsColumn)),
                                      m_rows.bytes(goodsColumn));
            r.goods = last && last->goods == code ? last->goods : code.toByteArray();
            r.pair = pair;
            r.nowh = nowh;
            r.warehouse = first ? m_rows.text(goodsColumn + 1) : last->warehouse;
            if (first)
                take();
            r.month = month.toByteArray();
            r.figures[0] = m_rows.num(goodsColumn + 4);
            r.figures[1] = m_rows.num(goodsColumn + 5);
            if (m_sums)
                for (int i = 0; i < int(std::size(r.sums)); ++i)
                    r.sums[i] = m_rows.num(goodsColumn + 6 + i);
            if (!first && !from.isEmpty() && month < from) {
                held = std::move(r);
                holding = true;
                continue;
            }
            take();
            out.push_back(std::move(r));
        } while (m_rows.step());
        take();
        m_done = true;
        return true;
    }

private:
    PreparedStmt m_rows;
    bool m_sums = false;
    QByteArray m_goodsKey;
    bool m_pending = false;
    bool m_done = false;   // a finished statement would start again
};

// One goods' month row, through the fill's insert or the upkeep's upsert.
void writeMonth(PreparedStmt& span, const QString& goods, const QByteArray& month, const Picture::Month& m)
{
    span.bind(1, goods);
    span.bind(2, QString::fromUtf8(month));
    span.bind(3, QString::fromUtf8(m.next));
    span.bind(4, qint64(m.stock ? 1 : 0));
    span.step();
    span.reset();
}

// What the fill adds up into a row of a table of sums.
struct Total {
    qint64 count = 0, stock = 0;
    double figures[2] = {};
    int warehouse = -1;   // of a warehouse's row: as the last goods' pair writes it
};

// The totals by a key of numbers, probed in one array: a map's nodes,
// read from all over memory a row at a time, cost a tenth of the fill.
class Totals {
public:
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

// Every goods' months in one pass over the month figures in key order, as
// pictureOf makes them: the rows' changes added up by month in the rows'
// order, each pair's rows standing until its next, the sums added up goods
// after goods. A picture's maps of texts for every goods cost twice the
// reading and writing.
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
    keptfigures::TextIds months, pairs, warehouses;   // pairs: warehouses folded
    // each month's place among them in order, made again as one appears
    std::vector<int> rank;
    const auto monthOf = [&months, &rank](const unsigned char* p, int n) {
        const int id = months.id(p, n);
        if (size_t(id) == rank.size()) {
            std::vector<int> ids(rank.size() + 1);
            for (size_t i = 0; i < ids.size(); ++i)
                ids[i] = int(i);
            std::sort(ids.begin(), ids.end(), [&months](int a, int b) { return months.text(a) < months.text(b); });
            rank.resize(ids.size());
            for (size_t i = 0; i < ids.size(); ++i)
                rank[size_t(ids[i])] = int(i);
        }
        return id;
    };
    const int none = monthOf(reinterpret_cast<const unsigned char*>(noNext()), 1);
    Totals ofMonth, ofWarehouse;
    // a goods' rows: month, whether it holds stock, its change against its
    // pair's row before
    struct Change {
        int month;
        bool holds;
        double change[2];
    };
    std::vector<Change> changes;
    QByteArray goodsKey, pairKey, code;
    bool money = false, started = false, inPair = false;
    int pair = 0, warehouse = 0;
    double last[2] = {};
    // the pair's row standing until the pair's next row
    struct Standing {
        bool is = false;
        int month = 0;
        double figures[2] = {};
    } standing;
    const auto stand = [&](int next) {
        if (!standing.is)
            return;
        standing.is = false;
        Total& t = ofWarehouse.at(quint64(pair) << 42 | quint64(standing.month) << 21 | quint64(next));
        t.warehouse = warehouse;
        t.count += 1;
        t.stock += money ? 0 : 1;
        for (int f = 0; f < 2; ++f)
            t.figures[f] += money ? 0.0 : standing.figures[f];
    };
    const auto goodsEnds = [&] {
        stand(none);
        // by month, in the rows' order within one: a goods' few rows are
        // sorted in place
        const auto before = [&rank](const Change& a, const Change& b) {
            return rank[size_t(a.month)] < rank[size_t(b.month)];
        };
        if (changes.size() > 64) {
            std::stable_sort(changes.begin(), changes.end(), before);
        } else {
            for (size_t i = 1; i < changes.size(); ++i)
                for (size_t j = i; j > 0 && before(changes[j], changes[j - 1]); --j)
                    std::swap(changes[j], changes[j - 1]);
        }
        double stock[2] = {};
        bool holds = false;
        for (size_t i = 0; i < changes.size();) {
            const int month = changes[i].month;
            double change[2] = {};
            for (; i < changes.size() && changes[i].month == month; ++i) {
                if (!changes[i].holds)
                    continue;
                holds = true;
                for (int f = 0; f < 2; ++f)
                    change[f] += changes[i].change[f];
            }
            const int next = i == changes.size() ? none : changes[i].month;
            for (int f = 0; f < 2; ++f)
                stock[f] = ledger::round6(stock[f] + change[f]);
            span.bind(1, code);
            span.bind(2, months.text(month));
            span.bind(3, months.text(next));
            span.bind(4, qint64(holds ? 1 : 0));
            span.next();
            Total& t = ofMonth.at(quint64(month) << 21 | quint64(next));
            t.count += 1;
            t.stock += holds ? 1 : 0;
            for (int f = 0; f < 2; ++f)
                t.figures[f] += stock[f];
        }
        changes.clear();
    };
    qint64 done = 0;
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
            money = goodsKey == "00000000";
            inPair = false;
        }
        const int month = monthOf(rows.rawText(3), rows.bytes(3));
        if (rows.int64(2) != 0) {
            // a row without a warehouse: its month only
            stand(none);
            inPair = false;
            changes.push_back({month, false, {}});
            continue;
        }
        const unsigned char* wh = rows.rawText(1);
        const int whBytes = rows.bytes(1);
        if (!inPair || !sameFolded(wh, whBytes, pairKey)) {
            stand(none);
            inPair = true;
            foldInto(pairKey, wh, whBytes);
            pair = pairs.id(pairKey);
            warehouse = warehouses.id(wh, whBytes);
            last[0] = last[1] = 0;
        } else {
            stand(month);
        }
        const double figures[2] = {rows.num(4), rows.num(5)};
        standing = {true, month, {figures[0], figures[1]}};
        if (money) {
            changes.push_back({month, false, {}});
            continue;
        }
        changes.push_back({month, true, {figures[0] - last[0], figures[1] - last[1]}});
        last[0] = figures[0];
        last[1] = figures[1];
    }
    if (started)
        goodsEnds();
    span.finish();
    // the sums' rows in key order, as the writer of tables of sums would
    // add them into empty tables (its upsert a row took a sixth of the fill)
    const auto month = [](quint64 key) { return int(key >> 21 & 0x1fffff); };
    const auto next = [](quint64 key) { return int(key & 0x1fffff); };
    const auto writeSums = [&](const keptfigures::KeptTable::Sums& table, const Totals& totals, bool ofWarehouse) {
        std::vector<std::pair<quint64, const Total*>> rows;
        totals.forEach([&](quint64 key, const Total& t) { rows.emplace_back(key, &t); });
        std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            if (ofWarehouse && a.first >> 42 != b.first >> 42)
                return pairs.text(int(a.first >> 42)) < pairs.text(int(b.first >> 42));
            if (month(a.first) != month(b.first))
                return months.text(month(a.first)) < months.text(month(b.first));
            return months.text(next(a.first)) < months.text(next(b.first));
        });
        const int k = table.keyColumns;
        QString values;
        for (int i = 1; i <= int(table.columns.size()); ++i)
            values += (i == 1 ? QString() : QStringLiteral(",")) +
                      (i <= k + 1 ? QStringLiteral("?%1") : QStringLiteral("round(?%1,6)")).arg(i);
        keptfigures::RowWriter write(c, table.table, table.columns, values);
        for (const auto& [key, t] : rows) {
            if (ofWarehouse)
                write.bind(1, warehouses.text(t->warehouse));
            write.bind(k - 1, months.text(month(key)));
            write.bind(k, months.text(next(key)));
            write.bind(k + 1, t->count);
            // added to a row's 0 as the writer of tables of sums adds
            const double sums[] = {double(t->stock), t->figures[0], t->figures[1]};
            for (int i = 0; i < 3; ++i) {
                double sum = 0;
                sum += sums[i];
                write.bind(k + 2 + i, sum);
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

// A noted goods' month rows, its code as they write it, and its picture.
struct Read {
    QString code;
    bool money = false;
    std::vector<MonthRow> rows;
    Picture picture;
};

// A month row's key as the table compares it: goods and warehouse folded.
QByteArray rowKey(const QByteArray& goodsKey, bool nowh, const QByteArray& pair, const QByteArrayView& month)
{
    QByteArray key = goodsKey;
    key += nowh ? QByteArray("\0\1\0", 3) : QByteArray("\0\0\0", 3);
    key += pair;
    key += '\0';
    key += month;
    return key;
}

// The noted goods' rows after the month figures' refill, made from those
// read before it and what it wrote: the rows of its keys as it wrote
// them, the others as they were. Read again from the table, they cost as
// much as the first read.
std::vector<Read> afterRefill(const std::vector<Read>& was, const QStringList& goods, const QList<QByteArray>& goodsKeys,
                              const keptfigures::Refilled& refill)
{
    const QStringList& columns = stockmonths::declaration().columns;
    const auto at = [&columns](const char* name) { return int(columns.indexOf(QLatin1String(name))); };
    const int goodsAt = at("g_sn"), warehouseAt = at("ck_sn"), nowhAt = at("sm_nowh"), monthAt = at("sm_month");
    const int figuresAt[] = {at("sm_kc"), at("sm_kczje")};
    const int sumsAt[] = {at("sm_rksl"), at("sm_rkje"), at("sm_rkcb"), at("sm_cksl"), at("sm_ckje"), at("sm_ckcb")};
    const auto text = [](sqlite3_value* v) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    };
    QByteArray goodsKey, pair;
    QSet<QByteArray> refilled;
    for (const QVariantList& k : *refill.keys) {
        const QByteArray code = k.value(0).toString().toUtf8(), warehouse = k.value(1).toString().toUtf8();
        foldInto(goodsKey, reinterpret_cast<const unsigned char*>(code.constData()), code.size());
        foldInto(pair, reinterpret_cast<const unsigned char*>(warehouse.constData()), warehouse.size());
        refilled.insert(rowKey(goodsKey, k.value(1).isNull(), pair, k.value(2).toString().toUtf8()));
    }
    QHash<QByteArray, std::vector<MonthRow>> written;   // by goods folded
    const std::vector<sqlite3_value*>& values = *refill.rows;
    for (size_t row = 0; row + size_t(refill.width) <= values.size(); row += size_t(refill.width)) {
        sqlite3_value* const* v = values.data() + row;
        MonthRow m;
        m.goods = text(v[goodsAt]);
        foldInto(goodsKey, reinterpret_cast<const unsigned char*>(m.goods.constData()), m.goods.size());
        const QByteArray warehouse = text(v[warehouseAt]);
        foldInto(m.pair, reinterpret_cast<const unsigned char*>(warehouse.constData()), warehouse.size());
        m.warehouse = QString::fromUtf8(warehouse);
        m.nowh = sqlite3_value_int64(v[nowhAt]) != 0;
        m.month = text(v[monthAt]);
        for (size_t f = 0; f < std::size(figuresAt); ++f)
            m.figures[f] = sqlite3_value_double(v[figuresAt[f]]);
        for (size_t f = 0; f < std::size(sumsAt); ++f)
            m.sums[f] = sqlite3_value_double(v[sumsAt[f]]);
        written[goodsKey].push_back(std::move(m));
    }
    std::vector<Read> out(was.size());
    for (size_t i = 0; i < was.size(); ++i) {
        Read& one = out[i];
        for (const MonthRow& r : was[i].rows)
            if (!refilled.contains(rowKey(goodsKeys[qsizetype(i)], r.nowh, r.pair, r.month)))
                one.rows.push_back(r);
        for (MonthRow& r : written[goodsKeys[qsizetype(i)]])
            one.rows.push_back(std::move(r));
        std::stable_sort(one.rows.begin(), one.rows.end(),
                         [](const MonthRow& a, const MonthRow& b) { return stockmonths::compare(a, b) < 0; });
        // the warehouse as a pair's first row writes it, wherever its
        // rows came from
        for (size_t r = 1; r < one.rows.size(); ++r)
            if (one.rows[r].pair == one.rows[r - 1].pair && one.rows[r].nowh == one.rows[r - 1].nowh)
                one.rows[r].warehouse = one.rows[r - 1].warehouse;
        one.code = one.rows.empty() ? goods[qsizetype(i)] : QString::fromUtf8(one.rows.front().goods);
        one.money = goodsKeys[qsizetype(i)] == "00000000";
        one.picture = pictureOf(one.money, one.rows);
    }
    return out;
}

// The noted goods' pictures before the month figures are refilled, and
// what writes the changes after: the goods' changed months and the sums'
// changed rows, and the warehouses' months' changed rows.
std::function<void(const keptfigures::Refilled*)> keepNoted(db::Connection& c, const QList<QVariantList>& keys)
{
    // each goods once, however its code is written, with the earliest
    // month noted of it
    QStringList goods;
    QList<QByteArray> from, goodsKeys;
    {
        QSet<QByteArray> seen;
        QByteArray key;
        for (const QVariantList& k : keys) {
            const QByteArray code = k.value(0).toString().toUtf8();
            foldInto(key, reinterpret_cast<const unsigned char*>(code.constData()), code.size());
            if (!seen.contains(key)) {
                seen.insert(key);
                goods << k.value(0).toString();
                from << k.value(1).toString().toUtf8();
                goodsKeys << key;
            }
        }
    }
    // Each goods' picture and its code as its month rows write it, from
    // the rows its months from the noted one on are made of: each pair's
    // first row, its last before that month and all from it. The
    // picture's months and pairs before its last month before the noted
    // one are then partial, but alike before and after the refills, which
    // change no row before it, so that no difference is found there;
    // from that last month on they are whole. Taken whole, a goods' years
    // of months cost more than the refills.
    // The warehouses' months are made from the same rows (with their
    // sums), read here once for both: read again for them, the rows cost
    // as much as all the rest of their upkeep.
    const bool warehouses = keptfigures::inBook(c, {QStringLiteral("jxc_warehousemonth")});
    const auto read = [&c](const QStringList& goods, const QList<QByteArray>& from) {
        std::vector<Read> out;
        out.reserve(size_t(goods.size()));
        MonthRows rows(c,
                       "select g_sn,ck_sn,sm_nowh,sm_month,sm_kc,sm_kczje,sm_rksl,sm_rkje,sm_rkcb,sm_cksl,sm_ckje,"
                       "sm_ckcb from jxc_stockmonth where g_sn=?1 order by g_sn,ck_sn,sm_nowh,sm_month",
                       true);
        for (qsizetype i = 0; i < goods.size(); ++i) {
            Read& one = out.emplace_back();
            rows.statement().bind(1, goods[i]);
            if (rows.next(one.code, one.money, one.rows, 0, from[i]))
                one.picture = pictureOf(one.money, one.rows);
            else
                one.code = goods[i];
            rows.restart();
        }
        return out;
    };
    auto was = std::make_shared<std::vector<Read>>(read(goods, from));
    return [&c, goods, from, goodsKeys, was, read, warehouses](const keptfigures::Refilled* refill) {
        const std::vector<Read> after = refill ? afterRefill(*was, goods, goodsKeys, *refill) : read(goods, from);
        PreparedStmt span("insert into jxc_goodsspan (g_sn,gs_month,gs_next,gs_stock) values (?1,?2,?3,?4) on "
                          "conflict (g_sn,gs_month) do update set gs_next=excluded.gs_next,gs_stock=excluded.gs_stock",
                          c);
        PreparedStmt gone("delete from jxc_goodsspan where g_sn=?1 and gs_month=?2", c);
        Sums sums;
        std::optional<warehousemonths::Changes> warehouseMonths;
        if (warehouses)
            warehouseMonths.emplace(c);
        for (size_t i = 0; i < after.size(); ++i) {
            const Picture& b = (*was)[i].picture;
            const Picture& a = after[i].picture;
            const QString& code = after[i].code;
            if (warehouseMonths)
                warehouseMonths->add((*was)[i].money || after[i].money, from[qsizetype(i)], (*was)[i].rows,
                                     after[i].rows);
            for (const auto& [month, m] : a.months)
                if (const auto w = b.months.find(month);
                    w == b.months.end() || w->second.next != m.next || w->second.stock != m.stock) {
                    writeMonth(span, code, month, m);
                }
            for (const auto& [month, m] : b.months)
                if (!a.months.count(month)) {
                    gone.bind(1, code);
                    gone.bind(2, QString::fromUtf8(month));
                    gone.step();
                    gone.reset();
                }
            sums.change(b, a);
        }
        sums.write(c);
        if (warehouseMonths)
            warehouseMonths->write();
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
                                  "primary key (gs_month,gs_next)) without rowid"),
                   QStringLiteral("create table jxc_goodsspanwh (ck_sn text collate nocase not null,gs_month text not "
                                  "null,gs_next text not null,gs_pairs int not null,gs_stock int not null,gs_kc real "
                                  "not null,gs_kczje real not null,primary key (ck_sn,gs_month,gs_next)) without "
                                  "rowid")},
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
