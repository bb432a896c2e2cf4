#pragma once
#include "platform/db/connection.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

// The stock movement summary (进销存汇总表): per goods the opening balance,
// receipts, issues and closing balance of a period, gathered into the
// operator's rows of the work table jxc_jxchz.
namespace movementsummary {

struct Filter {
    QString from, to;            // "yyyy-MM-dd"
    QString warehouse = QStringLiteral("-1");   // "-1" every warehouse the operator may see
    QString key;                 // goods code, short code, name or model (规格型号) contains it
    QString classCode;           // class prefix (the list only); empty every class
    bool periodOnly = true;      // 统计本期: only goods that moved in the period
    bool atCost = false;         // 按成本价统计: sales and customer returns at their cost
};

// Refills the operator's work rows. The balances are the ledger's own
// running figures: for every warehouse of a listed goods the last row before
// the period opens it and the last row up to its end closes it, so closing
// = opening + receipts − issues for every goods. progress hears how far it
// is, in percent, often enough to keep a progress bar moving.
void fill(const Filter& f, const std::function<void(int percent)>& progress = {});

// Whether the list reads each goods' figures as it reaches it (lazySql)
// instead of the work rows: plain dates, no goods words, the month figures
// kept.
bool lazy(const Filter& f);
// The list of lazy(f): the goods' id and the columns of listSql, each
// goods' figures worked out from the month figures and its rows on the
// period's edges when the list reads it. Binds listValues(f) (:mspec is
// spec(f)).
QString lazySql(const Filter& f);
// The footer's totals of lazySql(f) in one row of the same columns, with
// countField() the number of goods listed; bound as lazySql. Read from the
// warehouses' month sums where they answer, else every goods worked out in
// one pass over the month figures.
QString totalsSql(const Filter& f);
QString countField();
// The text that carries the filter to the connection working the figures
// out (any thread's: the operator's warehouses resolved here).
QString spec(const Filter& f);

// The list over the operator's work rows: g_sn, gl_kc, gl_kczje (opening),
// rksl, rkzje, cksl, ckzje, glkc, glkczje (closing) and the goods columns.
QString listSql(const Filter& f);
// The values listSql binds.
QVariantMap listValues(const Filter& f);

}  // namespace movementsummary
