// For the test libraries preloaded into a real run: each takes itself out of
// LD_PRELOAD as it is loaded, so that it reaches the run alone and never the
// programs the run starts (a stand-in archiver must sleep for real).
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace quorvane::testing {

// Removes the library holding address from LD_PRELOAD in this process's
// environment; the others stay, in their order.
inline void RemoveFromPreload(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return;
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload == nullptr) return;
  const std::string self = info.dli_fname;
  std::string kept;
  const std::string list = preload;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find_first_of(": ", at);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(at, end - at);
    if (!entry.empty() && entry != self) {
      if (!kept.empty()) kept += ':';
      kept += entry;
    }
    at = end + 1;
  }
  if (kept.empty()) {
    unsetenv("LD_PRELOAD");
  } else {
    setenv("LD_PRELOAD", kept.c_str(), 1);
  }
}

}  // namespace quorvane::testing
