#pragma once
#include <QString>

// The parties each goods has been issued to over the whole ledger
// (jxc_goodsparties, one row per goods and party with its count of ledger
// rows) and, per goods, how many there are (jxc_goodsgroups). The margins'
// and the shipped cost's summaries list one row per goods and party: over
// all time a count of their rows from the ledger walks every pair of a
// large book, the kept count reads one row per goods. The pairs of each
// month (jxc_goodspartymonth), each with the pair's month before, count a
// period's groups as its rows whose month before lies before the period,
// without gathering the pairs of its months. All are kept inside every
// writer's own transaction (core/kept/keptfigures.h): each ledger row
// written hands its count to its pair's month, and the pair's own count
// is those counts added up; a goods' groups change as its pairs appear
// and go, and a month row's month before as its pair's months do.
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

// Whether the book keeps them; else the groups are counted on the ledger.
bool kept();

// How many groups the set's rows of a goods (alias.g_sn) make over all
// time, 0 for none: a scalar expression.
QString groups(Set set, const QString& goodsAlias);

// A constant condition: the period :d1..:d2 holds every dated ledger row,
// so that a count over it is the count over all time. Two steps down the
// date index.
QString periodHoldsAll();

// Whether the book keeps the pairs of each month (jxc_goodspartymonth) and
// the goods the lists' joins leave out (docfigures::kept()).
bool monthsKept();

// How many groups the set's rows of the period :d1..:d2 make, summed over
// the goods a list joined to its goods and their class shows: a scalar
// select. Its whole months :m1..:m2 are read from the kept pairs of each
// month, its days before :e1 and from :e2 from the ledger, as
// goodsmonths::periodValues splits it (to the day's end). Every row of the
// period is counted, whatever its warehouse or party: for a list whose
// other joins keep every one.
QString periodGroups(Set set);

}  // namespace goodsparties
