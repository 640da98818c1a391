#pragma once

// Keeps an object alive through the collector while it is held (unless it is marked as garbage).

#include "object/Object.h"
#include "object/WeakObjectPtr.h"

template <class T> class TStrongObjectPtr
{
  public:
    TStrongObjectPtr() = default;
    explicit TStrongObjectPtr(T* Object) { Reset(Object); }
    TStrongObjectPtr(const TStrongObjectPtr& Other) { Reset(Other.Get()); }
    TStrongObjectPtr& operator=(const TStrongObjectPtr& Other)
    {
        Reset(Other.Get());
        return *this;
    }
    ~TStrongObjectPtr() { Reset(); }

    void Reset(T* Object = nullptr)
    {
        if (Object)
        {
            ++static_cast<UObject*>(Object)->StrongRefs;
        }
        if (UObject* Old = Weak.Get(true))
        {
            --Old->StrongRefs;
        }
        Weak = Object;
    }
    T* Get() const { return Weak.Get(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

  private:
    TWeakObjectPtr<T> Weak;
};
