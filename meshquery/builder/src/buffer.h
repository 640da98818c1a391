#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace meshquery::build
{

// A fixed-size array of plain values that start uninitialised. The builder writes every element before
// reading it, and zero-filling its large arrays first would cost as much as a pass of the build.
// Large arrays are placed on 2 MiB boundaries and offered to the kernel for huge pages: a build
// touches a few hundred MiB once, and faulting it in 4 KiB pages costs as much as the build itself.
template <class T> class Buffer
{
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

  public:
    Buffer() = default;
    explicit Buffer(size_t size) : data_(allocate(size)), size_(size) {}

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

  private:
    struct Free
    {
        void operator()(T* p) const { std::free(p); }
    };

    static constexpr size_t kHugePage = size_t{2} << 20;

    static T* allocate(size_t size)
    {
        const size_t bytes = std::max<size_t>(1, size * sizeof(T));
        const size_t alignment = bytes >= kHugePage ? kHugePage : alignof(std::max_align_t);
        const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
        void* p = std::aligned_alloc(alignment, rounded);
        if (!p)
            throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (alignment == kHugePage)
            madvise(p, rounded, MADV_HUGEPAGE); // a hint; without huge pages the build only runs slower
#endif
        return static_cast<T*>(p);
    }

    std::unique_ptr<T[], Free> data_;
    size_t size_ = 0;
};

} // namespace meshquery::build
