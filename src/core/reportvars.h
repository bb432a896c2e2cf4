#pragma once
#include <QMap>
#include <QString>

// The named variables a report component holds: name -> expression text.
// Every value set here is a text literal of the report's expressions,
// "'" + value + "'", with a quote inside the value doubled.
using ReportVariables = QMap<QString, QString>;

// The expression text that yields value.
QString reportText(const QString& value);

// An amount as a print shows it under its lines: in the money format of
// the grids (amountDecimals, thousands separated) without the currency
// sign ("1,052.50").
QString printedAmount(double value);

// The variables of a printed document that carry its amounts, or the
// party's balance before and after it (whose difference is its amount):
// an operator who may not see the document's amounts prints none of them.
QStringList amountVariables();

// The company of the login state: comName, comTele, comLxr, comAddress.
ReportVariables companyVariables();

// Sets the head variables of a printed document (company, warehouse,
// party, dates, handler, checker, amounts and amounts in capitals) read
// from the account database. Kinds: cgjh, cgth, spxs, xsth (the list is
// emptied first), kcdb, kcpd, SC, LY, spbs, spby (set on top of what the
// list holds); any other kind sets nothing. Sales and customer returns
// carry the customer's balance before (khqk) and after (ljqkje) the
// document. An amount that does not read as a number throws
// std::invalid_argument; database errors propagate.
void setReportVariables(ReportVariables& vars, const QString& docNo, const QString& kind);
