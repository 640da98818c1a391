// Two doubles side by side in one SSE2 register, the arithmetic the two-lane tests share.
//
// IEEE 754 addition, subtraction, multiplication, division and square root are correctly rounded
// in every lane, so a lane computes bit for bit what the scalar expression written in the same
// order computes. The min and max instructions return their second operand when the comparison
// fails (NaN included); stdMin and stdMax pass the operands so that they choose exactly as
// std::min and std::max do. Without SSE2 (MESHQUERY_LANES undefined) the tests run scalar.
#pragma once

#include "geometry.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MESHQUERY_LANES 1
#endif

namespace meshquery
{

// The values a two-lane test gives for its first and its second lane.
struct LanePair
{
    double first;
    double second;
};

#if MESHQUERY_LANES

namespace lanes
{
// Three coordinates, each holding the two lanes' values.
struct Vec3x2
{
    __m128d x, y, z;
};

inline __m128d pack(double first, double second)
{
    return _mm_set_pd(second, first);
}

inline Vec3x2 pack(Vec3 first, Vec3 second)
{
    return {pack(first.x, second.x), pack(first.y, second.y), pack(first.z, second.z)};
}

inline Vec3x2 splat(Vec3 v)
{
    return {_mm_set1_pd(v.x), _mm_set1_pd(v.y), _mm_set1_pd(v.z)};
}

inline LanePair unpack(__m128d v)
{
    alignas(16) double out[2];
    _mm_store_pd(out, v);
    return {out[0], out[1]};
}

inline Vec3x2 sub(Vec3x2 a, Vec3x2 b)
{
    return {_mm_sub_pd(a.x, b.x), _mm_sub_pd(a.y, b.y), _mm_sub_pd(a.z, b.z)};
}

inline Vec3x2 add(Vec3x2 a, Vec3x2 b)
{
    return {_mm_add_pd(a.x, b.x), _mm_add_pd(a.y, b.y), _mm_add_pd(a.z, b.z)};
}

inline Vec3x2 scale(__m128d s, Vec3x2 v)
{
    return {_mm_mul_pd(s, v.x), _mm_mul_pd(s, v.y), _mm_mul_pd(s, v.z)};
}

// a.x * b.x + a.y * b.y + a.z * b.z, summed left to right as in dot().
inline __m128d dot(Vec3x2 a, Vec3x2 b)
{
    return _mm_add_pd(_mm_add_pd(_mm_mul_pd(a.x, b.x), _mm_mul_pd(a.y, b.y)), _mm_mul_pd(a.z, b.z));
}

inline Vec3x2 cross(Vec3x2 p, Vec3x2 q)
{
    return {_mm_sub_pd(_mm_mul_pd(p.y, q.z), _mm_mul_pd(p.z, q.y)),
            _mm_sub_pd(_mm_mul_pd(p.z, q.x), _mm_mul_pd(p.x, q.z)),
            _mm_sub_pd(_mm_mul_pd(p.x, q.y), _mm_mul_pd(p.y, q.x))};
}

inline __m128d select(__m128d mask, __m128d ifSet, __m128d ifClear)
{
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, ifClear));
}

// std::max(a, b) = (a < b) ? b : a and std::min(a, b) = (b < a) ? b : a, NaN included.
inline __m128d stdMax(__m128d a, __m128d b)
{
    return _mm_max_pd(b, a);
}

inline __m128d stdMin(__m128d a, __m128d b)
{
    return _mm_min_pd(b, a);
}
} // namespace lanes

#endif

} // namespace meshquery
