#pragma once
#include <QString>
#include <functional>

// The parties each goods has been issued to over the whole ledger
// (jxc_goodsparties, one row per goods and party with its count of ledger
// rows) and, per goods, how many there are (jxc_goodsgroups). The margins'
// and the shipped cost's summaries list one row per goods and party: over
// all time a count of their rows from the ledger walks every pair of a
// large book, the kept count reads one row per goods. Triggers on the
// ledger keep the pairs inside every writer's own transaction, and a pair's
// first and last row move its goods' count, as the document figures are
// kept (core/docfigures.h, which makes and pauses these with its own).
//
// Goods and party compare without case, as the ledger's columns do; a
// NULL party is a group of its own, kept as '' with gp_null. Rows without
// a goods code or a date are not kept: no summary lists them.
namespace goodsparties {

// Which rows a set of pairs holds and which party names a group.
enum class Set {
    SalesByCode = 1,    // sales and customer returns, by the party's code
    IssuesByName = 2,   // those and requisitions and their returns, by the party's name
};

// The tables, their fill from the ledger and the triggers, made when the
// triggers are missing; in the caller's transaction. progress hears the
// ranges of goods filled of all.
void ensure(const std::function<void(int done, int total)>& progress = {});

// For a writer that rewrites most of the ledger (the period closing): the
// triggers go for the rest of the caller's transaction; ensure() then
// makes the pairs again.
void pause();

// Whether the book keeps them; else the groups are counted on the ledger.
bool kept();

// How many groups the set's rows of a goods (alias.g_sn) make over all
// time, 0 for none: a scalar expression.
QString groups(Set set, const QString& goodsAlias);

// A constant condition: the period :d1..:d2 holds every dated ledger row,
// so that a count over it is the count over all time. Two steps down the
// date index.
QString periodHoldsAll();

}  // namespace goodsparties
