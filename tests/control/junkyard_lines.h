// The junkyard's fixed lines as hand-built expectations, written out from
// the layout rules: the banner and the missing-file entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorvane::testing {

// Spells out the expected texts from literals and counted blanks, without calling the code under
// test, so a wrong width there cannot slip in here too. A count must not be negative: the cast
// would make it huge.
inline std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Text lines are padded to 61 columns, as in 41 + 2 + 18 for "By"; the version line alone has no
// blanks after it and ends at 25 + 21 = 46.
inline std::vector<std::string> ExpectedJunkyardBanner() {
  return {
      Blanks(61),
      Blanks(25) + "Quorvane Version 1.1c",
      Blanks(41) + "By" + Blanks(18),
      Blanks(37) + "Meltharo, Ltd." + Blanks(10),
      Blanks(61),
      Blanks(26) + "(C) Copyright 1990 Meltharo, Ltd." + Blanks(2),
      Blanks(61),
      Blanks(29) + "THE JUNKYARD (Non-Salvageable)" + Blanks(2),
      Blanks(61),
  };
}

// The name ends its line without punctuation because the sentence runs on into the next one.
inline std::vector<std::string> ExpectedMissingFileEntry(const std::string& name) {
  return {
      "Your got troubles guy. You indicated that the file " + name,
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

}  // namespace quorvane::testing
