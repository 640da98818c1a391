#include "core/Math/Quat.h"

namespace
{
// Below this horizontal length of the forward axis the rotation counts as pitched straight up or down, where
// the yaw/roll split is only rounding noise.
constexpr double GimbalHorizontalTolerance = 1.e-9;

double HalfAngleRadians(double Degrees)
{
    return FMath::DegreesToRadians(std::fmod(Degrees, 360.0)) * 0.5;
}
} // namespace

// q = yaw about +Z, after pitch about -Y, after roll about -X (the minus signs make pitch lift the forward
// axis and roll drop the right side in the left-handed frame): the product of the three half-angle
// quaternions.
FQuat::FQuat(const FRotator& R)
{
    const double SP = std::sin(HalfAngleRadians(R.Pitch)), CP = std::cos(HalfAngleRadians(R.Pitch));
    const double SY = std::sin(HalfAngleRadians(R.Yaw)), CY = std::cos(HalfAngleRadians(R.Yaw));
    const double SR = std::sin(HalfAngleRadians(R.Roll)), CR = std::cos(HalfAngleRadians(R.Roll));
    X = CR * SP * SY - SR * CP * CY;
    Y = -CR * SP * CY - SR * CP * SY;
    Z = CR * CP * SY - SR * SP * CY;
    W = CR * CP * CY + SR * SP * SY;
}

FQuat::FQuat(const FMatrix& Matrix)
{
    FVector Rows[3];
    int Degenerate = 0, DegenerateRow = -1;
    for (int I = 0; I < 3; ++I)
    {
        Rows[I] = FVector(Matrix.M[I][0], Matrix.M[I][1], Matrix.M[I][2]).GetSafeNormal();
        if (Rows[I].IsZero())
        {
            ++Degenerate;
            DegenerateRow = I;
        }
    }
    if (Degenerate > 1)
        return; // no orientation left to recover: the identity
    if (Degenerate == 1)
    {
        // The rows of a rotation satisfy Row[i] = Row[i+1] ^ Row[i+2].
        Rows[DegenerateRow] = (Rows[(DegenerateRow + 1) % 3] ^ Rows[(DegenerateRow + 2) % 3]).GetSafeNormal();
    }

    // Shepperd's method on the normalised rows, picking the largest of W, X, Y, Z to divide by.
    auto Mt = [&Rows](int Row, int Col) { return Rows[Row][Col]; };
    const double Trace = Mt(0, 0) + Mt(1, 1) + Mt(2, 2);
    if (Trace > 0.0)
    {
        const double S = 0.5 / std::sqrt(Trace + 1.0);
        W = 0.25 / S;
        X = (Mt(1, 2) - Mt(2, 1)) * S;
        Y = (Mt(2, 0) - Mt(0, 2)) * S;
        Z = (Mt(0, 1) - Mt(1, 0)) * S;
    }
    else if (Mt(0, 0) >= Mt(1, 1) && Mt(0, 0) >= Mt(2, 2))
    {
        const double S = 2.0 * std::sqrt(FMath::Max(0.0, 1.0 + Mt(0, 0) - Mt(1, 1) - Mt(2, 2)));
        X = 0.25 * S;
        W = (Mt(1, 2) - Mt(2, 1)) / S;
        Y = (Mt(1, 0) + Mt(0, 1)) / S;
        Z = (Mt(2, 0) + Mt(0, 2)) / S;
    }
    else if (Mt(1, 1) >= Mt(2, 2))
    {
        const double S = 2.0 * std::sqrt(FMath::Max(0.0, 1.0 + Mt(1, 1) - Mt(0, 0) - Mt(2, 2)));
        Y = 0.25 * S;
        W = (Mt(2, 0) - Mt(0, 2)) / S;
        X = (Mt(0, 1) + Mt(1, 0)) / S;
        Z = (Mt(2, 1) + Mt(1, 2)) / S;
    }
    else
    {
        const double S = 2.0 * std::sqrt(FMath::Max(0.0, 1.0 + Mt(2, 2) - Mt(0, 0) - Mt(1, 1)));
        Z = 0.25 * S;
        W = (Mt(0, 1) - Mt(1, 0)) / S;
        X = (Mt(0, 2) + Mt(2, 0)) / S;
        Y = (Mt(1, 2) + Mt(2, 1)) / S;
    }
    Normalize();
}

// Pitch comes from the forward axis. Yaw - roll and yaw + roll come from half-angle sums that stay well
// conditioned at pitch +90 and -90 respectively:
//   Z + X = k sin((yaw - roll) / 2), W - Y = k cos((yaw - roll) / 2), k = cos(p / 2) + sin(p / 2) >= 1 for p
//   >= 0 Z - X = k sin((yaw + roll) / 2), W + Y = k cos((yaw + roll) / 2), k = cos(p / 2) - sin(p / 2) >= 1
//   for p <= 0
// so roll follows from yaw exactly, and the pair always reproduces the rotation.
FRotator FQuat::Rotator() const
{
    const FQuat Q = GetNormalized();
    const FVector Forward(1.0 - 2.0 * (Q.Y * Q.Y + Q.Z * Q.Z), 2.0 * (Q.X * Q.Y + Q.W * Q.Z),
                          2.0 * (Q.X * Q.Z - Q.W * Q.Y));
    const double Horizontal = Forward.Size2D();
    const bool bUp = Forward.Z >= 0.0;
    const double YawMinusRoll = FMath::RadiansToDegrees(2.0 * std::atan2(Q.Z + Q.X, Q.W - Q.Y));
    const double YawPlusRoll = FMath::RadiansToDegrees(2.0 * std::atan2(Q.Z - Q.X, Q.W + Q.Y));

    FRotator R;
    if (Horizontal <= GimbalHorizontalTolerance)
    {
        R.Pitch = bUp ? 90.0 : -90.0;
        R.Yaw = bUp ? YawMinusRoll : YawPlusRoll;
        R.Roll = 0.0;
    }
    else
    {
        R.Pitch = FMath::RadiansToDegrees(std::atan2(Forward.Z, Horizontal));
        R.Yaw = FMath::RadiansToDegrees(std::atan2(Forward.Y, Forward.X));
        R.Roll = bUp ? R.Yaw - YawMinusRoll : YawPlusRoll - R.Yaw;
    }
    R.Normalize();
    return R;
}

FMatrix FQuat::ToMatrix() const
{
    return FMatrix(GetAxisX(), GetAxisY(), GetAxisZ(), FVector::ZeroVector);
}
