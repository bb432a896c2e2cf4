#pragma once

// Registers the windows of suppliers, customers, their types, regions,
// quotes and imports, warehouses, employees, the handler chooser and
// departments by class name.
void registerMasterdataPartyForms();
