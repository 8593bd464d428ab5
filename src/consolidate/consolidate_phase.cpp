// The three consolidation phases: area sort, combining, node sort.
#include "driver/run.h"

namespace quorvane {

void Run::SortAreaLines() {}

void Run::CombineLikeAreas() {}

void Run::SortDistributionNodes() {}

}  // namespace quorvane
