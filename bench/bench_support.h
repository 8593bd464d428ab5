// What every benchmark needs: a stopwatch, the peak memory of the process, a
// scratch directory, and a measurement in a child process of its own (so
// that its peak memory is its own).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane::bench {

inline double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux gives kilobytes
}

class Stopwatch {
 public:
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A new directory under the system's temporary directory, named after the
// benchmark; stops the benchmark when none can be made.
inline std::string MakeTemporaryDirectory(const std::string& benchmark) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("quorvane-" + benchmark + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

// Runs body in a child process and waits for it; false when it failed.
inline bool InChild(const std::function<void()>& body) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (child == 0) {
    body();
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes bytes to a file in pieces, so that a large report file is never
// held whole.
class FileWriter {
 public:
  explicit FileWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) {
      std::perror(path.c_str());
      std::exit(1);
    }
  }
  ~FileWriter() {
    Flush();
    if (std::fclose(file_) != 0) {
      std::perror("fclose");
      std::exit(1);
    }
  }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  FileWriter& operator<<(std::string_view bytes) {
    pending_ += bytes;
    if (pending_.size() >= kChunk) Flush();
    return *this;
  }
  FileWriter& operator<<(long long number) { return *this << std::string_view(std::to_string(number)); }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  void Flush() {
    if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) {
      std::perror("fwrite");
      std::exit(1);
    }
    pending_.clear();
  }
  std::FILE* file_;
  std::string pending_;
};

// The size of a file in bytes; -1 when it cannot be had.
inline long long FileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<long long>(size);
}

}  // namespace quorvane::bench
