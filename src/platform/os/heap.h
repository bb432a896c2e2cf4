#pragma once

// The process's heap, set up once at the program's start before any other
// thread runs.
namespace heap {
void tune();
}
