// The environment as a DOS program sees it, and the command tail.
#include "dos/environment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "util/dos_error.h"

namespace quorvane::testing {
namespace {

// Checks how host variables become the environment a DOS program reads, and how program arguments
// become its command tail. The first two tests fill a host map, build a DosEnvironment on it and
// compare what EnvironmentValue returns. The last two need no environment: BuildCommandTail joins
// the arguments into one string, from which CommandTailLength and CommandTail give the length and
// the text.
TEST(EnvironmentTest, EnvironmentValue) {
  MapEnvironment host;
  host.values["PATH"] = "C:\\DOS";
  host.values["EMPTY"] = "";
  DosEnvironment environment(host, "C:\\QVCMD", HostComspec::kHonoured);
  EXPECT_EQ(environment.EnvironmentValue("PATH"), "C:\\DOS");
  EXPECT_EQ(environment.EnvironmentValue("path"), "") << "only the exact name";
  EXPECT_EQ(environment.EnvironmentValue("EMPTY"), "");
  EXPECT_EQ(environment.EnvironmentValue("UNSET"), "");
  EXPECT_EQ(environment.EnvironmentValue("COMSPEC"), "C:\\QVCMD") << "DOS always has a command processor";
  // Set after the DosEnvironment was built, so the host must be asked at each call; a copy taken
  // in the constructor would still give C:\QVCMD.
  host.values["COMSPEC"] = "/usr/bin/other";
  EXPECT_EQ(environment.EnvironmentValue("COMSPEC"), "/usr/bin/other");

  // A name that is empty or holds a blank or an equals sign raises an error, while a name merely
  // unset gives an empty string.
  for (const char* name : {"", "A B", "A=B", " ", "="}) {
    try {
      environment.EnvironmentValue(name);
      ADD_FAILURE() << "'" << name << "': no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.error(), DosError::kIllegalFunctionCall) << "'" << name << "'";
    }
  }
}

// QUORVANE_COMSPEC is tried first, then COMSPEC if the host's is honoured, then the constructor's
// path. Being set is what counts for the first, not having text.
TEST(EnvironmentTest, CommandProcessorChoice) {
  struct Case {
    const char* description;
    std::map<std::string, std::string> variables;
    HostComspec host_comspec;
    std::string comspec;
  } cases[] = {
      {"nothing set: ours", {}, HostComspec::kHonoured, "C:\\QVCMD"},
      {"the operator's COMSPEC", {{"COMSPEC", "C:\\DOS\\4DOS.COM"}}, HostComspec::kHonoured, "C:\\DOS\\4DOS.COM"},
      {"Windows' own COMSPEC (cmd.exe) never", {{"COMSPEC", "C:\\WINDOWS\\SYSTEM32\\CMD.EXE"}},
       HostComspec::kIgnored, "C:\\QVCMD"},
      {"QUORVANE_COMSPEC before COMSPEC",
       {{"COMSPEC", "C:\\DOS\\4DOS.COM"}, {"QUORVANE_COMSPEC", "C:\\WINDOWS\\SYSTEM32\\CMD.EXE"}},
       HostComspec::kHonoured, "C:\\WINDOWS\\SYSTEM32\\CMD.EXE"},
      {"QUORVANE_COMSPEC where COMSPEC is ignored", {{"QUORVANE_COMSPEC", "D:\\TOOLS\\CMD.EXE"}},
       HostComspec::kIgnored, "D:\\TOOLS\\CMD.EXE"},
      {"QUORVANE_COMSPEC set empty is set", {{"QUORVANE_COMSPEC", ""}, {"COMSPEC", "C:\\DOS\\4DOS.COM"}},
       HostComspec::kHonoured, ""},
  };
  for (const Case& c : cases) {
    MapEnvironment host;
    host.values = c.variables;
    const DosEnvironment environment(host, "C:\\QVCMD", c.host_comspec);
    EXPECT_EQ(environment.EnvironmentValue("COMSPEC"), c.comspec) << c.description;
  }
}

// Each argument follows one blank, so MY and FILE.CTL make 1 + 2 + 1 + 8 = 12 characters. The
// length counts the leading blank; the text drops it but keeps blanks inside and at the end.
TEST(EnvironmentTest, CommandTailFromArguments) {
  const std::string long_name(300, 'N');
  struct Case {
    const char* description;
    std::vector<std::string> arguments;  // after the program name
    std::string tail;
    long long length;
    std::string text;
  } cases[] = {
      {"no arguments", {}, "", 0, ""},
      {"one name", {"WEEKLY.CTL"}, " WEEKLY.CTL", 11, "WEEKLY.CTL"},
      {"two words name one file", {"MY", "FILE.CTL"}, " MY FILE.CTL", 12, "MY FILE.CTL"},
      {"blanks inside an argument kept", {"A  B"}, " A  B", 5, "A  B"},
      {"trailing blanks kept", {"A  "}, " A  ", 4, "A  "},
      {"an empty argument", {""}, " ", 1, ""},
      {"a tab is not skipped", {"\tX"}, " \tX", 3, "\tX"},
      {"no 127-byte limit", {long_name}, " " + long_name, 301, long_name},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"quorvane"};
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    const std::string tail = BuildCommandTail(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(tail, c.tail) << c.description;
    EXPECT_EQ(CommandTailLength(tail), c.length) << c.description;
    EXPECT_EQ(CommandTail(tail), c.text) << c.description;
  }
}

// With several leading blanks the length counts them all, 3 + 10 = 13, and the text drops them
// all.
TEST(EnvironmentTest, CommandTailAsRecorded) {
  EXPECT_EQ(CommandTailLength("   CRUISE.CTL"), 13);
  EXPECT_EQ(CommandTail("   CRUISE.CTL"), "CRUISE.CTL");
  EXPECT_EQ(CommandTailLength("   "), 3);
  EXPECT_EQ(CommandTail("   "), "");
  EXPECT_EQ(CommandTailLength(""), 0);
  EXPECT_EQ(CommandTail(""), "");
}

}  // namespace
}  // namespace quorvane::testing
