// Benchmark of the document engine on a synthetic book of real size.
//
// Builds a book shaped like a business (by default 50,000 goods, 20
// warehouses, 1,000,000 stock ledger rows in documents of 1 to 30 lines on
// every working day of three years), then times, in the same run, each
// engine operation next to plain SQLite doing the same work in its best
// form (prepared once, rows found by key, one transaction, a row written
// only where the engine writes it), and prints the median of --reps runs
// (at least 5 by default), its spread and the ratio. It passes or fails
// nothing: the figures depend on the machine, the ratios much less.
//
//   jxc_bench [--goods N] [--warehouses N] [--rows N] [--lines N] [--reps N] [--keep DIR] [--build-only] [--profile]
//             [--only walk|recalc|postings|chain|kept] [--cases TEXT]
//
// --keep DIR leaves the book in DIR/data/jxc.mdb, completed so the program
// opens it as it stands; --build-only stops there.
//
// --cases TEXT keeps of the kept group the postings whose name holds TEXT
// (e.g. "XS 3000", "back-dated"), for working on one of them.
//
// --profile adds the time of each statement the engine ran in the timed
// postings (the timings themselves then include the tracing).

#include "core/datamodule.h"
#include "core/kept/keptfigures.h"
#include "core/ledgertools.h"
#include "core/loginstate.h"
#include "core/posting.h"
#include "core/rounding.h"
#include "core/schema.h"
#include "core/stockledger.h"
#include "core/ysyfk.h"
#include "core/docservice.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "platform/os/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {


struct Options {
    int goods = 50000;
    int warehouses = 20;
    int rows = 1000000;
    int lines = 100;
    int reps = 5;
    QString keep;
    QString only;   // one group of figures: walk, recalc, postings, chain or kept
    QString cases;  // of the kept group, only the postings whose name holds this, e.g. "XS 3000"
    bool profile = false;
    bool buildOnly = false;
};

[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "jxc_bench: %s\n", what.toUtf8().constData());
    std::exit(1);
}

sqlite3* H() { return accountDb().handle(); }

// Both sides write through the program's connection and its transactions:
// the keys their rows note for the kept figures are settled at their own
// commit, as every writer's are, so neither side leaves the other keys to
// settle in its timed transaction, and both keep the same kept figures.
void begin() { accountDb().begin(); }
void commit() { accountDb().commit(); }

void run(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(H(), sql, nullptr, nullptr, &err) != SQLITE_OK)
        die(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(err ? err : "")));
    // a lone write settles its notes at once, as the program's own do
    if (accountDb().transactionDepth() == 0 && accountDb().hasNotes()) {
        begin();
        commit();
    }
}

// A prepared raw statement; binds by position from 1.
class Stmt {
public:
    explicit Stmt(const char* sql)
    {
        if (sqlite3_prepare_v2(H(), sql, -1, &m_s, nullptr) != SQLITE_OK)
            die(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(H()))));
    }
    ~Stmt() { sqlite3_finalize(m_s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& b(int i, double v) { sqlite3_bind_double(m_s, i, v); return *this; }
    Stmt& b(int i, qint64 v) { sqlite3_bind_int64(m_s, i, v); return *this; }
    Stmt& b(int i, int v) { sqlite3_bind_int64(m_s, i, v); return *this; }
    Stmt& b(int i, const QByteArray& v)
    {
        sqlite3_bind_text(m_s, i, v.constData(), v.size(), SQLITE_TRANSIENT);
        return *this;
    }
    bool step()
    {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            die(QString::fromUtf8(sqlite3_errmsg(H())));
        return false;
    }
    void exec()
    {
        step();
        sqlite3_reset(m_s);
    }
    void reset() { sqlite3_reset(m_s); }
    double d(int c) const { return sqlite3_column_double(m_s, c); }
    qint64 i(int c) const { return sqlite3_column_int64(m_s, c); }
    QByteArray t(int c) const { return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_s, c))); }
    // read in place, valid until the next step
    QByteArrayView v(int c) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_s, c));
        return QByteArrayView(p, sqlite3_column_bytes(m_s, c));
    }
    const char* c(int col) const { return reinterpret_cast<const char*>(sqlite3_column_text(m_s, col)); }

private:
    sqlite3_stmt* m_s = nullptr;
};

QByteArray goodsCode(int g) { return QByteArray("G") + QByteArray::number(g).rightJustified(6, '0'); }
QByteArray whCode(int w) { return QByteArray::number(100001 + w); }
// the new book's own warehouse is 主仓库, the others are added by number
QByteArray whName(int w) { return w == 0 ? QByteArray("主仓库") : QByteArray("仓库") + QByteArray::number(w + 1); }
QByteArray dateOf(int dayOfYear) { return QDate(2025, 1, 1).addDays(dayOfYear).toString(Qt::ISODate).toLatin1(); }

int secondWarehouse(int g, int W) { return (g % W + 1 + (g / W) % (W - 1)) % W; }

double ms(qint64 ns) { return ns / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Pages the last timed run wrote to the book. An update whose row comes
// out byte for byte the same writes none, so this shows whether the raw
// statements and the engine change as many pages.
int g_pagesWritten = 0;

qint64 timed(const std::function<void()>& f)
{
    int pages = 0, unused = 0;
    sqlite3_db_status(H(), SQLITE_DBSTATUS_CACHE_WRITE, &pages, &unused, 1);
    QElapsedTimer t;
    t.start();
    f();
    const qint64 ns = t.nsecsElapsed();
    sqlite3_db_status(H(), SQLITE_DBSTATUS_CACHE_WRITE, &pages, &unused, 1);
    g_pagesWritten = pages;
    return ns;
}

// The medians of the runs, their ratio, the pages each side wrote in its
// last run (the ratio means little where they differ) and the spread of
// each side (fastest to slowest run).
void report(const char* what, const std::vector<double>& engine, const std::vector<double>& base, const char* goal,
            int enginePages, int basePages)
{
    const double e = median(engine), b = median(base);
    const auto [emin, emax] = std::minmax_element(engine.begin(), engine.end());
    const auto [bmin, bmax] = std::minmax_element(base.begin(), base.end());
    std::printf("  %-44s engine %10.1f ms   raw %9.1f ms   ratio %6.2fx   %s   pages %d/%d   (%zu runs, engine "
                "%.1f-%.1f, raw %.1f-%.1f ms)\n",
                what, e, b, b > 0 ? e / b : 0.0, goal, enginePages, basePages, engine.size(), *emin, *emax, *bmin, *bmax);
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// --profile: time spent per statement text while the engine runs, to see
// where an operation's time goes.

struct StatementTime {
    qint64 ns = 0;
    int runs = 0;
};
QHash<QByteArray, StatementTime>* g_profile = nullptr;

int onTrace(unsigned, void*, void* stmt, void* nanoseconds)
{
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    StatementTime& t = (*g_profile)[QByteArray(sql ? sql : "?").left(150)];
    t.ns += *static_cast<qint64*>(nanoseconds);
    ++t.runs;
    return 0;
}

void profileOn()
{
    if (g_profile)
        sqlite3_trace_v2(H(), SQLITE_TRACE_PROFILE, onTrace, nullptr);
}

void profileOff()
{
    if (g_profile)
        sqlite3_trace_v2(H(), 0, nullptr, nullptr);
}

void printProfile()
{
    if (!g_profile)
        return;
    std::vector<std::pair<QByteArray, StatementTime>> v(g_profile->keyValueBegin(), g_profile->keyValueEnd());
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second.ns > b.second.ns; });
    std::printf("  statements run by the engine's postings, by total time:\n");
    for (size_t i = 0; i < v.size() && i < 25; ++i)
        std::printf("  %9.2f ms %7d x  %s\n", ms(v[i].second.ns), v[i].second.runs, v[i].first.constData());
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// The synthetic book, shaped like a business: documents of 1 to 30 lines
// (most under 10) on every working day (Monday to Saturday) of 2023 to 2025
// in every warehouse: receipts and sales, returns both ways, transfers
// between a goods' two warehouses, production and losses. Every goods lies in two
// warehouses. The ledger is written in date order with the running figures
// the engine's walk gives, so a re-walk of a sound book changes nothing.

// Figures of one goods in one warehouse as the walk carries them.
struct Pair {
    double q = 0, c = 0, a = 0, g = 0, sold = 0;
    bool seen = false;
    qint64 firstId = 0;   // its earliest ledger row
};

// The engine's rule for one row (stockledger's walk): incoming kinds add
// the quantity, outgoing kinds take it, cost-bearing kinds re-average.
bool incoming(const char* f)
{
    static const char* const in[] = {"cj", "ct", "sc", "st", "db", "pd", "bs", "by", "qc",
                                     "cf", "kb", "jg", "pl", "bf", "wp", "ws", "wt"};
    return std::any_of(std::begin(in), std::end(in), [&](const char* k) { return qstrcmp(k, f) == 0; });
}
bool outgoing(const char* f)
{
    static const char* const out[] = {"xs", "xt", "ly", "lt", "dh"};
    return std::any_of(std::begin(out), std::end(out), [&](const char* k) { return qstrcmp(k, f) == 0; });
}
bool costBearing(const char* f, double s)
{
    static const char* const cost[] = {"cj", "ct", "jg", "sc", "st", "qc", "pd"};
    return std::any_of(std::begin(cost), std::end(cost), [&](const char* k) { return qstrcmp(k, f) == 0; }) ||
           (qstrcmp(f, "db") == 0 && s > 0);
}

struct Figures {
    double sqsl, sqje, c, q, a;
};

Figures walkRow(Pair& p, const char* flag, double s, double z, double d)
{
    const double sqsl = p.q, sqje = p.a;
    if (incoming(flag)) {
        p.g = ((s > 0 && p.q < 0) || (s < 0 && p.q > 0)) ? std::fabs(p.q) + std::fabs(s) : p.q + s;
        p.q += s;
    } else if (outgoing(flag)) {
        p.q -= s;
    }
    if (costBearing(flag, s)) {
        if (p.q != 0 && p.g != 0) {
            p.q = roundTo(p.q, qtyDecimals);
            if (p.q != 0)
                p.c = std::fabs((z + p.a) / p.q);
        }
        if (p.q == 0 && p.g != 0)
            p.c = d;
    }
    p.c = roundTo(p.c, amountDecimals);
    p.q = roundTo(p.q, qtyDecimals);
    p.a = p.q == 0 ? 0 : roundTo(roundTo(p.c * p.q, totalDecimals()), amountDecimals);
    return {sqsl, sqje, p.c, p.q, p.a};
}

// A small fixed generator: the same book every run.
struct Dice {
    quint64 s = 88172645463325252ull;
    int operator()(int n)
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return int(s % quint64(n));
    }
};

constexpr int kSuppliers = 300;
constexpr int kSalesmen = 6;
int customersOf(const Options& o) { return std::clamp(o.rows / 300, 50, 3000); }
double priceOf(int g) { return 5 + (g % 97) * 0.37; }
QByteArray partyCode(int i) { return QByteArray::number(100001 + i); }

// Lines of a document: 1 to 9 four times in five, else up to 30.
int linesOfDoc(Dice& dice) { return dice(5) < 4 ? 1 + dice(9) : 10 + dice(21); }

// The earliest ledger row of every pair, the pairs in the order of the
// ledger's goods and warehouse index, as the raw walk meets them.
std::vector<qint64> g_firstIds;

void buildBook(const Options& o)
{
    begin();
    {
        Stmt wh("insert into jxc_ckxx (ck_sn,ck_name) values (?1,?2)");
        for (int w = 1; w < o.warehouses; ++w)
            wh.b(1, whCode(w)).b(2, whName(w)).exec();
    }
    const int W = o.warehouses;
    std::vector<std::vector<int>> stocked(W);   // the goods of each warehouse
    for (int g = 0; g < o.goods; ++g) {
        stocked[g % W].push_back(g);
        stocked[secondWarehouse(g, W)].push_back(g);
    }
    std::vector<QDate> days;
    for (QDate d(2023, 1, 2); d <= QDate(2025, 12, 31); d = d.addDays(1))
        if (d.dayOfWeek() != Qt::Sunday)
            days.push_back(d);
    std::vector<Pair> pairs(size_t(o.goods) * W);
    Stmt ins("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,gl_dj,gl_sl,gl_zje,"
                "gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje,gl_lr,a_name,ghs_sn,gl_checker,gl_chkrq,ck_name,gl_zcb) "
                "values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,'admin',?16,'admin',?3,?17,?18)");
    qint64 nextId = 1;
    int written = 0;
    QHash<QByteArray, int> numbers;   // the day's last number of each kind
    Dice dice;
    const int customers = customersOf(o);
    auto post = [&](const char* flag, const QByteArray& number, const QByteArray& date, int g, int w, double s,
                    double dj, const QByteArray& party) {
        Pair& p = pairs[size_t(g) * W + w];
        if (!p.seen) {
            p.seen = true;
            p.c = priceOf(g);
            p.firstId = nextId;
        }
        const double z = roundTo(s * dj, amountDecimals);
        const bool sale = qstrcmp(flag, "xs") == 0 || qstrcmp(flag, "xt") == 0;
        const double cost = sale ? roundTo(s * p.c, amountDecimals) : 0;
        const Figures f = walkRow(p, flag, s, z, dj);
        if (qstrcmp(flag, "xs") == 0)
            p.sold += s;
        const QByteArray code = goodsCode(g);
        ins.b(1, QByteArray(flag)).b(2, number).b(3, date).b(4, code).b(5, QByteArray("商品") + code)
            .b(6, whCode(w)).b(7, dj).b(8, s).b(9, z).b(10, f.sqsl).b(11, f.sqje).b(12, f.q).b(13, f.c).b(14, f.a)
            .b(15, sale ? z - cost : 0.0).b(16, party).b(17, whName(w)).b(18, cost).exec();
        ++nextId;
        ++written;
        return f;
    };
    // kinds by share of documents: receipts, sales, returns to suppliers,
    // returns of customers, transfers, production, losses
    struct Kind {
        const char* flag;
        const char* prefix;
        int share;
    };
    static const Kind kinds[] = {{"cj", "CJ", 22}, {"xs", "XS", 60}, {"ct", "CT", 2},
                                 {"xt", "XT", 4},  {"db", "DB", 6},  {"sc", "SC", 4},
                                 {"bs", "BS", 2}};
    const int perDay = std::max(1, o.rows / int(days.size()));
    for (size_t di = 0; di < days.size() && written < o.rows; ++di) {
        const QByteArray date = days[di].toString(Qt::ISODate).toLatin1();
        const QByteArray day = days[di].toString(QStringLiteral("yyMMdd")).toLatin1();
        numbers.clear();
        const int dayEnd = di + 1 == days.size() ? o.rows : std::min(o.rows, written + perDay);
        while (written < dayEnd) {
            int r = dice(100);
            const Kind* k = kinds;
            while (r >= k->share)
                r -= (k++)->share;
            const int w = dice(W);
            const std::vector<int>& here = stocked[w];
            if (here.empty())
                continue;
            const QByteArray number =
                QByteArray(k->prefix) + day + QByteArray::number(10000 + ++numbers[k->prefix]).right(4);
            const bool buying = k->flag[0] == 'c';
            const bool stock = qstrcmp(k->flag, "db") == 0 || qstrcmp(k->flag, "sc") == 0 ||
                               qstrcmp(k->flag, "bs") == 0;
            const QByteArray party = stock ? QByteArray()
                                         : partyCode(buying ? dice(kSuppliers) : dice(customers));
            const int lines = std::min(linesOfDoc(dice), std::max(1, dayEnd - written));
            QSet<int> used;
            for (int l = 0; l < lines; ++l) {
                const int g = here[size_t(dice(int(here.size())))];
                if (used.contains(g))
                    continue;
                used.insert(g);
                const Pair& p = pairs[size_t(g) * W + w];
                const double price = priceOf(g);
                const int other = g % W == w ? secondWarehouse(g, W) : g % W;
                if (qstrcmp(k->flag, "cj") == 0)
                    post("cj", number, date, g, w, 5 + dice(46), price + dice(5) * 0.1, party);
                else if (qstrcmp(k->flag, "sc") == 0)
                    post("sc", number, date, g, w, 5 + dice(16), price, party);
                else if (qstrcmp(k->flag, "xt") == 0)
                    post("xt", number, date, g, w, -(1 + dice(3)), roundTo(price * 1.3, 2), party);
                else if (p.q >= 1) {
                    const int most = int(std::min(p.q, 10.0));
                    const double s = 1 + dice(most);
                    if (qstrcmp(k->flag, "xs") == 0) {
                        post("xs", number, date, g, w, s, roundTo(price * 1.3, 2), party);
                    } else if (qstrcmp(k->flag, "ct") == 0) {
                        post("ct", number, date, g, w, -s, price, party);
                    } else if (qstrcmp(k->flag, "bs") == 0) {
                        post("bs", number, date, g, w, -s, p.c, {});
                    } else {
                        // a transfer: the row into the other warehouse, then
                        // the one out of this, both at this one's cost
                        const double at = p.c;
                        post("db", number, date, g, other, s, at, {});
                        post("db", number, date, g, w, -s, at, {});
                    }
                }
            }
        }
    }
    // goods codes and warehouse codes sort as their numbers
    for (const Pair& p : pairs)
        if (p.seen)
            g_firstIds.push_back(p.firstId);
    Stmt stock("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values (?1,?2,?3,?4,?5)");
    // each goods in the new book's class, as the goods window files it: a
    // goods of no class is a stray the lists' joins leave out, which the
    // kept figures track one by one
    Stmt goods("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,g_kc,g_pjjj,g_cgpl,g_xspl,g_sj,g_jj,gc_sn) "
               "values (?1,?2,?3,'个',?4,?5,0,0,?6,?5,'1000')");
    for (int g = 0; g < o.goods; ++g) {
        double total = 0;
        for (int w : {g % W, secondWarehouse(g, W)}) {
            const Pair& p = pairs[size_t(g) * W + w];
            stock.b(1, goodsCode(g)).b(2, whCode(w)).b(3, p.q).b(4, p.seen ? p.c : priceOf(g)).b(5, p.sold).exec();
            total += p.q;
        }
        const QByteArray code = goodsCode(g);
        goods.b(1, code).b(2, QByteArray("商品") + code).b(3, code).b(4, total).b(5, priceOf(g))
            .b(6, priceOf(g) * 1.3).exec();
    }
    commit();
    run("analyze");
}

// The book made whole, so the program opens it as it stands: goods in
// classes with names, units, barcodes and commission rules, suppliers and
// customers, salesmen and operators, a head and lines for every document of
// the ledger, and a balance row per document of a party.
void completeBook(const Options& o)
{
    begin();
    run("insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_key,gc_pid,gc_cid) values ('1001','五金工具','WJGJ',3,1,3)");
    // commission: none, per piece, on the amount, on the profit
    run("update jxc_goods set gc_sn=case when id%2=0 then '1000' else '1001' end,gg_name='标准',color_name='',"
        "g_sptm='69'||substr(g_sn,2),g_jy=0,g_tclb=id%4,g_tc=case id%4 when 1 then 0.5 else 1+id%5 end,"
        "ghs_sn=printf('%d',100001+id%" + QByteArray::number(kSuppliers) + ")");
    {
        // the new book's own supplier and customer (100001) trade too
        Stmt ghs("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_forbid,ghs_default,ghs_lwje) values (?1,?2,?3,0,?4,0)");
        for (int i = 1; i < kSuppliers; ++i)
            ghs.b(1, partyCode(i)).b(2, QByteArray("供货商") + QByteArray::number(i)).b(3, QByteArray("GHS") + QByteArray::number(i))
                .b(4, 0).exec();
        Stmt kh("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kh_default,kh_lwje) values (?1,?2,?3,0,?4,0)");
        for (int i = 1; i < customersOf(o); ++i)
            kh.b(1, partyCode(i)).b(2, QByteArray("客户") + QByteArray::number(i)).b(3, QByteArray("KH") + QByteArray::number(i))
                .b(4, 0).exec();
        Stmt user("insert into jxc_user (u_sn,u_name,u_jm,ck_sn,ck_name,u_tctxt,u_cg,u_xs,u_kc,u_tc,u_cgpl,u_xspl,"
                  "u_jy,u_tcfs,u_zdlr,u_duty,u_tele,u_address) values (?1,?2,?3,'-1','所有仓库','按销售额提成',-1,-1,"
                  "-1,?4,0,0,0,0,0,'业务员','','')");
        for (int i = 1; i < kSalesmen; ++i)
            user.b(1, partyCode(i)).b(2, QByteArray("业务员") + QByteArray::number(i))
                .b(3, QByteArray("YWY") + QByteArray::number(i)).b(4, double(i)).exec();
    }
    run("update jxc_user set u_jy=0,u_cg=-1,u_xs=-1");
    // every document's salesman and operator, by its number
    const QByteArray spread = "abs(substr(gl_djh,3,6)*7+substr(gl_djh,9))";
    const QByteArray salesman = "printf('%d',100001+" + spread + "%" + QByteArray::number(kSalesmen) + ")";
    const QByteArray op = "case " + spread + "%3 when 0 then 'admin' when 1 then '收银员' else '仓管员' end";
    const QByteArray head = "min(ghs_sn),min(ck_sn),min(gl_kdrq),round(sum(gl_zje),2)";
    run("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,j_yhje,j_hkje,u_sn,a_name,j_status,j_checker,"
        "j_chkrq,j_note,gl_djh2,j_th) select gl_djh," + head + ",0,0,0," + salesman + "," + op +
        ",1,'admin',min(gl_kdrq),'','',0 from jxc_goodslist where gl_flag='cj' group by gl_djh");
    run("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) select gl_djh,gl_dj,gl_sl,gl_zje,g_sn,"
        "'admin','' from jxc_goodslist where gl_flag='cj' order by id");
    run("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,ls_status,ls_checker,ls_chkrq,"
        "ls_jsfs,a_name,gl_djh2,ls_yhje,ls_hkje,ls_th) select gl_djh," + head + ",0," + salesman + ",'',1,'admin',"
        "min(gl_kdrq),2," + op + ",'',0,0,0 from jxc_goodslist where gl_flag='xs' group by gl_djh");
    run("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb,a_name,ls_dzl,ls_zhje,t_ph,t_zp) "
        "select gl_djh,g_sn,gl_dj,gl_sl,gl_zje,round(gl_zcb/gl_sl,2),gl_zcb,'admin',1,gl_zje,'','' from "
        "jxc_goodslist where gl_flag='xs' order by id");
    run("insert into jxc_thd (gl_djh,ghs_sn,ck_sn,th_thrq,th_yfje,th_sfje,th_hkje,u_sn,th_note,th_status,th_checker,"
        "th_chkrq,th_jsfs,a_name,th_qk) select gl_djh," + head + ",0,0," + salesman + ",'',1,'admin',min(gl_kdrq),2," +
        op + ",0 from jxc_goodslist where gl_flag='ct' group by gl_djh");
    run("insert into jxc_thsp (gl_djh,g_sn,th_dj,th_sl,th_zje,a_name,t_ph) select gl_djh,g_sn,gl_dj,-gl_sl,-gl_zje,"
        "'admin','' from jxc_goodslist where gl_flag='ct' order by id");
    run("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,th_hkje,u_sn,th_note,th_status,th_checker,"
        "th_chkrq,th_jsfs,a_name,th_qk,th_lr) select gl_djh," + head + ",0,0," + salesman + ",'',1,'admin',"
        "min(gl_kdrq),2," + op + ",0,round(sum(gl_lr),2) from jxc_goodslist where gl_flag='xt' group by gl_djh");
    run("insert into jxc_xsthsp (gl_djh,g_sn,th_dj,th_sl,th_zje,th_cbj,th_zcb,a_name,th_dzl,th_zhje,t_ph) select "
        "gl_djh,g_sn,gl_dj,-gl_sl,-gl_zje,round(gl_zcb/gl_sl,2),-gl_zcb,'admin',1,-gl_zje,'' from jxc_goodslist "
        "where gl_flag='xt' order by id");
    // transfers: the rows into the receiving warehouse are the lines
    run("insert into jxc_kcdbd (gl_djh,ck_out,ck_in,db_dbrq,db_status,db_checker,db_chkrq,u_sn,db_note,a_name) select "
        "gl_djh,min(case when gl_sl<0 then ck_sn end),min(case when gl_sl>0 then ck_sn end),min(gl_kdrq),1,'admin',"
        "min(gl_kdrq)," + salesman + ",''," + op + " from jxc_goodslist where gl_flag='db' group by gl_djh");
    run("insert into jxc_dbsp (gl_djh,g_sn,db_sl,db_dj,db_sj,db_zje,a_name,t_ph) select l.gl_djh,l.g_sn,l.gl_sl,"
        "l.gl_dj,g.g_sj,l.gl_zje,'admin','' from jxc_goodslist l join jxc_goods g on g.g_sn=l.g_sn where "
        "l.gl_flag='db' and l.gl_sl>0 order by l.id");
    run("insert into jxc_scrkd (gl_djh,ghs_sn,de_sn,ck_sn,sc_rq,sc_yfje,sc_sfje,sc_status,sc_checker,sc_chkrq,sc_flag,"
        "u_sn,sc_note,a_name,sc_sn2,sc_yhje) select gl_djh,'','100002',min(ck_sn),min(gl_kdrq),round(sum(gl_zje),2),0,1,"
        "'admin',min(gl_kdrq),1," + salesman + ",''," + op + ",'',0 from jxc_goodslist where gl_flag='sc' "
        "group by gl_djh");
    // production receipts, not rework: the kind's flag is 1
    run("insert into jxc_scrksp (gl_djh,sc_dj,sc_sl,sc_zje,sc_flag,g_sn,a_name,t_ph) select gl_djh,gl_dj,gl_sl,gl_zje,"
        "1,g_sn,'admin','' from jxc_goodslist where gl_flag='sc' order by id");
    run("insert into jxc_bsd (gl_djh,ck_sn,bs_bsrq,bs_status,bs_checker,bs_chkrq,u_sn,bs_note,a_name) select gl_djh,"
        "min(ck_sn),min(gl_kdrq),1,'admin',min(gl_kdrq)," + salesman + ",''," + op + " from jxc_goodslist where "
        "gl_flag='bs' group by gl_djh");
    run("insert into jxc_bssp (gl_djh,g_sn,bs_sl,bs_dj,bs_zje,bs_note,a_name) select gl_djh,g_sn,-gl_sl,gl_dj,-gl_zje,'',"
        "'admin' from jxc_goodslist where gl_flag='bs' order by id");
    // most sales are paid at once, half the receipts; the rest stays owed
    run("update jxc_lsxsd set ls_sfje=ls_yfje where " + spread + "%10<7");
    run("update jxc_jhd set j_sfje=j_yfje where " + spread + "%2=0");
    // the ledger rows name what a posting names: the party (or the kind's
    // own text), the salesman, the goods' unit and code
    run("create temp table heads as select gl_djh,u_sn,ghs_sn as party,'ghs' as kind from jxc_jhd union all "
        "select gl_djh,u_sn,kh_sn,'kh' from jxc_lsxsd union all select gl_djh,u_sn,ghs_sn,'ghs' from jxc_thd union all "
        "select gl_djh,u_sn,kh_sn,'kh' from jxc_xsthd union all select gl_djh,u_sn,null,'db' from jxc_kcdbd union all "
        "select gl_djh,u_sn,de_sn,'de' from jxc_scrkd union all select gl_djh,u_sn,null,'bs' from jxc_bsd");
    run("create index temp.heads_djh on heads (gl_djh)");
    run("update jxc_goodslist set u_name=(select u_name from jxc_user u where u.u_sn=h.u_sn),ghs_name=case h.kind "
        "when 'ghs' then (select ghs_name from jxc_ghsxx where ghs_sn=h.party) when 'kh' then (select kh_name from "
        "jxc_khxx where kh_sn=h.party) when 'de' then (select de_name from jxc_dept where de_sn=h.party) when 'db' "
        "then case when gl_sl>0 then '调拨入库' else '调拨出库' end when 'bs' then '商品报损' end,ghs_sn=coalesce(h.party,''),g_jm=g_sn,"
        "dw_name='个',gg_name='标准',color_name='',gl_dzl=1,gl_cbj=case when gl_flag in ('xs','xt') then "
        "round(gl_zcb/gl_sl,2) end from heads h where h.gl_djh=jxc_goodslist.gl_djh");
    run("drop table heads");
    const char* balance = "insert into jxc_ysyfk (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,"
                          "k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,gl_djh) ";
    run(QByteArray(balance) + "select ghs_sn,a_name,u_sn,'',j_sfje,0,0,0,j_yfje,'ghs','CJ','采购进货单','',1,j_jhrq,"
        "gl_djh from jxc_jhd");
    run(QByteArray(balance) + "select kh_sn,a_name,u_sn,'',ls_sfje,0,0,0,ls_yfje,'kh','XS','商品销售单','',1,ls_xsrq,"
        "gl_djh from jxc_lsxsd");
    run(QByteArray(balance) + "select ghs_sn,a_name,u_sn,'',0,0,0,0,th_yfje,'ghs','CT','采购退货单','',1,th_thrq,"
        "gl_djh from jxc_thd");
    run(QByteArray(balance) + "select kh_sn,a_name,u_sn,'',0,0,0,0,th_yfje,'kh','XT','顾客退货单','',1,th_xsrq,"
        "gl_djh from jxc_xsthd");
    // running balances per party, and the parties' own
    run("update jxc_ysyfk set k_ljje=w.bal from (select id,round(sum(k_yfje-k_sfje) over (partition by k_type,k_ghskh "
        "order by k_rq,id rows unbounded preceding),6) as bal from jxc_ysyfk) w where jxc_ysyfk.id=w.id");
    run("update jxc_ghsxx set ghs_lwje=coalesce((select k_ljje from jxc_ysyfk where k_type='ghs' and "
        "k_ghskh=ghs_sn order by k_rq desc,id desc limit 1),0)");
    run("update jxc_khxx set kh_lwje=coalesce((select k_ljje from jxc_ysyfk where k_type='kh' and "
        "k_ghskh=kh_sn order by k_rq desc,id desc limit 1),0)");
    commit();
    run("analyze");
}

// ---------------------------------------------------------------------------
// The raw walk of the whole ledger, doing what the engine's walk does in
// one plain pass: the rows in ledger order, each pair started from its
// goods' average, the running figures carried by the same rule, a row
// rewritten by id only when its figures change, and at the end of every
// pair the stock row's cost set to the walk's, unless it stands.
// Returns the rows it rewrote.
int rawWalk()
{
    int rewritten = 0;
    begin();
    Stmt sel("select id,gl_flag,gl_sl,gl_zje,gl_dj,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje,(gl_sqsl is null or "
             "gl_sqje is null or gl_pjjj is null or gl_kc is null or gl_kczje is null),g_sn,ck_sn from jxc_goodslist "
             "order by g_sn,ck_sn,gl_kdrq,id");
    Stmt goods("select g_pjjj from jxc_goods where g_sn=?1 limit 1");
    Stmt upd("update jxc_goodslist set gl_sqsl=?1,gl_sqje=?2,gl_pjjj=?3,gl_kc=?4,gl_kczje=?5 where id=?6");
    Stmt cost("update jxc_kcsp set kc_cbj=?1 where ck_sn=?2 and g_sn=?3 and kc_cbj is not ?1");
    QByteArray pg, pc;
    Pair p;
    auto endPair = [&] { cost.b(1, p.c).b(2, pc).b(3, pg).exec(); };
    while (sel.step()) {
        // the codes are compared where they lie; a new pair's are copied
        const QByteArrayView g = sel.v(11), ck = sel.v(12);
        if (g != pg || ck != pc) {
            if (!pg.isEmpty())
                endPair();
            p = Pair{};
            pg = g.toByteArray();
            pc = ck.toByteArray();
            goods.b(1, pg);
            p.c = goods.step() ? goods.d(0) : 0;
            goods.reset();
        }
        const Figures f = walkRow(p, sel.c(1), sel.d(2), sel.d(3), sel.d(4));
        if (sel.i(10) == 0 && sel.d(5) == f.sqsl && sel.d(6) == f.sqje && sel.d(7) == f.c && sel.d(8) == f.q &&
            sel.d(9) == f.a)
            continue;
        upd.b(1, f.sqsl).b(2, f.sqje).b(3, f.c).b(4, f.q).b(5, f.a).b(6, sel.i(0)).exec();
        ++rewritten;
    }
    if (!pg.isEmpty())
        endPair();
    sel.reset();
    commit();
    return rewritten;
}

// ---------------------------------------------------------------------------
// The stock tool's recalculation of the whole ledger next to the raw walk
// of the same rows. The rows are spoilt before each side runs, so both
// write every row.

void ledgerRecalculation(const Options& o)
{
    std::vector<double> eng, raw;
    int rawPages = 0, engPages = 0;
    for (int rep = 0; rep < o.reps; ++rep) {
        run("update jxc_goodslist set gl_kc=-1");
        raw.push_back(ms(timed([] { rawWalk(); })));
        rawPages = g_pagesWritten;
        run("update jxc_goodslist set gl_kc=-1");
        eng.push_back(ms(timed([] { ledgertools::recalcLedger(QStringLiteral("2000-01-01"), QStringLiteral("-1")); })));
        engPages = g_pagesWritten;
    }
    report("whole-ledger recalculation (stock tool)", eng, raw, "(goal: within 1.5x)", engPages, rawPages);

    // How long the window's progress dialog would wait for news: the
    // longest gap between two reports of the run, between two whole
    // percents (the dialog repaints on those), and from the last report to
    // the end (an untimed run of its own, the rows spoilt again).
    run("update jxc_goodslist set gl_kc=-1");
    QElapsedTimer clock;
    qint64 last = 0, longest = 0, lastPercent = 0, longestPercent = 0, first = -1;
    int reports = 0, percent = -1;
    clock.start();
    ledgertools::recalcLedger(QStringLiteral("2000-01-01"), QStringLiteral("-1"), [&](int done, int total) {
        const qint64 now = clock.nsecsElapsed();
        if (first < 0)
            first = now;
        longest = std::max(longest, now - last);
        last = now;
        ++reports;
        const int p = int(qint64(done) * 100 / std::max(total, 1));
        if (p != percent) {
            longestPercent = std::max(longestPercent, now - lastPercent);
            lastPercent = now;
            percent = p;
        }
        return true;
    });
    std::printf("  its progress: %d reports, the first after %.1f ms, longest gap %.1f ms (between percents %.1f ms), "
                "after the last %.1f ms\n",
                reports, ms(first), ms(longest), ms(longestPercent), ms(clock.nsecsElapsed() - last));
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// Whole-ledger walk: every pair walked from its first row, one row in 20
// spoilt before each side so both rewrite the same rows and skip the rest.

void wholeLedger(const Options& o)
{
    // the book as made holds the figures the walk gives
    std::printf("  rows a walk of the book as made rewrites: %d\n", rawWalk());
    std::vector<double> eng, raw;
    int rawPages = 0, engPages = 0;
    for (int rep = 0; rep < o.reps; ++rep) {
        run("update jxc_goodslist set gl_kc=-1 where id%20=0");
        raw.push_back(ms(timed([] { rawWalk(); })));
        rawPages = g_pagesWritten;
        run("update jxc_goodslist set gl_kc=-1 where id%20=0");
        eng.push_back(ms(timed([] {
            db::Transaction t(accountDb());
            for (qint64 id : g_firstIds)
                recalcStockFrom(QString::number(id), QStringLiteral("0"));
            t.commit();
        })));
        engPages = g_pagesWritten;
    }
    report("re-walk of the whole ledger (recalcStockFrom)", eng, raw, "goal <= 1.1x", engPages, rawPages);
}

// ---------------------------------------------------------------------------
// A purchase receipt of o.lines lines on goods of the first warehouse.

struct Doc {
    QByteArray number;
    QByteArray date;
    std::vector<int> goods;
    const char* kind = "CJ";   // a receipt; "XS" a sale, "XT" a customer return, a piece a line
};

std::vector<int> pickGoods(const Options& o)
{
    std::vector<int> in0;
    for (int g = 0; g < o.goods; ++g)
        if (g % o.warehouses == 0 || secondWarehouse(g, o.warehouses) == 0)
            in0.push_back(g);
    std::vector<int> out;
    const int n = std::min<int>(o.lines, in0.size());
    for (int i = 0; i < n; ++i)
        out.push_back(in0[size_t(i) * in0.size() / n]);
    return out;
}

void storeDoc(const Doc& d, const QByteArray& supplier = "100001")
{
    // head: number, date, amount, party; line: number, goods, price, amount
    struct Tables {
        const char* kind;
        const char* head;
        const char* line;
        int pieces;
    };
    static const Tables tables[] = {
        {"CJ",
         "insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,j_jsfs) values "
         "(?1,?4,'100001',?2,?3,0,'100001','','admin',0,1)",
         "insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name,t_ph) values (?1,?2,?3,4,?4,'admin','')", 4},
        {"XS",
         "insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,a_name,ls_status,ls_jsfs) "
         "values (?1,?4,'100001',?2,?3,0,'100001','','admin',0,1)",
         "insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb,a_name,ls_dzl,ls_zhje,t_ph,t_zp) values "
         "(?1,?2,?3,1,?4,0,0,'admin',1,?4,'','')",
         1},
        {"XT",
         "insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,th_hkje,u_sn,th_note,a_name,th_status,"
         "th_jsfs,th_qk) values (?1,?4,'100001',?2,-?3,0,0,'100001','','admin',0,1,0)",
         "insert into jxc_xsthsp (gl_djh,g_sn,th_dj,th_sl,th_zje,th_cbj,th_zcb,a_name,th_dzl,th_zhje,t_ph) values "
         "(?1,?2,?3,1,?4,0,0,'admin',1,?4,'')",
         1},
    };
    const Tables* t = std::find_if(std::begin(tables), std::end(tables),
                                   [&](const Tables& x) { return qstrcmp(x.kind, d.kind) == 0; });
    begin();
    Stmt head(t->head);
    Stmt line(t->line);
    double total = 0;
    for (int g : d.goods) {
        const double dj = 6 + (g % 13) * 0.25;
        line.b(1, d.number).b(2, goodsCode(g)).b(3, dj).b(4, dj * t->pieces).exec();
        total += dj * t->pieces;
    }
    head.b(1, d.number).b(2, d.date).b(3, total).b(4, supplier).exec();
    commit();
}

// Ids of the rows of the document's pairs dated on or after its date: the
// rows a posting must rewrite, and no others.
std::vector<qint64> rowsFrom(const Doc& d)
{
    std::vector<qint64> ids;
    Stmt s("select id from jxc_goodslist where g_sn=?1 and ck_sn='100001' and gl_kdrq>=?2 and gl_djh<>?3 "
           "order by gl_kdrq,id");
    for (int g : d.goods) {
        s.b(1, goodsCode(g)).b(2, d.date).b(3, d.number);
        while (s.step())
            ids.push_back(s.i(0));
        s.reset();
    }
    return ids;
}

// The same row writes as an approval (unapprove false) or un-approval:
// head, balance row and party, one ledger row per line (inserted or
// deleted), the walked rows, the stock rows and the goods rows, the log.
// Each update moves the figures the posting moves (the line's 4 pieces at
// 6, the balance by 1): SQLite leaves a row whose bytes come out the same
// unwritten, so a row given back its own values would cost nothing the
// engine's change costs. Afterwards, untimed, the book is put back as it
// was, updated rows included, so the raw and the engine posting that
// follows it start from the same figures. alsoTimed gets the sign of the
// posting (and the opposite sign when the book is put back).
qint64 rawPosting(const Doc& d, const std::vector<qint64>& walked, bool unapprove,
                  const std::function<void(double)>& alsoTimed = {})
{
    struct Cur {
        qint64 id;
        double v[5];
    };
    std::vector<Cur> walk, stock, goods;
    {
        Stmt s("select gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje from jxc_goodslist where id=?1");
        for (qint64 id : walked) {
            s.b(1, id);
            s.step();
            walk.push_back({id, {s.d(0), s.d(1), s.d(2), s.d(3), s.d(4)}});
            s.reset();
        }
        Stmt k("select id,kc_sl,kc_cbj from jxc_kcsp where g_sn=?1 and ck_sn='100001'");
        Stmt g("select id,g_kc,g_cgpl,g_pjjj from jxc_goods where g_sn=?1");
        for (int n : d.goods) {
            k.b(1, goodsCode(n));
            k.step();
            stock.push_back({k.i(0), {k.d(1), k.d(2)}});
            k.reset();
            g.b(1, goodsCode(n));
            g.step();
            goods.push_back({g.i(0), {g.d(1), g.d(2), g.d(3)}});
            g.reset();
        }
    }
    const qint64 headId = [&] {
        Stmt s("select id from jxc_jhd where gl_djh=?1");
        s.b(1, d.number);
        s.step();
        return s.i(0);
    }();
    const QByteArray insLedger =
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,ck_sn,gl_dj,gl_sl,gl_zje,gl_sqsl,gl_sqje,gl_kc,"
        "gl_pjjj,gl_kczje,gl_lr,a_name,ghs_sn,gl_checker,gl_chkrq,ck_name) values ('cj',?1,?2,?3,?4,'100001',6,4,24,0,0,"
        "4,6,24,0,'admin','100001','admin','2026-01-10','主仓库')";
    const QByteArray insBalance =
        "insert into jxc_ysyfk (gl_djh,k_rq,k_type,k_ghskh,k_djlx,k_djtxt,k_yfje,k_sfje,k_yhje,k_qcje,k_ljje,k_fkfs,"
        "k_flag,k_note,u_sn,a_name) values (?1,?2,'ghs','100001','CJ','采购进货单',1,0,0,0,1,'',1,'','100001','admin')";
    // The document's own rows: written by the approval; removed by the
    // un-approval, which takes away the rows the engine's approval wrote
    // (their copies, kept untimed, go back afterwards with their ids): rows
    // of its own beside them would leave the goods' months their rows, and
    // the raw side would skip the month figures' rows the engine removes.
    std::vector<qint64> own;
    qint64 balanceId = 0, logId = 0;
    auto insertOwn = [&] {
        Stmt bal(insBalance.constData());
        bal.b(1, d.number).b(2, d.date).exec();
        balanceId = sqlite3_last_insert_rowid(H());
        Stmt ins(insLedger.constData());
        for (int g : d.goods) {
            ins.b(1, d.number).b(2, d.date).b(3, goodsCode(g)).b(4, QByteArray("商品") + goodsCode(g)).exec();
            own.push_back(sqlite3_last_insert_rowid(H()));
        }
    };
    if (unapprove) {
        run("drop table if exists temp.own_rows");
        run("drop table if exists temp.own_balance");
        Stmt keep("create temp table own_rows as select * from jxc_goodslist where gl_djh=?1");
        keep.b(1, d.number).exec();
        Stmt keepBalance("create temp table own_balance as select * from jxc_ysyfk where gl_djh=?1 and k_djlx='CJ'");
        keepBalance.b(1, d.number).exec();
        Stmt ids("select id from temp.own_rows");
        while (ids.step())
            own.push_back(ids.i(0));
        Stmt bal("select id from temp.own_balance");
        balanceId = bal.step() ? bal.i(0) : 0;
        if (!balanceId || own.empty() || bal.step())
            die(QStringLiteral("%1 is not approved before its raw un-approval").arg(QString::fromLatin1(d.number)));
    }
    const double sign = unapprove ? -1 : 1, dq = 4 * sign, dv = 24 * sign;
    const qint64 ns = timed([&] {
        begin();
        Stmt head("update jxc_jhd set j_status=?1,j_checker=?2,j_chkrq=?3 where id=?4");
        head.b(1, unapprove ? 0 : 1).b(2, QByteArray(unapprove ? "" : "admin")).b(3, QByteArray("2026-01-10")).b(4, headId).exec();
        if (unapprove) {
            Stmt del("delete from jxc_goodslist where id=?1");
            for (qint64 id : own)
                del.b(1, id).exec();
            Stmt delBal("delete from jxc_ysyfk where id=?1");
            delBal.b(1, balanceId).exec();
        } else {
            insertOwn();
        }
        Stmt party("update jxc_ghsxx set ghs_lwje=ghs_lwje+?1 where ghs_sn='100001'");
        party.b(1, sign).exec();
        // each later row of the pairs holds the stock before and after it:
        // both move by the line
        Stmt upd("update jxc_goodslist set gl_sqsl=?1,gl_sqje=?2,gl_pjjj=?3,gl_kc=?4,gl_kczje=?5 where id=?6");
        for (const Cur& c : walk)
            upd.b(1, c.v[0] + dq).b(2, c.v[1] + dv).b(3, c.v[2]).b(4, c.v[3] + dq).b(5, c.v[4] + dv).b(6, c.id).exec();
        Stmt ks("update jxc_kcsp set kc_sl=?1,kc_cbj=?2 where id=?3");
        for (const Cur& c : stock)
            ks.b(1, c.v[0] + dq).b(2, c.v[1]).b(3, c.id).exec();
        // the purchase count moves as the approval moves it: its index
        // entry moves with it
        Stmt gs("update jxc_goods set g_kc=?1,g_cgpl=?2,g_pjjj=?3 where id=?4");
        for (const Cur& c : goods)
            gs.b(1, c.v[0] + dq).b(2, c.v[1] + sign).b(3, c.v[2]).b(4, c.id).exec();
        Stmt log("insert into jxc_log (log_time,a_name,log_note) values ('2026-01-10 10:00:00','admin',?1)");
        log.b(1, QByteArray("bench ") + d.number).exec();
        logId = sqlite3_last_insert_rowid(H());
        if (alsoTimed)
            alsoTimed(sign);
        commit();
    });
    // Back to the book as it was.
    begin();
    {
        Stmt head("update jxc_jhd set j_status=?1,j_checker=?2,j_chkrq=?3 where id=?4");
        head.b(1, unapprove ? 1 : 0)
            .b(2, QByteArray(unapprove ? "admin" : ""))
            .b(3, QByteArray(unapprove ? "2026-01-10" : ""))
            .b(4, headId)
            .exec();
        if (!unapprove) {
            Stmt del("delete from jxc_goodslist where id=?1");
            for (qint64 id : own)
                del.b(1, id).exec();
            Stmt delBal("delete from jxc_ysyfk where id=?1");
            delBal.b(1, balanceId).exec();
        } else {
            run("insert into jxc_goodslist select * from temp.own_rows");
            run("insert into jxc_ysyfk select * from temp.own_balance");
        }
        Stmt delLog("delete from jxc_log where id=?1");
        delLog.b(1, logId).exec();
        Stmt party("update jxc_ghsxx set ghs_lwje=ghs_lwje-?1 where ghs_sn='100001'");
        party.b(1, sign).exec();
        Stmt upd("update jxc_goodslist set gl_sqsl=?1,gl_sqje=?2,gl_pjjj=?3,gl_kc=?4,gl_kczje=?5 where id=?6");
        for (const Cur& c : walk)
            upd.b(1, c.v[0]).b(2, c.v[1]).b(3, c.v[2]).b(4, c.v[3]).b(5, c.v[4]).b(6, c.id).exec();
        Stmt ks("update jxc_kcsp set kc_sl=?1,kc_cbj=?2 where id=?3");
        for (const Cur& c : stock)
            ks.b(1, c.v[0]).b(2, c.v[1]).b(3, c.id).exec();
        Stmt gs("update jxc_goods set g_kc=?1,g_cgpl=?2,g_pjjj=?3 where id=?4");
        for (const Cur& c : goods)
            gs.b(1, c.v[0]).b(2, c.v[1]).b(3, c.v[2]).b(4, c.id).exec();
        if (alsoTimed)
            alsoTimed(-sign);
    }
    commit();
    return ns;
}

void approveOrDie(const Doc& d)
{
    const QString refusal = postApproval(dockinds::byKey(QLatin1String(d.kind)), QString::fromLatin1(d.number));
    if (!refusal.isEmpty())
        die(QStringLiteral("approval of %1 refused: %2").arg(QString::fromLatin1(d.number), refusal));
}

void unapproveOrDie(const Doc& d)
{
    const docs::Outcome o = docs::unapprove(dockinds::byKey(QLatin1String(d.kind)), QString::fromLatin1(d.number),
                                            [](const QString&) { return true; });
    if (!o.ok())
        die(QStringLiteral("un-approval of %1 refused: %2").arg(QString::fromLatin1(d.number), o.refusal));
}

// Which ledger rows an approval and its un-approval rewrite, recorded by a
// temporary trigger (untimed run): they must be exactly the rows of the
// document's pairs from its date on.
void checkTouchedRows(const Doc& d, const std::vector<qint64>& expected)
{
    run("create temp table touched (id integer)");
    run("create temp trigger touched_rows after update on main.jxc_goodslist begin "
        "insert into touched values (old.id); end");
    std::vector<qint64> want = expected;
    std::sort(want.begin(), want.end());
    auto collect = [] {
        std::vector<qint64> ids;
        Stmt s("select distinct id from touched order by id");
        while (s.step())
            ids.push_back(s.i(0));
        run("delete from touched");
        return ids;
    };
    approveOrDie(d);
    std::vector<qint64> own;
    {
        Stmt s("select id from jxc_goodslist where gl_djh=?1");
        s.b(1, d.number);
        while (s.step())
            own.push_back(s.i(0));
    }
    std::vector<qint64> approval = collect();
    unapproveOrDie(d);
    const std::vector<qint64> unapproval = collect();
    run("drop trigger touched_rows");
    run("drop table touched");

    std::vector<qint64> wantApproval = want;
    wantApproval.insert(wantApproval.end(), own.begin(), own.end());
    std::sort(wantApproval.begin(), wantApproval.end());
    auto extra = [](const std::vector<qint64>& got, const std::vector<qint64>& w) {
        std::vector<qint64> out;
        std::set_difference(got.begin(), got.end(), w.begin(), w.end(), std::back_inserter(out));
        return out.size();
    };
    std::printf("  rows rewritten by the back-dated approval:   %zu (rows of its pairs from its date: %zu, "
                "outside them: %zu)\n",
                approval.size(), wantApproval.size(), extra(approval, wantApproval));
    std::printf("  rows rewritten by its un-approval:           %zu (rows of its pairs from its date: %zu, "
                "outside them: %zu)\n",
                unapproval.size(), want.size(), extra(unapproval, want));
    std::fflush(stdout);
}

// What the kept figures cost each posting: the same engine postings, a
// receipt, a sale and a customer return of 30 and of 3,000 lines, dated
// today and back-dated, approved and un-approved, with every kept figure
// and without (their triggers dropped for that run: each approval is undone
// by its un-approval, so the figures stay true), side by side rep by rep.
void keptShare(const Options& o)
{
    std::vector<std::pair<QByteArray, QByteArray>> triggers;   // name, text
    {
        QByteArrayList prefixes{"jxc_kept_"};
        for (const keptfigures::KeptTable* t : keptfigures::all())
            prefixes << t->name.toLatin1() + '_';
        Stmt s("select name,sql from sqlite_master where type='trigger'");
        while (s.step())
            if (std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QByteArray& p) { return s.t(0).startsWith(p); }))
                triggers.push_back({s.t(0), s.t(1)});
    }
    const auto without = [&](bool drop) {
        begin();
        for (const auto& [name, text] : triggers)
            run(drop ? ("drop trigger " + name).constData() : text.constData());
        commit();
        accountDb().invalidateSchema();
    };
    std::vector<int> in0;
    for (int g = 0; g < o.goods; ++g)
        if (g % o.warehouses == 0 || secondWarehouse(g, o.warehouses) == 0)
            in0.push_back(g);
    const auto spread = [&](int n, int offset) {
        std::vector<int> out;
        n = std::min<int>(n, int(in0.size()));
        for (int i = 0; i < n; ++i)
            out.push_back(in0[(size_t(i) * in0.size() / n + offset) % in0.size()]);
        return out;
    };
    struct Case {
        Doc doc;
        std::vector<double> with[2], without[2];   // approval, un-approval
        int pagesWith[2] = {}, pagesWithout[2] = {};
    };
    std::vector<Case> cases;
    int number = 0;
    for (const char* kind : {"CJ", "XS", "XT"})
        for (int lines : {30, 3000})
            for (const char* date : {"2026-01-10", "2025-07-01"}) {
                const QString name = QStringLiteral("%1 %2 lines %3").arg(kind).arg(lines).arg(
                    date == QByteArrayView("2026-01-10") ? "today" : "back-dated");
                if (!name.contains(o.cases))
                    continue;
                Doc d{QByteArray(kind) + QByteArray::number(27000000 + ++number), date, spread(lines, number), kind};
                storeDoc(d);
                cases.push_back({d});
            }
    // A one-line document of each kind, approved and un-approved untimed
    // after the triggers came or went: the statements made again for the
    // changed schema are then not timed on either side, as a workstation
    // posting day by day does not make them again.
    QHash<QByteArray, Doc> warmUps;
    for (const char* kind : {"CJ", "XS", "XT"}) {
        Doc d{QByteArray(kind) + QByteArray::number(27100000 + ++number), "2026-01-10", spread(1, 7 + number), kind};
        storeDoc(d);
        warmUps.insert(kind, d);
    }
    const auto warmUp = [&](const QByteArray& kind) {
        approveOrDie(warmUps[kind]);
        unapproveOrDie(warmUps[kind]);
    };
    for (int rep = 0; rep < o.reps; ++rep)
        for (Case& c : cases)
            for (bool kept : {true, false}) {
                if (!kept)
                    without(true);
                warmUp(c.doc.kind);
                std::vector<double>* times = kept ? c.with : c.without;
                int* pages = kept ? c.pagesWith : c.pagesWithout;
                if (kept)
                    profileOn();
                times[0].push_back(ms(timed([&] { approveOrDie(c.doc); })));
                pages[0] = g_pagesWritten;
                times[1].push_back(ms(timed([&] { unapproveOrDie(c.doc); })));
                pages[1] = g_pagesWritten;
                profileOff();
                if (!kept)
                    without(false);
            }
    // what the kept figures add to a posting, per line of the document
    // beside the whole: a posting's share grows with its lines
    std::printf("  kept figures' price on postings (medians of %d, interleaved, fastest-slowest run; pages written in "
                "the last run):\n"
                "  %-34s %10s %8s %19s %10s %8s %19s %7s %15s\n",
                o.reps, "posting", "with ms", "ms/line", "spread", "without ms", "ms/line", "spread", "ratio",
                "pages with/w-o");
    for (const Case& c : cases)
        for (int i = 0; i < 2; ++i) {
            const QByteArray what = QByteArray(c.doc.kind) + " " + QByteArray::number(c.doc.goods.size()) + " lines " +
                                    (c.doc.date == "2026-01-10" ? "today" : "back-dated") +
                                    (i == 0 ? " approval" : " un-approval");
            const double w = median(c.with[i]), wo = median(c.without[i]);
            const double lines = double(std::max<size_t>(c.doc.goods.size(), 1));
            const auto [wmin, wmax] = std::minmax_element(c.with[i].begin(), c.with[i].end());
            const auto [womin, womax] = std::minmax_element(c.without[i].begin(), c.without[i].end());
            std::printf("  %-34s %10.1f %8.3f %8.1f-%-10.1f %10.1f %8.3f %8.1f-%-10.1f %6.2fx %7d/%-7d\n",
                        what.constData(), w, w / lines, *wmin, *wmax, wo, wo / lines, *womin, *womax,
                        wo > 0 ? w / wo : 0.0, c.pagesWith[i], c.pagesWithout[i]);
        }
    std::fflush(stdout);
    printProfile();
}

// A posting's kept figures cost what its own rows cost, whatever the size
// of the sums beside them: a one-line receipt and a one-line sale of one
// goods approved and un-approved on the book as it is (its sums small),
// then again once a receipt of 2e9 pieces worth 5e9 into the same month
// makes the month's sums of the stock (the goods' spans, the warehouses'
// months) and the goods' own month of receipts pass 1e9, and a sale of
// 1e9 pieces worth 3e9 by the same salesman does the same to its
// salesman's month and the goods' month of sales (goal: at most twice the
// time).
void postingLargeSums(const Options& o)
{
    const auto largest = [] {
        Stmt s("select max((select coalesce(max(max(abs(gs_kc)),max(abs(gs_kczje))),0) from jxc_goodsspansum),"
               "(select coalesce(max(max(abs(gm_sl)),max(abs(gm_zje))),0) from jxc_goodsmonth),"
               "(select coalesce(max(max(abs(sm_sl)),max(abs(sm_zje))),0) from jxc_salesmonth))");
        return s.step() ? s.d(0) : 0.0;
    };
    // the posting's goods paid commission on, so that its sales have a
    // salesman's month
    const int goods = o.goods - 1;
    Doc receipt{"CJ27200001", "2026-01-10", {goods}, "CJ"};
    Doc sale{"XS27200001", "2026-01-10", {goods}, "XS"};
    storeDoc(receipt);
    storeDoc(sale);
    begin();
    Stmt("update jxc_goods set g_tclb=2,g_tc=5 where g_sn=?1").b(1, goodsCode(goods)).exec();
    run("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,j_jsfs) values "
        "('CJ27200002','100001','100001','2026-01-09',1e10,0,'100001','','admin',0,1)");
    for (const int g : {0, goods})
        Stmt("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,a_name,t_ph) values ('CJ27200002',?1,2.5,2e9,5e9,"
             "'admin','')")
            .b(1, goodsCode(g))
            .exec();
    run("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,a_name,ls_status,ls_jsfs) "
        "values ('XS27200002','100001','100001','2026-01-09',3e9,0,'100001','','admin',0,1)");
    Stmt("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb,a_name,ls_dzl,ls_zhje,t_ph,t_zp) values "
         "('XS27200002',?1,3,1e9,3e9,0,0,'admin',1,3e9,'','')")
        .b(1, goodsCode(goods))
        .exec();
    commit();
    const Doc largeReceipt{"CJ27200002", "2026-01-09", {0, goods}, "CJ"};
    const Doc largeSale{"XS27200002", "2026-01-09", {goods}, "XS"};
    const auto postingMs = [&] {
        const auto both = [&] {
            approveOrDie(receipt);
            approveOrDie(sale);
            unapproveOrDie(sale);
            unapproveOrDie(receipt);
        };
        both();   // untimed: its statements made
        std::vector<double> times;
        for (int rep = 0; rep < o.reps; ++rep)
            times.push_back(ms(timed(both)));
        return median(times);
    };
    const double smallSums = largest(), small = postingMs();
    approveOrDie(largeReceipt);
    approveOrDie(largeSale);
    const double largeSums = largest(), big = postingMs();
    unapproveOrDie(largeSale);
    unapproveOrDie(largeReceipt);
    const double ratio = big / std::max(small, 1e-9);
    std::printf("  posting_large_sums: a one-line receipt and sale approved and un-approved (median of %d) %.1f ms "
                "beside sums up to %.3g, %.1f ms beside sums up to %.3g: %.2fx (goal <= 2x: %s)\n",
                o.reps, small, smallSums, big, largeSums, ratio, ratio <= 2 ? "met" : "NOT met");
    std::fflush(stdout);
}

void postings(const Options& o)
{
    const std::vector<int> goods = pickGoods(o);
    Doc now{"CJ26011010001", "2026-01-10", goods};
    Doc back{"CJ25070110001", "2025-07-01", goods};
    storeDoc(now);
    storeDoc(back);
    const std::vector<qint64> none;
    const std::vector<qint64> walkedBack = rowsFrom(back);
    std::printf("  receipt of %zu lines; back-dated to %s: %zu later rows in its pairs\n", goods.size(),
                back.date.constData(), walkedBack.size());
    checkTouchedRows(back, walkedBack);

    // each posting's raw form, then the engine's, in turn: every engine
    // posting starts from the book its own un-approval or approval left
    struct Posting {
        const char* name;
        const Doc& doc;
        const std::vector<qint64>& walked;
        bool unapprove;
        std::vector<double> engine, raw;
        int enginePages = 0, rawPages = 0;   // of the last run
    };
    Posting kinds[] = {{"approval of the receipt", now, none, false},
                       {"un-approval of the receipt", now, none, true},
                       {"back-dated approval", back, walkedBack, false},
                       {"back-dated un-approval", back, walkedBack, true}};
    for (int i = 0; i < o.reps; ++i)
        for (Posting& p : kinds) {
            p.raw.push_back(ms(rawPosting(p.doc, p.walked, p.unapprove)));
            p.rawPages = g_pagesWritten;
            profileOn();
            p.engine.push_back(ms(timed([&] { p.unapprove ? unapproveOrDie(p.doc) : approveOrDie(p.doc); })));
            p.enginePages = g_pagesWritten;
            profileOff();
        }
    for (const Posting& p : kinds)
        report(p.name, p.engine, p.raw, "goal <= 1.2x", p.enginePages, p.rawPages);
    printProfile();
}

// A supplier with 100,000 balance rows after a back-dated receipt: its
// approval and un-approval move every later balance of the supplier by the
// receipt's amount. Raw SQLite does the same postings and shifts the later
// rows in one statement, in the same transaction.
void longBalanceChain(const Options& o)
{
    constexpr int kLater = 100000;
    begin();
    run("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_forbid,ghs_default,ghs_lwje) values "
        "('900001','大供货商','DGHS',0,0,0)");
    {
        Stmt ins("insert into jxc_ysyfk (k_ghskh,a_name,k_qcje,k_yfje,k_sfje,k_ljje,k_type,k_flag,k_rq,gl_djh) "
                 "values ('900001','admin',0,?1,0,?2,'ghs',1,?3,?4)");
        for (int i = 0; i < kLater; ++i)
            ins.b(1, 10.0).b(2, 10.0 * (i + 1)).b(3, dateOf(100 + i * 200 / kLater)).b(4, QByteArray("YF") + QByteArray::number(i))
                .exec();
    }
    run("update jxc_ghsxx set ghs_lwje=1000000 where ghs_sn='900001'");
    commit();
    Doc d{"CJ25010210001", "2025-01-02", pickGoods(o)};
    d.goods.resize(std::min<size_t>(d.goods.size(), 10));
    storeDoc(d, "900001");
    const std::vector<qint64> walked = rowsFrom(d);
    // every later balance of the supplier moved in one statement, as the
    // engine moves them, and kept on the six-decimal grid as the engine
    // keeps them (a sum of two such figures can fall off it)
    auto shift = [&](double amount) {
        Stmt upd("update jxc_ysyfk set k_ljje=round((k_ljje+?1)*1000000)/1000000 where k_type='ghs' and "
                 "k_ghskh='900001' and k_rq>=?2 and gl_djh<>?3");
        upd.b(1, amount).b(2, d.date).b(3, d.number).exec();
    };
    std::vector<double> eA, rA, eU, rU;
    int pages[4] = {};   // engine and raw, approval and un-approval
    if (g_profile)
        g_profile->clear();
    for (int rep = 0; rep < o.reps; ++rep) {
        rA.push_back(ms(rawPosting(d, walked, false, shift)));
        pages[1] = g_pagesWritten;
        profileOn();
        eA.push_back(ms(timed([&] { approveOrDie(d); })));
        pages[0] = g_pagesWritten;
        profileOff();
        rU.push_back(ms(rawPosting(d, walked, true, shift)));
        pages[3] = g_pagesWritten;
        profileOn();
        eU.push_back(ms(timed([&] { unapproveOrDie(d); })));
        pages[2] = g_pagesWritten;
        profileOff();
    }
    const double last = [] {
        Stmt s("select k_ljje from jxc_ysyfk where k_ghskh='900001' and k_type='ghs' order by k_rq desc,id desc limit 1");
        return s.step() ? s.d(0) : 0.0;
    }();
    std::printf("  supplier with %d later balance rows, receipt of %zu lines back-dated before them "
                "(newest balance after: %.2f)\n",
                kLater, d.goods.size(), last);
    report("  its back-dated approval", eA, rA, "goal <= 1.2x", pages[0], pages[1]);
    report("  its back-dated un-approval", eU, rU, "goal <= 1.2x", pages[2], pages[3]);
    printProfile();
}

Options parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        auto num = [&](int& out) {
            bool ok = false;
            out = v.toInt(&ok);
            if (!ok || out <= 0)
                die(a + QStringLiteral(" needs a positive number"));
            ++i;
        };
        if (a == QLatin1String("--goods"))
            num(o.goods);
        else if (a == QLatin1String("--warehouses"))
            num(o.warehouses);
        else if (a == QLatin1String("--rows"))
            num(o.rows);
        else if (a == QLatin1String("--lines"))
            num(o.lines);
        else if (a == QLatin1String("--reps"))
            num(o.reps);
        else if (a == QLatin1String("--profile"))
            o.profile = true;
        else if (a == QLatin1String("--build-only")) {
            o.buildOnly = true;
            continue;
        } else if (a == QLatin1String("--keep") && !v.isEmpty()) {
            o.keep = v;
            ++i;
        } else if (a == QLatin1String("--only") && !v.isEmpty()) {
            o.only = v;
            ++i;
        } else if (a == QLatin1String("--cases") && !v.isEmpty()) {
            o.cases = v;
            ++i;
        } else
            die(QStringLiteral("usage: jxc_bench [--goods N] [--warehouses N] [--rows N] [--lines N] [--reps N] "
                               "[--keep DIR] [--profile] [--only walk|recalc|postings|chain|kept] [--cases TEXT]"));
    }
    if (o.warehouses < 2)
        die(QStringLiteral("--warehouses needs at least 2"));
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());
    QTemporaryDir tmp;
    const QString folder = o.keep.isEmpty() ? tmp.path() : QDir(o.keep).absolutePath();
    QDir().mkpath(folder + QStringLiteral("/data"));
    ProgramFolder::set(folder);
    Clock::setFixed(QDateTime(QDate(2026, 1, 10), QTime(10, 0, 0)));

    const QString book = ProgramFolder::file(QStringLiteral("data/jxc.mdb"));
    QFile::remove(book);
    F_DataModule = new TF_DataModule;
    createAccountDb(book);
    QFile::remove(ProgramFolder::file(QStringLiteral("data/codeinfo.dll")));
    if (!o.keep.isEmpty() || o.buildOnly)
        createCatalogDb(ProgramFolder::file(QStringLiteral("data/codeinfo.dll")));
    connectAccountDb(QStringLiteral("jxc.mdb"));
    curAdminName = QStringLiteral("admin");
    curAdminSn = QStringLiteral("100001");
    curRoleSn = QStringLiteral("100001");
    amountDecimals = 2;
    qtyDecimals = 2;
    sysParams.cs_kc = QStringLiteral("1");
    sysParams.cs_cs009 = QStringLiteral("0");

    QHash<QByteArray, StatementTime> profile;
    if (o.profile)
        g_profile = &profile;
    std::printf("jxc_bench: %d goods, %d warehouses, %d ledger rows, receipt of %d lines, median of %d runs\n",
                o.goods, o.warehouses, o.rows, o.lines, o.reps);
    std::printf("  book: %s\n", book.toUtf8().constData());
    std::fflush(stdout);
    // written without its kept figures, which are then filled from it, as
    // the period closing does: key by key they would cost far more
    keptfigures::pause();
    const qint64 built = timed([&] { buildBook(o); });
    std::printf("  synthetic book built in %.1f s\n", ms(built) / 1000);
    std::fflush(stdout);
    if (!o.keep.isEmpty() || o.buildOnly) {
        const qint64 completed = timed([&] { completeBook(o); });
        std::printf("  book completed (classes, parties, receipts, sales, balances) in %.1f s\n", ms(completed) / 1000);
        std::fflush(stdout);
    }
    const qint64 filled = timed([&] { keptfigures::ensure(); });
    std::printf("  its kept figures filled in %.1f s: the book with them in %.2fx the time of one without\n",
                ms(filled) / 1000, double(built + filled) / double(std::max<qint64>(built, 1)));
    std::fflush(stdout);
    if (o.buildOnly) {
        delete F_DataModule;
        F_DataModule = nullptr;
        return 0;
    }

    const auto wanted = [&](const char* group) { return o.only.isEmpty() || o.only == QLatin1String(group); };
    if (wanted("walk"))
        wholeLedger(o);
    if (wanted("recalc"))
        ledgerRecalculation(o);
    if (wanted("postings"))
        postings(o);
    if (wanted("chain"))
        longBalanceChain(o);
    if (wanted("kept")) {
        keptShare(o);
        postingLargeSums(o);
    }

    delete F_DataModule;
    F_DataModule = nullptr;
    return 0;
}
