#pragma once

// A reflected array taken out of a call's results and kept alive by Python: unreal.Array reads its elements'
// bytes through the buffer protocol where they lie, so a million vectors come back without a copy.

#include <cstddef>

class FPropertyType;

class FNativeArray
{
  public:
    // Moves the array value at Source (of the contiguous array type Type) in.
    FNativeArray(const FPropertyType* InType, void* Source);
    ~FNativeArray();
    FNativeArray(const FNativeArray&) = delete;
    FNativeArray& operator=(const FNativeArray&) = delete;

    std::byte* GetData() const;
    size_t GetBytes() const;

  private:
    const FPropertyType* Type;
    void* Value;
};
