// Test doubles for the host: a clock that moves only when told, a map
// environment, a recording program runner, a scratch directory, and a
// fixture that wires them into a Run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "dos/dos_files.h"
#include "dos/program_runner.h"
#include "dos/text_files.h"
#include "driver/run.h"
#include "host/clock.h"
#include "host/environment.h"
#include "screen/text_screen.h"
#include "util/run_log.h"

namespace quorvane::testing {

// How a fake clock shows a file's modification time as local time.
enum class FileTimes {
  kHost,    // in the host's time zone, as files on the real disk (set in local time) need
  kMemory,  // with no time zone, as MemoryFileSystem counts its times
};

// Stands still unless advanced; Sleep advances it. File times are shown as
// the host shows them unless it is told they come from MemoryFileSystem.
class FakeClock : public Clock {
 public:
  FakeClock();
  explicit FakeClock(const DosDateTime& start, FileTimes file_times = FileTimes::kHost)
      : now_(start), file_times_(file_times) {}
  DosDateTime Now() override;
  // Now() with the offset SetUtcOffset gave (0 at first).
  LocalTimeWithOffset NowWithOffset() override { return {Now(), utc_offset_minutes_}; }
  DosDateTime LocalTimeOf(std::int64_t seconds) override;
  void SetFileTimes(FileTimes file_times) { file_times_ = file_times; }
  void Sleep(double seconds) override { Advance(seconds); }
  // Moves the clock on; carries into minutes, hours and days.
  void Advance(double seconds);
  void Set(const DosDateTime& now) { now_ = now; }
  // Each Now() moves the clock on by this many hundredths afterwards.
  void SetStep(int hundredths) { step_ = hundredths; }
  void SetUtcOffset(int minutes) { utc_offset_minutes_ = minutes; }
  double slept() const { return slept_; }

 private:
  DosDateTime now_;
  FileTimes file_times_ = FileTimes::kHost;
  int step_ = 0;
  int utc_offset_minutes_ = 0;
  double slept_ = 0;
};

DosDateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int hundredths = 0);

class MapEnvironment : public Environment {
 public:
  std::optional<std::string> Get(const std::string& name) const override;
  std::map<std::string, std::string> values;
};

// Records every program started, its argument text and its time limit, and
// answers with a fixed result; with finished false, as a program stopped at
// the limit. command_lines joins each program and its argument text as a
// command line shows them.
class RecordingRunner : public ProgramRunner {
 public:
  ProgramOutcome RunFileWithin(const std::string& program, const std::string& argument_text,
                               int time_limit_seconds) override {
    const std::string command_line = argument_text.empty() ? program : program + " " + argument_text;
    programs.push_back(program);
    command_lines.push_back(command_line);
    time_limits.push_back(time_limit_seconds);
    if (on_run) on_run(command_line);
    return {result, finished};
  }
  std::vector<std::string> programs;
  std::vector<std::string> command_lines;
  std::vector<int> time_limits;
  int result = 0;
  bool finished = true;
  std::function<void(const std::string&)> on_run;
};

// A fresh directory under the system's temporary directory, removed after.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The host path of a name below the directory, "/" between its parts.
  std::string PathOf(const std::string& relative) const;
  // Writes bytes to a file (directories made as needed).
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeDirectory(const std::string& relative) const;
  // Sets a file's modification time (local time).
  void SetModified(const std::string& relative, const DosDateTime& when) const;

 private:
  std::string path_;
};

// Reads a whole host file; empty when it does not exist.
std::string ReadHostFile(const std::string& path);

// The number of a process that has just ended: no process has it now.
long long DeadProcessId();

// Joins lines with CR LF after each: the bytes a DOS text file holds.
std::string DosLines(const std::vector<std::string>& lines);
// The lines of a DOS text file, each without its CR LF; bytes after the last
// CR LF are not a line.
std::vector<std::string> DosLinesOf(const std::string& bytes);

// The log of a run off a terminal taken apart at its first and its last
// line, each without its line end; between them what the screen and
// standard error wrote. All empty for an empty log.
struct RunLog {
  std::string first_line;
  std::string middle;
  std::string last_line;
};
RunLog SplitRunLog(const std::string& log);

// What is wrong with a log's first line for a run in hub_directory (a host
// path) with the named control file: "" when it is the version, a time of
// the form YYYY-MM-DD HH:MM:SS +ZZZZ, the hub and the control file.
std::string FirstLogLineFault(const std::string& line, const std::string& hub_directory,
                              const std::string& control_file);

// "error: <name>" when the call stops the run, else "".
std::string Outcome(const std::function<void()>& call);

// What a phase runs on in a test: a scratch directory with its DOS files and
// table of open files, a fake clock, a virtual screen and the console on it.
struct PhaseRig {
  PhaseRig() : files(scratch.path()), open_files(files), console(screen, clock) {}

  ScratchDirectory scratch;
  DosFiles files;
  OpenFiles open_files;
  FakeClock clock;
  TextScreen screen;
  Console console;
};

// A Run on a scratch directory with a fake clock, environment and runner.
class RunFixture : public ::testing::Test {
 protected:
  RunFixture();

  // The context of a run on the fixture's twins, with this screen and error
  // stream.
  RunContext ContextWith(TextScreen& run_screen, std::ostream& run_errors, const std::string& command_tail = "");
  // A new Run for the given command tail (as DOS records it).
  quorvane::Run& MakeRun(const std::string& command_tail = "");
  // MakeRun and Execute; returns the exit code.
  int ExecuteRun(const std::string& command_tail = "");

  // The screen row (1 to 25) as text with trailing blanks removed.
  std::string ScreenRow(int row) const;

  ScratchDirectory scratch;
  DosFiles files;
  FakeClock clock;
  MapEnvironment environment;
  RecordingRunner runner;
  TextScreen screen;
  std::ostringstream errors;
  std::unique_ptr<quorvane::Run> run;
};

}  // namespace quorvane::testing

namespace quorvane {

// A cause of a run's end as the log's last line gives it, for the tests'
// messages.
inline void PrintTo(const ExitReason& reason, std::ostream* out) { *out << ExitReasonText(reason); }

}  // namespace quorvane
