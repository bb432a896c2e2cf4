#pragma once

// The stock month figures added up per warehouse and month
// (jxc_warehousemonth): the receipts and issues of every goods, and the
// change of the goods' closing balances at that month. A goods and
// warehouse's balance at the end of a month is its last kept month's, so
// the warehouse's closing balance at a month is the sum of these changes
// up to it, and a report's footer reads a few hundred rows instead of
// every goods' months.
//
// Triggers on jxc_stockmonth keep them, inside the writer's own
// transaction like the month figures themselves.
namespace warehousemonths {

// Whether the book keeps them, and the month figures they add up.
bool kept();

}  // namespace warehousemonths
