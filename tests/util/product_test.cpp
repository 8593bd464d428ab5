// The product's texts and the release: the screens and reports keep the
// product's version byte for byte, the release puts a number on top of it.
#include "util/product.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace quorvane {
namespace {

TEST(ProductTest, ScreensKeepTheProductVersionAndTheReleaseAddsItsNumber) {
  EXPECT_STREQ(kProductVersion, "1.1c");
  EXPECT_STREQ(kProductTitle, "Quorvane Version 1.1c");
  EXPECT_STREQ(kTitleLineText, "Quorvane (Version 1.1c) By Meltharo, Ltd - ");
  // 1.1c.1, 1.1c.2, ...: dpkg sorts each after the one before and after 1.1c.
  EXPECT_TRUE(std::regex_match(std::string(kRelease), std::regex("1\\.1c\\.[1-9][0-9]*"))) << kRelease;
}

}  // namespace
}  // namespace quorvane
