#pragma once
#include "core/kept/keptfigures.h"

#include <vector>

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

// A goods' month figure row as the spans and the warehouses' months read
// it, its texts as numbers (MonthTexts).
struct MonthRow {
    int code = 0;        // the goods as this row writes it, where read
    int pair = 0;        // its warehouse folded
    int warehouse = 0;   // as its pair's first row writes it
    bool nowh = false;
    int month = 0;
    double figures[2] = {};   // sm_kc, sm_kczje
    double sums[6] = {};      // sm_rksl .. sm_ckcb, where read
};

// The texts month rows are read with, as numbers, and the months' order.
class MonthTexts {
public:
    keptfigures::TextIds codes, pairs, warehouses;
    int month(const unsigned char* p, int n);
    int month(const QByteArray& text)
    {
        return month(reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()));
    }
    const QByteArray& monthText(int id) const { return m_months.text(id); }
    // a month's place among those met
    int rank(int month) const { return m_rank[size_t(month)]; }
    // two of a goods' rows in the table's key order: below 0 when a comes
    // first
    int compare(const MonthRow& a, const MonthRow& b) const;

private:
    keptfigures::TextIds m_months;
    std::vector<int> m_rank;
};

}  // namespace goodsspans
