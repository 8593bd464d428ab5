// The run's own files in the hub directory.
#pragma once

namespace quorvane {

// The work file the phases hand their records on through: area records
// after the feeds, combined records after combining, distribution records
// after the node sort.
inline constexpr char kWorkFileName[] = "MASTER.QVL";

// The log of every line the run could not use.
inline constexpr char kJunkyardFileName[] = "JUNKYARD.QVL";

}  // namespace quorvane
