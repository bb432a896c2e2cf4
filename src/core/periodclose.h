#pragma once
#include <QString>

// Closes the books up to date (yyyy-MM-dd): statistics rows into jxc_nj,
// documents, log entries and register documents on or before the day
// deleted, the stock ledger and the receivable/payable ledger collapsed to
// one carry-forward row per goods and warehouse and per party. One
// transaction: on an error nothing is changed.
void settlePeriod(const QString& date);
