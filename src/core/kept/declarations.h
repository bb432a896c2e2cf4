#pragma once
// The kept tables' declarations, listed in keptfigures::all(); each file of
// this folder declares its own.
#include "core/kept/keptfigures.h"

namespace stockmonths {
const keptfigures::KeptTable& declaration();
}
namespace warehousemonths {
const keptfigures::KeptTable& declaration();
}
namespace goodsspans {
const keptfigures::KeptTable& declaration();
}
namespace stockbalances {
const keptfigures::KeptTable& declaration();
}
namespace docfigures {
const keptfigures::KeptTable& declaration();
// the goods a list of ledger rows joined to its goods may leave out
const keptfigures::KeptTable& goodsDeclaration();
}  // namespace docfigures
namespace goodsparties {
const keptfigures::KeptTable& declaration();
// each goods' count of parties
const keptfigures::KeptTable& groupsDeclaration();
// the pairs of each month
const keptfigures::KeptTable& monthsDeclaration();
}  // namespace goodsparties
namespace salesmonths {
const keptfigures::KeptTable& declaration();
}
namespace goodsmonths {
const keptfigures::KeptTable& declaration();
}
