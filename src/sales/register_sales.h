#pragma once
// Registers the windows of the sales subsystem by class name.
void registerSalesForms();
