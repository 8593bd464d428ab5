// The product's own texts, shared by the screen, the junkyard and the reports.
#pragma once

#include "util/version.h"

namespace quorvane {

// The product's version, as the screens and reports show it.
inline constexpr const char* kProductVersion = QUORVANE_PRODUCT_VERSION_TEXT;
// The release of this build (the product's version and the release number),
// as --version and the log's first line show it.
inline constexpr const char* kRelease = QUORVANE_RELEASE_TEXT;
inline constexpr const char* kProductTitle = "Quorvane Version " QUORVANE_PRODUCT_VERSION_TEXT;
inline constexpr const char* kMakerName = "Meltharo, Ltd.";
inline constexpr const char* kRightsNotice = "(C) Copyright 1990 Meltharo, Ltd.";
// The title line's text before the maker's network address.
inline constexpr const char* kTitleLineText =
    "Quorvane (Version " QUORVANE_PRODUCT_VERSION_TEXT ") By Meltharo, Ltd - ";
inline constexpr const char* kMakerAddress = "1:250/99";
inline constexpr const char* kMakerAddressSpaced = "1:250 / 99";

}  // namespace quorvane
