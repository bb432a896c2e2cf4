#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// The triggers that keep one table of figures the book keeps itself (the
// stock, goods and salesmen's month figures, the document figures): all
// their names start with one prefix, and sql holds this program's texts,
// each "create trigger <name> ...".
namespace keptfigures {

struct Triggers {
    QString prefix;
    QStringList sql;

    // The book holds this program's triggers and no other of the prefix:
    // one of an earlier form left beside them would count a row twice.
    bool kept(db::Connection& c) const;
    // Each of them as this program writes it (an earlier form keeps the
    // same figures and is only made again).
    bool current(db::Connection& c) const;
    // Every trigger of the prefix gone, this program's or another's.
    void drop(db::Connection& c) const;
    // This program's triggers made anew.
    void make(db::Connection& c) const;
    // Whether the book keeps the figures; triggers of an earlier form are
    // made again in this program's form, in their own transaction, the
    // figures kept as they stand.
    bool keptMadeCurrent(db::Connection& c) const;
};

}  // namespace keptfigures
