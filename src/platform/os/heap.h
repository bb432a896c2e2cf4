#pragma once

// The process's heap, set up once at the program's start before any other
// thread runs.
namespace heap {
void tune();
// Gives the freed pages of every thread's heap back to the system: a heap
// keeps them resident unless asked.
void giveBack();
}
