// qvcmd's command lines and batch files.
#include "qvcmd/command_processor.h"

#include "host/path.h"
#include "util/dos_error.h"
#include "util/printable.h"
#include "util/strings.h"
#include "util/text_forms.h"
#include "util/words.h"

namespace quorvane {
namespace {

// Where the file name starts in a word that may hold a drive and directories.
std::size_t NameStart(const std::string& word) {
  // Counts the last backslash, slash or colon as the end of the directory part: C:\TOOLS\ZIP gives
  // 9, C:ZIP gives 2 and plain ZIP gives 0.
  std::size_t at = word.find_last_of("\\/:");
  return at == std::string::npos ? 0 : at + 1;
}

bool HoldsPath(const std::string& word) { return NameStart(word) != 0; }

std::vector<std::string> PathDirectories(const std::string& path_variable) {
  std::vector<std::string> directories;
  std::size_t at = 0;
  // The bound takes in the size itself, so an empty entry after a final separator is still looked
  // at; at then becomes size + 1 and the loop ends.
  while (at <= path_variable.size()) {
    std::size_t end = path_variable.find(host::SearchListSeparator(), at);
    if (end == std::string::npos) end = path_variable.size();
    // An empty or a relative entry would mean the current directory (or one
    // below it), where report files from other systems arrive: never
    // searched for programs.
    const std::string directory = path_variable.substr(at, end - at);
    if (host::IsAbsolutePath(directory)) directories.push_back(directory);
    at = end + 1;
  }
  return directories;
}

// A batch file is only read, so being an ordinary file is enough for it; a program must be one the
// host can run.
bool Acceptable(host::FileSystem& file_system, const std::string& path, bool batch) {
  return batch ? file_system.IsOrdinaryFile(path) : host::IsRunnableFile(path);
}

}  // namespace

std::vector<std::pair<std::string, bool>> CommandCandidates(const std::string& word) {
  const std::size_t name_start = NameStart(word);
  const std::size_t dot = word.rfind('.');
  // A dot in a directory name is no extension: in C:\A.B\ZIP the dot is at 4 and the name starts
  // at 7. A name that begins with its only dot has none either.
  const bool has_extension = dot != std::string::npos && dot > name_start;
  if (!has_extension) {
    // The order is the order of preference, since FindCommand takes the first candidate that is
    // acceptable: a program wins over a batch file of the same name in one directory.
    return {{word, false}, {word + ".COM", false}, {word + ".EXE", false}, {word + ".BAT", true}};
  }
  const std::string extension = UpperCase(std::string_view(word).substr(dot + 1));
  const std::string base = word.substr(0, dot);
  if (extension == "COM" || extension == "EXE") return {{word, false}, {base, false}};
  if (extension == "BAT") return {{word, true}, {base, false}};
  return {{word, false}};
}

CommandProcessor::CommandProcessor(Context context) : context_(std::move(context)) {}

std::optional<FoundCommand> CommandProcessor::FindCommand(const std::string& word, bool current_directory_batch) const {
  if (word.empty()) return std::nullopt;
  const auto candidates = CommandCandidates(word);
  if (HoldsPath(word) || current_directory_batch) {
    for (const auto& [name, batch] : candidates) {
      // For a bare word only the batch candidates are tried in the current directory, so a program
      // lying there is never started by its name alone.
      if (!batch && !HoldsPath(word)) continue;
      HostName resolved = context_.files->ResolveExisting(name);
      if (resolved.ok && Acceptable(context_.files->file_system(), resolved.path, batch)) {
        return FoundCommand{resolved.path, batch};
      }
    }
    // A word with a drive or directory names one place; when nothing is found there, PATH is not
    // asked.
    if (HoldsPath(word)) return std::nullopt;
  }
  for (const std::string& directory : PathDirectories(context_.path_variable)) {
    std::optional<std::vector<std::string>> listing;  // read once, only when needed
    for (const auto& [name, batch] : candidates) {
      // A PATH entry is taken as it is written, ending in a separator or not.
      std::string exact = directory;
      exact += host::PathSeparator();
      exact += name;
      // The name as typed goes first, which spares reading the directory when the letter case
      // already matches.
      if (Acceptable(context_.files->file_system(), exact, batch)) return FoundCommand{exact, batch};
      if (!listing) listing = context_.files->file_system().ListDirectory(directory);
      for (const std::string& entry : *listing) {
        // Host names may differ in case, so PKZIP also finds pkzip. The path is built from the
        // entry as the directory spells it, not from the typed word.
        if (!EqualIgnoringCase(entry, name)) continue;
        std::string path = directory;
        path += host::PathSeparator();
        path += entry;
        if (Acceptable(context_.files->file_system(), path, batch)) return FoundCommand{path, batch};
      }
    }
  }
  return std::nullopt;
}

// Hands the code back so that a caller can report and return in one statement.
int CommandProcessor::BadCommand(int code, std::string_view command) {
  // The command comes from a batch file: no byte of it reaches a terminal
  // as a control sequence.
  if (context_.errors != nullptr)
    *context_.errors << kBadCommand << ": " << PrintableText(command) << '\n' << std::flush;
  return code;
}

int CommandProcessor::Main(const std::vector<std::string>& arguments) {
  std::string line;
  bool switch_seen = false;
  for (const std::string& argument : arguments) {
    if (switch_seen) {
      if (!line.empty()) line += ' ';
      line += argument;
      continue;
    }
    // The size is tested first, so both characters exist when they are read. A first argument
    // other than /C ends the loop and leads to the usage message.
    if (argument.size() < 2 || argument[0] != '/' || UpperCaseByte(argument[1]) != 'C') break;
    switch_seen = true;
    line = argument.substr(2);  // "/CFLATOUT.BAT" works as on DOS
  }
  if (!switch_seen) {
    if (context_.errors != nullptr) *context_.errors << "qvcmd: usage: qvcmd /C FILE.BAT\n" << std::flush;
    return kCommandUsage;
  }
  std::optional<std::string> chain_to;
  // The current directory is searched for batch files only for this first line; the lines inside a
  // batch file are run without that.
  std::optional<int> code = RunCommand(line, true, &chain_to);
  if (chain_to) return RunBatchFile(*chain_to);
  return code.value_or(0);
}

int CommandProcessor::RunLine(const std::string& line) {
  std::optional<std::string> chain_to;
  std::optional<int> code = RunCommand(line, false, &chain_to);
  if (chain_to) return RunBatchFile(*chain_to);
  return code.value_or(0);
}

// An empty result leaves the caller's last exit code as it was, while 0 from CLS or a handover
// replaces it. chain_to is set only when the word names a batch file.
std::optional<int> CommandProcessor::RunCommand(const std::string& line, bool current_directory_batch,
                                                std::optional<std::string>* chain_to) {
  // Batch lines part their words by blanks and tabs.
  std::size_t start = 0;
  while (start < line.size() && kBlankOrTab.Parts(line[start])) ++start;
  if (start < line.size() && line[start] == '@') ++start;
  const std::vector<std::string_view> words = Words(std::string_view(line).substr(start), kBlankOrTab);
  if (words.empty() || words[0][0] == ':') return std::nullopt;
  const std::string command = UpperCase(words[0]);
  if (command == "REM") return std::nullopt;
  if (command == "CLS") {
    if (context_.clear_screen) context_.clear_screen();
    return 0;
  }
  std::optional<FoundCommand> found = FindCommand(std::string(words[0]), current_directory_batch);
  if (!found) return BadCommand(kCommandNotFound, words[0]);
  if (found->batch) {
    // As on DOS, a batch file named in a batch file takes over from it.
    *chain_to = found->path;
    return 0;
  }
  // The program's own path comes first, as the host expects of an argument list; the typed words
  // follow from the second on.
  std::vector<std::string> arguments{found->path};
  for (std::size_t k = 1; k < words.size(); ++k) arguments.emplace_back(words[k]);
  host::ChildResult result = context_.run(found->path, arguments);
  if (!result.started()) return BadCommand(kCommandNotStarted, words[0]);
  return result.exit_code;
}

// Handovers go round this loop instead of calling deeper, and code is carried from file to file. A
// failed command does not stop the file: the result is that of the last line that gave one.
int CommandProcessor::RunBatchFile(std::string host_path) {
  int code = 0;
  for (int chains = 0;; ++chains) {
    // The first file runs with chains at 0, so 100 handovers are allowed and the 101st ends the
    // run with 1.
    if (chains > kMaxBatchChain) {
      if (context_.errors != nullptr) {
        *context_.errors << "qvcmd: batch files handed over to one another more than " << kMaxBatchChain
                         << " times; stopped\n"
                         << std::flush;
      }
      return 1;
    }
    std::optional<std::string> chain_to;
    try {
      TextReader reader(context_.files->OpenInput(host_path, nullptr), host_path);
      // A handover ends the reading at once, so the lines below it in the old file are never run.
      while (!chain_to && !reader.AtEnd()) {
        std::optional<int> result = RunCommand(reader.ReadLine(), false, &chain_to);
        if (result) code = *result;
      }
    } catch (const RunError& error) {
      if (context_.errors != nullptr)
        *context_.errors << "qvcmd: " << PrintableText(error.what()) << '\n' << std::flush;
      return 1;
    }
    if (!chain_to) return code;
    host_path = *chain_to;
  }
}

}  // namespace quorvane
