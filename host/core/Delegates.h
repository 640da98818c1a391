#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Identifies one binding of a multicast delegate.
class FDelegateHandle
{
  public:
    FDelegateHandle() = default;
    bool IsValid() const { return Id != 0; }
    void Reset() { Id = 0; }
    bool operator==(const FDelegateHandle&) const = default;

  private:
    template <class... A> friend class TMulticastDelegate;
    explicit FDelegateHandle(uint64_t InId) : Id(InId) {}
    uint64_t Id = 0;
};

namespace DelegateDetail
{
uint64_t NextHandleId();
}

// A single-cast delegate: empty or bound to one callable.
template <class Signature> class TDelegate;
template <class R, class... A> class TDelegate<R(A...)>
{
  public:
    TDelegate() = default;

    static TDelegate CreateLambda(std::function<R(A...)> Function)
    {
        TDelegate Delegate;
        Delegate.Function = std::move(Function);
        return Delegate;
    }
    static TDelegate CreateStatic(R (*Function)(A...)) { return CreateLambda(Function); }
    template <class T> static TDelegate CreateRaw(T* Object, R (T::*Method)(A...))
    {
        return CreateLambda([Object, Method](A... Args) -> R
                            { return (Object->*Method)(std::forward<A>(Args)...); });
    }
    template <class T> static TDelegate CreateRaw(const T* Object, R (T::*Method)(A...) const)
    {
        return CreateLambda([Object, Method](A... Args) -> R
                            { return (Object->*Method)(std::forward<A>(Args)...); });
    }
    // Bound weakly: once the object is gone, the delegate is no longer bound.
    template <class T> static TDelegate CreateSP(const std::shared_ptr<T>& Object, R (T::*Method)(A...))
    {
        TDelegate Delegate = CreateLambda(
            [Weak = std::weak_ptr<T>(Object), Method](A... Args) -> R
            {
                if (std::shared_ptr<T> Pinned = Weak.lock())
                {
                    return ((*Pinned).*Method)(std::forward<A>(Args)...);
                }
                return R();
            });
        Delegate.Alive = [Weak = std::weak_ptr<T>(Object)] { return !Weak.expired(); };
        return Delegate;
    }

    void BindLambda(std::function<R(A...)> InFunction) { *this = CreateLambda(std::move(InFunction)); }
    template <class T> void BindRaw(T* Object, R (T::*Method)(A...)) { *this = CreateRaw(Object, Method); }
    void Unbind() { *this = TDelegate(); }

    bool IsBound() const { return Function && (!Alive || Alive()); }
    R Execute(A... Args) const { return Function(std::forward<A>(Args)...); }
    // Runs the delegate when bound; returns whether it ran.
    bool ExecuteIfBound(A... Args) const
    {
        if (!IsBound())
        {
            return false;
        }
        Function(std::forward<A>(Args)...);
        return true;
    }

  private:
    std::function<R(A...)> Function;
    std::function<bool()> Alive;
};

// A multicast delegate: any number of bindings, each with an optional owner for RemoveAll.
template <class... A> class TMulticastDelegate
{
  public:
    FDelegateHandle AddLambda(std::function<void(A...)> Function, const void* Owner = nullptr)
    {
        const FDelegateHandle Handle(DelegateDetail::NextHandleId());
        Bindings.push_back({Handle, Owner, std::move(Function)});
        return Handle;
    }
    FDelegateHandle AddStatic(void (*Function)(A...)) { return AddLambda(Function); }
    template <class T> FDelegateHandle AddRaw(T* Object, void (T::*Method)(A...))
    {
        return AddLambda([Object, Method](A... Args) { (Object->*Method)(std::forward<A>(Args)...); },
                         Object);
    }
    template <class T> FDelegateHandle AddRaw(const T* Object, void (T::*Method)(A...) const)
    {
        return AddLambda([Object, Method](A... Args) { (Object->*Method)(std::forward<A>(Args)...); },
                         Object);
    }
    FDelegateHandle Add(const TDelegate<void(A...)>& Delegate)
    {
        return AddLambda([Delegate](A... Args) { Delegate.ExecuteIfBound(std::forward<A>(Args)...); });
    }

    bool Remove(FDelegateHandle Handle)
    {
        const auto It = std::find_if(Bindings.begin(), Bindings.end(),
                                     [&](const FBinding& Binding) { return Binding.Handle == Handle; });
        if (It == Bindings.end())
        {
            return false;
        }
        Bindings.erase(It);
        return true;
    }
    // Removes every binding owned by Owner (the object given to AddRaw or AddLambda); returns how many.
    int RemoveAll(const void* Owner)
    {
        const size_t Before = Bindings.size();
        std::erase_if(Bindings, [&](const FBinding& Binding) { return Owner && Binding.Owner == Owner; });
        return static_cast<int>(Before - Bindings.size());
    }
    void Clear() { Bindings.clear(); }
    bool IsBound() const { return !Bindings.empty(); }

    // Calls the bindings present when the broadcast starts; ones removed meanwhile are skipped.
    void Broadcast(A... Args) const
    {
        const std::vector<FBinding> Snapshot = Bindings;
        for (const FBinding& Binding : Snapshot)
        {
            const bool bStillBound =
                std::any_of(Bindings.begin(), Bindings.end(),
                            [&](const FBinding& Each) { return Each.Handle == Binding.Handle; });
            if (bStillBound)
            {
                Binding.Function(Args...);
            }
        }
    }

  private:
    struct FBinding
    {
        FDelegateHandle Handle;
        const void* Owner = nullptr;
        std::function<void(A...)> Function;
    };
    std::vector<FBinding> Bindings;
};

using FSimpleDelegate = TDelegate<void()>;
using FSimpleMulticastDelegate = TMulticastDelegate<>;

#define DECLARE_DELEGATE(Name) using Name = TDelegate<void()>
#define DECLARE_DELEGATE_OneParam(Name, P1) using Name = TDelegate<void(P1)>
#define DECLARE_DELEGATE_TwoParams(Name, P1, P2) using Name = TDelegate<void(P1, P2)>
#define DECLARE_DELEGATE_ThreeParams(Name, P1, P2, P3) using Name = TDelegate<void(P1, P2, P3)>
#define DECLARE_DELEGATE_FourParams(Name, P1, P2, P3, P4) using Name = TDelegate<void(P1, P2, P3, P4)>
#define DECLARE_DELEGATE_RetVal(R, Name) using Name = TDelegate<R()>
#define DECLARE_DELEGATE_RetVal_OneParam(R, Name, P1) using Name = TDelegate<R(P1)>
#define DECLARE_DELEGATE_RetVal_TwoParams(R, Name, P1, P2) using Name = TDelegate<R(P1, P2)>
#define DECLARE_MULTICAST_DELEGATE(Name) using Name = TMulticastDelegate<>
#define DECLARE_MULTICAST_DELEGATE_OneParam(Name, P1) using Name = TMulticastDelegate<P1>
#define DECLARE_MULTICAST_DELEGATE_TwoParams(Name, P1, P2) using Name = TMulticastDelegate<P1, P2>
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(Name, P1, P2, P3) using Name = TMulticastDelegate<P1, P2, P3>
