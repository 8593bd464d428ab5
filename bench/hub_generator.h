// Synthetic hubs for the benchmarks: a control file and report files of a
// chosen size and shape, or the work file the feed reader would have made
// from them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "util/strings.h"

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

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + path);
  return bytes;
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

// A hub of path-first (AREAS.BBS) report files, as the nodes of a zone-2
// network send them: lines "C:\MSGS\<8 letters> <area> 2:<net>/<node> <node>
// ..." with 3 to 8 nodes, the area drawn at random from a set of names. The
// lines are drawn one after another whatever the number of files, so hubs
// that differ only in lines_per_file hold the same lines.
struct PathFirstHub {
  long long lines = 1'000'000;
  long long lines_per_file = 2000;
  int area_names = 5000;
  // Report files stand under lower-case names, as a mailer may leave them,
  // while the control file names them in capitals (as its lines are read):
  // each is then found in another letter case.
  bool lower_case_names = true;
  // EXCLUDE lines in the control file, each with a value of 4 to 8 letters
  // that no area name holds: every line is still kept, so the records are
  // those of the same hub without them, and every area name is tested
  // against every value.
  int exclude_lines = 0;
  unsigned seed = 1;

  long long Files() const { return (lines + lines_per_file - 1) / lines_per_file; }
};

// The control file's opening lines for the hubs of the whole-run benchmark:
// the uplink report's name, 250-2.QVL, is no report file's.
inline constexpr std::string_view kPathFirstControlHead = "% generated hub\r\nZONE 2\r\nMYNETNODE 250/1\r\nMYNETHUB 250/2\r\n";

// The sender of the file-th report file (from 0), net/node: a hundred nodes
// a net from net 1000 on.
inline std::string SenderOf(long long file) {
  constexpr long long kNodesPerNet = 100;
  constexpr long long kFirstNet = 1000;
  return std::to_string(kFirstNet + file / kNodesPerNet) + "/" + std::to_string(file % kNodesPerNet + 1);
}

// The report file's name: the sender with "-" for "/", extension QVL.
inline std::string ReportFileNameOf(const std::string& sender, bool lower_case) {
  std::string name = sender + (lower_case ? ".qvl" : ".QVL");
  name[name.find('/')] = '-';
  return name;
}

// Writes CRUISE.CTL and the report files into directory, and into
// records_path the record the feed reader makes of each line (the area name,
// then each node as net/node, blank-separated), one a line, LF-ended: what
// the reference sorts. Returns the report files' total size in bytes.
inline long long WritePathFirstHub(const std::string& directory, const std::string& records_path,
                                   const PathFirstHub& hub) {
  constexpr int kFewestNodes = 3;
  constexpr int kMostNodes = 8;
  constexpr int kPathLetters = 8;
  constexpr unsigned kFirstNet = 100;
  constexpr unsigned kNets = 900;
  constexpr unsigned kNodes = 999;
  std::mt19937 random(hub.seed);
  auto letter = [&] { return static_cast<char>('A' + random() % 26); };
  // Distinct names of 4 to 12 letters, each with a path of its own.
  std::vector<std::string> areas;
  std::vector<std::string> paths;
  for (std::set<std::string> seen; static_cast<int>(areas.size()) < hub.area_names;) {
    std::string name(4 + random() % 9, ' ');
    for (char& c : name) c = letter();
    if (!seen.insert(name).second) continue;
    areas.push_back(name);
    std::string path = "C:\\MSGS\\";
    for (int i = 0; i < kPathLetters; ++i) path += letter();
    paths.push_back(std::move(path));
  }
  std::string control(kPathFirstControlHead);
  // Drawn from a stream of their own, so that the lines are the same with
  // EXCLUDE lines or without.
  std::mt19937 exclude_random(hub.seed + 1);
  for (int made = 0; made < hub.exclude_lines;) {
    std::string value(4 + exclude_random() % 5, ' ');
    for (char& c : value) c = static_cast<char>('A' + exclude_random() % 26);
    if (std::any_of(areas.begin(), areas.end(),
                    [&](const std::string& area) { return area.find(value) != std::string::npos; })) {
      continue;
    }
    control += "EXCLUDE " + value + "\r\n";
    ++made;
  }
  FileWriter records(records_path);
  long long report_bytes = 0;
  for (long long file = 0; file < hub.Files(); ++file) {
    const std::string name = ReportFileNameOf(SenderOf(file), hub.lower_case_names);
    control += UpperCase(name) + "\r\n";
    FileWriter report(directory + "/" + name);
    const long long end = std::min(hub.lines, (file + 1) * hub.lines_per_file);
    for (long long line = file * hub.lines_per_file; line < end; ++line) {
      const std::size_t area = random() % areas.size();
      const std::string net = std::to_string(kFirstNet + random() % kNets);
      const int nodes = kFewestNodes + static_cast<int>(random() % (kMostNodes - kFewestNodes + 1));
      std::string text = paths[area] + " " + areas[area] + " 2:" + net + "/";
      std::string record = areas[area] + " ";
      for (int n = 0; n < nodes; ++n) {
        const std::string node = std::to_string(1 + random() % kNodes);
        if (n > 0) {
          text += " ";
          record += " " + net + "/";
        } else {
          record += net + "/";
        }
        text += node;
        record += node;
      }
      text += "\r\n";
      record += "\n";
      report_bytes += static_cast<long long>(text.size());
      report << text;
      records << record;
    }
  }
  WriteBytes(directory + "/CRUISE.CTL", control);
  return report_bytes;
}

}  // namespace quorvane::bench
