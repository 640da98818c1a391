#pragma once

// Filling a fresh array of many megabytes costs mostly page faults, one per 4 KiB page on first touch,
// and on a virtual machine each fault is expensive (more than copying the page's data). Before such an
// array is filled, MapForWriting asks the kernel to back it with huge pages where it can and to map it in
// one call. Advice only: contents never change, and where the calls are unknown (other systems, older
// kernels) or fail, the array simply faults page by page as before.

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace LargeBuffer
{
// Below this size the system calls cost more than the faults they save.
inline constexpr size_t MinBytes = size_t(1) << 20;

// Maps [Data, Data + Bytes) for writing, with huge pages where the kernel can give them.
inline void MapForWriting(void* Data, size_t Bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (Data == nullptr || Bytes < MinBytes)
    {
        return;
    }
    const uintptr_t Page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t Start = reinterpret_cast<uintptr_t>(Data) & ~(Page - 1);
    const uintptr_t End = (reinterpret_cast<uintptr_t>(Data) + Bytes + Page - 1) & ~(Page - 1);
    void* const Range = reinterpret_cast<void*>(Start);
    madvise(Range, End - Start, MADV_HUGEPAGE);
#if defined(MADV_POPULATE_WRITE)
    madvise(Range, End - Start, MADV_POPULATE_WRITE);
#endif
#else
    (void)Data;
    (void)Bytes;
#endif
}

// Reserves room for Count elements and maps the first Count for writing (call on an empty vector).
template <typename T> void Reserve(std::vector<T>& Vector, size_t Count)
{
    Vector.reserve(Count);
    MapForWriting(Vector.data(), Count * sizeof(T));
}
} // namespace LargeBuffer
