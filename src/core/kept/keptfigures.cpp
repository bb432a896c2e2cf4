#include "core/kept/keptfigures.h"

#include "core/datamodule.h"
#include "core/kept/declarations.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace keptfigures {

const QList<const KeptTable*>& all()
{
    static const QList<const KeptTable*> tables{
        &stockmonths::declaration(),     &stockbalances::declaration(),   &goodsspans::declaration(),
        &warehousemonths::declaration(), &docfigures::declaration(),      &docfigures::goodsDeclaration(),
        &goodsparties::monthsDeclaration(), &goodsparties::declaration(), &goodsparties::groupsDeclaration(),
        &salesmonths::declaration(),     &goodsmonths::declaration(),
    };
    return tables;
}

namespace {

// The triggers that note what a write touched: "jxc_kept_" and the table.
const QString kNotePrefix = QStringLiteral("jxc_kept_");

// Every ledger column a kept figure reads but the running figures: a
// change of another (a note, a checker's name) touches nothing, and one of
// the running figures alone (a walk's) only the stock figures.
const char* const kLedgerRead[] = {"g_sn",   "ck_sn",  "gl_kdrq", "id",     "gl_flag", "gl_djh", "ghs_sn",
                                   "ghs_name", "u_name", "gl_sl", "gl_zje", "gl_zcb",  "gl_lr"};

QString ledgerNote(const QString& row)
{
    return QStringLiteral("select keep_note('l',%1.g_sn,%1.ck_sn,%1.gl_kdrq,%1.gl_flag,%1.gl_djh,%1.ghs_sn,%1.ghs_name);")
        .arg(row);
}

const QStringList& notingTriggers()
{
    static const QStringList t = [] {
        QStringList changed;
        for (const char* c : kLedgerRead)
            changed << QStringLiteral("old.%1 is not new.%1 collate binary").arg(QLatin1String(c));
        const QString goods = QStringLiteral("select keep_note('g',%1.g_sn);");
        // the goods of a class's code: those of a code that goes leave the
        // lists' joins, those of one that comes (a class inserted, or one
        // renamed to another's old code) join them again
        const QString ofClass = QStringLiteral("select keep_note('g',g_sn) from jxc_goods where gc_sn=%1.gc_sn;");
        // Each update trigger of a guarded table names id among its columns
        // although no figure reads it: a connection without keep_note then
        // cannot prepare an update of it, which "update or replace" turns
        // into deleting the row it lands on without the delete triggers (a
        // shell runs without recursive triggers).
        return QStringList{
            QStringLiteral("create trigger jxc_kept_ledger_ins after insert on jxc_goodslist begin %1 end")
                .arg(ledgerNote(QStringLiteral("new"))),
            QStringLiteral("create trigger jxc_kept_ledger_del after delete on jxc_goodslist begin %1 end")
                .arg(ledgerNote(QStringLiteral("old"))),
            QStringLiteral("create trigger jxc_kept_ledger_upd after update on jxc_goodslist when %1 begin %2 %3 end")
                .arg(changed.join(QStringLiteral(" or ")), ledgerNote(QStringLiteral("old")),
                     ledgerNote(QStringLiteral("new"))),
            QStringLiteral("create trigger jxc_kept_ledger_run after update of gl_kc,gl_kczje on jxc_goodslist when "
                           "(old.gl_kc is not new.gl_kc or old.gl_kczje is not new.gl_kczje) and not (%1) begin "
                           "select keep_note('r',new.g_sn,new.ck_sn,new.gl_kdrq); end")
                .arg(changed.join(QStringLiteral(" or "))),
            QStringLiteral("create trigger jxc_kept_goods_ins after insert on jxc_goods begin %1 end")
                .arg(goods.arg(QStringLiteral("new"))),
            QStringLiteral("create trigger jxc_kept_goods_del after delete on jxc_goods begin %1 end")
                .arg(goods.arg(QStringLiteral("old"))),
            QStringLiteral("create trigger jxc_kept_goods_upd after update of id,g_sn,gc_sn on jxc_goods when old.g_sn is "
                           "not new.g_sn or old.gc_sn is not new.gc_sn begin %1 %2 end")
                .arg(goods.arg(QStringLiteral("old")), goods.arg(QStringLiteral("new"))),
            QStringLiteral("create trigger jxc_kept_class_ins after insert on jxc_goodsclass begin %1 end")
                .arg(ofClass.arg(QStringLiteral("new"))),
            QStringLiteral("create trigger jxc_kept_class_del after delete on jxc_goodsclass begin %1 end")
                .arg(ofClass.arg(QStringLiteral("old"))),
            QStringLiteral("create trigger jxc_kept_class_upd after update of id,gc_sn on jxc_goodsclass when old.gc_sn is "
                           "not new.gc_sn begin %1 %2 end")
                .arg(ofClass.arg(QStringLiteral("old")), ofClass.arg(QStringLiteral("new"))),
        };
    }();
    return t;
}

const QStringList kNotingReads{QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_goods"),
                               QStringLiteral("jxc_goodsclass")};

QString nameOf(const QString& createStatement)
{
    // "create trigger NAME ...", "create table NAME (...", "create index if not exists NAME on ..."
    const QStringList words = createStatement.section(QLatin1Char('('), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype at = words.value(2).compare(QLatin1String("if"), Qt::CaseInsensitive) == 0 ? 5 : 2;
    return words.value(at).toLower();
}

// The book's tables and triggers (by lower-case name, each with its text
// after "CREATE TABLE " or "CREATE TRIGGER ").
struct Book {
    QHash<QString, QString> tables, triggers;
    QSet<QString> indexes;

    explicit Book(db::Connection& c)
    {
        for (const auto& r : c.queryNative(QStringLiteral("select type,lower(name),sql from sqlite_master where "
                                                          "type in ('table','trigger','index')"))
                                 .rows) {
            if (r.value(0).toString() == QLatin1String("table"))
                tables.insert(r.value(1).toString(), r.value(2).toString().mid(13));
            else if (r.value(0).toString() == QLatin1String("index"))
                indexes.insert(r.value(1).toString());
            else
                triggers.insert(r.value(1).toString(), r.value(2).toString().mid(15));
        }
    }
    bool hasAll(const QStringList& names) const
    {
        for (const QString& n : names)
            if (!tables.contains(n.toLower()))
                return false;
        return true;
    }
    // each as this program writes it
    bool current(const QStringList& triggerStatements) const
    {
        for (const QString& s : triggerStatements)
            if (triggers.value(nameOf(s)) != s.mid(15))
                return false;
        return true;
    }
    // an older program's table of another form is made again, and so is
    // one an index it is read by is missing from (an older program's index
    // of another form went under another name)
    bool currentTables(const KeptTable& t) const
    {
        for (const QString& s : t.create)
            if (tables.value(nameOf(s)) != s.mid(13))
                return false;
        for (const QString& s : t.indexes)
            if (!indexes.contains(nameOf(s)))
                return false;
        return true;
    }
};

// Whether a write's noted keys keep it (else its own triggers do).
bool noted(const KeptTable& t)
{
    return (t.touched && (t.select || !t.fillOfKeys.isEmpty() || t.derive)) ||
           std::any_of(t.sums.cbegin(), t.sums.cend(), [](const KeptTable::Sums& s) { return !s.shares.isEmpty(); });
}

const KeptTable* byName(const QString& name)
{
    for (const KeptTable* t : all())
        if (t->name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

// The kept table whose triggers a trigger's name says it is: the longest
// name it starts with, followed by "_".
const KeptTable* ownerOf(const QString& trigger)
{
    const KeptTable* owner = nullptr;
    for (const KeptTable* t : all())
        if (trigger.startsWith(t->name.toLower() + QLatin1Char('_')) && (!owner || t->name.size() > owner->name.size()))
            owner = t;
    return owner;
}

QStringList tablesOf(const KeptTable& t)
{
    QStringList names;
    for (const QString& s : t.create)
        names << nameOf(s);
    return names;
}

// Whether it can be made: what it and those it is made from read is there.
bool readsPresent(const Book& b, const KeptTable& t)
{
    if (!b.hasAll(t.reads) || (noted(t) && !b.hasAll(kNotingReads)))
        return false;
    for (const QString& f : t.from)
        if (const KeptTable* source = byName(f); !source || !readsPresent(b, *source))
            return false;
    return true;
}

bool keptIn(const Book& b, const KeptTable& t)
{
    if (!readsPresent(b, t) || !b.currentTables(t) || !b.current(t.triggers))
        return false;
    if (noted(t) && !b.current(notingTriggers()))
        return false;
    // a trigger of another form beside this program's would count twice
    for (auto it = b.triggers.cbegin(); it != b.triggers.cend(); ++it)
        if (ownerOf(it.key()) == &t) {
            bool declared = false;
            for (const QString& s : t.triggers)
                declared = declared || nameOf(s) == it.key();
            if (!declared)
                return false;
        }
    for (const QString& f : t.from)
        if (const KeptTable* source = byName(f); !source || !keptIn(b, *source))
            return false;
    return true;
}

void dropTriggers(db::Connection& c, const Book& b, const std::function<bool(const QString&)>& whose)
{
    for (auto it = b.triggers.cbegin(); it != b.triggers.cend(); ++it)
        if (whose(it.key()))
            c.execNative(QStringLiteral("drop trigger if exists \"%1\"").arg(it.key()));
}

void dropTables(db::Connection& c, const Book& b, const KeptTable& t)
{
    dropTriggers(c, b, [&](const QString& name) { return ownerOf(name) == &t; });
    for (const QString& name : tablesOf(t))
        c.execNative(QStringLiteral("drop table if exists %1").arg(name));
}

QString keyList(const KeptTable& t)
{
    return t.columns.mid(0, t.keyColumns).join(QLatin1Char(','));
}

// The noted keys of a table as the refills' statements read them: the
// table-valued function keep_keys(:keys) gives a row k per key, its values
// as k.k1 .. k.k6 (NULL past its width; NULL, integers, reals and texts
// keep their types) and its place as k.key. :keys is bound as a pointer to
// the keys, read where they lie: passed as one JSON text each key's values
// were parsed again at every use, a third of some refills' time.
class Keys {
public:
    static constexpr int kMostValues = 6;
    explicit Keys(const QList<QVariantList>& keys) : m_count(size_t(keys.size()))
    {
        m_values.reserve(m_count * kMostValues);
        for (const QVariantList& key : keys)
            for (int i = 0; i < kMostValues; ++i) {
                const QVariant v = key.value(i);
                Value& out = m_values.emplace_back();
                if (v.isNull() || i >= key.size())
                    continue;
                if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                    out.type = SQLITE_INTEGER;
                    out.integer = v.toLongLong();
                } else if (v.typeId() == QMetaType::Double) {
                    out.type = SQLITE_FLOAT;
                    out.real = v.toDouble();
                } else {
                    out.type = SQLITE_TEXT;
                    out.text = v.toString().toUtf8();
                }
            }
    }
    static constexpr const char* kName = "keep_keys";
    static constexpr const char* kSchema = "create table x(k1,k2,k3,k4,k5,k6,key,keys hidden)";
    static constexpr int kArgument = kMostValues + 1;   // keys
    size_t count() const { return m_count; }
    // the value of column (0 based) of key row, as the statement's result
    void result(sqlite3_context* ctx, size_t row, int column) const
    {
        if (column >= kMostValues) {
            if (column == kMostValues)
                sqlite3_result_int64(ctx, qint64(row));
            else
                sqlite3_result_null(ctx);
            return;
        }
        const Value& v = m_values[row * kMostValues + size_t(column)];
        switch (v.type) {
        case SQLITE_INTEGER: sqlite3_result_int64(ctx, v.integer); break;
        case SQLITE_FLOAT: sqlite3_result_double(ctx, v.real); break;
        case SQLITE_TEXT: sqlite3_result_text(ctx, v.text.constData(), int(v.text.size()), SQLITE_STATIC); break;
        default: sqlite3_result_null(ctx);
        }
    }
    static constexpr const char* kPointerType = "keep_keys";

private:
    struct Value {
        int type = SQLITE_NULL;
        qint64 integer = 0;
        double real = 0;
        QByteArray text;
    };
    size_t m_count;
    std::vector<Value> m_values;
};

// The rows a writer holds (RowWriter) as its statement reads them: the
// table-valued function keep_rows(?1) gives a row per row held, its values
// as v1 .. v64 (NULL past its width), as they were bound: a row's values
// bound one by one each took the connection's lock, a fifth of a fill's
// writing.
struct HeldRows {
    static constexpr int kMostValues = 64;
    static constexpr const char* kName = "keep_rows";
    static constexpr const char* kPointerType = "keep_rows";
    static const char* schema()
    {
        static const QByteArray s = [] {
            QByteArray columns;
            for (int i = 1; i <= kMostValues; ++i)
                columns += "v" + QByteArray::number(i) + ",";
            return "create table x(" + columns + "rows hidden)";
        }();
        return s.constData();
    }
    static constexpr int kArgument = kMostValues;   // rows
    const HeldValue* values = nullptr;
    int width = 0;
    size_t rows = 0;
    size_t count() const { return rows; }
    void result(sqlite3_context* ctx, size_t row, int column) const
    {
        if (column < width)
            values[row * size_t(width) + size_t(column)].resultTo(ctx);
        else
            sqlite3_result_null(ctx);
    }
};

// An eponymous virtual table over what its hidden argument points to (a
// Source: Keys, HeldRows), read where it lies.
template <class Source>
struct PointedTable {
    struct Cursor : sqlite3_vtab_cursor {
        const Source* source = nullptr;
        size_t row = 0;
    };

    static const char* schema()
    {
        if constexpr (requires { Source::kSchema; })
            return Source::kSchema;
        else
            return Source::schema();
    }

    static int connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**)
    {
        const int rc = sqlite3_declare_vtab(db, schema());
        if (rc != SQLITE_OK)
            return rc;
        *table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
        if (!*table)
            return SQLITE_NOMEM;
        **table = sqlite3_vtab{};
        return SQLITE_OK;
    }

    static int disconnect(sqlite3_vtab* table)
    {
        sqlite3_free(table);
        return SQLITE_OK;
    }

    // Usable only with its argument given.
    static int bestIndex(sqlite3_vtab*, sqlite3_index_info* info)
    {
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (c.iColumn == Source::kArgument && c.op == SQLITE_INDEX_CONSTRAINT_EQ && c.usable) {
                info->aConstraintUsage[i].argvIndex = 1;
                info->aConstraintUsage[i].omit = 1;
                info->idxNum = 1;
                info->estimatedCost = 1000;
                info->estimatedRows = 1000;
                return SQLITE_OK;
            }
        }
        return SQLITE_CONSTRAINT;
    }

    static int open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
    {
        *cursor = new Cursor;
        return SQLITE_OK;
    }

    static int close(sqlite3_vtab_cursor* cursor)
    {
        delete static_cast<Cursor*>(cursor);
        return SQLITE_OK;
    }

    static int filter(sqlite3_vtab_cursor* cursor, int idxNum, const char*, int argc, sqlite3_value** argv)
    {
        Cursor* c = static_cast<Cursor*>(cursor);
        c->source = idxNum == 1 && argc == 1
                        ? static_cast<const Source*>(sqlite3_value_pointer(argv[0], Source::kPointerType))
                        : nullptr;
        c->row = 0;
        return SQLITE_OK;
    }

    static int next(sqlite3_vtab_cursor* cursor)
    {
        ++static_cast<Cursor*>(cursor)->row;
        return SQLITE_OK;
    }

    static int eof(sqlite3_vtab_cursor* cursor)
    {
        const Cursor* c = static_cast<Cursor*>(cursor);
        return !c->source || c->row >= c->source->count();
    }

    static int column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int i)
    {
        const Cursor* c = static_cast<Cursor*>(cursor);
        c->source->result(ctx, c->row, i);
        return SQLITE_OK;
    }

    static int rowid(sqlite3_vtab_cursor* cursor, sqlite_int64* id)
    {
        *id = sqlite_int64(static_cast<Cursor*>(cursor)->row);
        return SQLITE_OK;
    }

    static void add(sqlite3* db)
    {
        static const sqlite3_module module = [] {
            sqlite3_module m{};
            m.xConnect = connect;
            m.xBestIndex = bestIndex;
            m.xDisconnect = disconnect;
            m.xOpen = open;
            m.xClose = close;
            m.xFilter = filter;
            m.xNext = next;
            m.xEof = eof;
            m.xColumn = column;
            m.xRowid = rowid;
            return m;
        }();
        sqlite3_create_module_v2(db, Source::kName, &module, nullptr, nullptr);
    }
};

// keep_exact(x): a fill's exact sum of its figures x, as exactValue reads it
void exactStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* sum = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
    if (!sum)
        sqlite3_result_error_nomem(ctx);
    else if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sum->add(sqlite3_value_double(argv[0]));
}

void exactFinal(sqlite3_context* ctx)
{
    const auto* sum = static_cast<const ExactSum*>(sqlite3_aggregate_context(ctx, 0));
    if (sum && sum->lost)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, sum ? sum->millionths : 0);
}

void addPointedTables(sqlite3* db)
{
    PointedTable<Keys>::add(db);
    PointedTable<HeldRows>::add(db);
    sqlite3_create_function_v2(db, "keep_exact", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, &exactStep,
                               &exactFinal, nullptr);
}

void none(sqlite3*) {}

// A text whose numbered parameters (a pattern whose first capture is the
// number) are each put as `with` gives it for its number.
QString renumbered(const QString& text, const QRegularExpression& numbered, const std::function<QString(int)>& with)
{
    QString out;
    qsizetype at = 0;
    for (auto it = numbered.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at) + with(m.captured(1).toInt());
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// A condition written for one key (:k1, :k2, ...) made one for the key of
// keep_keys' row k.
QString forEachKey(const QString& condition)
{
    static const QRegularExpression param(QStringLiteral(":k(\\d+)"));
    return renumbered(condition, param, [](int n) { return QStringLiteral("k.k%1").arg(n); });
}

// Per column of a table: whether it compares without case.
QList<bool> foldCaseOf(db::Connection& c, const QString& table, const QStringList& columns)
{
    QList<bool> out;
    for (const QString& column : columns) {
        const char* collation = nullptr;
        sqlite3_table_column_metadata(c.handle(), "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                      nullptr, &collation, nullptr, nullptr, nullptr);
        out << (collation && qstricmp(collation, "NOCASE") == 0);
    }
    return out;
}

// The statements that make the noted keys' rows equal to the fill's, all
// keys at once, the fill read once: the kept rows of the keys it does not
// give go one by one by their key, and its rows are written where they
// differ. The keys come first in every join, each finding its own rows
// down the source's index and the table's key.
struct Refill {
    QByteArray fill, write, kept, remove;
};

const Refill& refillOf(db::Connection& c, const KeptTable& t)
{
    static QHash<const KeptTable*, Refill> made;
    const auto known = made.constFind(&t);
    if (known != made.constEnd())
        return *known;
    const QString source =
        !t.select || !t.sourceOfKeys.isEmpty()
            ? t.sourceOfKeys
            : QStringLiteral("a.rowid in (select a.rowid from keep_keys(:keys) k cross join %1 a where %2)")
                  .arg(t.reads.value(0), forEachKey(t.sourceOfKey));
    // a value changed in case alone is written too
    QStringList sets, differs, values, byKey;
    for (const QString& c : t.columns.mid(t.keyColumns)) {
        sets << QStringLiteral("%1=excluded.%1").arg(c);
        differs << QStringLiteral("%1 is not excluded.%1 collate binary").arg(c);
    }
    for (qsizetype i = 0; i < t.columns.size(); ++i)
        values << QStringLiteral("?%1").arg(i + 1);
    for (qsizetype i = 0; i < t.keyColumns; ++i) {
        byKey << QStringLiteral("%1=?%2").arg(t.columns[i]).arg(i + 1);
    }
    const QString columns = t.columns.join(QLatin1Char(','));
    Refill r;
    r.fill = QStringLiteral("select %1 from (%2)")
                 .arg(columns, t.fillOfKeys.isEmpty() ? t.select(source) : t.fillOfKeys)
                 .toUtf8();
    r.write = (QStringLiteral("insert into %1 (%2) values (%3) on conflict (%4) do ")
                   .arg(t.name, columns, values.join(QLatin1Char(',')), keyList(t)) +
               (sets.isEmpty() ? QStringLiteral("nothing")
                               : QStringLiteral("update set %1 where %2")
                                     .arg(sets.join(QLatin1Char(',')), differs.join(QStringLiteral(" or ")))))
                  .toUtf8();
    r.kept = QStringLiteral("select %2 from keep_keys(:keys) k cross join %1 where %3")
                 .arg(t.name, keyList(t), forEachKey(t.rowsOfKey))
                 .toUtf8();
    r.remove = QStringLiteral("delete from %1 where %2").arg(t.name, byKey.join(QStringLiteral(" and "))).toUtf8();
    return *made.insert(&t, r);
}

// A statement of the connection's cache, taken for a while and given back.
class Taken {
public:
    Taken(db::Connection& c, const QByteArray& sql) : m_c(c), m_sql(sql), m_st(c.takeStatement(sql)) {}
    ~Taken()
    {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        m_c.giveBackStatement(m_sql, m_st);
    }
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;
    sqlite3_stmt* operator*() const { return m_st; }
    // :keys pointing to the keys, which outlive the statement's run
    void bind(const Keys& keys)
    {
        sqlite3_bind_pointer(m_st, sqlite3_bind_parameter_index(m_st, ":keys"), const_cast<Keys*>(&keys),
                             Keys::kPointerType, nullptr);
    }
    // steps it: true for a row, false when done
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_st))));
        return false;
    }
    // runs it once with each row of values in turn
    void forEachRow(const std::vector<sqlite3_value*>& values, int width)
    {
        for (size_t at = 0; at + size_t(width) <= values.size(); at += size_t(width)) {
            for (int i = 0; i < width; ++i)
                sqlite3_bind_value(m_st, i + 1, values[at + size_t(i)]);
            step();
            sqlite3_reset(m_st);
        }
    }

private:
    db::Connection& m_c;
    const QByteArray& m_sql;
    sqlite3_stmt* m_st;
};

// Rows a select gave, copied, width values a row.
struct Rows {
    std::vector<sqlite3_value*> values;
    Rows() = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    Rows(Rows&& o) noexcept : values(std::move(o.values)) { o.values.clear(); }
    ~Rows() { clear(); }
    void clear()
    {
        for (sqlite3_value* v : values)
            sqlite3_value_free(v);
        values.clear();
    }
    void read(Taken& select, int width)
    {
        while (select.step())
            for (int i = 0; i < width; ++i)
                values.push_back(sqlite3_value_dup(sqlite3_column_value(*select, i)));
    }
};

// A row's key as written: numbers by value, texts by their bytes. Two
// keys the table tells apart never come out equal (a row the fill gives
// that the table would take for a kept one, or spelt otherwise, is at
// worst deleted and written again).
QByteArray keyOf(const std::vector<sqlite3_value*>& values, size_t at, int keyColumns)
{
    QByteArray key;
    for (int i = 0; i < keyColumns; ++i) {
        sqlite3_value* v = values[at + size_t(i)];
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: key += 'n'; break;
        case SQLITE_INTEGER: key += 'i' + QByteArray::number(sqlite3_value_int64(v)); break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            key += d == std::floor(d) && std::fabs(d) < 9e18 ? 'i' + QByteArray::number(qint64(d))
                                                             : 'r' + QByteArray::number(d, 'g', 17);
            break;
        }
        default: {
            const QByteArray text(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
            key += 't' + QByteArray::number(text.size()) + ':' + text;
        }
        }
        key += '\x1f';
    }
    return key;
}

// The noted keys' rows of one table made equal to the fill's; the rows
// written handed over (kept) for the tables made from it.
void refill(db::Connection& c, const KeptTable& t, const Keys& keys, std::vector<sqlite3_value*>* kept = nullptr)
{
    const Refill& r = refillOf(c, t);
    const int width = int(t.columns.size());
    Rows filled, before;
    {
        Taken fill(c, r.fill);
        fill.bind(keys);
        filled.read(fill, width);
    }
    {
        // read before any goes, as a row deleted under a running select
        // might be met again or skipped
        Taken select(c, r.kept);
        select.bind(keys);
        before.read(select, t.keyColumns);
    }
    // A kept row whose key the fill spells otherwise now (the row that
    // named it went, or is spelt anew) goes too, and is written afresh:
    // the upsert would keep the key as it was, and setting the key there
    // moves the row even where it is unchanged.
    QSet<QByteArray> given;
    for (size_t at = 0; at < filled.values.size(); at += size_t(width))
        given.insert(keyOf(filled.values, at, t.keyColumns));
    Taken remove(c, r.remove);
    for (size_t at = 0; at < before.values.size(); at += size_t(t.keyColumns)) {
        if (given.contains(keyOf(before.values, at, t.keyColumns)))
            continue;
        for (int i = 0; i < t.keyColumns; ++i)
            sqlite3_bind_value(*remove, i + 1, before.values[at + size_t(i)]);
        remove.step();
        sqlite3_reset(*remove);
    }
    Taken(c, r.write).forEachRow(filled.values, width);
    if (kept)
        kept->swap(filled.values);
}

Touched touchedOf(const QVariantList& note)
{
    Touched t;
    const QString source = note.value(0).toString();
    t.source = source == QLatin1String("g")   ? Touched::Source::Goods
               : source == QLatin1String("r") ? Touched::Source::Running
                                              : Touched::Source::Ledger;
    t.goods = note.value(1);
    t.warehouse = note.value(2);
    t.date = note.value(3);
    t.kind = note.value(4);
    t.number = note.value(5);
    t.partyCode = note.value(6);
    t.partyName = note.value(7);
    return t;
}

// A key's values appended as bytes, to keep each key once: each value's
// type and text, texts of the columns compared without case (fold) with
// ASCII letters folded as SQLite's NOCASE does. Texts go in as their
// UTF-16 units after their length, without a copy made of each.
void appendKey(QByteArray& out, const QVariant& v, bool fold)
{
    if (v.isNull()) {
        out += 'n';
        return;
    }
    const auto appendRaw = [&out](const auto& value) {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += 'i';
        appendRaw(v.toLongLong());
        break;
    case QMetaType::Double:
        out += 'r';
        appendRaw(v.toDouble());
        break;
    default: {
        const QString text = v.toString();
        out += v.typeId() == QMetaType::QString ? 't' : 'o';
        appendRaw(v.typeId());
        appendRaw(text.size());
        const qsizetype at = out.size();
        out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
        if (fold)
            for (qsizetype i = 0; i < text.size(); ++i)
                if (const char16_t u = text[i].unicode(); u >= 'A' && u <= 'Z') {
                    const char16_t lower = char16_t(u - 'A' + 'a');
                    std::memcpy(out.data() + at + i * qsizetype(sizeof lower), &lower, sizeof lower);
                }
    }
    }
}

// A walk's running figures of a row whose change was noted touch no key
// that note does not (most rows a posting writes are walked straight
// after): those notes go before each table's keys are made from them.
void dropRunningOfNotedRows(QList<Touched>& touched)
{
    const auto rowOf = [](const Touched& t) {
        QByteArray key;
        appendKey(key, t.goods, false);
        appendKey(key, t.warehouse, false);
        appendKey(key, t.date, false);
        return key;
    };
    QSet<QByteArray> noted;
    for (const Touched& t : std::as_const(touched))
        if (t.ledger())
            noted.insert(rowOf(t));
    if (noted.isEmpty())
        return;
    touched.removeIf([&](const Touched& t) { return t.source == Touched::Source::Running && noted.contains(rowOf(t)); });
}

// The keys the notes touch, each once; keys from a month: those alike but
// for the month (texts compared without case, as the kept tables' keys
// are) one key from the earliest.
QList<QVariantList> keysOf(const std::function<QList<QVariantList>(const Touched&)>& touchedBy,
                           const QList<Touched>& touched, bool fromMonth)
{
    QHash<QByteArray, qsizetype> at;
    QList<QVariantList> keys;
    QByteArray text;
    for (const Touched& one : touched)
        for (const QVariantList& key : touchedBy(one)) {
            text.clear();
            for (qsizetype i = 0; i < key.size() - (fromMonth ? 1 : 0); ++i)
                appendKey(text, key[i], fromMonth);
            const auto known = at.constFind(text);
            if (known == at.constEnd()) {
                at.insert(text, keys.size());
                keys << key;
            } else if (fromMonth && key.last().toString() < keys[*known].last().toString()) {
                keys[*known].last() = key.last();
            }
        }
    return keys;
}

// A value read from a statement.
QVariant valueOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    }
}

}  // namespace

// A plain sum kept by adding changes equals a fresh fill only while its
// figures stay where a double holds six decimals exactly: past that, a
// figure added and taken out again (a cost of 1e27 on one goods) swallows
// what was small beside it, and a fill adding the rows in another order
// rounds otherwise. A table of plain sums one of whose rows, changes or
// figures added reaches this is filled again whole before the commit. An
// exact sum counts millionths in 64 bits instead, lost past kMillionthsBelow.
namespace {

constexpr double kExactBelow = ExactSum::kExactBelow;
constexpr double kMillionthsBelow = ExactSum::kMillionthsBelow;

}  // namespace

QString exactValue(const QString& value, const QString& count)
{
    return QStringLiteral("coalesce(cast(%2 as real)/1e6,round(%1,6))").arg(value, count);
}

QString exactValue(int value, int count)
{
    return exactValue(QStringLiteral("?%1").arg(value), QStringLiteral("?%1").arg(count));
}

namespace {

// The tables of sums whose changes left them where adding is not exact, by
// connection, taken before its commit (writers on other threads alike).
QHash<const db::Connection*, QStringList> g_inexact;
QMutex g_inexactLock;

void noteInexact(const db::Connection& c, const QString& table)
{
    const QMutexLocker lock(&g_inexactLock);
    QStringList& tables = g_inexact[&c];
    if (!tables.contains(table))
        tables << table;
}

QStringList takeInexact(const db::Connection& c)
{
    const QMutexLocker lock(&g_inexactLock);
    return g_inexact.take(&c);
}

}  // namespace

// The shares of a table of sums, taken out and put in again or handed
// over by its triggers: the net change of each of its rows.
class SumChanges::Net {
public:
    Net(db::Connection& c, const KeptTable::Sums& s)
        : m_c(c), m_s(s), m_foldCase(foldCaseOf(c, s.table, s.columns.mid(0, s.keyColumns)))
    {
        for (qsizetype i = s.keyColumns + 1; i < s.columns.size(); ++i)
            m_exact.push_back(s.exact.contains(s.columns[i]));
    }
    // adds the shares the statement gives, sign given
    void add(const QByteArray& sql, const Keys& keys, int sign)
    {
        Taken shares(m_c, sql);
        shares.bind(keys);
        const int k = m_s.keyColumns;
        const int width = int(m_s.columns.size());
        std::vector<double> sums(size_t(width - k - 1));
        while (shares.step()) {
            QVariantList key;
            for (int i = 0; i < k; ++i)
                key << valueOf(sqlite3_column_value(*shares, i));
            for (int i = k + 1; i < width; ++i)
                sums[size_t(i - k - 1)] = sign * sqlite3_column_double(*shares, i);
            add(key, sign * sqlite3_column_int64(*shares, k), sums);
        }
    }
    // each figure a share of its own, looked at as it is added
    void add(const QVariantList& key, qint64 count, const std::vector<double>& sums)
    {
        Row& row = rowOf(key);
        row.count += count;
        for (size_t i = 0; i < row.sums.size() && i < sums.size(); ++i)
            row.sums[i].add(sums[i]);
    }
    void add(const QVariantList& key, qint64 count, const std::vector<ExactSum>& sums)
    {
        Row& row = rowOf(key);
        row.count += count;
        for (size_t i = 0; i < row.sums.size() && i < sums.size(); ++i)
            row.sums[i].add(sums[i]);
    }
    // the net changes written; a row whose count came to 0 goes
    void write()
    {
        const int k = m_s.keyColumns;
        QStringList byKey, values, adds;
        for (int i = 0; i < k; ++i) {
            byKey << QStringLiteral("%1=?%2").arg(m_s.columns[i]).arg(i + 1);
            values << QStringLiteral("?%1").arg(i + 1);
        }
        const QString count = m_s.columns[k];
        values << QStringLiteral("?%1").arg(k + 1);
        QStringList written = m_s.columns;
        adds << QStringLiteral("%1=%1+excluded.%1").arg(count);
        // an exact sum's change is bound as its millionths, written to its
        // count and, in value, to its figure
        const auto inMillionths = [this, k](qsizetype i) { return m_exact[size_t(i - k - 1)]; };
        for (qsizetype i = k + 1; i < m_s.columns.size(); ++i) {
            const QString& c = m_s.columns[i];
            if (inMillionths(i)) {
                values << QStringLiteral("cast(?%1 as real)/1e6").arg(i + 1);
                written << c + QStringLiteral("_m");
                adds << QStringLiteral("%1_m=%1_m+excluded.%1_m,%1=cast(%1_m+excluded.%1_m as real)/1e6").arg(c);
            } else {
                values << QStringLiteral("round(?%1,6)").arg(i + 1);
                adds << QStringLiteral("%1=round(%1+excluded.%1,6)").arg(c);
            }
        }
        for (qsizetype i = k + 1; i < m_s.columns.size(); ++i)
            if (inMillionths(i))
                values << QStringLiteral("?%1").arg(i + 1);
        for (const QString& first : m_s.firstWritten) {
            const qsizetype is = first.indexOf(QLatin1Char('='));
            written << first.left(is);
            values << first.mid(is + 1);
        }
        // a table whose rows another counts is written by an insert of a
        // row not there (which so appears) and else an update, as an
        // upsert cannot tell them apart (one giving back the row's count
        // through "returning" made a temporary table at every row)
        const QString insert = QStringLiteral("insert into %1 (%2) values (%3) on conflict (%4) do ")
                                   .arg(m_s.table, written.join(QLatin1Char(',')), values.join(QLatin1Char(',')),
                                        m_s.columns.mid(0, k).join(QLatin1Char(',')));
        // a row is changed only where adding stays exact (a row not
        // changed so is then looked at: its table goes whole)
        // (a count of millionths past 64 bits turns to a double, and a lost
        // one is null)
        QStringList exactAdd, exactUpdate, beyond;
        for (qsizetype i = k + 1; i < m_s.columns.size(); ++i) {
            const bool millionths = inMillionths(i);
            const QString c = m_s.columns[i] + (millionths ? QStringLiteral("_m") : QString());
            const QString limit = QString::number(millionths ? kMillionthsBelow : kExactBelow, 'g', 17);
            if (!millionths)
                exactAdd << QStringLiteral("abs(%1)<%2").arg(c, limit);
            exactAdd << QStringLiteral("abs(%1+excluded.%1)<%2").arg(c, limit);
            exactUpdate << QStringLiteral("abs(%1)<%3 and abs(%1+?%2)<%3").arg(c).arg(i + 1).arg(limit);
            beyond << (millionths ? QStringLiteral("%1 is null or not abs(%1+?%2)<%3")
                                    : QStringLiteral("abs(%1)>=%3 or abs(%1+?%2)>=%3"))
                          .arg(c)
                          .arg(i + 1)
                          .arg(limit);
        }
        const QString exactWhere = exactAdd.isEmpty() ? QString() : QStringLiteral(" where ") + exactAdd.join(QStringLiteral(" and "));
        const QByteArray upsert =
            (insert + (m_counter ? QStringLiteral("nothing")
                                 : QStringLiteral("update set ") + adds.join(QLatin1Char(',')) + exactWhere))
                .toUtf8();
        // the upsert's sums as it adds them
        QStringList sets{QStringLiteral("%1=%1+?%2").arg(count).arg(k + 1)};
        for (qsizetype i = k + 1; i < m_s.columns.size(); ++i)
            sets << (inMillionths(i) ? QStringLiteral("%1_m=%1_m+?%2,%1=cast(%1_m+?%2 as real)/1e6")
                              : QStringLiteral("%1=round(%1+round(?%2,6),6)"))
                        .arg(m_s.columns[i])
                        .arg(i + 1);
        const QByteArray update = QStringLiteral("update %1 set %2 where %3")
                                      .arg(m_s.table, sets.join(QLatin1Char(',')),
                                           (byKey + exactUpdate).join(QStringLiteral(" and ")))
                                      .toUtf8();
        // a table of counts alone is exact
        const QByteArray large = QStringLiteral("select 1 from %1 where %2 and (%3)")
                                     .arg(m_s.table, byKey.join(QStringLiteral(" and ")),
                                          beyond.isEmpty() ? QStringLiteral("false") : beyond.join(QStringLiteral(" or ")))
                                     .toUtf8();
        const QByteArray remove = QStringLiteral("delete from %1 where %2 and %3+?%4<=0")
                                      .arg(m_s.table, byKey.join(QStringLiteral(" and ")), count)
                                      .arg(k + 1)
                                      .toUtf8();
        Taken add(m_c, upsert), gone(m_c, remove), change(m_c, update), exact(m_c, large);
        bool inexact = false;
        // a row's key, and its count and sums where the statement takes them
        // (whether it gave a row)
        const auto run = [this, k](Taken& st, const Row& row, bool sums) {
            for (int i = 0; i < k; ++i)
                db::bindValue(*st, i + 1, row.key[i]);
            sqlite3_bind_int64(*st, k + 1, row.count);
            for (size_t i = 0; sums && i < row.sums.size(); ++i) {
                if (m_exact[i])
                    sqlite3_bind_int64(*st, k + 2 + int(i), row.sums[i].millionths);
                else
                    sqlite3_bind_double(*st, k + 2 + int(i), row.sums[i].plain);
            }
            const bool gave = st.step();
            sqlite3_reset(*st);
            return gave;
        };
        for (const Row& row : m_rows) {
            bool changed = row.count != 0;
            for (size_t i = 0; i < row.sums.size(); ++i) {
                const ExactSum& sum = row.sums[i];
                changed = changed || sum.millionths != 0 || sum.plain != 0 || sum.lost || sum.large;
                // a figure added or the change beyond exact adding
                inexact = inexact || (m_exact[i] ? sum.lost : sum.large);
            }
            if (!changed)
                continue;
            // an update that changed nothing: the row is not there, or
            // stands beyond exact adding
            const auto changeExactly = [&] {
                run(change, row, true);
                if (sqlite3_changes(m_c.handle()) == 0 && !beyond.isEmpty())
                    inexact = inexact || run(exact, row, true);
            };
            // a row whose count comes to 0 is deleted at once (an
            // un-approval's rows: written first, each took two or three
            // seeks), else changed; one not there is left so, as written
            // it would go at once
            if (row.count < 0) {
                run(gone, row, false);
                if (sqlite3_changes(m_c.handle()) == 0)
                    changeExactly();
                else if (m_counter)
                    m_counter->add(row.key.mid(0, m_counter->m_s.keyColumns), -1, std::vector<double>{});
                continue;
            }
            run(add, row, true);
            // a row counts while it is there
            const bool appeared = m_counter && sqlite3_changes(m_c.handle()) > 0;
            if (m_counter && !appeared)
                changeExactly();
            else if (!m_counter && sqlite3_changes(m_c.handle()) == 0)
                inexact = true;   // there, and beyond exact adding
            if (appeared)
                m_counter->add(row.key.mid(0, m_counter->m_s.keyColumns), 1, std::vector<double>{});
        }
        if (inexact)
            noteInexact(m_c, m_s.table);
    }

    // the table of sums that counts this one's rows, written after it
    void countInto(Net* counter) { m_counter = counter; }
    const KeptTable::Sums& sums() const { return m_s; }

private:
    struct Row {
        QVariantList key;
        qint64 count = 0;
        std::vector<ExactSum> sums;
    };
    Row& rowOf(const QVariantList& key)
    {
        QByteArray text;
        for (qsizetype i = 0; i < key.size(); ++i)
            appendKey(text, key[i], m_foldCase.value(i));
        qsizetype at = m_index.value(text, -1);
        if (at < 0) {
            at = qsizetype(m_rows.size());
            m_index.insert(text, at);
            m_rows.push_back({key, 0, std::vector<ExactSum>(m_exact.size())});
        }
        return m_rows[size_t(at)];
    }
    db::Connection& m_c;
    const KeptTable::Sums& m_s;
    Net* m_counter = nullptr;
    QList<bool> m_foldCase;
    std::vector<bool> m_exact;   // of each sum, whether counted in millionths
    QHash<QByteArray, qsizetype> m_index;
    std::vector<Row> m_rows;
};

SumChanges::SumChanges(db::Connection& c, const KeptTable::Sums& sums) : m_net(std::make_unique<Net>(c, sums)) {}

SumChanges::~SumChanges() = default;

void SumChanges::add(const QVariantList& key, qint64 count, const std::vector<double>& sums)
{
    m_net->add(key, count, sums);
}

void SumChanges::add(const QVariantList& key, qint64 count, const std::vector<ExactSum>& sums)
{
    m_net->add(key, count, sums);
}

void SumChanges::write()
{
    m_net->write();
}

namespace {

using Net = SumChanges::Net;

void pauseOn(db::Connection& c, const QStringList& names);
void ensureOn(db::Connection& c, const Progress& progress);

}  // namespace

bool inBook(db::Connection& c, const QStringList& tables)
{
    for (const QString& t : tables)
        if (sqlite3_table_column_metadata(c.handle(), "main", t.toUtf8().constData(), nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    return true;
}

namespace {

using HandedShares = QHash<QString, QList<const db::Connection::Share*>>;   // by table, lower case

// The shares handed over that keep a table of sums: its own table's, or
// those of the table it takes them from (sharesOf), each of its columns
// that table's of the same name, the key's others left out.
void addHanded(Net& net, const KeptTable::Sums& s, const HandedShares& handed)
{
    if (s.sharesOf.isEmpty()) {
        for (const db::Connection::Share* one : handed.value(s.table.toLower()))
            net.add(one->key, one->count, one->sums);
        return;
    }
    const KeptTable::Sums* source = nullptr;
    for (const KeptTable* t : all())
        for (const KeptTable::Sums& other : t->sums)
            if (other.table.compare(s.sharesOf, Qt::CaseInsensitive) == 0)
                source = &other;
    // where each of its key's values and sums lies in the source's
    std::vector<qsizetype> key, sums;
    for (qsizetype i = 0; source && i < s.columns.size(); ++i) {
        const qsizetype at = source->columns.indexOf(s.columns[i]);
        if (i < s.keyColumns && at >= 0 && at < source->keyColumns)
            key.push_back(at);
        else if (i > s.keyColumns && at > source->keyColumns)
            sums.push_back(at - source->keyColumns - 1);
        else if (i != s.keyColumns)
            source = nullptr;
    }
    if (!source)
        throw db::DbError(QStringLiteral("%1 takes no shares of %2").arg(s.table, s.sharesOf));
    QVariantList of;
    std::vector<ExactSum> summed(sums.size());
    for (const db::Connection::Share* one : handed.value(s.sharesOf.toLower())) {
        of.clear();
        for (const qsizetype at : key)
            of << one->key.value(at);
        for (size_t i = 0; i < sums.size(); ++i)
            summed[i] = one->sums.size() > size_t(sums[i]) ? one->sums[size_t(sums[i])] : ExactSum{};
        net.add(of, one->count, summed);
    }
}

// What the refill of a commit on this thread tells (CommitProgress).
thread_local Progress t_commitProgress;

// A write that touched more keys of a table than this (a whole ledger
// walked again, an import) fills it again whole, cheaper than key by key.
constexpr qsizetype kWholeTable = 50000;

// Before a writer's transaction commits: each noted key's rows of every
// kept table whose tables are in the book made again (sums: the keys'
// shares taken out before any refill, put in again after all). Runs in the
// writer's transaction on its own connection.
void refillNoted(db::Connection& c)
{
    takeInexact(c);   // of a write that failed before its commit
    // the commit's progress in thousandths: reading the notes (a million
    // rows walked again note 300,000 keys, seconds), finding the keys of
    // each table, the refills and writes each a tick, and a fill of whole
    // tables most of it
    const Progress& progress = t_commitProgress;
    constexpr int kScale = 1000, kNotesShare = 150, kKeysShare = 100;
    int at = 0;
    const auto tell = [&](int now) {
        at = now;
        if (progress)
            progress(at, kScale);
    };
    tell(0);
    bool overflowed = false;
    QList<Touched> touched;
    {
        const QList<QVariantList> notes = c.takeNotes(&overflowed);
        touched.reserve(notes.size());
        for (qsizetype i = 0; i < notes.size(); ++i) {
            touched << touchedOf(notes[i]);
            if (i % 8192 == 8191)
                tell(int(qint64(i) * kNotesShare / notes.size()));
        }
    }
    dropRunningOfNotedRows(touched);
    tell(kNotesShare);
    bool doubtful = false;
    const QList<db::Connection::Share> shares = c.takeShares(&doubtful);
    HandedShares sharesOf;
    for (const db::Connection::Share& one : shares)
        sharesOf[one.table.toLower()] << &one;
    struct Refilling {
        const KeptTable* t;
        QList<QVariantList> noted;
        std::unique_ptr<Keys> keys;
        Rows written;   // for the tables made from it
    };
    struct Summing {
        const KeptTable* t;
        const KeptTable::Sums* s;
        std::unique_ptr<Keys> keys;
        std::unique_ptr<Net> net;
    };
    std::vector<Refilling> refills;
    std::vector<Summing> sums;
    std::vector<std::unique_ptr<Net>> handed;   // the shares the triggers handed over
    struct Deriving {
        const KeptTable* t;
        QList<QVariantList> keys;
    };
    QList<Deriving> derived;
    QStringList whole;
    int table = 0;
    for (const KeptTable* t : all()) {
        if (!inBook(c, tablesOf(*t)))
            continue;
        for (const KeptTable::Sums& s : t->sums) {
            if (!s.shares.isEmpty() || shares.isEmpty())
                continue;
            if (doubtful) {
                whole << t->name;
                break;
            }
            handed.push_back(std::make_unique<Net>(c, s));
            addHanded(*handed.back(), s, sharesOf);
            for (const auto& counted : handed)
                if (counted->sums().table.compare(s.countsRowsOf, Qt::CaseInsensitive) == 0)
                    counted->countInto(handed.back().get());
        }
        tell(kNotesShare + int(qint64(++table) * kKeysShare / int(all().size())));
        if (!noted(*t))
            continue;
        bool goes = overflowed;
        for (const QString& f : t->from)
            goes = goes || whole.contains(f);
        // a table filled whole needs no keys
        QList<std::pair<const KeptTable::Sums*, QList<QVariantList>>> keys;
        if (t->touched && !goes)
            keys.append({nullptr, keysOf(t->touched, touched, t->keysFromMonth)});
        for (const KeptTable::Sums& s : t->sums)
            if (!goes)
                keys.append({&s, keysOf(s.touched, touched, t->keysFromMonth)});
        for (const auto& one : std::as_const(keys))
            goes = goes || one.second.size() > kWholeTable;
        if (goes) {
            whole << t->name;
            continue;
        }
        for (const auto& [s, k] : std::as_const(keys)) {
            if (k.isEmpty())
                continue;
            if (!s && t->derive)
                derived.append({t, k});
            else if (!s)
                refills.push_back({t, k, std::make_unique<Keys>(k), {}});
            else
                sums.push_back({t, s, std::make_unique<Keys>(k), std::make_unique<Net>(c, *s)});
        }
    }
    const int steps = std::max(1, int(refills.size() + sums.size() + derived.size()));
    const int stepsFrom = at, stepsShare = whole.isEmpty() ? kScale - at : 100;
    int step = 0;
    const auto tick = [&] { tell(stepsFrom + ++step * stepsShare / steps); };
    for (const auto& net : handed)
        net->write();
    for (Summing& s : sums)
        s.net->add(s.s->shares.toUtf8(), *s.keys, -1);
    std::vector<std::pair<const Deriving*, std::function<void(const Refilled*)>>> afterRefills;
    for (const Deriving& d : std::as_const(derived))
        afterRefills.push_back({&d, d.t->derive(c, d.keys)});
    const auto madeFrom = [&](const KeptTable& t) {
        return std::any_of(derived.cbegin(), derived.cend(),
                           [&](const Deriving& d) { return d.t->from.value(0) == t.name; });
    };
    for (Refilling& r : refills) {
        refill(c, *r.t, *r.keys, madeFrom(*r.t) ? &r.written.values : nullptr);
        tick();
    }
    for (Summing& s : sums) {
        s.net->add(s.s->shares.toUtf8(), *s.keys, 1);
        s.net->write();
        tick();
    }
    for (const auto& [d, write] : afterRefills) {
        const auto source = std::find_if(refills.cbegin(), refills.cend(),
                                         [&](const Refilling& r) { return r.t->name == d->t->from.value(0); });
        Refilled given;
        if (source != refills.cend())
            given = {&source->noted, int(source->t->columns.size()), &source->written.values};
        write(source != refills.cend() ? &given : nullptr);
        tick();
    }
    // a table of sums its changes left beyond exact adding: its table
    // filled again whole, as a fresh fill makes it
    for (const QString& table : takeInexact(c))
        for (const KeptTable* t : all())
            if (tablesOf(*t).contains(table.toLower()) && !whole.contains(t->name))
                whole << t->name;
    if (!whole.isEmpty()) {
        pauseOn(c, whole);
        ensureOn(c, progress ? Progress([&](int done, int total) {
            if (total > 0)
                progress(at + int(qint64(kScale - at) * std::clamp(done, 0, total) / total), kScale);
        })
                             : Progress());
    }
    if (progress)
        progress(kScale, kScale);
}

}  // namespace

void fillBySelect(db::Connection& c, const KeptTable& t, const Progress& progress)
{
    const QList<db::Params> slices = t.slices ? t.slices(c) : QList<db::Params>{db::Params{}};
    const QString step = QStringLiteral("insert into %1 (%2) select %2 from (%3) where true")
                             .arg(t.name, t.columns.join(QLatin1Char(',')),
                                  t.select(t.slices ? t.sliceWhere : QStringLiteral("1")));
    for (qsizetype i = 0; i < slices.size(); ++i) {
        if (progress)
            progress(int(i), int(slices.size()));
        c.execNative(step, slices[i]);
    }
    if (progress)
        progress(int(slices.size()), int(slices.size()));
}

namespace {

void fill(db::Connection& c, const KeptTable& t, const Progress& progress)
{
    if (t.fill)
        t.fill(c, progress);
    else
        fillBySelect(c, t, progress);
}

void make(db::Connection& c, const KeptTable& t, const Progress& progress)
{
    for (const QString& s : t.create)
        c.execNative(s);
    fill(c, t, progress);
    for (const QString& s : t.indexes)
        c.execNative(s);
    for (const QString& s : t.triggers)
        c.execNative(s);
}

void ensureOn(db::Connection& c, const Progress& progress)
{
    const Book book(c);
    QList<const KeptTable*> stale;
    QSet<QString> remade;
    for (const KeptTable* t : all()) {
        bool fromRemade = false;
        for (const QString& f : t->from)
            fromRemade = fromRemade || remade.contains(f);
        if (readsPresent(book, *t) && (fromRemade || !keptIn(book, *t))) {
            stale << t;
            remade.insert(t->name);
        }
    }
    const bool noting = book.hasAll(kNotingReads);
    if (stale.isEmpty() && (!noting || book.current(notingTriggers())))
        return;
    db::Transaction tx(c);
    for (auto it = stale.crbegin(); it != stale.crend(); ++it)
        dropTables(c, book, **it);
    if (noting && !book.current(notingTriggers())) {
        dropTriggers(c, book, [](const QString& name) { return name.startsWith(kNotePrefix); });
        for (const QString& s : notingTriggers())
            c.execNative(s);
    }
    c.invalidateSchema();
    // one bar over all the tables made, each its share: restarted at every
    // table, it ran to the end and back again several times
    constexpr int kShare = 1000;
    const int count = int(stale.size());
    for (int i = 0; i < count; ++i)
        make(c, *stale[i], progress ? Progress([&progress, i, count](int done, int total) {
            const qint64 part = total > 0 ? qint64(std::clamp(done, 0, total)) * kShare / total : 0;
            progress(int(i * kShare + part), count * kShare);
        })
                                    : Progress());
    if (progress)
        progress(count * kShare, count * kShare);
    c.invalidateSchema();
    tx.commit();
}

void pauseOn(db::Connection& c, const QStringList& names)
{
    db::Transaction tx(c);
    const Book book(c);
    QSet<QString> going;
    for (const KeptTable* t : all()) {
        bool goes = names.isEmpty() || names.contains(t->name, Qt::CaseInsensitive);
        for (const QString& f : t->from)
            goes = goes || going.contains(f);
        if (goes)
            going.insert(t->name);
    }
    for (auto it = all().crbegin(); it != all().crend(); ++it)
        if (going.contains((*it)->name))
            dropTables(c, book, **it);
    if (names.isEmpty())
        dropTriggers(c, book, [](const QString& name) { return name.startsWith(kNotePrefix); });
    c.invalidateSchema();
    tx.commit();
}

// Set before any write: a static initializer of the routine every book's
// opening runs.
const bool g_hooked = (db::setNotesHook(&refillNoted), db::addConnectionSetup(&addPointedTables, &none), true);

}  // namespace

void ensure(const Progress& progress)
{
    Q_UNUSED(g_hooked);
    ensureOn(accountDb(), progress);
}

void pause(const QStringList& names)
{
    pauseOn(accountDb(), names);
}

CommitProgress::CommitProgress(Progress progress) : m_was(std::exchange(t_commitProgress, std::move(progress))) {}

CommitProgress::~CommitProgress()
{
    t_commitProgress = std::move(m_was);
}


bool isKept(const QString& name)
{
    const KeptTable* t = byName(name);
    return t && keptIn(Book(accountDb()), *t);
}

bool plainText(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_TEXT &&
           !std::memchr(sqlite3_value_text(v), 0, size_t(sqlite3_value_bytes(v)));
}

void fillByMonth(db::Connection& c, const MonthPass& pass, const Progress& progress)
{
    const qint64 total =
        c.queryNative(QStringLiteral("select count(*) from jxc_goodslist")).rows.value(0).value(0).toLongLong();
    PreparedStmt rows(pass.rows.toUtf8(), c);
    QByteArray month, folded;   // the last row's, and as its run compares them
    QList<QByteArray> months;   // of the run, as stored
    bool whole = true;
    const auto runEnds = [&] {
        if (whole) {
            pass.write();
        } else {
            pass.forget();
            for (const QByteArray& m : std::as_const(months))
                c.execNative(pass.byMonth, db::Params::of({{QStringLiteral("m"), QString::fromUtf8(m)}}));
        }
        months.clear();
        whole = true;
    };
    qint64 done = 0;
    while (rows.step()) {
        const auto* m = rows.rawText(pass.monthColumn);
        const int bytes = rows.bytes(pass.monthColumn);
        if (QByteArrayView(m, bytes) != QByteArrayView(month)) {
            month = QByteArray(reinterpret_cast<const char*>(m), bytes);
            if (!sameFolded(m, bytes, folded)) {
                if (!months.isEmpty())
                    runEnds();
                foldInto(folded, m, bytes);
            }
            if (!months.contains(month))
                months << month;
        }
        whole = whole && pass.add(rows);
        if (++done % 8192 == 0 && progress)
            progress(int(std::min(done, total) * 1000 / std::max<qint64>(total, 1)), 1000);
    }
    if (!months.isEmpty())
        runEnds();
    if (progress)
        progress(1000, 1000);
}

void drop(db::Connection& c)
{
    const Book book(c);
    for (auto it = all().crbegin(); it != all().crend(); ++it)
        dropTables(c, book, **it);
    dropTriggers(c, book, [](const QString& name) { return name.startsWith(kNotePrefix); });
    c.invalidateSchema();
}

namespace {

// The number of rows a writer's statement takes.
constexpr int kRowsAStep = 256;

// A parameter of a writer's row, ?N.
const QRegularExpression& parameter()
{
    static const QRegularExpression p(QStringLiteral("\\?(\\d+)"));
    return p;
}

}  // namespace

namespace {

quint32 hashOf(QByteArrayView text)
{
    quint64 h = 0xcbf29ce484222325ull;   // FNV-1a: Qt's hash of a byte array cost more than a row's reading
    for (const char c : text)
        h = (h ^ uchar(c)) * 0x100000001b3ull;
    return quint32(h ^ (h >> 32));
}

}  // namespace

int TextIds::id(const unsigned char* p, int n)
{
    const QByteArrayView text(p, n);
    const quint32 h = hashOf(text);
    if (m_last >= 0 && m_hashes[size_t(m_last)] == h && QByteArrayView(m_texts[size_t(m_last)]) == text)
        return m_last;
    if (2 * (m_texts.size() + 1) > m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
        const int id = m_slots[at];
        if (id < 0) {
            m_slots[at] = m_last = int(m_texts.size());
            m_texts.emplace_back(text.data(), text.size());
            m_hashes.push_back(h);
            return m_last;
        }
        if (m_hashes[size_t(id)] == h && QByteArrayView(m_texts[size_t(id)]) == text)
            return m_last = id;
    }
}

void TextIds::grow()
{
    m_slots.assign(std::max<size_t>(64, 2 * m_slots.size()), -1);
    const size_t mask = m_slots.size() - 1;
    for (size_t id = 0; id < m_texts.size(); ++id) {
        size_t at = m_hashes[id] & mask;
        while (m_slots[at] >= 0)
            at = (at + 1) & mask;
        m_slots[at] = int(id);
    }
}

std::vector<int> TextIds::places() const
{
    std::vector<QByteArray> small;
    small.reserve(m_texts.size());
    for (const QByteArray& t : m_texts)
        small.push_back(folded(t.constData(), t.size()));
    std::vector<int> order(m_texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return small[size_t(a)] < small[size_t(b)]; });
    std::vector<int> place(m_texts.size());
    int at = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && small[size_t(order[i])] != small[size_t(order[i - 1])])
            ++at;
        place[size_t(order[i])] = at;
    }
    return place;
}

void TextIds::clear()
{
    m_texts.clear();
    m_hashes.clear();
    std::fill(m_slots.begin(), m_slots.end(), -1);
    m_last = -1;
}

HeldValue::~HeldValue()
{
    sqlite3_value_free(m_other);
}

HeldValue::HeldValue(HeldValue&& o) noexcept
    : m_type(o.m_type), m_integer(o.m_integer), m_real(o.m_real), m_text(std::move(o.m_text)), m_other(o.m_other)
{
    o.m_other = nullptr;
    o.m_type = Null;
}

HeldValue& HeldValue::operator=(HeldValue&& o) noexcept
{
    if (this != &o) {
        sqlite3_value_free(m_other);
        m_type = o.m_type;
        m_integer = o.m_integer;
        m_real = o.m_real;
        m_text = std::move(o.m_text);
        m_other = o.m_other;
        o.m_other = nullptr;
        o.m_type = Null;
    }
    return *this;
}

void HeldValue::setNull()
{
    sqlite3_value_free(m_other);
    m_other = nullptr;
    m_type = Null;
}

void HeldValue::set(qint64 v)
{
    setNull();
    m_type = Integer;
    m_integer = v;
}

void HeldValue::set(double v)
{
    setNull();
    m_type = Real;
    m_real = v;
}

void HeldValue::set(const QByteArray& text)
{
    setNull();
    m_type = Text;
    m_text = text.isNull() ? QByteArray("") : text;
}

void HeldValue::set(QByteArrayView text)
{
    setNull();
    m_type = Text;
    // the array's own memory reused from row to row
    m_text.resize(text.size());
    if (!text.isEmpty())
        std::memcpy(m_text.data(), text.data(), size_t(text.size()));
}

void HeldValue::take(const sqlite3_value* v)
{
    setNull();
    auto* value = const_cast<sqlite3_value*>(v);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER: set(qint64(sqlite3_value_int64(value))); break;
    case SQLITE_FLOAT: set(sqlite3_value_double(value)); break;
    case SQLITE_TEXT: {
        // the array's own memory reused from row to row
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int n = sqlite3_value_bytes(value);
        m_type = Text;
        m_text.resize(n);
        std::memcpy(m_text.data(), text, size_t(n));
        break;
    }
    default:
        m_type = Other;
        m_other = sqlite3_value_dup(v);
    }
}

void HeldValue::copy(const HeldValue& o)
{
    setNull();
    m_type = o.m_type;
    m_integer = o.m_integer;
    m_real = o.m_real;
    if (m_type == Text) {
        m_text.resize(o.m_text.size());
        std::memcpy(m_text.data(), o.m_text.constData(), size_t(o.m_text.size()));
    } else if (m_type == Other) {
        m_other = sqlite3_value_dup(o.m_other);
    }
}

void HeldValue::resultTo(sqlite3_context* ctx) const
{
    switch (m_type) {
    case Null: sqlite3_result_null(ctx); break;
    case Integer: sqlite3_result_int64(ctx, m_integer); break;
    case Real: sqlite3_result_double(ctx, m_real); break;
    case Text: sqlite3_result_text(ctx, m_text.constData(), int(m_text.size()), SQLITE_STATIC); break;
    case Other: sqlite3_result_value(ctx, m_other); break;
    }
}

RowWriter::RowWriter(db::Connection& c, const QString& table, const QStringList& columns, const QString& row)
{
    for (auto it = parameter().globalMatch(row); it.hasNext();)
        m_width = std::max(m_width, it.next().captured(1).toInt());
    if (m_width > HeldRows::kMostValues)
        throw db::DbError(QStringLiteral("a kept table's row of more than %1 values").arg(HeldRows::kMostValues));
    m_values.resize(size_t(m_width * kRowsAStep));
    m_write = std::make_unique<PreparedStmt>(
        QStringLiteral("insert into %1 (%2) select %3 from keep_rows(?1)")
            .arg(table, columns.join(QLatin1Char(',')),
                 renumbered(row, parameter(), [](int n) { return QStringLiteral("v%1").arg(n); }))
            .toUtf8(),
        c);
}

RowWriter::~RowWriter() = default;

void RowWriter::bind(int i, qint64 v)
{
    at(i).set(v);
}

void RowWriter::bind(int i, double v)
{
    at(i).set(v);
}

void RowWriter::bind(int i, const QByteArray& text)
{
    at(i).set(text);
}

void RowWriter::bind(int i, QByteArrayView text)
{
    at(i).set(text);
}

void RowWriter::bind(int i, const sqlite3_value* v)
{
    at(i).take(v);
}

void RowWriter::bind(int i, const HeldValue& v)
{
    at(i).copy(v);
}

void RowWriter::bindNull(int i)
{
    at(i).setNull();
}

void RowWriter::write()
{
    const HeldRows rows{.values = m_values.data(), .width = m_width, .rows = size_t(m_held)};
    sqlite3_bind_pointer(m_write->handle(), 1, const_cast<HeldRows*>(&rows), HeldRows::kPointerType, nullptr);
    m_write->step();
    m_write->reset();
    m_held = 0;
}

void RowWriter::next()
{
    if (++m_held == kRowsAStep)
        write();
}

void RowWriter::finish()
{
    if (m_held > 0)
        write();
}

}  // namespace keptfigures
