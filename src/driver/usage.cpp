// What quorvane answers, instead of running, when asked for its usage or its
// version.
#include "driver/usage.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "util/dos_error.h"
#include "util/product.h"

namespace quorvane {
namespace {

// Tells whether a command tail asks for a text in place of a run, and builds that text.
// AnswerToCommandTail looks the tail up in kRequests and returns what UsageText or VersionText
// makes, or nullopt when no spelling matches. UsageText sets its list of exit codes between two
// fixed texts and fills it from kEndedRuns and kDosErrors, so a changed code needs no edit of the
// prose. Nothing is kept between calls.
enum class Request { kUsage, kVersion };

struct RequestSpelling {
  std::string_view argument;
  Request request;
};

// The Unix spellings and the DOS one. Each is a name no hub gives its
// control file; a file that has one is still reached as ./--help.
constexpr RequestSpelling kRequests[] = {
    {"--help", Request::kUsage},      {"-h", Request::kUsage},   {"/?", Request::kUsage},
    {"--version", Request::kVersion}, {"-V", Request::kVersion},
};

// UsageText appends the first exit code directly after this text, so it has to end with its
// heading and a newline.
constexpr std::string_view kUsageHead =
    "Usage: quorvane [CONTROL-FILE]\n"
    "       quorvane --check [CONTROL-FILE]\n"
    "       quorvane --help | --version\n"
    "\n"
    "The nightly run at the hub of an echomail network. In the current directory\n"
    "(the hub's) it reads the control file and the report files that the nodes\n"
    "sent, tows every line it cannot use to JUNKYARD.QVL, consolidates the areas,\n"
    "and writes the master report, the uplink report, a file attach for the\n"
    "mailer and a dated archive. It asks nothing and needs no terminal.\n"
    "\n"
    "The arguments, joined by blanks, name the control file; without any it is\n"
    "CRUISE.CTL. A control file named --help is reached as ./--help.\n"
    "\n"
    "With --check first, it reads the control file and the report files as\n"
    "tonight's run would, writes nothing, and tells on standard output what the\n"
    "run would do, a line for each finding; it exits with the code the run would\n"
    "end with.\n"
    "\n"
    "Files, in the current directory (the examples are for MYNETNODE 250/10,\n"
    "MYNETHUB 250/10 and UPLINK 250/1 on day 45):\n"
    "  CRUISE.CTL             the control file\n"
    "  250-12.QVL ...         the nodes' report files that the control file lists\n"
    "  JUNKYARD.QVL           the lines that could not be used, with the reasons\n"
    "  MASTER.QVL             the work file between the phases\n"
    "  250-10.045             the master report\n"
    "  250-10.QVL             the uplink report\n"
    "  OUTBOUND\\00FA0001.FLO  the file attach for the mailer (.CLO, .HLO by MODE)\n"
    "  FLATOUT.BAT            runs the archiver (QUORVANE_COMSPEC, COMSPEC or qvcmd)\n"
    "  250-10.A45             the archive\n"
    "\n"
    "Exit codes:\n";

// The two codes of a run that reached its end, in the order of their numbers.
constexpr std::pair<int, std::string_view> kEndedRuns[] = {
    {kCompleteRunExitCode,
     "the run reached its end and did all it was asked; the screen and\n"
     "      JUNKYARD.QVL say what input it could not use\n"},
    {kIncompleteRunExitCode,
     "the run reached its end without doing all it was asked: a line of the\n"
     "      control file not understood (standard error names it), no report\n"
     "      file, or the file attach or the archive not made (the screen says why)\n"},
};

constexpr std::string_view kStopsHead = "  A stopped run names its error on the screen and on standard error:\n";

// The leading newline leaves a blank line after the list, whose last entry has already ended its
// own line.
constexpr std::string_view kUsageTail =
    "\n"
    "The manual: man quorvane; the archive's command processor: man qvcmd.\n";

// "   1  " and the meaning, as one line of the list.
std::string ExitCodeLine(int code, std::string_view meaning) {
  // Four places and two blanks make six columns, the indent that the continuation lines in
  // kEndedRuns are typed with; a wider number format means changing them too.
  char number[16];
  std::snprintf(number, sizeof number, "%4d  ", code);
  return number + std::string(meaning);
}

}  // namespace

std::optional<std::string> AnswerToCommandTail(std::string_view tail) {
  // The tail of a single argument is one blank and that argument.
  constexpr std::string_view kArgumentLead = " ";
  // An empty tail stops here, since substr(0, 1) of it is empty and not a blank; the substr below
  // therefore never starts past the end.
  if (tail.substr(0, kArgumentLead.size()) != kArgumentLead) return std::nullopt;
  // Just one blank is dropped: " -h" leaves "-h" and matches, while "  -h" leaves " -h" and " -h
  // x" leaves "-h x", which match nothing.
  const std::string_view argument = tail.substr(kArgumentLead.size());
  for (const RequestSpelling& spelling : kRequests) {
    if (spelling.argument != argument) continue;
    // Whatever is not kUsage gets the version, so a further Request value needs a branch of its
    // own here.
    return spelling.request == Request::kUsage ? UsageText() : VersionText();
  }
  return std::nullopt;
}

std::string UsageText() {
  std::vector<std::pair<int, std::string_view>> stops;
  for (DosError error : kDosErrors) stops.emplace_back(DosErrorExitCode(error), DosErrorName(error));
  // Pairs compare by code first and then by name, so the order of kDosErrors does not matter, and
  // errors that share a code each keep a line.
  std::sort(stops.begin(), stops.end());

  std::string text(kUsageHead);
  for (const auto& [code, meaning] : kEndedRuns) text += ExitCodeLine(code, meaning);
  text += kStopsHead;
  // The newline is added here because these names come without one, unlike the meanings in
  // kEndedRuns.
  for (const auto& [code, name] : stops) text += ExitCodeLine(code, std::string(name) + '\n');
  text += kUsageTail;
  return text;
}

std::string VersionText() { return std::string("quorvane ") + kRelease + '\n'; }

}  // namespace quorvane
