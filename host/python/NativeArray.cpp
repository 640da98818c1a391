#include "python/NativeArray.h"

#include "python/RawLayout.h"

#include "object/PropertyType.h"

#include <algorithm>
#include <new>

FNativeArray::FNativeArray(const FPropertyType* InType, void* Source) : Type(InType)
{
    Value = ::operator new(Type->Size, std::align_val_t(std::max<size_t>(Type->Alignment, 1)));
    Type->Construct(Value);
    Type->Move(Value, Source);
}

FNativeArray::~FNativeArray()
{
    Type->Destroy(Value);
    ::operator delete(Value, std::align_val_t(std::max<size_t>(Type->Alignment, 1)));
}

std::byte* FNativeArray::GetData() const
{
    size_t Count = 0;
    return static_cast<std::byte*>(const_cast<void*>(Type->GetContiguousElements(Value, Count)));
}

size_t FNativeArray::GetBytes() const
{
    size_t Count = 0;
    Type->GetContiguousElements(Value, Count);
    const FRawLayout* Layout = RawLayoutOf(Type->Inner);
    return Layout ? Count * Layout->ElementSize() : 0;
}
