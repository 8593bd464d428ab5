// The control file on arbitrary lines, read against a hub on the in-memory
// disk: every line is counted, an unrecognised line goes to the junkyard and,
// unless it holds nothing but blanks, among the lines not understood (with
// its number and upper-cased text), and every report file taken names a file
// that exists (a name with wildcards, one that matches), in upper case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "control/control_file.h"
#include "dos/dos_files.h"
#include "dos/file_search.h"
#include "fakes/fakes.h"
#include "fuzz_support.h"
#include "util/dos_error.h"
#include "util/strings.h"
#include "util/text_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  using namespace quorvane::fuzzing;
  MemoryHub hub;
  for (const char* name : {"250-12.QVL", "250-13.QVL", "HUBNEWS.TXT"}) hub.Write(name, "x\r\n");
  const DosFiles& files = hub.files;
  quorvane::testing::FakeClock clock(RunMoment());
  int junk_entries = 0;
  ControlFileReader reader(files, clock, [&junk_entries](const std::vector<std::string>&) { ++junk_entries; });

  const std::string bytes = BytesOf(data, size);
  TextReader lines(StringSource(bytes), "CRUISE.CTL");
  long long read = 0;
  std::size_t taken = 0;
  int unrecognised = 0;
  try {
    while (!lines.AtEnd()) {
      const std::string line = lines.ReadLine();
      ++read;
      const ControlLineKind kind = reader.ReadLine(line);
      if (kind == ControlLineKind::kReportFile) ++taken;
      if (kind == ControlLineKind::kUnrecognised) ++unrecognised;
      if (reader.line_number() != read) Fail("a control line was not counted", line);
      if (reader.result().report_files.size() != taken) Fail("a report file line did not add one file", line);
      if (unrecognised > junk_entries) Fail("an unrecognised line did not reach the junkyard", line);
      const std::vector<LineNotUnderstood>& not_understood = reader.result().lines_not_understood;
      const bool asks = line.find_first_not_of(' ') != std::string::npos;
      const bool listed = !not_understood.empty() && not_understood.back().number == read;
      if (listed != (kind == ControlLineKind::kUnrecognised && asks)) {
        Fail("a line not understood is missing, or a line is listed that asks nothing or was understood", line);
      }
      if (listed && not_understood.back().text != UpperCase(line)) {
        Fail("a line not understood kept another text", line);
      }
    }
  } catch (const RunError&) {
    // A control file may stop the run (a name the host refuses); that is an
    // answer, not a fault.
    return 0;
  }
  for (const std::string& name : reader.result().report_files) {
    if (name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) Fail("a report file name not upper-cased", name);
    // A name with wildcards is taken when it matches a file.
    if (!files.Search(name).found()) Fail("a report file taken that does not exist", name);
  }
  return 0;
}
