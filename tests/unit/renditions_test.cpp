// The choice of a picture's rendition for a resolution.
#include "ui/renditions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kerno {
namespace {

// Each DPI is turned into a scale of dpi / 96 (96 DPI is 100 %) and the rendition chosen is the
// one whose ratio to that scale is smallest, not the one whose difference is smallest: at 108 DPI
// (112.5 %) both 100 and 125 lie 12.5 points away, but 125 / 112.5 ≈ 1.11 beats 112.5 / 100 =
// 1.125.
TEST(Renditions, TheNearestScaleIsChosen) {
    struct Case {
        int dpi, percent;
    };
    const Case cases[] = {
        {96, 100},  {120, 125}, {144, 150}, {192, 200},  // exact
        {72, 100},                                       // below the table: the smallest
        {108, 125},                                      // 112.5 %: 125 / 112.5 < 112.5 / 100
        {132, 150},                                      // 137.5 %: 150 / 137.5 < 137.5 / 125
        {162, 150},                                      // 168.75 %: 168.75 / 150 < 200 / 168.75
        {168, 200},                                      // 175 %: 200 / 175 < 175 / 150
        {288, 200}, {480, 200},                          // above the table: the largest
    };
    for (const Case& c : cases) EXPECT_EQ(rendition_percent(c.dpi), c.percent) << c.dpi << " DPI";
}

TEST(Renditions, BetweenTheSmallestAndTheLargestNoneIsScaledByMoreThanAQuarter) {
    // Only 96 to 192 DPI is checked, because outside that range the smallest or largest rendition
    // is used whatever the distance (480 DPI gets 200 %, a factor of 2.5).
    for (int dpi = 96; dpi <= 192; ++dpi) {
        const double want = dpi / 96.0, have = rendition_percent(dpi) / 100.0;
        // The larger of the two ratios measures the scaling whether the picture is shrunk or
        // enlarged.
        EXPECT_LE(std::max(want / have, have / want), 1.25) << dpi << " DPI";
    }
}

}  // namespace
}  // namespace kerno
