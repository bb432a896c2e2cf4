#pragma once
#include "platform/report/report.h"

#include <functional>

// Printing without the report's own dialog. The default sends the prepared
// report to the system printer (after the printer dialog when asked);
// tests replace it.
namespace docprint {
extern std::function<bool(report::Report&, bool askPrinter)> printReport;
}
