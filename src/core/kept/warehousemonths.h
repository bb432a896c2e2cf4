#pragma once
#include "core/kept/keptfigures.h"
#include "core/kept/goodsspans.h"

#include <QHash>
#include <vector>

// The stock month figures added up per warehouse and month
// (jxc_warehousemonth): the receipts and issues of every goods, and the
// change of the goods' closing balances at that month. A goods and
// warehouse's balance at the end of a month is its last kept month's, so
// the warehouse's closing balance at a month is the sum of these changes
// up to it, and a report's footer reads a few hundred rows instead of
// every goods' months.
//
// Kept with the goods' spans (goodsspans.h), from the same noted goods'
// month rows read before and after their refill, inside the writer's own
// transaction like the month figures themselves.
namespace warehousemonths {

// Whether the book keeps them, and the month figures they add up.
bool kept();

// What goods' month rows changed in the warehouses' months, added up and
// written at the end (a row whose count comes to 0 goes).
class Changes {
public:
    explicit Changes(db::Connection& c);
    // one goods' rows (in key order, each pair's sums read, their texts
    // numbered by texts) before and after; rows of months before `from`
    // only lead up to it and are alike in both
    void add(bool money, int from, const goodsspans::MonthTexts& texts,
             const std::vector<goodsspans::MonthRow>& before, const std::vector<goodsspans::MonthRow>& after);
    void write();

private:
    // a warehouse's month's net change, added up by numbers (a key of
    // texts made for every share cost more than the rest of the upkeep)
    struct Net {
        const goodsspans::MonthTexts* texts;
        int warehouse;   // as the first share's row writes it
        bool nowh;
        int month;
        qint64 count = 0;
        std::vector<keptfigures::ExactSum> values;
    };
    std::vector<Net> m_nets;        // in the order they first came
    QHash<quint64, size_t> m_at;    // by pair, nowh and month
    keptfigures::SumChanges m_changes;
};

}  // namespace warehousemonths
