#pragma once
#include <QString>
#include <functional>

// The stock maintenance tools that rewrite stored costs and balances. A run
// touches only the chosen warehouse ("-1" = every warehouse) and the rows
// dated on or after its start date, and goes a range of goods at a time,
// each range one transaction on the account book, so that other
// workstations post between them. Each goods is done whole, reading its
// rows inside its piece: a posting elsewhere to a goods before its piece is
// walked with the others, one to a goods done after the run's figures. A
// failure leaves the piece it met as it was and the goods done before it
// done; a run again gives the same figures.
//
// The running balances follow the tool's own kind rules, not those of
// recalcStockFrom (stockledger.h), which the postings use.
namespace ledgertools {

// Told, between two pieces, the goods passed of the goods rows and one more
// step for the end, which is told once the last piece committed; answering
// false stops the run there, the goods done keeping their figures. The
// recalculation tells (0, 0) as it begins, before it knows its extent.
using Progress = std::function<bool(int done, int total)>;

// How a run is cut into its transactions.
struct Pieces {
    int goods = 0;   // goods codes a piece at most, e.g. 1; 0: as many as take about a tenth of a second
};

struct RunResult {
    bool cancelled = false;
    int pairs = 0;    // goods and warehouse pairs walked
    int rows = 0;     // ledger rows walked
};

// How a ledger kind moves the stock in the recalculation: +gl_sl, -gl_sl or
// not at all, whether the row enters the moving average and whether a row
// leaving the stock at zero takes its own price.
struct KindRule {
    int sign = 0;            // +1, -1, 0
    bool average = false;
    bool zeroRule = false;
};
KindRule recalcRule(const QString& flag, double qty);

// Recalculates, from the date on, the running quantity, average cost, value
// and previous balance of every ledger row of each stock row (jxc_kcsp) of
// the warehouse, sets the stock row's kc_cbj and the goods' average g_pjjj;
// the goods totals g_kc and the stock rows' sold quantities kc_xssl are
// brought in line in every warehouse, whichever was chosen. Duplicate
// stock rows of a goods in a warehouse become one, their quantities added.
// A goods and warehouse without a row before the date starts from nothing
// in stock at the price of its first row from the date that brings stock in
// at an averaged price (else the goods' cost price g_cbj), never at a
// figure a run writes: a run over an unchanged ledger gives the same
// figures every time.
RunResult recalcLedger(const QString& fromDate, const QString& warehouse, const Progress& progress = {},
                       const Pieces& pieces = {});

// Sets the average cost of a goods in one warehouse or in all ("-1"): the
// stock rows' kc_cbj, the balance of the last ledger row there and the
// goods' average. Answers the refusal, empty when done.
QString setAverageCost(const QString& goods, const QString& warehouse, double cost);

// Re-prices the outbound and return rows from the date on at the cost valid
// at each row (sales and customer returns: their cost and profit); with
// rewriteDocuments the source document lines take the same price.
RunResult repriceOutbound(const QString& fromDate, const QString& warehouse, bool rewriteDocuments,
                          const Progress& progress = {}, const Pieces& pieces = {});

}  // namespace ledgertools
