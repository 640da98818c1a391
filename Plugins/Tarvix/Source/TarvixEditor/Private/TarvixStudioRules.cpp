#include "TarvixStudioRules.h"

#include "TarvixBridgeRules.h"

namespace TarvixRules
{
std::string StudioPageUrl(std::string_view PagePath)
{
    std::string Escaped = ReplaceAll(PagePath, "\\", "/");
    Escaped = ReplaceAll(Escaped, "%", "%25");
    Escaped = ReplaceAll(Escaped, " ", "%20");
    Escaped = ReplaceAll(Escaped, "#", "%23");
    Escaped = ReplaceAll(Escaped, "?", "%3F");
    if (!Escaped.empty() && Escaped.front() == '/')
    {
        Escaped.erase(0, 1);
    }
    return "file:///" + Escaped;
}

std::string SourceFileName(std::string_view Source)
{
    const size_t Slash = Source.find_last_of("/\\");
    return std::string(Slash == std::string_view::npos ? Source : Source.substr(Slash + 1));
}
} // namespace TarvixRules
