// Test doubles for the host.
#include "fakes/fakes.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorvane::testing {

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

long long DeadProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

FakeClock::FakeClock() : now_(MakeDateTime(1990, 3, 7, 14, 5, 0)) {}

DosDateTime FakeClock::Now() {
  DosDateTime reading = now_;
  if (step_ != 0) Advance(step_ / 100.0);
  return reading;
}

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
    int length = kLengths[now_.month - 1] + (now_.month == 2 && now_.year % 4 == 0 ? 1 : 0);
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

std::optional<std::string> MapEnvironment::Get(const std::string& name) const {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

ScratchDirectory::ScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quorvane-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
  path_ = std::filesystem::canonical(buffer.data()).string();
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path target = PathOf(relative);
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ScratchDirectory::Read(const std::string& relative) const { return ReadHostFile(PathOf(relative)); }

bool ScratchDirectory::Exists(const std::string& relative) const { return std::filesystem::exists(PathOf(relative)); }

void ScratchDirectory::MakeDirectory(const std::string& relative) const {
  std::filesystem::create_directories(PathOf(relative));
}

void ScratchDirectory::SetModified(const std::string& relative, const DosDateTime& when) const {
  tm local{};
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  local.tm_sec = when.second;
  local.tm_isdst = -1;
  time_t stamp = mktime(&local);
  timeval times[2] = {{stamp, 0}, {stamp, 0}};
  utimes(PathOf(relative).c_str(), times);
}

std::string DosLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

RunFixture::RunFixture() : files(scratch.path()) {}

RunContext RunFixture::ContextWith(TextScreen& run_screen, std::ostream& run_errors, const std::string& command_tail) {
  return RunContext{files, clock, environment, runner, run_screen, &run_errors, command_tail, "C:\\QVCMD"};
}

quorvane::Run& RunFixture::MakeRun(const std::string& command_tail) {
  run = std::make_unique<quorvane::Run>(ContextWith(screen, errors, command_tail));
  return *run;
}

int RunFixture::ExecuteRun(const std::string& command_tail) { return MakeRun(command_tail).Execute(); }

std::string RunFixture::ScreenRow(int row) const {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> DosLinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

std::string Outcome(const std::function<void()>& call) {
  try {
    call();
    return "";
  } catch (const RunError& error) {
    return "error: " + std::string(DosErrorName(error.error()));
  }
}

}  // namespace quorvane::testing
