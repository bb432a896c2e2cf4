#pragma once
#include "platform/db/connection.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Dataset;
struct ReaderJob;

// One field of the current row, read as the original's fields read.
class Field {
public:
    Field(Dataset* ds, int index) : m_ds(ds), m_index(index) {}
    bool valid() const { return m_index >= 0; }
    QString name() const;
    QVariant value() const;
    bool isNull() const;
    QString asString() const;     // NULL -> "", numbers in plain form, bits "True"/"False"
    double asFloat() const;       // NULL and non-numbers -> 0
    qint64 asInteger() const;
    bool asBoolean() const;       // non-zero, or "True"
    void setValue(const QVariant& v);   // dataset must be in edit or append
    void setAsString(const QString& s) { setValue(s); }
    void setAsFloat(double d) { setValue(d); }
    void setAsInteger(qint64 i) { setValue(i); }
    void setAsBoolean(bool b) { setValue(qint64(b ? -1 : 0)); }

private:
    Dataset* m_ds;
    int m_index;
};

// In place of an ADO query with a static cursor: SQL text, field access by
// name, navigation, locate, filter, and append/edit/post/delete written back
// to the base table by id.
//
// A select is read a page at a time: open() reads the first page and the
// rest comes as the grid scrolls (fetchMore) or as code walks on (next,
// setRecNo, locate). Each page is its own short statement, so no read lock
// is held between pages and other workstations can write meanwhile. Counts
// and sums of a result not yet read to its end are asked of SQLite; a sort
// or a filter set on the SQL side reopens the query. A result that fits in
// one page behaves exactly as a result held whole.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(Connection* conn = nullptr, const QString& name = {}, QObject* parent = nullptr);

    void setConnection(Connection* c) { m_conn = c; }
    Connection* connection() const { return m_conn; }
    QString name() const { return m_name; }

    QString sql() const { return m_sql; }
    void setSql(const QString& sql);            // closes; does not open
    // A statement ordered by its column id alone that walks a span of ids
    // of its own narrows the span with :jxc_id_from and :jxc_id_to where
    // it names them: the lowest and highest id a page read on from a row
    // may hold, NULL for no bound. Given the span's bound and the page's
    // on the same id, SQLite seeks one of them, and the span's would have
    // it pass every row before the page.
    Params& params() { return m_params; }

    void open();                                // throws DbError
    // open() with the first page read off the window's thread, on one of
    // the book's kept readers: the statement is prepared here for its
    // columns (a grid lays itself out by them) and the book the list is of
    // taken, and the list is open with no rows (knownRows() 0, nothing to
    // fetch, ready() false) until the page comes. Then it is put in as
    // open() puts it (read again here when a commit changed the book
    // meanwhile), changed() follows and whenFirstPageIn()'s work runs.
    // Code that asks for rows before (first, eof, recNo, value, locate,
    // edit...) has the page taken at once, the one read elsewhere if it
    // came, else read here, and the waiting work run before it goes on. A
    // count and totals asked meanwhile are worked out alongside. Where the book cannot be read elsewhere
    // (readsElsewhere()) or the statement is not paged, it is open().
    void openElsewhere();                       // throws DbError
    // The first page of openElsewhere() still on its way.
    bool firstPageAhead() const { return m_pageJob != nullptr; }
    // The first page on its way taken now, read here unless it came.
    void takeFirstPage() const;
    // Runs f once the first page of the list as opened now is in: at
    // once when it is, else when it comes or is taken; not for a list
    // closed or opened again before (sorted or filtered it still runs),
    // nor once context is gone.
    void whenFirstPageIn(QObject* context, std::function<void()> f);
    void close();
    bool active() const { return m_state != State::Inactive; }
    void requery();                             // reopen, keeping the current row by id or position

    // Paging. The first page and every later one holds at least pageSize
    // rows (later pages grow with what has been read, so a walk to the end
    // costs a few statements, not thousands).
    static void setDefaultPageSize(int rows);
    static int defaultPageSize();
    // At most this many rows of a paged result are held: pages far from the
    // rows asked for are dropped and read again when they are asked for
    // once more (by the statement's own order, from its nearer end, or
    // after the key of a neighbouring row held).
    static void setWindowRows(int rows);
    static int windowRows();
    // More rows may follow those known (the count is not known yet); asked
    // before the first page is in, it is taken first.
    bool canFetchMore() const;
    void fetchMore();                           // the next page; emits rowsFetched
    // Every row read in and held: only for a result known to be short.
    void fetchAll();
    // Rows known to be there (the count once known, else the rows read so
    // far); positions below it read their row when asked. Nothing is read.
    int knownRows() const;
    // Rows held now, and whether they are the whole result.
    int heldRows() const { return int(m_rows.size()); }
    bool held() const { return !m_pageJob && m_base == 0 && m_count >= 0 && m_rows.size() == m_count; }
    bool isHeld(int raw) const;
    // For a grid painting: whether the row at raw is held, reading it when
    // that is cheap (next to the rows held, near an end, after a mark). A
    // row far into a long result whose marks are still being taken is left
    // unread (false): rowsFetched() follows once the marks reach it.
    bool ready(int raw);
    // Takes the marks of a long result (the order's values of every few
    // hundredth row) off the window's thread, on one of the book's kept
    // readers, so that the scroll bar dragged far into it reads one page:
    // as far as a window of rows past the row upTo (-1: to the end), and
    // later on from where they stopped. Nothing happens for a result too
    // short to need them.
    void requestMarks(qint64 upTo = -1);
    // For work that walks a long list's rows on the window's thread (a
    // preview's page): whether the rows from raw on, as many as rows (to
    // the end at most), are held. Else the first of them not held is read
    // with its page on one of the book's kept readers, as a read here would
    // read it (after the rows held, after a mark, whose pass runs there
    // first, or from the nearer end), and rowsFetched() follows when it is
    // in; false meanwhile. Where the book can be read nowhere else, or the
    // reader could not, they are read here.
    bool requestRows(int raw, int rows);
    // While one lives, the list keeps its count, its marks and the rows
    // it holds across other workstations' commits, and rows asked for are
    // read from the book as it is then at the places they count: work that
    // lays out a page far into a long list (a preview's) has it even while
    // the book is committed into faster than a count and a pass over the
    // list go. Each such commit had the list read again, its count and
    // marks dropped, and the page counted off from the start on the
    // window's thread (10 s at a million rows). A row of a book committed
    // into meanwhile may stand as many rows from its place as were
    // committed before it; once the last one goes, the list is read again
    // as ever.
    class PlacesKept {
    public:
        explicit PlacesKept(Dataset* d);
        ~PlacesKept();
        PlacesKept(const PlacesKept&) = delete;
        PlacesKept& operator=(const PlacesKept&) = delete;

    private:
        QPointer<Dataset> m_ds;
    };
    // A statement giving, in the order of the list's first order term,
    // each value of it with how many of the list's rows have it (columns:
    // the value, the count), bound with the same values: the marks are
    // worked out from it instead of from a pass over the whole list. For a
    // list ordered by that term and then an ascending place from 0 among
    // its rows (a summary of goods by party); the counts must be the
    // list's exactly. Used while no SQL filter or sort is set; setSql()
    // drops it.
    void setMarksSql(const QString& sql);
    // The same rows in the opposite order, bound with the same values, for
    // a statement without a final order of its own whose rows still come
    // in one order (kinds one after the other, each in its own order):
    // the last page is read from it once the count is known, not counted
    // off from the start. The caller answers for the rows being exactly
    // the list's, turned round. setSql() drops it.
    void setReversedSql(const QString& sql);
    // Stops the marks on their way for a grid no longer shown; a jump far
    // into the list asks for them again.
    void cancelMarks();
    // The list's last rows read from its other end before it is counted
    // (Ctrl+End on a list whose count is slow), where its order turns round
    // exactly. Until the count comes they stand after the rows read from
    // the start and a gap of rows not read (ready() false, painted blank),
    // at the end of knownRows(); the count puts them in their true places
    // and the current row with them (rowsMoved()), or, when the book
    // changed between the read and the count, they are read again there.
    // Code that goes into the gap, or past the rows read from the start,
    // has the list counted here first. False when the list cannot be read
    // so; a list shorter than the rows read is counted by them at once.
    // waitMs given: they are read on one of the book's kept readers and
    // waited for that long at most (a list's last rows may lie on pages
    // not read for long, far in the ledger); false while they are on
    // their way (lastRowsComing()), and lastRowsIn() follows when they
    // come. Else, and where the book can be read nowhere else, here.
    bool readLastRows(int waitMs = -1);
    // Starts the read of the last rows on a kept reader, as readLastRows()
    // with a wait would, without waiting or taking them: the window waits
    // for them and for the count at once, not one after the other.
    void askLastRows();
    bool lastRowsAhead() const { return !m_tail.isEmpty(); }
    bool lastRowsComing() const { return m_tailJob != nullptr; }
    // Rows known to be there past those read from the start that reading
    // on would not reach: the last rows read ahead, or a list read again
    // after another workstation's commit, which spans the rows it spanned
    // (rows read where they are painted) until its count comes.
    bool rowsAhead() const { return lastRowsAhead() || spanAhead(); }
    // Read again from the book as it is now when another workstation
    // committed since the list was read (the current row kept by its id,
    // its count asked again): what follows goes by the new book.
    void followBook();
    // Where the last rows read ahead of the count stood in the generation
    // given (from on; the rows not read from unread on) and how far the
    // count moved them (the rows read from the start stay): false unless
    // the current generation is the one they were placed in.
    struct MovedRows {
        qint64 unread = 0, from = 0, by = 0;
    };
    bool rowsMoved(quint64 fromGeneration, MovedRows* moved = nullptr) const;
    // The absolute row (for value(), a filter, a row colour) at a position
    // among the rows the filter lets through.
    int rawRow(int position) const { return m_filter ? m_visible.value(position, -1) : position; }
    // How a walk over every row ended: at the result's end, stopped by its
    // callback, or cut short where another commit changed the book between
    // two of its pieces (the rows given so far are of the book before).
    enum class Streamed { Whole, Stopped, BookChanged };
    // Every row of a result not held whole, read in short pieces on any
    // connection to its book, from any thread: made on the dataset's
    // thread, read on a worker with a reader of its own. Each piece is its
    // own statement of at most pieceRows() rows and a few tens of ms (a
    // keyed list goes on after the last row's key, any other is counted
    // off from its start), so no read lock is held between pieces and
    // another workstation's commit waits a piece at most, never the
    // whole walk. The walk stops with BookChanged when the book changed
    // between two pieces: the rows would be of two books.
    class Pieces {
    public:
        Streamed read(Connection& c, const std::function<bool(const QVector<QVariant>&)>& f) const;

    private:
        friend class Dataset;
        QString m_fromStart;    // limit and offset bound
        QString m_afterKey;     // keyed: the rows after a row's key
        Params m_params;
        QVariantList m_filterValues;
        QVector<Column> m_columns;
        struct Order {
            int column;
            bool descending;
        };
        QVector<Order> m_order;
    };
    Pieces pieces() const;
    // The most rows a piece reads (tests make it small).
    static void setPieceRows(int rows);
    static int pieceRows();
    // Tests hold a walk between two of its pieces with it (run on the
    // walk's thread, no statement of it open); answers the hook before.
    static std::function<void()> setBetweenPiecesHook(std::function<void()> hook);
    // Every row of the result, read to its end without being kept: for
    // exports and reports of any size. The callback gets the row's values
    // in column order; returning false stops. A result held whole is
    // walked where it is, else it is read in pieces on this connection
    // (as pieces()).
    Streamed forEachRow(const std::function<bool(const QVector<QVariant>&)>& f);
    // The list's book is no longer the book as this connection sees it
    // now: another commit came since its rows, count and totals were read
    // (false for a result held whole, which reads nothing more).
    bool bookChanged() const;
    // The book the list's rows, count and totals are of, as this
    // connection numbers it: the same before and after a read elsewhere,
    // with bookChanged() false after it, means no commit came between.
    std::array<qint64, 2> listBook() const { return m_book; }
    // The book can be read on another connection as this one sees it (no
    // transaction of this connection open, a book in a file, no filter in
    // code).
    bool readsElsewhere() const;

    // Sorting and filtering done by SQLite: the statement is wrapped,
    // reopened and read from its first page. field is a column of the
    // result; an empty field removes the order. The filter is a condition
    // over the result's columns with ? placeholders (see likeCondition).
    bool sqlSide() const { return !m_pageSql.isEmpty(); }
    void setSort(const QString& field, bool descending);
    QString sortField() const { return m_sortField; }
    bool sortDescending() const { return m_sortDesc; }
    void setSqlFilter(const QString& condition, const QVariantList& values);
    void clearSqlFilter();
    bool sqlFiltered() const { return !m_sqlFilter.isEmpty(); }
    // "(\"f1\" like ? or \"f2\" like ?)" over the named fields of the result,
    // or an empty text when none of them is a column.
    QString likeCondition(const QStringList& fields, bool joinWithOr) const;
    QString quotedColumn(const QString& field) const;
    // Fields whose totals are wanted: the count and every such total of a
    // paged result come from one pass of SQLite.
    void addTotalFields(const QStringList& fields);
    // The fields a grid's footer sums, its own among those of the other
    // grids showing the dataset: set again they replace its last ones, and
    // empty, or the grid gone, they go. A grid that no longer shows the
    // result wants none, else a field the result's totals statement lacks
    // would have the totals counted over the list itself.
    void wantTotals(QObject* asker, const QStringList& fields);
    // A statement of the same rows that adds up cheaper than the list's own
    // (one grouped pass where the list sums each row's lines by itself, or
    // the rows found by date where the list walks an index in its order),
    // bound with the same values, with the given fields among its columns.
    // The count and the totals come from it while no SQL filter is set and
    // only those fields are wanted; setSql() drops it. countField: a column
    // holding how many of the list's rows each of its rows stands for (kept
    // figures), whose sum is the count; empty: each row is one.
    void setTotalsSql(const QString& sql, const QStringList& fields, const QString& countField = {});
    // Whether recordCount() and the sums of the wanted fields answer
    // without asking SQLite (a result read whole, or totals already had).
    bool totalsKnown() const;
    // Works the count and the wanted totals out off the window's thread, on
    // a connection of its own to the book, and emits totalsReady() when
    // they are in (at once when they are known already). The result that
    // was reopened meanwhile drops them. Inside a transaction of this
    // connection (rows the other connection cannot see yet) they are
    // worked out here, after the events waiting now.
    void requestTotals();
    // Stops the count and totals on their way for a grid no longer shown,
    // unless someone else waits for them too; requestTotals() starts them
    // again.
    void cancelTotals();
    // The count asked as requestTotals() asks it, waited for at most ms:
    // whether it is known by then (totalsReady() follows when it comes
    // later). The window's thread waits; it counts only where the book can
    // be read nowhere else, as requestTotals() does.
    bool awaitCount(int ms);
    ~Dataset() override;
    // Fills the dataset from rows read elsewhere (a spreadsheet).
    void openWith(const QVector<Column>& columns, const QVector<QVector<QVariant>>& rows);

    // navigation (over the rows the filter lets through)
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    // a row already read answers without counting the result
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const;                          // 1-based, 0 when empty
    void setRecNo(int n);
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = true);
    bool locate(const QStringList& fields, const QVariantList& values);

    // fields
    int fieldCount() const { return m_columns.size(); }
    int fieldIndex(const QString& name) const;  // -1 when absent
    Field fieldByName(const QString& name);     // throws DbError when absent
    Field fields(int i) { return Field(this, i); }
    QString fieldName(int i) const { return m_columns.value(i).name; }
    const QVector<Column>& columns() const { return m_columns; }
    QVariant value(int row, int col) const;     // raw access by absolute row (read in when not held)
    int rawRowCount() const;                    // every row of the result, filtered out or not
    int currentRawRow() const;                  // absolute index of the current row, -1 when none

    // editing
    void append();
    void edit();
    void post();                                // throws DbError
    void cancel();
    void deleteRecord();
    State state() const { return m_state; }
    void setBaseTable(const QString& table) { m_baseTable = table; }
    QString baseTable() const;

    // filter: a predicate over the absolute row index; the rows are read in
    // whole first, so it is for results known to be short
    void setFilter(std::function<bool(const Dataset&, int row)> f);
    void clearFilter();
    bool filtered() const { return bool(m_filter); }

    double sum(const QString& field) const;
    // Whether sum() answers without reading the rows: the totals of a
    // result not read whole that SQLite already worked out (a grid's
    // footer asked for them).
    bool sumKnown(const QString& field) const;
    // Bumped whenever the rows are replaced (open, close, filter, sort):
    // a grid that saw the same generation only gets rows appended.
    quint64 generation() const { return m_generation; }
    // The list as asked for: another once opened, closed or filtered anew;
    // the same while it is only read again from a book changed meanwhile or
    // its last rows are put in their places (a jump asked of it holds).
    quint64 listGeneration() const { return m_listGeneration; }

signals:
    void changed();         // rows, filter or current row changed
    void rowsFetched();     // more rows of the same result were read
    void totalsReady();     // requestTotals(): the count and totals are known
    void lastRowsIn();      // readLastRows(waitMs): the last rows read elsewhere came

private:
    friend class Field;
    void rebuildVisible();
    void setField(int col, const QVariant& v);
    void notify() { emit changed(); }
    void reset();
    // Rows of the statement from an absolute row on, read in after those
    // held (or in their place when not next to them); the count of rows read.
    int readAt(qint64 start, int rows);
    // A read of rows from start on, here or on a reader: its statement and
    // values (after the rows held, after a mark, from the nearer end turned
    // round, or counted off from the start), and how its rows go in
    // (putRows). takeMarksHere false: a row far into the list is read after
    // a mark only where the marks are in already.
    struct RowsRead {
        QString sql;
        Params params;
        qint64 start = 0;
        int rows = 0;
        bool reversed = false, next = false, forward = true;
    };
    RowsRead planRead(qint64 start, int rows, bool takeMarksHere = true);
    // the rows got of a read from start on of at most rows, put in
    int putRows(qint64 start, int rows, QVector<QVector<QVariant>> got, bool next, bool forward);
    int readBefore(int rows);                   // the rows just before those held
    bool bringIn(int raw);                      // reads the page holding that row
    void trimAround(int raw);                   // drops rows beyond the window, far from raw
    QVector<QVector<QVariant>> readRows(const QString& sql, const Params& params, bool reversed);
    const QVector<QVariant>* rowAt(int raw) const;
    QVector<QVariant>* rowAt(int raw);
    int positions() const { return m_filter ? int(m_visible.size()) : knownRows(); }
    void fetchUntil(int position);              // reads on until that position is known or the end
    // the statement's order: result columns and directions, and the same
    // select in the opposite order (empty when it has none)
    void takeOrder();
    using OrderTerm = Pieces::Order;   // column -1: not a column of the result
    struct PageKey {
        QString condition;      // over the result's columns, ? for each value
        QVariantList values;
        QVariant idFrom, idTo;  // ordered by the id alone: the same bound on it
    };
    PageKey pageKey(const QVector<QVariant>& row, bool after) const;
    // The order's columns, quoted, and their directions: what a key is made
    // of, apart from the dataset (a reader's pass and a walk in pieces make
    // their own keys).
    struct OrderShape {
        QStringList quoted;
        QVector<bool> descending;
        bool idAlone = false;   // ordered by the id alone
    };
    static OrderShape shapeOf(const QVector<OrderTerm>& order, const QVector<Column>& columns);
    // a row's values in the order's terms
    static QVector<QVariant> orderValues(const QVector<OrderTerm>& order, const QVector<QVariant>& row);
    // the key after (or before) the row whose order values, in the order's
    // terms, are given; none where one of them is NULL
    static PageKey keyOf(const OrderShape& shape, const QVector<QVariant>& values, bool after);
    // page parameters with a key's values and bounds bound last
    static Params withKey(Params p, const PageKey& key);
    // ordered false: the same rows in no order, for counts and totals
    QString wrappedSql(bool ordered = true) const;
    Params pageParams(qint64 limit, qint64 offset, const PageKey& key = {}) const;
    static Params paramsOf(Params p, const QVariantList& filterValues, qint64 limit, qint64 offset,
                           const PageKey& key);
    // the select paged, the other way round, narrowed by a key condition
    QString selectSql(bool reversed, const QString& key = {}) const;
    void readWhole();

    Connection* m_conn;
    QString m_name;
    QString m_sql;
    Params m_params;
    State m_state = State::Inactive;
    QVector<Column> m_columns;
    QVector<QVector<QVariant>> m_rows;  // rows m_base.. of the result
    qint64 m_base = 0;
    mutable qint64 m_known = 0;   // rows known to be there
    QVector<int> m_visible; // with a filter: the rows it lets through
    int m_pos = 0;          // the current position; == positions() means eof
    bool m_bof = true;
    std::function<bool(const Dataset&, int)> m_filter;
    QVector<QVariant> m_editRow;
    QVector<bool> m_touched;
    QString m_baseTable;

    QString m_pageSql;      // the translated select, when it can be paged
    QVector<OrderTerm> m_order;
    bool m_keyed = false;   // the order is by result columns down to the id
    QString m_reversedSql;  // the select read from its other end
    QString m_reversedSource;       // setReversedSql()
    bool m_reversedGiven = false;   // m_reversedSql is the caller's, exact
    // The order's values (in the order's terms) of every kMarkEvery-th row
    // (of rows kMarkEvery-1, 2*kMarkEvery-1, ...): a row far from both ends
    // is read after the nearest of them, not counted off from an end. They
    // hold for the book as it was when they were taken (m_marksSeen); any
    // commit since, here or elsewhere, drops them. Marks worked out from
    // counts (setMarksSql) name an earlier row's key and then how many rows
    // on the mark's row is.
    QVector<QVector<QVariant>> m_marks;
    std::array<qint64, 2> m_marksSeen{-1, -1};
    bool m_marksWhole = false;      // every mark of the result is in
    qint64 marksWanted(qint64 upTo) const;   // the marks that reach a window past the row upTo
    bool m_marksFailed = false;     // the reader could not take them
    std::shared_ptr<ReaderJob> m_marksJob;
    qint64 m_awaited = -1;          // a page the grid waits for the marks to reach
    int m_marksRetaken = 0;         // passes dropped half-way by writes while a page waits
    void takeMarks();
    QString marksSql(const QString& key = {}) const;
    QString m_marksCountSource;     // setMarksSql()
    QString m_marksCountPageSql;    // its translated select, while open
    QString countedMarksSql() const;    // empty when the list's marks are not counted so
    qint64 markSkip(qint64 mark) const;
    QVector<QVariant> markRow(qint64 mark) const;
    void dropMarks();
    void forgetStaleMarks();
    std::array<qint64, 2> bookVersion() const;
    bool farFromEnds(qint64 start) const;
    // rows this far from an end are read from it at once
    static qint64 farReach();
    // A page far from the rows held, for a grid painting there, read on a
    // kept reader (it may lie on pages of the book not read for long) and
    // put in when it comes (putRowsRead()); rowsFetched() follows either way.
    void readFarPage(qint64 start);
    int readStep() const;
    QString m_sortField;
    bool m_sortDesc = false;
    QString m_sqlFilter;
    QVariantList m_sqlFilterValues;
    mutable qint64 m_count = -1;
    QStringList m_totalFields;      // addTotalFields()
    std::vector<std::pair<QPointer<QObject>, QStringList>> m_wanted;   // wantTotals()
    mutable QStringList m_askedFields;   // sum() asked while this result is open
    // every field whose total is wanted now
    QStringList totalFields() const;
    QString m_totalsSource;         // setTotalsSql()
    QStringList m_totalsSourceFields;
    QString m_totalsCountField;
    QString m_totalsPageSql;        // its translated select, while open
    void computeTotals() const;
    QString totalsSql(QStringList* keys) const;
    void takeTotals(const QVector<QVariant>& row, const QStringList& keys) const;
    void dropTotalsJob();
    mutable QHash<QString, double> m_sums;
    std::shared_ptr<ReaderJob> m_totalsJob;
    quint64 m_generation = 0;
    quint64 m_listGeneration = 0;
    // readLastRows(): the list's last rows, in order, standing at m_tailFrom
    // until the count places them; the book as it was when they were read
    // and when the count was asked for, which must be the same for the count
    // to place them
    mutable QVector<QVector<QVariant>> m_tail;
    mutable qint64 m_tailFrom = 0;
    std::array<qint64, 2> m_tailSeen{-1, -1};
    mutable std::array<qint64, 2> m_countSeen{-1, -1};
    struct Moved {
        quint64 from = 0, to = 0;   // generations
        MovedRows rows;
    };
    mutable Moved m_moved;
    // the count asked here for code that leaves the rows read ahead of it
    void settleLastRows() const;
    bool lastRowsCounted() const;   // no commit since they were read and the count asked
    bool retakeLastRows();
    bool m_tailRetaken = false;
    // readLastRows(waitMs): the last page on its way from a kept reader,
    // and the book as it was when it was asked for
    std::shared_ptr<ReaderJob> m_tailJob;
    std::array<qint64, 2> m_tailJobSeen{-1, -1};
    // whether the list's last rows can be read from its other end now
    bool lastRowsReadable() const;
    void startLastPage();
    // the last page, read here or taken from a reader: false while on its way
    bool lastPage(int waitMs, QVector<QVector<QVariant>>* rows, std::array<qint64, 2>* seen);
    void placeLastRows(qint64 count) const;
    // The book the list's rows, count and totals are read from (its
    // bookVersion() when it was opened): a page or a total asked for once
    // another commit has changed it would mix two books, so the list is
    // read again as a whole from the book as it is now (renew()), keeping
    // the current row, and counted again.
    mutable std::array<qint64, 2> m_book{-1, -1};
    mutable bool m_renewing = false;
    int m_placesKept = 0;   // PlacesKept alive
    int m_countsRetaken = 0;    // reader's counts dropped for a commit meanwhile
    // the current row's place and values before a renew, found by its id
    // once the renewed list's count (or end) comes, unless the current row
    // moved from m_keptAt meanwhile (-1: none waits)
    mutable qint64 m_keptPos = -1;
    mutable QVector<QVariant> m_keptRow;
    mutable qint64 m_keptAt = -1;
    // the rows a list read again spanned, spanned until its count comes
    mutable qint64 m_span = -1;
    bool spanAhead() const { return m_count < 0 && m_span > m_known; }
    // count: the count asked for at once (on a kept reader) where the list
    // was counted or the current row lies past the first page; one on its
    // way is asked again whatever
    void renew(bool count) const;
    void placeKept(qint64 pos, QVector<QVariant> row) const;
    void placeKeptOnce() const;
    // where the row of row's id stands now, looked for from pos: -1 gone
    qint64 placeOf(qint64 pos, const QVector<QVariant>& row, int idCol) const;
    void keepOwnWrite(const std::array<qint64, 2>& before);
    void openRows();    // open() but for the current row and the word to the grids
    void translateSql();    // the statements of the list as SQLite reads them
    // openElsewhere(): the first page on its way, and the work waiting for it
    std::shared_ptr<ReaderJob> m_pageJob;
    // requestRows() and a far page: the rows on their way from a kept
    // reader, how they go in, and the list and book they are of, which
    // must be those of when they come for them to be put in; a reader that
    // failed has them read here
    std::shared_ptr<ReaderJob> m_rowsJob;
    RowsRead m_rowsRead;
    std::array<qint64, 2> m_rowsSeen{-1, -1};
    quint64 m_rowsGeneration = 0;
    bool rowsFailed() const;   // read here: a reader failed them again and again
    // reads on a reader that failed one after the other (a book busy with
    // another workstation's commit fails one now and then)
    int m_rowsFailures = 0;
    void readElsewhere(const RowsRead& r);
    void putRowsRead();
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_pageWaiters;
    void putFirstPage();
    void runPageWaiters(bool now);
    void reopen();      // open() again for a sort or a filter, the waiting work kept
    // reopen() of an open list; where it fails, undo puts the settings back
    void reopenOrUndo(const std::function<void()>& undo);
};

}  // namespace db
