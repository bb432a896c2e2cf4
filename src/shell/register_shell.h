#pragma once

// Registers the windows of the application shell by class name, so the
// main window can open them. The program start calls it once.
void registerShellForms();
