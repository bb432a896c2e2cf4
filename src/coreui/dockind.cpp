/*
 * Linear lookups in headFields: the first entry wins, and a field not listed gives an empty label.
 */
#include "coreui/dockind.h"

bool DocKind::has(Field f) const
{
    for (const HeadField& h : headFields)
        if (h.field == f)
            return true;
    return false;
}

QString DocKind::label(Field f) const
{
    for (const HeadField& h : headFields)
        if (h.field == f)
            return h.label;
    return {};
}
