// Benchmark of the windows on a large book: the real windows, offscreen,
// driven through their handlers, each step timed next to what plain SQLite
// needs for the same statements (the first screenful and its totals).
//
//   jxc_uibench [--rows N] [--goods N] [--book DIR] [--only GROUP] [--reps N] [--ledger 0] [--cold]
//
// The book, shaped like a business, is made by jxc_bench --build-only
// --keep DIR (beside this program) unless DIR holds one already. One line
// per step, after its group of steps has run N times (--reps, 5):
//   STEP <name> ms=<median time> spread=<least>-<most> sqlite_ms=<SQLite's median time>
//        ratio=<ms/sqlite_ms> [ledger_ms=<median> ledger_spread=.. saved=<ledger_ms/ms>] runs=<N>
//        rss_mb=<resident memory> peak_mb=<most resident during the step>
//        sqlite_peak_mb=<most SQLite held during it> goal_ms=<the most it may take, or -> [OVER]
// sqlite_ms and ratio are "-" where nothing plain is to be compared (a
// window opened on a month the book does not reach, closed, scrolled);
// ledger_ms, on a footer's step that reads kept figures, is what plain
// SQLite pays for the same count and totals over the ledger's rows
// (--ledger 0 leaves it out: on a large book it takes most of the run).
// then what SQLite's own memory came to (SQLITE memory_mb=<now>
// highwater_mb=<most>), PEAK rss_mb=<peak>, LONGEST_READ ms=<the longest
// any reading statement held the book, on any connection> sql=<its head>
// and a last line GOALS with the steps past their goal. While the window
// exports, recalculates or is dragged far into a long list or preview,
// another connection saves and approves sales ("<what>_save_elsewhere").
// --cold drops the system's cache before every step. It passes or fails nothing. A query step shows the
// first screenful (its sqlite_ms: the same statement's first page alone,
// as the window defers the count); its "_totals" step is the further
// wait until the footer's count and totals, worked out meanwhile on a
// second connection, are in.
// JXC_TRACE=1 in the environment prints the slow statements of each step
// (their start and end; JXC_TRACE=full: whole).

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "coreui/basket.h"
#include "coreui/docframe.h"
#include "coreui/liststatements.h"
#include "coreui/querypage.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/os/clock.h"
#include "platform/os/heap.h"
#include "platform/os/programfolder.h"
#include "platform/report/preview.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/qtui.h"
#include "finance/register_finance.h"
#include "finance/statementwindow.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjh_add.h"
#include "purchasing/cgth.h"
#include "purchasing/register_purchasing.h"
#include "production/register_production.h"
#include "reports/jxcmx.h"
#include "reports/kccx.h"
#include "reports/ledgermaint.h"
#include "reports/register_ledger.h"
#include "reports/register_reports.h"
#include "reports/ywyxstj.h"
#include "sales/register_sales.h"
#include "sales/spxs.h"
#include "sales/spxs_add.h"
#include "sales/xsth.h"
#include "stock/kcdb.h"
#include "stock/kcdb_add.h"
#include "stock/register_stock.h"
#include "shell/backup.h"
#include "shell/kcbj.h"
#include "shell/register_admin.h"
#include "shell/params.h"

#include <QApplication>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProgressDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <malloc.h>
#include <sqlite3.h>
#include <functional>
#include <tuple>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace {

double rssMb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The longest the window's event loop goes without turning while work
// runs, seen by a timer (10 ms unless given).
struct LongestHold {
    QElapsedTimer since;
    double longest = 0;
    int ticks = 0;
    QTimer tick;
    explicit LongestHold(int intervalMs = 10)
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(intervalMs);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            longest = std::max(longest, since.nsecsElapsed() / 1e6);
            since.restart();
            ++ticks;
        });
    }
    void start()
    {
        since.start();
        tick.start();
    }
    double stop()
    {
        longest = std::max(longest, since.nsecsElapsed() / 1e6);
        tick.stop();
        return longest;
    }
};

// The list's footer in, asked for where it is not yet.
void awaitTotals(db::Dataset* ds)
{
    if (!ds || ds->totalsKnown())
        return;
    QSignalSpy in(ds, &db::Dataset::totalsReady);
    ds->requestTotals();
    in.wait(600000);
}

// The statements the run times plain SQLite by: the figures it compares
// against, not reads of the program's, so they are left out of the
// longest read (which they topped with the plain count of all time).
thread_local int t_plainSqlite = 0;
struct PlainSqlite {
    PlainSqlite() { ++t_plainSqlite; }
    ~PlainSqlite() { --t_plainSqlite; }
    PlainSqlite(const PlainSqlite&) = delete;
    PlainSqlite& operator=(const PlainSqlite&) = delete;
};

// SQLite's count of the whole result alone.
double sqliteCountMs(db::Dataset* ds)
{
    const PlainSqlite plain;
    if (!ds || ds->sql().isEmpty())
        return 0;
    db::Connection& c = accountDb();
    const QString inner = c.translate(ds->sql()).value(0);
    QElapsedTimer t;
    t.start();
    c.eachRowNative(QStringLiteral("select count(*) from (") + inner + ')', ds->params(), nullptr,
                    [](const QVector<QVariant>&) { return true; });
    return t.nsecsElapsed() / 1e6;
}

// What SQLite alone takes for a dataset's first screenful, and for its
// count and totals when the grid shows them: the statement the list reads
// its first page with (its own, wrapped and limited to a page as the list
// wraps it, the statements before a list's select run first), no count.
double sqliteMs(db::Dataset* ds, bool totals)
{
    const PlainSqlite plain;
    if (!ds || ds->sql().isEmpty())
        return 0;
    db::Connection& c = accountDb();
    QStringList parts = c.translate(ds->sql());
    const QString select = parts.takeLast();
    db::Params page = ds->params();
    page.named.insert(QStringLiteral("jxc_page_limit"), db::Dataset::defaultPageSize());
    page.named.insert(QStringLiteral("jxc_page_offset"), 0);
    page.named.insert(QStringLiteral("jxc_id_from"), QVariant());
    page.named.insert(QStringLiteral("jxc_id_to"), QVariant());
    QElapsedTimer t;
    t.start();
    for (const QString& before : std::as_const(parts))
        c.execNative(before, ds->params());
    c.eachRowNative(QStringLiteral("select * from (") + select +
                        QStringLiteral("\n) limit :jxc_page_limit offset :jxc_page_offset"),
                    page, nullptr, [](const QVector<QVariant>&) { return true; });
    const double first = t.nsecsElapsed() / 1e6;
    return totals ? first + sqliteCountMs(ds) : first;
}

// The most memory a stretch of work held: the process's resident high-water
// mark and SQLite's own, each reset when read, so that a step's figures are
// its own and not those of a step before it. What every stretch reached is
// kept for the run's PEAK.
struct Peak {
    double rssMb = 0;
    double sqliteMb = 0;
};
double g_runPeakMb = 0;
bool g_ledgerFigures = true;   // --ledger 0: no ledger_ms
double g_runSqlitePeakMb = 0;

Peak takePeak()
{
    const Peak p{rssMb("VmHWM:"), sqlite3_memory_highwater(1) / 1048576.0};
    g_runPeakMb = std::max(g_runPeakMb, p.rssMb);
    g_runSqlitePeakMb = std::max(g_runSqlitePeakMb, p.sqliteMb);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");   // the high-water mark starts again from what is resident now
    return p;
}

// Every figure of a step is taken once per run of its group (--reps,
// five by default) and printed when the group's runs are done: the median
// with its spread (the least and the most), the ratio of the medians, the
// median resident memory and the most held in any run.
struct Samples {
    std::vector<double> ms, raw, ledger, rss;
    double peakMb = 0, sqlitePeakMb = 0;
};
std::vector<QByteArray> g_stepOrder;
QHash<QByteArray, Samples> g_samples;

// ledger: plain SQLite's time for the same figures over the ledger without
// any kept figure (a footer's), or a negative value where the step has none
void printStep(const char* name, double ms, double raw, double rss, const Peak& peak, double ledger = -1)
{
    if (!g_samples.contains(name))
        g_stepOrder.push_back(name);
    Samples& s = g_samples[name];
    s.ms.push_back(ms);
    s.raw.push_back(raw);
    if (ledger >= 0)
        s.ledger.push_back(ledger);
    s.rss.push_back(rss);
    s.peakMb = std::max(s.peakMb, peak.rssMb);
    s.sqlitePeakMb = std::max(s.sqlitePeakMb, peak.sqliteMb);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The most a step may take, in ms, or -1 for none: the window answers a
// key, a search, a drag, a page or 取消 within 0.3 s on its thread; a
// footer's count and totals, and the count that places the last rows read
// ahead, are in within 1 s, and another workstation's save made while the
// window works as long. Work that shows its progress (an export, the backup)
// and rows filling in off the window's thread have no goal.
double goalMs(const QByteArray& name)
{
    if (name.endsWith("_export") || name.endsWith("_export_read") || name.endsWith("_export_file")
        || name == "online_backup" || name == "ledger_recalc" || name.endsWith("_rows"))
        return -1;
    if (name.endsWith("_totals") || name.endsWith("_end_counted") || name.endsWith("_save_elsewhere"))
        return 1000;
    return 300;
}
QList<QByteArray> g_overGoal;   // the steps whose median passed their goal
int g_withGoal = 0;

// The steps of a group, each on one line:
//   STEP <name> ms=<median> spread=<least>-<most> sqlite_ms=<median> ratio=<ms/sqlite_ms>
//        [ledger_ms=<median> ledger_spread=.. saved=<ledger_ms/ms>] goal_ms=<goal> [OVER] runs=<n> rss_mb=..
//        peak_mb=.. sqlite_peak_mb=..
// sqlite_ms and ratio "-" where the step has no plain SQLite figure to be
// judged against (a window opened or closed, a scroll); goal_ms "-" where
// the step has no goal, OVER where its median passed it.
void printSteps()
{
    for (const QByteArray& name : g_stepOrder) {
        const Samples& s = g_samples[name];
        const double ms = median(s.ms), raw = median(s.raw);
        const auto [least, most] = std::minmax_element(s.ms.begin(), s.ms.end());
        std::printf("STEP %s ms=%.1f spread=%.1f-%.1f", name.constData(), ms, *least, *most);
        if (raw > 0)
            std::printf(" sqlite_ms=%.1f ratio=%.2f", raw, ms / raw);
        else
            std::printf(" sqlite_ms=- ratio=-");
        if (!s.ledger.empty()) {
            const double ledger = median(s.ledger);
            const auto [l1, l2] = std::minmax_element(s.ledger.begin(), s.ledger.end());
            std::printf(" ledger_ms=%.1f ledger_spread=%.1f-%.1f saved=%.1f", ledger, *l1, *l2, ms > 0 ? ledger / ms : 0.0);
        }
        if (const double goal = goalMs(name); goal < 0) {
            std::printf(" goal_ms=-");
        } else {
            ++g_withGoal;
            std::printf(" goal_ms=%.0f%s", goal, ms > goal ? " OVER" : "");
            if (ms > goal)
                g_overGoal << name;
        }
        std::printf(" runs=%d rss_mb=%.0f peak_mb=%.0f sqlite_peak_mb=%.0f\n", int(s.ms.size()), median(s.rss), s.peakMb,
                    s.sqlitePeakMb);
    }
    std::fflush(stdout);
    g_stepOrder.clear();
    g_samples.clear();
}

// A query page step: the first screenful shown, then "<name>_totals", the
// further wait until the footer's count and totals, worked out meanwhile
// on a second connection, are in (next to SQLite's count alone). SQLite's
// own times are taken after both, so they do not overlap the wait.
// before: plain SQLite's time for what the step does ahead of its list;
// totals: plain SQLite's time for the footer, when counting the list's
// statement is not its best plain form
struct Timed {
    double ms = 0, rss = 0;
    Peak peak;
};

// --cold: every step starts with the book's pages out of the system's
// cache, as on a workstation's first use of the day or a busy file server.
// The whole cache is dropped where the machine lets this program (as root);
// elsewhere the book's own files are (the pages of its file and journal,
// which is what the steps read), and the run says which at its start.
bool g_cold = false;
bool g_wholeCacheDropped = false;

void dropBookPages()
{
    const QString book = accountDb().path();
    for (const QString& suffix : {QString(), QStringLiteral("-journal")}) {
        const int fd = ::open(QFile::encodeName(book + suffix).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fsync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void dropSystemCache()
{
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    g_wholeCacheDropped = drop.open(QIODevice::WriteOnly) && drop.write("1") == 1;
    if (!g_wholeCacheDropped)
        dropBookPages();
}

// The work and the events it left, timed from a fresh peak.
Timed timedWork(const std::function<void()>& work)
{
    if (g_cold)
        dropSystemCache();
    takePeak();
    QElapsedTimer t;
    t.start();
    work();
    settle();
    const double ms = t.nsecsElapsed() / 1e6;
    return {ms, rssMb("VmRSS:"), takePeak()};
}

// ledger: plain SQLite's time for the footer over the ledger itself, where
// the footer reads kept figures
void queryStep(const char* name, const std::function<void()>& work, const std::function<db::Dataset*()>& dataset,
               const std::function<double()>& before = {}, const std::function<double()>& totals = {},
               const std::function<double()>& ledger = {})
{
    const Timed shown = timedWork(work);
    db::Dataset* ds = dataset();
    // a list read whole has its footer with its rows: nothing plain to
    // judge the footer's step by
    const bool whole = ds && ds->totalsKnown();
    const Timed footer = timedWork([ds] { awaitTotals(ds); });
    // the first screenful alone: the count, which the window defers, is
    // judged in the footer's step
    printStep(name, shown.ms, (before ? before() : 0) + sqliteMs(ds, false), shown.rss, shown.peak);
    printStep((QByteArray(name) + "_totals").constData(), footer.ms, whole ? 0 : totals ? totals() : sqliteCountMs(ds),
              footer.rss, footer.peak, !whole && ledger && g_ledgerFigures ? ledger() : -1);
}

void step(const char* name, const std::function<void()>& work, const std::function<double()>& sqlite)
{
    const Timed done = timedWork(work);
    printStep(name, done.ms, sqlite ? sqlite() : 0, done.rss, done.peak);
}

// Another workstation on the book while the window does long work: a
// thread with a connection of its own, as a second till has, saves and
// approves a three-line sale through the document service at once and then
// every half second (or every `every` ms) until the work ends
// ("<what>_save_elsewhere": the slowest of those saves, goal 1 s). A
// refusal is printed: the book was held past the other till's wait.
class Elsewhere {
public:
    explicit Elsewhere(QByteArray what, int every = 500)
        : m_what(std::move(what)), m_path(accountDb().path()), m_every(every)
    {
        m_thread = std::thread([this] { saveUntilStopped(); });
        // the first save is under way before the work starts
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_started; });
    }
    ~Elsewhere()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        if (m_saves == 0)
            std::printf("%s_save_elsewhere: no sale saved\n", m_what.constData());
        printStep((m_what + "_save_elsewhere").constData(), m_slowest, 0, rssMb("VmRSS:"), Peak{});
    }
    Elsewhere(const Elsewhere&) = delete;
    Elsewhere& operator=(const Elsewhere&) = delete;

private:
    void saveUntilStopped()
    {
        db::Connection own;
        own.setQuietWaits(true);
        own.open(m_path, false);
        const AccountDbScope scope(own);
        const DocKindDef& sale = dockinds::byKey(QStringLiteral("XS"));
        // three goods of one warehouse with stock for many sales
        QString warehouse, customer;
        QStringList goods;
        own.eachRowNative(QStringLiteral("select ck_sn from jxc_kcsp where kc_sl>=10 group by ck_sn "
                                         "order by count(*) desc limit 1"),
                          {}, nullptr, [&](const QVector<QVariant>& r) {
                              warehouse = r.value(0).toString();
                              return false;
                          });
        db::Params inWarehouse;
        inWarehouse.positional << warehouse;
        own.eachRowNative(QStringLiteral("select g_sn from jxc_kcsp where ck_sn=? and kc_sl>=10 "
                                         "order by kc_sl desc limit 3"),
                          inWarehouse, nullptr, [&](const QVector<QVariant>& r) {
                              goods << r.value(0).toString();
                              return true;
                          });
        own.eachRowNative(QStringLiteral("select kh_sn from jxc_khxx limit 1"), {}, nullptr,
                          [&](const QVector<QVariant>& r) {
                              customer = r.value(0).toString();
                              return false;
                          });
        bool stop = false;
        while (!stop) {
            QElapsedTimer t;
            t.start();
            const QString refusal = saveOne(sale, warehouse, customer, goods);
            const double ms = t.nsecsElapsed() / 1e6;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_slowest = std::max(m_slowest, ms);
                ++m_saves;
                if (!refusal.isEmpty())
                    std::printf("%s_save_elsewhere: refused after %.0f ms: %s\n", m_what.constData(), ms,
                                refusal.toUtf8().constData());
                m_started = true;
            }
            m_wake.notify_all();
            std::unique_lock<std::mutex> lock(m_mutex);
            stop = m_wake.wait_for(lock, std::chrono::milliseconds(m_every), [this] { return m_stop; });
        }
    }
    static QString saveOne(const DocKindDef& sale, const QString& warehouse, const QString& customer,
                           const QStringList& goods)
    {
        try {
            const QString date = QStringLiteral("2025-12-31");
            const QString number = docs::freshNumber(sale, date);
            for (const QString& g : goods) {
                docs::Line line;
                line.goods = g;
                line.qty = 1;
                line.price = line.amount = 10;
                if (const docs::Outcome o = docs::addDraftLine(sale, number, date, line); !o.ok())
                    return o.refusal;
            }
            docs::Head h;
            h.party = customer;
            h.warehouse = warehouse;
            h.handler = QStringLiteral("100001");
            h.date = date;
            const docs::Outcome saved = docs::savePending(sale, number, h);
            if (!saved.ok())
                return saved.refusal;
            const docs::Outcome approved = docs::approve(sale, docs::Doc::pending(saved.id, saved.number), {},
                                                         [](const QString&) { return true; });
            return approved.ok() ? QString() : approved.refusal;
        } catch (const db::DbError& e) {
            return e.message();
        }
    }

    QByteArray m_what;
    QString m_path;
    int m_every;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_started = false, m_stop = false;
    double m_slowest = 0;
    int m_saves = 0;
};

// The periods the report steps ask for: a month and the whole last year
// of the book (2023 to 2025, every working day).
const QDate kMonthFrom(2025, 6, 1), kMonthTo(2025, 6, 30), kYearFrom(2025, 1, 1), kYearTo(2025, 12, 31);

// Plain SQLite adding up a footer over the statement the list hands its
// footer: the count (the sum of the count field where each row stands for
// several) and the totals of the fields, bound as the list is.
double sqliteFooterOverMs(const QString& totals, const QStringList& fields, const QString& countField,
                          const db::Params& params)
{
    const PlainSqlite plain;
    QString sql = countField.isEmpty() ? QStringLiteral("select count(*)")
                                       : QStringLiteral("select coalesce(sum(%1),0)").arg(countField);
    for (const QString& f : fields)
        sql += QStringLiteral(",total(%1)").arg(f);
    QElapsedTimer t;
    t.start();
    accountDb().queryNative(sql + QStringLiteral(" from (") + accountDb().translate(totals).value(0) + ')', params);
    return t.nsecsElapsed() / 1e6;
}

// Plain SQLite adding up a panel's footer: where the page adds up a
// statement of its own (kept figures, a count without the list's order
// and names, the goods grouped at once), the count and totals over that
// statement, else the count of the list.
double sqliteFooterMs(StatPanel* p)
{
    const PlainSqlite plain;
    db::Dataset* ds = p->result();
    const StatView& v = p->desc().views.value(p->currentView());
    const QString totals = v.totalsSql ? v.totalsSql(p->filter()) : QString();
    if (!ds || totals.isEmpty())
        return sqliteCountMs(ds);
    return sqliteFooterOverMs(totals, v.totalsFields, v.totalsCount, ds->params());
}

// Plain SQLite adding up a footer over the ledger without any kept figure:
// the count and the totals of the fields over the list's own statement,
// its kept goods months switched off, bound as the list is.
double sqliteLedgerMs(db::Dataset* ds, const QStringList& fields)
{
    const PlainSqlite plain;
    if (!ds || ds->sql().isEmpty())
        return -1;
    QString inner = accountDb().translate(ds->sql()).value(0);
    inner.replace(QLatin1String("(1=1 and :"), QLatin1String("(0=1 and :"));
    // a footer's field the list's rows lack (a goods figure its own
    // statement joins in) is left out: plain SQLite pays nothing for it
    QStringList columns;
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(accountDb().handle(), inner.toUtf8().constData(), -1, &probe, nullptr) == SQLITE_OK)
        for (int i = 0; i < sqlite3_column_count(probe); ++i)
            columns << QString::fromUtf8(sqlite3_column_name(probe, i)).toLower();
    sqlite3_finalize(probe);
    QString sql = QStringLiteral("select count(*)");
    for (const QString& f : fields)
        if (columns.contains(f.toLower()))
            sql += QStringLiteral(",total(%1)").arg(f);
    QElapsedTimer t;
    t.start();
    accountDb().queryNative(sql + QStringLiteral(" from (") + inner + ')', ds->params());
    return t.nsecsElapsed() / 1e6;
}

// The same for a panel whose footer adds up a statement of its own.
double panelLedgerMs(StatPanel* p)
{
    const PlainSqlite plain;
    const StatView& v = p->desc().views.value(p->currentView());
    if (!v.totalsSql || v.totalsSql(p->filter()).isEmpty())
        return -1;
    return sqliteLedgerMs(p->result(), v.totalsFields);
}

// The list searched again and Ctrl+End pressed at once ("<name>_end":
// the count not known yet, the window answers at once, showing the last
// rows read from the list's other end where its order turns round), then
// the wait for its last rows on screen ("<name>_end_rows": read ahead of
// the count, or once it came), and for the count that puts them in their
// places ("<name>_end_counted"); then Ctrl+End from the middle after another
// workstation's commit ("<name>_end_after_commit").
void endSteps(const QByteArray& name, const std::function<void()>& search, DataGrid* grid)
{
    QTableView* view = grid->view();
    step((name + "_end").constData(), [&] {
        search();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        view->viewport()->repaint();
    }, nullptr);
    const auto until = [&](bool lastRowsDo) {
        db::Dataset* ds = grid->dataset();
        // the last rows may come before the count, read on a reader
        QElapsedTimer waited;
        waited.start();
        while (ds->canFetchMore() && !(lastRowsDo && ds->lastRowsAhead()) && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        view->viewport()->repaint();
    };
    step((name + "_end_rows").constData(), [&] { until(true); }, nullptr);
    step((name + "_end_counted").constData(), [&] { until(false); }, nullptr);
    // the clerk in the middle of the list, another workstation commits,
    // and Ctrl+End: to the end of the book as it is now
    // (its rows there in first: a pass over the list on a reader would
    // hold the commit back)
    db::Dataset* ds = grid->dataset();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    for (QSignalSpy fetched(ds, &db::Dataset::rowsFetched);; fetched.clear()) {
        view->viewport()->repaint();
        if (ds->isHeld(ds->rawRow(view->rowAt(0))) || (fetched.isEmpty() && !fetched.wait(30000)))
            break;
    }
    view->setCurrentIndex(view->indexAt(QPoint(1, 1)));
    db::Connection other;
    other.open(accountDb().path(), false);
    other.execNative(QStringLiteral("update jxc_ckxx set ck_note=ck_note where rowid=(select min(rowid) from jxc_ckxx)"));
    step((name + "_end_after_commit").constData(), [&] {
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        view->viewport()->repaint();
    }, nullptr);
    until(false);
}

void endSteps(const QByteArray& name, StatPanel* p)
{
    endSteps(name, [p] { p->search(); }, p->grid());
}

// The list templates, which a book folder made for the benchmark lacks,
// from the source tree.
void ensureListTemplates()
{
    const QString to = ProgramFolder::file(QStringLiteral("report"));
    QDir().mkpath(to);
    const QDir from(QStringLiteral(JXC_REPORT_SOURCE));
    for (const QString& t : from.entryList({QStringLiteral("*.fr3")}, QDir::Files))
        if (!QFile::exists(to + QLatin1Char('/') + t))
            QFile::copy(from.filePath(t), to + QLatin1Char('/') + t);
}

// f run on the preview once it shows (the box that counts its pages turns
// the events before it does), looked for at each of the timer's beats.
void onPreviewShown(QTimer& timer, const std::function<void(report::PreviewWindow*)>& f)
{
    QObject::connect(&timer, &QTimer::timeout, [&timer, f] {
        auto* d = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer.stop();
        f(d);
    });
}

// The list printed ("<name>_preview"): until the preview shows its first
// page, closed at once.
void previewStep(const QByteArray& name, StatPanel* p)
{
    ensureListTemplates();
    // a list prints its money only for whom may see cost and price, as the
    // administrator may
    const bool price = std::exchange(showPriceRight, true);
    step((name + "_preview").constData(), [&] {
        QTimer shown;
        onPreviewShown(shown, [](report::PreviewWindow* d) {
            d->repaint();
            d->close();
        });
        shown.start(0);
        p->printList();
    }, nullptr);
    showPriceRight = price;
}

// The list printed, and its preview on its first page, the window taking
// keys as the clerk's does, given to the steps; closed then.
void onPreview(StatPanel* p, const std::function<void(report::PreviewWindow*)>& steps)
{
    ensureListTemplates();
    const bool price = std::exchange(showPriceRight, true);
    QTimer shown;
    onPreviewShown(shown, [&](report::PreviewWindow* d) {
        d->activateWindow();
        // offscreen a window may never be active: the steps run either way
        (void)QTest::qWaitForWindowActive(d, 1000);
        d->repaint();
        steps(d);
        d->close();
    });
    shown.start(5);
    p->printList();
    showPriceRight = price;
}

// The preview of a long list: from End pressed on its first page to its
// last page on screen, the longest the window's thread was held meanwhile
// ("<name>_preview_last"; the page's rows are read elsewhere under the
// box) and the whole wait ("<name>_preview_last_rows").
void previewLastStep(const QByteArray& name, StatPanel* p)
{
    onPreview(p, [&](report::PreviewWindow* d) {
        LongestHold hold(5);
        double longest = 0;
        const Timed shown = timedWork([&] {
            const int last = d->pageCount() - 1;
            hold.start();
            QTest::keyClick(d, Qt::Key_End);
            if (d->currentPage() != last && !d->shownPages().contains(last)) {
                std::printf("%s: End did not move the preview, 末页 clicked\n", name.constData());
                d->btnLast->click();
            }
            QElapsedTimer waited;
            waited.start();
            while (!d->shownPages().contains(last) && waited.elapsed() < 600000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            d->scrollArea()->viewport()->repaint();
            longest = hold.stop();
        });
        printStep((name + "_preview_last").constData(), longest, 0, shown.rss, shown.peak);
        printStep((name + "_preview_last_rows").constData(), shown.ms, 0, shown.rss, shown.peak);
    });
}

// The first drag of a long preview's scroll bar to its middle
// ("<name>_preview_drag"): the longest the window's thread was held, from
// the drag until the pages there are drawn (the box turns the events once
// it shows).
void previewDragStep(const QByteArray& name, StatPanel* p)
{
    onPreview(p, [&](report::PreviewWindow* d) {
        const Elsewhere other(name + "_preview_drag");
        LongestHold hold(5);
        double longest = 0;
        const Timed drag = timedWork([&] {
            QScrollBar* bar = d->scrollArea()->verticalScrollBar();
            hold.start();
            bar->setSliderDown(true);
            bar->setSliderPosition(bar->maximum() / 2);
            bar->setSliderDown(false);
            d->scrollArea()->viewport()->repaint();
            const auto drawn = [d] {
                const QList<int> pages = d->shownPages();
                return std::all_of(pages.begin(), pages.end(), [d](int page) { return d->drawn(page); });
            };
            QElapsedTimer waited;
            waited.start();
            while (!drawn() && waited.elapsed() < 600000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            longest = hold.stop();
        });
        printStep((name + "_preview_drag").constData(), longest, 0, drag.rss, drag.peak);
    });
}

// The preview of a long list opened ("<name>_preview_open"): the longest
// the window's thread was held from 打印 until the preview shows its first
// page drawn (a box turns the events once it shows), the list searched
// just before, its count not in yet, as a clerk prints at once.
void previewOpenStep(const QByteArray& name, StatPanel* p, const std::function<void()>& search)
{
    ensureListTemplates();
    const bool price = std::exchange(showPriceRight, true);
    search();
    while (p->result()->firstPageAhead())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    LongestHold hold(5);
    double longest = 0;
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, [&] {
        auto* d = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        const QList<int> pages = d->shownPages();
        if (!pages.isEmpty() && std::all_of(pages.begin(), pages.end(), [d](int page) { return d->drawn(page); }))
            d->close();
    });
    const Timed open = timedWork([&] {
        shown.start(5);
        hold.start();
        p->printList();
        longest = hold.stop();
        shown.stop();
    });
    printStep((name + "_preview_open").constData(), longest, 0, open.rss, open.peak);
    showPriceRight = price;
    // counted before the steps after it, as they find the list
    awaitTotals(p->result());
}

// The dialogs a step would wait on answered at once: an export's file is
// the benchmark's own, a notice is printed (the news that the file was
// written, or why not), a question answered yes. Windows shown modally
// (a preview, a progress box) run as in the program.
QString g_exportTo;
QStringList g_notices;
class BenchUi : public QtUi {
public:
    void notice(const QString& text, const QString&, bool) override
    {
        g_notices << text;
        std::printf("NOTICE %s\n", QString(text).replace(QLatin1String("\r\n"), QLatin1String(" ")).toUtf8().constData());
    }
    bool ask(const QString&, const QString&) override { return true; }
    Answer askYesNoCancel(const QString&, const QString&) override { return Yes; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return g_exportTo; }
};

// A long list exported ("<name>_export"): from 导出 to the file written
// and the news of it, the file asked for named at once. Its figure is the
// clerk's wait, which the export shows progress for: no goal. Of it,
// "<name>_export_read" is the part in which another workstation's commit
// has the rows read again (up to the box's label of the file: before the
// rows were in the workbook, they were read and put there at once) and
// "<name>_export_file" the rest; the reads begun again are printed.
// Another workstation saves every `every` ms meanwhile.
void exportStep(const QByteArray& name, StatPanel* p, int every = 500)
{
    g_exportTo = ProgramFolder::file(QStringLiteral("bench_export.xlsx"));
    QFile::remove(g_exportTo);
    g_notices.clear();
    QElapsedTimer started, fileFrom;
    int reads = 1;
    QString lastLabel;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!box || box->labelText() == lastLabel)
            return;
        lastLabel = box->labelText();
        if (lastLabel.contains(QStringLiteral("重新读取")))
            ++reads;
        if (!fileFrom.isValid()
            && (lastLabel.startsWith(QStringLiteral("正在写入文件")) || lastLabel.startsWith(QStringLiteral("正在保存文件"))))
            fileFrom.start();
    });
    {
        const Elsewhere other(name + "_export", every);
        step((name + "_export").constData(), [&] {
            started.start();
            watch.start(10);
            p->exportList();
            QElapsedTimer waited;
            waited.start();
            while (g_notices.isEmpty() && waited.elapsed() < 600000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            watch.stop();
        }, nullptr);
    }
    const double whole = started.nsecsElapsed() / 1e6, file = fileFrom.isValid() ? fileFrom.nsecsElapsed() / 1e6 : 0;
    printStep((name + "_export_read").constData(), whole - file, 0, rssMb("VmRSS:"), Peak{});
    printStep((name + "_export_file").constData(), file, 0, rssMb("VmRSS:"), Peak{});
    std::printf("%s_export: %d reads\n", name.constData(), reads);
    if (!QFile::exists(g_exportTo))
        std::printf("%s_export: no file written\n", name.constData());
    QFile::remove(g_exportTo);
    // again, 取消 once the file is put together ("<name>_export_cancel_last"):
    // from the click to the box gone, where no file may be left
    QTimer clerk;
    QElapsedTimer clicked;
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (box && !clicked.isValid() && box->labelText().startsWith(QStringLiteral("正在保存文件"))) {
            clicked.start();
            box->findChild<QPushButton*>()->click();
        }
    });
    clerk.start(20);
    g_notices.clear();
    const Timed cancelled = timedWork([&] { p->exportList(); });
    clerk.stop();
    if (!clicked.isValid())
        std::printf("%s_export_cancel_last: the box never came to saving the file\n", name.constData());
    printStep((name + "_export_cancel_last").constData(), clicked.isValid() ? clicked.nsecsElapsed() / 1e6 : cancelled.ms,
              0, cancelled.rss, cancelled.peak);
    if (QFile::exists(g_exportTo) || !g_notices.isEmpty())
        std::printf("%s_export_cancel_last: a file or a notice is left\n", name.constData());
    QFile::remove(g_exportTo);
}

// The book opened afresh, as by a workstation's first search of the day:
// its connection and kept readers closed and opened again, so SQLite's
// caches are empty, and the book's pages dropped from the system's cache.
void openBookAfresh()
{
    connectAccountDb(QStringLiteral("jxc.mdb"));
    dropBookPages();
}

// The first search of a freshly opened book ("<name>_first_search"): what
// it holds the window's thread, its first page read elsewhere, and then
// its first rows on screen from the search on ("<name>_first_search_rows"),
// each next to plain SQLite's first page of the same statement on the book
// opened afresh again.
void firstSearchStep(const QByteArray& name, const std::function<void()>& search,
                     const std::function<db::Dataset*()>& dataset)
{
    openBookAfresh();
    const Timed shown = timedWork(search);
    const Timed rows = timedWork([&] {
        db::Dataset* ds = dataset();
        while (ds && ds->firstPageAhead())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    });
    openBookAfresh();
    const double sqlite = sqliteMs(dataset(), false);
    printStep((name + "_first_search").constData(), shown.ms, sqlite, shown.rss, shown.peak);
    printStep((name + "_first_search_rows").constData(), shown.ms + rows.ms, sqlite, rows.rss, rows.peak);
}

// A statistics window on the list frame ("<class without TF_>_..."):
// opened, a month and then the year searched (each with its footer's
// totals as a step of its own), closed.
void statWindowSteps(const char* cls)
{
    auto* w = static_cast<TF_StatWindow*>(Forms::byClassName(QString::fromLatin1(cls)));
    const QByteArray name = QByteArray(cls).mid(3).toLower();
    // opened on this month, which the book does not reach: no plain figure
    // to judge the opening by; on its first view, as a run before left it
    // on another
    w->panel->selectView(0);
    step((name + "_open").constData(), [&] {
        w->FormActivate();
        w->show();
    }, nullptr);
    for (const auto& [period, from, to] : {std::tuple{"_month", kMonthFrom, kMonthTo}, std::tuple{"_year", kYearFrom, kYearTo}}) {
        // the margins' year searched first on a book opened afresh, then
        // again as every run searches it
        if (qstrcmp(cls, "TF_Xsmltj") == 0 && from == kYearFrom)
            firstSearchStep(name + period, [&] {
                w->panel->tdate1->setDate(from);
                w->panel->tdate2->setDate(to);
                w->panel->search();
            }, [&] { return w->panel->result(); });
        queryStep((name + period).constData(), [&] {
            w->panel->tdate1->setDate(from);
            w->panel->tdate2->setDate(to);
            w->panel->search();
        }, [&] { return w->panel->result(); }, {}, [&] { return sqliteFooterMs(w->panel); },
                  [&] { return panelLedgerMs(w->panel); });
        // the month's list printed
        if (from == kMonthFrom && w->panel->desc().printButton)
            previewStep(name + period, w->panel);
    }
    if (!qEnvironmentVariableIsEmpty("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bench_%1.png").arg(QString::fromLatin1(name)));
    step((name + "_close").constData(), [&] { w->close(); }, nullptr);
}

// A statistics window opened on its first view and searched over all
// time ("<class without TF_>_all_time", with its footer); left open.
TF_StatWindow* allTimeStep(const char* cls)
{
    auto* w = static_cast<TF_StatWindow*>(Forms::byClassName(QString::fromLatin1(cls)));
    w->panel->selectView(0);
    w->FormActivate();
    w->show();
    queryStep((QByteArray(cls).mid(3).toLower() + "_all_time").constData(),
              [&] { w->panel->setPeriod(QStringLiteral("所有时间(&A)")); }, [&] { return w->panel->result(); }, {},
              [&] { return sqliteFooterMs(w->panel); }, [&] { return panelLedgerMs(w->panel); });
    return w;
}

// The stock queries and the statistics windows on the list frame: each
// answers its first screenful and its footer totals for a month and a year,
// the stock query for today and the historical stock for a day.
void reportWindowSteps()
{
    registerReportsForms();
    for (const char* cls : {"TF_Rktj", "TF_Cktj", "TF_Rkthtj", "TF_Cktktj", "TF_Shdzd", "TF_Fhdzd", "TF_Djcx"})
        statWindowSteps(cls);
    // the receipts over all time, exported
    TF_StatWindow* r = allTimeStep("TF_Rktj");
    exportStep("rktj_all_time", r->panel);
    r->close();
    // the document query over all time, and at once its last documents
    auto* d = static_cast<TF_StatWindow*>(Forms::byClassName(QStringLiteral("TF_Djcx")));
    d->FormActivate();
    d->show();
    queryStep("djcx_all_time", [&] { d->panel->setPeriod(QStringLiteral("所有时间(&A)")); },
              [&] { return d->panel->result(); }, {}, [&] { return sqliteFooterMs(d->panel); },
                  [&] { return panelLedgerMs(d->panel); });
    endSteps("djcx_all_time", d->panel);
    d->close();
    auto* k = static_cast<TF_Kccx*>(Forms::byClassName(QStringLiteral("TF_Kccx")));
    step("stock_query_open", [&] {
        k->FormActivate();
        k->show();
    }, [&] { return sqliteMs(k->current->result(), false); });
    // one goods' movement detail as the stock query's 查看该商品变动情况
    // opens it (the goods of the first row), then over all time
    registerLedgerReportForms();
    auto* m = static_cast<TF_Jxcmx*>(Forms::byClassName(QStringLiteral("TF_Jxcmx")));
    queryStep("stock_goods_movement_open", [&] {
        detailGoodsSn = k->current->result()->fieldByName(QStringLiteral("g_sn")).asString();
        m->FormActivate();
        m->show();
    }, [&] { return m->panel->result(); }, {}, [&] { return sqliteFooterMs(m->panel); },
              [&] { return panelLedgerMs(m->panel); });
    queryStep("stock_goods_movement_all_time", [&] { m->panel->setPeriod(QStringLiteral("所有时间(&A)")); },
              [&] { return m->panel->result(); }, {}, [&] { return sqliteFooterMs(m->panel); },
              [&] { return panelLedgerMs(m->panel); });
    // the goods' code stays in its key box: the later movement detail
    // steps list every goods
    m->panel->tKey->clear();
    m->close();
    step("stock_query_one_warehouse", [&] { k->current->comCk->setCurrentIndex(1); },
         [&] { return sqliteMs(k->current->result(), false); });
    step("stock_history_today", [&] { k->cxPage->setCurrentIndex(1); },
         [&] { return sqliteMs(k->history->result(), false); });
    step("stock_history_day", [&] {
        k->history->tdate1->setDate(kMonthTo);
        k->history->search();
    }, [&] { return sqliteMs(k->history->result(), false); });
    if (!qEnvironmentVariableIsEmpty("JXC_SHOTS"))
        k->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bench_kccx_history.png"));
    auto* hd = static_cast<TF_kccx_Hd*>(Forms::byClassName(QStringLiteral("TF_kccx_Hd")));
    // the footers of the pages searched above come first, as the clerk sees
    // them before he opens the check: read meanwhile, they were timed as
    // the check's
    for (db::Dataset* ds : {k->current->result(), k->history->result()})
        awaitTotals(ds);
    // the check opened until its list shows: the longest the window's
    // thread was held ("stock_check"; the pairs are compared elsewhere
    // under the box) and the whole wait ("stock_check_rows"), next to
    // SQLite comparing every pair in one statement with its kept last
    // balance
    {
        LongestHold hold(5);
        double longest = 0;
        const Timed opened = timedWork([&] {
            hold.start();
            hd->FormActivate();
            hd->show();
            while (hd->panel->result()->firstPageAhead())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            longest = hold.stop();
        });
        const PlainSqlite plain;
        QElapsedTimer t;
        t.start();
        accountDb().queryNative(QStringLiteral(
            "select count(*) from (select g_sn,ck_sn,sum(kc_sl) as kc_sl from jxc_kcsp group by g_sn,ck_sn) k,"
            "jxc_stockbalance s where s.g_sn=k.g_sn and s.ck_sn=k.ck_sn and abs(k.kc_sl-s.sb_kc)>0.0000001"));
        const double sqlite = t.nsecsElapsed() / 1e6;
        printStep("stock_check", longest, sqlite, opened.rss, opened.peak);
        printStep("stock_check_rows", opened.ms, sqlite, opened.rss, opened.peak);
    }
    hd->close();
    step("stock_query_close", [&] { k->close(); }, nullptr);

    // the stock alarm the login shows: the goods under their least stock,
    // counted on the window's thread, next to plain SQLite's list and count
    registerAdminForms();
    auto* alarm = static_cast<TF_Kcbj*>(Forms::byClassName(QStringLiteral("TF_Kcbj")));
    firstSearchStep("stock_alarm_login", [&] {
        alarm->FormActivate();
        alarm->show();
    }, [] { return &F_DataModule->Q_Kcbj; });
    alarm->FormClose();
    step("stock_alarm_login", [&] {
        alarm->FormActivate();
        alarm->show();
    }, [] { return sqliteMs(&F_DataModule->Q_Kcbj, true); });
    step("stock_alarm_close", [&] { alarm->FormClose(); }, nullptr);
}


// The movement detail over all time exported while another workstation
// saves and approves a sale every few seconds, as a busy shop does
// (JXC_EXPORT_SAVE_MS, 10000).
void exportSteps()
{
    registerLedgerReportForms();
    TF_StatWindow* detail = allTimeStep("TF_Jxcmx");
    exportStep("jxcmx_all_time", detail->panel, qEnvironmentVariableIntValue("JXC_EXPORT_SAVE_MS") > 0
                                                    ? qEnvironmentVariableIntValue("JXC_EXPORT_SAVE_MS")
                                                    : 10000);
    detail->close();
}

// The ledger's analysis windows on the list frame for a month and a year:
// the movement detail, the margins of sales and the cost of issues.
void ledgerWindowSteps()
{
    registerLedgerReportForms();
    for (const char* cls : {"TF_Jxcmx", "TF_Xsmltj", "TF_Fhcb"})
        statWindowSteps(cls);
    // the movement detail over all time, printed, and its last page
    TF_StatWindow* detail = allTimeStep("TF_Jxcmx");
    previewOpenStep("jxcmx_all_time", detail->panel,
                    [&] { detail->panel->setPeriod(QStringLiteral("所有时间(&A)")); });
    previewDragStep("jxcmx_all_time", detail->panel);
    previewLastStep("jxcmx_all_time", detail->panel);
    detail->close();
    // the summaries per goods and customer of the margins and the shipped
    // cost ("<class>_summary_month", "..._year", "..._all_time"), the year
    // and all time searched again and at once their last rows (Ctrl+End),
    // the window opened again on its summary ("..._reopen"), and over all
    // time the scroll bar dragged to the middle and the rows there
    for (const char* cls : {"TF_Xsmltj", "TF_Fhcb"}) {
        auto* w = static_cast<TF_StatWindow*>(Forms::byClassName(QString::fromLatin1(cls)));
        const QByteArray name = QByteArray(cls).mid(3).toLower() + "_summary";
        w->FormActivate();
        w->show();
        // the documents over all time
        queryStep((QByteArray(cls).mid(3).toLower() + "_all_time").constData(),
                  [&] { w->panel->setPeriod(QStringLiteral("所有时间(&A)")); }, [&] { return w->panel->result(); }, {},
                  [&] { return sqliteFooterMs(w->panel); }, [&] { return panelLedgerMs(w->panel); });
        w->panel->selectView(1);
        for (const auto& [period, from, to] :
             {std::tuple{"_month", kMonthFrom, kMonthTo}, std::tuple{"_year", kYearFrom, kYearTo}}) {
            queryStep((name + period).constData(), [&] {
                w->panel->tdate1->setDate(from);
                w->panel->tdate2->setDate(to);
                w->panel->search();
            }, [&] { return w->panel->result(); }, {}, [&] { return sqliteFooterMs(w->panel); },
                  [&] { return panelLedgerMs(w->panel); });
            if (from == kMonthFrom)
                previewStep(name + period, w->panel);
            else
                endSteps(name + period, w->panel);
        }
        // the year's summary with its footer
        if (!qEnvironmentVariableIsEmpty("JXC_SHOTS"))
            w->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bench_%1.png").arg(QString::fromLatin1(name)));
        // the window closed on its summary and opened again: on this
        // month, which has no sales, as a short period's first screenful
        w->close();
        step((name + "_reopen").constData(), [&] {
            w->FormActivate();
            w->show();
        }, nullptr);
        queryStep((name + "_all_time").constData(), [&] { w->panel->setPeriod(QStringLiteral("所有时间(&A)")); },
                  [&] { return w->panel->result(); }, {}, [&] { return sqliteFooterMs(w->panel); },
                  [&] { return panelLedgerMs(w->panel); });
        QTableView* view = w->panel->grid()->view();
        const auto shown = [view] { view->viewport()->repaint(); };
        endSteps(name, w->panel);
        {
            const Elsewhere other(name + "_middle");
            step((name + "_middle").constData(), [&] {
                view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
                shown();
            }, nullptr);
            step((name + "_middle_rows").constData(), [&] {
                db::Dataset* ds = w->panel->result();
                QSignalSpy fetched(ds, &db::Dataset::rowsFetched);
                while (!ds->isHeld(ds->rawRow(view->rowAt(0))) && (!fetched.isEmpty() || fetched.wait(30000))) {
                    fetched.clear();
                    shown();
                }
            }, nullptr);
        }
        w->close();
    }
}

// The salesman detail's documents page for a month and a year, for
// everyone and for one salesman (the first listed), its goods summary and
// ledger lines, and the performance page for the same periods.
void salesmanDocumentsSteps()
{
    registerLedgerReportForms();
    auto* w = static_cast<TF_Ywyxstj*>(Forms::byClassName(QStringLiteral("TF_Ywyxstj")));
    StatPanel* p = w->detail;
    step("salesman_documents_open", [&] {
        w->FormActivate();
        w->show();
    }, nullptr);
    queryStep("salesman_documents_year", [&] {
        p->tdate1->setDate(kYearFrom);
        p->tdate2->setDate(kYearTo);
        p->search();
    }, [&] { return p->result(); }, {}, [&] { return sqliteFooterMs(p); },
                  [&] { return panelLedgerMs(p); });
    queryStep("salesman_documents_month", [&] {
        p->tdate1->setDate(kMonthFrom);
        p->tdate2->setDate(kMonthTo);
        p->search();
    }, [&] { return p->result(); }, {}, [&] { return sqliteFooterMs(p); },
                  [&] { return panelLedgerMs(p); });
    queryStep("salesman_documents_one", [&] {
        p->comUser->setCurrentIndex(p->comUser->findText(QStringLiteral("所有员工")) == 0 ? 1 : 0);
        p->search();
    }, [&] { return p->result(); }, {}, [&] { return sqliteFooterMs(p); },
                  [&] { return panelLedgerMs(p); });
    // the month's goods summary and ledger lines, for everyone
    queryStep("salesman_goods_month", [&] {
        p->comUser->setCurrentIndex(p->comUser->findText(QStringLiteral("所有员工")));
        p->selectView(1);
        p->search();
    }, [&] { return p->result(); }, {}, [&] { return sqliteFooterMs(p); },
                  [&] { return panelLedgerMs(p); });
    queryStep("salesman_lines_month", [&] {
        p->selectView(2);
        p->search();
    }, [&] { return p->result(); }, {}, [&] { return sqliteFooterMs(p); },
                  [&] { return panelLedgerMs(p); });
    // each page over all time, and at once its last rows; the goods page
    // first on a book opened afresh
    for (const auto& [name, view] : {std::pair{"salesman_documents_all_time", 0}, std::pair{"salesman_goods_all_time", 1},
                                     std::pair{"salesman_lines_all_time", 2}}) {
        if (view == 1)
            firstSearchStep(name, [&] {
                p->selectView(view);
                p->setPeriod(QStringLiteral("所有时间(&A)"));
            }, [&] { return p->result(); });
        queryStep(name, [&] {
            p->selectView(view);
            p->setPeriod(QStringLiteral("所有时间(&A)"));
        }, [&] { return p->result(); }, {}, [&] { return sqliteFooterMs(p); },
                  [&] { return panelLedgerMs(p); });
        endSteps(name, p);
    }
    p->selectView(0);
    if (!qEnvironmentVariableIsEmpty("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bench_ywyxstj.png"));
    // the performance page, first shown, then for the same month
    queryStep("salesman_performance_show", [&] { w->cxPage->setCurrentIndex(1); }, [&] { return w->panel->result(); });
    for (const auto& [name, from, to] : {std::tuple{"salesman_performance_month", kMonthFrom, kMonthTo},
                                         std::tuple{"salesman_performance_year", kYearFrom, kYearTo},
                                         std::tuple{"salesman_performance_all_time", QDate(), QDate()}})
        queryStep(name, [&] {
            if (!from.isValid()) {
                w->panel->setPeriod(QStringLiteral("所有时间(&A)"));
                return;
            }
            w->panel->tdate1->setDate(from);
            w->panel->tdate2->setDate(to);
            w->panel->search();
        }, [&] { return w->panel->result(); });
    step("salesman_documents_close", [&] { w->close(); }, nullptr);
}

// The movement summary's figures of a ledger row a: what it brings in and
// takes out, and the id of a pair w's last row on or before (or before) a
// day.
const char* const kMovedIn = "case when a.gl_flag in ('cj','lt','sc','jg','ws','by') or (a.gl_flag in ('db','cf','kb') "
                             "and a.gl_sl>0) then abs(a.gl_sl) when a.gl_flag='xt' or (a.gl_flag='xs' and a.gl_sl<0) "
                             "then abs(a.gl_sl) when a.gl_flag in ('pd','qc') then coalesce(a.gl_sl,0) else 0 end";
const char* const kMovedOut = "case when a.gl_flag in ('ct','ly','st','pl','wp','bs','wt','dh','bf') or (a.gl_flag in "
                              "('db','cf','kb') and a.gl_sl<0) or (a.gl_flag='xs' and a.gl_sl>0) then abs(a.gl_sl) "
                              "else 0 end";
QString lastRowOfPair(const char* cmp)
{
    return QStringLiteral("(select x.id from jxc_goodslist x where x.g_sn=w.g_sn and x.ck_sn=w.ck_sn and "
                          "x.gl_kdrq%1 order by x.gl_kdrq desc,x.id desc limit 1)")
        .arg(QLatin1String(cmp));
}

// A statement over the movement summary's period run on plain SQLite in a
// transaction of its own, bound with the period's days and the operator.
double sqliteMovementMs(const QString& sql, const QDate& from, const QDate& to, const char* before = nullptr)
{
    const PlainSqlite plain;
    const QByteArray d1 = from.toString(Qt::ISODate).toLatin1();
    const QByteArray d2 = to.toString(Qt::ISODate).toLatin1() + " 23:59:59";
    sqlite3* h = accountDb().handle();
    QElapsedTimer t;
    t.start();
    sqlite3_exec(h, "begin immediate", nullptr, nullptr, nullptr);
    if (before)
        sqlite3_exec(h, before, nullptr, nullptr, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &q, nullptr);
    sqlite3_bind_text(q, sqlite3_bind_parameter_index(q, ":d1"), d1.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, sqlite3_bind_parameter_index(q, ":d2"), d2.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, sqlite3_bind_parameter_index(q, ":op"), "admin", -1, SQLITE_STATIC);
    while (sqlite3_step(q) == SQLITE_ROW) {
    }
    sqlite3_finalize(q);
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    return t.nsecsElapsed() / 1e6;
}

// Plain SQLite filling the movement summary's work rows for a period in
// one statement: each goods' receipts and issues of the period and the
// balances of its warehouses, the last row before the period and the last
// up to its end found down the goods/warehouse index.
double sqliteMovementSummaryMs(const QDate& from, const QDate& to)
{
    const PlainSqlite plain;
    const QString sql =
        QStringLiteral("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,hz_glkc,"
                       "hz_glkczje,a_name) with m(g_sn,rksl,rkzje,cksl,ckzje) as (select a.g_sn,total(%1),"
                       "total(case when (%1)<>0 then abs(a.gl_zje) else 0 end),total(%2),"
                       "total(case when (%2)<>0 then abs(a.gl_zje) else 0 end) from jxc_goodslist a where "
                       "a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 group by a.g_sn),w(g_sn,ck_sn) as (select g_sn,ck_sn "
                       "from jxc_goodslist where g_sn in (select g_sn from m where g_sn<>'00000000') and ck_sn "
                       "is not null group by g_sn,ck_sn),b(g_sn,kc,kczje,glkc,glkczje) as (select w.g_sn,"
                       "coalesce(o.gl_kc,0),coalesce(o.gl_kczje,0),l.gl_kc,l.gl_kczje from w join jxc_goodslist "
                       "l on l.id=%3 left join jxc_goodslist o on o.id=case when l.gl_kdrq<:d1 then l.id else "
                       "%4 end) select g_sn,total(kc),total(kczje),total(rksl),total(rkzje),total(cksl),"
                       "total(ckzje),total(glkc),total(glkczje),:op from (select g_sn,0 as kc,0 as kczje,rksl,"
                       "rkzje,cksl,ckzje,0 as glkc,0 as glkczje from m union all select g_sn,kc,kczje,0,0,0,0,"
                       "glkc,glkczje from b) group by g_sn")
            .arg(QLatin1String(kMovedIn), QLatin1String(kMovedOut), lastRowOfPair("<=:d2"), lastRowOfPair("<:d1"));
    return sqliteMovementMs(sql, from, to, "delete from jxc_jxchz where a_name='admin'");
}

// Plain SQLite adding up the movement summary's footer over the ledger
// without any kept figure: the period's receipts and issues, and the
// balances of every pair before the period and up to its end, each found
// down the goods/warehouse index.
double sqliteMovementLedgerMs(const QDate& from, const QDate& to)
{
    const PlainSqlite plain;
    const QString sql =
        QStringLiteral("with w(g_sn,ck_sn) as (select g_sn,ck_sn from jxc_goodslist where ck_sn is not null group by "
                       "g_sn,ck_sn),b(kc,kczje,glkc,glkczje) as (select coalesce(o.gl_kc,0),coalesce(o.gl_kczje,0),"
                       "l.gl_kc,l.gl_kczje from w join jxc_goodslist l on l.id=%3 left join jxc_goodslist o on "
                       "o.id=case when l.gl_kdrq<:d1 then l.id else %4 end) select (select total(%1)+total(case "
                       "when (%1)<>0 then abs(a.gl_zje) else 0 end)+total(%2)+total(case when (%2)<>0 then "
                       "abs(a.gl_zje) else 0 end) from jxc_goodslist a where a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2),"
                       "total(kc),total(kczje),total(glkc),total(glkczje) from b")
            .arg(QLatin1String(kMovedIn), QLatin1String(kMovedOut), lastRowOfPair("<=:d2"), lastRowOfPair("<:d1"));
    return sqliteMovementMs(sql, from, to);
}

// Plain SQLite adding up the movement summary's footer for whole months
// from the same kept figures: the warehouses' receipts, issues and
// balances before the period and up to its end, the goods that stood still
// and their stock, and the ledger's goods the list leaves out.
double sqliteMovementTotalsMs(const QDate& from, const QDate& to)
{
    const PlainSqlite plain;
    const QString sql = QStringLiteral(
        "select (select total(wm_rksl)+total(wm_rkje)+total(wm_cksl)+total(wm_ckje) from jxc_warehousemonth where "
        "wm_month>=:m1 and wm_month<=:m2),(select total(wm_kc)+total(wm_kczje) from jxc_warehousemonth where "
        "wm_month<:m1),(select total(wm_kc)+total(wm_kczje) from jxc_warehousemonth where wm_month<=:m2),(select "
        "total(case when gs_month<:m1 then gs_kc end)+total(case when gs_month<:m1 then gs_kczje end)+"
        "total(gs_goods)-total(case when gs_month<:m1 then gs_goods end) from jxc_goodsspansum where gs_month<=:m2 "
        "and gs_next>:m2),(select count(*) from jxc_docfigures_goods o where not exists (select 1 from jxc_goods d,"
        "jxc_goodsclass c where d.g_sn=o.g_sn and c.gc_sn=d.gc_sn))");
    QElapsedTimer t;
    t.start();
    accountDb().queryNative(sql, db::Params::of({{"m1", from.toString(QStringLiteral("yyyy-MM"))},
                                                 {"m2", to.toString(QStringLiteral("yyyy-MM"))}}));
    return t.nsecsElapsed() / 1e6;
}

// The movement summary window for a month and for the year (the
// operator's work rows refilled and the list's first screenful, then its
// totals) next to SQLite filling the rows in one statement, and adding up
// the footer from the month figures.
void movementSummarySteps()
{
    registerLedgerReportForms();
    auto* w = static_cast<TF_StatWindow*>(Forms::byClassName(QStringLiteral("TF_Jxchz")));
    step("movement_summary_open", [&] {
        w->FormActivate();
        w->show();
    }, nullptr);
    for (const auto& [name, from, to] : {std::tuple{"movement_summary_month", kMonthFrom, kMonthTo},
                                         std::tuple{"movement_summary_year", kYearFrom, kYearTo}}) {
        queryStep(name, [&] {
            w->panel->tdate1->setDate(from);
            w->panel->tdate2->setDate(to);
            w->panel->search();
        }, [&] { return w->panel->result(); }, [&] { return sqliteMovementSummaryMs(from, to); },
                  [&] { return sqliteMovementTotalsMs(from, to); }, [&] { return sqliteMovementLedgerMs(from, to); });
        if (from == kMonthFrom)
            previewStep(name, w->panel);
        endSteps(name, w->panel);
    }
    queryStep("movement_summary_all_time", [&] { w->panel->setPeriod(QStringLiteral("所有时间(&A)")); },
              [&] { return w->panel->result(); });
    previewLastStep("movement_summary_all_time", w->panel);
    endSteps("movement_summary_all_time", w->panel);
    // one warehouse, as a shop with several looks at one of them
    w->panel->comCk->setCurrentIndex(1);
    for (const auto& [name, from, to] : {std::tuple{"movement_summary_one_warehouse_month", kMonthFrom, kMonthTo},
                                         std::tuple{"movement_summary_one_warehouse_year", kYearFrom, kYearTo}})
        queryStep(name, [&] {
            w->panel->tdate1->setDate(from);
            w->panel->tdate2->setDate(to);
            w->panel->search();
        }, [&] { return w->panel->result(); }, nullptr, nullptr);
    w->panel->comCk->setCurrentIndex(0);
    if (!qEnvironmentVariableIsEmpty("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bench_jxchz.png"));
    step("movement_summary_close", [&] { w->close(); }, nullptr);
}

// A document window opened afresh, as one step.
TF_DocFrame* docWindowOpen(const char* stepName, const QString& cls)
{
    TF_DocFrame* w = nullptr;
    step(stepName, [&] {
        freshOpen = "0";
        w = static_cast<TF_DocFrame*>(Forms::byClassName(cls));
        w->FormActivate();
        w->show();
    }, nullptr);
    return w;
}

// Its goods picker opened ("<prefix>picker_open"), its list's first
// screenful and totals timed.
TF_BasketPicker* pickerOpen(const QByteArray& prefix, const QString& cls, const char* addFrom)
{
    TF_BasketPicker* p = nullptr;
    queryStep((prefix + "picker_open").constData(), [&] {
        goodsAddFrom = addFrom;
        p = static_cast<TF_BasketPicker*>(Forms::byClassName(cls));
        p->FormActivate();
        p->show();
    }, [&] { return p->activeGoods(); });
    return p;
}

db::Dataset* queryView(TF_DocFrame* w, int view)
{
    return w->currentQueryPage()->queryGrids.value(view)->dataset();
}

// Plain SQLite adding up a query view's footer: where the view has a
// statement of its own for it (kept figures), its count and totals over
// that statement, for every warehouse as the benchmark's operator sees it;
// else the count of the list.
double sqliteQueryTotalsMs(TF_DocFrame* w, int view)
{
    const PlainSqlite plain;
    const DocKind::QueryView& v = w->currentQueryPage()->page().views.value(view);
    if (v.totalsSql.isEmpty() || !v.list)
        return sqliteCountMs(v.list);
    QString totals = v.totalsSql;
    totals.replace(QLatin1String("{goodsmonths}"), QLatin1String("1"));
    // the window's own filters as the page sets them (none asked here)
    static const QRegularExpression filter(QStringLiteral("\\{filter:(\\w+)\\}"));
    QRegularExpressionMatch m;
    while ((m = filter.match(totals)).hasMatch())
        totals.replace(m.capturedStart(), m.capturedLength(), w->queryFilter(m.captured(1)));
    return sqliteFooterOverMs(liststatements::unbound(totals), v.totalsFields, v.totalsCount, v.list->params());
}

// The same over the ledger without kept figures, where the view's footer
// has a statement of its own.
double queryLedgerMs(TF_DocFrame* w, int view)
{
    const PlainSqlite plain;
    const DocKind::QueryView& v = w->currentQueryPage()->page().views.value(view);
    if (v.totalsSql.isEmpty())
        return -1;
    return sqliteLedgerMs(v.list, v.totalsFields);
}

// Its query page's goods summary for the year and a month
// ("<prefix>query_summary_year", "..._month").
void periodSummaries(const QByteArray& prefix, TF_DocFrame* w)
{
    for (const auto& [period, from, to] : {std::tuple{"year", kYearFrom, kYearTo}, std::tuple{"month", kMonthFrom, kMonthTo}})
        queryStep((prefix + "query_summary_" + period).constData(), [&] {
            DocQueryPage* page = w->currentQueryPage();
            page->tdate1->setDate(from);
            page->tdate2->setDate(to);
            w->selectView(1);
            w->searchQuery();
        }, [&] { return queryView(w, 1); }, {}, [&] { return sqliteQueryTotalsMs(w, 1); },
                  [&] { return queryLedgerMs(w, 1); });
}

// Its query page's lines over all time ("<prefix>query_all_time_lines").
void allTimeLines(const QByteArray& prefix, TF_DocFrame* w)
{
    queryStep((prefix + "query_all_time_lines").constData(), [&] {
        w->cxPage->setCurrentIndex(2);
        w->selectView(2);
        w->setPeriod(QStringLiteral("所有时间(&A)"));
    }, [&] { return queryView(w, 2); }, {}, [&] { return sqliteQueryTotalsMs(w, 2); },
                  [&] { return queryLedgerMs(w, 2); });
}

// The query page's views named (their place among the page's views and
// the word in the step's name) for a month, the year and all time
// ("<prefix>query_<word>_month", "..._year", "..._all_time"), each with
// its footer's totals.
void periodQueries(const QByteArray& prefix, TF_DocFrame* w, const QList<std::pair<int, QByteArray>>& views)
{
    w->cxPage->setCurrentIndex(2);
    for (const auto& [view, word] : views)
        for (const auto& [period, from, to] : {std::tuple{"month", kMonthFrom, kMonthTo},
                                               std::tuple{"year", kYearFrom, kYearTo},
                                               std::tuple{"all_time", QDate(), QDate()}})
            queryStep((prefix + "query_" + word + "_" + period).constData(), [&] {
                w->selectView(view);
                if (!from.isValid()) {
                    w->setPeriod(QStringLiteral("所有时间(&A)"));
                    return;
                }
                DocQueryPage* page = w->currentQueryPage();
                page->tdate1->setDate(from);
                page->tdate2->setDate(to);
                w->searchQuery();
            }, [&] { return queryView(w, view); }, {}, [&] { return sqliteQueryTotalsMs(w, view); },
                  [&] { return queryLedgerMs(w, view); });
}

// The query pages of the purchase returns and of the stock and department
// documents: the transfer,
// stocktake and loss windows, the requisitions and their returns, the
// production receipts and rework, each view with lines or goods sums for a
// month, the year and all time.
void documentQuerySteps()
{
    registerStockForms();
    registerProductionForms();
    const std::tuple<const char*, QByteArray, QList<std::pair<int, QByteArray>>> windows[] = {
        {"TF_Cgth", "purchase_return_", {{1, "summary"}, {2, "lines"}}},
        {"TF_Kcdb", "transfer_", {{1, "summary"}, {2, "lines"}}},
        {"TF_Kcpd", "stocktake_", {{1, "lines"}}},
        {"TF_Bsby", "loss_", {{1, "summary"}, {2, "lines"}}},
        {"TF_Bmly", "requisition_", {{1, "summary"}, {2, "lines"}}},
        {"TF_Bmth", "requisition_return_", {{1, "summary"}, {2, "lines"}}},
        {"TF_Scrk", "production_", {{1, "summary"}, {2, "lines"}}},
        {"TF_Sctk", "rework_", {{1, "summary"}, {2, "lines"}}},
    };
    for (const auto& [cls, prefix, views] : windows) {
        TF_DocFrame* w = docWindowOpen((prefix + "window_open").constData(), QString::fromLatin1(cls));
        periodQueries(prefix, w, views);
        // words typed into the key box: one supplier's whole name, whose
        // few rows are spread over the period, and a word that a third of
        // the rows match; a goods code on the production lines
        const std::tuple<const char*, const char*, const char*> typed[] = {
            {"TF_Cgth", "供货商177", "lines_supplier"}, {"TF_Cgth", "供货商1", "lines_key"},
            {"TF_Scrk", "G01234", "lines_key"}};
        for (const auto& [window, key, word] : typed) {
            if (qstrcmp(cls, window) != 0)
                continue;
            w->currentQueryPage()->tGhsname3->setText(QString::fromUtf8(key));
            periodQueries(prefix, w, {{2, word}});
            w->currentQueryPage()->tGhsname3->clear();
        }
        if (!qEnvironmentVariableIsEmpty("JXC_SHOTS"))
            w->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bench_%1query.png").arg(QString::fromLatin1(prefix)));
        step((prefix + "window_close").constData(), [&] { w->close(); }, nullptr);
    }
}

// The return windows' summaries over all time: each goods summed through
// its lines' index, the first screenful without waiting for the period.
void returnSummarySteps()
{
    for (const char* cls : {"TF_Cgth", "TF_Xsth"}) {
        const QByteArray name = qstrcmp(cls, "TF_Cgth") == 0 ? "purchase_return" : "customer_return";
        TF_DocFrame* w = docWindowOpen((name + "_window_open").constData(), QString::fromLatin1(cls));
        queryStep((name + "_summary_all_time").constData(), [&] {
            w->cxPage->setCurrentIndex(2);
            w->selectView(1);
            w->setPeriod(QStringLiteral("所有时间(&A)"));
        }, [&] { return queryView(w, 1); }, {}, [&] { return sqliteQueryTotalsMs(w, 1); },
                  [&] { return queryLedgerMs(w, 1); });
        if (!qEnvironmentVariableIsEmpty("JXC_SHOTS"))
            w->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bench_%1_summary.png").arg(QString::fromLatin1(name)));
        step((name + "_window_close").constData(), [&] { w->close(); }, nullptr);
    }
}

// Plain SQLite's copy of the book: the whole book in one backup step into a
// file without journal or syncs, synced once, as the program's copy is.
double sqliteBackupMs(const QString& source, const QString& target)
{
    QElapsedTimer t;
    t.start();
    sqlite3* src = nullptr;
    sqlite3* dest = nullptr;
    sqlite3_open_v2(QFile::encodeName(source).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(target).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(dest, "pragma journal_mode=off; pragma synchronous=off", nullptr, nullptr, nullptr);
    if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main")) {
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
    }
    sqlite3_close(dest);
    sqlite3_close(src);
    QFile f(target);
    if (f.open(QIODevice::ReadWrite))
        ::fsync(f.handle());
    const double ms = t.nsecsElapsed() / 1e6;
    QFile::remove(target);
    return ms;
}


// The online backup as the exit and the timer make it: its whole time next
// to plain SQLite's copy, then "online_backup_longest_gap", the longest
// the window's event loop went without turning meanwhile (a 10 ms timer).
void onlineBackupSteps(const QString& folder)
{
    const QString target = backup::filePath(folder, QStringLiteral("主帐套"), Clock::now());
    LongestHold hold;
    takePeak();
    QElapsedTimer t;
    t.start();
    hold.start();
    QString error;
    if (!backup::backupOpenBook(target, &error))
        std::printf("backup failed: %s\n", error.toUtf8().constData());
    const double longestGap = hold.stop();
    const double ms = t.nsecsElapsed() / 1e6;
    const double rss = rssMb("VmRSS:");
    const Peak peak = takePeak();
    QFile::remove(target);
    const double raw = sqliteBackupMs(accountDb().path(), target);
    printStep("online_backup", ms, raw, rss, peak);
    printStep("online_backup_longest_gap", longestGap, 0, rssMb("VmRSS:"), Peak{});
    std::printf("online backup: %d ticks of its 10 ms timer\n", hold.ticks);
}

// 重新计算结存 over the whole ledger through its window, every row's
// balance spoilt first (untimed) so that the run rewrites them all and the
// commits of its pieces bring the kept figures up to date:
// "ledger_recalc", from 确定 to the notice, and
// "ledger_recalc_longest_hold", the longest the window's event loop went
// without turning meanwhile (a 10 ms timer).
void recalcSteps()
{
    registerLedgerReportForms();
    accountDb().execNative(QStringLiteral("update jxc_goodslist set gl_kc=-1"));
    // the notes of that one statement over every ledger row (200 MB at a
    // million rows, the run's PEAK) go back to the system first: the
    // step's peak is the recalculation's own, not what the heap kept
    malloc_trim(0);
    auto* w = static_cast<LedgerRunDialog*>(Forms::byClassName(QStringLiteral("TF_Kccx_Js")));
    w->FormActivate();
    w->show();
    w->tdate1->setDate(QDate(2000, 1, 1));
    w->comCk->setCurrentIndex(0);
    LongestHold hold;
    g_notices.clear();
    double longest = 0;
    Timed run;
    {
        const Elsewhere other("ledger_recalc");
        run = timedWork([&] {
            hold.start();
            w->btnSaveClick();
            longest = hold.stop();
        });
    }
    if (!g_notices.contains(QStringLiteral("重新计算完成！")))
        std::printf("ledger_recalc: no notice of its end\n");
    printStep("ledger_recalc", run.ms, 0, run.rss, run.peak);
    printStep("ledger_recalc_longest_hold", longest, 0, run.rss, Peak{});
    w->close();
}

// The stock documents on the same frame: the transfer window, its picker
// of the source warehouse's goods and its query page over all time; the
// stocktake and loss windows opened.
void stockWindowSteps()
{
    registerStockForms();
    TF_DocFrame* w = docWindowOpen("transfer_window_open", QStringLiteral("TF_Kcdb"));
    TF_BasketPicker* p = pickerOpen("transfer_", QStringLiteral("TF_Kcdb_Add"), "kcdb");
    step("transfer_picker_close", [&] { p->close(); }, nullptr);
    allTimeLines("transfer_", w);
    step("transfer_window_close", [&] { w->close(); }, nullptr);
    for (const char* cls : {"TF_Kcpd", "TF_Bsby"}) {
        const QByteArray name = qstrcmp(cls, "TF_Kcpd") == 0 ? "stocktake" : "loss";
        TF_DocFrame* d = docWindowOpen((name + "_window_open").constData(), QString::fromLatin1(cls));
        step((name + "_window_close").constData(), [&] { d->close(); }, nullptr);
    }
}

// The payables and receivables statements (应付款管理, 应收款管理): each
// opened on this month, then a month and the year of the book's documents
// for every party, then the year's summary per party.
void statementSteps()
{
    registerFinanceForms();
    for (const auto& [cls, prefix] : {std::pair{"TF_Yfkgl", "payables"}, std::pair{"TF_Yskgl", "receivables"}}) {
        auto* w = static_cast<TF_Statement*>(Forms::byClassName(QString::fromLatin1(cls)));
        const QByteArray name(prefix);
        step((name + "_open").constData(), [&] {
            w->FormActivate();
            w->show();
        }, nullptr);
        for (const auto& [period, from, to] :
             {std::tuple{"_month", kMonthFrom, kMonthTo}, std::tuple{"_year", kYearFrom, kYearTo}})
            queryStep((name + period).constData(), [&] {
                w->tdate11->setDate(from);
                w->tdate12->setDate(to);
                w->btnSearch1Click();
            }, [] { return &F_DataModule->Q_Ysk; });
        queryStep((name + "_summary").constData(), [&] { w->showDetailView(false); },
                  [] { return &F_DataModule->Q_Yskhz; });
        if (!qEnvironmentVariableIsEmpty("JXC_SHOTS"))
            w->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bench_%1.png").arg(QString::fromLatin1(cls).mid(3).toLower()));
        step((name + "_close").constData(), [&] { w->close(); }, nullptr);
    }
}

// The all-time lines scrolled as a clerk does: a page down, to the last
// rows (Ctrl+End), the scroll bar dragged to the middle and a page on from
// there, and back to the first rows (Ctrl+Home); each shown on screen.
void linesScrollSteps(const QByteArray& prefix, TF_DocFrame* w)
{
    QTableView* view = w->currentQueryPage()->queryGrids.value(2)->view();
    QScrollBar* bar = view->verticalScrollBar();
    const auto shown = [view] { view->viewport()->repaint(); };
    const auto key = [view](Qt::Key k, Qt::KeyboardModifiers m) {
        view->setFocus();
        QTest::keyClick(view, k, m);
    };
    step((prefix + "query_lines_scroll_page").constData(), [&] {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        shown();
    }, nullptr);
    step((prefix + "query_lines_end").constData(), [&] {
        key(Qt::Key_End, Qt::ControlModifier);
        shown();
    }, nullptr);
    step((prefix + "query_lines_middle").constData(), [&] {
        bar->setValue(bar->maximum() / 2);
        shown();
    }, nullptr);
    // the window answers at once; the rows there come when the marks
    // taken off its thread reach them
    step((prefix + "query_lines_middle_rows").constData(), [&] {
        db::Dataset* ds = w->currentQueryPage()->queryGrids.value(2)->dataset();
        QSignalSpy fetched(ds, &db::Dataset::rowsFetched);
        while (!ds->isHeld(ds->rawRow(view->rowAt(0))) && (!fetched.isEmpty() || fetched.wait(30000))) {
            fetched.clear();
            shown();
        }
    }, nullptr);
    step((prefix + "query_lines_middle_page").constData(), [&] {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        shown();
    }, nullptr);
    step((prefix + "query_lines_top").constData(), [&] {
        key(Qt::Key_Home, Qt::ControlModifier);
        shown();
    }, nullptr);
}

// The receipt window, its picker and query page, and the sales window on
// the same frame.
void documentWindowSteps()
{
    TF_DocFrame* w = docWindowOpen("receipt_window_open", QStringLiteral("TF_Cgjh"));
    auto* p = static_cast<TF_Cgjh_Add*>(pickerOpen({}, QStringLiteral("TF_Cgjh_Add"), "cgjh"));

    if (p->chkGhs) {
        p->addGhsSn = QStringLiteral("100002");
        queryStep("picker_supplier_goods", [&] { p->chkGhs->click(); }, [&] { return p->activeGoods(); });
        queryStep("picker_supplier_goods_off", [&] { p->chkGhs->click(); }, [&] { return p->activeGoods(); });
    }

    // a key typed into the picker: the search comes after the typing pause,
    // which is left out of the time
    QSignalSpy applied(p->activeGrid(), &DataGrid::filterApplied);
    QElapsedTimer typed;
    p->tkey->setFocus();
    takePeak();
    typed.start();
    QTest::keyClicks(p->tkey, QStringLiteral("G00012"));
    if (applied.isEmpty())
        applied.wait(5000);
    settle();
    // the six keys and the search, less the pause after the last key
    const double keyMs = std::max(0.0, typed.nsecsElapsed() / 1e6 - DataGrid::kTypingPauseMs);
    const double keyRss = rssMb("VmRSS:");
    const Peak keyPeak = takePeak();
    {
        db::Dataset* g = p->activeGoods();
        const PlainSqlite plain;
        QElapsedTimer t;
        t.start();
        const QString inner = accountDb().translate(g->sql()).value(0);
        accountDb().eachRowNative(QStringLiteral("select * from (") + inner +
                                      QStringLiteral(") where g_sn like ?1 or g_name like ?1 limit 40"),
                                  db::Params{{}, {QStringLiteral("%G00012%")}}, nullptr,
                                  [](const QVector<QVariant>&) { return true; });
        const double raw = t.nsecsElapsed() / 1e6;
        printStep("picker_key", keyMs, raw, keyRss, keyPeak);
    }
    step("picker_close", [&] { p->close(); }, nullptr);

    allTimeLines({}, w);
    if (!qEnvironmentVariableIsEmpty("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bench_query_lines.png"));
    linesScrollSteps({}, w);
    queryStep("query_back_to_documents", [&] {
        w->selectView(0);
        w->searchQuery();
    }, [&] { return queryView(w, 0); });
    queryStep("query_summary_all_time", [&] {
        w->selectView(1);
        w->searchQuery();
    }, [&] { return queryView(w, 1); }, {}, [&] { return sqliteQueryTotalsMs(w, 1); },
                  [&] { return queryLedgerMs(w, 1); });
    periodSummaries({}, w);
    step("receipt_window_close", [&] { w->close(); }, nullptr);

    // the sales window stands on the same frame, picker and query page
    TF_DocFrame* s = docWindowOpen("sales_window_open", QStringLiteral("TF_Spxs"));
    TF_BasketPicker* sp = pickerOpen("sales_", QStringLiteral("TF_Spxs_Add"), "spxs");
    step("sales_picker_close", [&] { sp->close(); }, nullptr);
    // the documents over all time, and at once the last ones
    queryStep("sales_query_documents_all_time", [&] {
        s->cxPage->setCurrentIndex(2);
        s->selectView(0);
        s->setPeriod(QStringLiteral("所有时间(&A)"));
    }, [&] { return queryView(s, 0); });
    endSteps("sales_query_documents_all_time", [s] { s->searchQuery(); }, s->currentQueryPage()->queryGrids.value(0));
    allTimeLines("sales_", s);
    linesScrollSteps("sales_", s);
    queryStep("sales_query_summary_all_time", [&] {
        s->selectView(1);
        s->searchQuery();
    }, [&] { return queryView(s, 1); }, {}, [&] { return sqliteQueryTotalsMs(s, 1); },
                  [&] { return queryLedgerMs(s, 1); });
    periodSummaries("sales_", s);
    step("sales_window_close", [&] { s->close(); }, nullptr);
}

// The longest any reading statement held the book in the run, on every
// connection the program opens (the windows', the kept readers', the
// workers'): from its first step to its end, the read lock it holds
// meanwhile keeps every other workstation from committing ("LONGEST_READ").
std::mutex g_longestReadMutex;
double g_longestReadMs = 0;
QByteArray g_longestRead;

// Also, with JXC_TRACE set, each statement that takes over 5 ms is printed,
// to find what a slow step waits for: the windows' own after a book opened
// afresh and the readers of lists and footers too ("TRACE reader" off the
// window's thread).
void traceStatements(sqlite3* db)
{
    sqlite3_trace_v2(
        db, SQLITE_TRACE_PROFILE,
        [](unsigned, void*, void* statement, void* elapsed) {
            const double ms = double(*static_cast<sqlite3_int64*>(elapsed)) / 1e6;
            auto* stmt = static_cast<sqlite3_stmt*>(statement);
            // a read, not a commit or another transaction's end, which SQLite
            // also calls read-only
            const QByteArray head = QByteArray(sqlite3_sql(stmt)).trimmed().left(6).toLower();
            if (!t_plainSqlite && sqlite3_stmt_readonly(stmt) && (head.startsWith("select") || head.startsWith("with"))) {
                const std::lock_guard<std::mutex> lock(g_longestReadMutex);
                if (ms > g_longestReadMs) {
                    g_longestReadMs = ms;
                    g_longestRead = QByteArray(sqlite3_sql(stmt)).simplified().left(160);
                }
            }
            if (ms > 5 && qEnvironmentVariableIsSet("JXC_TRACE")) {
                char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
                const size_t n = sql ? std::strlen(sql) : 0;   // its start and its end
                const char* where = QThread::currentThread() == qApp->thread() ? "" : "reader ";
                if (qgetenv("JXC_TRACE") == "full")
                    std::printf("TRACE %s%.1f ms %s\n", where, ms, sql ? sql : "");
                else
                    std::printf("TRACE %s%.1f ms %.200s ... %s\n", where, ms, sql ? sql : "",
                                n > 260 ? sql + n - 60 : "");
                std::fflush(stdout);
                sqlite3_free(sql);
            }
            return 0;
        },
        nullptr);
}
void noSetup(sqlite3*) {}

// --only <group>: one group of steps (the names in main), for working on
// one of them.
QString onlyGroup(const QStringList& args)
{
    const qsizetype i = args.indexOf(QStringLiteral("--only"));
    return i > 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

}  // namespace

int main(int argc, char** argv)
{
    heap::tune();   // as the program's start does
    db::addConnectionSetup(traceStatements, noSetup);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Ui::install(new BenchUi);
    QString rows = QStringLiteral("1000000"), goods = QStringLiteral("50000"), book;
    int reps = 5;
    const QStringList args = app.arguments();
    // an option mistyped would otherwise start a run of many minutes on
    // a book it did not ask for
    const auto usage = [](int code) {
        std::fprintf(code ? stderr : stdout, "usage: jxc_uibench [--rows N] [--goods N] [--book DIR] [--only GROUP] "
                                             "[--reps N] [--ledger 0] [--cold]\n");
        std::exit(code);
    };
    for (int i = 1; i < args.size(); i += 2) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
            usage(0);
        if (args[i] == QLatin1String("--cold")) {
            g_cold = true;
            --i;   // takes no value
            continue;
        }
        if (i + 1 >= args.size())
            usage(2);
        if (args[i] == QLatin1String("--only"))
            continue;
        if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1];
        else if (args[i] == QLatin1String("--goods"))
            goods = args[i + 1];
        else if (args[i] == QLatin1String("--book"))
            book = args[i + 1];
        else if (args[i] == QLatin1String("--reps"))
            reps = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--ledger"))
            g_ledgerFigures = args[i + 1] != QLatin1String("0");
        else
            usage(2);
    }
    QTemporaryDir tmp;
    const QString folder = book.isEmpty() ? tmp.path() : QDir(book).absolutePath();
    if (!QFile::exists(folder + QStringLiteral("/data/jxc.mdb"))) {
        const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/jxc_bench");
        std::printf("making the book with %s ...\n", maker.toUtf8().constData());
        std::fflush(stdout);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(maker, {QStringLiteral("--rows"), rows, QStringLiteral("--goods"), goods, QStringLiteral("--keep"),
                        folder, QStringLiteral("--build-only")});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::fprintf(stderr, "jxc_uibench: the book could not be made\n");
            return 1;
        }
    }
    ProgramFolder::set(folder);
    Clock::setFixed(QDateTime(QDate(2026, 1, 10), QTime(10, 0, 0)));
    F_DataModule = new TF_DataModule;
    if (!QFile::exists(folder + QStringLiteral("/data/codeinfo.dll")))
        createCatalogDb(folder + QStringLiteral("/data/codeinfo.dll"));
    connectAccountDb(QStringLiteral("jxc.mdb"));
    curAdminName = QStringLiteral("admin");
    curAdminSn = QStringLiteral("100001");
    curRoleSn = QStringLiteral("100001");
    curZtDbName = QStringLiteral("jxc.mdb");
    registerPurchasingForms();
    registerSalesForms();
    loadSystemParameters();
    {
        // a book of an older build gets what the login gives it (its kept
        // figures filled once), before any step is timed
        QElapsedTimer t;
        t.start();
        upgradeDatabase();
        std::printf("jxc_uibench: book up to date after %.1f s\n", t.nsecsElapsed() / 1e9);
    }
    amountDecimals = 2;
    showCostRight = true;
    std::printf("jxc_uibench: %s, start rss_mb=%.0f\n", folder.toUtf8().constData(), rssMb("VmRSS:"));
    if (g_cold) {
        dropSystemCache();
        std::printf(g_wholeCacheDropped ? "COLD: the system's cache is dropped before every step\n"
                                        : "COLD: the system's cache cannot be dropped here (not root): the book's "
                                          "own pages are dropped from it before every step\n");
    }

    const QString only = onlyGroup(args);
    const std::pair<const char*, std::function<void()>> groups[] = {
        {"documents", documentWindowSteps}, {"stock", stockWindowSteps},
        {"payables", statementSteps},        {"returns", returnSummarySteps},
        {"reports", reportWindowSteps},     {"movement", movementSummarySteps},
        {"ledger", ledgerWindowSteps},      {"salesman", salesmanDocumentsSteps},
        {"queries", documentQuerySteps},     {"recalc", recalcSteps},
        {"backup", [&] { onlineBackupSteps(folder); }}, {"export", exportSteps}};
    // the recalculation spoils the book's balances before it rebuilds them:
    // a run stopped half way would leave the kept book so, and every later
    // run measuring on it; it runs only when asked for by name, as does the
    // export of every ledger row (minutes at a million, five times over)
    for (const auto& [name, steps] : groups)
        if ((only.isEmpty() && QLatin1String(name) != QLatin1String("recalc") && QLatin1String(name) != QLatin1String("export"))
            || only == QLatin1String(name)) {
            for (int run = 0; run < reps; ++run)
                steps();
            printSteps();
        }

    // what SQLite itself holds (page caches of every connection, sorts and
    // temporary tables in memory), now and at most, beside the process's
    takePeak();
    std::printf("SQLITE memory_mb=%.0f highwater_mb=%.0f\n", sqlite3_memory_used() / 1048576.0, g_runSqlitePeakMb);
    std::printf("PEAK rss_mb=%.0f\n", g_runPeakMb);
    std::printf("LONGEST_READ ms=%.0f sql=%s\n", g_longestReadMs, g_longestRead.constData());
    std::printf("GOALS %d of %d steps within their goal%s%s\n", int(g_withGoal - g_overGoal.size()), g_withGoal,
                g_overGoal.isEmpty() ? "" : "; over: ", g_overGoal.join(' ').constData());
    Forms::clear();
    delete F_DataModule;
    F_DataModule = nullptr;
    return 0;
}
