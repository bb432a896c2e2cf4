#pragma once

// Copies the connected account set's company data, settings row, the
// operator's print-related rights, the backup settings and the e-mail due
// flag into the login state (core/loginstate.h). Runs after every login,
// shift change and activation of the main window.
// Errors reading the settings row or the e-mail row are swallowed (the
// previous values stay); any other error propagates.
void loadSystemParameters();
