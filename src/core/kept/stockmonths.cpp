#include "core/kept/stockmonths.h"

#include "core/datamodule.h"
#include "core/kept/declarations.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <span>
#include <vector>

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
// month. The last row of a group, the one of the latest date, then the
// highest id (a shorter date sorts first), gives its stock figures and
// names it: its goods and warehouse as that row writes them.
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

// The kinds of ledger row the shares tell apart (receipt(), issue() and
// the discount goods' amounts).
enum class Kind : quint8 { Other, Purchase, Receipt, Transfer, Return, Sale, Count, Issue };

// A row's kind from its code as receipt() and issue() compare it: ASCII
// letters without case, as the column does.
Kind kindOf(const unsigned char* p, int n)
{
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> k(1 << 16, Kind::Other);
        const auto set = [&k](std::span<const char* const> codes, Kind kind) {
            for (const char* c : codes)
                k[size_t(uchar(c[0])) << 8 | uchar(c[1])] = kind;
        };
        set(kReceipts, Kind::Receipt);
        set(kTransfers, Kind::Transfer);
        set(kCounts, Kind::Count);
        set(kIssues, Kind::Issue);
        // a purchase, whose amount the discount goods count in (discountIn),
        // a sale and a customer return
        const char* const purchase[] = {"cj"}, *const sale[] = {"xs"}, *const customerReturn[] = {"xt"};
        set(purchase, Kind::Purchase);
        set(sale, Kind::Sale);
        set(customerReturn, Kind::Return);
        return k;
    }();
    if (n != 2)
        return Kind::Other;
    const auto small = [](unsigned char c) { return size_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); };
    return kinds[small(p[0]) << 8 | small(p[1])];
}

// A ledger figure as read: NULL counts as 0 where coalesce() makes it so
// and as no sign.
struct Figure {
    double value = 0;   // 0 when NULL
    double abs() const { return std::fabs(value); }
};

// A row's share of each kept sum, as shares() gives it (a NULL figure
// counts as 0 either way).
void sharesOf(Kind kind, bool discount, Figure qty, Figure amount, Figure cost, double out[6])
{
    std::fill(out, out + 6, 0.0);
    if (discount) {
        if (kind == Kind::Purchase)
            out[1] = out[2] = amount.value;
        else if (kind == Kind::Sale)
            out[4] = out[5] = amount.value;
        return;
    }
    const auto in = [out](double q, double a, double c) {
        out[0] = q;
        out[1] = a;
        out[2] = c;
    };
    const auto issued = [out](double q, double a, double c) {
        out[3] = q;
        out[4] = a;
        out[5] = c;
    };
    switch (kind) {
    case Kind::Purchase:
    case Kind::Receipt: in(qty.abs(), amount.abs(), amount.abs()); break;
    case Kind::Transfer:
        if (qty.value > 0)
            in(qty.abs(), amount.abs(), amount.abs());
        else if (qty.value < 0)
            issued(qty.abs(), amount.abs(), amount.abs());
        break;
    case Kind::Return: in(qty.abs(), amount.abs(), cost.abs()); break;
    case Kind::Sale:
        if (qty.value < 0)
            in(qty.abs(), amount.abs(), cost.abs());
        else if (qty.value > 0)
            issued(qty.abs(), amount.abs(), cost.abs());
        break;
    case Kind::Count: in(qty.value, amount.value, amount.value); break;
    case Kind::Issue: issued(qty.abs(), amount.abs(), amount.abs()); break;
    case Kind::Other: break;
    }
}

// A date's month as substr(date,1,7) gives it: its first seven UTF-8
// characters, up to a NUL.
QByteArrayView monthOfDate(const QByteArray& date)
{
    const auto* p = reinterpret_cast<const unsigned char*>(date.constData());
    qsizetype at = 0;
    for (int chars = 0; chars < 7 && at < date.size() && p[at] != 0; ++chars)
        if (p[at++] >= 0xc0)
            while (at < date.size() && (p[at] & 0xc0) == 0x80)
                ++at;
    return QByteArrayView(date.constData(), at);
}

// Whether (date b, id b) comes after (date a, id a) as monthRows picks a
// month's last row: by the date, char(1) and the id as 19 digits.
bool comesAfter(const QByteArray& dateA, qint64 idA, const QByteArray& dateB, qint64 idB)
{
    if (dateA == dateB && idA >= 0 && idB >= 0)
        return idB > idA;
    const auto key = [](const QByteArray& date, qint64 id) {
        return date + char(1) + (QByteArray(19, '0') + QByteArray::number(id)).right(19);
    };
    return key(dateA, idA) < key(dateB, idB);
}

constexpr int kNoWarehouse = -1;
constexpr int kBar = 1000;   // the steps of the fill's bar

// A ledger row as the fill holds it: its texts by number, its figures.
struct HeldRow {
    qint64 id = 0;
    double figures[5] = {};   // quantity, amount, cost, stock, stock value (0 when NULL)
    int goods = 0, warehouse = kNoWarehouse, date = 0;   // the texts as written (TextIds)
    quint8 nulls = 0;                                         // bit i: figures[i] is NULL
    Kind kind = Kind::Other;
    Figure figure(int i) const { return {figures[i]}; }
    bool isNull(int i) const { return nulls & (1 << i); }
};

// The rows held at once, about 30 MB: a larger ledger is filled in parts,
// each a range of goods.
constexpr qint64 kHeld = 400000;

// The goods that start each part of a ledger too large to hold at once:
// every kHeld-th row's down the stock index, so that a goods' rows lie in
// one part.
QList<QByteArray> partStarts(db::Connection& c, qint64 total)
{
    QList<QByteArray> starts;
    if (total <= kHeld)
        return starts;
    PreparedStmt codes("select g_sn from jxc_goodslist where g_sn is not null and gl_kdrq is not null order by g_sn",
                       c);
    for (qint64 n = 1; codes.step(); ++n)
        if (n % kHeld == 0) {
            const QByteArray code = folded(codes.rawText(0), codes.bytes(0));
            if (starts.isEmpty() || folded(starts.last().constData(), starts.last().size()) != code)
                starts << QByteArray(reinterpret_cast<const char*>(codes.rawText(0)), codes.bytes(0));
        }
    return starts;
}

// The months of a part of the ledger: its rows held, put in the table's
// key order, then by date and id, and each pair's months added up and
// written in turn.
class Part {
public:
    Part(db::Connection& c, qint64 rows)
        : m_write(std::make_unique<keptfigures::RowWriter>(c, QStringLiteral("jxc_stockmonth"), declaration().columns,
                                                           kRow))
    {
        m_rows.reserve(size_t(rows));
    }

    // The dated ledger rows of `from` (alias a) meeting `where`, the
    // values hold() takes.
    static constexpr int kRead = 10;
    static QByteArray rowsRead(const QString& from, const QString& where)
    {
        return QStringLiteral("select a.g_sn,a.ck_sn,a.gl_kdrq,a.id,a.gl_flag,a.gl_sl,a.gl_zje,a.gl_zcb,a.gl_kc,"
                              "a.gl_kczje from %1 where a.g_sn is not null and a.gl_kdrq is not null and %2")
            .arg(from, where)
            .toUtf8();
    }

    // A row read (goods, warehouse, date, id, kind, quantity, amount, cost,
    // stock, stock value) in the ledger's order; false for a value of a
    // type the program never writes there (a text quantity, a date as a
    // blob) or a code holding a NUL.
    bool hold(sqlite3_value** v)
    {
        const auto text = [&v](int i) { return static_cast<const unsigned char*>(sqlite3_value_text(v[i])); };
        const auto bytes = [&v](int i) { return sqlite3_value_bytes(v[i]); };
        const int warehouse = sqlite3_value_type(v[1]);
        if (sqlite3_value_type(v[0]) != SQLITE_TEXT || sqlite3_value_type(v[2]) != SQLITE_TEXT ||
            (warehouse != SQLITE_TEXT && warehouse != SQLITE_NULL))
            return false;
        // a code holding a NUL, which the key compares only up to it (two
        // such codes would be two groups here and one key there)
        if (std::memchr(text(0), 0, size_t(bytes(0))) || (warehouse == SQLITE_TEXT && std::memchr(text(1), 0, size_t(bytes(1)))))
            return false;
        HeldRow row;
        row.goods = m_goods.id(text(0), bytes(0));
        if (warehouse == SQLITE_TEXT)
            row.warehouse = m_warehouses.id(text(1), bytes(1));
        row.date = m_dates.id(text(2), bytes(2));
        row.id = sqlite3_value_int64(v[3]);
        // a blob is no code (nor equal to one)
        if (sqlite3_value_type(v[4]) == SQLITE_TEXT)
            row.kind = kindOf(text(4), bytes(4));
        for (int i = 0; i < 5; ++i)
            switch (sqlite3_value_type(v[5 + i])) {
            case SQLITE_NULL: row.nulls |= quint8(1 << i); break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: row.figures[i] = sqlite3_value_double(v[5 + i]); break;
            default: return false;
            }
        m_rows.push_back(row);
        return true;
    }

    // The rows held written, then forgotten; tick once a row.
    void write(const std::function<void()>& tick)
    {
        const std::vector<Key> keys = order();
        for (size_t from = 0; from < keys.size();) {
            size_t to = from;
            while (to < keys.size() && keys[to].pair == keys[from].pair)
                add(m_rows[size_t(keys[to++].day & 0xffffffff)]);
            writePair();
            for (; from < to; ++from)
                tick();
        }
        m_rows.clear();
        m_goods.clear();
        m_warehouses.clear();
        m_dates.clear();
    }

    // the rows not written yet
    void finish() { m_write->finish(); }

private:
    // A row's place: its goods' and warehouse's (the table's key order, a
    // row without a warehouse after those of ''), then its date's and
    // where it was read (its id's order among rows of one date).
    struct Key {
        quint64 pair;
        quint64 day;   // the date's place << 32 | the row
    };

    // One month of a pair, added up as its rows come.
    struct MonthSums {
        int month = 0;
        const HeldRow* last = nullptr;   // its stock figures, its goods and warehouse as written
        qint64 rows = 0;
        double sums[6] = {};
    };

    std::vector<Key> order()
    {
        const std::vector<int> goods = m_goods.places(), warehouses = m_warehouses.places(), days = m_dates.places();
        std::vector<Key> keys(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const HeldRow& row = m_rows[i];
            const quint64 warehouse = row.warehouse == kNoWarehouse                  ? 1
                                      : m_warehouses.text(row.warehouse).isEmpty() ? 0
                                                                                   : warehouses[size_t(row.warehouse)] + 2;
            keys[i] = {quint64(goods[size_t(row.goods)]) << 32 | warehouse, quint64(days[size_t(row.date)]) << 32 | i};
        }
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.pair != b.pair ? a.pair < b.pair : a.day < b.day; });
        m_discount.resize(size_t(m_goods.size()));
        for (int g = 0; g < m_goods.size(); ++g)
            m_discount[size_t(g)] = m_goods.text(g) == "00000000";
        m_monthOfDate.assign(size_t(m_dates.size()), kNoMonth);
        return keys;
    }

    int monthOf(int date)
    {
        int& month = m_monthOfDate[size_t(date)];
        if (month == kNoMonth) {
            const QByteArrayView m = monthOfDate(m_dates.text(date));
            month = m_months.id(reinterpret_cast<const unsigned char*>(m.data()), int(m.size()));
        }
        return month;
    }

    void add(const HeldRow& row)
    {
        const int month = monthOf(row.date);
        // the rows come by date: their month is mostly the last one's
        size_t at = m_used;
        while (at > 0 && m_pair[at - 1].month != month)
            --at;
        if (at == 0) {
            if (m_used == m_pair.size())
                m_pair.emplace_back();
            at = ++m_used;
            m_pair[at - 1] = MonthSums{month, &row, 0, {}};
        }
        MonthSums& sums = m_pair[at - 1];
        double shares[6];
        sharesOf(row.kind, m_discount[size_t(row.goods)], row.figure(0), row.figure(1), row.figure(2), shares);
        for (int i = 0; i < 6; ++i)
            sums.sums[i] += shares[i];
        const HeldRow& last = *sums.last;
        if (++sums.rows > 1 && (last.date == row.date && last.id >= 0 && row.id >= 0
                                    ? row.id > last.id
                                    : comesAfter(m_dates.text(last.date), last.id, m_dates.text(row.date), row.id)))
            sums.last = &row;
    }

    // the pair's months
    void writePair()
    {
        for (size_t i = 0; i < m_used; ++i) {
            const MonthSums& m = m_pair[i];
            const bool noWarehouse = m.last->warehouse == kNoWarehouse;
            // texts copied into the writer's own memory, no array's count kept
            m_write->bind(1, QByteArrayView(m_goods.text(m.last->goods)));
            m_write->bind(2, noWarehouse ? QByteArrayView() : QByteArrayView(m_warehouses.text(m.last->warehouse)));
            m_write->bind(3, qint64(noWarehouse));
            m_write->bind(4, QByteArrayView(m_months.text(m.month)));
            m_write->bind(5, m.rows);
            for (int s = 0; s < 6; ++s)
                m_write->bind(6 + s, m.sums[s]);
            m_write->bind(12, QByteArrayView(m_dates.text(m.last->date)));
            m_write->bind(13, m.last->id);
            for (int v = 0; v < 2; ++v) {
                if (m.last->isNull(3 + v))
                    m_write->bindNull(14 + v);
                else
                    m_write->bind(14 + v, m.last->figures[3 + v]);
            }
            m_write->next();
        }
        m_used = 0;
    }

    static constexpr int kNoMonth = -1;
    // the sums rounded by SQLite as monthRows rounds them
    static inline const QString kRow = QStringLiteral("?1,?2,?3,?4,?5,round(?6,6),round(?7,6),round(?8,6),round(?9,6),"
                                                      "round(?10,6),round(?11,6),?12,?13,?14,?15");
    std::unique_ptr<keptfigures::RowWriter> m_write;
    std::vector<HeldRow> m_rows;
    keptfigures::TextIds m_goods, m_warehouses, m_dates, m_months;
    std::vector<bool> m_discount;    // of each goods: the discount goods, whose amounts alone count
    std::vector<int> m_monthOfDate;  // of each date, in m_months
    std::vector<MonthSums> m_pair;       // the pair's months, the first m_used of them
    size_t m_used = 0;
};

// The fill of its own, which gives monthRows' rows about three times as
// fast at a million ledger rows: the statement, run a month at a time or
// over the whole ledger, sorts the rows with their shares as SQL
// expressions, and month by month it wrote them all over the table, which
// the tables filled from it then read slower too. The statement alone
// refills the noted keys, and the tests' fresh fill holds this to it.
//
// The ledger read in its table's order, a part of its goods at a time (all
// of a book that is not large), each part's rows held, sorted in memory
// and added up pair by pair, each pair's months written in the table's key
// order. The rows and their shares are monthRows'. False
// when a row holds a value of a type the program never writes, whose
// shares and months SQL gives otherwise; `shown` is then how far the bar
// went.
bool fillHeld(db::Connection& c, qint64 total, const keptfigures::Progress& progress, int& shown)
{
    const QList<QByteArray> starts = partStarts(c, total);
    PreparedStmt read(Part::rowsRead(QStringLiteral("jxc_goodslist a not indexed"),
                                     QStringLiteral("(?1 is null or a.g_sn>=?1) and (?2 is null or a.g_sn<?2)")),
                      c);
    Part part(c, std::min(total, kHeld));
    // each row read and each row written is a step
    qint64 done = 0;
    const auto tick = [&] {
        if (++done % 8192 == 0 && progress) {
            shown = int(std::min(done, 2 * total) * kBar / std::max<qint64>(2 * total, 1));
            progress(shown, kBar);
        }
    };
    for (qsizetype p = 0; p <= starts.size(); ++p) {
        const auto bound = [&](int i, qsizetype at) {
            if (at >= 0 && at < starts.size())
                sqlite3_bind_text(read.handle(), i, starts[at].constData(), int(starts[at].size()), SQLITE_STATIC);
        };
        bound(1, p - 1);
        bound(2, p);
        sqlite3_value* row[Part::kRead];
        while (read.step()) {
            for (int i = 0; i < Part::kRead; ++i)
                row[i] = read.value(i);
            if (!part.hold(row))
                return false;
            tick();
        }
        read.reset();
        part.write(tick);
    }
    part.finish();
    return true;
}

void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    const qint64 total = c.queryNative(QStringLiteral("select count(*) from jxc_goodslist")).rows.value(0).value(0)
                             .toLongLong();
    int shown = 0;
    if (!fillHeld(c, total, progress, shown)) {
        c.execNative(QStringLiteral("delete from jxc_stockmonth"));
        keptfigures::fillBySelect(c, declaration(), progress ? keptfigures::Progress([&](int done, int steps) {
            progress(shown + int(qint64(kBar - shown) * done / std::max(steps, 1)), kBar);
        })
                                                             : keptfigures::Progress());
    }
    if (progress)
        progress(kBar, kBar);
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
