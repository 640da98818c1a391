#pragma once
// Pure text rules of the Studio window: the page URL made from the page path, and the short source
// name used when the page's console output is logged. No engine types.

#include <string>
#include <string_view>

namespace TarvixRules
{
// "file:///" followed by the path with, in this order, "\" -> "/", "%" -> "%25", " " -> "%20",
// "#" -> "%23", "?" -> "%3F". A path that already starts with "/" keeps it ("file:////..." is
// avoided): the three slashes of the scheme stand for the root.
std::string StudioPageUrl(std::string_view PagePath);

// The part of a console message source after its last "/" or "\".
std::string SourceFileName(std::string_view Source);
} // namespace TarvixRules
