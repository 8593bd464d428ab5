// Synthetic hubs for the benchmarks: a control file and report files of a
// chosen size and shape, or the work file the feed reader would have made
// from them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane::bench {

struct HubShape {
  int report_files = 10;      // at most 500, the control file's capacity
  int lines_per_file = 1000;  // area lines in each report file
  int nodes_per_line = 3;     // distribution nodes on each area line
  double overlap = 0.8;       // share of a file's lines whose area other files list too
  unsigned seed = 1;

  long long AreaLines() const { return static_cast<long long>(report_files) * lines_per_file; }
};

// The area lines of the hub, as area records (area name, then each node
// after one blank), in report-file order and, within a file, in a shuffled
// order. Shared areas are named alike in every file; the others are named
// after their file.
inline std::vector<std::string> AreaRecords(const HubShape& shape, std::vector<int>* file_of_line = nullptr) {
  std::mt19937 random(shape.seed);
  std::vector<std::string> records;
  records.reserve(static_cast<std::size_t>(shape.AreaLines()));
  const int shared = static_cast<int>(shape.lines_per_file * shape.overlap);
  for (int file = 0; file < shape.report_files; ++file) {
    std::vector<std::string> lines;
    for (int i = 0; i < shape.lines_per_file; ++i) {
      std::string line =
          i < shared ? "AREA" + std::to_string(i) : "F" + std::to_string(file) + "LOCAL" + std::to_string(i);
      for (int n = 0; n < shape.nodes_per_line; ++n) {
        line += " " + std::to_string(100 + random() % 400) + "/" + std::to_string(random() % 2000);
      }
      lines.push_back(std::move(line));
    }
    std::shuffle(lines.begin(), lines.end(), random);
    for (std::string& line : lines) {
      records.push_back(std::move(line));
      if (file_of_line != nullptr) file_of_line->push_back(file);
    }
  }
  return records;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// MASTER.QVL as the feed reader leaves it; returns the number of records.
inline long long WriteWorkFile(const std::string& directory, const HubShape& shape) {
  std::string bytes;
  long long count = 0;
  for (const std::string& record : AreaRecords(shape)) {
    bytes += "\"" + record + "\"\r\n";
    ++count;
  }
  WriteBytes(directory + "/MASTER.QVL", bytes);
  return count;
}

// CRUISE.CTL and one report file per sending node (250-1.QVL, 250-2.QVL,
// ...), each line in the area-number form: a number, the area name, the
// nodes.
inline void WriteHub(const std::string& directory, const HubShape& shape) {
  if (shape.report_files > 500) throw std::invalid_argument("a control file lists at most 500 report files");
  std::vector<int> file_of_line;
  const std::vector<std::string> records = AreaRecords(shape, &file_of_line);
  std::vector<std::string> files(static_cast<std::size_t>(shape.report_files));
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string& bytes = files[static_cast<std::size_t>(file_of_line[i])];
    bytes += std::to_string(i % 1000 + 1) + " " + records[i] + "\r\n";
  }
  std::string control = "% synthetic hub\r\nZONE 1\r\nMYNETNODE 250/12\r\n";
  for (int file = 0; file < shape.report_files; ++file) {
    const std::string name = "250-" + std::to_string(file + 1) + ".QVL";
    WriteBytes(directory + "/" + name, files[static_cast<std::size_t>(file)]);
    control += name + "\r\n";
  }
  WriteBytes(directory + "/CRUISE.CTL", control);
}

}  // namespace quorvane::bench
