// A whole run from a fuzzed control file and one fuzzed report file, on the
// in-memory disk, so whatever the control file names nothing is written
// outside it. The input is the control file, the separator line, then the
// report file 250-12.QVL. The run may not end in an Internal error, and
// nothing but the renderer's own escape sequences may reach the terminal as
// a control byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"

namespace {
constexpr std::string_view kSeparator = "\n--QVL--\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane::fuzzing;
  const std::string bytes = BytesOf(data, size);
  const std::size_t split = bytes.find(kSeparator);
  const std::string_view all(bytes);
  const std::string_view control = split == std::string::npos ? all : all.substr(0, split);
  const std::string_view report = split == std::string::npos ? std::string_view() : all.substr(split + kSeparator.size());
  const HubFile reports[] = {{"250-12.QVL", report}, {"250-13.QVL", "BEEKEEPING 250/13\r\n"}};
  RunHub(control, reports);
  return 0;
}
