#include "platform/os/heap.h"

#include <cstdlib>   // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heap {

void tune()
{
#if defined(__GLIBC__)
    // A block of a megabyte or more (a sort's memory, an image) gets pages
    // of its own, given back as soon as it is freed. Left to itself the
    // heap raises that bound to the largest block freed so far, up to
    // 32 MB, and the sorts of the next windows then fill the heap with
    // holes it keeps: over a day's windows at 3,000,000 ledger rows the
    // process held 20 MB more after the per-salesman goods, and a list of
    // all time's issues took 80 MB more late in the day than alone.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Fixing that bound fixes the top's too: the heap then gave back any
    // free 128 KB at its top at once and took it again for the next
    // statement, and asking the system each time cost half of a party
    // import's ten thousand rows. A few megabytes at the top are kept.
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
}

void giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace heap
