/*
 * Adds or takes away figures, and whole sums, in two running totals, one of doubles and one of
 * whole millionths, with flags that stay set once a total can no longer be relied on.
 */
#include "platform/db/exactsum.h"

#include <cmath>

namespace db {

namespace {

// a figure in millionths, false where they cannot hold it
bool millionthsOf(double figure, qint64& out)
{
    const double m = figure * 1e6;
    // Negated so that NaN fails the test too.
    if (!(std::fabs(m) < ExactSum::kMillionthsBelow))
        return false;
    out = std::llround(m);
    return true;
}

}  // namespace

void ExactSum::add(double figure, int sign)
{
    plain += sign * figure;
    large = large || !(std::fabs(figure) < kExactBelow) || !(std::fabs(plain) < kExactBelow);
    qint64 m = 0;
    lost = lost || !millionthsOf(figure, m) || __builtin_add_overflow(millionths, sign * m, &millionths);
}

void ExactSum::add(const ExactSum& o, int sign)
{
    plain += sign * o.plain;
    large = large || o.large || !(std::fabs(plain) < kExactBelow);
    lost = lost || o.lost || __builtin_add_overflow(millionths, sign * o.millionths, &millionths);
}

}  // namespace db
