#pragma once
#include "platform/db/exactsum.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_value;
struct sqlite3_stmt;
struct sqlite3_context;
class PreparedStmt;

namespace db {
class Connection;
struct Params;
}

// The figures the book keeps beside its ledger and documents so that a
// report over months or all time reads a few rows (the stock and salesmen's
// month figures, the document figures, the goods' parties, the last
// balances, ...). Each kept table is a declaration (KeptTable); this one
// routine makes, checks, pauses, fills with progress and drops them all.
//
//   // a new kept figure: declare it in its file of this folder and list it
//   // in all() (keptfigures.cpp), after the kept tables it is made from
//   const KeptTable& declaration() { static const KeptTable t{.name = ..., ...}; return t; }
//
// Most are refilled: a write to the ledger, the goods or their classes only
// notes the row's keys (triggers jxc_kept_* call keep_note()), and before
// the writer's transaction commits, whichever connection it is, each
// touched key's rows are made again by the statement that fills the table
// from scratch, restricted to that key. Kept rows then equal a fresh fill,
// byte for byte: a row no ledger row supports goes, and a key the fill
// spells otherwise now (codes alike but for case) is written as it does. Sums of many rows are kept by their
// rows' shares: read by the program before and after the refills, or
// handed over by triggers of their own (keep_add()) and written before
// the commit. A table is filled by its `select` too, unless a fill of its
// own is far cheaper.
namespace keptfigures {

using Progress = std::function<void(int done, int total)>;

// What a noted row touched: of a ledger row its goods, warehouse, date,
// kind, number, party code and party name; of a ledger row whose running
// figures alone changed (a walk) its goods, warehouse and date; of a goods
// or class change the goods alone.
struct Touched {
    enum class Source { Ledger, Running, Goods } source = Source::Ledger;
    QVariant goods, warehouse, date, kind, number, partyCode, partyName;
    bool ledger() const { return source == Source::Ledger; }
    bool ledgerOrRunning() const { return source != Source::Goods; }
};

// What the refill of a table's noted keys wrote, for the tables made from
// it: the keys, and the rows the fill gave them (width values a row, in
// the table's `columns` order). Valid while the commit's upkeep runs.
struct Refilled {
    const QList<QVariantList>* keys = nullptr;
    int width = 0;
    const std::vector<sqlite3_value*>* rows = nullptr;
};

struct KeptTable {
    QString name;             // its first table and its triggers' prefix, e.g. "jxc_stockmonth"
    QStringList create;       // create statements of its tables, the first one name's
    QStringList reads;        // book tables it is made from; one missing: not made
    QStringList from;         // kept tables it is made from, declared before it

    // Refilled (select set): its rows as the fill gives them, from rows
    // meeting a condition ("where", e.g. "a.g_sn=:k1", on the source alias
    // a), in `columns` order; the first keyColumns of them are its key.
    std::function<QString(const QString& where)> select;
    QStringList columns;
    int keyColumns = 0;
    // The keys a noted row touches (values written as :k1, :k2, ...), the
    // condition that picks a key's source rows (rows of the first of
    // `reads`, alias a, by an index that leads with the key) and its kept
    // rows (on the table's own columns). The refill runs them for all
    // noted keys at once, each key a row k of keep_keys(:keys) and :kN
    // its value k.kN. A source that is no rowid table states
    // the condition for all keys itself (sourceOfKeys).
    std::function<QList<QVariantList>(const Touched&)> touched;
    QString sourceOfKey, rowsOfKey, sourceOfKeys;
    // Or the fill of the noted keys written whole over keep_keys(:keys),
    // k the key, instead of select(sourceOfKeys).
    QString fillOfKeys;
    // Keys alike but for their last value, a month, stand for one key from
    // the earliest of them (so that shares count no row twice).
    bool keysFromMonth = false;

    // Tables of sums kept by shares: each row adds up the shares of rows of
    // the kept tables it is made from. `shares`, written over
    // keep_keys(:keys) (keys from `touched`), gives the noted keys' shares
    // grouped per row of the table, in `columns` order: the key, the count
    // of rows added up, the sums. They are taken out before the refills
    // and put in again after them; a row whose count comes to 0 goes.
    // Without `shares` (and `touched`) the table's own triggers hand each
    // row's share over: keep_add('table', keyColumns, key..., count,
    // sums...), added up in memory and written before the commit. Or, with
    // countsRowsOf naming a table of sums declared before it whose shares
    // triggers hand over, its count is the number of that table's rows its
    // key leads: a row appearing there adds 1, one going takes 1 away.
    // Or, with sharesOf naming a table of sums declared before it, its
    // shares are that table's handed over, the key columns it does not
    // have left out (each of its columns is that table's of the same name);
    // its `from` names that table's declaration.
    struct Sums {
        QString table;
        QStringList columns;
        int keyColumns = 0;
        std::function<QList<QVariantList>(const Touched&)> touched;
        QString shares;
        QString countsRowsOf;
        QString sharesOf;
        // Columns neither key nor sum, given once as a row first appears:
        // each "column=expression", the key's values as ?1..?keyColumns.
        QStringList firstWritten;
        // Sums kept exact however large they grow (ExactSum): each beside
        // its count of millionths in a column of its name and "_m", the
        // figure that count's value. A posting then writes only its own
        // rows, where adding a double to a sum past 1e9 is not exact and
        // would fill the table again whole.
        QStringList exact;
    };
    QList<Sums> sums;

    // The fill in steps, so that a large book's bar moves: each step's
    // values for sliceWhere (a condition for select).
    std::function<QList<db::Params>(db::Connection&)> slices;
    QString sliceWhere;

    // Or kept by triggers of its own (create statements, each trigger's
    // name starting with name + "_").
    QStringList triggers;
    // A fill of its own instead of `select`'s: only where no statement
    // fills it as cheaply, at least twice as fast on a large book, as it
    // is a second definition of the table; with `select` set too, the
    // tests hold it to the statement.
    std::function<void(db::Connection&, const Progress&)> fill;

    // Or kept by the program from the kept tables it is made from: given
    // the noted keys (from `touched`) before those tables are refilled, it
    // reads what they give now and hands back what, called after the
    // refills with what the first of `from` was refilled with (null when
    // none of its keys was), writes the differences.
    std::function<std::function<void(const Refilled*)>(db::Connection&, const QList<QVariantList>& keys)> derive;

    // Indexes made with it, beside the key.
    QStringList indexes;
};

// Makes every kept table not kept now (a new book, an older book whose
// triggers are of another form, a table made again, a pause), filling it
// from the book with progress; the rest stay as they are. Runs in the
// caller's transaction, or one of its own: a book is seen with all of a
// table or none. Shows nothing.
void ensure(const Progress& progress = {});

// Whether the named table's figures are to be read: its tables, triggers
// and noting triggers are this program's, and so are those it is made from.
bool isKept(const QString& name);

// For a writer that rewrites most of the book at once (the period closing)
// or a check of the readers' way without them: the named kept tables (all
// when none is named) and those made from them go for the rest of the
// caller's transaction, and ensure() makes them again from what stays,
// cheaper than keeping them key by key. Joins the caller's transaction, or
// runs in one of its own.
void pause(const QStringList& names = {});

// While one lives, the kept figures a commit on this thread brings up to
// date tell how far they are (a long tool's box moves to the end instead of
// standing still at the commit). The progress may throw to stop: the
// commit is then rolled back.
class CommitProgress {
public:
    explicit CommitProgress(Progress progress);
    ~CommitProgress();
    CommitProgress(const CommitProgress&) = delete;
    CommitProgress& operator=(const CommitProgress&) = delete;

private:
    Progress m_was;
};

// Every kept table and trigger gone (the copy of a book without them).
void drop(db::Connection& c);

// A sum counted in millionths (platform/db/exactsum.h), as the sums a
// declaration names `exact` are kept.
using ExactSum = db::ExactSum;

// How a fill writes an exact sum's two columns: the figure `value` (bound
// to the plain sum) from the count `count` (bound to millionths, or null
// once lost), e.g. "coalesce(cast(?7 as real)/1e6,round(?6,6))".
QString exactValue(int value, int count);
// The same of two columns or expressions of a fill's statement, the count
// given by keep_exact(x): the aggregate of a statement's figures x as an
// exact sum's count of millionths (null once lost; a null x adds nothing,
// as total() does).
QString exactValue(const QString& value, const QString& count);

// The net changes of a table of sums (`sums` and `keyColumns` as a
// declaration's Sums gives them, which outlives it), added up by key in
// memory and written at the end: each row's count and sums added
// (round(x+change,6)), a row whose count comes to 0 gone, as a fill makes
// none.
class SumChanges {
public:
    SumChanges(db::Connection& c, const KeptTable::Sums& sums);
    ~SumChanges();
    SumChanges(const SumChanges&) = delete;
    SumChanges& operator=(const SumChanges&) = delete;
    // a new key's values are written as this first one gives them
    void add(const QVariantList& key, qint64 count, const std::vector<double>& sums);
    void add(const QVariantList& key, qint64 count, const std::vector<ExactSum>& sums);
    void write();

    class Net;   // what refillNoted keeps its tables of sums with

private:
    std::unique_ptr<Net> m_net;
};

// Whether the tables are in the book, asked of the schema SQLite holds:
// reading the book's schema table at every commit read the triggers'
// long texts.
bool inBook(db::Connection& c, const QStringList& tables);

// A table's rows as its `select` gives them, a slice at a time (`slices`),
// into its empty table: the fill of a declaration without a `fill` of its
// own, and what one whose own pass meets rows it cannot add up falls back
// to.
void fillBySelect(db::Connection& c, const KeptTable& t, const Progress& progress);

// Texts a fill meets again and again (months, warehouse codes, goods,
// dates) as small numbers, 0 up, so that it adds its rows up by numbers
// instead of by texts made for every row. Found by a hash of its own over
// the bytes in place, the text found last tried first (a date or a
// warehouse comes row after row).
class TextIds {
public:
    int id(const unsigned char* p, int n);
    int id(const QByteArray& text) { return id(reinterpret_cast<const unsigned char*>(text.constData()), int(text.size())); }
    const QByteArray& text(int id) const { return m_texts[size_t(id)]; }
    int size() const { return int(m_texts.size()); }
    // each text's place in the order of the book's text columns (ASCII
    // letters without case), one for texts alike but for case
    std::vector<int> places() const;
    void clear();

private:
    void grow();
    std::vector<QByteArray> m_texts;
    std::vector<quint32> m_hashes;   // of each text
    std::vector<int> m_slots;        // ids, -1 for none, probed from a text's hash on
    int m_last = -1;
};

// Whether a value read is a text without a NUL, which compares as the
// book's text columns compare it by its bytes with their ASCII letters
// folded (textutil's folded()): NOCASE compares a text holding a NUL only
// up to it.
bool plainText(sqlite3_value* v);

// The groups a fill added up in memory in their key's order: each has a
// `key` whose bytes order as the table's key does.
template <class Group>
std::vector<const Group*> inKeyOrder(const std::vector<Group>& groups)
{
    std::vector<const Group*> order;
    order.reserve(groups.size());
    for (const Group& g : groups)
        order.push_back(&g);
    std::sort(order.begin(), order.end(), [](const Group* a, const Group* b) { return a->key < b->key; });
    return order;
}

// A fill that adds up the ledger a month at a time in memory, in one pass
// down its date index newest first (`rows` a select ordered by its date
// descending, its column monthColumn the row's month, substr(date,1,7)):
// a month's rows come one after another, months alike but for case
// together. `add` takes a row (false: the month is given up), `write`
// writes the month added up and `forget` drops one given up, which
// `byMonth` (a statement over :m) then fills, once for each of its months
// as stored. The bar moves by rows read.
struct MonthPass {
    QString rows;
    int monthColumn = 0;
    std::function<bool(const PreparedStmt&)> add;
    std::function<void()> write, forget;
    QString byMonth;
};
void fillByMonth(db::Connection& c, const MonthPass& pass, const Progress& progress);

// A value read from a statement, kept past its next step: copied as its
// type is (a blob kept whole).
class HeldValue {
public:
    HeldValue() = default;
    ~HeldValue();
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
    HeldValue(HeldValue&& o) noexcept;
    HeldValue& operator=(HeldValue&& o) noexcept;
    void take(const sqlite3_value* v);
    void setNull();
    void set(qint64 v);
    void set(double v);
    void set(const QByteArray& text);   // a null array: ''
    void set(QByteArrayView text);        // copied: the view may go
    void copy(const HeldValue& o);
    void resultTo(sqlite3_context* ctx) const;   // a function's or a virtual table's value

private:
    enum { Null, Integer, Real, Text, Other } m_type = Null;
    qint64 m_integer = 0;
    double m_real = 0;
    QByteArray m_text;
    sqlite3_value* m_other = nullptr;
};

// A fill's rows written many to a statement: stepped once per row, the
// statement cost more than the row. `row` is one row's values, ?1..?N
// (e.g. "?1,?2,round(?3,6)"), N at most 64; bind a row's values, then
// next(). The rows held are read by the statement where they lie.
class RowWriter {
public:
    RowWriter(db::Connection& c, const QString& table, const QStringList& columns, const QString& row);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    void bind(int i, qint64 v);
    void bind(int i, double v);
    void bind(int i, const QByteArray& text);   // a null array binds ''
    void bind(int i, QByteArrayView text);        // copied, '' for an empty view
    void bind(int i, const sqlite3_value* v);
    void bind(int i, const HeldValue& v);
    void bindNull(int i);
    void next();
    // the rows not written yet; the destructor does not write them
    void finish();

private:
    HeldValue& at(int i) { return m_values[size_t(m_held * m_width + i - 1)]; }
    void write();
    int m_width = 0, m_held = 0;
    std::vector<HeldValue> m_values;   // the rows held, m_width values each
    std::unique_ptr<PreparedStmt> m_write;
};

// The declarations, each after those it is made from.
const QList<const KeptTable*>& all();

}  // namespace keptfigures
