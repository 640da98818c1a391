#include "world/SRGBEncode.h"

#include <array>
#include <memory>

float SRGBEncode::Exact(float Linear)
{
    const double V = Linear;
    return static_cast<float>(V <= 0.0031308 ? V * 12.92 : 1.055 * std::pow(V, 1.0 / 2.4) - 0.055);
}

const float* SRGBEncode::GetTable()
{
    static const std::unique_ptr<std::array<float, Steps + 1>> Samples = []
    {
        auto Result = std::make_unique<std::array<float, Steps + 1>>();
        for (int Index = 0; Index <= Steps; ++Index)
        {
            (*Result)[static_cast<size_t>(Index)] =
                Exact(static_cast<float>(static_cast<double>(Index) / Steps));
        }
        return Result;
    }();
    return Samples->data();
}
