#include "core/ledgertools.h"

#include "core/datamodule.h"
#include "core/dockinds.h"
#include "core/kept/keptfigures.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/preparedstmt.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "core/stockledger.h"
#include "core/textutil.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace ledgertools {

namespace {

using Stmt = PreparedStmt;

// A cancel from the progress callback: unwinds to the run, which takes the
// transaction back.
struct Cancelled {};

struct Pair {
    qint64 stockId = 0;
    QString goods, warehouse;
};

void tell(const Progress& progress, int done, int total)
{
    if (progress && !progress(done, total))
        throw Cancelled{};
}

// The goods of one piece of a run: codes from `from` on up to `before`,
// which is left out, compared as the book compares them (without ASCII
// case), a side without a bound open; or the rows without a code, which an
// index seeks apart (a range taking them too reads the whole index). Its
// bounds are ?11 and ?12 of a statement.
class GoodsRange {
public:
    using Value = std::shared_ptr<sqlite3_value>;
    GoodsRange() = default;
    GoodsRange(Value from, Value before) : m_from(std::move(from)), m_before(std::move(before)) {}
    static GoodsRange withoutCode()
    {
        GoodsRange r;
        r.m_withoutCode = true;
        return r;
    }
    // the condition on a code column
    QByteArray where(const char* column) const
    {
        const QByteArray c(column);
        if (m_withoutCode)
            return c + " is null";
        QByteArrayList parts;
        if (m_from)
            parts << c + ">=?11";
        if (m_before)
            parts << c + "<?12";
        return parts.isEmpty() ? c + " is not null" : parts.join(" and ");
    }
    void bind(Stmt& s) const
    {
        if (m_from)
            s.bind(11, m_from.get());
        if (m_before)
            s.bind(12, m_before.get());
    }
    const Value& before() const { return m_before; }

private:
    Value m_from, m_before;
    bool m_withoutCode = false;
};

GoodsRange::Value keptValue(const sqlite3_value* v) { return {sqlite3_value_dup(v), sqlite3_value_free}; }

// The first goods code after the piece that begins at `from` and holds
// `goods` codes; none when the piece reaches the last goods. The goods rows
// give the bounds, down their code index, whichever warehouse is run.
GoodsRange::Value pieceEnd(const GoodsRange::Value& from, int goods)
{
    Stmt s(from ? "select g_sn from jxc_goods where g_sn>=?11 group by g_sn order by g_sn limit 1 offset ?1"
                : "select g_sn from jxc_goods where g_sn is not null group by g_sn order by g_sn limit 1 offset ?1");
    if (from)
        s.bind(11, from.get());
    s.bind(1, qint64(goods));
    return s.step() ? keptValue(s.value(0)) : GoodsRange::Value{};
}

// The progress of a run in pieces: the goods rows, and one step for the end.
int goodsSteps()
{
    Stmt s("select count(*) from jxc_goods");
    return (s.step() ? int(s.int64(0)) : 0) + 1;
}

// Runs the work over every goods a range at a time, each range in a
// transaction of its own, so that another workstation's posting waits for
// one piece at most (its wait claims the turn, and the next piece lets it
// in first). The progress is told between pieces, outside any transaction;
// answering false stops the run there, the goods done keeping their
// figures. Without a size, a piece holds as many goods as take about a
// tenth of a second.
void inPieces(const Pieces& pieces, const Progress& progress, int total,
              const std::function<void(const GoodsRange&)>& work)
{
    // at most a thousand goods: their notes stay far below the count at
    // which the commit fills a kept table whole, for seconds
    constexpr qint64 kPieceMs = 100;
    constexpr int kFirstPiece = 64, kLargestPiece = 1000;
    int size = pieces.goods > 0 ? pieces.goods : kFirstPiece;
    GoodsRange::Value from;
    int done = 0;
    for (;;) {
        QElapsedTimer clock;
        GoodsRange range;
        {
            db::Transaction t(accountDb());
            // the piece is sized by how long it held the book, not by how
            // long another workstation's save held it first: counting that
            // wait halved the pieces after each save, and a run of pieces
            // of a few goods each spent its time on their commits
            clock.start();
            if (!from)
                work(GoodsRange::withoutCode());
            range = GoodsRange(from, pieceEnd(from, size));
            work(range);
            t.commit();
        }
        if (!range.before())
            return;
        from = range.before();
        done += size;
        tell(progress, std::min(done, total - 1), total);
        if (pieces.goods <= 0) {
            const qint64 ms = std::max<qint64>(1, clock.elapsed());
            size = std::clamp(int(std::min<qint64>(qint64(size) * kPieceMs / ms, kLargestPiece)),
                              std::max(1, size / 2), std::min(size * 2, kLargestPiece));
        }
    }
}

// Stock rows of the warehouse made one per goods: the lowest id stays and
// takes the others' quantities. The groups are kept by id, as the grouping
// found them: a warehouse that is empty or missing (NULL) is a group of its
// own, which a comparison by value would miss or mistake for another.
void foldDuplicateStockRows(const QString& warehouse, const GoodsRange& range)
{
    struct Kept {
        qint64 id;
        double qty, sold;
    };
    const QByteArray rows = "from jxc_kcsp where (?1='-1' or ck_sn=?1) and " + range.where("g_sn");
    {
        // by the index alone: a book without doubles reads no stock row
        Stmt any("select 1 " + rows + " group by g_sn,ck_sn having count(*)>1 limit 1");
        any.bind(1, warehouse);
        range.bind(any);
        if (!any.step())
            return;
    }
    std::vector<Kept> kept;
    {
        Stmt s("select min(id),round(total(kc_sl),6),round(total(kc_xssl),6) " + rows +
               " group by g_sn,ck_sn having count(*)>1");
        s.bind(1, warehouse);
        range.bind(s);
        while (s.step())
            kept.push_back({s.int64(0), s.num(1), s.num(2)});
    }
    if (kept.empty())
        return;
    Stmt upd("update jxc_kcsp set kc_sl=?1,kc_xssl=?2 where id=?3");
    for (const Kept& k : kept) {
        upd.bind(1, k.qty);
        upd.bind(2, k.sold);
        upd.bind(3, k.id);
        upd.step();
        upd.reset();
    }
    Stmt del("delete " + rows + " and id not in (select min(id) " + rows + " group by g_sn,ck_sn)");
    del.bind(1, warehouse);
    range.bind(del);
    del.step();
}

// The tool's kinds by their lower-case code; any other code moves nothing.
enum class Kind : char { Averaged, Opening, WhenIn, Plain, Out };
struct KindCode {
    char code[3];
    Kind kind;
};
constexpr KindCode kKinds[] = {
    {"cj", Kind::Averaged}, {"ct", Kind::Averaged}, {"sc", Kind::Averaged}, {"st", Kind::Averaged},
    {"pd", Kind::Averaged}, {"jg", Kind::Averaged}, {"kb", Kind::Averaged}, {"ws", Kind::Averaged},
    {"qc", Kind::Opening},  {"db", Kind::WhenIn},   {"bh", Kind::WhenIn},   {"cf", Kind::WhenIn},
    {"bs", Kind::Plain},    {"by", Kind::Plain},    {"pl", Kind::Plain},    {"bf", Kind::Plain},
    {"wp", Kind::Plain},    {"wt", Kind::Plain},    {"hh", Kind::Plain},    {"xs", Kind::Out},
    {"xt", Kind::Out},      {"ly", Kind::Out},      {"lt", Kind::Out},      {"dh", Kind::Out},
    {"jh", Kind::Out},
};

KindRule ruleOfLower(const char* f, qsizetype n, double qty)
{
    if (n != 2)
        return {};
    for (const KindCode& k : kKinds) {
        if (k.code[0] != f[0] || k.code[1] != f[1])
            continue;
        switch (k.kind) {
        case Kind::Averaged: return {1, true, true};
        case Kind::Opening: return {1, true, false};
        case Kind::WhenIn: return {1, qty > 0, qty > 0};
        case Kind::Plain: return {1, false, false};
        case Kind::Out: return {-1, false, false};
        }
    }
    return {};
}

// The rule of a code as stored: the walk reads a million of them, so ASCII
// codes are lowered in place and only others go through QString.
KindRule ruleOfStored(const unsigned char* f, int n, double qty)
{
    char lower[2];
    for (int i = 0; i < n; ++i) {
        if (f[i] >= 0x80)
            return recalcRule(QString::fromUtf8(reinterpret_cast<const char*>(f), n), qty);
        if (i < 2)
            lower[i] = char(f[i] >= 'A' && f[i] <= 'Z' ? f[i] + ('a' - 'A') : f[i]);
    }
    return ruleOfLower(lower, n, qty);
}


// A stock row of the run. Its ledger rows are those whose goods and
// warehouse equal its own (a stock row without a warehouse walks those with
// an empty one).
struct StockRow {
    qint64 id = 0;
    QByteArray goods, warehouse;   // as stored (UTF-8)
    bool noWarehouse = false;      // ck_sn is NULL
    QByteArray goodsKey, warehouseKey;
    bool hasCost = false;   // kc_cbj holds a number: a run that finds it right leaves it
    double cost = 0;
    bool keepsSold = false;  // kc_xssl is kept (not empty) and can take the sales' total
    bool hasSoldFigure = false;   // kc_xssl holds a number, storedSold
    double storedSold = 0;
    int sameKey = -1;       // the next stock row of the same goods and warehouse
    bool walked = false;
    bool sold = false;      // the walk met sales rows, their quantities added in soldQty
    double soldQty = 0;
};
using Key = QPair<QByteArray, QByteArray>;

// Where a goods and warehouse start: the balance of its last row before the
// date, or, without one, nothing in stock at a price its own rows give.
struct Start {
    ledger::Balance balance;
    bool priced = true;
};

// The running figures of one goods in one warehouse from the date on.
class PairWalk {
public:
    // firstPrice: the pair's start price, asked only when a pair without a
    // balance before the date goes out before anything comes in
    PairWalk(const Start& start, std::function<double()> firstPrice)
        : Q(start.balance.qty), V(start.balance.value), P(start.balance.cost), m_priced(start.priced),
          m_firstPrice(std::move(firstPrice))
    {
    }
    // One ledger row in order, its code read by the caller; answers whether
    // its stored figures differ from the walked ones (then they are in P,
    // Q0, V0, Q, V).
    bool step(const Stmt& row, const unsigned char* flag, int flagLength)
    {
        const double s = row.num(4), price = row.num(5);
        const KindRule rule = ruleOfStored(flag, flagLength, s);
        if (!m_priced) {
            P = rule.average && s > 0 ? price : m_firstPrice();
            m_priced = true;
        }
        Q0 = Q;
        V0 = V;
        double B = 0;
        if (rule.sign > 0) {
            double W = V, S = s, A = s * price;
            B = Q;
            if ((s > 0 && Q < 0) || (s < 0 && Q > 0)) {
                B = std::fabs(B);
                W = std::fabs(W);
                S = std::fabs(S);
                A = std::fabs(A);
            }
            Q = ledger::round6(Q + s);
            B += S;
            W += A;
            if (rule.average && Q != 0 && B != 0) {
                Q = roundTo(Q, qtyDecimals);
                if (Q != 0)
                    P = std::fabs(W / B);
            }
        } else if (rule.sign < 0) {
            Q = ledger::round6(Q - s);
        }
        if (rule.zeroRule && Q == 0 && B != 0)
            P = price;
        P = roundTo(P, amountDecimals);
        V = Q == 0 ? 0 : roundTo(P * Q, totals);
        // an empty figure reads as 0: only then is its type asked
        auto differs = [&row](int c, double walked) {
            const double stored = row.num(c);
            return stored != walked || (stored == 0 && row.isNull(c));
        };
        return differs(8, P) || differs(6, Q0) || differs(7, V0) || differs(9, Q) || differs(10, V);
    }

    double Q = 0, V = 0, P = 0, Q0 = 0, V0 = 0;

private:
    const int totals = totalDecimals();
    bool m_priced;
    std::function<double()> m_firstPrice;
};

// The kinds whose incoming rows set the average (kKinds), as SQL lists them.
QByteArray averagedKinds()
{
    QByteArrayList codes;
    for (const KindCode& k : kKinds)
        if (k.kind == Kind::Averaged || k.kind == Kind::Opening || k.kind == Kind::WhenIn)
            codes << QByteArray("'") + k.code + '\'';
    return codes.join(',');
}

// The price a goods and warehouse without a balance before the date start
// at: the price of a row bringing the goods in at a price entering the
// average (the carry-over rows aside, which a run removes), the first of
// - its own first such row from the date;
// - the goods' latest such row before the date, in another warehouse;
// - the goods' first such row from the date, in another warehouse;
// else the goods' cost price, which no window fills. A warehouse that only
// sells a goods bought elsewhere so starts at what the goods cost, not at
// 0. Prices paid, never a figure a run writes, so a run over an unchanged
// ledger starts where the last one started, whatever earlier runs left.
double startPrice(const QString& goods, const QString& warehouse, const QString& from)
{
    // +gl_kdrq: down the goods' index, not the date's
    static const QByteArray incoming = "gl_sl>0 and lower(gl_flag) in (" + averagedKinds() +
                                       ") and not (lower(gl_flag)='qc' and ghs_name in ('期初结转','库存同步'))";
    static const QByteArray sql =
        "select gl_dj from (select gl_dj from jxc_goodslist where g_sn=?1 and ck_sn=?2 and gl_kdrq>=?3 and " +
        incoming + " order by gl_kdrq,id limit 1) "
        "union all select gl_dj from (select gl_dj from jxc_goodslist where g_sn=?1 and +gl_kdrq<?3 and " +
        incoming + " order by gl_kdrq desc,id desc limit 1) "
        "union all select gl_dj from (select gl_dj from jxc_goodslist where g_sn=?1 and +gl_kdrq>=?3 and " +
        incoming + " order by gl_kdrq,id limit 1) "
        "union all select g_cbj from (select g_cbj from jxc_goods where g_sn=?1 limit 1) limit 1";
    Stmt s(sql);
    s.bind(1, goods);
    s.bind(2, warehouse);
    s.bind(3, from);
    return s.step() ? roundTo(s.num(0), amountDecimals) : 0;
}

// The balance a goods and warehouse start from. When the book has no row
// before the date at all (a run over the whole ledger) every pair starts
// empty: no look-up per pair.
class Bases {
public:
    explicit Bases(const QString& from) : m_from(from)
    {
        Stmt s("select 1 from jxc_goodslist where gl_kdrq<?1 limit 1");
        s.bind(1, from);
        m_noneBefore = !s.step();
    }
    // Every pair starts empty.
    bool noneBefore() const { return m_noneBefore; }
    // The walk meets every row of each goods and warehouse.
    bool wholeLedger() const
    {
        if (!m_noneBefore)
            return false;
        Stmt s("select 1 from jxc_goodslist where gl_kdrq is null limit 1");
        return !s.step();
    }
    Start of(const StockRow& s)
    {
        // without a row before, not the goods' average: a figure the tools write
        bool found = false;
        if (!m_noneBefore) {
            const ledger::Balance b = ledger::balanceBefore(
                QString::fromUtf8(s.goods), s.noWarehouse ? QString() : QString::fromUtf8(s.warehouse), m_from, &found);
            if (found)
                return {b, true};
        }
        return {{0, 0, 0}, false};
    }
    // The price of a pair that starts without a balance.
    double priceOf(const StockRow& s) const
    {
        return startPrice(QString::fromUtf8(s.goods), s.noWarehouse ? QString() : QString::fromUtf8(s.warehouse),
                          m_from);
    }

private:
    QString m_from;
    bool m_noneBefore = false;
};

// The pass over the ledger in the order of the walk. The start date and the
// warehouse are conditions only where they leave rows out: each is one more
// comparison for every row of the book.
QByteArray scanSql(bool dated, bool oneWarehouse, const GoodsRange& range)
{
    QByteArray sql = "select id,g_sn,ck_sn,gl_flag,gl_sl,gl_dj,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje from jxc_goodslist "
                     "where " + range.where("g_sn");
    // +: not by the date index, the order is the goods and warehouse index's
    if (dated)
        sql += " and +gl_kdrq>=?1";
    if (oneWarehouse)
        sql += " and ck_sn=?2";
    return sql + " order by g_sn,ck_sn,gl_kdrq,id";
}

// Whether SQLite's total() adds in plain double arithmetic, as it does up to
// 3.42 (later versions compensate the rounding): the walk then adds the sold
// quantities itself and writes SQLite's own figure.
bool totalIsPlainSum()
{
    static const bool plain = [] {
        Stmt s("select total(column1) from (values (0.1),(0.2),(0.3))");
        volatile double a = 0.1, b = 0.2, c = 0.3;
        return s.step() && s.num(0) == (0.0 + a + b) + c;
    }();
    return plain;
}

// The goods' averages from their stock rows over every warehouse, after the
// pass set their costs; one whose average stands is not written.
void refreshGoodsAverages(const std::vector<StockRow>& stock)
{
    Stmt upd("update jxc_goods set g_pjjj=?1 where g_sn=?2 and g_pjjj is not ?1");
    for (std::size_t i = 0; i < stock.size(); ++i) {
        if (i > 0 && stock[i].goodsKey == stock[i - 1].goodsKey)
            continue;
        const QString goods = QString::fromUtf8(stock[i].goods);
        const QString avg = ledger::goodsAverage(goods);
        if (avg == QLatin1String("-1"))
            continue;
        upd.bind(1, avg.toDouble());
        upd.bind(2, goods);
        upd.step();
        upd.reset();
    }
}

}  // namespace

KindRule recalcRule(const QString& flag, double qty)
{
    const QByteArray f = flag.toLower().toUtf8();
    return ruleOfLower(f.constData(), f.size(), qty);
}

namespace {

// One piece of the recalculation, the goods of the range, in the caller's
// transaction: one ordered pass over their ledger in the warehouse from the
// date, running figures carried per goods and warehouse, instead of a query
// per stock row. A goods is finished (stock rows without rows from the
// date) as the pass leaves it; rows and figures that stand are not written
// again. Everything is read again here, so a posting elsewhere before the
// piece is walked as any other row.
void recalcPiece(const QString& fromDate, const QString& warehouse, const GoodsRange& range, RunResult& r)
{
    foldDuplicateStockRows(warehouse, range);

    Bases bases(fromDate);
    // in the order of the pass: the stock rows of a goods follow each
    // other
    std::vector<StockRow> stock;
    QHash<Key, int> byKey;
    QHash<QByteArray, int> goodsFirst;
    {
        // a stock row without a warehouse has no sales (they match
        // none), one of the same goods with an empty warehouse does
        Stmt s("select id,g_sn,ck_sn,kc_cbj,typeof(kc_cbj) in ('integer','real'),"
               "kc_xssl is not null and kc_xssl<>'' and ck_sn is not null,"
               "typeof(kc_xssl) in ('integer','real'),kc_xssl from jxc_kcsp where "
               "g_sn<>'00000000' and (?1='-1' or ck_sn=?1) and " + range.where("g_sn") + " order by g_sn,ck_sn");
        s.bind(1, warehouse);
        range.bind(s);
        // the keys of a goods' rows and of a warehouse are shared, not
        // made again for each stock row
        std::vector<QByteArray> warehouseKeys;
        while (s.step()) {
            StockRow row;
            row.id = s.int64(0);
            const auto* g = s.rawText(1);
            const int gn = s.bytes(1);
            const auto* w = s.rawText(2);
            const int wn = s.bytes(2);
            row.noWarehouse = !w;
            row.goods = QByteArray(reinterpret_cast<const char*>(g), gn);
            if (w)
                row.warehouse = QByteArray(reinterpret_cast<const char*>(w), wn);
            row.hasCost = s.int64(4) != 0;
            row.cost = s.num(3);
            row.keepsSold = s.int64(5) != 0;
            row.hasSoldFigure = s.int64(6) != 0;
            row.storedSold = s.num(7);
            if (!stock.empty() && sameFolded(g, gn, stock.back().goodsKey)) {
                row.goodsKey = stock.back().goodsKey;
            } else {
                row.goodsKey = folded(g, gn);
            }
            const auto known = std::find_if(warehouseKeys.cbegin(), warehouseKeys.cend(),
                                            [&](const QByteArray& k) { return sameFolded(w, wn, k); });
            if (known != warehouseKeys.cend()) {
                row.warehouseKey = *known;
            } else {
                row.warehouseKey = folded(w, wn);
                if (warehouseKeys.size() < 64)
                    warehouseKeys.push_back(row.warehouseKey);
            }
            const Key key{row.goodsKey, row.warehouseKey};
            const auto it = byKey.constFind(key);
            if (it == byKey.cend()) {
                byKey.insert(key, int(stock.size()));
            } else {
                int last = *it;
                while (stock[last].sameKey >= 0)
                    last = stock[last].sameKey;
                stock[last].sameKey = int(stock.size());
            }
            if (!goodsFirst.contains(row.goodsKey))
                goodsFirst.insert(row.goodsKey, int(stock.size()));
            stock.push_back(std::move(row));
        }
    }
    // The sold quantities come from the walk when it meets every row of
    // each pair, added in the order total() adds them; else from a
    // second look at the ledger after it.
    const bool wholeLedger = bases.wholeLedger();
    const bool soldByWalk = wholeLedger && totalIsPlainSum();

    Stmt setCost("update jxc_kcsp set kc_cbj=?1 where id=?2");
    Stmt setSold("update jxc_kcsp set kc_xssl=round(?1,6) where id=?2 and kc_xssl is not round(?1,6)");
    // the walk's last average (and sales) to the stock rows of the goods
    // and warehouse
    auto finishPair = [&](int first, double cost, int rows, bool sold, double soldQty) {
        for (int i = first; i >= 0; i = stock[i].sameKey) {
            StockRow& s = stock[i];
            s.walked = true;
            r.rows += rows;
            if (!(s.hasCost && s.cost == cost)) {
                setCost.bind(1, cost);
                setCost.bind(2, s.id);
                setCost.step();
                setCost.reset();
            }
            // a whole sum SQLite's round leaves as it is: a stored figure
            // equal to it stands
            const bool soldStands = s.hasSoldFigure && soldQty == std::trunc(soldQty) &&
                                    std::fabs(soldQty) < 1e9 && s.storedSold == soldQty;
            if (soldByWalk && sold && s.keepsSold && !soldStands) {
                setSold.bind(1, soldQty);
                setSold.bind(2, s.id);
                setSold.step();
                setSold.reset();
            }
            ++r.pairs;
        }
    };
    // stock rows of the goods without rows from the date keep the
    // balance before it (or the price one without a balance starts at);
    // then the goods' average
    auto startCost = [&](const StockRow& s) {
        const Start start = bases.of(s);
        return start.priced ? start.balance.cost : bases.priceOf(s);
    };
    QSet<int> goodsDone;
    auto finishGoods = [&](const QByteArray& key) {
        const int first = goodsFirst.value(key, -1);
        if (first < 0 || goodsDone.contains(first))
            return;
        goodsDone.insert(first);
        int i = first;
        for (; i < int(stock.size()) && stock[i].goodsKey == key; ++i)
            if (!stock[i].walked)
                finishPair(i, startCost(stock[i]), 0, false, 0);
    };

    QVector<qint64> carryOver;
    {
        // the date and the warehouse only where they leave rows out
        const bool dated = !wholeLedger, oneWarehouse = warehouse != QLatin1String("-1");
        Stmt scan(scanSql(dated, oneWarehouse, range));
        range.bind(scan);
        if (dated)
            scan.bind(1, fromDate);
        if (oneWarehouse)
            scan.bind(2, warehouse);
        Stmt carried("select ghs_name in ('期初结转','库存同步') from jxc_goodslist where id=?1");
        // a pair's changed rows are written when the pair is done
        struct Changed {
            qint64 id;
            double P, Q0, V0, Q, V;
        };
        std::vector<Changed> changed;
        auto flush = [&] {
            Stmt upd("update jxc_goodslist set gl_pjjj=?1,gl_sqsl=?2,gl_sqje=?3,gl_kc=?4,gl_kczje=?5 where id=?6");
            for (const Changed& c : changed) {
                upd.bind(1, c.P);
                upd.bind(2, c.Q0);
                upd.bind(3, c.V0);
                upd.bind(4, c.Q);
                upd.bind(5, c.V);
                upd.bind(6, c.id);
                upd.step();
                upd.reset();
            }
            changed.clear();
        };
        QByteArray goods, wh;
        bool nullKey = true, sold = false;
        int current = -1, rows = 0;
        double soldQty = 0;
        std::optional<PairWalk> walk;
        while (scan.step()) {
            // the carry-over and synchronisation rows of older versions
            // are not walked: they go
            const unsigned char* flag = scan.rawText(3);
            const int flagLength = scan.bytes(3);
            if (sameFolded(flag, flagLength, "qc", 2)) {
                carried.bind(1, scan.int64(0));
                const bool carry = carried.step() && carried.int64(0) != 0;
                carried.reset();
                if (carry) {
                    carryOver.append(scan.int64(0));
                    continue;
                }
            }
            const unsigned char* g = scan.rawText(1);
            const int gn = scan.bytes(1);
            const unsigned char* w = scan.rawText(2);
            const int wn = scan.bytes(2);
            const bool isNull = !g || !w;   // matches no stock row
            const bool otherGoods = isNull != nullKey || (!isNull && !sameFolded(g, gn, goods));
            if (otherGoods || (!isNull && !sameFolded(w, wn, wh))) {
                flush();
                if (current >= 0)
                    finishPair(current, walk->P, rows, sold, soldQty);
                if (otherGoods && !nullKey)
                    finishGoods(goods);
                nullKey = isNull;
                goods = isNull ? QByteArray() : folded(g, gn);
                wh = isNull ? QByteArray() : folded(w, wn);
                current = isNull ? -1 : byKey.value(Key{goods, wh}, -1);
                rows = 0;
                sold = false;
                soldQty = 0;
                walk.reset();
                if (current >= 0)
                    walk.emplace(bases.of(stock[current]), [&bases, &stock, current] {
                        return bases.priceOf(stock[size_t(current)]);
                    });
            }
            if (current < 0)
                continue;
            ++rows;
            if (sameFolded(flag, flagLength, "xs", 2) || sameFolded(flag, flagLength, "xt", 2)) {
                sold = true;
                soldQty += scan.num(4);
            }
            if (!walk->step(scan, flag, flagLength))
                continue;
            changed.push_back({scan.int64(0), walk->P, walk->Q0, walk->V0, walk->Q, walk->V});
            if (changed.size() >= 4096)
                flush();
        }
        flush();
        if (current >= 0)
            finishPair(current, walk->P, rows, sold, soldQty);
        if (!nullKey)
            finishGoods(goods);
    }
    // goods the pass did not meet
    for (const StockRow& s : stock)
        finishGoods(s.goodsKey);
    {
        Stmt del("delete from jxc_goodslist where id=?1");
        for (qint64 id : carryOver) {
            del.bind(1, id);
            del.step();
            del.reset();
        }
    }
    refreshGoodsAverages(stock);

    // the goods totals of every goods of the range, whichever warehouse
    // was recalculated: a goods' total spans all its warehouses
    {
        Stmt tot("update jxc_goods set g_kc=(select round(total(k.kc_sl),6) from jxc_kcsp k where "
                 "k.g_sn=jxc_goods.g_sn) where " + range.where("g_sn") + " and "
                 "g_kc is not (select round(total(k.kc_sl),6) from jxc_kcsp k where k.g_sn=jxc_goods.g_sn)");
        range.bind(tot);
        tot.step();
    }
    // sold quantities the walk did not give, in every warehouse: the
    // stock rows that have sales rows and were not walked
    {
        Stmt sold("update jxc_kcsp set kc_xssl=(select round(total(l.gl_sl),6) from jxc_goodslist l where "
                  "l.g_sn=jxc_kcsp.g_sn and l.ck_sn=jxc_kcsp.ck_sn and l.gl_flag in ('xs','xt')) "
                  "where " + range.where("g_sn") + " and "
                  "(?2=0 or g_sn='00000000' or (?1<>'-1' and ck_sn is not ?1)) and kc_xssl is not null and "
                  "kc_xssl<>'' and exists (select 1 from jxc_goodslist l where l.g_sn=jxc_kcsp.g_sn and "
                  "l.ck_sn=jxc_kcsp.ck_sn and l.gl_flag in ('xs','xt'))");
        sold.bind(1, warehouse);
        sold.bind(2, qint64(soldByWalk ? 1 : 0));
        range.bind(sold);
        sold.step();
    }
}

}  // namespace

// The recalculation a range of goods at a time (recalcPiece), each in its
// own transaction.
RunResult recalcLedger(const QString& fromDate, const QString& warehouse, const Progress& progress,
                       const Pieces& pieces)
{
    RunResult r;
    try {
        // begun, its extent not known yet: the dialog's clock starts before
        // the goods are counted
        tell(progress, 0, 0);
        const int total = goodsSteps();
        tell(progress, 0, total);
        inPieces(pieces, progress, total, [&](const GoodsRange& range) { recalcPiece(fromDate, warehouse, range, r); });
        if (progress)
            progress(total, total);
    } catch (const Cancelled&) {
        r.cancelled = true;
    }
    return r;
}

QString setAverageCost(const QString& goods, const QString& warehouse, double cost)
{
    if (cost < 0)
        return QStringLiteral("商品均价不能为负数！");
    const int nd = totalDecimals();
    db::Transaction t(accountDb());
    auto lastRow = [&](const QString& w) {
        Stmt last("select id from jxc_goodslist where g_sn=?1 and ck_sn=?2 order by gl_kdrq desc,id desc limit 1");
        last.bind(1, goods);
        last.bind(2, w);
        if (!last.step())
            return;
        const qint64 id = last.int64(0);
        accountDb().execNative(QStringLiteral("update jxc_goodslist set gl_pjjj=:c,gl_kczje=") +
                                   sqlRound(QStringLiteral("coalesce(gl_kc,0)*:c"), nd) + QStringLiteral(" where id=:id"),
                               db::Params::of({{QStringLiteral("c"), cost}, {QStringLiteral("id"), id}}));
    };
    if (warehouse != QLatin1String("-1")) {
        accountDb().execNative(QStringLiteral("update jxc_kcsp set kc_cbj=:c where g_sn=:g and ck_sn=:w"),
                               db::Params::of({{QStringLiteral("c"), cost}, {QStringLiteral("g"), goods},
                                               {QStringLiteral("w"), warehouse}}));
        lastRow(warehouse);
        const QString avg = ledger::goodsAverage(goods);
        if (avg != QLatin1String("-1") && avg.toDouble() != 0)
            accountDb().execNative(QStringLiteral("update jxc_goods set g_pjjj=:a,g_cbj=:a where g_sn=:g"),
                                   db::Params::of({{QStringLiteral("a"), avg.toDouble()}, {QStringLiteral("g"), goods}}));
    } else {
        const db::Params p = db::Params::of({{QStringLiteral("c"), cost}, {QStringLiteral("g"), goods}});
        accountDb().execNative(QStringLiteral("update jxc_kcsp set kc_cbj=:c where g_sn=:g"), p);
        accountDb().execNative(QStringLiteral("update jxc_goods set g_pjjj=:c,g_cbj=:c where g_sn=:g"), p);
        const db::Result ws = accountDb().queryNative(QStringLiteral("select ck_sn from jxc_ckxx order by ck_sn"));
        for (const auto& row : ws.rows)
            lastRow(row.value(0).toString());
    }
    t.commit();
    return {};
}

namespace {

struct PriceRow {
    qint64 id;
    QString flag, number, date;
    double price, cost, average;
};

// The source document's line of the goods takes the price; a requisition's
// head total follows its lines.
void rewriteLine(const QString& flag, const QString& number, const QString& goods, double c)
{
    const DocKindDef* def = dockinds::byFlag(flag);
    if (!def || def->lineTable.isEmpty())
        return;
    const bool sale = flag == QLatin1String("xs") || flag == QLatin1String("xt");
    const QString price = sale ? def->lineCost : def->linePrice;
    const QString amount = sale ? def->lineTotalCost : def->lineAmount;
    if (price.isEmpty() || amount.isEmpty() || def->lineQty.isEmpty())
        return;
    const db::Params p = db::Params::of({{QStringLiteral("c"), c}, {QStringLiteral("g"), goods},
                                         {QStringLiteral("n"), number}});
    accountDb().execNative(QStringLiteral("update %1 set %2=:c,%3=%4 where g_sn=:g and gl_djh=:n")
                               .arg(def->lineTable, price, amount,
                                    sqlRound(QStringLiteral("coalesce(%1,0)*:c").arg(def->lineQty), totalDecimals())),
                           p);
    if (flag == QLatin1String("ly") || flag == QLatin1String("lt"))
        accountDb().execNative(QStringLiteral("update %1 set %2=(select round(total(%3),6) from %4 where gl_djh=:n) "
                                              "where gl_djh=:n")
                                   .arg(def->headTable, def->headDue, def->lineAmount, def->lineTable),
                               db::Params::of({{QStringLiteral("n"), number}}));
}

}  // namespace

RunResult repriceOutbound(const QString& fromDate, const QString& warehouse, bool rewriteDocuments,
                          const Progress& progress, const Pieces& pieces)
{
    RunResult r;
    const int ad = amountDecimals;
    const int nd = totalDecimals();
    try {
        const int total = goodsSteps();
        tell(progress, 0, total);
        // the row updates' texts are made once, not per row
        const QString setSale = QStringLiteral("update jxc_goodslist set gl_cbj=:c,gl_zcb=") +
                                sqlRound(QStringLiteral("coalesce(gl_sl,0)*:c"), nd) + QStringLiteral(",gl_lr=") +
                                sqlRound(QStringLiteral("coalesce(gl_zje,0)-coalesce(gl_sl,0)*:c"), nd) +
                                QStringLiteral(" where id=:id");
        const QString setPrice = QStringLiteral("update jxc_goodslist set gl_dj=:c,gl_zje=") +
                                 sqlRound(QStringLiteral("coalesce(gl_sl,0)*:c"), nd) + QStringLiteral(" where id=:id");
        const QString setAverage = QStringLiteral("update jxc_goodslist set gl_pjjj=:c,gl_kczje=") +
                                   sqlRound(QStringLiteral("coalesce(gl_kc,0)*:c"), nd) + QStringLiteral(" where id=:id");
        // a row with no row of its goods and warehouse before it is costed
        // at the price the recalculation starts such a pair at: the cost
        // look-up would fall back on the averages the tools wrote
        auto costAt = [&](const Pair& p, const PriceRow& row, bool fixed) {
            if (!fixed) {
                Stmt earlier("select 1 from jxc_goodslist where g_sn=?1 and ck_sn=?2 and (gl_kdrq<?3 or "
                             "(gl_kdrq=?3 and id<?4)) limit 1");
                earlier.bind(1, p.goods);
                earlier.bind(2, p.warehouse);
                earlier.bind(3, row.date);
                earlier.bind(4, row.id);
                if (!earlier.step())
                    return roundTo(startPrice(p.goods, p.warehouse, QString()), ad);
            }
            return roundTo(getCostPriceAtLine(p.goods, p.warehouse, row.date, QString::number(row.id)), ad);
        };
        // each piece reads its pairs and their rows again
        inPieces(pieces, progress, total, [&](const GoodsRange& range) {
            QVector<Pair> pairs;
            {
                Stmt s("select distinct g_sn,ck_sn from jxc_goodslist where " + range.where("g_sn") +
                       " and gl_kdrq>=?1 and (?2='-1' or ck_sn=?2) and g_sn<>'00000000' and lower(gl_flag) in "
                       "('bs','by','pl','wp','wt','hh','xt','lt','xs','ly','dh','jh') order by g_sn,ck_sn");
                s.bind(1, fromDate);
                s.bind(2, warehouse);
                range.bind(s);
                while (s.step())
                    pairs.append({0, s.text(0), s.text(1)});
            }
            Stmt fixedCost("select g_gdcbj from jxc_goods where g_sn=?1 limit 1");
            for (const Pair& p : pairs) {
                fixedCost.bind(1, p.goods);
                const bool fixed = fixedCost.step() && isTrue(fixedCost.text(0));
                fixedCost.reset();
                QVector<PriceRow> rows;
                {
                    Stmt s("select id,lower(gl_flag),gl_djh,gl_kdrq,gl_dj,gl_cbj,gl_pjjj from jxc_goodslist where "
                           "g_sn=?1 and ck_sn=?2 and gl_kdrq>=?3 and lower(gl_flag) in "
                           "('bs','by','pl','wp','wt','hh','xt','lt','xs','ly','dh','jh') order by gl_kdrq,id");
                    s.bind(1, p.goods);
                    s.bind(2, p.warehouse);
                    s.bind(3, fromDate);
                    while (s.step())
                        rows.append({s.int64(0), s.text(1), s.text(2), s.text(3), s.num(4), s.num(5), s.num(6)});
                }
                for (const PriceRow& row : rows) {
                    ++r.rows;
                    // the cost reads the averages of earlier rows, which this
                    // walk may just have filled
                    const double c = costAt(p, row, fixed);
                    const bool sale = row.flag == QLatin1String("xs") || row.flag == QLatin1String("xt");
                    const double stored = roundTo(sale ? row.cost : row.price, ad);
                    const db::Params cp = db::Params::of({{QStringLiteral("c"), c}, {QStringLiteral("id"), row.id}});
                    if (stored != c)
                        accountDb().execNative(sale ? setSale : setPrice, cp);
                    else if (row.average == 0)
                        accountDb().execNative(setAverage, cp);
                    if (rewriteDocuments)
                        rewriteLine(row.flag, row.number, p.goods, c);
                }
                ++r.pairs;
            }
        });
        if (progress)
            progress(total, total);
    } catch (const Cancelled&) {
        r.cancelled = true;
    }
    return r;
}

}  // namespace ledgertools
