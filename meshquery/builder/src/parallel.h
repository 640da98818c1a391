#pragma once

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace meshquery::build
{

// Runs work(i) for i in [0, count) on up to `threads` threads, the calling thread included; thread t
// takes the i with i % threads == t. When a thread cannot be started the calling thread does its share,
// so the work is always done. work must not throw.
template <class Work> void parallelFor(int threads, int64_t count, const Work& work)
{
    const int used = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(threads, count)));
    const auto share = [&](int t)
    {
        for (int64_t i = t; i < count; i += used)
            work(i);
    };
    std::vector<std::thread> helpers;
    std::vector<int> orphaned;
    helpers.reserve(used); // so that only starting a thread can fail below
    orphaned.reserve(used);
    for (int t = 1; t < used; ++t)
    {
        try
        {
            helpers.emplace_back(share, t);
        }
        catch (const std::system_error&)
        {
            orphaned.push_back(t);
        }
    }
    share(0);
    for (int t : orphaned)
        share(t);
    for (std::thread& helper : helpers)
        helper.join();
}

// Splits [0, count) into `parts` nearly equal runs; run p is [partBegin(p), partBegin(p + 1)).
inline int64_t partBegin(int64_t count, int64_t parts, int64_t p)
{
    return p * count / parts;
}

} // namespace meshquery::build
