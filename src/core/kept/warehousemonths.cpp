#include "core/kept/warehousemonths.h"

#include "core/kept/declarations.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

namespace warehousemonths {

namespace {

// The month figures' sums, added up as they are.
const char* const kSums[] = {"rksl", "rkje", "rkcb", "cksl", "ckje", "ckcb"};
// The running figures whose changes are kept.
const char* const kBalances[] = {"kc", "kczje"};

// The sums' and balances' columns, each name after a prefix ("wm_", "sm_").
QStringList figures(const QString& prefix)
{
    QStringList c;
    for (const char* s : kSums)
        c << prefix + QLatin1String(s);
    for (const char* b : kBalances)
        c << prefix + QLatin1String(b);
    return c;
}

QStringList columns()
{
    return QStringList{QStringLiteral("ck_sn"), QStringLiteral("wm_nowh"), QStringLiteral("wm_month"),
                       QStringLiteral("wm_rows")} +
           figures(QStringLiteral("wm_"));
}

// each figure's count of millionths (ExactSum), in the same order
QStringList counts()
{
    QStringList c;
    for (const QString& f : figures(QStringLiteral("wm_")))
        c << f + QStringLiteral("_m");
    return c;
}

// A warehouse's month as the month rows add up into it.
struct WarehouseMonth {
    keptfigures::HeldValue warehouse;   // in capitals (inCapitals), a code of no text as it is
    qint64 nowh = 0;
    QByteArray month;
    qint64 rows = 0;
    keptfigures::ExactSum sums[std::size(kSums) + std::size(kBalances)] = {};
    size_t key = 0;   // its warehouse folded and sm_nowh, as the fill numbers them
};

// The month rows in key order, pair after pair, each stock-holding row's
// change against its pair's month before added into its warehouse's month
// in that order, as the shares add them up (a row upserted into the
// warehouse's month for every month row took seconds). A warehouse's
// months are found by numbers standing for its code and the month: a key
// of texts made for every row cost more than reading it.
void fill(db::Connection& c, const keptfigures::Progress& progress)
{
    if (progress)
        progress(0, 1);
    const QStringList read = QStringList{QStringLiteral("g_sn"), QStringLiteral("ck_sn"), QStringLiteral("sm_nowh"),
                                         QStringLiteral("sm_month")} +
                             figures(QStringLiteral("sm_"));
    PreparedStmt rows(QStringLiteral("select %1 from jxc_stockmonth order by g_sn,ck_sn,sm_nowh,sm_month")
                          .arg(read.join(QLatin1Char(',')))
                          .toUtf8(),
                      c);
    constexpr int kFirstSum = 4, kFirstBalance = kFirstSum + int(std::size(kSums));
    keptfigures::TextIds warehouses, months;   // warehouses folded
    std::vector<WarehouseMonth> out;
    // by warehouse (twice its number, and 1 without one), by month: its
    // place in out, -1 before it appears
    std::vector<std::vector<int>> places;
    QByteArray goods, warehouse;   // the pair's, folded
    bool started = false, money = false, nowh = false;
    size_t pair = 0;
    double before[std::size(kBalances)] = {};   // the pair's month before, 0 at its first
    while (rows.step()) {
        const unsigned char* code = rows.rawText(0);
        const int codeBytes = rows.bytes(0);
        const unsigned char* wh = rows.rawText(1);
        const int whBytes = rows.bytes(1);
        const qint64 rowNowh = rows.int64(2);
        const bool otherGoods = !started || !sameFolded(code, codeBytes, goods);
        if (otherGoods || nowh != (rowNowh != 0) || !sameFolded(wh, whBytes, warehouse)) {
            started = true;
            if (otherGoods) {
                foldInto(goods, code, codeBytes);
                money = goods == "00000000";
            }
            foldInto(warehouse, wh, whBytes);
            nowh = rowNowh != 0;
            pair = size_t(warehouses.id(warehouse)) * 2 + (nowh ? 1 : 0);
            if (pair >= places.size())
                places.resize(pair + 2);
            std::fill(std::begin(before), std::end(before), 0.0);
        }
        const int month = months.id(rows.rawText(3), rows.bytes(3));
        // a NULL reads as 0
        double values[std::size(kSums) + std::size(kBalances)];
        for (int i = 0; i < int(std::size(kSums)); ++i)
            values[i] = rows.num(kFirstSum + i);
        const bool holds = !nowh && !money;
        for (int i = 0; i < int(std::size(kBalances)); ++i) {
            const double now = rows.num(kFirstBalance + i);
            values[std::size(kSums) + i] = holds ? now - before[i] : 0.0;
            before[i] = now;
        }
        std::vector<int>& byMonth = places[pair];
        if (byMonth.size() <= size_t(month))
            byMonth.resize(size_t(month) + 1, -1);
        if (byMonth[size_t(month)] < 0) {
            byMonth[size_t(month)] = int(out.size());
            WarehouseMonth& m = out.emplace_back();
            if (sqlite3_value_type(rows.value(1)) == SQLITE_TEXT)
                m.warehouse.set(inCapitals(QByteArrayView(wh, whBytes)));
            else
                m.warehouse.take(rows.value(1));
            m.nowh = rowNowh;
            m.month = months.text(month);
            m.key = pair;
        }
        WarehouseMonth& m = out[size_t(byMonth[size_t(month)])];
        for (size_t i = 0; i < std::size(values); ++i)
            m.sums[i].add(values[i]);
        ++out[size_t(byMonth[size_t(month)])].rows;
    }
    // written in the table's key order
    std::vector<const WarehouseMonth*> order;
    order.reserve(out.size());
    for (const WarehouseMonth& m : out)
        order.push_back(&m);
    std::sort(order.begin(), order.end(), [&warehouses](const WarehouseMonth* a, const WarehouseMonth* b) {
        if (a->key != b->key) {
            const QByteArray &x = warehouses.text(int(a->key / 2)), &y = warehouses.text(int(b->key / 2));
            return x != y ? x < y : a->key < b->key;
        }
        return a->month < b->month;
    });
    // each sum from its count of millionths, those after the table's
    // columns
    const int width = int(columns().size()), sums = int(std::size(kSums) + std::size(kBalances));
    QStringList row{QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("?3"), QStringLiteral("?4")};
    for (int i = 5; i <= width; ++i)
        row << keptfigures::exactValue(i, i + sums);
    for (int i = 5; i <= width; ++i)
        row << QStringLiteral("?%1").arg(i + sums);
    keptfigures::RowWriter write(c, QStringLiteral("jxc_warehousemonth"), columns() + counts(), row.join(QLatin1Char(',')));
    for (const WarehouseMonth* m : order) {
        write.bind(1, m->warehouse);
        write.bind(2, m->nowh);
        write.bind(3, m->month);
        write.bind(4, m->rows);
        for (int i = 0; i < sums; ++i) {
            write.bind(5 + i, m->sums[i].plain);
            if (m->sums[i].lost)
                write.bindNull(5 + i + sums);
            else
                write.bind(5 + i + sums, m->sums[i].millionths);
        }
        write.next();
    }
    write.finish();
    if (progress)
        progress(1, 1);
}

// One goods' row's share in its warehouse's month: its sums and, of a
// row holding stock, its balances' change against its pair's row before,
// as the fill adds them.
struct Share {
    const goodsspans::MonthRow* row;
    std::array<double, std::size(kSums) + std::size(kBalances)> values;
};

// The shares of a goods' rows from a month on, in the rows' order.
std::vector<Share> sharesOf(bool money, int from, const goodsspans::MonthTexts& texts,
                            const std::vector<goodsspans::MonthRow>& rows)
{
    std::vector<Share> out;
    out.reserve(rows.size());
    double before[std::size(kBalances)] = {};
    for (size_t i = 0; i < rows.size(); ++i) {
        const goodsspans::MonthRow& r = rows[i];
        if (i == 0 || rows[i - 1].pair != r.pair || rows[i - 1].nowh != r.nowh)
            std::fill(std::begin(before), std::end(before), 0.0);
        Share& s = out.emplace_back(Share{&r, {}});
        std::copy(std::begin(r.sums), std::end(r.sums), s.values.begin());
        const bool holds = !r.nowh && !money;
        for (size_t k = 0; k < std::size(kBalances); ++k) {
            s.values[std::size(kSums) + k] = holds ? r.figures[k] - before[k] : 0.0;
            before[k] = r.figures[k];
        }
        // before `from` a pair's rows were read in part: a row's change
        // against the one read before it is not its own
        if (texts.rank(r.month) < texts.rank(from))
            out.pop_back();
    }
    return out;
}

// The warehouses' months as a table of sums: the warehouse, whether
// without one, and month; the count of month rows; the sums and changes.
const keptfigures::KeptTable::Sums& asSums()
{
    static const keptfigures::KeptTable::Sums s{.table = QStringLiteral("jxc_warehousemonth"),
                                                .columns = columns(),
                                                .keyColumns = 3,
                                                .exact = figures(QStringLiteral("wm_"))};
    return s;
}

}  // namespace

Changes::Changes(db::Connection& c) : m_changes(c, asSums()) {}

void Changes::add(bool money, int from, const goodsspans::MonthTexts& texts,
                  const std::vector<goodsspans::MonthRow>& before, const std::vector<goodsspans::MonthRow>& after)
{
    const std::vector<Share> was = sharesOf(money, from, texts, before), is = sharesOf(money, from, texts, after);
    const auto move = [this, &texts](const Share& s, int sign) {
        const goodsspans::MonthRow& r = *s.row;
        const quint64 key = quint64(r.pair) << 22 | quint64(r.nowh ? 1 : 0) << 21 | quint64(r.month);
        auto at = m_at.constFind(key);
        if (at == m_at.cend()) {
            at = m_at.insert(key, m_nets.size());
            m_nets.push_back({&texts, r.warehouse, r.nowh, r.month, 0, std::vector<keptfigures::ExactSum>(s.values.size())});
        }
        Net& net = m_nets[*at];
        net.count += sign;
        for (size_t k = 0; k < s.values.size(); ++k)
            net.values[k].add(s.values[k], sign);
    };
    // both in the same order, walked together; a row alike in both adds
    // nothing (taken out and put in again, its figures could leave a trace
    // in the last place)
    size_t i = 0, j = 0;
    while (i < was.size() || j < is.size()) {
        const int c = i == was.size() ? 1 : j == is.size() ? -1 : texts.compare(*was[i].row, *is[j].row);
        if (c < 0) {
            move(was[i++], -1);
        } else if (c > 0) {
            move(is[j++], 1);
        } else {
            if (was[i].values != is[j].values) {
                move(was[i], -1);
                move(is[j], 1);
            }
            ++i;
            ++j;
        }
    }
}

void Changes::write()
{
    for (const Net& n : m_nets)
        m_changes.add({QString::fromUtf8(inCapitals(n.texts->warehouses.text(n.warehouse))), qint64(n.nowh ? 1 : 0),
                       QString::fromUtf8(n.texts->monthText(n.month))},
                      n.count, n.values);
    m_changes.write();
}

// Kept with the goods' spans, which read the same rows: made from them so
// that pausing or refilling them whole makes these again too.
const keptfigures::KeptTable& declaration()
{
    static const keptfigures::KeptTable t{
        .name = QStringLiteral("jxc_warehousemonth"),
        .create = {QStringLiteral(
            "create table jxc_warehousemonth (ck_sn text collate nocase not null,wm_nowh int not null,wm_month text "
            "not null,wm_rksl real not null,wm_rkje real not null,wm_rkcb real not null,wm_cksl real not null,"
            "wm_ckje real not null,wm_ckcb real not null,wm_kc real not null,wm_kczje real not null,wm_rows int not "
            "null,wm_rksl_m int,wm_rkje_m int,wm_rkcb_m int,wm_cksl_m int,wm_ckje_m int,wm_ckcb_m int,wm_kc_m int,"
            "wm_kczje_m int,primary key (ck_sn,wm_nowh,wm_month)) without rowid")},
        .from = {QStringLiteral("jxc_stockmonth"), QStringLiteral("jxc_goodsspan")},
        .fill = fill,
    };
    return t;
}

bool kept()
{
    return keptfigures::isKept(QStringLiteral("jxc_warehousemonth"));
}

}  // namespace warehousemonths
