// Long master-report rows and participating-node lists laid out by hand,
// piece by piece, the way the report's reader sees them, for tests that
// check thousands of lines.
#pragma once

#include <string>
#include <vector>

namespace quorvane::testing {

// The lines of an area row: the first line begins with the row's first 34
// columns (blank, area name, count, two blanks), every other one with 34
// blanks; each takes node forms, each form followed by its blank, and is
// closed by the first form whose blank stands in column 73 or later, for as
// long as what is left of the row is longer than 80 columns. The zone prefix
// belongs to the first form.
inline std::vector<std::string> RowLaidOutByHand(const std::string& first_columns,
                                                 const std::vector<std::string>& forms) {
  std::vector<std::size_t> columns_from(forms.size() + 1, 0);
  for (std::size_t k = forms.size(); k-- > 0;) columns_from[k] = columns_from[k + 1] + forms[k].size() + 1;
  std::vector<std::string> lines;
  std::string line = first_columns;
  std::size_t k = 0;
  while (line.size() + columns_from[k] > 80) {
    while (line.size() < 73) line += forms[k++] + " ";
    lines.push_back(line);
    line = std::string(34, ' ');
  }
  for (; k < forms.size(); ++k) line += forms[k] + " ";
  lines.push_back(line);
  return lines;
}

// The participating-node list of short entries: each line takes "node, "
// pieces until the blank of one stands in column 73 or later, for as long as
// what is left is longer than 80 columns; the last node has no ", " after it.
inline std::vector<std::string> NodeListLaidOutByHand(const std::vector<std::string>& nodes) {
  std::vector<std::string> pieces;
  for (std::size_t k = 0; k < nodes.size(); ++k) pieces.push_back(nodes[k] + (k + 1 < nodes.size() ? ", " : ""));
  std::vector<std::size_t> columns_from(pieces.size() + 1, 0);
  for (std::size_t k = pieces.size(); k-- > 0;) columns_from[k] = columns_from[k + 1] + pieces[k].size();
  std::vector<std::string> lines;
  std::size_t k = 0;
  while (columns_from[k] > 80) {
    std::string line;
    while (line.size() < 73) line += pieces[k++];
    lines.push_back(line);
  }
  std::string line;
  for (; k < pieces.size(); ++k) line += pieces[k];
  lines.push_back(line);
  return lines;
}

}  // namespace quorvane::testing
