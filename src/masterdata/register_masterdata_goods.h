#pragma once

// Registers the goods windows of master data by class name.
void registerMasterdataGoodsForms();
