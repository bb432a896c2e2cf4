#pragma once

// Registers the stock document windows and their dialogs by class name.
void registerStockForms();
