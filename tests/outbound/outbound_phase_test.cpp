// The outbound and archive phases on a scratch hub: the flow file, the busy
// flag, the check messages, FLATOUT.BAT, the command line and the screens.
#include "outbound/outbound_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "fakes/fakes.h"
#include "host/path.h"

namespace quorvane::testing {
namespace {

// All three border strings come to 68 characters, so they line up with SideWith: the flow title
// takes 31 characters with its corner, then 36 fillers and a corner; the archive title takes 35,
// then 32 and a corner. A changed title needs its filler count changed by the same amount.
const std::string kTopFlow = "\xC9\xCD Create Outbound File Attach " + std::string(36, '\xCD') + "\xBB";
const std::string kTopArchive = "\xC9\xCD Create Archive with Julian Date " + std::string(32, '\xCD') + "\xBB";
const std::string kBottom = "\xC8" + std::string(66, '\xCD') + "\xBC";

// A side line with a message from column 3, as ScreenRow shows it.
std::string SideWith(const std::string& message) {
  // The replacement covers as many blanks as the message is long, so the row stays 68 wide and the
  // right border keeps its place. That holds up to 65 characters; a longer message would overwrite
  // the border in the expected row.
  std::string line = "\xBA" + std::string(66, ' ') + "\xBA";
  line.replace(2, message.size(), message);
  return line;
}

// The hub directory as the stand-in's drive C: names it.
// The drive and directory, "C:\\HUB", that DOS sees for a host directory.
std::string DosDirectoryOf(const std::string& host_path) {
  // Copied into a string of its own because the slashes are replaced in place. The letters keep
  // their case, which the tests that expect the directory as it stands on disk depend on.
  std::string directory(host::PathBelowRoot(host_path));
  std::replace(directory.begin(), directory.end(), '/', '\\');
  return host::DriveOf(host_path) + "\\" + directory;
}

// The steps on the fakes, each with the settings and report names a run
// hands it; whole runs for where they stand in the run.
class OutboundFixture : public RunFixture {
 protected:
  // The base class is built first, so files and environment exist when these members are set up
  // from them. The second argument is the command processor expected when the environment names
  // none. Tests change environment.values after this point and still see the effect.
  OutboundFixture() : open_files(files), dos_environment(environment, "C:\\QVCMD") {}

  // A fresh screen side, as at the start of a run.
  void NewConsole() { console = std::make_unique<Console>(screen, clock); }

  // The qualified name is needed: inside the class the plain name finds this member, which hides
  // the free function of the same name. Both wrappers dereference console, so NewConsole, or a
  // helper that calls it, has to run first.
  StepOutcome WriteFlowFile() { return quorvane::WriteFlowFile(settings, reports, files, clock, *console); }
  StepOutcome ArchiveMasterReport() {
    return quorvane::ArchiveMasterReport(settings, reports, open_files, dos_environment, runner, *console);
  }

  OpenFiles open_files;
  DosEnvironment dos_environment;
  // Null until NewConsole runs. It is replaced as a whole so that box and message rows from an
  // earlier step do not carry over.
  std::unique_ptr<Console> console;
  ControlSettings settings;
  ReportNames reports;
};

class OutboundPhaseTest : public OutboundFixture {
 protected:
  // A control file that named uplink 250/1 and outbound OUT\, and an
  // uplink report written.
  void Uplink() {
    // Console, settings and report names all start afresh, so the helper can be called again
    // within one test or loop. The screen and the files on disk are left as they are; a test that
    // needs those reset does it itself.
    NewConsole();
    settings = ControlSettings{};
    settings.uplink_given = true;
    settings.uplink_address = "250/1";
    settings.uplink_net = 250;
    settings.uplink_node = 1;
    settings.outbound_dir = "OUT\\";
    reports = ReportNames{};
    reports.uplink_report = "250-1.QVL";
    // Just the path is set and no report is written. Tests that never create the file still get
    // their attach line, so the step does not depend on the report being there.
    reports.uplink_report_path = scratch.PathOf("250-1.QVL");
  }
  std::string AttachLineHere(const std::string& name) { return DosDirectoryOf(scratch.path()) + "\\" + name; }
};

TEST_F(OutboundPhaseTest, WritesTheAttachInANewFlowFile) {
  scratch.MakeDirectory("out");
  scratch.Write("250-1.qvl", "report\r\n");
  // Text left on the page beforehand gives the check of rows 4 to 25 something to find if the step
  // did not clear the screen.
  screen.Print({"left by the output phase"});
  Uplink();
  // The path now differs in case from uplink_report, which stays 250-1.QVL. The expected line has
  // the lower-case name, so it shows that the attach is taken from the path and not from the
  // report name.
  reports.uplink_report_path = scratch.PathOf("250-1.qvl");
  EXPECT_EQ(WriteFlowFile(), kStepDone);
  // The file name is net and node as four hex digits each: 250 is 00FA and 1 is 0001, giving
  // 00FA0001. No flow_extension was set, so FLO is used.
  EXPECT_EQ(scratch.Read("out/00FA0001.FLO"), AttachLineHere("250-1.qvl") + "\r\n")
      << "default extension, and the report where the output phase wrote it";
  EXPECT_FALSE(scratch.Exists("out/00fa0001.bsy"));
  EXPECT_EQ(ScreenRow(1), kTopFlow);
  EXPECT_EQ(ScreenRow(2), SideWith("Creating OUT\\00FA0001.FLO flow file to 250/1"));
  EXPECT_EQ(ScreenRow(3), kBottom);
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(ScreenRow(row), "") << "row " << row << " cleared";
  EXPECT_EQ(console->boxes().box_row, 3);
  EXPECT_EQ(console->boxes().message_row, 2);
  // The high digit of the attribute is the background and the low one the foreground: 0x3E is 14
  // on 3.
  EXPECT_EQ(screen.At(1, 1).attribute, 0x3E) << "frame 14 on 3";
  EXPECT_EQ(screen.At(2, 3).attribute, 0x3F) << "message 15 on 3";
  EXPECT_EQ(open_files.size(), 0u);
  // A run attaches once: OutboundRunTest reads one line in the flow file.
}

TEST_F(OutboundPhaseTest, ModeExtensionAndAnEarlierLineKept) {
  scratch.MakeDirectory("out");
  // The file on disk is in lower case while the step asks for upper case. The line must go into
  // this file, after what is already there, and no second file may appear beside it.
  scratch.Write("out/00fa0001.clo", "^C:\\OTHER\\MAIL.PKT\r\n");
  Uplink();
  settings.flow_extension = "CLO";
  WriteFlowFile();
  EXPECT_EQ(scratch.Read("out/00fa0001.clo"), "^C:\\OTHER\\MAIL.PKT\r\n" + AttachLineHere("250-1.QVL") + "\r\n");
  EXPECT_FALSE(scratch.Exists("out/00FA0001.CLO"));
}

TEST_F(OutboundPhaseTest, SecondRunAddsASecondIdenticalLine) {
  scratch.MakeDirectory("out");
  Uplink();
  WriteFlowFile();
  // Calling Uplink again stands for a new run: new console and settings, same disk. The flow file
  // is not searched for an equal line, so the attach is in it twice afterwards.
  Uplink();
  WriteFlowFile();
  const std::string line = AttachLineHere("250-1.QVL") + "\r\n";
  EXPECT_EQ(scratch.Read("out/00FA0001.FLO"), line + line);
}

// Each case breaks one requirement and expects its own message and exit cause. The numeric cases
// sit just outside the accepted range: 65536 no longer fits the four hex digits of the file name,
// and -32769 is one below the smallest signed 16-bit number.
TEST_F(OutboundPhaseTest, MissingOrBadSettingsAreReported) {
  struct Case {
    const char* description;
    const char* outbound;
    const char* address;
    long long net;
    long long node;
    const char* hub_file;
    const char* message;
    ExitCause cause;
  } cases[] = {
      {"no outbound", "", "250/1", 250, 1, "250-1.QVL", "You did not specify your outbound area!",
       ExitCause::kNoOutboundArea},
      {"no uplink address", "OUT\\", "", 0, 0, "250-1.QVL", "You did not specify your QVL uplink!",
       ExitCause::kNoUplinkAddress},
      {"net too large", "OUT\\", "65536/1", 65536, 1, "250-1.QVL", "Your QVL uplink address is not a valid net/node!",
       ExitCause::kBadUplinkAddress},
      {"node too small", "OUT\\", "250/-32769", 250, -32769, "250-1.QVL",
       "Your QVL uplink address is not a valid net/node!", ExitCause::kBadUplinkAddress},
      // Without MYNETHUB no uplink report was written: an attach line would
      // name the hub's directory, which the mailer drops without a word.
      {"no uplink report", "OUT\\", "250/1", 250, 1, "", "You did not specify your MYNETHUB address!",
       ExitCause::kNoUplinkReport},
  };
  // The messages start in a different row depending on how the output box ended. With an
  // extension, message_row 18 is marked as set and the text takes rows 18 and 19. Without one,
  // box_row 17 leads to rows 19 and 20.
  for (bool extended : {true, false}) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.description) + (extended ? ", after a box extension" : ", no extension");
      // The screen outlives each pass, so it is cleared and the output phase's colour and text are
      // put back before the step runs. Colour 15 on 0 is what the attribute check for 0x0F looks
      // for later.
      screen.Clear();
      screen.SetColor({.foreground = 15, .background = 0});
      screen.Locate(17, 3);
      screen.Print({"output box text"});
      Uplink();
      settings.outbound_dir = c.outbound;
      settings.uplink_address = c.address;
      settings.uplink_net = c.net;
      settings.uplink_node = c.node;
      reports.uplink_report = c.hub_file;
      // These rows are set after Uplink, which makes a new console and would otherwise discard
      // them.
      console->boxes().box_row = extended ? 19 : 17;
      if (extended) {
        console->boxes().message_row = 18;
        console->boxes().message_row_set = true;
      }
      EXPECT_EQ(WriteFlowFile(), c.cause) << name;
      const int first = extended ? 18 : 19;
      EXPECT_EQ(ScreenRow(first), "  Check the control file.") << name;
      EXPECT_EQ(ScreenRow(first + 1), std::string("  ") + c.message) << name;
      EXPECT_EQ(screen.At(first, 3).attribute, 0x0F) << name << ": the output phase's 15 on 0";
      EXPECT_EQ(ScreenRow(17), "  output box text") << name << ": nothing cleared";
      EXPECT_EQ(console->boxes().message_row, first + 1) << name;
      // box_row ends as the last row in use, and the next box opens one below it. The messages end
      // in row 19 or 20, so an archive box would start in row 20 or 21.
      EXPECT_EQ(console->boxes().box_row, extended ? 19 : 20) << name << ": the archive box goes below the messages";
      // Both spellings are checked because the settings are to be refused before anything is
      // created on disk, whichever case a directory would have been given.
      EXPECT_FALSE(scratch.Exists("OUT")) << name;
      EXPECT_FALSE(scratch.Exists("out")) << name;
    }
  }
}

TEST_F(OutboundPhaseTest, BusyOutboundLeavesTheFlowFileAlone) {
  scratch.Write("out/00FA0001.FLO", "~C:\\HUB\\SENT.QVL\r\n");
  // The flag holds a number and no second line saying quorvane, so it is not taken for one of
  // ours: the step waits, gives up, and leaves both the flag and the flow file byte for byte as
  // they were.
  scratch.Write("out/00fa0001.bsy", "4711\n");
  Uplink();
  EXPECT_EQ(WriteFlowFile(), ExitCause::kOutboundBusy);
  EXPECT_EQ(scratch.Read("out/00FA0001.FLO"), "~C:\\HUB\\SENT.QVL\r\n");
  EXPECT_EQ(scratch.Read("out/00fa0001.bsy"), "4711\n");
  // The wait is counted by the test's clock, so the full 60 is measured without the test taking
  // that long.
  EXPECT_EQ(clock.slept(), 60);
  EXPECT_EQ(ScreenRow(1), kTopFlow);
  EXPECT_EQ(ScreenRow(2), SideWith("The outbound for 250/1 is busy: no file attach was made"));
  EXPECT_EQ(ScreenRow(3), kBottom);
  EXPECT_EQ(console->boxes().box_row, 3);
}

// A flag of ours whose run has gone is taken away; the box says so on a line
// of its own and the attach is made.
TEST_F(OutboundPhaseTest, StaleFlagOfOursIsRemovedAndTheAttachMade) {
  const long long gone = DeadProcessId();
  // A flag of ours has the process number on its first line and quorvane on its second. Both
  // matter here: the name shows whose it is, and the number belongs to a process that no longer
  // runs.
  scratch.Write("out/00fa0001.bsy", std::to_string(gone) + "\nquorvane\n");
  Uplink();
  EXPECT_EQ(WriteFlowFile(), kStepDone);
  EXPECT_EQ(scratch.Read("out/00FA0001.FLO"), AttachLineHere("250-1.QVL") + "\r\n");
  EXPECT_FALSE(scratch.Exists("out/00fa0001.bsy"));
  EXPECT_EQ(clock.slept(), 0) << "no wait for a flag nobody holds";
  EXPECT_EQ(ScreenRow(1), kTopFlow);
  EXPECT_EQ(ScreenRow(2), SideWith("Creating OUT\\00FA0001.FLO flow file to 250/1"));
  EXPECT_EQ(ScreenRow(3), SideWith("Removed a stale busy flag 00fa0001.bsy left by process " + std::to_string(gone)));
  EXPECT_EQ(ScreenRow(4), kBottom);
  EXPECT_EQ(ScreenRow(5), "");
  // The extra message makes the box four rows high, so box_row is 4 here and not the 3 of an
  // ordinary attach.
  EXPECT_EQ(console->boxes().box_row, 4) << "the archive box follows below the longer box";
}

TEST_F(OutboundPhaseTest, MissingOutboundDirectoryStopsTheRun) {
  // No out directory is made first. The step does not create one; the error leaves it as an
  // exception, not as an exit cause, and that is what stops the run.
  Uplink();
  try {
    WriteFlowFile();
    FAIL() << "a flow file in a missing directory cannot be written";
  } catch (const RunError& error) {
    EXPECT_EQ(error.error(), DosError::kPathNotFound);
  }
}

TEST_F(OutboundPhaseTest, FailedWriteRemovesTheFlag) {
  // A directory standing where the flow file should be cannot be appended to.
  scratch.MakeDirectory("out/00FA0001.FLO");
  Uplink();
  EXPECT_THROW(WriteFlowFile(), RunError);
  EXPECT_FALSE(scratch.Exists("out/00fa0001.bsy"));
}

class ArchivePhaseTest : public OutboundFixture {
 protected:
  // A control file with an ARCHIVE line, and the master report written.
  void Archive() {
    NewConsole();
    settings = ControlSettings{};
    settings.archive_given = true;
    // The leading blank is deliberate test data: it has to come through unchanged into the batch
    // file, while the screen message names the program without it.
    settings.archive_command = " PACKER A";
    settings.report_file_name = "250-12.045";
    reports = ReportNames{};
    reports.master_report = "250-12.045";
    // With the last used row at 3, the archive box takes rows 4 to 6 and its message row 5, which
    // is the row the tests read.
    console->boxes().box_row = 3;  // below an outbound box
    scratch.Write("250-12.045", "the master report\r\n");
  }
  // The runner's stand-in archiver: notes FLATOUT.BAT and the screen while it
  // runs and leaves an archive behind.
  void ArchiverMakes(const std::string& archive) {
    // The archive name is captured by value because the callback runs after this helper has
    // returned. The batch file and the loading message are read first: the step deletes the one
    // when it is done, and the Clear below wipes the other.
    runner.on_run = [this, archive](const std::string&) {
      batch_seen = scratch.Read("FLATOUT.BAT");
      loading_row = ScreenRow(5);
      if (!archive.empty()) scratch.Write(archive, "archive");
      screen.Clear();
      screen.Print({"PACKER 1.0 scribbling over the screen"});
    };
  }
  std::string batch_seen;
  std::string loading_row;
};

TEST_F(ArchivePhaseTest, RunsTheBatchFileThroughTheCommandProcessor) {
  Archive();
  ArchiverMakes("250-12.A45");
  screen.Clear();
  screen.Print({"outbound box"});
  EXPECT_EQ(ArchiveMasterReport(), kStepDone);
  EXPECT_EQ(runner.time_limits, std::vector<int>{300}) << "five minutes unless the environment says otherwise";

  // The archive's name comes from the report's, with the first character of the extension replaced
  // by A: 250-12.045 becomes 250-12.A45. The archive is named before the report on the command
  // line.
  EXPECT_EQ(batch_seen, "CLS\r\n PACKER A 250-12.A45 250-12.045\r\n");
  EXPECT_EQ(loading_row, SideWith("Loading PACKER to compress 250-12.045"));
  EXPECT_EQ(runner.command_lines, std::vector<std::string>{"C:\\QVCMD /C FLATOUT.BAT"});
  EXPECT_FALSE(scratch.Exists("FLATOUT.BAT"));

  EXPECT_EQ(ScreenRow(1), "outbound box") << "the page as it was before the archiver ran";
  EXPECT_EQ(ScreenRow(4), kTopArchive);
  EXPECT_EQ(ScreenRow(5), SideWith("250-12.045 was archived into 250-12.A45"));
  EXPECT_EQ(ScreenRow(6), kBottom);
  EXPECT_EQ(ScreenRow(7), "");
  EXPECT_EQ(screen.row(), 6);
  EXPECT_EQ(screen.column(), 1) << "the cursor after the message's line end";
  EXPECT_EQ(console->boxes().box_row, 6);
  EXPECT_EQ(console->boxes().message_row, 5);
  EXPECT_EQ(open_files.size(), 0u);
}

TEST_F(ArchivePhaseTest, CommandProcessorFromTheEnvironment) {
  environment.values["COMSPEC"] = "C:\\DOS\\COMMAND.COM";
  Archive();
  ArchiverMakes("250-12.A45");
  ArchiveMasterReport();
  EXPECT_EQ(runner.command_lines, std::vector<std::string>{"C:\\DOS\\COMMAND.COM /C FLATOUT.BAT"});
}

// Installed where Windows installs programs, the command processor's path
// holds a blank: it is started by its whole name, never split there.
TEST_F(ArchivePhaseTest, CommandProcessorStartedByItsWholeName) {
  const std::string installed = "C:\\PROGRAM FILES\\QUORVANE\\QVCMD.EXE";
  const std::string chosen = "D:\\MY TOOLS\\4DOS\\4DOS.COM";
  struct Case {
    const char* description;
    std::string default_comspec;
    std::optional<std::string> operator_comspec;
    std::string program;
  } cases[] = {
      {"qvcmd beside quorvane", installed, std::nullopt, installed},
      {"QUORVANE_COMSPEC", "C:\\QVCMD", chosen, chosen},
  };
  for (const Case& c : cases) {
    // The environment is shared by the passes, so a value set for one case has to be erased for a
    // case that expects the default.
    if (c.operator_comspec) {
      environment.values["QUORVANE_COMSPEC"] = *c.operator_comspec;
    } else {
      environment.values.erase("QUORVANE_COMSPEC");
    }
    const DosEnvironment dos(environment, c.default_comspec);
    // The runner adds to its lists on each run; without clearing, the second case would be
    // compared with two entries.
    runner.programs.clear();
    runner.command_lines.clear();
    Archive();
    ArchiverMakes("250-12.A45");
    // The free function is called directly because the fixture's wrapper would pass its own
    // dos_environment, with the fixed default, and not the one built for this case.
    EXPECT_EQ(quorvane::ArchiveMasterReport(settings, reports, open_files, dos, runner, *console), kStepDone)
        << c.description;
    EXPECT_EQ(runner.programs, std::vector<std::string>{c.program}) << c.description;
    EXPECT_EQ(runner.command_lines, std::vector<std::string>{c.program + " /C FLATOUT.BAT"}) << c.description;
  }
}

// A value outside the range or not purely digits gives the default of 300 and is not moved to the
// nearest limit: 86401 becomes 300, not 86400. The same goes for an empty value, a leading blank,
// a trailing letter, a minus sign and a number too large to hold.
TEST_F(ArchivePhaseTest, TimeLimitFromTheEnvironment) {
  struct Case {
    const char* value;
    int limit;
  } cases[] = {
      {"2", 2},       {"86400", 86400}, {"0", 300},
      {"86401", 300}, {"", 300},        {" 5", 300},
      {"5s", 300},    {"-1", 300},      {"99999999999999999999", 300},
  };
  for (const Case& c : cases) {
    environment.values["QUORVANE_ARCHIVE_SECONDS"] = c.value;
    runner.time_limits.clear();
    Archive();
    ArchiverMakes("250-12.A45");
    ArchiveMasterReport();
    EXPECT_EQ(runner.time_limits, std::vector<int>{c.limit}) << "\"" << c.value << "\"";
  }
}

// Success needs three things at once: the archiver finished, its result was 0, and the archive is
// on disk. A run that did not finish is reported as such before its result counts, so result 0
// with an archive present still fails.
TEST_F(ArchivePhaseTest, FailureIsNotReportedAsSuccess) {
  struct Case {
    const char* description;
    int result;
    bool finished;
    bool makes_archive;
    const char* message;
    ExitCause cause;
  } cases[] = {
      {"archiver failed", 12, true, true, "250-12.045 was NOT archived (archiver result 12)",
       ExitCause::kArchiverFailed},
      {"exit 0 but no archive", 0, true, false, "250-12.045 was NOT archived (archiver result 0)",
       ExitCause::kNoArchiveLeft},
      {"program not found", -254, true, false, "250-12.045 was NOT archived (archiver result -254)",
       ExitCause::kArchiverFailed},
      // Whatever an archiver stopped halfway left is no archive.
      {"stopped at the time limit", 137, false, true, "250-12.045 was NOT archived: the archiver did not finish",
       ExitCause::kArchiverNotFinished},
      {"stopped at the limit, result 0", 0, false, true, "250-12.045 was NOT archived: the archiver did not finish",
       ExitCause::kArchiverNotFinished},
  };
  for (const Case& c : cases) {
    // Each case must start without an archive. One left by an earlier case could make the case
    // with result 0 and no archive look like a success.
    scratch.Write("250-12.A45", "");
    std::remove(scratch.PathOf("250-12.A45").c_str());
    Archive();
    ArchiverMakes(c.makes_archive ? "250-12.A45" : "");
    runner.result = c.result;
    runner.finished = c.finished;
    EXPECT_EQ(ArchiveMasterReport(), c.cause) << c.description;
    EXPECT_EQ(ScreenRow(5), SideWith(c.message)) << c.description;
    EXPECT_FALSE(scratch.Exists("FLATOUT.BAT")) << c.description;
  }
}

TEST_F(ArchivePhaseTest, BoxGoesBelowTheOutputBox) {
  Archive();
  console->boxes().box_row = 19;
  ArchiverMakes("250-12.A45");
  ArchiveMasterReport();
  EXPECT_EQ(ScreenRow(20), kTopArchive);
  EXPECT_EQ(ScreenRow(21), SideWith("250-12.045 was archived into 250-12.A45"));
  EXPECT_EQ(ScreenRow(22), kBottom);
}

TEST_F(ArchivePhaseTest, NoMasterReportRunsNothing) {
  Archive();
  // The report file written by Archive stays on disk. The empty names alone decide that there is
  // nothing to archive; the step does not go looking for a file. The box is still drawn, so the
  // operator sees why.
  settings.report_file_name.clear();
  reports.master_report.clear();
  EXPECT_EQ(ArchiveMasterReport(), ExitCause::kNothingToArchive);
  EXPECT_TRUE(runner.command_lines.empty());
  EXPECT_FALSE(scratch.Exists("FLATOUT.BAT"));
  EXPECT_EQ(ScreenRow(4), kTopArchive);
  EXPECT_EQ(ScreenRow(5), SideWith("Nothing to archive: no master report was written"));
  EXPECT_EQ(ScreenRow(6), kBottom);
}

// Here the settings are untouched defaults, with no archive asked for, so the result is kStepDone.
// That differs from an archive asked for with no report to pack, which counts as a failure.
TEST_F(ArchivePhaseTest, WithoutArchiveNothingIsRun) {
  NewConsole();
  reports.master_report = "250-12.045";
  scratch.Write("250-12.045", "the master report\r\n");
  EXPECT_EQ(ArchiveMasterReport(), kStepDone) << "nothing was asked of it";
  EXPECT_EQ(open_files.size(), 0u);
  EXPECT_EQ(scratch.Read("250-12.045"), "the master report\r\n");
  EXPECT_FALSE(scratch.Exists("FLATOUT.BAT"));
  EXPECT_TRUE(runner.command_lines.empty());
  EXPECT_EQ(ScreenRow(4), "");
}

// Whole runs on the fakes: the outbound and archive steps in their place
// between the output phase and the end of the run.
class OutboundRunTest : public RunFixture {
 protected:
  void SetUp() override {
    scratch.Write("250-12.QVL", DosLines({"7 ECHO 250/12 13", "8 TECH 250/12 14"}));
    // The reports are read at the moment the archiver would run. Comparing these copies with the
    // files after the run shows whether anything was still written to them later.
    runner.on_run = [this](const std::string&) {
      // What the archiver finds: the reports as they stand on disk.
      report_at_archive = scratch.Read("250-10.066");
      uplink_report_at_archive = scratch.Read("250-10.QVL");
      scratch.Write("250-10.A66", "archive");
    };
  }
  std::string report_at_archive;
  std::string uplink_report_at_archive;
};

TEST_F(OutboundRunTest, AttachThenArchiveOfTheClosedReportsThenTheEnd) {
  scratch.MakeDirectory("OUT");
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 2", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND OUT",
                                        "MODE HOLD", "ARCHIVE PACKER A", "250-12.QVL"}));
  ASSERT_EQ(ExecuteRun(), 0) << errors.str();

  // MODE HOLD gives the flow file the extension HLO, where a run without a MODE line gets FLO.
  EXPECT_EQ(scratch.Read("OUT/00FA0001.HLO"), DosDirectoryOf(scratch.path()) + "\\250-10.QVL\r\n");
  // If the archiver had not run, the copy would be empty and the comparison that follows could say
  // nothing useful, so the test stops here in that case.
  ASSERT_FALSE(report_at_archive.empty()) << "the archiver ran on a master report";
  EXPECT_EQ(report_at_archive, scratch.Read("250-10.066")) << "the master report was complete and closed";
  EXPECT_EQ(uplink_report_at_archive, scratch.Read("250-10.QVL")) << "the uplink report was complete and closed";
  EXPECT_NE(uplink_report_at_archive.find("ECHO"), std::string::npos);
  EXPECT_EQ(runner.command_lines, std::vector<std::string>{"C:\\QVCMD /C FLATOUT.BAT"});

  EXPECT_EQ(ScreenRow(1), kTopFlow);
  EXPECT_EQ(ScreenRow(2), SideWith("Creating OUT\\00FA0001.HLO flow file to 250/1"));
  EXPECT_EQ(ScreenRow(3), kBottom);
  EXPECT_EQ(ScreenRow(4), kTopArchive);
  EXPECT_EQ(ScreenRow(5), SideWith("250-10.066 was archived into 250-10.A66"));
  EXPECT_EQ(ScreenRow(6), kBottom);
  for (int row = 7; row <= 25; ++row) EXPECT_EQ(ScreenRow(row), "") << "row " << row;
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
}

// A hub address that names a directory puts the uplink report there; the
// attach names it there, as the directory stands on disk, and not in the
// hub directory, where the mailer would find no such file.
TEST_F(OutboundRunTest, AttachNamesTheUplinkReportWhereItWasWritten) {
  scratch.MakeDirectory("OUT");
  scratch.MakeDirectory("Up");
  // The control file says UP while the directory on disk is Up. The attach line has to carry the
  // spelling on disk.
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 2", "MYNETNODE 250/10", "MYNETHUB UP\\250/10", "UPLINK 250/1",
                                        "OUTBOUND OUT", "250-12.QVL"}));
  ASSERT_EQ(ExecuteRun(), 0) << errors.str();
  ASSERT_TRUE(scratch.Exists("Up/250-10.QVL"));
  EXPECT_FALSE(scratch.Exists("250-10.QVL"));
  EXPECT_EQ(scratch.Read("OUT/00FA0001.FLO"), DosDirectoryOf(scratch.path()) + "\\Up\\250-10.QVL\r\n");
}

TEST_F(OutboundRunTest, CheckMessagesBelowAnUnextendedOutputBoxThenTheArchive) {
  // No MYNETHUB and no ADDINFO: the output box was never extended.
  scratch.Write("CRUISE.CTL",
                DosLines({"ZONE 2", "MYNETNODE 250/10", "UPLINK 250/1", "ARCHIVE PACKER A", "250-12.QVL"}));
  ASSERT_EQ(ExecuteRun(), kIncompleteRunExitCode) << "no attach was made: " << errors.str();

  EXPECT_EQ(ScreenRow(16).substr(0, 19), "\xC9\xCD Creating Output ") << "the output box still stands";
  // The comparison stops after 34 columns: the border, a blank, the 31 characters of the message
  // and one blank after it. What stands further right in that row is left open.
  EXPECT_EQ(ScreenRow(17).substr(0, 34), SideWith("Now Printing 250-10.066 to disk").substr(0, 34));
  EXPECT_EQ(ScreenRow(18), kBottom);
  EXPECT_EQ(ScreenRow(19), "  Check the control file.");
  EXPECT_EQ(ScreenRow(20), "  You did not specify your outbound area!");
  // The rows add up from the output box: it ends in row 18, the two messages take 19 and 20, and
  // the archive box follows in 21 to 23.
  EXPECT_EQ(ScreenRow(21), kTopArchive);
  EXPECT_EQ(ScreenRow(22), SideWith("250-10.066 was archived into 250-10.A66"));
  EXPECT_EQ(ScreenRow(23), kBottom);
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_FALSE(scratch.Exists("OUT"));
}

// The exit code tells cron whether the night's attach and archive were made:
// 0 only when everything asked for was done; missing report files are a
// normal night.
TEST_F(OutboundRunTest, ExitCodeTellsWhetherTheAttachAndTheArchiveWereMade) {
  // An incomplete attach or archive changes the exit code even when the other one succeeded. With
  // the outbound busy, for example, the archive is still made but the run does not return 0.
  struct Case {
    const char* description;
    std::vector<std::string> extra_lines;
    const char* busy_flag;  // the mailer's, when not empty
    int archiver_result;
    int exit_code;
  } cases[] = {
      {"everything done", {"OUTBOUND OUT", "ARCHIVE PACKER A"}, "", 0, 0},
      {"a missing report file", {"OUTBOUND OUT", "ARCHIVE PACKER A", "250-99.QVL"}, "", 0, 0},
      {"no archive asked for", {"OUTBOUND OUT"}, "", 0, 0},
      {"outbound busy", {"OUTBOUND OUT", "ARCHIVE PACKER A"}, "4711\n", 0, kIncompleteRunExitCode},
      {"no OUTBOUND line", {"ARCHIVE PACKER A"}, "", 0, kIncompleteRunExitCode},
      {"archiver failed", {"OUTBOUND OUT", "ARCHIVE PACKER A"}, "", 12, kIncompleteRunExitCode},
  };
  for (const Case& c : cases) {
    // Each case has a hub of its own, so flags, flow files and archives do not reach the next one.
    // Reassigning files points the run at it in place of the fixture's scratch directory.
    ScratchDirectory hub;
    files = DosFiles(hub.path());
    hub.Write("250-12.QVL", DosLines({"7 ECHO 250/12 13"}));
    hub.MakeDirectory("OUT");
    if (*c.busy_flag != '\0') hub.Write("OUT/00fa0001.bsy", c.busy_flag);
    std::vector<std::string> control = {"ZONE 2", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "250-12.QVL"};
    // The extra lines land after the report file's name, so OUTBOUND and ARCHIVE must take effect
    // from there too.
    control.insert(control.end(), c.extra_lines.begin(), c.extra_lines.end());
    hub.Write("CRUISE.CTL", DosLines(control));
    runner.result = c.archiver_result;
    // The callback refers to this pass's hub, which is destroyed at the end of the pass, so it has
    // to be set again before each run. It leaves an archive in all cases; result 12 must count as
    // a failure regardless.
    runner.on_run = [&hub](const std::string&) { hub.Write("250-10.A66", "archive"); };
    EXPECT_EQ(ExecuteRun(), c.exit_code) << c.description << ": " << errors.str();
  }
}

TEST_F(OutboundRunTest, NothingToArchiveIsNotComplete) {
  // There is no MYNETNODE line, so no master report is written although a report file is there to
  // read. The archive that was asked for cannot be made, and the exit code has to say so.
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 2", "ARCHIVE PACKER A", "250-12.QVL"}));
  EXPECT_EQ(ExecuteRun(), kIncompleteRunExitCode) << errors.str();
  EXPECT_TRUE(runner.command_lines.empty());
}

}  // namespace
}  // namespace quorvane::testing
