#pragma once
struct sqlite3;

namespace jet {
// Registers the Jet functions the system's SQL calls (isnumeric, len, left,
// right, mid, instr, cstr, cint, clng, cdbl, val, int, fix, nz, isnull,
// ucase, lcase, now, date, time, cdate, datevalue, year, month, day,
// format, string, space, chr, str, switch, first, last, datediff, dateadd).
void registerFunctions(sqlite3* db);
}
