// One report file of arbitrary bytes: each of its lines through the report
// line rules, then the whole file through a run of the sample hub (the feed
// reader, consolidation, the master report's rows) drawn on a colour
// terminal. No line may crash the rules, the run may not end in an Internal
// error, and nothing but the renderer's own escape sequences may reach the
// terminal as a control byte. With the sample hub's settings every run
// does everything (exit code 0).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "feeds/feed_reader.h"
#include "fuzz_support.h"
#include "util/text_forms.h"

namespace quorvane::fuzzing {
namespace {

constexpr char kControlFile[] =
    "ZONE 1\r\nMYNETNODE 250/10\r\nMYNETHUB 250/10\r\nUPLINK 250/1\r\nOUTBOUND OUTBOUND\r\nMODE CRASH\r\n"
    "INCLUDE\r\nEXCLUDE LOCAL\r\nADDINFO HUBNEWS.TXT\r\nARCHIVE ZIP\r\n250-12.QVL\r\n";

void CheckLines(const std::string& bytes) {
  const std::vector<std::string> excludes = {"LOCAL"};
  ExcludedAreas excluded(excludes);
  FeedRules rules;
  rules.zone_prefix = "1:";
  rules.include_sender = true;
  rules.sender_node = SenderNodeOf("250-12.QVL");
  rules.excluded = &excluded;
  TextReader reader(StringSource(bytes), "250-12.QVL");
  while (!reader.AtEnd()) {
    const LineVerdict verdict = ExamineReportLine(reader.ReadLine(), rules);
    if (verdict.outcome == LineOutcome::kRecord && verdict.text.empty()) Fail("an area record without text");
  }
}

}  // namespace
}  // namespace quorvane::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane::fuzzing;
  const std::string bytes = BytesOf(data, size);
  CheckLines(bytes);
  const HubFile reports[] = {{"250-12.QVL", bytes}};
  // With sound settings, no report file can keep the run from doing
  // everything: its bad lines go to the junkyard.
  const int code = RunHub(kControlFile, reports);
  if (code != 0) Fail("a report file kept the sample hub's run from finishing", std::to_string(code));
  return 0;
}
