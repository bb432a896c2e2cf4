#pragma once
#include "platform/db/exactsum.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace db {

// Binds a value at a statement's place as its type (NULL, integer, real,
// blob or text), a bool as -1 or 0.
void bindValue(sqlite3_stmt* st, int idx, const QVariant& v);

// A database error. The message is what the user is shown.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, bool busy = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_busy(busy) {}
    QString message() const { return m_message; }
    // Another workstation held the book longer than this one waits.
    bool busy() const { return m_busy; }

private:
    QString m_message;
    bool m_busy = false;
};

// What a workstation is told when the book stayed busy.
QString busyText();

// Called with true when a connection starts waiting for a book another
// workstation holds, with false when the wait is over (the window layer
// shows a busy cursor meanwhile). Answers the previous hook.
std::function<void(bool)> setBusyWaitHook(std::function<void(bool)> hook);

// SQL functions of the program's own on every connection it opens (kept
// readers included): open runs once the connection is open, close before it
// closes (to finalize statements the functions keep). Added before the
// first connection opens, e.g. from a static initializer.
void addConnectionSetup(void (*open)(sqlite3*), void (*close)(sqlite3*));

class Connection;

// The book's triggers note the keys a write touched through the SQL
// function keep_note(values...): each distinct list of values is kept once
// per connection until its transaction ends. Triggers hand a row's share
// of a kept sum to keep_add(table, key columns, key..., count, sums...):
// the shares are added up per table and key, nothing written per row. Before the outermost commit
// the hook runs inside the transaction for as long as keys are noted (it
// takes them with takeNotes()); a rollback forgets them. A write outside
// any transaction that noted keys runs the hook in a transaction of its own
// straight after. Set once, before the first write.
using NotesHook = void (*)(Connection& c);
void setNotesHook(NotesHook hook);

// Values bound to ":name" / "?" placeholders, by name (without the colon)
// or by position.
struct Params {
    QVariantMap named;
    QVariantList positional;
    bool empty() const { return named.isEmpty() && positional.isEmpty(); }
    // Params::of({{"sn", code}, {"je", 2.5}})
    static Params of(std::initializer_list<std::pair<QString, QVariant>> list)
    {
        Params p;
        for (const auto& [k, v] : list)
            p.named.insert(k, v);
        return p;
    }
};

struct Column {
    QString name;       // as the statement names it (alias)
    QString table;      // base table, empty for expressions
    QString origin;     // base column
    QString declType;   // declared type of the base column ("REAL", "BOOLINT", ...)
};

struct Result {
    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;
};

// One SQLite database file spoken to in the Jet dialect (see jetdialect.h).
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens (creating when create is true) the file. Throws DbError naming
    // the file when it cannot be opened or is not a database. While open the
    // connection is known to be in the book (inUseElsewhere), and waits on
    // a book held elsewhere for busyTimeout ms, in short steps that let a
    // long waiter through before the others.
    void open(const QString& path, bool create = true);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    // The file or its folder cannot be written: every write would fail.
    bool isReadOnly() const;
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }
    // Waits without telling the window layer (a connection of a worker
    // thread, whose waits show no cursor).
    void setQuietWaits(bool on) { m_quietWaits = on; }
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Whether a connection other than this closed one is open on the file
    // at path. While the returned guard lives no connection can open it.
    // Answers nullptr when another is in the book.
    class ExclusiveUse {
    public:
        explicit ExclusiveUse(int fd) : m_fd(fd) {}
        ~ExclusiveUse();
        ExclusiveUse(const ExclusiveUse&) = delete;
        ExclusiveUse& operator=(const ExclusiveUse&) = delete;

    private:
        int m_fd;
    };
    static std::unique_ptr<ExclusiveUse> takeExclusiveUse(const QString& path);

    // Runs one Jet statement (DDL or DML). Returns the number of rows changed.
    int exec(const QString& jetSql, const Params& params = {});
    // Runs a Jet select and returns every row.
    Result query(const QString& jetSql, const Params& params = {});
    // Runs SQLite's own dialect without translation (internal use).
    int execNative(const QString& sql, const Params& params = {});
    Result queryNative(const QString& sql, const Params& params = {});
    // Runs SQLite's own select and hands each row to f as it is read,
    // keeping none (columns are filled before the first row). f returns
    // false to stop.
    using RowSink = std::function<bool(const QVector<QVariant>& row)>;
    void eachRowNative(const QString& sql, const Params& params, QVector<Column>* columns, const RowSink& f);
    // The columns SQLite's own select gives, as eachRowNative() fills them,
    // from the statement prepared and not run: nothing of the book is read
    // but its schema. Throws DbError when it does not prepare.
    QVector<Column> columnsOf(const QString& sql);

    qint64 lastInsertId() const;
    QString lastError() const { return m_lastError; }

    // The SQLite texts a Jet statement becomes (remembered per text until
    // the schema changes).
    QStringList translate(const QString& jetSql);

    bool tableExists(const QString& table);
    QStringList columnNames(const QString& table);   // in declared order
    // Forgets what was learnt of the schema: text columns, translations,
    // prepared statements.
    void invalidateSchema();

    // Prepared statements are kept per connection by their SQLite text, so
    // a statement run once per document line is parsed once. A statement
    // taken is the caller's alone (a nested use of the same text gets its
    // own) until it is given back, reset and unbound. Throws DbError when
    // the text does not prepare; an empty text gives nullptr.
    sqlite3_stmt* takeStatement(const QByteArray& sql);
    void giveBackStatement(const QByteArray& sql, sqlite3_stmt* st);

    // Transactions: nested begin() joins the outer one.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // The keys noted in this transaction (see setNotesHook), now forgotten.
    // Past a few hundred thousand keys no more are kept and overflowed is
    // set: the write touched most of the book.
    QList<QVariantList> takeNotes(bool* overflowed = nullptr);
    bool hasNotes() const { return !m_notes.isEmpty() || m_notesOverflowed || !m_shares.isEmpty(); }
    // The shares handed to keep_add in this transaction, added up per
    // table and key, now forgotten. Doubtful when a statement failed after
    // shares were handed over: its triggers' shares may be among them.
    // Each sum is added up both as a double and exactly (ExactSum), every
    // share looked at as it comes: a huge share that came and went leaves
    // a double sum as it was but what was small beside it swallowed.
    struct Share {
        QString table;
        QVariantList key;
        qint64 count = 0;
        std::vector<ExactSum> sums;
    };
    QList<Share> takeShares(bool* doubtful = nullptr);
    // A statement of this connection failed (its own changes undone).
    void stepFailed();

    sqlite3* handle() const { return m_db; }

private:
    friend class BookCopy;
    friend class BookReader;
    static int busyHandler(void* self, int count);
    void endWait();
    void prepareAndRun(const QString& sql, const Params& params, Result* out, int* changes,
                       QVector<Column>* columns = nullptr, const RowSink* sink = nullptr);
    [[noreturn]] void fail(const QString& what);
    static void noteFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    static void shareFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);
    void forgetNotes();
    void runNotesHook();
    bool isTextColumn(const QString& lowerName);
    void dropStatements();

    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        quint64 lastUse = 0;
        bool taken = false;
    };

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_bookKey;             // the book's file as the kept readers know it
    bool m_keptReader = false;     // one of BookReader's
    int m_usersFd = -1;            // the book's "-users" file: presence and turn locks
    int m_busyTimeoutMs = 5000;
    qint64 m_waitStartMs = -1;     // when the current wait began, -1 when none
    bool m_holdsTurn = false;
    bool m_quietWaits = false;
    QString m_lastError;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    QSet<QByteArray> m_notes;      // each a list of values, encoded
    bool m_notesOverflowed = false;
    QHash<QByteArray, Share> m_shares;   // by table and encoded key
    bool m_sharesDoubtful = false;
    bool m_inNotesHook = false;
    bool m_textColumnsValid = false;
    QSet<QString> m_textColumns;
    QHash<QString, QStringList> m_translations;
    QHash<QByteArray, CachedStatement> m_statements;
    quint64 m_statementClock = 0;
};

// While one lives, this process writes its book on a worker's connection
// (a ledger tool): what the kept readers bring waits to be handed to its
// lists until the write ends. Taking it reads the book on the window's
// thread (has it changed since?), which the write's lock would hold for
// as long as the busy wait lasts.
class WriteOffWindow {
public:
    WriteOffWindow();
    ~WriteOffWindow();
    WriteOffWindow(const WriteOffWindow&) = delete;
    WriteOffWindow& operator=(const WriteOffWindow&) = delete;
    static bool active();
};

// A connection of a worker thread that reads a book (a grid's count and
// totals), taken from the few the process keeps open to each book between
// jobs, so a job finds SQLite's page cache warm instead of reading every
// page again. A kept reader is in the book as any connection is (a restore
// would see another workstation), so the kept readers of a book are closed,
// and a job running on one stopped, when the last other connection of this
// process to the book closes and before exclusive use of it is taken.
class BookReader {
public:
    // Throws DbError when the book cannot be opened.
    explicit BookReader(const QString& path);
    ~BookReader();   // gives the connection back, to be kept or closed
    BookReader(const BookReader&) = delete;
    BookReader& operator=(const BookReader&) = delete;
    Connection& connection();
    // From any thread: the statement running on it fails (DbError), as
    // does any started later.
    void stop();
    // Closes the kept readers of the book at path, stopping those in use
    // and waiting until they are given back.
    static void closeAll(const QString& path);
    struct Kept;

private:
    Kept* m_kept;
};

// A backup of a book into a file, made on a read connection of its own so it
// may run on a worker thread while the book stays in use, here and on other
// workstations. The copy is one consistent state of the book: each slice is
// read under its own lock, so other workstations commit between slices (a
// commit makes the copy start again); after a few such starts the rest is
// read in one read transaction, their commits then waiting for the copy
// within their busy timeout, so a busy book is still copied. It is written a slice
// of pages at a time into "<target>.part" beside the target, with no journal
// and no syncs, synced once when complete and only then renamed over the
// target: an existing file of that name stays until the new copy is whole,
// and a copy that fails or is cancelled leaves no file behind.
class BookCopy {
public:
    BookCopy(const QString& source, const QString& target, int busyTimeoutMs = 5000)
        : m_source(source), m_target(target), m_busyTimeoutMs(busyTimeoutMs) {}
    BookCopy(const BookCopy&) = delete;
    BookCopy& operator=(const BookCopy&) = delete;

    // Makes the copy on the calling thread. progress hears, on that thread,
    // the pages copied and the pages in all after every slice. Throws DbError
    // when it fails or was cancelled (cancelledText()).
    using Progress = std::function<void(int done, int total)>;
    void run(const Progress& progress = {});
    // From any thread: the copy stops after the slice it is at.
    void cancel() { m_cancel = true; }
    bool cancelRequested() const { return m_cancel; }

    static QString partPath(const QString& target) { return target + QStringLiteral(".part"); }
    // Whether the copy at part is being written by a copy still running in
    // another program (another workstation backing up into the same folder),
    // not left behind by one that was killed.
    static bool isBeingWritten(const QString& part);
    static QString cancelledText();

private:
    QString m_source;
    QString m_target;
    int m_busyTimeoutMs;
    std::atomic<bool> m_cancel{false};
};

// Runs a block of statements as one: commits on commit(), rolls back when
// it leaves scope without (an exception on the way). Nested guards join the
// outermost one.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.begin(); }
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_c;
    bool m_done = false;
};

// Text of a value as a field reads it: numbers in plain decimal form, bit
// columns "True"/"False", NULL the empty text.
QString valueText(const QVariant& v, const QString& declType = {});

}  // namespace db
