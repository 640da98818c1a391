#include "core/Math/Matrix.h"

#include <cstdio>

namespace
{
// The 2x2 minors of rows 0-1 (S) and rows 2-3 (C), from which both the determinant and the adjugate follow
// (Laplace expansion by complementary minors).
struct FMinors
{
    double S[6];
    double C[6];
};

FMinors ComputeMinors(const double (&M)[4][4])
{
    FMinors R;
    R.S[0] = M[0][0] * M[1][1] - M[1][0] * M[0][1];
    R.S[1] = M[0][0] * M[1][2] - M[1][0] * M[0][2];
    R.S[2] = M[0][0] * M[1][3] - M[1][0] * M[0][3];
    R.S[3] = M[0][1] * M[1][2] - M[1][1] * M[0][2];
    R.S[4] = M[0][1] * M[1][3] - M[1][1] * M[0][3];
    R.S[5] = M[0][2] * M[1][3] - M[1][2] * M[0][3];
    R.C[5] = M[2][2] * M[3][3] - M[3][2] * M[2][3];
    R.C[4] = M[2][1] * M[3][3] - M[3][1] * M[2][3];
    R.C[3] = M[2][1] * M[3][2] - M[3][1] * M[2][2];
    R.C[2] = M[2][0] * M[3][3] - M[3][0] * M[2][3];
    R.C[1] = M[2][0] * M[3][2] - M[3][0] * M[2][2];
    R.C[0] = M[2][0] * M[3][1] - M[3][0] * M[2][1];
    return R;
}

double DeterminantOf(const FMinors& R)
{
    return R.S[0] * R.C[5] - R.S[1] * R.C[4] + R.S[2] * R.C[3] + R.S[3] * R.C[2] - R.S[4] * R.C[1] +
           R.S[5] * R.C[0];
}
} // namespace

double FMatrix::Determinant() const
{
    return DeterminantOf(ComputeMinors(M));
}

FMatrix FMatrix::Inverse() const
{
    const FMinors R = ComputeMinors(M);
    const double Det = DeterminantOf(R);
    if (Det == 0.0 || !std::isfinite(Det))
        return Identity;
    const double Inv = 1.0 / Det;
    const double(&A)[4][4] = M;
    const double* S = R.S;
    const double* C = R.C;

    FMatrix B;
    B.M[0][0] = (A[1][1] * C[5] - A[1][2] * C[4] + A[1][3] * C[3]) * Inv;
    B.M[0][1] = (-A[0][1] * C[5] + A[0][2] * C[4] - A[0][3] * C[3]) * Inv;
    B.M[0][2] = (A[3][1] * S[5] - A[3][2] * S[4] + A[3][3] * S[3]) * Inv;
    B.M[0][3] = (-A[2][1] * S[5] + A[2][2] * S[4] - A[2][3] * S[3]) * Inv;

    B.M[1][0] = (-A[1][0] * C[5] + A[1][2] * C[2] - A[1][3] * C[1]) * Inv;
    B.M[1][1] = (A[0][0] * C[5] - A[0][2] * C[2] + A[0][3] * C[1]) * Inv;
    B.M[1][2] = (-A[3][0] * S[5] + A[3][2] * S[2] - A[3][3] * S[1]) * Inv;
    B.M[1][3] = (A[2][0] * S[5] - A[2][2] * S[2] + A[2][3] * S[1]) * Inv;

    B.M[2][0] = (A[1][0] * C[4] - A[1][1] * C[2] + A[1][3] * C[0]) * Inv;
    B.M[2][1] = (-A[0][0] * C[4] + A[0][1] * C[2] - A[0][3] * C[0]) * Inv;
    B.M[2][2] = (A[3][0] * S[4] - A[3][1] * S[2] + A[3][3] * S[0]) * Inv;
    B.M[2][3] = (-A[2][0] * S[4] + A[2][1] * S[2] - A[2][3] * S[0]) * Inv;

    B.M[3][0] = (-A[1][0] * C[3] + A[1][1] * C[1] - A[1][2] * C[0]) * Inv;
    B.M[3][1] = (A[0][0] * C[3] - A[0][1] * C[1] + A[0][2] * C[0]) * Inv;
    B.M[3][2] = (-A[3][0] * S[3] + A[3][1] * S[1] - A[3][2] * S[0]) * Inv;
    B.M[3][3] = (A[2][0] * S[3] - A[2][1] * S[1] + A[2][2] * S[0]) * Inv;
    return B;
}

std::string FMatrix::ToString() const
{
    std::string Out;
    char Buffer[160];
    for (int Row = 0; Row < 4; ++Row)
    {
        std::snprintf(Buffer, sizeof(Buffer), "%s[%g %g %g %g]", Row ? " " : "", M[Row][0], M[Row][1],
                      M[Row][2], M[Row][3]);
        Out += Buffer;
    }
    return Out;
}
