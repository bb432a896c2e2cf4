#pragma once

// The ledger maintenance tools and the analysis windows of the stock ledger.
void registerLedgerReportForms();
