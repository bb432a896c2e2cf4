#pragma once
#include <functional>

// The stock month figures added up per warehouse and month
// (jxc_warehousemonth): the receipts and issues of every goods, and the
// change of the goods' closing balances at that month. A goods and
// warehouse's balance at the end of a month is its last kept month's, so
// the warehouse's closing balance at a month is the sum of these changes
// up to it, and a report's footer reads a few hundred rows instead of
// every goods' months.
//
// Triggers on jxc_stockmonth keep them, inside the writer's own
// transaction like the month figures themselves; those rows change their
// figures in place and never their key.
namespace warehousemonths {

// The table, its fill from the month figures and the triggers, made when
// the triggers are missing (the month figures made again drop them with
// their table). In the caller's transaction.
void ensure(const std::function<void(int done, int total)>& progress = {});

// Whether the book keeps them, and the month figures they add up.
bool kept();

}  // namespace warehousemonths
