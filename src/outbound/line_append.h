// Adding one text line to the end of a file that another program edits in
// place, such as the mailer's flow file: never a byte of the old lines lost,
// never a half line left behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_files.h"

namespace quorvane {

// Where the new bytes go and what they are, decided from the file's size
// and its last two bytes (fewer when the file is shorter).
struct LineAppendPlan {
  std::uint64_t write_at = 0;  // the old size, or one less to write over a final Ctrl-Z
  std::string bytes;           // a CR LF for an unended last line, the line, CR LF
};

// What a file holds at its end: its size and its last two bytes.
struct FileEnd {
  std::uint64_t size = 0;
  std::string_view last_bytes;
};

// A Ctrl-Z that is the very last byte marks the end of a DOS text file and is
// written over; one anywhere else is data (lines after it stay). A last line
// without its line end (CR or LF) gets CR LF first, so the new line is not
// glued to it.
LineAppendPlan PlanLineAppend(const FileEnd& end, std::string_view line);

// A file by its DOS name, on the disk that files hands out: the name goes
// with the disk so that it cannot change places with the line.
struct NamedFile {
  const DosFiles& files;
  std::string_view name;
};

// Adds line, in the print form, to the end of the file (created when it does
// not exist), and hands it to the disk. When a write fails (a full disk) the
// file is cut back to exactly what it held before, and the run stops with
// the error's name. Only an ordinary file is written to.
void AppendLine(const NamedFile& file, std::string_view line);

}  // namespace quorvane
