#pragma once

// A class reference restricted to T or its children.

class UClass;

template <class T> class TSubclassOf
{
  public:
    TSubclassOf() = default;
    TSubclassOf(UClass* InClass) : Class(InClass) {}
    UClass* Get() const { return Class; }
    operator UClass*() const { return Class; }
    UClass* operator->() const { return Class; }
    bool operator==(const TSubclassOf& Other) const { return Class == Other.Class; }

  private:
    UClass* Class = nullptr;
};
