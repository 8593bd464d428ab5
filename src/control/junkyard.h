// The entries of the junkyard log, JUNKYARD.QVL: each returns the whole lines
// it adds, in order, as code page 437 text without line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Why a report line was towed to the junkyard.
enum class TowReason { kPointBoss, kComment, kBlankLine, kNoNodeAddress };

// The form an area line was taken to have.
enum class AreaShape { kPathFirst, kNumberAndPath, kFourDog, kNumberOnly };

std::vector<std::string> JunkyardBanner();
std::vector<std::string> MissingFileEntry(std::string_view control_line);
std::vector<std::string> UnrecognisedLineEntry(std::string_view control_line, long long line_number);
std::string StopLine();
std::vector<std::string> SectionHeader(std::string_view sender_node);
// The same lines into lines, whose strings keep their room: a run writes a
// header and a note for every report file.
void FillSectionHeader(std::string_view sender_node, std::vector<std::string>& lines);
std::vector<std::string> OriginNote(std::string_view first_line);
std::string TowedLine(std::string_view report_line, TowReason reason);
std::vector<std::string> ShapeNote(AreaShape shape, std::string_view sender_node);
void FillShapeNote(AreaShape shape, std::string_view sender_node, std::vector<std::string>& lines);
// For a report file that could not be opened when its turn came.
std::string UnreadableFileLine(std::string_view error_name);

}  // namespace quorvane
