#include "core/Math/Box.h"
#include "core/Math/Color.h"
#include "core/Math/Float16.h"
#include "core/Math/Matrix.h"
#include "core/Math/Quat.h"
#include "core/Math/Rotator.h"
#include "core/Math/Transform.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
::testing::AssertionResult VectorsNear(const FVector& Actual, const FVector& Expected,
                                       double Tolerance = 1e-9)
{
    if (Actual.Equals(Expected, Tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << Actual.ToString() << ", expected " << Expected.ToString();
}

// The rotation a rotator stands for, built from elementary right-handed axis rotations written out by hand
// (column vectors): yaw about +Z, pitch about -Y, roll about -X, roll applied first.
FVector HandRotate(const FRotator& R, const FVector& V)
{
    const double P = FMath::DegreesToRadians(R.Pitch), Y = FMath::DegreesToRadians(R.Yaw),
                 Ro = FMath::DegreesToRadians(R.Roll);
    // Roll: about X by -Ro.
    FVector A(V.X, V.Y * std::cos(-Ro) - V.Z * std::sin(-Ro), V.Y * std::sin(-Ro) + V.Z * std::cos(-Ro));
    // Pitch: about Y by -P.
    FVector B(A.X * std::cos(-P) + A.Z * std::sin(-P), A.Y, -A.X * std::sin(-P) + A.Z * std::cos(-P));
    // Yaw: about Z by Y.
    return {B.X * std::cos(Y) - B.Y * std::sin(Y), B.X * std::sin(Y) + B.Y * std::cos(Y), B.Z};
}

FQuat RandomQuat(std::mt19937& Rng)
{
    std::normal_distribution<double> N(0.0, 1.0);
    return FQuat(N(Rng), N(Rng), N(Rng), N(Rng)).GetNormalized();
}

const FVector SamplePoints[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {12.5, -3, 7}, {-40, 25, -60}};
} // namespace

TEST(MathVectorTest, FrameOperatorsAndText)
{
    // The cross product formula is the usual one; in the left-handed frame it gives Forward ^ Right == Up.
    EXPECT_EQ(FVector::ForwardVector ^ FVector::RightVector, FVector::UpVector);
    EXPECT_EQ(FVector::CrossProduct(FVector(1, 2, 3), FVector(4, 5, 6)), FVector(-3, 6, -3));
    EXPECT_DOUBLE_EQ(FVector(1, 2, 3) | FVector(4, -5, 6), 12.0);
    EXPECT_EQ(FVector(1, 2, 3) * FVector(2, 3, 4) - FVector(1) / 2.0, FVector(1.5, 5.5, 11.5));
    EXPECT_EQ(2.0 * -FVector(1, 2, 3), FVector(-2, -4, -6));
    EXPECT_DOUBLE_EQ(FVector(3, 4, 12).Size(), 13.0);
    EXPECT_DOUBLE_EQ(FVector(3, 4, 12).Size2D(), 5.0);
    EXPECT_DOUBLE_EQ(FVector::Dist(FVector(1, 1, 1), FVector(4, 5, 1)), 5.0);

    EXPECT_TRUE(VectorsNear(FVector(0, 3, 4).GetSafeNormal(), FVector(0, 0.6, 0.8)));
    EXPECT_EQ(FVector(1e-5, 0, 0).GetSafeNormal(), FVector::ZeroVector); // size squared 1e-10 is below 1e-8
    EXPECT_TRUE(FVector(1e-5, 0, 0).IsNearlyZero());
    EXPECT_FALSE(FVector(1e-5, 0, 0).IsZero());
    EXPECT_TRUE(FVector(0, std::numeric_limits<double>::quiet_NaN(), 0).ContainsNaN());
    EXPECT_TRUE(FVector(0, 0, std::numeric_limits<double>::infinity()).ContainsNaN());

    EXPECT_EQ(FVector(1, 2, 3).ToString(), "X=1.000 Y=2.000 Z=3.000");
    EXPECT_EQ(FRotator(10, 20, 30).ToString(), "P=10.000000 Y=20.000000 R=30.000000");
    EXPECT_DOUBLE_EQ(FVector2D(1, 0) ^ FVector2D(0, 1), 1.0);
    EXPECT_EQ(FVector3f(FVector(1.5, 2, 3)), FVector3f(1.5f, 2.f, 3.f));
}

TEST(MathRotatorTest, QuaternionMatchesHandDerivedRotations)
{
    struct FCase
    {
        FRotator Rotation;
        FVector In;
        FVector Expected;
    };
    const FCase Cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},   {{0, 90, 0}, {0, 1, 0}, {-1, 0, 0}},
        {{90, 0, 0}, {1, 0, 0}, {0, 0, 1}},   {{90, 0, 0}, {0, 0, 1}, {-1, 0, 0}},
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}},   {{0, 0, 90}, {0, 1, 0}, {0, 0, -1}},
        {{0, -90, 0}, {1, 0, 0}, {0, -1, 0}}, {{-90, 0, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Rotation.ToString() + " on " + C.In.ToString());
        EXPECT_TRUE(VectorsNear(C.Rotation.Quaternion().RotateVector(C.In), C.Expected, 1e-12));
        EXPECT_TRUE(VectorsNear(C.Rotation.RotateVector(C.In), C.Expected, 1e-12));
        EXPECT_TRUE(VectorsNear(C.Rotation.UnrotateVector(C.Expected), C.In, 1e-12));
    }

    // Yaw 90 is a quarter turn about +Z: (0, 0, sin 45, cos 45).
    EXPECT_TRUE(FRotator(0, 90, 0).Quaternion().Equals(FQuat(FVector::UpVector, UE_HALF_PI), 1e-15));
    EXPECT_NEAR(FRotator(0, 90, 0).Quaternion().Z, std::sqrt(0.5), 1e-15);

    // General angles, including ones beyond a full turn, against the elementary rotations.
    const FRotator General[] = {{30, 45, 60}, {-20, 135, -75}, {70, -160, 170}, {400, -370, 725}};
    for (const FRotator& R : General)
    {
        SCOPED_TRACE(R.ToString());
        for (const FVector& V : SamplePoints)
            EXPECT_TRUE(VectorsNear(R.RotateVector(V), HandRotate(R, V), 1e-9));
        EXPECT_TRUE(VectorsNear(R.Vector(), HandRotate(R, FVector::ForwardVector), 1e-12));
        EXPECT_TRUE(VectorsNear(R.Quaternion().GetAxisZ(), HandRotate(R, FVector::UpVector), 1e-12));
        EXPECT_TRUE(R.Quaternion().IsNormalized());
    }
}

TEST(MathRotatorTest, RoundTripThroughQuaternion)
{
    // Angles already in range come back as they went in, down to a hair's breadth from the poles.
    const FRotator InRange[] = {
        {0, 0, 0},          {10, 20, 30},     {-45, 170, -100},       {0, 180, 0},         {89.9, 30, 20},
        {-89.99, -150, 60}, {89.9999, 10, 5}, {-89.999999, 75, -120}, {60, -179.5, 179.5}, {-30, 0, 180}};
    for (const FRotator& R : InRange)
    {
        SCOPED_TRACE(R.ToString());
        const FRotator Back = R.Quaternion().Rotator();
        EXPECT_TRUE(Back.Equals(R, 1e-6)) << Back.ToString();
    }

    // Straight up or down only yaw - roll (up) or yaw + roll (down) is defined: roll comes back 0 and the
    // rotation is the same.
    struct FGimbal
    {
        FRotator In;
        FRotator Expected;
    };
    const FGimbal Poles[] = {
        {{90, 30, 20}, {90, 10, 0}}, {{-90, -40, 10}, {-90, -30, 0}}, {{90, 0, 0}, {90, 0, 0}}};
    for (const FGimbal& G : Poles)
    {
        SCOPED_TRACE(G.In.ToString());
        const FRotator Back = G.In.Quaternion().Rotator();
        EXPECT_TRUE(Back.Equals(G.Expected, 1e-9)) << Back.ToString();
        EXPECT_TRUE(Back.Quaternion().Equals(G.In.Quaternion(), 1e-12));
    }

    // Any rotation survives quaternion -> rotator -> quaternion, including ones snapped next to the poles.
    std::mt19937 Rng(7);
    for (int I = 0; I < 2000; ++I)
    {
        FQuat Q = RandomQuat(Rng);
        if (I % 4 == 0)
        {
            FRotator Near = Q.Rotator();
            Near.Pitch = (I % 8 == 0 ? 90.0 : -90.0) - std::pow(10.0, -(I % 11));
            Q = Near.Quaternion();
        }
        const FRotator R = Q.Rotator();
        ASSERT_TRUE(R.Quaternion().Equals(Q, 1e-9)) << Q.ToString() << " -> " << R.ToString();
        ASSERT_TRUE(R.Pitch >= -90.0 && R.Pitch <= 90.0 && R.Yaw > -180.0 && R.Yaw <= 180.0 &&
                    R.Roll > -180.0 && R.Roll <= 180.0)
            << R.ToString();
    }
}

TEST(MathRotatorTest, NormalizeWrapsIntoHalfOpenRange)
{
    const std::pair<double, double> Cases[] = {{180, 180},  {-180, 180}, {540, 180}, {190, -170},
                                               {-190, 170}, {360, 0},    {-720, 0},  {179.5, 179.5}};
    for (const auto& [In, Out] : Cases)
        EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(In), Out) << In;
    EXPECT_EQ(FRotator(370, -190, 540).GetNormalized(), FRotator(10, 170, 180));
    EXPECT_TRUE(FRotator(0, 360, 0).Equals(FRotator::ZeroRotator));
}

TEST(MathQuatTest, CompositionAxesAndInverse)
{
    const FQuat Yaw90 = FRotator(0, 90, 0).Quaternion();
    const FQuat Pitch90 = FRotator(90, 0, 0).Quaternion();
    // A * B applies B first: pitching forward up then yawing keeps it up; yawing first then pitching turns
    // the right axis, which pitch leaves alone.
    EXPECT_TRUE(
        VectorsNear((Yaw90 * Pitch90).RotateVector(FVector::ForwardVector), FVector::UpVector, 1e-12));
    EXPECT_TRUE(
        VectorsNear((Pitch90 * Yaw90).RotateVector(FVector::ForwardVector), FVector::RightVector, 1e-12));
    // The rotator's own order: yaw * pitch * roll.
    const FRotator R(25, -60, 110);
    EXPECT_TRUE(
        R.Quaternion().Equals(FRotator(0, R.Yaw, 0).Quaternion() * FRotator(R.Pitch, 0, 0).Quaternion() *
                                  FRotator(0, 0, R.Roll).Quaternion(),
                              1e-12));

    // A capture yawed by +90: forward, right and up.
    EXPECT_TRUE(VectorsNear(Yaw90.GetAxisX(), {0, 1, 0}, 1e-12));
    EXPECT_TRUE(VectorsNear(Yaw90.GetAxisY(), {-1, 0, 0}, 1e-12));
    EXPECT_TRUE(VectorsNear(Yaw90.GetAxisZ(), {0, 0, 1}, 1e-12));

    std::mt19937 Rng(11);
    for (int I = 0; I < 200; ++I)
    {
        const FQuat A = RandomQuat(Rng), B = RandomQuat(Rng);
        const FVector V(3, -7, 11);
        ASSERT_TRUE(VectorsNear((A * B).RotateVector(V), A.RotateVector(B.RotateVector(V)), 1e-9));
        ASSERT_TRUE(VectorsNear(A.UnrotateVector(A.RotateVector(V)), V, 1e-9));
        ASSERT_TRUE((A * A.Inverse()).IsIdentity(1e-12));
        ASSERT_TRUE(A.Equals(A * -1.0)); // q and -q are the same rotation
        // Through the matrix and back, whichever of W, X, Y, Z is largest.
        ASSERT_TRUE(FQuat(A.ToMatrix()).Equals(A, 1e-12)) << A.ToString();
        ASSERT_TRUE(VectorsNear(FVector(A.ToMatrix().TransformVector(V)), A.RotateVector(V), 1e-9));
    }
    EXPECT_FALSE(Yaw90.Equals(Pitch90));

    // The axis is normalised; a zero axis gives the identity.
    EXPECT_TRUE(FQuat(FVector(0, 0, 5), UE_HALF_PI).Equals(Yaw90, 1e-15));
    EXPECT_EQ(FQuat(FVector::ZeroVector, 1.0), FQuat::Identity);
    FQuat Scaled(0, 0, 2, 0);
    EXPECT_FALSE(Scaled.IsNormalized());
    EXPECT_TRUE(Scaled.GetNormalized().Equals(FQuat(0, 0, 1, 0), 0));
}

TEST(MathMatrixTest, RowVectorConventionAndInverse)
{
    const FMatrix Translate(FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1), FVector(10, 20, 30));
    const FMatrix Scale(FVector(2, 0, 0), FVector(0, 3, 0), FVector(0, 0, 4), FVector(0, 0, 0));
    // p * M: translation sits in row 3 and moves positions, not vectors.
    EXPECT_EQ(FVector(Translate.TransformPosition(FVector(1, 1, 1))), FVector(11, 21, 31));
    EXPECT_EQ(FVector(Translate.TransformVector(FVector(1, 1, 1))), FVector(1, 1, 1));
    // A * B applies A first: scale then translate.
    EXPECT_EQ(FVector((Scale * Translate).TransformPosition(FVector(1, 1, 1))), FVector(12, 23, 34));
    EXPECT_EQ(FVector((Translate * Scale).TransformPosition(FVector(1, 1, 1))), FVector(22, 63, 124));
    EXPECT_EQ(Translate.GetTransposed().M[0][3], 10.0);

    // A general matrix with a projective column.
    const FMatrix General(FVector4(2, 1, 0, 0.5), FVector4(-1, 3, 2, 0), FVector4(0.5, 0, 1, -1),
                          FVector4(4, -2, 7, 2));
    const double Det = General.Determinant();
    EXPECT_NEAR(Det, (General.GetTransposed()).Determinant(), 1e-12);
    EXPECT_NEAR((General * General).Determinant(), Det * Det, 1e-9);
    EXPECT_TRUE((General * General.Inverse()).Equals(FMatrix::Identity, 1e-12));
    EXPECT_TRUE((General.Inverse() * General).Equals(FMatrix::Identity, 1e-12));
    const FVector4 H(3, -1, 2, 1);
    EXPECT_TRUE(General.Inverse().TransformFVector4(General.TransformFVector4(H)).Equals(H, 1e-12));

    // A singular matrix has no inverse: the identity comes back.
    const FMatrix Flat(FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 0), FVector(5, 5, 5));
    EXPECT_EQ(Flat.Determinant(), 0.0);
    EXPECT_EQ(Flat.Inverse(), FMatrix::Identity);
}

TEST(MathTransformTest, PositionOrderMatrixAndDecomposition)
{
    // Scale, then rotate, then translate.
    const FTransform T(FRotator(0, 90, 0), FVector(10, 0, 0), FVector(2, 1, 1));
    EXPECT_TRUE(VectorsNear(T.TransformPosition({1, 0, 0}), {10, 2, 0}, 1e-12));
    EXPECT_TRUE(VectorsNear(T.TransformPositionNoScale({1, 0, 0}), {10, 1, 0}, 1e-12));
    EXPECT_TRUE(VectorsNear(T.TransformVector({1, 0, 0}), {0, 2, 0}, 1e-12));
    EXPECT_TRUE(VectorsNear(T.TransformVectorNoScale({1, 0, 0}), {0, 1, 0}, 1e-12));
    EXPECT_TRUE(T.Rotator().Equals(FRotator(0, 90, 0), 1e-9));

    const FTransform Cases[] = {
        T, FTransform(FRotator(30, -50, 100), FVector(-5, 8, 120), FVector(1.5, 0.25, 3)),
        FTransform(FRotator(-10, 140, 20), FVector(1, 2, 3), FVector(-2, 1, 0.5)),   // mirrored
        FTransform(FRotator(80, 10, -60), FVector(0, -7, 0), FVector(-1, -3, -0.5)), // mirrored
    };
    for (const FTransform& C : Cases)
    {
        SCOPED_TRACE(C.ToString());
        const FMatrix M = C.ToMatrixWithScale();
        for (const FVector& P : SamplePoints)
            EXPECT_TRUE(VectorsNear(FVector(M.TransformPosition(P)), C.TransformPosition(P), 1e-9));
        EXPECT_NEAR(M.Determinant(), C.GetDeterminant(), 1e-9);
        // Back from the matrix: the same mapping (a mirror may move to X with the rotation absorbing the
        // rest).
        const FTransform Back(M);
        EXPECT_TRUE(Back.ToMatrixWithScale().Equals(M, 1e-9));
        EXPECT_EQ(Back.GetDeterminant() < 0, C.GetDeterminant() < 0);
        EXPECT_TRUE(
            C.ToMatrixNoScale().Equals(FTransform(C.Rotation, C.Translation).ToMatrixWithScale(), 1e-12));
    }
    EXPECT_TRUE(FTransform(Cases[1].ToMatrixWithScale()).Equals(Cases[1], 1e-9));
}

TEST(MathTransformTest, CompositionAppliesLeftOperandFirst)
{
    struct FCase
    {
        const char* Name;
        FTransform A; // applied first (the child's relative transform)
        FTransform B; // applied second (the parent's world transform)
    };
    const FCase Cases[] = {
        {"rotations and uniform scale", FTransform(FRotator(0, 90, 0), {100, 0, 0}, FVector(2)),
         FTransform(FRotator(90, 0, 0), {0, 0, 50}, FVector(3))},
        {"non-uniform child under uniform parent", FTransform(FRotator(15, 25, 35), {1, 2, 3}, {1, 2, 3}),
         FTransform(FRotator(-40, 70, 5), {-10, 4, 9}, FVector(0.5))},
        {"mirrored child", FTransform(FRotator(15, 25, 35), {1, 2, 3}, {-1, 2, 3}),
         FTransform(FRotator(-40, 70, 5), {-10, 4, 9}, FVector(2))},
        {"mirrored parent", FTransform(FRotator(15, 25, 35), {1, 2, 3}, {1, 2, 3}),
         FTransform(FRotator(-40, 70, 5), {-10, 4, 9}, FVector(-2))},
        {"mirror under a non-uniform mirror, axis-aligned",
         FTransform(FRotator(0, 90, 0), {5, 0, 0}, {1, 1, -1}),
         FTransform(FRotator(0, 0, 0), {0, 0, 0}, {-1, 2, 1})},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        const FTransform AB = C.A * C.B;
        FTransform Multiplied;
        FTransform::Multiply(&Multiplied, &C.A, &C.B);
        EXPECT_TRUE(Multiplied.Equals(AB, 0));
        for (const FVector& P : SamplePoints)
            EXPECT_TRUE(
                VectorsNear(AB.TransformPosition(P), C.B.TransformPosition(C.A.TransformPosition(P)), 1e-9));
        EXPECT_NEAR(AB.GetDeterminant(), C.A.GetDeterminant() * C.B.GetDeterminant(), 1e-9);
        // The child's relative transform comes back from the two world transforms.
        EXPECT_TRUE(AB.GetRelativeTransform(C.B).ToMatrixWithScale().Equals(C.A.ToMatrixWithScale(), 1e-9));
        EXPECT_TRUE(
            (AB.GetRelativeTransform(C.B) * C.B).ToMatrixWithScale().Equals(AB.ToMatrixWithScale(), 1e-9));
    }
    // Without mirrors the parts compose directly.
    const FTransform AB = Cases[0].A * Cases[0].B;
    EXPECT_TRUE(AB.Rotation.Equals(Cases[0].B.Rotation * Cases[0].A.Rotation, 1e-12));
    EXPECT_TRUE(VectorsNear(AB.Scale3D, FVector(6), 1e-12));
    EXPECT_TRUE(Cases[1].A.GetRelativeTransform(Cases[1].B).Equals(Cases[1].A * Cases[1].B.Inverse(), 1e-9));
}

TEST(MathTransformTest, InverseRoundTrips)
{
    const FTransform General(FRotator(33, -120, 48), FVector(7, -300, 42), FVector(2, -3, 0.5));
    for (const FVector& P : SamplePoints)
    {
        EXPECT_TRUE(VectorsNear(General.InverseTransformPosition(General.TransformPosition(P)), P, 1e-9));
        EXPECT_TRUE(VectorsNear(General.TransformPosition(General.InverseTransformPosition(P)), P, 1e-9));
        EXPECT_TRUE(VectorsNear(General.InverseTransformVector(General.TransformVector(P)), P, 1e-9));
    }

    // Inverse() is exact whenever the inverse is itself scale-rotate-translate.
    const FTransform Exact[] = {
        FTransform(FRotator(33, -120, 48), FVector(7, -300, 42), FVector(-2.5)),
        FTransform(FRotator(0, 90, 0), FVector(7, -300, 42), FVector(2, -3, 0.5)),
        FTransform(FRotator(90, 0, 180), FVector(1, 2, 3), FVector(-1, 4, 0.25)),
        FTransform(FRotator(12, 34, 56), FVector(1, 2, 3), FVector(1, 1, 1)),
    };
    for (const FTransform& T : Exact)
    {
        SCOPED_TRACE(T.ToString());
        const FTransform Inv = T.Inverse();
        for (const FVector& P : SamplePoints)
            EXPECT_TRUE(VectorsNear(Inv.TransformPosition(T.TransformPosition(P)), P, 1e-9));
        EXPECT_TRUE((T * Inv).Equals(FTransform::Identity, 1e-9));
        EXPECT_TRUE(Inv.Inverse().ToMatrixWithScale().Equals(T.ToMatrixWithScale(), 1e-9));
        EXPECT_NEAR(Inv.GetDeterminant() * T.GetDeterminant(), 1.0, 1e-9);
    }

    // Zero scale: the flattened axis maps to 0 rather than to infinity.
    const FTransform Flat(FQuat::Identity, FVector(1, 1, 1), FVector(1, 0, 1));
    EXPECT_TRUE(VectorsNear(Flat.InverseTransformPosition({2, 5, 2}), {1, 0, 1}));
    EXPECT_FALSE(Flat.Inverse().ContainsNaN());

    FTransform Broken = General;
    Broken.Translation.X = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(Broken.IsValid());
    EXPECT_TRUE(General.IsValid());
}

TEST(MathBoxTest, GrowthTestsAndTransform)
{
    FBox Box;
    EXPECT_FALSE(Box.IsValid);
    Box += FBox(); // adding an invalid box adds nothing
    EXPECT_FALSE(Box.IsValid);
    Box += FVector(1, 2, 3);
    EXPECT_TRUE(Box.IsValid);
    EXPECT_EQ(Box, FBox(FVector(1, 2, 3), FVector(1, 2, 3)));
    Box += FVector(-1, 4, 0);
    Box += FBox(FVector(0, 0, 0), FVector(0.5, 0.5, 5));
    EXPECT_EQ(Box, FBox(FVector(-1, 0, 0), FVector(1, 4, 5)));
    EXPECT_EQ(Box.GetCenter(), FVector(0, 2, 2.5));
    EXPECT_EQ(Box.GetExtent(), FVector(1, 2, 2.5));
    EXPECT_EQ(Box.GetSize(), FVector(2, 4, 5));
    FBox Empty;
    Empty += Box;
    EXPECT_EQ(Empty, Box);
    EXPECT_EQ(FBox(std::vector<FVector>{{3, 0, 0}, {0, -3, 1}}), FBox(FVector(0, -3, 0), FVector(3, 0, 1)));

    // Inside is strict; touching boxes intersect.
    EXPECT_TRUE(Box.IsInside(FVector(0, 1, 1)));
    EXPECT_FALSE(Box.IsInside(FVector(1, 1, 1)));
    EXPECT_TRUE(Box.IsInsideOrOn(FVector(1, 1, 1)));
    EXPECT_FALSE(FBox().IsInsideOrOn(FVector::ZeroVector));
    EXPECT_TRUE(Box.Intersect(FBox(FVector(1, 4, 5), FVector(2, 5, 6))));
    EXPECT_FALSE(Box.Intersect(FBox(FVector(1.01, 0, 0), FVector(2, 5, 6))));
    EXPECT_EQ(Box.Overlap(FBox(FVector(0, 3, -1), FVector(9, 9, 1))),
              FBox(FVector(0, 3, 0), FVector(1, 4, 1)));
    EXPECT_FALSE(Box.Overlap(FBox(FVector(5, 5, 5), FVector(6, 6, 6))).IsValid);

    // Transforming gives the bounds of the eight transformed corners, mirrors included.
    const FTransform T(FRotator(20, 45, -30), FVector(100, -50, 10), FVector(2, -1, 0.5));
    FBox Corners;
    for (int I = 0; I < 8; ++I)
        Corners += T.TransformPosition(FVector(I & 1 ? Box.Max.X : Box.Min.X, I & 2 ? Box.Max.Y : Box.Min.Y,
                                               I & 4 ? Box.Max.Z : Box.Min.Z));
    EXPECT_TRUE(Box.TransformBy(T).Equals(Corners, 1e-9))
        << Box.TransformBy(T).ToString() << Corners.ToString();
    EXPECT_FALSE(FBox().TransformBy(T).IsValid);
}

TEST(MathColorTest, ByteOrderAndSRGB)
{
    const FColor C(1, 2, 3, 4); // R, G, B, A
    static_assert(sizeof(FColor) == 4);
    uint8_t Bytes[4];
    std::memcpy(Bytes, &C, 4);
    EXPECT_EQ(Bytes[0], 3); // B
    EXPECT_EQ(Bytes[1], 2); // G
    EXPECT_EQ(Bytes[2], 1); // R
    EXPECT_EQ(Bytes[3], 4); // A
    EXPECT_EQ(C.ToPackedARGB(), 0x04010203u);
    EXPECT_EQ(FColor::Red.ToHex(), "FF0000FF");
    EXPECT_EQ(FColor::White, FColor(255, 255, 255));

    // Linear 0, 0.5, 1 (alpha 0.5 is never encoded).
    const FLinearColor Mid(0.0f, 0.5f, 1.0f, 0.5f);
    EXPECT_EQ(Mid.ToFColor(true), FColor(0, 188, 255, 128));
    EXPECT_EQ(Mid.ToFColorSRGB(), FColor(0, 188, 255, 128));
    EXPECT_EQ(Mid.ToFColor(false), FColor(0, 128, 255, 128));
    // Out of range and NaN clamp.
    EXPECT_EQ(FLinearColor(-1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f).ToFColor(true),
              FColor(0, 255, 0, 255));

    const FLinearColor Decoded = FLinearColor::FromSRGBColor(FColor(0, 128, 188, 255));
    EXPECT_EQ(Decoded.R, 0.0f);
    EXPECT_NEAR(Decoded.G, 0.2158605, 1e-6);
    EXPECT_NEAR(Decoded.B, 0.5028865, 1e-6);
    EXPECT_EQ(Decoded.A, 1.0f);
    EXPECT_TRUE(FLinearColor(FColor(0, 128, 188, 255)).Equals(Decoded, 0));
    EXPECT_TRUE(
        FColor(0, 128, 255, 51).ReinterpretAsLinear().Equals(FLinearColor(0, 128 / 255.0f, 1, 0.2f), 1e-7f));

    // Every byte survives decode then encode, in both spaces.
    for (int V = 0; V < 256; ++V)
    {
        const uint8_t B = static_cast<uint8_t>(V);
        const FColor Byte(B, B, B, B);
        ASSERT_EQ(FLinearColor::FromSRGBColor(Byte).ToFColor(true), Byte) << V;
        ASSERT_EQ(Byte.ReinterpretAsLinear().ToFColor(false), Byte) << V;
    }
}

TEST(Float16Test, ConvertsWithRoundingToNearestEven)
{
    const struct
    {
        float Value;
        uint16_t Bits;
        float Back;
    } Cases[] = {
        {0.0f, 0x0000, 0.0f},
        {-0.0f, 0x8000, -0.0f},
        {1.0f, 0x3C00, 1.0f},
        {-2.5f, 0xC100, -2.5f},
        {0.333333343f, 0x3555, 0.333251953f},
        {65504.0f, 0x7BFF, 65504.0f},                               // the largest half
        {65520.0f, 0x7C00, std::numeric_limits<float>::infinity()}, // rounds past it
        {1.0f + 1.0f / 2048.0f, 0x3C00, 1.0f},                      // a tie rounds to the even mantissa
        {1.0f + 3.0f / 2048.0f, 0x3C02, 1.0f + 2.0f / 1024.0f},
        {5.96046448e-8f, 0x0001, 5.96046448e-8f}, // the smallest subnormal
        {6.10351562e-5f, 0x0400, 6.10351562e-5f}, // the smallest normal
        {1e-9f, 0x0000, 0.0f},
    };
    for (const auto& Case : Cases)
    {
        const FFloat16 Half(Case.Value);
        EXPECT_EQ(Half.Encoded, Case.Bits) << Case.Value;
        EXPECT_EQ(Half.GetFloat(), Case.Back) << Case.Value;
    }
    EXPECT_TRUE(std::isnan(FFloat16(std::numeric_limits<float>::quiet_NaN()).GetFloat()));
    // Every half widens and narrows back to itself.
    for (uint32_t Bits = 0; Bits < 0x10000; ++Bits)
    {
        const FFloat16 Half = FFloat16::FromBits(static_cast<uint16_t>(Bits));
        if (!std::isnan(Half.GetFloat()))
        {
            ASSERT_EQ(FFloat16(Half.GetFloat()).Encoded, Bits);
        }
    }
}
