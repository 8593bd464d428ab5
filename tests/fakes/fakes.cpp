// Test doubles for the host.
#include "fakes/fakes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>

#include "fakes/memory_file_system.h"
#include "host/path.h"
#include "util/dates.h"
#include "util/product.h"

namespace quorvane::testing {

// Stands in for the host in tests of a Run: a clock whose time is plain arithmetic, an environment
// read from a map, and a real directory that goes away with its object. RunFixture hands these to
// a RunContext, and MakeRun builds the Run that ExecuteRun carries out. The free functions prepare
// DOS text for such a run or take its log and its errors apart afterwards. Where Windows and POSIX
// need different calls, each function has two bodies and one of them is compiled.
DosDateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  DosDateTime d;
  d.year = year;
  d.month = month;
  d.day = day;
  d.weekday = WeekdayOf(year, month, day);
  d.hour = hour;
  d.minute = minute;
  d.second = second;
  d.hundredths = hundredths;
  return d;
}

#ifdef _WIN32
long long DeadProcessId() {
  // A command processor that ends at once; its handles closed, its number
  // names no process.
  std::wstring command_line = L"cmd.exe /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created{};
  // CreateProcessW may write into the command line it is given, so it gets the string's own buffer
  // and not a literal.
  if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                     &startup, &created) == 0) {
    throw std::runtime_error("cannot start cmd.exe for a dead process number");
  }
  // Without the wait the process could still be running when its number is returned.
  WaitForSingleObject(created.hProcess, INFINITE);
  CloseHandle(created.hThread);
  CloseHandle(created.hProcess);
  return static_cast<long long>(created.dwProcessId);
}
#else
long long DeadProcessId() {
  const pid_t child = fork();
  // _exit skips the exit handlers and the flushing of stdio buffers that the child has copied from
  // the test program.
  if (child == 0) _exit(0);
  int status = 0;
  // An ended child keeps its number until its parent has waited for it, so the number is free only
  // after this call.
  waitpid(child, &status, 0);
  return child;
}
#endif

// The same moment as the one a new MemoryFileSystem starts at, so the two agree until a test sets
// either.
FakeClock::FakeClock() : now_(MakeDateTime(1990, 3, 7, 14, 5, 0)) {}

// Returns the time before the step. With a step of 5, readings begun at 14:05:00.00 give .00, .05,
// .10; each step also counts in slept().
DosDateTime FakeClock::Now() {
  DosDateTime reading = now_;
  if (step_ != 0) Advance(step_ / 100.0);
  return reading;
}

DosDateTime FakeClock::LocalTimeOf(std::int64_t seconds) {
  if (file_times_ == FileTimes::kMemory) return MemoryLocalTime(seconds);
  return SystemClock().LocalTimeOf(seconds);
}

// Counts in hundredths since midnight and carries whole days into the date. 23:59:59.50 plus 1
// second is 8639950 + 100 = 8640050, which is one day and 50 hundredths, so 00:00:00.50 on the
// next day. The time to add must not be negative, as the date is only carried forward.
void FakeClock::Advance(double seconds) {
  slept_ += seconds;
  long long total = ((now_.hour * 60LL + now_.minute) * 60 + now_.second) * 100 + now_.hundredths +
                    static_cast<long long>(seconds * 100 + 0.5);
  long long days = total / (24LL * 3600 * 100);
  total %= 24LL * 3600 * 100;
  now_.hundredths = static_cast<int>(total % 100);
  now_.second = static_cast<int>(total / 100 % 60);
  now_.minute = static_cast<int>(total / 6000 % 60);
  now_.hour = static_cast<int>(total / 360000);
  for (; days > 0; --days) {
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // From 28 February 1992 the length is 29, so one day on is 29 February; in 1990 it is 28 and
    // the date goes to 1 March.
    int length = kLengths[now_.month - 1] + (now_.month == 2 && IsLeapYear(now_.year) ? 1 : 0);
    if (++now_.day > length) {
      now_.day = 1;
      if (++now_.month > 12) {
        now_.month = 1;
        ++now_.year;
      }
    }
  }
  now_.weekday = WeekdayOf(now_.year, now_.month, now_.day);
}

// A name that is set to an empty string gives an empty value, which differs from no value. Names
// are compared exactly, letter case included.
std::optional<std::string> MapEnvironment::Get(const std::string& name) const {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

#ifdef _WIN32
ScratchDirectory::ScratchDirectory() {
  // A new name under the temporary directory, made by whoever gets there
  // first: create_directory answers false for a name already taken.
  std::random_device seed;
  // The process number is mixed in so that test programs running side by side try different names
  // even if their seeds agree.
  std::mt19937_64 numbers(seed() ^ static_cast<unsigned long long>(GetCurrentProcessId()));
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("quorvane-test-" + std::to_string(numbers() % 1000000000));
    if (std::filesystem::create_directory(candidate)) {
      // The canonical path has no symbolic links left in it, so it can be compared with paths that
      // were resolved elsewhere.
      path_ = std::filesystem::canonical(candidate).string();
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}
#else
ScratchDirectory::ScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quorvane-test-XXXXXX";
  // mkdtemp replaces the X's in place and needs a terminated buffer it may write to. An empty
  // TMPDIR counts as unset.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
  path_ = std::filesystem::canonical(buffer.data()).string();
}
#endif

ScratchDirectory::~ScratchDirectory() {
  // With an error code a failed removal is not thrown, which in a destructor would end the test
  // program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path target = PathOf(relative);
  std::filesystem::create_directories(target.parent_path());
  // Binary mode keeps CR LF and lone line feeds as given on Windows too. An existing file is
  // replaced whole.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ScratchDirectory::PathOf(const std::string& relative) const {
  std::string path = host::JoinPath(path_, relative);
  // Replaces each slash in the joined path, those of the directory itself included, so the result
  // has one kind of separator.
  std::replace(path.begin(), path.end(), '/', host::PathSeparator());
  return path;
}

std::string ScratchDirectory::Read(const std::string& relative) const { return ReadHostFile(PathOf(relative)); }

bool ScratchDirectory::Exists(const std::string& relative) const { return std::filesystem::exists(PathOf(relative)); }

void ScratchDirectory::MakeDirectory(const std::string& relative) const {
  std::filesystem::create_directories(PathOf(relative));
}

#ifdef _WIN32
void ScratchDirectory::SetModified(const std::string& relative, const DosDateTime& when) const {
  // Local time as Windows converts it, the way the file system shows it.
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(when.year);
  local.wMonth = static_cast<WORD>(when.month);
  local.wDay = static_cast<WORD>(when.day);
  local.wHour = static_cast<WORD>(when.hour);
  local.wMinute = static_cast<WORD>(when.minute);
  local.wSecond = static_cast<WORD>(when.second);
  SYSTEMTIME universal{};
  FILETIME stamp{};
  if (TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) == 0 ||
      SystemTimeToFileTime(&universal, &stamp) == 0) {
    throw std::runtime_error("cannot convert a file time");
  }
  // The backup flag lets CreateFileW open a directory as well, so a directory can be given a time
  // too.
  HANDLE file = CreateFileW(std::filesystem::path(PathOf(relative)).c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + PathOf(relative));
  // The null leaves the creation time alone; last access and last write both get the stamp.
  SetFileTime(file, nullptr, &stamp, &stamp);
  CloseHandle(file);
}
#else
void ScratchDirectory::SetModified(const std::string& relative, const DosDateTime& when) const {
  tm local{};
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  local.tm_sec = when.second;
  // A negative value has mktime work out whether summer time holds on that date.
  local.tm_isdst = -1;
  time_t stamp = mktime(&local);
  timeval times[2] = {{stamp, 0}, {stamp, 0}};
  utimes(PathOf(relative).c_str(), times);
}
#endif

std::string DosLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// scratch is declared before files, so its path exists by the time files is made from it.
RunFixture::RunFixture() : files(scratch.path()) {}

RunContext RunFixture::ContextWith(TextScreen& run_screen, std::ostream& run_errors, const std::string& command_tail) {
  return RunContext{files, clock, environment, runner, run_screen, &run_errors, command_tail, "C:\\QVCMD", {}};
}

// The new Run is built before the old one is destroyed, and a reference from an earlier call is
// dangling afterwards. The disk, the screen and the error text carry over from run to run.
quorvane::Run& RunFixture::MakeRun(const std::string& command_tail) {
  run = std::make_unique<quorvane::Run>(ContextWith(screen, errors, command_tail));
  return *run;
}

int RunFixture::ExecuteRun(const std::string& command_tail) { return MakeRun(command_tail).Execute(); }

std::string RunFixture::ScreenRow(int row) const {
  std::string text = screen.RowText(row);
  // For a blank row the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// "a\nb\nc\n" gives first line "a", middle "b\n" and last line "c". A log of one line has only a
// first line, with or without its line end.
RunLog SplitRunLog(const std::string& log) {
  RunLog parts;
  const std::size_t first_end = log.find('\n');
  if (first_end == std::string::npos) {
    parts.first_line = log;
    return parts;
  }
  parts.first_line = log.substr(0, first_end);
  std::string rest = log.substr(first_end + 1);
  if (!rest.empty() && rest.back() == '\n') rest.pop_back();
  const std::size_t last_start = rest.rfind('\n');
  parts.last_line = last_start == std::string::npos ? rest : rest.substr(last_start + 1);
  parts.middle = last_start == std::string::npos ? std::string() : rest.substr(0, last_start + 1);
  return parts;
}

std::string FirstLogLineFault(const std::string& line, const std::string& hub_directory,
                              const std::string& control_file) {
  static const std::regex kTime("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}");
  const std::string head = std::string("quorvane ") + kRelease + ": ";
  const std::string tail = ", hub " + hub_directory + ", control file " + control_file;
  constexpr std::size_t kTimeLength = 25;
  // The length is checked first so that the pieces cut out below lie within the line. The time
  // takes 10 + 1 + 8 + 1 + 5 = 25 characters.
  if (line.size() != head.size() + kTimeLength + tail.size()) return "not as long as it should be: " + line;
  if (line.compare(0, head.size(), head) != 0) return "does not begin with the version: " + line;
  if (!std::regex_match(line.substr(head.size(), kTimeLength), kTime)) return "no time of the form: " + line;
  if (line.compare(head.size() + kTimeLength, tail.size(), tail) != 0) return "another hub or control file: " + line;
  return "";
}

// "a\r\n\r\nb" gives "a" and an empty line; "b" is dropped. A line feed without a carriage return
// stays inside its line.
std::vector<std::string> DosLinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

// Only a RunError is turned into text; another exception passes through to the test.
std::string Outcome(const std::function<void()>& call) {
  try {
    call();
    return "";
  } catch (const RunError& error) {
    return "error: " + std::string(DosErrorName(error.error()));
  }
}

}  // namespace quorvane::testing
