/*
 * Compares the triggers in the book's sqlite_master with the texts in sql, and drops or creates
 * them. Matching names decide whether the figures are kept, matching texts only whether the
 * triggers are made again. keptMadeCurrent checks in that order before it calls make.
 */
#include "core/keptfigures.h"

#include "platform/db/connection.h"

namespace keptfigures {

namespace {

// The third word of the text: "create trigger t_ins after insert" gives t_ins.
QString nameOf(const QString& sql) { return sql.section(QLatin1Char(' '), 2, 2, QString::SectionSkipEmpty); }

QStringList bookTriggers(db::Connection& c, const QString& prefix)
{
    QStringList names;
    // "_" would match any character in a like pattern
    for (const auto& r : c.queryNative(QStringLiteral("select name from sqlite_master where type='trigger' and "
                                                      "substr(lower(name),1,length(:p))=lower(:p)"),
                                       db::Params::of({{"p", prefix}}))
                             .rows)
        names << r.value(0).toString().toLower();
    return names;
}

}  // namespace

bool Triggers::kept(db::Connection& c) const
{
    QStringList want;
    for (const QString& s : sql)
        want << nameOf(s).toLower();
    QStringList have = bookTriggers(c, prefix);
    // Sorted because sqlite_master's order may differ from that of sql; one name missing or extra
    // still makes the lists unequal.
    want.sort();
    have.sort();
    return have == want;
}

bool Triggers::current(db::Connection& c) const
{
    for (const QString& s : sql) {
        // A trigger that is not found reads as an empty text and so differs.
        const db::Result r = c.queryNative(QStringLiteral("select sql from sqlite_master where type='trigger' and "
                                                          "name=:n"),
                                           db::Params::of({{"n", nameOf(s)}}));
        // the book keeps the text as written after "CREATE TRIGGER "
        if (r.rows.value(0).value(0).toString().mid(15) != s.mid(15))
            return false;
    }
    return true;
}

void Triggers::drop(db::Connection& c) const
{
    for (const QString& name : bookTriggers(c, prefix))
        c.execNative(QStringLiteral("drop trigger if exists \"%1\"").arg(name));
    c.invalidateSchema();
}

void Triggers::make(db::Connection& c) const
{
    // Creating a name still in the book would fail.
    drop(c);
    for (const QString& s : sql)
        c.execNative(s);
    c.invalidateSchema();
}

bool Triggers::keptMadeCurrent(db::Connection& c) const
{
    // With other names rows may have gone uncounted, which new triggers would not make up.
    if (!kept(c))
        return false;
    if (!current(c)) {
        db::Transaction t(c);
        make(c);
        t.commit();
    }
    return true;
}

}  // namespace keptfigures
