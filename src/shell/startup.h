#pragma once

// Program start, between the single-instance check and the message loop.

// First start in an empty program folder: creates the built-in account
// database data/jxc.mdb and the account-set catalogue data/codeinfo.dll
// when they are missing. Existing files are never touched. Needs the
// data module (the tables are made through its account connection).
void createMissingDataFiles();

// Shows the start-up window (it closes itself after three ticks), points
// the data module's error handler at the window layer, creates the data
// module, creates the data files on a first start and connects to
// data/jxc.mdb. An unreadable jxc.mdb ends the program through the error
// handler.
void programStart();

// The first login: true when an operator logged in, false when the
// window was cancelled or closed (the program then ends).
bool firstLogin();
