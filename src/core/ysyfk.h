#pragma once
#include <QString>
#include <QVector>

// The receivable/payable ledger jxc_ysyfk: one row per movement with the
// party's running balance k_ljje; the current balance is copied to
// kh_lwje (customers, "kh") or ghs_lwje (suppliers, "ghs").

// One item of a keyed choice box: the text shown and its key.
struct KeyedItem {
    QString text;
    QString key;
};

// Items of the settlement choice: "按实付款结算" (key "1"), then for "cg"
// "余款记入应付帐", for "xs" "余款记入应收帐" (key "2"). Heads store the
// item index.
QVector<KeyedItem> settlementComboItems(const QString& kind);

// The balance of the party's newest row dated on or before date (with a
// row id other than "0"/empty: among rows with a smaller id); "0" when none.
QString getBalanceBefore(const QString& party, const QString& type, const QString& id, const QString& date);
// The party's newest balance rounded to the total decimals; "0" when none.
QString getCurrentBalance(const QString& party, const QString& type);
// Re-chains the party's balances from the date and stores the final one on
// the party. Runs in one transaction.
void recalcBalances(const QString& party, const QString& type, const QString& date);
