#pragma once

// What the benchmarks read about their own process: resident memory from /proc/self/status, a reset of its
// high-water mark, the peak getrusage reports and the CPU time used. Linux only; header-only, for bench
// programs.

#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace ProcessMemory
{
// A "Vm..." line of /proc/self/status ("VmRSS", "VmHWM") in MiB; -1 when it is missing.
inline double ReadStatusMiB(const char* Key)
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    const std::string Prefix = std::string(Key) + ":";
    while (std::getline(Status, Line))
    {
        if (Line.rfind(Prefix, 0) == 0)
        {
            return std::strtod(Line.c_str() + Prefix.size(), nullptr) / 1024.0;
        }
    }
    return -1.0;
}

// Resets the high-water mark (VmHWM, and so ru_maxrss) to the current resident set; false where the kernel
// does not allow it.
inline bool ResetPeak()
{
    std::ofstream ClearRefs("/proc/self/clear_refs");
    ClearRefs << "5";
    ClearRefs.flush();
    return static_cast<bool>(ClearRefs);
}

// getrusage's peak resident set, in MiB.
inline double MaxRssMiB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<double>(Usage.ru_maxrss) / 1024.0;
}

inline double ProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + 1e-9 * static_cast<double>(Now.tv_nsec);
}
} // namespace ProcessMemory
