#pragma once

// Hit proxies: what a viewport pixel was drawn for. Drawing code makes one per clickable thing and sets it on
// the canvas; a click finds the proxy under its pixel. Each proxy class has a type with a name and a parent
// type, so code can test "is this one of mine" without knowing every subclass:
//
//   struct HMyButton : HHitProxy { DECLARE_HIT_PROXY(); ... };
//   IMPLEMENT_HIT_PROXY(HMyButton, HHitProxy);
//   if (Proxy->IsA(HMyButton::StaticGetType())) ...

#include "editor/MouseCursor.h"

#include <cstdint>
#include <memory>
#include <string>

// Which proxy wins where two overlap: the higher priority, and among equals the one drawn last.
enum EHitProxyPriority : uint8_t
{
    HPP_World = 0,
    HPP_Wireframe = 1,
    HPP_Foreground = 2,
    HPP_UI = 3,
};

class HHitProxyType
{
  public:
    HHitProxyType(const HHitProxyType* InParent, const char* InName) : Parent(InParent), Name(InName) {}
    const HHitProxyType* GetParent() const { return Parent; }
    const char* GetName() const { return Name; }
    // True for this type and every type derived from it.
    bool IsA(const HHitProxyType* Other) const
    {
        for (const HHitProxyType* Type = this; Type; Type = Type->Parent)
        {
            if (Type == Other)
                return true;
        }
        return false;
    }

  private:
    const HHitProxyType* Parent;
    const char* Name;
};

// Declares the type of a proxy class inside its body.
#define DECLARE_HIT_PROXY()                                                                                  \
  public:                                                                                                    \
    static const HHitProxyType* StaticGetType();                                                             \
    const HHitProxyType* GetType() const override                                                            \
    {                                                                                                        \
        return StaticGetType();                                                                              \
    }

// Defines the type of ProxyClass, derived from ParentClass's, in one source file.
#define IMPLEMENT_HIT_PROXY(ProxyClass, ParentClass)                                                         \
    const HHitProxyType* ProxyClass::StaticGetType()                                                         \
    {                                                                                                        \
        static const HHitProxyType Type(ParentClass::StaticGetType(), #ProxyClass);                          \
        return &Type;                                                                                        \
    }

class HHitProxy
{
  public:
    explicit HHitProxy(EHitProxyPriority InPriority = HPP_World) : Priority(InPriority) {}
    virtual ~HHitProxy() = default;

    static const HHitProxyType* StaticGetType()
    {
        static const HHitProxyType Type(nullptr, "HHitProxy");
        return &Type;
    }
    virtual const HHitProxyType* GetType() const { return StaticGetType(); }
    bool IsA(const HHitProxyType* Type) const { return GetType()->IsA(Type); }

    // The cursor shown while the mouse is over the proxy.
    virtual EMouseCursor::Type GetMouseCursor() { return EMouseCursor::Crosshairs; }

    EHitProxyPriority Priority;
};

// The proxy as ProxyClass, or null when it is another kind (or null).
template <class ProxyClass> ProxyClass* HitProxyCast(HHitProxy* Proxy)
{
    return Proxy && Proxy->IsA(ProxyClass::StaticGetType()) ? static_cast<ProxyClass*>(Proxy) : nullptr;
}
