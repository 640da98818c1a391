#include "TarvixBridgeRules.h"

#include <algorithm>

#include "core/JsonEscape.h"

#include <vector>

namespace TarvixRules
{
std::string ReplaceAll(std::string_view Text, std::string_view From, std::string_view To)
{
    std::string Out;
    if (From.empty())
    {
        return std::string(Text);
    }
    Out.reserve(Text.size());
    size_t Pos = 0;
    while (true)
    {
        const size_t Hit = Text.find(From, Pos);
        if (Hit == std::string_view::npos)
        {
            Out.append(Text.substr(Pos));
            return Out;
        }
        Out.append(Text.substr(Pos, Hit - Pos));
        Out.append(To);
        Pos = Hit + From.size();
    }
}

std::string RemoveAll(std::string_view Text, std::string_view What)
{
    return ReplaceAll(Text, What, "");
}

std::string FileIdentifier(std::string_view RequestId)
{
    std::string Id = ReplaceAll(ReplaceAll(RemoveAll(RequestId, ".."), "/", "_"), "\\", "_");
    for (char& C : Id)
    {
        if (static_cast<unsigned char>(C) < 0x20 || C == '\x7f')
        {
            C = '_';
        }
    }
    return Id;
}

std::string RequestFileName(std::string_view FileId)
{
    return "req_" + std::string(FileId) + ".json";
}

std::string ResponseFileName(std::string_view FileId)
{
    return "resp_" + std::string(FileId) + ".json";
}

std::string FileNameRefusal(std::string_view FileId)
{
    const size_t Longest = std::max(RequestFileName(FileId).size(), ResponseFileName(FileId).size());
    if (Longest <= MaxFileNameBytes)
    {
        return "";
    }
    const size_t Allowed = MaxFileNameBytes - (Longest - FileId.size());
    return R"({"status":"error","message":"The request id cannot become a file name: it is )" +
           std::to_string(FileId.size()) + " bytes long, at most " + std::to_string(Allowed) +
           R"( are allowed"})";
}

std::string QuotedStringLiteral(std::string_view Text)
{
    return ReplaceAll(ReplaceAll(Text, "\\", "\\\\"), "'", "\\'");
}

std::string IdentifierLiteral(std::string_view RequestId)
{
    return JsonEscape::Body(RequestId, EJsonEscapeSet::Script);
}

std::string QuotedPathLiteral(std::string_view Path)
{
    return ReplaceAll(ReplaceAll(Path, "\\", "/"), "'", "\\'");
}

std::string DispatchStatement(std::string_view Action, std::string_view RequestPath,
                              std::string_view ResponsePath)
{
    return "import tarvix_ue; tarvix_ue._handle_bridge_file_call('" + QuotedStringLiteral(Action) + "', '" +
           QuotedPathLiteral(RequestPath) + "', '" + QuotedPathLiteral(ResponsePath) + "')";
}

std::string AnswerStatement(std::string_view RequestId, std::string_view Base64Answer)
{
    return "window.__tarvixResponse && window.__tarvixResponse('" + IdentifierLiteral(RequestId) + "', '" +
           std::string(Base64Answer) + "');";
}

std::string Utf8UntilNul(std::string_view Text)
{
    return std::string(Text.substr(0, Text.find('\0')));
}

std::string JoinPath(std::string_view Left, std::string_view Right)
{
    if (Left.empty())
    {
        return std::string(Right);
    }
    if (Right.empty())
    {
        return std::string(Left);
    }
    const bool bLeftEnds = Left.back() == '/' || Left.back() == '\\';
    const bool bRightStarts = Right.front() == '/';
    std::string Out(Left);
    if (!bLeftEnds && !bRightStarts)
    {
        Out += '/';
    }
    Out.append(Right);
    return Out;
}

std::string NormalizeAbsolutePath(std::string_view Path)
{
    const std::string Slashed = ReplaceAll(Path, "\\", "/");
    std::vector<std::string_view> Segments;
    std::string_view Rest(Slashed);
    while (!Rest.empty())
    {
        const size_t Slash = Rest.find('/');
        const std::string_view Segment = Rest.substr(0, Slash);
        Rest = Slash == std::string_view::npos ? std::string_view() : Rest.substr(Slash + 1);
        if (Segment.empty() || Segment == ".")
        {
            continue;
        }
        if (Segment == "..")
        {
            if (!Segments.empty())
            {
                Segments.pop_back();
            }
            continue;
        }
        Segments.push_back(Segment);
    }
    std::string Out;
    for (const std::string_view Segment : Segments)
    {
        Out += '/';
        Out.append(Segment);
    }
    return Out.empty() ? std::string("/") : Out;
}

bool IsStrictlyInside(std::string_view Folder, std::string_view Path)
{
    std::string Prefix(Folder);
    if (Prefix.empty() || Prefix.back() != '/')
    {
        Prefix += '/';
    }
    return Path.size() > Prefix.size() && Path.substr(0, Prefix.size()) == Prefix;
}

std::string WorkspacePath(std::string_view SavedDir, std::string_view RelPath)
{
    const std::string Relative = ReplaceAll(RemoveAll(RelPath, ".."), "\\", "/");
    const std::string WorkDir = NormalizeAbsolutePath(JoinPath(SavedDir, "Tarvix"));
    const std::string Full = NormalizeAbsolutePath(JoinPath(JoinPath(SavedDir, "Tarvix"), Relative));
    return IsStrictlyInside(WorkDir, Full) ? Full : std::string();
}
} // namespace TarvixRules
