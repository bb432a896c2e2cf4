#include "platform/db/connection.h"

#include "platform/db/jetdialect.h"
#include "platform/db/jetfunctions.h"
#include "platform/db/sqlnumber.h"
#include "platform/db/windowwait.h"
#include "platform/os/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace db {

namespace {
// Statements kept prepared; the least recently used goes first. Texts with
// numbers spliced in pass through without crowding out the hot ones.
constexpr int kMaxStatements = 256;
constexpr int kMaxTranslations = 1024;

std::function<void(bool)> g_busyHook;

// The window's thread's wait for the book whose events turn (windowwait.h):
// the connection waiting, and when its busy handler hands back to the
// events. The window's thread's alone.
WaitTurner g_turner;
int g_windowWaitMs = 60000;
const Connection* g_turning = nullptr;
// the connection trying once in a slice, and the slice's end
const Connection* g_slicing = nullptr;
qint64 g_sliceEndMs = -1;
constexpr int kTurnSliceMs = 40;

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "<book>-users" beside the book carries two one-byte locks (open file
// description locks, so two connections of one process see each other as
// two workstations do): byte 0 is read-locked by every connection in the
// book and write-locked by a restore; byte 1, the turn, is read-locked while
// a transaction starts and write-locked by a connection that has waited
// long, so the others hold back until it is in.
constexpr off_t kPresenceByte = 0;
constexpr off_t kTurnByte = 1;

int openUsersFile(const QString& book)
{
    const QByteArray name = QFile::encodeName(book + QStringLiteral("-users"));
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

bool lockByte(int fd, short type, off_t at)
{
    if (fd < 0)
        return false;
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool isBusyCode(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

bool isSchemaChange(const QString& sql)
{
    const QString s = sql.trimmed().left(12).toLower();
    return s.startsWith(QLatin1String("create")) || s.startsWith(QLatin1String("alter"))
        || s.startsWith(QLatin1String("drop"));
}
}

QString valueText(const QVariant& v, const QString& declType)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
        if (declType == QLatin1String("BOOLINT"))
            return v.toDouble() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return sqlnum::plain(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (declType == QLatin1String("BOOLINT"))
            return v.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(v.toLongLong());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString busyText()
{
    return QStringLiteral("帐套正在被其他工作站使用，暂时无法保存，本次操作没有保存任何数据。\r\n\r\n请稍后再试！");
}

namespace {
struct Setup {
    void (*open)(sqlite3*);
    void (*close)(sqlite3*);
};
std::vector<Setup>& setups()
{
    static std::vector<Setup> s;
    return s;
}
}  // namespace

void addConnectionSetup(void (*open)(sqlite3*), void (*close)(sqlite3*)) { setups().push_back({open, close}); }

namespace {
NotesHook g_notesHook = nullptr;
constexpr qsizetype kMostNotes = 300000;
}  // namespace

void setNotesHook(NotesHook hook) { g_notesHook = hook; }

namespace {

// Values as their types and bytes, so NULL, '' and 0 stay apart.
QByteArray encodeValues(sqlite3_value** values, int count)
{
    QByteArray key;
    for (int i = 0; i < count; ++i) {
        const int type = sqlite3_value_type(values[i]);
        if (type == SQLITE_NULL) {
            key += 'n';
            continue;
        }
        const char tag = type == SQLITE_INTEGER ? 'i' : type == SQLITE_FLOAT ? 'r' : 't';
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
        const int bytes = sqlite3_value_bytes(values[i]);
        key += tag;
        key += QByteArray::number(bytes);
        key += ':';
        key.append(text, bytes);
    }
    return key;
}

// Read in place: a commit of thousands of rows decodes as many notes.
QVariantList decodeValues(const QByteArray& key)
{
    QVariantList values;
    const char* at = key.constData();
    const char* const end = at + key.size();
    while (at < end) {
        const char tag = *at++;
        if (tag == 'n') {
            values << QVariant();
            continue;
        }
        qsizetype bytes = 0;
        while (at < end && *at != ':')
            bytes = bytes * 10 + (*at++ - '0');
        ++at;
        const QByteArrayView text(at, std::min<qsizetype>(bytes, end - at));
        at += text.size();
        if (tag == 'i')
            values << QVariant(text.toLongLong());
        else if (tag == 'r')
            values << QVariant(text.toDouble());
        else
            values << QVariant(QString::fromUtf8(text));
    }
    return values;
}

}  // namespace

void Connection::noteFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const QByteArray key = encodeValues(argv, argc);
    Connection* c = static_cast<Connection*>(sqlite3_user_data(ctx));
    if (c->m_notes.size() < kMostNotes)
        c->m_notes.insert(key);
    else if (!c->m_notes.contains(key))
        c->m_notesOverflowed = true;
    sqlite3_result_null(ctx);
}

void Connection::shareFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const int keys = argc < 2 ? -1 : sqlite3_value_int(argv[1]);
    if (keys < 0 || argc < keys + 3) {
        sqlite3_result_error(ctx, "keep_add(table, key columns, key..., count, sums...)", -1);
        return;
    }
    Connection* c = static_cast<Connection*>(sqlite3_user_data(ctx));
    const QByteArray table(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    const QByteArray key = table + '\x1f' + encodeValues(argv + 2, keys);
    auto it = c->m_shares.find(key);
    if (it == c->m_shares.end()) {
        Share s{QString::fromUtf8(table), decodeValues(key.mid(table.size() + 1)), 0,
                std::vector<ExactSum>(size_t(argc - keys - 3))};
        it = c->m_shares.insert(key, std::move(s));
    }
    it->count += sqlite3_value_int64(argv[keys + 2]);
    for (int i = keys + 3; i < argc; ++i)
        it->sums[size_t(i - keys - 3)].add(sqlite3_value_double(argv[i]));
    sqlite3_result_null(ctx);
}

QList<QVariantList> Connection::takeNotes(bool* overflowed)
{
    if (overflowed)
        *overflowed = m_notesOverflowed;
    m_notesOverflowed = false;
    QList<QVariantList> out;
    out.reserve(m_notes.size());
    for (const QByteArray& key : std::as_const(m_notes))
        out << decodeValues(key);
    m_notes.clear();
    return out;
}

QList<Connection::Share> Connection::takeShares(bool* doubtful)
{
    if (doubtful)
        *doubtful = m_sharesDoubtful;
    m_sharesDoubtful = false;
    QList<Share> out;
    out.reserve(m_shares.size());
    for (auto it = m_shares.cbegin(); it != m_shares.cend(); ++it)
        out << it.value();
    m_shares.clear();
    return out;
}

void Connection::stepFailed()
{
    // the failed statement's changes are undone, the shares its triggers
    // handed over are not
    if (!m_shares.isEmpty())
        m_sharesDoubtful = true;
}

void Connection::forgetNotes()
{
    m_notes.clear();
    m_notesOverflowed = false;
    m_shares.clear();
    m_sharesDoubtful = false;
}

void Connection::runNotesHook()
{
    if (!g_notesHook || m_inNotesHook)
        return;
    m_inNotesHook = true;
    try {
        // what the hook writes may note more
        for (int round = 0; hasNotes() && round < 8; ++round)
            g_notesHook(*this);
    } catch (...) {
        m_inNotesHook = false;
        throw;
    }
    m_inNotesHook = false;
}

std::function<void(bool)> setBusyWaitHook(std::function<void(bool)> hook)
{
    std::function<void(bool)> previous = std::move(g_busyHook);
    g_busyHook = std::move(hook);
    return previous;
}

WaitTurner setWaitTurner(WaitTurner turner)
{
    WaitTurner previous = std::move(g_turner);
    g_turner = std::move(turner);
    return previous;
}

void setWindowWaitTimeout(int ms) { g_windowWaitMs = ms; }

int windowWaitTimeout() { return g_windowWaitMs; }

// The kept readers of each book, and how many other connections of this
// process are open to it (the readers go when the last of those closes).
struct BookReader::Kept {
    Connection conn;
    std::atomic<bool> stop{false};
    QString book;
    quint64 epoch = 0;   // the book's when taken
};

namespace {
constexpr int kKeptReadersPerBook = 2;

struct ReaderShelf {
    struct Book {
        QList<BookReader::Kept*> idle;
        QSet<BookReader::Kept*> out;
        quint64 epoch = 0;       // bumped by closeAll: readers out then are not kept
        int others = 0;
    };
    QMutex lock;
    QWaitCondition givenBack;
    QHash<QString, Book> books;
};

// never destroyed: a reader given back during the program's exit finds it
ReaderShelf& shelf()
{
    static auto* s = new ReaderShelf;
    return *s;
}

QString bookKey(const QString& path)
{
    if (path.isEmpty() || path.startsWith(':') || path.startsWith(QLatin1String("file:")))
        return {};
    const QFileInfo f(path);
    const QString canonical = f.canonicalFilePath();
    return canonical.isEmpty() ? f.absoluteFilePath() : canonical;
}

int stopRequested(void* kept)
{
    return static_cast<BookReader::Kept*>(kept)->stop.load(std::memory_order_relaxed) ? 1 : 0;
}

void noteOtherConnection(const QString& key, int delta)
{
    if (key.isEmpty())
        return;
    bool last = false;
    {
        ReaderShelf& s = shelf();
        QMutexLocker l(&s.lock);
        ReaderShelf::Book& b = s.books[key];
        b.others += delta;
        last = b.others <= 0;
    }
    if (last)
        BookReader::closeAll(key);
}

std::atomic<int> g_writesOffWindow{0};
}  // namespace

WriteOffWindow::WriteOffWindow() { ++g_writesOffWindow; }

WriteOffWindow::~WriteOffWindow() { --g_writesOffWindow; }

bool WriteOffWindow::active() { return g_writesOffWindow.load() > 0 || (g_turning && onWindowThread()); }

BookReader::BookReader(const QString& path)
{
    const QString key = bookKey(path);
    ReaderShelf& s = shelf();
    QMutexLocker l(&s.lock);
    ReaderShelf::Book& b = s.books[key];
    if (!b.idle.isEmpty()) {
        m_kept = b.idle.takeLast();
        b.out.insert(m_kept);
        return;
    }
    m_kept = new Kept;
    m_kept->book = key;
    m_kept->epoch = b.epoch;
    b.out.insert(m_kept);
    l.unlock();
    try {
        m_kept->conn.m_keptReader = true;
        m_kept->conn.setQuietWaits(true);
        m_kept->conn.open(path, false);
        // a stop asked for at any moment ends the statement at its next steps
        sqlite3_progress_handler(m_kept->conn.handle(), 1000, &stopRequested, m_kept);
        // half the window connection's page cache: a reader sums one
        // result at a time, and a large book's two readers held 64 MB of it
        sqlite3_exec(m_kept->conn.handle(), "pragma cache_size=-16384", nullptr, nullptr, nullptr);
    } catch (...) {
        l.relock();
        s.books[key].out.remove(m_kept);
        s.givenBack.wakeAll();
        l.unlock();
        delete m_kept;
        throw;
    }
}

BookReader::~BookReader()
{
    ReaderShelf& s = shelf();
    QMutexLocker l(&s.lock);
    ReaderShelf::Book& b = s.books[m_kept->book];
    b.out.remove(m_kept);
    // kept unless its book was closed meanwhile; else closed here, under
    // the lock, so a restore waiting for it finds the book free
    if (b.others > 0 && b.epoch == m_kept->epoch && b.idle.size() < kKeptReadersPerBook) {
        m_kept->stop = false;
        b.idle << m_kept;
    } else {
        delete m_kept;
    }
    s.givenBack.wakeAll();
}

Connection& BookReader::connection() { return m_kept->conn; }

void BookReader::stop() { m_kept->stop = true; }

void BookReader::closeAll(const QString& path)
{
    const QString key = bookKey(path);
    ReaderShelf& s = shelf();
    QMutexLocker l(&s.lock);
    auto it = s.books.find(key);
    if (it == s.books.end())
        return;
    ++it->epoch;
    const QList<Kept*> idle = std::exchange(it->idle, {});
    for (Kept* k : std::as_const(it->out))
        k->stop = true;
    // a stopped statement ends within a few steps; the wait is bounded all
    // the same, so a reader stuck opening cannot hold the caller forever
    QDeadlineTimer deadline(5000);
    while (!s.books[key].out.isEmpty() && s.givenBack.wait(&s.lock, deadline)) {
    }
    qDeleteAll(idle);
}

Connection::ExclusiveUse::~ExclusiveUse()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<Connection::ExclusiveUse> Connection::takeExclusiveUse(const QString& path)
{
    const int fd = openUsersFile(path);
    if (fd < 0)
        return std::make_unique<ExclusiveUse>(-1);   // nothing to tell by: no one has marked it either
    BookReader::closeAll(path);   // this process's own readers are no other workstation
    if (!lockByte(fd, F_WRLCK, kPresenceByte)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<ExclusiveUse>(fd);
}

bool Connection::isReadOnly() const
{
    if (!m_db)
        return false;
    if (sqlite3_db_readonly(m_db, "main") == 1)
        return true;
    const QFileInfo file(m_path);
    // a file nobody may write is read-only whoever runs the program
    const auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!file.isWritable() || !(file.permissions() & anyWrite))
        return true;
    // the journal beside the book needs the folder
    return !QFileInfo(file.absolutePath()).isWritable();
}

namespace {
// Runs attempt, which tries once to get past another workstation's hold on
// the book and answers SQLite's code, waiting for the book until sliceEnd
// (-1: as long as the busy timeout) and going ahead at giveUpAt all the
// same. A wait of the window's thread that may turn (windowwait.h) tries
// in slices while the events turn, until the window's wait runs out or the
// clerk gives up; any other tries once.
int waitForBook(const Connection* c, bool mayTurn, int busyTimeoutMs,
                const std::function<int(qint64 sliceEnd, qint64 giveUpAt)>& attempt)
{
    const qint64 start = nowMs();
    // one turning wait at a time: the events it turns start no other
    if (!mayTurn || !onWindowThread() || !g_turner.turn || g_turning)
        return attempt(-1, start + busyTimeoutMs);
    // The window's thread waits in slices outside SQLite (a busy handler
    // may not use its connection): between them its events turn, so it
    // paints and the clerk may give up.
    struct Turning {
        bool turned = false;
        void on(const Connection* c)
        {
            g_turning = c;
            turned = true;
        }
        ~Turning()
        {
            g_turning = nullptr;
            if (turned && g_turner.end)
                g_turner.end();
        }
    } turning;
    struct Slice {
        Slice(const Connection* c, qint64 end)
        {
            g_slicing = c;
            g_sliceEndMs = end;
        }
        ~Slice()
        {
            g_slicing = nullptr;
            g_sliceEndMs = -1;
        }
    };
    for (;;) {
        int rc = SQLITE_OK;
        {
            const qint64 sliceEnd = nowMs() + kTurnSliceMs;
            Slice slice(c, sliceEnd);
            rc = attempt(sliceEnd, start + g_windowWaitMs);
        }
        if (!isBusyCode(rc))
            return rc;
        const qint64 waited = nowMs() - start;
        if (waited >= g_windowWaitMs)
            return rc;
        turning.on(c);
        if (!g_turner.turn(waited))
            return rc;
    }
}
}  // namespace

int Connection::busyHandler(void* self, int)
{
    auto* c = static_cast<Connection*>(self);
    const qint64 now = nowMs();
    if (c->m_waitStartMs < 0) {
        c->m_waitStartMs = now;
        if (g_busyHook && !c->m_quietWaits)
            g_busyHook(true);
    }
    const qint64 waited = now - c->m_waitStartMs;
    if (c == g_slicing) {
        if (now >= g_sliceEndMs)
            return 0;
    } else if (c == g_turning) {
        // the window's events' turn (see waitForBook): a statement those
        // events ran meanwhile does not wait inside the wait
        return 0;
    } else if (waited >= c->m_busyTimeoutMs) {
        return 0;
    }
    // Having waited a while, claim the turn: a workstation starting a
    // transaction now waits for this one, so steady writing elsewhere
    // cannot keep it out.
    if (waited >= 100 && !c->m_holdsTurn)
        c->m_holdsTurn = lockByte(c->m_usersFd, F_WRLCK, kTurnByte);
    // Short, uneven steps, so a lock freed between two transactions
    // elsewhere is seen; longer ones while another waiter has the turn.
    bool otherHasTurn = false;
    if (!c->m_holdsTurn && c->m_usersFd >= 0) {
        otherHasTurn = !lockByte(c->m_usersFd, F_RDLCK, kTurnByte);
        if (!otherHasTurn)
            lockByte(c->m_usersFd, F_UNLCK, kTurnByte);
    }
    sqlite3_sleep((otherHasTurn ? 20 : 2) + int(QRandomGenerator::global()->bounded(8)));
    return 1;
}

void Connection::endWait()
{
    if (m_holdsTurn) {
        lockByte(m_usersFd, F_UNLCK, kTurnByte);
        m_holdsTurn = false;
    }
    if (m_waitStartMs >= 0) {
        m_waitStartMs = -1;
        if (g_busyHook && !m_quietWaits)
            g_busyHook(false);
    }
}

namespace {

// Set while writesRows prepares a statement: whether SQLite's authorizer
// was asked to let it insert, update or delete rows.
thread_local bool* t_writes = nullptr;

int noteWrites(void*, int action, const char*, const char*, const char*, const char*)
{
    if (t_writes && (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE))
        *t_writes = true;
    return SQLITE_OK;
}

// Whether a statement writes rows, as SQLite finds it preparing the text,
// whatever it starts with (a comment, a form feed, WITH): not a pragma,
// attach or vacuum, which cannot run inside a transaction. A statement
// SQLite calls read-only is not prepared again.
bool writesRows(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_stmt_readonly(st))
        return false;
    bool writes = false;
    t_writes = &writes;
    sqlite3_stmt* probe = nullptr;
    sqlite3_prepare_v2(db, sqlite3_sql(st), -1, &probe, nullptr);
    t_writes = nullptr;
    sqlite3_finalize(probe);
    return writes;
}

}  // namespace

// Settings for books of millions of rows. The journal stays the rollback
// journal: write-ahead logging needs shared memory that a book on a network
// folder used by several workstations does not have (see the architecture
// notes). Memory-mapped reads stay off: a scan over the whole ledger then
// counts the book's size in the program's resident memory, and on network
// file systems a change by another workstation might not be seen through
// the map.
static void tune(sqlite3* db)
{
    sqlite3_exec(db, "pragma cache_size=-32768", nullptr, nullptr, nullptr);   // 32 MB of pages
    // A sort or a grouping larger than the page cache goes on in temporary
    // files: in memory it never spills, and Ctrl+End on a list of all time
    // (the sales documents, 单据查询) held 50 MB more at 3,000,000 ledger
    // rows; a kept reader's footer grouping all time's sales 160 MB, with
    // files 41 MB. The windows' steps took no longer.
    sqlite3_exec(db, "pragma temp_store=file", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "pragma mmap_size=0", nullptr, nullptr, nullptr);
    // An "insert or replace" deletes the row it replaces: only so do the
    // book's delete triggers see it go, and the figures kept by them take it
    // out before the new row comes in. No trigger of the book writes a table
    // whose triggers lead back to itself, so none recurses.
    sqlite3_exec(db, "pragma recursive_triggers=on", nullptr, nullptr, nullptr);
}

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::open(const QString& path, bool create)
{
    close();
    if (!create && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("找不到数据库文件：") + path);
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        m_lastError = msg;
        throw DbError(QStringLiteral("无法打开数据库 ") + path + "：" + msg);
    }
    sqlite3_busy_handler(db, &Connection::busyHandler, this);
    sqlite3_set_authorizer(db, &noteWrites, nullptr);
    sqlite3_extended_result_codes(db, 1);
    // A file that is not an SQLite database shows itself on the first read.
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        m_lastError = msg;
        throw DbError(QStringLiteral("无法打开数据库 ") + path + "：" + msg);
    }
    // in the book from now on; a restore going on keeps it closed a moment
    if (!create) {
        m_usersFd = openUsersFile(path);
        const qint64 start = nowMs();
        while (m_usersFd >= 0 && !lockByte(m_usersFd, F_RDLCK, kPresenceByte)) {
            if (nowMs() - start > m_busyTimeoutMs) {
                ::close(m_usersFd);
                m_usersFd = -1;
                sqlite3_close(db);
                throw DbError(QStringLiteral("帐套正在恢复，请稍后再试！"), true);
            }
            sqlite3_sleep(50);
        }
    }
    tune(db);
    jet::registerFunctions(db);
    // called from the book's triggers, which a trusted schema may do
    sqlite3_create_function_v2(db, "keep_note", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, this, &Connection::noteFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "keep_add", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, this, &Connection::shareFunction,
                               nullptr, nullptr, nullptr);
    for (const Setup& s : setups())
        s.open(db);
    m_db = db;
    m_path = path;
    m_depth = 0;
    m_rollbackOnly = false;
    invalidateSchema();
    if (!m_keptReader) {
        m_bookKey = bookKey(path);
        noteOtherConnection(m_bookKey, 1);
    }
}

void Connection::close()
{
    if (!m_db)
        return;
    if (m_depth > 0)
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    dropStatements();
    for (const Setup& s : setups())
        s.close(m_db);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
    forgetNotes();
    m_holdsTurn = false;
    m_waitStartMs = -1;
    if (m_usersFd >= 0) {
        ::close(m_usersFd);
        m_usersFd = -1;
    }
    invalidateSchema();
    noteOtherConnection(std::exchange(m_bookKey, {}), -1);
}

void Connection::invalidateSchema()
{
    m_textColumnsValid = false;
    m_translations.clear();
    dropStatements();
}

void Connection::dropStatements()
{
    // A statement in use stays with its user, who finalizes it on giving
    // it back.
    for (const CachedStatement& c : std::as_const(m_statements))
        if (!c.taken)
            sqlite3_finalize(c.stmt);
    m_statements.clear();
}

sqlite3_stmt* Connection::takeStatement(const QByteArray& sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("数据库未连接"));
    const auto it = m_statements.find(sql);
    if (it != m_statements.end() && !it->taken) {
        it->taken = true;
        it->lastUse = ++m_statementClock;
        return it->stmt;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), sql.size(), &st, nullptr) != SQLITE_OK)
        fail(QString());
    if (!st || it != m_statements.end())
        return st;   // empty, or a nested use of a text in use: not kept
    if (m_statements.size() >= kMaxStatements) {
        auto oldest = m_statements.end();
        for (auto i = m_statements.begin(); i != m_statements.end(); ++i)
            if (!i->taken && (oldest == m_statements.end() || i->lastUse < oldest->lastUse))
                oldest = i;
        if (oldest != m_statements.end()) {
            sqlite3_finalize(oldest->stmt);
            m_statements.erase(oldest);
        }
    }
    m_statements.insert(sql, CachedStatement{st, ++m_statementClock, true});
    return st;
}

void Connection::giveBackStatement(const QByteArray& sql, sqlite3_stmt* st)
{
    if (!st)
        return;
    const auto it = m_statements.find(sql);
    if (it == m_statements.end() || it->stmt != st) {
        sqlite3_finalize(st);   // not kept, or the cache was dropped meanwhile
        return;
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    it->taken = false;
}

void Connection::fail(const QString& what)
{
    m_lastError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("database not open");
    if (m_db && isBusyCode(sqlite3_extended_errcode(m_db)))
        throw DbError(busyText(), true);
    throw DbError(what.isEmpty() ? m_lastError : what + m_lastError);
}

bool Connection::isTextColumn(const QString& lowerName)
{
    if (!m_textColumnsValid) {
        m_textColumns.clear();
        Result tables = queryNative(QStringLiteral(
            "select name from sqlite_master where type='table' and name not like 'sqlite_%'"));
        for (const auto& row : tables.rows) {
            const QString t = row[0].toString();
            Result cols = queryNative(QStringLiteral("pragma table_info(\"%1\")").arg(t));
            for (const auto& c : cols.rows) {
                const QString type = c[2].toString().toUpper();
                if (type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CHAR"))
                    || type.contains(QLatin1String("CLOB")))
                    m_textColumns.insert(c[1].toString().toLower());
            }
        }
        m_textColumnsValid = true;
    }
    return m_textColumns.contains(lowerName);
}

QStringList Connection::translate(const QString& jetSql)
{
    // The translation depends on the text only and on which columns hold
    // text, so it is remembered until the schema changes.
    const auto known = m_translations.constFind(jetSql);
    if (known != m_translations.constEnd())
        return *known;
    jet::Schema schema;
    schema.isTextColumn = [this](const QString& n) { return m_db && isTextColumn(n); };
    const QStringList parts = jet::translate(jetSql, schema);
    if (m_db) {
        if (m_translations.size() >= kMaxTranslations)
            m_translations.clear();
        m_translations.insert(jetSql, parts);
    }
    return parts;
}

void bindValue(sqlite3_stmt* st, int idx, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, idx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, idx, v.toLongLong());
        break;
    case QMetaType::Bool:
        sqlite3_bind_int(st, idx, v.toBool() ? -1 : 0);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, idx, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
    }
}

static void bindAll(sqlite3_stmt* st, const Params& p)
{
    const int n = sqlite3_bind_parameter_count(st);
    int pos = 0;
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        if (name && (name[0] == ':' || name[0] == '@' || name[0] == '$')) {
            const QString key = QString::fromUtf8(name + 1);
            auto it = p.named.constFind(key);
            if (it == p.named.constEnd()) {
                // names are matched case-insensitively, as Jet does
                for (auto j = p.named.constBegin(); j != p.named.constEnd(); ++j)
                    if (j.key().compare(key, Qt::CaseInsensitive) == 0) {
                        it = j;
                        break;
                    }
            }
            if (it != p.named.constEnd())
                bindValue(st, i, *it);
            else if (pos < p.positional.size())
                bindValue(st, i, p.positional[pos++]);
        } else if (pos < p.positional.size()) {
            bindValue(st, i, p.positional[pos++]);
        }
    }
}

namespace {
void readColumns(sqlite3_stmt* st, QVector<Column>* columns)
{
    const int n = sqlite3_column_count(st);
    columns->resize(n);
    for (int i = 0; i < n; ++i) {
        Column& c = (*columns)[i];
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* t = sqlite3_column_table_name(st, i);
        const char* o = sqlite3_column_origin_name(st, i);
        const char* d = sqlite3_column_decltype(st, i);
        c.table = t ? QString::fromUtf8(t) : QString();
        c.origin = o ? QString::fromUtf8(o) : QString();
        c.declType = d ? QString::fromUtf8(d).toUpper() : QString();
    }
}
}  // namespace

QVector<Column> Connection::columnsOf(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    QVector<Column> columns;
    if (sqlite3_stmt* st = takeStatement(utf8)) {
        readColumns(st, &columns);
        giveBackStatement(utf8, st);
    }
    return columns;
}

void Connection::prepareAndRun(const QString& sql, const Params& params, Result* out, int* changes,
                               QVector<Column>* columns, const RowSink* sink)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = takeStatement(utf8);
    if (!st)
        return;   // empty statement
    // A lone write commits with the kept rows it changes, not before them:
    // a kill between two commits would leave those rows stale.
    if (m_depth == 0 && g_notesHook && writesRows(m_db, st)) {
        giveBackStatement(utf8, st);
        Transaction t(*this);
        prepareAndRun(sql, params, out, changes, columns, sink);
        t.commit();
        return;
    }
    // Back to the cache reset, whatever happens on the way.
    struct GiveBack {
        Connection* c;
        const QByteArray& sql;
        sqlite3_stmt* st;
        ~GiveBack() { c->giveBackStatement(sql, st); }
    } giveBack{this, utf8, st};
    // Nothing the waiting window's events run writes on the waiting
    // connection: it is half way through a save, or its commit.
    if (g_turning == this && !sqlite3_stmt_readonly(st))
        throw DbError(busyText(), true);
    bindAll(st, params);
    // A statement something run by the waiting window's events asked for
    // (a grid painting its rows) leaves that wait as it is.
    struct WaitEnd {
        Connection* c;
        ~WaitEnd()
        {
            if (c != g_turning)
                c->endWait();
        }
    } waitEnd{this};
    // The first step re-prepares a statement whose tables changed since it
    // was cached, so the columns are read after it. A read of its own meets
    // another workstation's commit there, and gives nothing before it:
    // tried again after a busy step, it waits as a save does.
    int rc = SQLITE_OK;
    if (m_depth == 0 && sqlite3_get_autocommit(m_db) && sqlite3_stmt_readonly(st)) {
        rc = waitForBook(this, !m_quietWaits && !m_keptReader, m_busyTimeoutMs, [st](qint64, qint64) {
            const int stepped = sqlite3_step(st);
            if (isBusyCode(stepped))
                sqlite3_reset(st);
            return stepped;
        });
    } else {
        rc = sqlite3_step(st);
    }
    if (out)
        columns = &out->columns;
    if (columns)
        readColumns(st, columns);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        if (!out && !sink)
            continue;
        const int n = sqlite3_column_count(st);
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                row[i] = QVariant(qint64(sqlite3_column_int64(st, i)));
                break;
            case SQLITE_FLOAT:
                row[i] = QVariant(sqlite3_column_double(st, i));
                break;
            case SQLITE_TEXT:
                row[i] = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                    sqlite3_column_bytes(st, i)));
                break;
            case SQLITE_BLOB:
                row[i] = QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                             sqlite3_column_bytes(st, i)));
                break;
            default:
                row[i] = QVariant();
            }
        }
        if (!out) {
            if (!(*sink)(row)) {
                rc = SQLITE_DONE;
                break;
            }
            continue;
        }
        out->rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        stepFailed();
        if (isBusyCode(rc))
            throw DbError(busyText(), true);
        throw DbError(m_lastError);
    }
    if (changes)
        *changes = sqlite3_changes(m_db);
}

int Connection::execNative(const QString& sql, const Params& params)
{
    int changes = 0;
    prepareAndRun(sql, params, nullptr, &changes);
    if (isSchemaChange(sql))
        invalidateSchema();
    return changes;
}

Result Connection::queryNative(const QString& sql, const Params& params)
{
    Result r;
    prepareAndRun(sql, params, &r, nullptr);
    return r;
}

int Connection::exec(const QString& jetSql, const Params& params)
{
    const QStringList parts = translate(jetSql);
    if (parts.size() == 1)
        return execNative(parts.first(), params);
    Transaction t(*this);
    int changes = 0;
    for (const QString& s : parts)
        changes += execNative(s, params);
    t.commit();
    return changes;
}

Result Connection::query(const QString& jetSql, const Params& params)
{
    const QStringList parts = translate(jetSql);
    return queryNative(parts.value(0), params);
}

void Connection::eachRowNative(const QString& sql, const Params& params, QVector<Column>* columns, const RowSink& f)
{
    prepareAndRun(sql, params, nullptr, nullptr, columns, &f);
}

qint64 Connection::lastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

bool Connection::tableExists(const QString& table)
{
    Result r = queryNative(QStringLiteral("select count(*) from sqlite_master where type='table' and name=? collate nocase"),
                           Params{{}, {table}});
    return !r.rows.isEmpty() && r.rows[0][0].toLongLong() > 0;
}

QStringList Connection::columnNames(const QString& table)
{
    QStringList out;
    Result r = queryNative(QStringLiteral("pragma table_info(\"%1\")").arg(QString(table).remove('"')));
    for (const auto& row : r.rows)
        out << row[1].toString();
    return out;
}

QString BookCopy::cancelledText() { return QStringLiteral("备份已取消"); }

bool BookCopy::isBeingWritten(const QString& part)
{
    // A running copy keeps SQLite's exclusive lock on its file (the lock
    // bytes from 0x40000000 on) from its first slice to its end.
    const int fd = ::open(QFile::encodeName(part).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x40000000;
    fl.l_len = 512;
    const bool locked = fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

namespace {
void removeCopyFiles(const QString& part)
{
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
}
}  // namespace

// Starts of the copy over (another workstation committed meanwhile) before
// the rest is read as one snapshot.
constexpr int kCopyStartsBeforeSnapshot = 3;

void BookCopy::run(const Progress& progress)
{
    const QString part = partPath(m_target);
    const QString cannotWrite = QStringLiteral("无法写入备份文件 ") + m_target;
    removeCopyFiles(part);

    Connection src;
    src.setBusyTimeout(m_busyTimeoutMs);
    src.setQuietWaits(true);
    src.open(m_source, false);
    // Each slice reads under its own lock, so other workstations commit
    // between slices; a commit elsewhere makes SQLite start the copy again,
    // and after a few such starts the rest is read in one read transaction
    // (their commits then wait for the copy, within their busy timeout).
    auto holdSnapshot = [&] {
        const int begun =
            sqlite3_exec(src.handle(), "begin; select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        src.endWait();
        if (begun != SQLITE_OK) {
            const bool busy = (begun & 0xff) == SQLITE_BUSY || (begun & 0xff) == SQLITE_LOCKED;
            throw DbError(busy ? busyText()
                               : QStringLiteral("备份失败：") + QString::fromUtf8(sqlite3_errmsg(src.handle())),
                          busy);
        }
    };
    int pages = 0;
    if (sqlite3_stmt* st = nullptr; sqlite3_prepare_v2(src.handle(), "pragma page_count", -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW)
            pages = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }

    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(part).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        const QString msg = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString();
        sqlite3_close(dest);
        removeCopyFiles(part);
        throw DbError(cannotWrite + QStringLiteral("：") + msg);
    }
    // The copy is thrown away unless it completes, so it needs no journal,
    // and a sync per slice would only slow it: one sync at the end.
    sqlite3_exec(dest, "pragma journal_mode=off; pragma synchronous=off; pragma locking_mode=exclusive", nullptr,
                 nullptr, nullptr);
    // About a hundred slices: the progress moves evenly and a cancel is
    // heard at once, while each slice is large enough to cost nothing extra.
    const int slice = std::max(64, pages / 100);
    int rc = SQLITE_ERROR;
    bool snapshot = false;
    if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", src.handle(), "main")) {
        int lastDone = 0, starts = 0;
        do {
            if (m_cancel)
                break;
            rc = sqlite3_backup_step(b, slice);
            if (rc != SQLITE_OK && rc != SQLITE_DONE)
                break;
            const int total = sqlite3_backup_pagecount(b);
            const int done = total - sqlite3_backup_remaining(b);
            if (done <= lastDone && rc == SQLITE_OK && ++starts >= kCopyStartsBeforeSnapshot && !snapshot) {
                holdSnapshot();
                snapshot = true;
            }
            lastDone = done;
            if (progress)
                progress(done, total);
        } while (rc == SQLITE_OK);
        sqlite3_backup_finish(b);
    }
    const QString msg = QString::fromUtf8(sqlite3_errmsg(dest));
    const bool closed = sqlite3_close(dest) == SQLITE_OK;
    if (snapshot)
        sqlite3_exec(src.handle(), "commit", nullptr, nullptr, nullptr);
    src.close();
    if (m_cancel) {
        removeCopyFiles(part);
        throw DbError(cancelledText());
    }
    if (rc != SQLITE_DONE || !closed) {
        removeCopyFiles(part);
        throw DbError(QStringLiteral("备份失败：") + msg);
    }
    if (!files::syncToDisk(part)
        || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(m_target).constData()) != 0) {
        removeCopyFiles(part);
        throw DbError(cannotWrite);
    }
    // the new name is on the disk too
    files::syncToDisk(QFileInfo(m_target).absolutePath());
}

void Connection::begin()
{
    if (m_depth == 0) {
        if (!m_db)
            throw DbError(QStringLiteral("数据库未连接"));
        // Something the waiting window's events started cannot write before
        // the save it interrupts.
        if (g_turning == this)
            throw DbError(busyText(), true);
        // One try at the write lock.
        const auto tryBegin = [this](qint64 sliceEnd, qint64 giveUpAt) {
            // A workstation that has waited long goes first: hold back while
            // it has the turn (once the turn is this one's, its own read
            // lock would give it away).
            if (!m_holdsTurn) {
                for (qint64 now = nowMs(); m_usersFd >= 0 && !lockByte(m_usersFd, F_RDLCK, kTurnByte); now = nowMs()) {
                    if (now >= giveUpAt)
                        break;   // goes for the lock all the same
                    if (sliceEnd >= 0 && now >= sliceEnd)
                        return int(SQLITE_BUSY);
                    sqlite3_sleep(2);
                }
                lockByte(m_usersFd, F_UNLCK, kTurnByte);
            }
            // Take the write lock up front so two workstations cannot interleave.
            return sqlite3_exec(m_db, "begin immediate", nullptr, nullptr, nullptr);
        };
        int rc = SQLITE_OK;
        try {
            rc = waitForBook(this, !m_quietWaits && !m_keptReader, m_busyTimeoutMs, tryBegin);
        } catch (...) {
            endWait();
            throw;
        }
        endWait();
        if (rc != SQLITE_OK) {
            m_lastError = QString::fromUtf8(sqlite3_errstr(rc));
            if (isBusyCode(rc))
                throw DbError(busyText(), true);
            fail(QString());
        }
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Connection::commit()
{
    if (m_depth <= 0)
        return;
    if (m_depth == 1 && !m_rollbackOnly && hasNotes()) {
        try {
            runNotesHook();
        } catch (...) {
            rollback();
            throw;
        }
    }
    if (--m_depth > 0)
        return;
    if (m_rollbackOnly) {
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        m_rollbackOnly = false;
        forgetNotes();
        throw DbError(QStringLiteral("事务已回滚"));
    }
    // Readers on other workstations finish before the book is written: a
    // commit that finds them waits as a save's begin does, and one given
    // up is rolled back below (a busy commit leaves the transaction open).
    int rc = SQLITE_OK;
    try {
        rc = waitForBook(this, !m_quietWaits && !m_keptReader, m_busyTimeoutMs,
                         [this](qint64, qint64) { return sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr); });
    } catch (...) {
        // something the turned events ran threw: nothing is written
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        endWait();
        forgetNotes();
        throw;
    }
    endWait();
    forgetNotes();
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        m_lastError = msg;
        throw DbError(isBusyCode(rc) ? busyText() : msg, isBusyCode(rc));
    }
}

void Connection::rollback()
{
    if (m_depth <= 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;   // the outer transaction cannot commit any more
        return;
    }
    sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    m_rollbackOnly = false;
    forgetNotes();
    invalidateSchema();   // a statement rolled back may have changed it
}

Transaction::~Transaction()
{
    if (!m_done)
        m_c.rollback();
}

void Transaction::commit()
{
    m_done = true;
    m_c.commit();
}

}  // namespace db
