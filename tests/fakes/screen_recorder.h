// A screen observer that keeps every distinct state the whole screen went
// through, characters and colours, so that two ways of doing the same work
// can be compared screen by screen.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "screen/text_screen.h"

namespace quorvane::testing {

class ScreenRecorder : public ScreenObserver {
 public:
  void ScreenChanged(const TextScreen& screen) override {
    // A character and its attribute per cell, the page copied whole: a run
    // makes thousands of changes.
    static_assert(sizeof(Cell) == 2, "a cell is its character and its attribute");
    const auto& cells = screen.Cells();
    std::string state(sizeof cells, '\0');
    std::memcpy(state.data(), cells.data(), sizeof cells);
    // A change that changed nothing visible is no new state.
    if (states.empty() || states.back() != state) states.push_back(std::move(state));
  }
  void ScreenSettled(const TextScreen&) override {}

  std::vector<std::string> states;
};

}  // namespace quorvane::testing
