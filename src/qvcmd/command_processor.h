// qvcmd, our stand-in for the DOS command processor: enough of COMMAND /C
// to run the batch files the archive step writes, without a shell.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "host/process.h"

namespace quorvane {

inline constexpr const char* kBadCommand = "Bad command or file name";
// Exit codes of a line that runs nothing, in the host shells' convention.
inline constexpr int kCommandNotFound = 127;
inline constexpr int kCommandNotStarted = 126;
inline constexpr int kCommandUsage = 2;
// Batch files that hand over to one another (a batch line naming another
// batch file) more often than this are stopped: DOS would loop for ever.
inline constexpr int kMaxBatchChain = 100;

// What a command line's first word was found to be.
struct FoundCommand {
  std::string path;    // host path
  bool batch = false;  // a batch file, run line by line by us
};

// The candidate names DOS tries for a command word: without an extension
// the word itself, then with .COM, .EXE and .BAT added; with one of those
// three extensions the word itself, then the word without it (host programs
// carry no extension). Any other word stands for itself alone. The flag
// tells whether the candidate is a batch file.
std::vector<std::pair<std::string, bool>> CommandCandidates(const std::string& word);

class CommandProcessor {
 public:
  // What the command processor works with: the files, the search path, the
  // way to start a program, the terminal and where errors go.
  struct Context {
    const DosFiles* files = nullptr;  // the current directory, for batch files and paths
    std::string path_variable;        // the host PATH, in the host's form (host::SearchListSeparator)
    // Starts a program file (no search) with its arguments and waits.
    std::function<host::ChildResult(const std::string& path, const std::vector<std::string>& arguments)> run;
    // CLS: clears the terminal, if there is one.
    std::function<void()> clear_screen;
    std::ostream* errors = nullptr;
  };

  explicit CommandProcessor(Context context);

  // qvcmd's arguments after its own name: "/C" (either case) followed by a
  // command line, usually the name of a batch file. Returns the exit code of
  // the last command run.
  int Main(const std::vector<std::string>& arguments);

  // One command line as in a batch file: blank lines, labels (":NAME") and
  // REM are passed over, a leading "@" is dropped, CLS clears the screen,
  // anything else runs its first word as a program (or chains to a batch
  // file) with the other words as its arguments.
  int RunLine(const std::string& line);

  // The program or batch file a command word names. A word holding a drive
  // or a directory is a DOS name (no search); any other word is looked up
  // on PATH, directory by directory (absolute directories only: an empty or
  // a relative entry, which would reach into the hub directory, is passed
  // over), without regard to letter case, and in
  // the current directory too when current_directory_batch is set, for batch
  // files only. Programs must be executable ordinary files.
  std::optional<FoundCommand> FindCommand(const std::string& word, bool current_directory_batch) const;

 private:
  // Runs a command line; a batch file it names replaces the one running.
  // Nothing for a line that is passed over.
  std::optional<int> RunCommand(const std::string& line, bool current_directory_batch,
                                std::optional<std::string>* chain_to);
  int RunBatchFile(std::string host_path);
  // "Bad command or file name: " and the command, on the error stream; code.
  int BadCommand(int code, std::string_view command);

  Context context_;
};

}  // namespace quorvane
