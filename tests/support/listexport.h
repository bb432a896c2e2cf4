#pragma once
// A list's export read back as the list's rows: the footer's totals the
// export writes under them are left out (the exports' own tests look at
// them).
#include "platform/office/excel.h"
#include "platform/ui/exportfooter.h"
#include "platform/ui/gridexport.h"

namespace listexport {

inline office::Sheet rowsOf(office::Sheet s)
{
    if (gridexport::endsWithTotals(s))
        s.dropLastRow();
    return s;
}

}  // namespace listexport
