// Where the host looks for programs: the PATH variable as it is, the host's
// standard list only when it is unset.
#include "host/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

TEST(ProgramSearchPathTest, ThePathVariableOrTheStandardList) {
  struct Case {
    const char* description;
    std::optional<std::string> path;
    std::string expected;
  } cases[] = {
      {"unset: the standard list", std::nullopt, "/usr/local/bin:/usr/bin:/bin"},
      {"set: as it is", "/opt/arc/bin::/usr/bin", "/opt/arc/bin::/usr/bin"},
      {"set to empty: searches nothing, no standard list", "", ""},
  };
  for (const Case& c : cases) {
    MapEnvironment environment;
    if (c.path) environment.values["PATH"] = *c.path;
    environment.values["path"] = "/lower/case/is/another/name";
    EXPECT_EQ(host::ProgramSearchPath(environment), c.expected) << c.description;
  }
}

}  // namespace
}  // namespace quorvane::testing
