#pragma once

// The goods' months of movement (jxc_goodsspan): for every goods each
// month in which any of its month figures stands (a row of any warehouse,
// or of none), the next such month ('~' for none) and the goods' stock
// then: the sum over its stock-holding warehouses of each one's running
// figures at its last month up to it. That stock stands unchanged until
// the next month, so the goods that did not move through months m1..m2
// are those with a month before m1 whose next comes after m2, and their
// stock is that month's. jxc_goodsspansum adds them up by (month, next):
// a period's goods that stood still and their stock read in a few hundred
// rows.
//
// Kept by the program before the writer's commit: the noted goods' month
// figures read before and after their refill, and what changed written.
namespace goodsspans {

// Whether the book keeps them, and the month figures they follow.
bool kept();

// "No next month" in jxc_goodsspan.gs_next: after every month.
inline const char* noNext() { return "~"; }

}  // namespace goodsspans
