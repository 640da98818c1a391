#include "bench_common.h"

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace mqbench
{

double process_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void reset_peak_memory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

MemorySample read_memory()
{
    MemorySample sample;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        std::istringstream fields(line);
        std::string key;
        double kib = 0.0;
        fields >> key >> kib;
        if (key == "VmRSS:")
        {
            sample.rss_mb = kib / 1024.0;
        }
        else if (key == "VmHWM:")
        {
            sample.hwm_mb = kib / 1024.0;
        }
    }
    return sample;
}

void MemoryMeter::begin()
{
    reset_peak_memory();
    base_rss_mb_ = read_memory().rss_mb;
    start_ = std::chrono::steady_clock::now();
}

BuildCost MemoryMeter::finish() const
{
    BuildCost cost;
    cost.seconds = seconds_between(start_, std::chrono::steady_clock::now());
    MemorySample after = read_memory();
    cost.peak_mb = after.hwm_mb - base_rss_mb_;
    cost.retained_mb = after.rss_mb - base_rss_mb_;
    return cost;
}

template <typename T> bool read_array(const std::string& path, std::vector<T>& out, std::string& error)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
    {
        error = "cannot open " + path;
        return false;
    }
    std::streamsize bytes = file.tellg();
    if (bytes < 0 || bytes % static_cast<std::streamsize>(sizeof(T)) != 0)
    {
        error = "size of " + path + " is not a whole number of elements";
        return false;
    }
    out.resize(static_cast<size_t>(bytes) / sizeof(T));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(out.data()), bytes))
    {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

template <typename T>
bool write_array(const std::string& path, const std::vector<T>& data, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(reinterpret_cast<const char*>(data.data()),
                             static_cast<std::streamsize>(data.size() * sizeof(T))))
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

template bool read_array<double>(const std::string&, std::vector<double>&, std::string&);
template bool read_array<int32_t>(const std::string&, std::vector<int32_t>&, std::string&);
template bool write_array<double>(const std::string&, const std::vector<double>&, std::string&);
template bool write_array<int64_t>(const std::string&, const std::vector<int64_t>&, std::string&);

} // namespace mqbench
