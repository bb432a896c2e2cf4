#pragma once
#include <QString>

// Closes the books up to date (yyyy-MM-dd): statistics rows into jxc_nj,
// documents, log entries and register documents on or before the day
// deleted, the stock ledger and the receivable/payable ledger collapsed to
// one carry-forward row per goods and warehouse and per party. One
// transaction: on an error nothing is changed.
void settlePeriod(const QString& date);

// The day the books were last settled to ("yyyy-MM-dd"); empty when they
// never were. Shows nothing.
QString settledThrough();

// The refusal for a document dated date ("yyyy-MM-dd", a time may follow)
// on or before the last settlement day: its period's documents are gone and
// the ledgers start there from carry-forward rows, so nothing may be saved,
// re-dated, approved or un-approved in it. doing names the act ("保存").
// Empty when the date lies after. Joins the caller's transaction, if any;
// shows nothing.
QString closedPeriodRefusal(const QString& date, const QString& doing);
