#pragma once

// Registers the administration windows (reminders, operator utilities,
// settings, operators, roles, account sets, backup, clean-up, settlement,
// set-up guide) by class name.
void registerAdminForms();
