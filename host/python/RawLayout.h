#pragma once

// Which reflected values cross to Python as raw bytes: numbers, and registered structs made only of numbers
// of one kind laid out one after another (FVector is three doubles, FColor four bytes B, G, R, A). Arrays of
// them cross as one block of their elements, which NumPy reads as an (N, Components) array of Format.

#include <cstddef>

class FPropertyType;

struct FRawLayout
{
    char Format = 0; // the element's number, as Python's struct module and buffers name it: d f i B ? ...
    size_t Components = 1;    // numbers per element: 3 for FVector, 1 for a number
    size_t ComponentSize = 0; // bytes per number
    bool bStruct = false;     // a struct of Components members, rather than a number
    bool bFloating = false;   // NaN and infinity are refused on the way in
    size_t ElementSize() const { return Components * ComponentSize; }
};

// The raw layout of values of Type, or null when they do not cross as bytes. Made once per type.
const FRawLayout* RawLayoutOf(const FPropertyType* Type);
