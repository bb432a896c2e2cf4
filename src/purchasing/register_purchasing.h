#pragma once
// Registers the windows of the purchasing subsystem by class name.
void registerPurchasingForms();
