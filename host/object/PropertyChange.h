#pragma once

// The event that follows an edit. Property is the property that changed (a struct member such as X of
// BoxSizeMeters when only that member was edited); MemberProperty is the object's own property that holds it.

#include <string>

struct FProperty;

enum class EPropertyChangeType : uint32_t
{
    Unspecified = 1,
    ArrayAdd = 2,
    ArrayRemove = 4,
    ArrayClear = 8,
    ValueSet = 16,
    Duplicate = 32,
    Interactive = 64,
    Redirected = 128,
};

struct FPropertyChangedEvent
{
    explicit FPropertyChangedEvent(const FProperty* InProperty,
                                   EPropertyChangeType InChangeType = EPropertyChangeType::ValueSet,
                                   const FProperty* InMemberProperty = nullptr)
        : Property(InProperty), MemberProperty(InMemberProperty ? InMemberProperty : InProperty),
          ChangeType(InChangeType)
    {
    }
    const FProperty* Property = nullptr;
    const FProperty* MemberProperty = nullptr;
    EPropertyChangeType ChangeType = EPropertyChangeType::ValueSet;

    std::string GetPropertyName() const;
    std::string GetMemberPropertyName() const;
};
