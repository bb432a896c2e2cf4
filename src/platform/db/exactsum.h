#pragma once
#include <QtGlobal>

namespace db {

// A sum of figures that equals a fresh fill's whatever the order its
// figures came and went in: counted in millionths (the six-decimal grid
// the book keeps figures on), so that adding is exact up to 9.2e12, and
// the count's value the sum. A figure or sum beyond that loses it (then
// the table is filled again whole, as for a plain sum). A plain sum, added
// as doubles, is exact only while each figure added and the sum stay below
// 1e9: each figure is looked at as it comes, so that a huge one that came
// and went leaves its mark.
struct ExactSum {
    static constexpr double kExactBelow = 1e9;         // of a plain sum
    static constexpr double kMillionthsBelow = 9e18;   // of the count

    qint64 millionths = 0;
    double plain = 0;
    bool lost = false;    // millionths no longer hold it
    bool large = false;   // a figure or the plain sum reached 1e9
    void add(double figure, int sign = 1);
    void add(const ExactSum& o, int sign = 1);
};

}  // namespace db
