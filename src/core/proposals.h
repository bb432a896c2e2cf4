#pragma once
#include <QString>

// Price and cost proposals for new document lines; they only read. Each
// answer is rounded to the money decimals.

// The customer's type code when grade prices are on (cs_cs013), else or
// when it has none "1000" (retail).
QString getCustomerTypeSn(const QString& customer);
// The proposed sale price as text (never empty: at worst "0").
QString getSalePrice(const QString& customer, const QString& goods);
// Cost of the goods in the warehouse at the date.
double getCostPrice(const QString& goods, const QString& warehouse, const QString& date);
// Cost at a given ledger row (cost re-pricing).
double getCostPriceAtLine(const QString& goods, const QString& warehouse, const QString& date, const QString& id);
