#pragma once
// Numbers written exactly as printf's "%.<Precision>g" writes them in the C locale, without printf's cost.

#include <cstddef>

namespace TarvixNumberText
{
// The most characters PutGeneral writes for precisions up to 17 ("-2.2250738585072014e-308").
inline constexpr size_t MaxGeneral = 24;

// Writes Value at At as printf would with "%.<Precision>g" (1 <= Precision <= 17) and returns the end. At has
// room for MaxGeneral characters.
char* PutGeneral(char* At, double Value, int Precision);
} // namespace TarvixNumberText
