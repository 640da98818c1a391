#pragma once
// The mathematics of calibration and capture, apart from the engine calls: the pinhole test, intrinsics from
// a projection and back, the reversed-depth perspective builder, a capture's axes and world-to-camera
// rotation, and the panorama's argument rules. Matrices are the renderer's: row-major, row vectors, reversed
// depth.

#include "core/Math/Matrix.h"
#include "core/Math/Quat.h"
#include "core/Math/Vector.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace TarvixCalibration
{
// Pinhole intrinsics in pixels: origin at the top-left corner, u right, v down.
struct FIntrinsics
{
    double Fx = 0;
    double Fy = 0;
    double Cx = 0;
    double Cy = 0;
};

// All entries finite, positive focal terms, the off-diagonal entries a pinhole has zero exactly zero,
// M[2][3] exactly 1 and a positive near-plane term; the principal point and depth mapping are free.
bool IsPinholeProjection(const FMatrix& M);

// fx = M00 * W / 2, fy = M11 * H / 2, cx = (M20 + 1) * W / 2, cy = (1 - M21) * H / 2.
FIntrinsics IntrinsicsFromProjection(const FMatrix& M, double Width, double Height);

// Rows (mx / tan ax, 0, 0, 0), (0, my / tan ay, 0, 0), (0, 0, a, 1), (0, 0, b, 0); equal depths give a = 0
// and b = zmin.
FMatrix ReversedZPerspective(double HalfAngleX, double HalfAngleY, double MultiplierX, double MultiplierY,
                             double MinZ, double MaxZ);

// The projection the renderer uses for a capture without a custom matrix: the half angle
// atan(tan(fov * pi / 360)) and the aspect Width / Height in single precision, depths 1.
FMatrix DefaultCaptureProjection(float FovDegrees, int32_t Width, int32_t Height);

// The projection that reproduces the intrinsics at Width x Height with near plane Near (the inverse of
// IntrinsicsFromProjection).
FMatrix ConfiguredProjection(const FIntrinsics& Intrinsics, double Width, double Height, double Near);

// The near plane a configured projection uses: the capture's value widened, at least 0.001.
double ConfiguredNearPlane(float NearClippingPlane);

// The horizontal field of view, in degrees and single precision, of focal length Fx at Width.
float ConfiguredFieldOfView(double Width, double Fx);

// The capture's forward, right and up axes: Q applied to X, Y and Z.
struct FCaptureAxes
{
    FVector Forward;
    FVector Right;
    FVector Up;
};
// Q applied to V: v + 2w(q x v) + q x (2(q x v)).
FVector RotateByQuaternion(const FQuat& Q, const FVector& V);
FCaptureAxes AxesOf(const FQuat& Q);

// The world-to-camera rotation in the mirrored frame (x, -y, z): rows right, down and forward.
std::array<std::array<double, 3>, 3> WorldToCameraRows(const FCaptureAxes& Axes);

// Panorama arguments: an even width from 128 to 16384, a file name ending in ".png" in any case.
bool IsValidPanoramaWidth(int32_t Width);
bool HasPngExtension(std::string_view Filename);
// The near plane of the panorama's cube capture: max(0.00001, c / sqrt(3)) in single precision.
float PanoramaNearPlane(float CustomNearClippingPlane);
} // namespace TarvixCalibration
