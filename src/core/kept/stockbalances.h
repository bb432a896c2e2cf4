#pragma once
#include <QString>

// The last ledger row of every goods/warehouse pair (jxc_stockbalance): its
// date, id and balance, the row the stock check compares the pair's stock
// rows with (the latest gl_kdrq, a row without a date before any dated
// one, then the highest id). Kept inside every writer's own transaction
// (core/kept/keptfigures.h), as the month figures are, so the check
// reads a row per pair instead of the pair's rows in the ledger or its
// months. Rows without a goods or warehouse have no pair.
namespace stockbalances {

// Whether the book keeps the table: a ledger made again by an older
// program has lost the triggers, and the table is not to be read.
bool kept();

}  // namespace stockbalances
