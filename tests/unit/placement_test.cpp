/*
 * Tests two parts of startup placement through tables of cases, each labelled with SCOPED_TRACE so
 * that a failure names its case. half_layout computes the inner size and position of a window on
 * the right half of a work area from the outer and inner sizes, and startup_window_is_half reads
 * one settings key.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "shell/placement.h"
#include "support/temp_dir.h"

namespace duzarer::testing {
namespace {

TEST(HalfLayout, PutsTheWindowOnTheRightHalfOfTheWorkArea) {
    struct Case {
        const char* what;
        Rect work_area;
        std::optional<Size> outer;
        std::optional<Size> inner;
        Placement expected;
    };
    // In the first case, half of 2880 is 1440 at x 1440. The outer height exceeds the inner by 56,
    // which is taken off the work-area height 1750 to give 1694. For width 1281 the window is 640
    // wide at x 641, so it still ends at the right edge.
    const Case cases[] = {
        {"title bar of 56 pixels", {0, 50, 2880, 1750}, Size{1000, 756}, Size{1000, 700}, {{1440, 1694}, 1440, 50}},
        {"sizes unknown: no allowance", {0, 50, 2880, 1750}, std::nullopt, Size{1000, 700}, {{1440, 1750}, 1440, 50}},
        {"width 1281 gives 640", {0, 0, 1281, 800}, Size{1000, 700}, Size{1000, 700}, {{640, 800}, 641, 0}},
        {"width 1282 gives 641", {0, 0, 1282, 800}, Size{1000, 700}, Size{1000, 700}, {{641, 800}, 641, 0}},
        {"height 400 gives 480", {0, 0, 1920, 400}, Size{1000, 700}, Size{1000, 700}, {{960, 480}, 960, 0}},
        {"a second monitor's offset", {1920, 30, 1600, 870}, Size{1000, 700}, Size{1000, 700}, {{800, 870}, 2720, 30}},
        {"outer smaller than inner counts as none",
         {0, 0, 2000, 1000},
         Size{900, 600},
         Size{1000, 700},
         {{1000, 1000}, 1000, 0}},
        {"decorations wider than the target leave 1",
         {0, 0, 1000, 600},
         Size{2000, 700},
         Size{1000, 700},
         {{1, 600}, 360, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Placement placed = half_layout(c.work_area, c.outer, c.inner);
        EXPECT_EQ(placed.inner.width, c.expected.inner.width);
        EXPECT_EQ(placed.inner.height, c.expected.inner.height);
        EXPECT_EQ(placed.x, c.expected.x);
        EXPECT_EQ(placed.y, c.expected.y);
    }
}

TEST(StartupWindowPreference, OnlyTheExactTextHalfKeepsTheHalfLayout) {
    TempDir dir;
    const auto settings = dir.path() / "settings.json";
    EXPECT_FALSE(startup_window_is_half(settings)) << "no settings file";
    struct Case {
        const char* content;
        bool half;
    };
    // Only an object whose value under the key is exactly the string half counts. Other case, a
    // leading space, a non-string value, an array, truncated JSON or an empty file all read as
    // false.
    const Case cases[] = {
        {R"({"vederuzo:startupWindow":"half"})", true},
        {R"({"vederuzo:theme":"dark","vederuzo:startupWindow":"half"})", true},
        {R"({"vederuzo:startupWindow":"Half"})", false},
        {R"({"vederuzo:startupWindow":"full"})", false},
        {R"({"vederuzo:startupWindow":""})", false},
        {R"({"vederuzo:startupWindow":" half"})", false},
        {R"({"vederuzo:startupWindow":true})", false},
        {R"(["vederuzo:startupWindow","half"])", false},
        {R"({"vederuzo:startupWindow":"half")", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        std::ofstream(settings, std::ios::trunc) << c.content;
        EXPECT_EQ(startup_window_is_half(settings), c.half);
    }
}

}  // namespace
}  // namespace duzarer::testing
