// A growable array that lives inside its owner's frame until it outgrows N elements, then
// moves to the heap. Traversal stacks and hit lists use it so that a query on an ordinary tree
// allocates nothing; growing may throw std::bad_alloc, which the worker turns into the call's
// failure result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace meshquery
{

template <class T, std::size_t N> class InlineStack
{
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with plain copies");

  public:
    InlineStack() = default;
    InlineStack(const InlineStack&) = delete;
    InlineStack& operator=(const InlineStack&) = delete;

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }

    void push(const T& value)
    {
        if (size_ == capacity_)
            grow();
        data_[size_++] = value;
    }

    T pop() { return data_[--size_]; }

    // Empties the array and keeps its storage for the next query.
    void clear() { size_ = 0; }

  private:
    void grow()
    {
        const std::size_t capacity = std::max(capacity_ * 2, 2 * N);
        std::unique_ptr<T[]> bigger(new T[capacity]);
        std::copy(data_, data_ + size_, bigger.get());
        heap_ = std::move(bigger);
        data_ = heap_.get();
        capacity_ = capacity;
    }

    T inline_[N];
    T* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = N;
    std::unique_ptr<T[]> heap_;
};

} // namespace meshquery
