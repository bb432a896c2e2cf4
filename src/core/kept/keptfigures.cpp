#include "core/kept/keptfigures.h"

#include "core/datamodule.h"
#include "core/kept/declarations.h"
#include "platform/db/connection.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>

namespace keptfigures {

const QList<const KeptTable*>& all()
{
    static const QList<const KeptTable*> tables{
        &stockmonths::declaration(),     &warehousemonths::declaration(), &goodsspans::declaration(),
        &stockbalances::declaration(),   &docfigures::declaration(),      &docfigures::goodsDeclaration(),
        &goodsparties::declaration(),    &goodsparties::groupsDeclaration(), &salesmonths::declaration(),
        &goodsmonths::declaration(),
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
            changed << QStringLiteral("old.%1 is not new.%1").arg(QLatin1String(c));
        const QString goods = QStringLiteral("select keep_note('g',%1.g_sn);");
        const QString ofClass = QStringLiteral("select keep_note('g',g_sn) from jxc_goods where gc_sn=old.gc_sn;");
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
            QStringLiteral("create trigger jxc_kept_goods_upd after update of g_sn,gc_sn on jxc_goods when old.g_sn is "
                           "not new.g_sn or old.gc_sn is not new.gc_sn begin %1 %2 end")
                .arg(goods.arg(QStringLiteral("old")), goods.arg(QStringLiteral("new"))),
            QStringLiteral("create trigger jxc_kept_class_del after delete on jxc_goodsclass begin %1 end").arg(ofClass),
            QStringLiteral("create trigger jxc_kept_class_upd after update of gc_sn on jxc_goodsclass when old.gc_sn is "
                           "not new.gc_sn begin %1 end")
                .arg(ofClass),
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

// The book's tables and triggers (by lower-case name, a trigger with its
// text after "CREATE TRIGGER ").
struct Book {
    QSet<QString> tables;
    QHash<QString, QString> triggers;

    explicit Book(db::Connection& c)
    {
        for (const auto& r : c.queryNative(QStringLiteral("select type,lower(name),sql from sqlite_master where "
                                                          "type='table' or type='trigger'"))
                                 .rows) {
            if (r.value(0).toString() == QLatin1String("table"))
                tables.insert(r.value(1).toString());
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
};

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
    if (!b.hasAll(t.reads) || (t.select && !b.hasAll(kNotingReads)))
        return false;
    for (const QString& f : t.from)
        if (const KeptTable* source = byName(f); !source || !readsPresent(b, *source))
            return false;
    return true;
}

bool keptIn(const Book& b, const KeptTable& t)
{
    if (!readsPresent(b, t) || !b.hasAll(tablesOf(t)) || !b.current(t.triggers))
        return false;
    if (t.select && !b.current(notingTriggers()))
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

// The statements that make one key's rows equal to the fill's: the rows
// the fill no longer gives go, the others are written where they differ.
struct Refill {
    QByteArray remove, write;
};

const Refill& refillOf(const KeptTable& t)
{
    static QHash<const KeptTable*, Refill> made;
    const auto known = made.constFind(&t);
    if (known != made.constEnd())
        return *known;
    const QString rows = t.select(t.sourceOfKey);
    const QString columns = t.columns.join(QLatin1Char(','));
    QStringList sets, differs;
    for (const QString& c : t.columns.mid(t.keyColumns)) {
        sets << QStringLiteral("%1=excluded.%1").arg(c);
        differs << QStringLiteral("%1 is not excluded.%1").arg(c);
    }
    Refill r;
    r.remove = QStringLiteral("delete from %1 where %2 and (%3) not in (select %3 from (%4))")
                   .arg(t.name, t.rowsOfKey, keyList(t), rows)
                   .toUtf8();
    r.write = (QStringLiteral("insert into %1 (%2) select %2 from (%3) where true on conflict (%4) do ")
                   .arg(t.name, columns, rows, keyList(t)) +
               (sets.isEmpty() ? QStringLiteral("nothing")
                               : QStringLiteral("update set %1 where %2")
                                     .arg(sets.join(QLatin1Char(',')), differs.join(QStringLiteral(" or ")))))
                  .toUtf8();
    return *made.insert(&t, r);
}

// Runs a statement once for each key, its values bound as :k1, :k2, ...:
// prepared once, as a document's thousands of keys would otherwise each
// pass its long text through the connection's cache.
void runForKeys(db::Connection& c, const QByteArray& sql, const QList<QVariantList>& keys)
{
    sqlite3_stmt* st = c.takeStatement(sql);
    struct GiveBack {
        db::Connection& c;
        const QByteArray& sql;
        sqlite3_stmt* st;
        ~GiveBack() { c.giveBackStatement(sql, st); }
    } giveBack{c, sql, st};
    QList<int> at;
    for (qsizetype i = 0; i < keys.value(0).size(); ++i)
        at << sqlite3_bind_parameter_index(st, QByteArray(":k" + QByteArray::number(i + 1)).constData());
    for (const QVariantList& key : keys) {
        for (qsizetype i = 0; i < key.size() && i < at.size(); ++i) {
            const QVariant& v = key[i];
            if (at[i] <= 0)
                continue;
            if (v.isNull())
                sqlite3_bind_null(st, at[i]);
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                sqlite3_bind_int64(st, at[i], v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, at[i], v.toDouble());
            else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(st, at[i], text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(c.handle())));
    }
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

// A key as text, to keep each once: its values' types and texts.
QString keyText(const QVariantList& key)
{
    QString s;
    for (const QVariant& v : key)
        s += v.isNull() ? QStringLiteral("\x01") : QString::number(v.typeId()) + QLatin1Char(':') + v.toString() + QChar(2);
    return s;
}

void pauseOn(db::Connection& c, const QStringList& names);
void ensureOn(db::Connection& c, const Progress& progress);

// A write that touched more keys of a table than this (a whole ledger
// walked again, an import) fills it again whole, cheaper than key by key.
constexpr qsizetype kWholeTable = 50000;

// Before a writer's transaction commits: each noted key's rows of every
// refilled table whose tables are in the book made again. Runs in the
// writer's transaction on its own connection.
void refillNoted(db::Connection& c)
{
    bool overflowed = false;
    QList<Touched> touched;
    for (const QVariantList& note : c.takeNotes(&overflowed))
        touched << touchedOf(note);
    const Book book(c);
    QList<std::pair<const KeptTable*, QList<QVariantList>>> work;
    QStringList whole;
    for (const KeptTable* t : all()) {
        if (!t->select || !book.hasAll(tablesOf(*t)))
            continue;
        if (overflowed) {
            whole << t->name;
            continue;
        }
        QSet<QString> seen;
        QList<QVariantList> keys;
        for (const Touched& one : touched)
            for (const QVariantList& key : t->touched(one)) {
                const QString text = keyText(key);
                if (seen.contains(text))
                    continue;
                seen.insert(text);
                keys << key;
            }
        if (keys.size() > kWholeTable)
            whole << t->name;
        else if (!keys.isEmpty())
            work.append({t, keys});
    }
    for (const auto& [t, keys] : work) {
        const Refill& r = refillOf(*t);
        runForKeys(c, r.remove, keys);
        runForKeys(c, r.write, keys);
    }
    if (!whole.isEmpty()) {
        pauseOn(c, whole);
        ensureOn(c, {});
    }
}

void fill(db::Connection& c, const KeptTable& t, const Progress& progress)
{
    if (t.fill) {
        t.fill(c, progress);
        return;
    }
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
    for (const KeptTable* t : stale)
        make(c, *t, progress);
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
const bool g_hooked = (db::setNotesHook(&refillNoted), true);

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


bool isKept(const QString& name)
{
    const KeptTable* t = byName(name);
    return t && keptIn(Book(accountDb()), *t);
}

QList<db::Params> codeRanges(db::Connection& c, const QString& codes, int step)
{
    QVariantList bounds{QString()};
    const db::Result r = c.queryNative(codes);
    for (qsizetype i = step; i < r.rows.size(); i += step)
        bounds << r.rows[i].value(0);
    bounds << QString(QChar(0xDBFF)) + QChar(0xDFFF);
    QList<db::Params> out;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        out << db::Params::of({{"lo", bounds[i]}, {"hi", bounds[i + 1]}});
    return out;
}

void drop(db::Connection& c)
{
    const Book book(c);
    for (auto it = all().crbegin(); it != all().crend(); ++it)
        dropTables(c, book, **it);
    dropTriggers(c, book, [](const QString& name) { return name.startsWith(kNotePrefix); });
    c.invalidateSchema();
}

}  // namespace keptfigures
