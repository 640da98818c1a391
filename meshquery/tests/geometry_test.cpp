#include "geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, Placeholder)
{
    EXPECT_EQ(meshquery::pointBoxDistance2({2, 3, 1}, {0, 0, 0}, {1, 1, 1}), 5.0);
}
