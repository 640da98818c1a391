#include "world/SRGBEncode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace
{
    constexpr int Steps = 65536;

    float Exact(double V) { return static_cast<float>(V <= 0.0031308 ? V * 12.92 : 1.055 * std::pow(V, 1.0 / 2.4) - 0.055); }

    const std::array<float, Steps + 1>& Table()
    {
        static const std::unique_ptr<std::array<float, Steps + 1>> Samples = [] {
            auto Result = std::make_unique<std::array<float, Steps + 1>>();
            for (int Index = 0; Index <= Steps; ++Index)
            {
                (*Result)[static_cast<size_t>(Index)] = Exact(static_cast<double>(Index) / Steps);
            }
            return Result;
        }();
        return *Samples;
    }
}

float SRGBEncode::LinearToSRGB(float Linear)
{
    const float V = std::clamp(std::isfinite(Linear) ? Linear : 0.0f, 0.0f, 1.0f);
    if (V <= 0.0031308f)
    {
        return V * 12.92f;   // the straight part, exactly
    }
    // The one interval the two parts of the curve share (they differ there by 3e-7) is computed exactly.
    constexpr float KneeEnd = static_cast<float>(static_cast<int>(0.0031308 * Steps) + 1) / Steps;
    if (V < KneeEnd)
    {
        return Exact(V);
    }
    const float Position = V * Steps;
    const int Index = std::min(static_cast<int>(Position), Steps - 1);
    const float Fraction = Position - static_cast<float>(Index);
    const auto& Samples = Table();
    return Samples[static_cast<size_t>(Index)] + (Samples[static_cast<size_t>(Index) + 1] - Samples[static_cast<size_t>(Index)]) * Fraction;
}
