// Whole runs against sort. Generates hubs of path-first report files
// (hub_generator.h), all before the first run, then runs whole processes in
// rounds, each round over every hub, so that what is compared is measured
// interleaved: the Release quorvane on the hub (in the hub
// directory, its screen into a pipe, each run on a fresh copy of the hub so
// that each does the same work), the reference
// `LC_ALL=C sort -s -k1,1 --parallel=1 -o FILE RECORDS` followed by
// `sync FILE` over the records the feed reader makes of the same lines, and
// `sort` with its default threads. Prints the minimum and median wall time of
// each, the ratio of the medians, the peak resident memory of each (the
// child's own, from wait4) and quorvane's as a share of the report files,
// and at the end the time of 10,000 report files against 500 for the same
// lines, and of the same lines under 1,000 EXCLUDE lines against none.
//
//   whole_run [hostile] [--hubs NAME,...] [--runs N] [--quorvane PATH]
//             [--directory DIR] [--upper-case-names]
//
// Hubs (2,000 lines a report file unless said otherwise):
//   10k, 100k, 1m   that many lines
//   1m-files        the same 1,000,000 lines over 10,000 files of 100 lines
//   1m-exclude      the lines of 1m under 1,000 EXCLUDE lines that exclude none
//   10m             10,000,000 lines; only when named (GBs of disk)
//   big-file        one report file of about 200 MB        (hostile)
//   long-line       one line of 50 MB of one-letter words   (hostile)
//   big-area        1,000,000 lines of one area, millions of nodes (hostile)
// Without --hubs: 10k, 100k, 1m, 1m-files and 1m-exclude; with "hostile": the hostile
// ones. --runs: rounds (5). --quorvane: the program (the quorvane beside
// this benchmark). --directory: where the hubs are made (a new directory
// under the system's temporary one). The report files stand under
// lower-case names unless --upper-case-names.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "hub_generator.h"

namespace {

namespace fs = std::filesystem;
using quorvane::bench::FileBytes;
using quorvane::bench::FileWriter;
using quorvane::bench::InChild;
using quorvane::bench::PathFirstHub;

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr int kDefaultRuns = 5;

// One report file holding one line "C:\MSGS\BIGWORDS BIG 2:250/1 2 2 ..."
// of 50 MB: 25 million one-letter words.
long long WriteLongLineHub(const std::string& directory, const std::string& records_path, bool lower_case) {
  constexpr long long kWords = 25'000'000;
  const std::string name = quorvane::bench::ReportFileNameOf("1000/1", lower_case);
  {
    FileWriter report(directory + "/" + name);
    FileWriter records(records_path);
    report << "C:\\MSGS\\BIGWORDS BIG 2:250/1";
    records << "BIG 250/1";
    for (long long i = 0; i < kWords; ++i) {
      report << " 2";
      records << " 250/2";
    }
    report << "\r\n";
    records << "\n";
  }
  quorvane::bench::WriteBytes(directory + "/CRUISE.CTL",
                              std::string(quorvane::bench::kPathFirstControlHead) + quorvane::UpperCase(name) + "\r\n");
  return FileBytes(directory + "/" + name);
}

struct Hub {
  std::string name;
  bool only_when_named = false;
  bool hostile = false;
  // Writes the hub into a directory and the records into a file; returns the
  // report files' size in bytes.
  std::function<long long(const std::string&, const std::string&, bool)> write;
};

std::function<long long(const std::string&, const std::string&, bool)> PathFirst(long long lines,
                                                                                 long long lines_per_file,
                                                                                 int area_names = 5000,
                                                                                 int exclude_lines = 0) {
  return [=](const std::string& directory, const std::string& records, bool lower_case) {
    PathFirstHub hub;
    hub.lines = lines;
    hub.lines_per_file = lines_per_file;
    hub.area_names = area_names;
    hub.exclude_lines = exclude_lines;
    hub.lower_case_names = lower_case;
    return quorvane::bench::WritePathFirstHub(directory, records, hub);
  };
}

// A hub whose control file also names report files that are not there, one
// for every hundred that are (nodes that sent nothing this night).
std::function<long long(const std::string&, const std::string&, bool)> WithMissingFiles(
    std::function<long long(const std::string&, const std::string&, bool)> write) {
  return [=](const std::string& directory, const std::string& records, bool lower_case) {
    const long long bytes = write(directory, records, lower_case);
    std::string control = quorvane::bench::ReadBytes(directory + "/CRUISE.CTL");
    std::size_t report_files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
      report_files += entry.path().extension() == ".qvl" || entry.path().extension() == ".QVL";
    }
    for (std::size_t i = 1; i <= report_files / 100; ++i) control += "9999-" + std::to_string(i) + ".QVL\r\n";
    quorvane::bench::WriteBytes(directory + "/CRUISE.CTL", control);
    return bytes;
  };
}

std::vector<Hub> AllHubs() {
  return {
      {"10k", false, false, PathFirst(10'000, 2000)},
      {"100k", false, false, PathFirst(100'000, 2000)},
      {"1m", false, false, PathFirst(1'000'000, 2000)},
      {"1m-files", false, false, PathFirst(1'000'000, 100)},
      {"1m-files-missing", false, false, WithMissingFiles(PathFirst(1'000'000, 100))},
      {"1m-exclude", false, false, PathFirst(1'000'000, 2000, 5000, 1000)},
      {"10m", true, false, PathFirst(10'000'000, 2000)},
      {"big-file", false, true, PathFirst(3'860'000, 3'860'000)},
      {"long-line", false, true, WriteLongLineHub},
      {"big-area", false, true, PathFirst(1'000'000, 2000, 1)},
  };
}

struct Options {
  std::vector<std::string> hubs;
  int runs = kDefaultRuns;
  std::string quorvane;
  std::string directory;
  bool lower_case_names = true;
};

void Usage() {
  std::fprintf(stderr,
               "usage: whole_run [hostile] [--hubs NAME,...] [--runs N] [--quorvane PATH] [--directory DIR]"
               " [--upper-case-names]\nhubs:");
  for (const Hub& hub : AllHubs()) std::fprintf(stderr, " %s", hub.name.c_str());
  std::fprintf(stderr, "\n");
  std::exit(2);
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  options.quorvane = (fs::read_symlink("/proc/self/exe").parent_path() / "quorvane").string();
  bool hostile = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (argument == "hostile") {
      hostile = true;
    } else if (argument == "--hubs") {
      options.hubs = SplitAtCommas(value());
    } else if (argument == "--runs") {
      options.runs = std::atoi(value().c_str());
      if (options.runs < 1) Usage();
    } else if (argument == "--quorvane") {
      options.quorvane = fs::absolute(value()).string();
    } else if (argument == "--directory") {
      options.directory = fs::absolute(value()).string();
    } else if (argument == "--upper-case-names") {
      options.lower_case_names = false;
    } else {
      Usage();
    }
  }
  if (options.hubs.empty()) {
    for (const Hub& hub : AllHubs()) {
      if (!hub.only_when_named && hub.hostile == hostile) options.hubs.push_back(hub.name);
    }
  }
  for (const std::string& name : options.hubs) {
    const std::vector<Hub> hubs = AllHubs();
    if (std::none_of(hubs.begin(), hubs.end(), [&](const Hub& hub) { return hub.name == name; })) Usage();
  }
  return options;
}

// The wall time and peak memory of one measured run.
struct Sample {
  bool ok = false;
  double seconds = 0;
  double peak_megabytes = 0;
};

// Runs a program in directory and waits for it: standard input from
// /dev/null, standard output into a pipe read to its end (or to /dev/null),
// LC_ALL=C when asked. The time runs from just before the fork to the end of
// the wait; the peak is the child's own resident memory.
Sample RunChild(const std::vector<std::string>& arguments, const std::string& directory, bool into_pipe,
                bool c_locale) {
  int pipe_ends[2] = {-1, -1};
  if (into_pipe && pipe(pipe_ends) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(into_pipe ? pipe_ends[1] : nothing, STDOUT_FILENO);
    if (into_pipe) {
      close(pipe_ends[0]);
      close(pipe_ends[1]);
    }
    if (c_locale) setenv("LC_ALL", "C", 1);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (into_pipe) {
    close(pipe_ends[1]);
    char buffer[1 << 16];
    while (read(pipe_ends[0], buffer, sizeof buffer) > 0) {
    }
    close(pipe_ends[0]);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Sample sample;
  sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sample.peak_megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux gives kilobytes
  sample.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!sample.ok) std::fprintf(stderr, "whole_run: %s failed (status %d)\n", arguments[0].c_str(), status);
  return sample;
}

// The samples of one program on one hub.
struct Series {
  std::vector<double> seconds;
  double peak_megabytes = 0;

  void Add(const Sample& sample) {
    seconds.push_back(sample.seconds);
    peak_megabytes = std::max(peak_megabytes, sample.peak_megabytes);
  }
  double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  }
};

// A fresh copy of the hub's starting files: links to the pristine ones,
// which a run only reads.
void FreshHub(const std::string& pristine, const std::string& run) {
  fs::remove_all(run);
  fs::create_directory(run);
  for (const fs::directory_entry& entry : fs::directory_iterator(pristine)) {
    fs::create_hard_link(entry.path(), fs::path(run) / entry.path().filename());
  }
}

// sort over the records into a new file, then sync of that file.
Sample SortAndSync(const std::string& records, const std::string& directory, bool one_thread) {
  const std::string sorted = directory + "/sorted.txt";
  fs::remove(sorted);
  std::vector<std::string> sort = {"sort", "-s", "-k1,1"};
  if (one_thread) sort.emplace_back("--parallel=1");
  sort.insert(sort.end(), {"-o", sorted, records});
  Sample sample = RunChild(sort, directory, false, true);
  if (!sample.ok) return sample;
  const Sample sync = RunChild({"sync", sorted}, directory, false, true);
  sample.ok = sync.ok;
  sample.seconds += sync.seconds;
  sample.peak_megabytes = std::max(sample.peak_megabytes, sync.peak_megabytes);
  return sample;
}

void PrintSeries(const char* label, const Series& series) {
  std::printf("  %-22s min %8.3f s  median %8.3f s  peak %8.1f MiB\n", label, series.Min(), series.Median(),
              series.peak_megabytes);
}

// A generated hub and what was measured on it.
struct Measured {
  std::string name;
  std::string base;  // its directory: pristine/, run/, records.txt
  long long report_bytes = 0;
  Series quorvane;
  Series sort_one;
  Series sort_all;

  std::string Pristine() const { return base + "/pristine"; }
  std::string Records() const { return base + "/records.txt"; }
};

// Generates a hub in a child, so that this process stays small: a child
// starts its peak memory from its parent's. Nothing when it failed.
std::optional<Measured> Generate(const Hub& hub, const Options& options, const std::string& work) {
  Measured measured;
  measured.name = hub.name;
  measured.base = work + "/" + hub.name;
  fs::create_directories(measured.Pristine());
  const std::string size_file = measured.base + "/size";
  if (!InChild([&] {
        const long long bytes = hub.write(measured.Pristine(), measured.Records(), options.lower_case_names);
        quorvane::bench::WriteBytes(size_file, std::to_string(bytes));
      })) {
    std::printf("hub %s: could not be generated\n", hub.name.c_str());
    return std::nullopt;
  }
  measured.report_bytes = std::atoll(quorvane::bench::ReadBytes(size_file).c_str());
  long long files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(measured.Pristine())) {
    if (entry.path().filename() != "CRUISE.CTL") ++files;
  }
  std::printf("hub %s: %lld report files, %.1f MiB of report files, %.1f MiB of records\n", hub.name.c_str(), files,
              static_cast<double>(measured.report_bytes) / kMegabyte,
              static_cast<double>(FileBytes(measured.Records())) / kMegabyte);
  std::fflush(stdout);
  return measured;
}

// One round on one hub: quorvane on a fresh copy, then each sort. False when
// a run failed.
bool RunRound(Measured& hub, const Options& options) {
  const std::string run = hub.base + "/run";
  FreshHub(hub.Pristine(), run);
  sync();
  const Sample ran = RunChild({options.quorvane}, run, true, false);
  sync();
  const Sample one = SortAndSync(hub.Records(), hub.base, true);
  sync();
  const Sample all = SortAndSync(hub.Records(), hub.base, false);
  if (!ran.ok || !one.ok || !all.ok) return false;
  hub.quorvane.Add(ran);
  hub.sort_one.Add(one);
  hub.sort_all.Add(all);
  return true;
}

void PrintHub(const Measured& hub) {
  std::printf("hub %s, %.1f MiB of report files:\n", hub.name.c_str(), static_cast<double>(hub.report_bytes) / kMegabyte);
  PrintSeries("quorvane", hub.quorvane);
  PrintSeries("sort --parallel=1+sync", hub.sort_one);
  PrintSeries("sort+sync", hub.sort_all);
  std::printf("  quorvane/sort (medians) %.2f, against sort with its threads %.2f; quorvane's peak %.2fx the report files\n",
              hub.quorvane.Median() / hub.sort_one.Median(), hub.quorvane.Median() / hub.sort_all.Median(),
              hub.quorvane.peak_megabytes * kMegabyte / static_cast<double>(hub.report_bytes));
}

const Measured* Find(const std::vector<Measured>& hubs, const std::string& name) {
  for (const Measured& hub : hubs) {
    if (hub.name == name) return &hub;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (!fs::exists(options.quorvane)) {
    std::fprintf(stderr, "whole_run: no program %s (build the Release tree, or give --quorvane)\n",
                 options.quorvane.c_str());
    return 2;
  }
  std::string work = options.directory;
  if (work.empty()) {
    work = quorvane::bench::MakeTemporaryDirectory("whole-run");
  } else {
    fs::create_directories(work);
  }
  std::printf("whole_run: %s, %ld cores, %d interleaved rounds, report files in %s case\n", options.quorvane.c_str(),
              sysconf(_SC_NPROCESSORS_ONLN), options.runs, options.lower_case_names ? "lower" : "upper");
  // Every hub is made first and the rounds go over all of them, so that
  // hubs compared with each other are measured in the same sitting too.
  std::vector<Measured> hubs;
  bool failed = false;
  for (const std::string& name : options.hubs) {
    for (const Hub& hub : AllHubs()) {
      if (hub.name != name) continue;
      std::optional<Measured> made = Generate(hub, options, work);
      failed = failed || !made;
      if (made) hubs.push_back(std::move(*made));
    }
  }
  for (int round = 0; round < options.runs && !failed; ++round) {
    for (Measured& hub : hubs) failed = failed || !RunRound(hub, options);
  }
  if (!failed) {
    for (const Measured& hub : hubs) PrintHub(hub);
    const Measured* five_hundred = Find(hubs, "1m");
    const Measured* ten_thousand = Find(hubs, "1m-files");
    if (five_hundred != nullptr && ten_thousand != nullptr) {
      std::printf("10,000 report files against 500, the same 1,000,000 lines: %.2f (medians %.3f s and %.3f s)\n",
                  ten_thousand->quorvane.Median() / five_hundred->quorvane.Median(), ten_thousand->quorvane.Median(),
                  five_hundred->quorvane.Median());
    }
    const Measured* missing = Find(hubs, "1m-files-missing");
    if (five_hundred != nullptr && missing != nullptr) {
      std::printf("10,000 report files and 100 missing against 500: %.2f (medians %.3f s and %.3f s)\n",
                  missing->quorvane.Median() / five_hundred->quorvane.Median(), missing->quorvane.Median(),
                  five_hundred->quorvane.Median());
    }
    const Measured* excluding = Find(hubs, "1m-exclude");
    if (five_hundred != nullptr && excluding != nullptr) {
      std::printf("1,000 EXCLUDE lines against none, the same 1,000,000 lines: %.2f (medians %.3f s and %.3f s)\n",
                  excluding->quorvane.Median() / five_hundred->quorvane.Median(), excluding->quorvane.Median(),
                  five_hundred->quorvane.Median());
    }
  }
  if (options.directory.empty()) fs::remove_all(work);
  return failed ? 1 : 0;
}
