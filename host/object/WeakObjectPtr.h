#pragma once

// Weak references: a slot in the object table and its generation. They resolve to null once the object is
// deleted or marked as garbage, and resolving is safe from any thread.

#include <cstdint>
#include <type_traits>

class UObject;

struct FWeakObjectHandle
{
    int32_t Index = -1;
    uint32_t Serial = 0;

    static FWeakObjectHandle Of(const UObject* Object);
    UObject* Resolve(bool bEvenIfGarbage = false) const;
    int64_t Pack() const
    {
        return Index < 0 ? 0 : (static_cast<int64_t>(Serial) << 32) | static_cast<uint32_t>(Index);
    }
    static FWeakObjectHandle Unpack(int64_t Packed);
    bool operator==(const FWeakObjectHandle&) const = default;
};

using FWeakObjectPtr = FWeakObjectHandle;

template <class T> class TWeakObjectPtr
{
  public:
    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    TWeakObjectPtr(const T* Object) : Handle(FWeakObjectHandle::Of(Object)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Handle(Other.GetHandle())
    {
    }

    T* Get(bool bEvenIfGarbage = false) const { return dynamic_cast<T*>(Handle.Resolve(bEvenIfGarbage)); }
    bool IsValid() const { return Get() != nullptr; }
    bool IsStale() const { return Handle.Index >= 0 && Get() == nullptr; }
    void Reset() { Handle = FWeakObjectHandle(); }
    explicit operator bool() const { return IsValid(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    TWeakObjectPtr& operator=(const T* Object)
    {
        Handle = FWeakObjectHandle::Of(Object);
        return *this;
    }
    bool operator==(const TWeakObjectPtr& Other) const { return Handle == Other.Handle; }
    FWeakObjectHandle GetHandle() const { return Handle; }

  private:
    FWeakObjectHandle Handle;
};
