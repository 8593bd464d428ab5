// Running another program on Windows: CreateProcessW with the program's
// file named (so that Windows searches nowhere, least of all the current
// directory) and a command line quoted so that the program's own parsing
// gives back the arguments; for the archiver also a job object that holds it
// and everything it starts, NUL as input, a time limit, and its output read
// from pipes by a thread each.
#include "host/process.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "host/signals.h"
#include "host/windows/process_windows.h"
#include "host/windows/wide.h"

namespace quorvane::host {
namespace {

// The exit code of the archiver stopped at its time limit: what a POSIX
// host shows for a program killed by SIGKILL.
constexpr UINT kKilledExitCode = 128 + 9;
// Windows exit codes are 32 bits wide; one beyond the byte a DOS program's
// exit code holds (the status of a crash) shows as the largest.
constexpr DWORD kLargestExitCode = 255;
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr DWORD kMillisecondsPerSecond = 1000;

StartError StartErrorOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return StartError::kNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return StartError::kBadPath;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_BAD_FORMAT:
      return StartError::kBadFormat;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return StartError::kNoResources;
    default:
      return StartError::kNotPermitted;
  }
}

// One argument as the C runtime's parser of a command line takes it back:
// in quotes when it holds a blank, a tab or a quote (or is empty), with the
// backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(character == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += character;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring CommandLineOf(const std::string& path, const std::vector<std::string>& arguments) {
  std::wstring line;
  const std::vector<std::string> words = arguments.empty() ? std::vector<std::string>{path} : arguments;
  for (const std::string& word : words) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Widen(word));
  }
  return line;
}

int ExitCodeOf(HANDLE process) {
  DWORD code = 0;
  if (GetExitCodeProcess(process, &code) == 0) return static_cast<int>(kLargestExitCode);
  return static_cast<int>(std::min(code, kLargestExitCode));
}

// A job that ends every process in it when its last handle closes: also
// when we die, however.
OwnedHandle KillOnCloseJob() {
  OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) == 0) {
    return OwnedHandle();
  }
  return job;
}

struct Started {
  std::optional<StartError> error;
  OwnedHandle process;
};

// Whether a program may run outside its job when Windows cannot put it in.
enum class JobNeed {
  kRequired,  // the archiver: the time limit and a console event end it through its job
  kWanted,    // what qvcmd runs: qvcmd's own job, which quorvane made, holds it all the same
};

// Starts the program suspended, puts it into the job and lets it run:
// nothing it starts can escape the job.
Started StartInJob(const std::string& path, const std::vector<std::string>& arguments, const std::string& directory,
                   STARTUPINFOW& startup, HANDLE job, JobNeed need) {
  std::wstring command_line = CommandLineOf(path, arguments);
  const std::wstring application = Widen(path);
  const std::wstring working = Widen(directory);
  PROCESS_INFORMATION created{};
  if (CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                     CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr,
                     directory.empty() ? nullptr : working.c_str(), &startup, &created) == 0) {
    return {StartErrorOf(GetLastError()), OwnedHandle()};
  }
  OwnedHandle thread(created.hThread);
  OwnedHandle process(created.hProcess);
  // A job inside the job we run in (the Task Scheduler's) needs Windows 8.
  const bool in_job = job != nullptr && AssignProcessToJobObject(job, process.get()) != 0;
  if (!in_job && need == JobNeed::kRequired) {
    TerminateProcess(process.get(), kKilledExitCode);
    return {StartError::kNoResources, OwnedHandle()};
  }
  ResumeThread(thread.get());
  return {std::nullopt, std::move(process)};
}

// The output of a supervised program, passed on within the limit from the
// two reading threads in turn.
class OutputPump {
 public:
  explicit OutputPump(const Supervision& supervision) : supervision_(supervision) {}

  // Reads a pipe to its end.
  void Drain(HANDLE pipe, const OutputSink& sink) {
    char buffer[kReadChunk];
    for (;;) {
      DWORD got = 0;
      if (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) == 0 || got == 0) return;
      const std::lock_guard<std::mutex> hold(mutex_);
      const std::size_t room = passed_ < supervision_.output_limit ? supervision_.output_limit - passed_ : 0;
      const std::size_t pass = std::min<std::size_t>(room, got);
      if (pass > 0 && sink) sink(std::string_view(buffer, pass));
      passed_ += pass;
      left_out_ += got - pass;
    }
  }

  unsigned long long left_out() const { return left_out_; }

 private:
  const Supervision& supervision_;
  std::mutex mutex_;
  std::size_t passed_ = 0;
  unsigned long long left_out_ = 0;
};

// A pipe whose writing end the program inherits.
struct ChildPipe {
  OwnedHandle read;
  OwnedHandle write;
  bool Open() {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (CreatePipe(&read_end, &write_end, &inheritable, 0) == 0) return false;
    read = OwnedHandle(read_end);
    write = OwnedHandle(write_end);
    return SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0) != 0;
  }
};

}  // namespace

bool IsRunnableFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  // Windows runs programs by their suffix; a batch file it would hand to
  // cmd.exe, so it is no program here.
  const std::string_view name = path;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string suffix(name.substr(dot));
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return suffix == ".EXE" || suffix == ".COM";
}

ChildResult RunAndWait(const std::string& path, const std::vector<std::string>& arguments,
                       const std::string& directory) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  const OwnedHandle job = KillOnCloseJob();
  Started started = StartInJob(path, arguments, directory, startup, job.get(), JobNeed::kWanted);
  if (started.error) return {*started.error};
  WaitForSingleObject(started.process.get(), INFINITE);
  ChildResult result;
  result.exit_code = ExitCodeOf(started.process.get());
  return result;
}

ChildResult RunSupervised(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& directory, const Supervision& supervision) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  OwnedHandle nothing(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                  OPEN_EXISTING, 0, nullptr));
  ChildPipe output;
  ChildPipe errors;
  OwnedHandle job = KillOnCloseJob();
  if (!nothing.valid() || !output.Open() || !errors.Open() || !job.valid()) return {StartError::kNoResources};

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing.get();
  startup.hStdOutput = output.write.get();
  startup.hStdError = errors.write.get();
  Started started;
  {
    // The job is registered before an event can see the program running.
    SignalsHeld held;
    started = StartInJob(path, arguments, directory, startup, job.get(), JobNeed::kRequired);
    if (!started.error) KillJobOnSignal(job.get());
  }
  // Only the program holds the writing ends now: the pipes end with it.
  nothing.Reset();
  output.write.Reset();
  errors.write.Reset();
  if (started.error) return {*started.error};

  OutputPump pump(supervision);
  std::thread output_reader([&] { pump.Drain(output.read.get(), supervision.output); });
  std::thread errors_reader([&] { pump.Drain(errors.read.get(), supervision.errors); });
  const DWORD wait = supervision.time_limit_seconds > 0
                         ? static_cast<DWORD>(supervision.time_limit_seconds) * kMillisecondsPerSecond
                         : INFINITE;
  const bool finished = WaitForSingleObject(started.process.get(), wait) == WAIT_OBJECT_0;
  // At the limit this stops the program; after its end, whatever it left
  // running in the job.
  TerminateJobObject(job.get(), kKilledExitCode);
  WaitForSingleObject(started.process.get(), INFINITE);
  output_reader.join();
  errors_reader.join();
  KillJobOnSignal(nullptr);

  ChildResult result;
  result.exit_code = ExitCodeOf(started.process.get());
  result.finished = finished;
  result.left_out = pump.left_out();
  return result;
}

// The command processor runs in the job that quorvane made for it, which
// ends it and everything it started when quorvane goes, however: there is
// nothing more to set up here.
void StopGroupWithParent() {}

}  // namespace quorvane::host
