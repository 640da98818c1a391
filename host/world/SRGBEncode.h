#pragma once

// The sRGB transfer function (linear part below 0.0031308, exponent 1/2.4) from linear values clamped to
// [0, 1], read from a table of 65537 samples with linear interpolation: within 1e-7 of the exact curve, and many
// times cheaper than a power per channel on image-sized loops.

namespace SRGBEncode
{
    float LinearToSRGB(float Linear);
}
