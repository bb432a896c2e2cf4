#pragma once
#include "finance/register_finance.h"
#include "masterdata/register_masterdata_goods.h"
#include "masterdata/register_masterdata_parties.h"
#include "production/register_production.h"
#include "purchasing/register_purchasing.h"
#include "reports/register_ledger.h"
#include "reports/register_reports.h"
#include "sales/register_sales.h"
#include "shell/register_admin.h"
#include "shell/register_shell.h"
#include "stock/register_stock.h"

// Makes every window of the program known by class name, as the program's
// start does, for tests that walk all of them.
inline void registerEveryWindow()
{
    registerShellForms();
    registerAdminForms();
    registerMasterdataGoodsForms();
    registerMasterdataPartyForms();
    registerPurchasingForms();
    registerSalesForms();
    registerStockForms();
    registerProductionForms();
    registerReportsForms();
    registerFinanceForms();
    registerLedgerReportForms();
}
