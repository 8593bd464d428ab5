// The entries of the junkyard log, JUNKYARD.QVL.
#include "control/junkyard.h"

#include "util/product.h"

namespace quorvane {
namespace {

// Composes the wording of the junkyard entries and writes nothing itself: callers get strings and
// pass them on, as ControlFileReader does with its missing-file and unrecognised-line entries. No
// text is carried over from one call to the next. The section header and the shape note each have
// a Fill form that overwrites the caller's vector, and a returning form that runs it on a new
// vector, so both give the same text.
std::string Padded(std::string text, std::size_t width) {
  // Text already at or past the width stays whole; nothing is cut.
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Byte CD is the double horizontal line in code page 437, so the rule is 55 bytes long.
const std::string kDoubleRule(55, '\xCD');

}  // namespace

// Lines are laid out 61 columns wide, e.g. 41 blanks + "By" + 18 blanks. The title line gets no
// padding, so its width follows from kProductTitle.
std::vector<std::string> JunkyardBanner() {
  const std::string blank_line(61, ' ');
  return {
      blank_line,
      std::string(25, ' ') + kProductTitle,
      std::string(41, ' ') + "By" + std::string(18, ' '),
      Padded(std::string(37, ' ') + kMakerName, 61),
      blank_line,
      Padded(std::string(26, ' ') + kRightsNotice, 61),
      blank_line,
      std::string(29, ' ') + "THE JUNKYARD (Non-Salvageable)" + std::string(2, ' '),
      blank_line,
  };
}

std::vector<std::string> MissingFileEntry(std::string_view control_line) {
  return {
      "Your got troubles guy. You indicated that the file " + std::string(control_line),
      "would be here and exist. I find no trace of it! Do me a favor and:",
      "     ",
      " 1) Double check your control file and correct a typo",
      "                     OR",
      " 2) Contact the person who's file your expecting and tell",
      "    them to send it to you. Without it I'm just tossing the line",
      "    from the control file onto the scrap heap!",
      "     ",
  };
}

std::vector<std::string> UnrecognisedLineEntry(std::string_view control_line, long long line_number) {
  return {
      "As I was cruising thru your control file, I came across this:",
      std::string(control_line),
      "on line #" + std::to_string(line_number),
      "and had no idea what the heck you wanted me to do so it was",
      "tossed here on the scrap heap!",
      "     ",
  };
}

std::string StopLine() { return "You must have at least one .QVL in the control file. Processing terminated."; }

std::vector<std::string> SectionHeader(std::string_view sender_node) {
  std::vector<std::string> lines;
  FillSectionHeader(sender_node, lines);
  return lines;
}

void FillSectionHeader(std::string_view sender_node, std::vector<std::string>& lines) {
  // The resize keeps strings already there with their old text, so all four must be assigned
  // below. sender_node must not point into lines, which is overwritten before it is read.
  lines.resize(4);
  lines[0].assign(" ");
  lines[1].assign(kDoubleRule);
  lines[2].assign("Lines towed to the junkyard from ").append(sender_node).append("'s file");
  lines[3].assign(kDoubleRule);
}

std::vector<std::string> OriginNote(std::string_view first_line) {
  return {" *** Naturally, the Origin Line ***", std::string(first_line)};
}

std::string TowedLine(std::string_view report_line, TowReason reason) {
  switch (reason) {
    case TowReason::kPointBoss:
      return std::string(report_line) + "[* Point/Boss node information is irrelevant *]";
    case TowReason::kComment:
      return std::string(report_line) + "[* Comment information isn't necessary *]";
    case TowReason::kBlankLine:
      // The report line itself is dropped here; the other reasons keep it and append their note.
      return "*** A BLANK LINE OF ALL THINGS!!! JEEZ! ***";
    case TowReason::kNoNodeAddress:
      return std::string(report_line) + "  [* THIS AREA ISN'T BEING DISTRIBUTED ANYWHERE FROM HERE! *]";
  }
  // Reached only with a value outside the enumerators; the line then comes back without a note.
  return std::string(report_line);
}

std::vector<std::string> ShapeNote(AreaShape shape, std::string_view sender_node) {
  std::vector<std::string> lines;
  FillShapeNote(shape, sender_node, lines);
  return lines;
}

void FillShapeNote(AreaShape shape, std::string_view sender_node, std::vector<std::string>& lines) {
  // These defaults are the kNumberOnly wording; kNumberAndPath keeps the format and replaces only
  // the contents.
  std::string_view format = "ECHO.CTL";
  std::string_view contents = "[* and contained just an area number *]";
  switch (shape) {
    case AreaShape::kPathFirst:
      format = "standard AREAS.BBS";
      contents = "[* and contained just a path *]";
      break;
    case AreaShape::kFourDog:
      format = "FOUR DOG";
      contents = "[* and contained just an area name *]";
      break;
    case AreaShape::kNumberAndPath:
      contents = "[* and contained both an area number and a path name  *]";
      break;
    case AreaShape::kNumberOnly:
      break;
  }
  lines.resize(2);
  lines[0].assign("[* Assuming an ").append(format).append(" format file was sent from ").append(sender_node).append(" *]");
  lines[1].assign(contents);
}

std::string UnreadableFileLine(std::string_view error_name) {
  return "[* This file could not be read: " + std::string(error_name) + " *]";
}

}  // namespace quorvane
