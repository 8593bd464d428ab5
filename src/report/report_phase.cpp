// The output phase: master report, uplink report and trailer in one pass.
#include "report/report_phase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/work_files.h"
#include "dos/dos_files.h"
#include "report/master_report.h"
#include "report/trailer.h"
#include "report/uplink_report.h"
#include "util/words.h"

namespace quorvane {
namespace {

constexpr int kOutputBoxTop = 16;
constexpr int kOutputMessageRow = 17;

// Why an ADDINFO file that exists could not be opened, in words that fit
// the box for a DOS name.
std::string UnreadableAddInfoMessage(host::FileSystem& file_system, const std::string& add_info, const HostName& source,
                                     DosError error) {
  const std::string& host_path = source.path;
  constexpr std::string_view kNoAddedInformation = " - no added information";
  if (error == DosError::kFileNotFound || error == DosError::kPathNotFound) {
    return "Could not find " + add_info + std::string(kNoAddedInformation);
  }
  if (file_system.IsDirectory(host_path)) return add_info + " is a directory" + std::string(kNoAddedInformation);
  if (file_system.Exists(host_path) && !file_system.IsOrdinaryFile(host_path)) {
    return add_info + " is not a regular file" + std::string(kNoAddedInformation);
  }
  return std::string(DosErrorName(error)) + " on " + add_info + std::string(kNoAddedInformation);
}

// The output box and what it says before any file is written. Without a
// MYNETNODE line there is no name for the master report; the uplink report
// can still be made. A MYNETHUB line without an address gives no uplink
// report, since ".QVL" names no hub. Both are told once, below one "Check
// the control file.".
void ShowOutputBox(const ControlSettings& settings, Console& console) {
  console.ShowTitleLine(TitleVariant::kOutput);
  console.DrawBox("Creating Output", kOutputBoxTop, 1);
  console.boxes().box_row = kOutputMessageRow;
  const bool master_wanted = !settings.report_file_name.empty();
  const bool hub_unnamed = settings.hub_given && settings.my_hub.empty();
  if (master_wanted) console.ShowMessage(kOutputMessageRow, "Now Printing " + settings.report_file_name + " to disk");
  if (!master_wanted || hub_unnamed) {
    console.ExtendBox("Check the control file.");
    if (!master_wanted) console.ExtendBox("You did not specify your MYNETNODE address!");
    if (hub_unnamed) console.ExtendBox("You did not specify your MYNETHUB address!");
  }
}

// Opens the uplink report with its first line when a hub address is given;
// returns its name, or an empty one.
std::string OpenUplinkReport(const ControlSettings& settings, TextOutputFile& uplink_report, OpenFiles& open_files,
                             Console& console) {
  if (!settings.hub_given || settings.my_hub.empty()) return {};
  std::string name = settings.my_hub + ".QVL";
  // A mailer may be sending the old file at this moment: it must get the
  // old one or the new one whole, never a file cut short.
  uplink_report.Open(open_files, name, OutputMode::kReplace);
  uplink_report.PrintLine(UplinkReportFirstLine(settings.my_hub));
  console.ExtendBox(UplinkReportMessage(name, settings.uplink_address, settings.include_sender));
  return name;
}

// One area at a time: read, turn into its row and hub line, write.
void WriteAreas(const ControlSettings& settings, TextInputFile& work, TextOutputFile& master_report,
                TextOutputFile& uplink_report) {
  std::string node_text;
  while (!work.AtEnd()) {
    const std::string_view record = work.ReadRecordView();
    const long long node_count = DistinctNodeText(record, node_text);
    const std::string_view area_name = WordCursor(record).Next();
    if (area_name.empty() || node_count == 0) continue;
    if (uplink_report.is_open()) {
      uplink_report.PrintLine(HubLine(settings.my_hub, area_name, settings.zone_prefix, node_text));
    }
    if (!master_report.is_open()) continue;
    WrapRow(RowText(area_name, node_count, settings.zone_prefix, node_text),
            [&master_report](std::string_view line) { master_report.PrintLine(line); });
  }
}

// The ADDINFO file's items, one line each, at the end of the report; a file
// that cannot be read costs only the added text, and the box says why.
void AddInformation(const std::string& add_info, TextOutputFile& master_report, OpenFiles& open_files,
                    Console& console) {
  const DosFiles& files = open_files.files();
  // The report is compared by the name it will have: until it is complete
  // it is written under a temporary name, and the file of its final name is
  // an earlier one or none at all.
  const HostName as_report = files.ResolveForCreate(add_info);
  const HostName source = files.ResolveExisting(add_info);
  if (as_report.ok && files.file_system().SameFile(as_report.path, master_report.host_path())) {
    // Whatever spelling of its name the ADDINFO line uses, the report is
    // not copied into itself.
    console.ExtendBox(add_info + " is the master report itself - no added information");
    return;
  }
  if (add_info.empty() || !source.ok) {
    console.ExtendBox("Could not find " + add_info + " - no added information");
    return;
  }
  // A directory, a FIFO, a device or a file that cannot be opened costs
  // only the added text, as a missing file does; the reason is shown.
  TextInputFile added;
  if (const std::optional<DosError> refused = added.TryOpen(open_files, add_info)) {
    console.ExtendBox(UnreadableAddInfoMessage(files.file_system(), add_info, source, *refused));
    return;
  }
  console.ExtendBox("Adding information contained in " + add_info);
  while (!added.AtEnd()) master_report.PrintLine(added.ReadField());
}

void WriteReportTrailer(const ControlFile& control, TextOutputFile& master_report, OpenFiles& open_files, Clock& clock,
                        Console& console) {
  const ControlSettings& settings = control.settings;
  master_report.PrintLine(TrailerBlankLine());
  master_report.PrintLine(ParticipatingNodesHeading());
  master_report.PrintLine(TrailerBlankLine());
  master_report.PrintLines(ParticipatingNodeLines(control.report_files));
  master_report.PrintLine(TrailerBlankLine());

  // A report file removed since the control file was read has no time to
  // show; its line is left out. Only the times are shown: the attributes
  // are not looked up.
  const DosFiles& files = open_files.files();
  std::vector<FoundFile> found;
  found.reserve(control.report_files.size());
  for (const std::string& name : control.report_files) found.push_back(files.Search(name));
  // Report files that came in the same second cost one conversion.
  std::optional<std::pair<std::int64_t, DosDateTime>> last_local;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!found[i].found()) continue;
    const std::int64_t modified = found[i].info.modified;
    if (!last_local || last_local->first != modified) {
      last_local.emplace(modified, clock.LocalTimeOf(modified));
    }
    master_report.PrintLine(AsOfLine(control.report_files[i], last_local->second));
  }

  master_report.PrintLine(TrailerBlankLine());
  master_report.PrintLine(UpdateLine(clock.Now(), settings.my_node));
  master_report.PrintLine(TrailerBlankLine());
  if (settings.add_info_given) AddInformation(settings.add_info_file, master_report, open_files, console);
}

}  // namespace

ReportNames WriteReports(const ControlFile& control, OpenFiles& open_files, Clock& clock, Console& console) {
  const ControlSettings& settings = control.settings;
  ShowOutputBox(settings, console);
  // The reports' names, the ADDINFO file and the trailer's dates are looked
  // up in one batch: the hub is listed at most once for them all, and what
  // the phase itself writes keeps the listing in step.
  const NameIndex::Batch batch = open_files.files().StartBatch();

  ReportNames names;
  TextOutputFile master_report;
  if (!settings.report_file_name.empty()) {
    // Yesterday's report stays whole until today's, trailer and all, takes
    // its place.
    master_report.Open(open_files, settings.report_file_name, OutputMode::kReplace);
    master_report.PrintLines(MasterReportHeader());
  }
  TextInputFile work;
  work.Open(open_files, kWorkFileName);
  TextOutputFile uplink_report;
  names.uplink_report = OpenUplinkReport(settings, uplink_report, open_files, console);
  names.uplink_report_path = uplink_report.host_path();
  WriteAreas(settings, work, master_report, uplink_report);

  // The uplink report is complete and takes the place of the old one; the
  // master report stays open for its trailer.
  work.Close();
  uplink_report.Close();
  // No master report, no trailer: it has nothing to be appended to.
  if (master_report.is_open()) {
    WriteReportTrailer(control, master_report, open_files, clock, console);
    // The report is complete: it takes the place of the old one here, so
    // that it is whole on disk whatever the later phases do.
    master_report.Close();
    names.master_report = settings.report_file_name;
  }
  console.ShowElapsedSeconds(kOutputMessageRow);
  console.Locate(24, 1);
  return names;
}

}  // namespace quorvane
