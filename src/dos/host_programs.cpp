// The words of the host program runner.
#include "dos/host_programs.h"

namespace quorvane {

std::string LeftOutLine(unsigned long long left_out_bytes) {
  return "quorvane: " + std::to_string(left_out_bytes) + " more bytes of the program's output were left out\n";
}

}  // namespace quorvane
