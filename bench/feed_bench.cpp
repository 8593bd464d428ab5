// Memory of feed reading against the size of a report file: reads report
// files of 10 thousand to 1 million lines, each in a child process, and
// shows each child's peak resident memory, which must not grow with the file.
//
// Usage: feed_bench [scratch-directory]   (default: a new one under /tmp)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/control_file.h"
#include "host/clock.h"
#include "dos/text_files.h"
#include "feeds/feed_phase.h"

namespace {

// AddressSanitizer keeps freed memory in quarantine, so peak memory grows with
// the work done there whatever the program holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A report file mixing every form, towed lines among them.
void WriteReportFile(const std::string& path, long long lines) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::exit(2);
  }
  for (long long n = 0; n < lines; ++n) {
    switch (n % 8) {
      case 0:
        std::fprintf(file, "C:\\MSGS\\AREA%lld AREA%lld 1:150/1 2 3 160/4 5\r\n", n, n);
        break;
      case 1:
        std::fprintf(file, "12 D:\\ECHO\\TECH%lld TECH%lld 150/1 160/5 6\r\n", n, n);
        break;
      case 2:
        std::fprintf(file, "SYSOP%lld E ^1 150/1 2\r\n", n);
        break;
      case 3:
        std::fprintf(file, "7 LOCAL%lld 150/1\r\n", n);
        break;
      case 4:
        std::fprintf(file, "; comment line %lld\r\n", n);
        break;
      case 5:
        std::fprintf(file, "-150/%lld\r\n", n);
        break;
      case 6:
        std::fprintf(file, "\r\n");
        break;
      default:
        std::fprintf(file, "7 NOWHERE%lld\r\n", n);
        break;
    }
  }
  std::fclose(file);
}

// Reads the report file as a run does; returns the number of area records.
long long ReadOneFeed(const std::string& directory, const std::string& name) {
  quorvane::DosFiles files(directory);
  quorvane::SystemClock clock;
  quorvane::TextScreen screen;
  quorvane::Console console(screen, clock);
  quorvane::OpenFiles open_files(files);
  quorvane::TextOutputFile work_file;
  quorvane::TextOutputFile junkyard;
  work_file.Open(open_files, "MASTER.QVL", quorvane::OutputMode::kOutput);
  junkyard.Open(open_files, "JUNKYARD.QVL", quorvane::OutputMode::kOutput);
  quorvane::ControlFile control;
  control.settings.zone_prefix = "1:";
  control.excludes = {"LOCAL"};
  control.report_files = {name};
  const quorvane::FeedCounts counts =
      quorvane::ReadFeeds(control, quorvane::FeedFiles{open_files, work_file, junkyard}, console);
  work_file.Close();
  junkyard.Close();
  return counts.area_records;
}

struct Measure {
  long long lines = 0;
  long long records = 0;
  long peak_kib = 0;
  double seconds = 0;
  bool ok = false;
};

Measure MeasureInChild(const std::string& directory, long long lines) {
  Measure measure;
  measure.lines = lines;
  const std::string name = "150-1.QVL";
  WriteReportFile(directory + "/" + name, lines);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return measure;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    long long records = -1;
    try {
      records = ReadOneFeed(directory, name);
    } catch (const std::exception& error) {
      std::cerr << "feed_bench: " << error.what() << '\n';
    }
    if (write(pipe_ends[1], &records, sizeof records) != sizeof records) _exit(3);
    _exit(records < 0 ? 1 : 0);
  }
  close(pipe_ends[1]);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return measure;
  measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (read(pipe_ends[0], &measure.records, sizeof measure.records) != sizeof measure.records) measure.records = -1;
  close(pipe_ends[0]);
  measure.peak_kib = usage.ru_maxrss;  // kilobytes on Linux
  measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return measure;
}

}  // namespace

int main(int argc, char** argv) {
  std::string directory;
  bool made = false;
  if (argc > 1) {
    directory = argv[1];
  } else {
    char pattern[] = "/tmp/feed_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      return 2;
    }
    directory = pattern;
    made = true;
  }

  std::vector<Measure> measures;
  for (long long lines : {10'000LL, 100'000LL, 1'000'000LL}) measures.push_back(MeasureInChild(directory, lines));
  if (made) std::filesystem::remove_all(directory);

  std::printf("%12s %12s %14s %10s\n", "lines", "records", "peak RSS KiB", "seconds");
  bool ok = true;
  for (const Measure& m : measures) {
    std::printf("%12lld %12lld %14ld %10.2f%s\n", m.lines, m.records, m.peak_kib, m.seconds, m.ok ? "" : "  FAILED");
    // Four area lines in every eight, the LOCAL one excluded: three records.
    ok = ok && m.ok && m.records == m.lines / 8 * 3;
  }
  const long growth = measures.back().peak_kib - measures.front().peak_kib;
  std::printf("peak RSS growth from 10k to 1M lines: %ld KiB\n", growth);
  // One line is held at a time; a hundredfold file may cost at most a few
  // buffers more, never memory in proportion to its size.
  if (kSanitized) {
    std::printf("built with AddressSanitizer: peak memory includes its quarantine, not judged\n");
  } else if (growth > 4096) {
    std::printf("memory grows with the report file\n");
    ok = false;
  }
  return ok ? 0 : 1;
}
