// The line-of-sight decision: visible unless the first blocking hit lies farther than the tolerance from the
// target, all in single precision.

#include "Mesh2PointsLineOfSight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct FDecisionCase
{
    const char* What;
    float LengthCm;
    float ToleranceCm;
    bool bBlocked;
    float HitDistanceCm;
    bool bVisible;
};

const FDecisionCase Cases[] = {
    {"nothing in the way", 300.0f, 1.5f, false, 0.0f, true},
    {"nothing in the way, negative tolerance", 300.0f, -1.0f, false, 0.0f, true},
    {"hit on the target's surface, a little short", 300.0f, 1.5f, true, 298.75f, true},
    {"hit a little beyond the target (it lies just inside)", 300.0f, 1.5f, true, 301.0f, true},
    {"hit exactly at the tolerance counts as visible", 300.0f, 1.5f, true, 298.5f, true},
    {"hit just before the tolerance", 300.0f, 1.5f, true, std::nextafter(298.5f, 0.0f), false},
    {"target 10 cm behind a wall, default tolerance", 310.0f, 1.5f, true, 300.0f, false},
    {"target 10 cm behind a wall, tolerance 10", 310.0f, 10.0f, true, 300.0f, true},
    {"zero tolerance, hit exactly at the length", 300.0f, 0.0f, true, 300.0f, true},
    {"zero tolerance, hit one float step short", 300.0f, 0.0f, true, std::nextafter(300.0f, 0.0f), false},
    {"zero tolerance, hit one float step beyond", 300.0f, 0.0f, true, std::nextafter(300.0f, 1e9f), false},
    {"negative tolerance, hit exactly at the length", 300.0f, -0.5f, true, 300.0f, false},
    {"negative tolerance, hit far in front", 300.0f, -0.5f, true, 10.0f, false},
    // Far from the origin one float step is 2 cm: the difference is taken in single precision.
    {"large lengths differ by whole float steps", 16777216.0f, 1.5f, true, 16777218.0f, false},
    {"large lengths one step apart within tolerance 2", 16777216.0f, 2.0f, true, 16777218.0f, true},
};
} // namespace

TEST(Mesh2PointsLineOfSight, DecisionTable)
{
    for (const FDecisionCase& Case : Cases)
    {
        EXPECT_EQ(Mesh2PointsLineOfSight::IsVisible(Case.LengthCm, Case.ToleranceCm, Case.bBlocked,
                                                    Case.HitDistanceCm),
                  Case.bVisible)
            << Case.What;
    }
}
