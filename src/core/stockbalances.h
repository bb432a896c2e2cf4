#pragma once
#include <QString>
#include <functional>

// The last ledger row of every goods/warehouse pair (jxc_stockbalance): its
// date, id and balance, the row the stock check compares the pair's stock
// rows with (the latest gl_kdrq, a row without a date before any dated
// one, then the highest id). Triggers on the ledger keep it inside every
// writer's own transaction, as they keep the month figures, so the check
// reads a row per pair instead of the pair's rows in the ledger or its
// months. Rows without a goods or warehouse have no pair.
namespace stockbalances {

// The table, its fill from the ledger and the triggers, made when the
// triggers are missing (a new book, an older book, a ledger made again).
// Runs in the caller's transaction; progress hears the steps of goods
// filled of all.
void ensure(const std::function<void(int done, int total)>& progress = {});

// For a writer that rewrites most of the ledger at once (the period
// closing): the triggers go for the rest of the caller's transaction, and
// ensure() then makes the table again from the rows that stay.
void pause();

// Whether the book keeps the table: a ledger made again by an older
// program has lost the triggers, and the table is not to be read.
bool kept();

}  // namespace stockbalances
