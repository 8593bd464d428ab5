// The real program on a control file that names no existing report file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

TEST(ControlBinaryTest, RunWithoutReportFileStopsCleanly) {
  ScratchDirectory scratch;
  scratch.Write("CRUISE.CTL", DosLines({"zone 1", "% our hub", "250-99.qvl"}));
  // The shell changes into the scratch directory first, since the program gets no arguments and
  // finds CRUISE.CTL where it is started. The single quotes keep a path with blanks in one piece,
  // and the two output streams go to separate files so that each is checked alone.
  const std::string command = "cd '" + scratch.path() + "' && '" + QUORVANE_BINARY + "' > screen.txt 2> errors.txt";
  const int status = std::system(command.c_str());
  // std::system gives a wait status, not an exit code, so WEXITSTATUS means something only once
  // WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), 1) << "nothing the control file asks was done";

  const std::string stop = "You must have at least one .QVL in the control file. Processing terminated.";
  const RunLog log = SplitRunLog(scratch.Read("screen.txt"));
  EXPECT_EQ(FirstLogLineFault(log.first_line, scratch.path(), "CRUISE.CTL"), "");
  EXPECT_EQ(log.middle, stop + "\n");
  EXPECT_EQ(log.last_line, "quorvane: exit code 1: no report file: processing terminated");
  EXPECT_EQ(scratch.Read("errors.txt"), "");
  EXPECT_EQ(scratch.Read("MASTER.QVL"), "");
  const std::string junkyard = scratch.Read("JUNKYARD.QVL");
  const std::string missing_start = "\r\nYour got troubles guy. You indicated that the file 250-99.QVL\r\n";
  EXPECT_NE(junkyard.find(missing_start), std::string::npos);
  // The stop line follows the missing-file entry's last line of five blanks.
  const std::string tail = "\r\n     \r\n" + stop + "\r\n";
  // A junkyard shorter than the tail would make the unsigned subtraction below wrap, and substr
  // would throw.
  ASSERT_GE(junkyard.size(), tail.size());
  EXPECT_EQ(junkyard.substr(junkyard.size() - tail.size()), tail);
}

}  // namespace
}  // namespace quorvane::testing
