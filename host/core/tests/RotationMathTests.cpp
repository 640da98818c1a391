#include "core/Math/RotationMath.h"

#include "core/Math/Quat.h"

#include <gtest/gtest.h>

namespace
{
void ExpectSameRotation(const FRotator& Expected, const FRotator& Actual)
{
    // Compared by what they do to the axes, so that equivalent angle triples agree.
    for (const FVector& Axis : {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)})
    {
        EXPECT_TRUE(Expected.RotateVector(Axis).Equals(Actual.RotateVector(Axis), 1e-9))
            << "expected " << Expected.ToString() << ", got " << Actual.ToString();
    }
}
} // namespace

TEST(RotationMathTest, AxesOfARotatorGiveItBack)
{
    for (const FRotator& Rotation : {FRotator(0, 0, 0), FRotator(30, 0, 0), FRotator(0, 0, 45),
                                     FRotator(10, 20, 30), FRotator(-80, 170, -120), FRotator(0, -90, 90)})
    {
        SCOPED_TRACE(Rotation.ToString());
        const FVector X = Rotation.RotateVector(FVector(1, 0, 0));
        const FVector Y = Rotation.RotateVector(FVector(0, 1, 0));
        const FVector Z = Rotation.RotateVector(FVector(0, 0, 1));
        ExpectSameRotation(Rotation, RotationMath::MakeRotationFromAxes(X * 3, Y * 0.5, Z * 2));
        const FRotator FromX = RotationMath::MakeRotFromX(X);
        EXPECT_TRUE(FromX.RotateVector(FVector(1, 0, 0)).Equals(X, 1e-9));
        EXPECT_DOUBLE_EQ(FromX.Roll, 0.0);
        EXPECT_TRUE(RotationMath::MakeRotFromZ(Z).RotateVector(FVector(0, 0, 1)).Equals(Z, 1e-9));
    }
}

TEST(RotationMathTest, LookAtAxisAngleAndComposition)
{
    const FRotator Up = RotationMath::FindLookAtRotation(FVector(1, 1, 1), FVector(1, 1, 5));
    EXPECT_NEAR(Up.Pitch, 90.0, 1e-9);
    const FRotator Left = RotationMath::FindLookAtRotation(FVector(0, 0, 0), FVector(0, -2, 0));
    EXPECT_NEAR(Left.Yaw, -90.0, 1e-9);
    EXPECT_EQ(RotationMath::FindLookAtRotation(FVector(3, 3, 3), FVector(3, 3, 3)), FRotator::ZeroRotator);

    // A yaw is a turn about Z; a zero axis turns nothing.
    ExpectSameRotation(FRotator(0, 40, 0), RotationMath::RotatorFromAxisAndAngle(FVector(0, 0, 7), 40));
    EXPECT_EQ(RotationMath::RotatorFromAxisAndAngle(FVector(0, 0, 0), 40), FRotator::ZeroRotator);

    // First A, then B: the X axis is pitched up, then the result is yawed.
    const FRotator A(30, 0, 0), B(0, 90, 0);
    const FVector Expected = B.RotateVector(A.RotateVector(FVector(1, 0, 0)));
    EXPECT_TRUE(RotationMath::ComposeRotators(A, B).RotateVector(FVector(1, 0, 0)).Equals(Expected, 1e-9));
}
