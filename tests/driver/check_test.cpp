// quorvane --check on the in-memory disk: what it tells, line by line, the
// exit code it gives, and that it changes nothing and opens only ordinary
// files (the real binary on a copy of the sample hub: check_binary_test.cpp).
#include "driver/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "host/path.h"
#include "host/process_ids.h"
#include "outbound/flow_file.h"
#include "util/dos_error.h"

namespace quorvane::testing {
namespace {

// Runs CheckRun on a hub in memory and compares the text and exit code it returns with lines
// written out by hand. CheckedHub holds the disk, a fixed clock and an environment; a test puts
// files on the disk, calls Check, then reads the outcome. WatchedDisk sits underneath and keeps
// two lists, opened and changes, through which the tests show that checking alters no file. Set-up
// has to come before Check, and through disk calls WatchedDisk does not override, because the
// overridden ones are refused and noted as changes. A tail-parsing test works on strings alone and
// needs no hub.
constexpr char kHub[] = "/hub";

// The in-memory disk, noting every name opened for reading and refusing,
// and noting, whatever would change a file.
class WatchedDisk : public MemoryFileSystem {
 public:
  // Paths in the order they were asked for, with repeats kept, so a second read of one file shows
  // up as a second entry. The list grows until a test clears it.
  std::vector<std::string> opened;
  // Holds attempts, not results: a refused change is still listed, so an empty list means that
  // none of the overridden changing calls was made, even one whose error was ignored.
  std::vector<std::string> changes;

  host::FileResult<std::unique_ptr<host::InputFile>> OpenForReading(const std::string& path) override {
    // The path is noted before the open is tried, so an open that fails is listed too. An empty
    // list therefore means that nothing was even attempted.
    opened.push_back(path);
    return MemoryFileSystem::OpenForReading(path);
  }
  // The changing calls below build a text with a wording of their own, so a failing comparison of
  // the list shows which call was made and on what path.
  host::FileResult<std::unique_ptr<host::OutputFile>> CreateOrTruncate(const std::string& path) override {
    return Refused("create " + path);
  }
  host::FileResult<std::unique_ptr<host::OutputFile>> CreateOrOverwrite(const std::string& path) override {
    return Refused("overwrite " + path);
  }
  host::FileResult<std::unique_ptr<host::OutputFile>> CreateExclusive(const std::string& path, std::uint32_t) override {
    return Refused("create exclusively " + path);
  }
  host::FileResult<std::unique_ptr<host::UpdateFile>> OpenForUpdate(const std::string& path, host::UpdateOpen,
                                                                    std::uint32_t) override {
    return Refused("open for update " + path);
  }
  host::FileStatus Rename(const std::string& from, const std::string& to) override {
    return Refused("rename " + from + " to " + to);
  }
  host::FileStatus Remove(const std::string& path) override { return Refused("remove " + path); }
  host::FileStatus Link(const std::string& existing, const std::string& new_name) override {
    return Refused("link " + existing + " as " + new_name);
  }

 private:
  // Gives one plain error that converts to either return type used above, FileResult or
  // FileStatus. The base class is not called, so the memory disk keeps its contents after a
  // refused change.
  host::FileError Refused(std::string change) {
    changes.push_back(std::move(change));
    return host::FileError::kAccessDenied;
  }
};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // Without a closing line feed, end is npos and end - at is larger than what remains, so substr
    // takes the rest of the text. An empty line between two line feeds is kept as an empty string.
    lines.push_back(text.substr(at, end - at));
    // Stepping past the line feed means that a final one adds no empty entry: "a\nb\n" and "a\nb"
    // both give two lines. A test that cares about the last line feed has to look at the text
    // itself.
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// A hub on the watched disk, and what a check of it works with.
class CheckedHub {
 public:
  // The memory disk's file times have no time zone.
  CheckedHub() : clock(MakeDateTime(2027, 2, 14, 22, 30), FileTimes::kMemory) { disk.MakeDirectory(kHub); }

  static std::string PathOf(const std::string& name) { return host::JoinPath(kHub, name); }
  void Put(const std::string& name, const std::vector<std::string>& lines) {
    // WriteFile is not overridden by WatchedDisk, so set-up neither fails nor appears among the
    // changes. Putting a name again replaces its contents, which many cases use to swap in a
    // control file of their own.
    disk.WriteFile(PathOf(name), DosLines(lines));
  }
  // The sample's control file, with more lines before its report file.
  void PutControlFile(const std::vector<std::string>& more = {}) {
    std::vector<std::string> lines = {"ZONE 1", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND OUT"};
    lines.insert(lines.end(), more.begin(), more.end());
    // The report file stays last, so lines in more never follow it and its own number is 6 plus
    // the count of added lines.
    lines.push_back("250-12.QVL");
    Put("CRUISE.CTL", lines);
  }
  // A hub whose run would do all its control file asks.
  void PutSample(const std::vector<std::string>& more = {}) {
    PutControlFile(more);
    Put("250-12.QVL", {"C:\\MSGS\\ECHO ECHO 1:250/12 13"});
    // The directory must exist because the control file says OUTBOUND OUT; without it the check
    // reports that the run would stop with Path not found.
    disk.MakeDirectory(PathOf("OUT"));
  }

  // run_tail is the command tail after --check, with its leading blank, as in " WEEKLY.CTL"; an
  // empty one leads to CRUISE.CTL. The default user_switch stands for a check that did not change
  // user.
  CheckOutcome Check(const std::string& run_tail = "", const host::UserSwitch& user_switch = {}) {
    const DosFiles files(disk, kHub);
    // Both names are ftn, so the hub's owner and the user checking are the same, and the expected
    // texts say ftn for either. files lives only for this call; the outcome is returned by value.
    return CheckRun(CheckContext{files, clock, environment, run_tail, "/bin/qvcmd", user_switch, "ftn", "ftn"});
  }

  WatchedDisk disk;
  FakeClock clock;
  MapEnvironment environment;
};

// Whether a line begins with one of the check's words, then ":" or, for
// "line" and "report", a blank.
bool BeginsWithAWord(const std::string& line) {
  for (const std::string_view word : kCheckLineWords) {
    // A line that is nothing but the word is no match, since the mark after it is missing. The
    // loop goes on instead of returning false, because another word in the list may still fit.
    if (!line.starts_with(word) || line.size() == word.size()) continue;
    const char next = line[word.size()];
    if (next == ':' || (next == ' ' && (word == "line" || word == "report"))) return true;
  }
  return false;
}

// Whether the check told exactly this line.
bool Told(const CheckOutcome& outcome, const std::string& line) {
  const std::vector<std::string> lines = LinesOf(outcome.text);
  // Whole lines are compared, so a text that is only part of a longer line does not count as told.
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A small hub, every line built by hand: the settings, the control-file
// lines the junkyard would get, each report file's name, size, date, other
// spelling, form and lines, the added information, the attach, and the
// closing line with the one line not understood.
TEST(CheckTest, ASmallHubLineByLine) {
  CheckedHub hub;
  hub.Put("CRUISE.CTL", {"% the test hub 1:250/10", "ZONE 1", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1",
                         "OUTBOUND OUT", "MODE HOLD", "INCLUDE", "EXCLUDE LOCAL", "ADDINFO NEWS.TXT", "UPLNK 250/1", "",
                         "250-12.QVL", "250-13.QVL", "250-14.QVL"});
  // One line for each fate: the comment is towed, ECHO is kept, LOCAL is dropped by EXCLUDE LOCAL,
  // and the point/boss line is towed. The counts expected below add up to these four.
  const std::vector<std::string> node_12 = {"; areas of 1:250/12", "C:\\MSGS\\ECHO ECHO 1:250/12 13",
                                            "C:\\MSGS\\LOCAL LOCAL 1:250/12", "-250/12.1"};
  // SYSOP is kept, the blank line is towed, and TECH is towed for want of a node address. No area
  // here is named LOCAL, so the count dropped by EXCLUDE is 0.
  const std::vector<std::string> node_13 = {"SYSOP E ^1 250/13 14", "", "TECH"};
  const std::vector<std::string> news = {"News from the hub"};
  hub.Put("250-12.QVL", node_12);
  hub.Put("250-13.QVL", node_13);
  // The same name in small letters with other contents. Its size differs from node_13's, so the
  // byte count expected below shows which of the two was taken.
  hub.Put("250-13.qvl", {"SYSOP E ^1 250/13 14 15"});
  hub.Put("NEWS.TXT", news);
  hub.disk.MakeDirectory(hub.PathOf("OUT"));
  hub.disk.SetModified(hub.PathOf("250-12.QVL"), MakeDateTime(2027, 2, 13, 21, 5));
  hub.disk.SetModified(hub.PathOf("250-13.QVL"), MakeDateTime(2027, 2, 13, 23, 59));
  // The small-letter file is made the newer one on purpose: the check must still choose the
  // spelling the control file uses, not the latest date.
  hub.disk.SetModified(hub.PathOf("250-13.qvl"), MakeDateTime(2027, 2, 14, 2, 0));

  const CheckOutcome outcome = hub.Check();
  const std::vector<std::string> expected = {
      "setting: hub directory /hub, owned by ftn",
      "setting: checked as user ftn",
      "setting: control file CRUISE.CTL",
      "lock: QUORVANE.LCK does not exist: the run makes it",
      "line 11: UPLNK 250/1: not understood: no keyword and no such file",
      "line 12: an empty line: not understood, noted in the junkyard but not counted",
      "line 15: 250-14.QVL: a missing report file, noted in the junkyard: no such file",
      "setting: master report 250-10.045 today; a run after midnight writes 250-10.046",
      "setting: uplink report 250-10.QVL",
      "report 250-12.QVL: 250-12.QVL, " + std::to_string(DosLines(node_12).size()) + " bytes, 2027-02-13 21:05",
      "report 250-12.QVL: form AREAS.BBS (a path, then the area name)",
      "report 250-12.QVL: 1 area record kept, 1 area line dropped by EXCLUDE",
      "report 250-12.QVL: towed to the junkyard: 1 point/boss line, 1 comment line",
      "report 250-13.QVL: 250-13.QVL, " + std::to_string(DosLines(node_13).size()) + " bytes, 2027-02-13 23:59",
      "report 250-13.QVL: two spellings of one report file: read 250-13.QVL (2027-02-13 23:59), not 250-13.qvl "
      "(2027-02-14 02:00)",
      "report 250-13.QVL: form FOUR DOG (the area name, E and ^1)",
      "report 250-13.QVL: 1 area record kept, 0 area lines dropped by EXCLUDE",
      "report 250-13.QVL: towed to the junkyard: 1 blank line, 1 line without a node address",
      "addinfo: NEWS.TXT found, " + std::to_string(DosLines(news).size()) + " bytes",
      "outbound: flow file OUT\\00FA0001.HLO for 250/1",
      "outbound: the directory OUT\\ exists, and ftn may write there",
      "outbound: no busy flag 00fa0001.bsy stands there now",
      "outbound: attach line C:\\hub\\250-10.QVL",
      "check: tonight's run would not do all that its control file asks: 1 control-file line not understood",
  };
  // The whole text is compared, so a line too many or in another order fails as well. The clock
  // stands at 14 February, day 31 + 14 = 45 of the year, hence 250-10.045 and .046 after midnight.
  // Node 250/1 gives 00FA0001, 250 being FA in hexadecimal, and MODE HOLD gives .HLO.
  EXPECT_EQ(LinesOf(outcome.text), expected);
  // LinesOf gives the same lines with or without a closing line feed, so its presence is tested
  // separately.
  EXPECT_EQ(outcome.text.back(), '\n');
  // Only the misspelt UPLNK brings this about. The empty line and the missing 250-14.QVL are told
  // too, but the closing line does not count them.
  EXPECT_EQ(outcome.exit_code, kIncompleteRunExitCode);
  EXPECT_EQ(hub.disk.changes, std::vector<std::string>{});
  EXPECT_EQ(hub.disk.opened,
            (std::vector<std::string>{hub.PathOf("CRUISE.CTL"), hub.PathOf("250-12.QVL"), hub.PathOf("250-13.QVL")}))
      << "each file read once, the other spelling and the added information only looked at";
}

// What the check tells, and its exit code, for a control file or a hub with
// one thing changed from the sample.
TEST(CheckTest, ExitCodesAndTheLinesThatSayWhy) {
  // Fetched once, before the table, because the busy-flag case writes this number into the flag
  // and expects the same number in the told line.
  const long long gone = DeadProcessId();
  struct Case {
    const char* description;
    std::function<void(CheckedHub&)> set_up;
    int exit_code;
    std::vector<std::string> lines;  // lines the check tells, among others
  } cases[] = {
      {"the sample",
       [](CheckedHub& t) { t.PutSample(); },
       0,
       {"check: tonight's run would do all that its control file asks"}},
      {"a typo of a keyword",
       [](CheckedHub& t) { t.PutSample({"UPLNK 250/1"}); },
       kIncompleteRunExitCode,
       {"line 6: UPLNK 250/1: not understood: no keyword and no such file",
        "check: tonight's run would not do all that its control file asks: 1 control-file line not understood"}},
      {"empty lines, blanks and comments are not counted",
       [](CheckedHub& t) {
         t.PutSample({"", "   ", "% a comment", "  %another"});
       },
       0,
       {"line 6: an empty line: not understood, noted in the junkyard but not counted",
        "line 7: a line of blanks only: not understood, noted in the junkyard but not counted"}},
      {"a keyword parted from its value by a tab",
       [](CheckedHub& t) { t.PutSample({"MODE\tHOLD"}); },
       kIncompleteRunExitCode,
       {"line 6: MODE\\x09HOLD: not understood: no keyword (a tab parts no words: only a blank does) and no such "
        "file"}},
      {"control bytes and bytes of no UTF-8 character are shown as \\xNN",
       [](CheckedHub& t) { t.PutSample({"\x1B[2J\x9B\xE9.CTL"}); },
       kIncompleteRunExitCode,
       {"line 6: \\x1B[2J\\x9B\\xE9.CTL: not understood: no keyword and no such file"}},
      {"another spelling beside a report file in a directory of its own",
       [](CheckedHub& t) {
         t.PutSample({"IN\\250-13.QVL"});
         t.Put("IN/250-13.QVL", {"ECHO 250/13"});
         t.Put("IN/250-13.qvl", {"ECHO 250/13 14"});
         // Only the second spelling gets a date. The first keeps the memory disk's own, which is
         // why 1990-03-07 14:05 appears in the expected line.
         t.disk.SetModified(t.PathOf("IN/250-13.qvl"), MakeDateTime(2027, 2, 14, 2, 0));
       },
       0,
       {"report IN\\250-13.QVL: two spellings of one report file: read 250-13.QVL (1990-03-07 14:05), not "
        "250-13.qvl (2027-02-14 02:00)"}},
      {"a report file missing: the node sent nothing",
       [](CheckedHub& t) { t.PutSample({"250-99.QVL"}); },
       0,
       {"line 6: 250-99.QVL: a missing report file, noted in the junkyard: no such file"}},
      {"a FIFO or a device named as a report file is none",
       [](CheckedHub& t) {
         t.PutSample({"PIPE.QVL"});
         t.disk.MakeSpecial(t.PathOf("PIPE.QVL"));
       },
       0,
       {"line 6: PIPE.QVL: a missing report file, noted in the junkyard: no ordinary file (a FIFO or a device stands "
        "there)"}},
      {"no report file exists",
       [](CheckedHub& t) {
         t.PutSample();
         // 250-12.QVL is still on the disk from PutSample but no longer named. What counts is
         // whether a report file named in the control file exists.
         t.Put("CRUISE.CTL", {"MYNETNODE 250/10", "250-99.QVL"});
       },
       kIncompleteRunExitCode,
       {"setting: no report file exists: the run stops after its control file, with \"You must have at least one "
        ".QVL in the control file. Processing terminated.\"",
        "check: tonight's run would not do all that its control file asks: no report file: processing terminated"}},
      {"without a report file the run never reaches a missing outbound directory",
       [](CheckedHub& t) {
         // Neither NOWHERE nor a report file exists. The exit code expected is the one for an
         // incomplete run, not Path not found, because the run would end before it came to the
         // outbound directory.
         t.Put("CRUISE.CTL", {"MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND NOWHERE"});
       },
       kIncompleteRunExitCode,
       {"check: tonight's run would not do all that its control file asks: no report file: processing terminated"}},
      {"UPLINK without OUTBOUND",
       [](CheckedHub& t) {
         t.PutSample();
         // PutSample has made OUT, but the new control file does not name it, so the attach is
         // missing for lack of the keyword and not of the directory.
         t.Put("CRUISE.CTL", {"MYNETHUB 250/10", "UPLINK 250/1", "250-12.QVL"});
       },
       kIncompleteRunExitCode,
       {"outbound: Check the control file. You did not specify your outbound area! No file attach is made",
        "check: tonight's run would not do all that its control file asks: no attach: no outbound area"}},
      {"UPLINK without MYNETHUB",
       [](CheckedHub& t) {
         t.PutSample();
         t.Put("CRUISE.CTL", {"UPLINK 250/1", "OUTBOUND OUT", "250-12.QVL"});
       },
       kIncompleteRunExitCode,
       {"setting: no uplink report: the control file has no MYNETHUB line",
        "outbound: Check the control file. You did not specify your MYNETHUB address! No file attach is made"}},
      {"an outbound directory that does not exist stops the run",
       [](CheckedHub& t) {
         t.PutSample();
         t.PutControlFile({"OUTBOUND NOWHERE"});
       },
       DosErrorExitCode(DosError::kPathNotFound),
       {"outbound: flow file NOWHERE\\00FA0001.FLO for 250/1",
        "outbound: the directory NOWHERE\\ does not exist: the run would stop: Path not found: "
        "NOWHERE\\00FA0001.FLO",
        "check: tonight's run would stop: Path not found: NOWHERE\\00FA0001.FLO"}},
      {"an outbound directory this user may not write",
       [](CheckedHub& t) {
         t.PutSample();
         // Read and search stay allowed and only writing is taken away, so the directory is found
         // to exist and yet the run would stop.
         t.disk.SetPermissions(t.PathOf("OUT"), 0555);
       },
       DosErrorExitCode(DosError::kAccessError),
       {"outbound: the directory OUT\\ exists, and ftn may not write there: the run would stop: Path/File access "
        "error: OUT\\00FA0001.FLO"}},
      {"the mailer's busy flag is told, not counted",
       [](CheckedHub& t) {
         t.PutSample();
         // An empty flag names no process of a run, so it is taken for the mailer's own and left
         // to stand; the next case differs just in the flag's contents.
         t.disk.WriteFile(t.PathOf("OUT/00fa0001.bsy"), "");
       },
       0,
       {"outbound: the busy flag 00fa0001.bsy stands there now: the mailer is busy with 250/1; the run waits for it "
        "up to 60 seconds, and makes no file attach while it stays"}},
      {"a busy flag a run of ours left",
       [gone](CheckedHub& t) {
         t.PutSample();
         // With the number of an ended process in it, the flag is known as a leftover of a run.
         // The check only says that the run removes it; doing so here would be noted as a change.
         t.disk.WriteFile(t.PathOf("OUT/00fa0001.bsy"), BusyFlagContents(std::to_string(gone)));
       },
       0,
       {"outbound: the busy flag 00fa0001.bsy stands there now, left by process " + std::to_string(gone) +
        " of a run, which has ended: the run removes it"}},
      {"a lock whose process is running is told, not counted",
       [](CheckedHub& t) {
         t.PutSample();
         // The test's own process is certain to be running while the check looks, which makes it a
         // dependable holder for the lock file.
         t.disk.WriteFile(t.PathOf("QUORVANE.LCK"), std::to_string(host::CurrentProcessId()) + "\n");
       },
       0,
       {"lock: QUORVANE.LCK was last taken by process " + std::to_string(host::CurrentProcessId()) +
        ", which is still running: while it holds the lock, a run stops with Permission denied"}},
      {"a lock file in other letters is the run's lock",
       [](CheckedHub& t) {
         t.PutSample();
         // Two things are tried at once: the name is found although its letters differ in case,
         // and contents that are no process number are told without affecting the exit code.
         t.disk.WriteFile(t.PathOf("quorvane.lck"), "garbage");
       },
       0,
       {"lock: quorvane.lck names no process"}},
      {"a lock that is no ordinary file stops the run",
       [](CheckedHub& t) {
         t.PutSample();
         t.disk.MakeSpecial(t.PathOf("QUORVANE.LCK"));
       },
       DosErrorExitCode(DosError::kAccessError),
       {"lock: QUORVANE.LCK is a FIFO or a device: the run would stop: Path/File access error: QUORVANE.LCK is not "
        "an ordinary file"}},
      {"a hub directory this user may not write stops the run at its lock",
       [](CheckedHub& t) {
         t.PutSample();
         // Both the lock and MASTER.QVL become unwritable and both are told, but the closing line
         // names only the lock, which the run would meet first.
         t.disk.SetPermissions(kHub, 0555);
       },
       DosErrorExitCode(DosError::kAccessError),
       {"lock: QUORVANE.LCK does not exist: the run makes it, but would stop: Path/File access error: "
        "QUORVANE.LCK",
        "setting: MASTER.QVL cannot be written: the run would stop: Path/File access error: MASTER.QVL",
        "check: tonight's run would stop: Path/File access error: QUORVANE.LCK"}},
      {"ARCHIVE without MYNETNODE",
       [](CheckedHub& t) {
         t.PutSample();
         // No UPLINK is given either, so the missing master report is the only reason left for the
         // closing line.
         t.Put("CRUISE.CTL", {"ARCHIVE ZIP", "250-12.QVL"});
       },
       kIncompleteRunExitCode,
       {"setting: no master report: the control file gives no MYNETNODE address",
        "archive: Nothing to archive: no master report was written (the control file gives no MYNETNODE "
        "address)",
        "check: tonight's run would not do all that its control file asks: no archive: no master report"}},
      {"addresses that are paths, drives or control bytes",
       [](CheckedHub& t) {
         // These lines follow the sample's own MYNETNODE and MYNETHUB and replace their values.
         // Seen from /hub, ..\NODE leads up to /NODE, with the day of the year, 045, as its
         // extension.
         t.PutSample({"MYNETNODE ..\\NODE", "MYNETHUB C:\\250/10"});
       },
       0,
       {"setting: MYNETNODE ..\\NODE holds a path and is not a network address: the report would be written to "
        "/NODE.045",
        "setting: MYNETHUB C:\\250-10 names a drive and is not a network address: the report would be written to "
        "/250-10.QVL"}},
      {"an address with control bytes",
       [](CheckedHub& t) {
         // The literal is split after \x9B because a hexadecimal escape takes in as many digits as
         // follow: written together, the 2 of "2J" would become part of it.
         t.PutSample(
             {"MYNETNODE 250/10\x9B"
              "2J"});
       },
       0,
       {"setting: MYNETNODE 250/10\\x9B2J holds control bytes and is not a network address: the report would be "
        "written to /hub/250-10\\x9B2J.045"}},
      {"keywords without a value",
       [](CheckedHub& t) {
         t.PutSample({"EXCLUDE", "MODE", "ZONE  "});
       },
       0,
       {"line 6: EXCLUDE has no value: it excludes nothing", "line 7: MODE has no value: normal mail (.FLO)",
        "line 8: ZONE has no value: the zone prefix is a lone \":\""}},
      {"ADDINFO missing",
       [](CheckedHub& t) { t.PutSample({"ADDINFO NEWS.TXT"}); },
       0,
       {"addinfo: NEWS.TXT is missing: no added information"}},
      {"ADDINFO not a regular file",
       [](CheckedHub& t) {
         t.PutSample({"ADDINFO NEWS.TXT"});
         // NEWS.TXT is never put as an ordinary file here, so the name exists only as something
         // that must not be opened.
         t.disk.MakeSpecial(t.PathOf("NEWS.TXT"));
       },
       0,
       {"addinfo: NEWS.TXT is not a regular file (a FIFO or a device): no added information"}},
      {"ADDINFO naming the master report",
       [](CheckedHub& t) { t.PutSample({"ADDINFO 250-10.045"}); },
       0,
       {"addinfo: 250-10.045 is the master report itself: no added information"}},
  };
  for (const Case& c : cases) {
    // A new hub for each case, so that files, permissions and the lists of opens and changes do
    // not carry over into the next.
    CheckedHub hub;
    c.set_up(hub);
    const CheckOutcome outcome = hub.Check();
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.description << "\n" << outcome.text;
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(Told(outcome, line)) << c.description << ": no line\n" << line << "\nin\n" << outcome.text;
    }
    // Applied to the whole text, not just the lines a case lists, so a new kind of line with an
    // unknown first word fails here in whichever case it turns up.
    for (const std::string& line : LinesOf(outcome.text)) {
      EXPECT_TRUE(BeginsWithAWord(line)) << c.description << ": " << line;
    }
    EXPECT_EQ(hub.disk.changes, std::vector<std::string>{}) << c.description;
  }
}

// --check is the first argument exactly; the rest is the run's own tail.
TEST(CheckTest, TheCommandTailsThatAskForACheck) {
  struct Case {
    const char* tail;
    // nullopt means that the tail asks for no check at all, while an empty string means a check
    // with nothing after the option. The two must stay apart, as the second leads to CRUISE.CTL.
    std::optional<std::string> run_tail;
  } cases[] = {
      {" --check", ""},
      {" --check WEEKLY.CTL", " WEEKLY.CTL"},
      {" --check MY FILE.CTL", " MY FILE.CTL"},
      {" --check ", " "},
      {"", std::nullopt},
      {" --checked", std::nullopt},
      {" --CHECK", std::nullopt},
      {" ./--check", std::nullopt},
      {"  --check", std::nullopt},
      {" WEEKLY.CTL --check", std::nullopt},
  };
  // The blank that parts the option from the rest stays in the result, so " --check WEEKLY.CTL"
  // gives " WEEKLY.CTL", the form in which Check takes its run_tail.
  for (const Case& c : cases) EXPECT_EQ(CheckedRunTail(c.tail), c.run_tail) << "\"" << c.tail << "\"";
}

// A control file the run cannot open stops it first; nothing else is read.
TEST(CheckTest, AControlFileThatCannotBeRead) {
  struct Case {
    const char* run_tail;
    std::function<void(CheckedHub&)> set_up;
    DosError error;
    std::string line;
    // The error as the closing line shows it, with the file's name; line above gives the same
    // error in the words of the setting line, in two cases with what stands there instead.
    std::string stop;
  } cases[] = {
      {"", [](CheckedHub&) {}, DosError::kFileNotFound,
       "setting: control file CRUISE.CTL cannot be read: File not found", "File not found: CRUISE.CTL"},
      {" WEEKLY.CTL", [](CheckedHub& t) { t.PutSample(); }, DosError::kFileNotFound,
       "setting: control file WEEKLY.CTL cannot be read: File not found", "File not found: WEEKLY.CTL"},
      {" NODIR\\WEEKLY.CTL", [](CheckedHub&) {}, DosError::kPathNotFound,
       "setting: control file NODIR\\WEEKLY.CTL cannot be read: Path not found", "Path not found: NODIR\\WEEKLY.CTL"},
      {" *.CTL", [](CheckedHub& t) { t.PutSample(); }, DosError::kBadFileName,
       "setting: control file *.CTL cannot be read: Bad file name", "Bad file name: *.CTL"},
      {" OUT", [](CheckedHub& t) { t.PutSample(); }, DosError::kAccessError,
       "setting: control file OUT cannot be read: Path/File access error (a directory stands there)",
       "Path/File access error: OUT"},
      {" PIPE.CTL", [](CheckedHub& t) { t.disk.MakeSpecial(t.PathOf("PIPE.CTL")); }, DosError::kAccessError,
       "setting: control file PIPE.CTL cannot be read: Path/File access error (a FIFO or a device stands there)",
       "Path/File access error: PIPE.CTL"},
  };
  for (const Case& c : cases) {
    CheckedHub hub;
    c.set_up(hub);
    const CheckOutcome outcome = hub.Check(c.run_tail);
    EXPECT_EQ(outcome.exit_code, DosErrorExitCode(c.error)) << c.run_tail;
    EXPECT_TRUE(Told(outcome, c.line)) << c.run_tail << "\n" << outcome.text;
    EXPECT_TRUE(Told(outcome, "check: tonight's run would stop: " + c.stop)) << c.run_tail << "\n" << outcome.text;
    // Holds for the directory and the FIFO too: they must be recognised by looking, since even a
    // failed open would be listed.
    EXPECT_EQ(hub.disk.opened, std::vector<std::string>{}) << c.run_tail;
    EXPECT_EQ(hub.disk.changes, std::vector<std::string>{}) << c.run_tail;
  }
}

// The check acts as the user the run would be: after a switch from root it
// says so; when the switch failed it stops as the run would, reading
// nothing as root.
TEST(CheckTest, TheUserTheRunWouldBe) {
  CheckedHub hub;
  hub.PutSample();
  // The switch is only described to the check, not carried out, so the test needs no root rights
  // and the user's name is simply the one given here.
  const CheckOutcome switched = hub.Check("", host::UserSwitch{host::UserSwitch::Outcome::kSwitched, "ftn", {}});
  EXPECT_EQ(switched.exit_code, 0) << switched.text;
  EXPECT_TRUE(
      Told(switched, "setting: checked as user ftn, the hub directory's owner, instead of root, as the run does"))
      << switched.text;

  // The first check has read the control file and the report file on this same hub; without
  // clearing, those entries would make the last expectation fail.
  hub.disk.opened.clear();
  const std::string reason = "cannot act as user ftn, the hub directory's owner: setuid: Operation not permitted";
  const CheckOutcome failed = hub.Check("", host::UserSwitch{host::UserSwitch::Outcome::kFailed, "ftn", reason});
  const std::vector<std::string> expected = {
      "setting: hub directory /hub, owned by ftn",
      "setting: checked as user ftn: the run would stop: " + reason,
      "check: tonight's run would stop: Permission denied (" + reason + ")",
  };
  // The comparison covers the whole text: after the failed switch there is no line about the
  // control file, the lock or the reports, only the closing one.
  EXPECT_EQ(LinesOf(failed.text), expected);
  EXPECT_EQ(failed.exit_code, DosErrorExitCode(DosError::kPermissionDenied));
  EXPECT_EQ(hub.disk.opened, std::vector<std::string>{}) << "nothing read as root";
}

}  // namespace
}  // namespace quorvane::testing
