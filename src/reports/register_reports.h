#pragma once
// Registers the windows of the stock queries and reports by class name.
void registerReportsForms();
