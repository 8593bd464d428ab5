// The master report's header and the text of its area rows: distinct nodes,
// the same-net abbreviation, the node text, the row text and its wrapping.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The eleven header lines in code page 437: the banner (lines 1 to 7) and
// the framed column header (lines 8 to 11, 77 characters each).
std::vector<std::string> MasterReportHeader();

// Replaces what nodes holds by the record's nodes (words 2 on), leaving out
// every word equal to the word just before it. The record holds its nodes in
// byte order, so every repeated address is counted once.
void CollectDistinctNodes(std::string_view record, std::vector<std::string>& nodes);

// Replaces the nodes by their written forms: a node in the same net as the
// node before it loses its net part ("250/104" after "250/100" is written
// "104"); the first node of the list, a node of another net and a node after
// one without "/" are written whole.
void AbbreviateNodes(std::vector<std::string>& nodes);

// The nodes joined by single blanks, with one blank after the last
// ("250/100 104 260/5 "); empty when there is none.
std::string NodeText(const std::vector<std::string>& nodes);

// The three above in one pass over the record, without a string per node:
// node_text gets the text NodeText gives for the abbreviated distinct nodes;
// returns how many distinct nodes there are.
long long DistinctNodeText(std::string_view record, std::string& node_text);

// The row of an area before wrapping: a blank, the area name padded to leave
// the last digit of the count in column 32, two blanks, then zone_prefix and
// node_text from column 35. An area name too long for its column is not
// padded at all, so it is still followed by a blank and the count.
std::string RowText(std::string_view area_name, long long node_count, std::string_view zone_prefix,
                    std::string_view node_text);

// Hands emit the report lines of a row, in order: while the text is longer
// than 80 characters it is broken after the first blank at or after column
// 73, and the rest goes on behind 34 blanks, so the continued node forms also
// start in column 35. A row whose only blank from column 73 on is its last
// character is written whole and followed by a line of 34 blanks; a rest
// without any blank from column 73 on is written whole. Linear in the length
// of the row; the view handed to emit is valid only during the call.
void WrapRow(std::string_view row_text, const std::function<void(std::string_view)>& emit);

// The lines WrapRow hands on, collected.
std::vector<std::string> WrapRow(std::string_view row_text);

}  // namespace quorvane
