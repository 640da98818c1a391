#include "editor/ProjectSettings.h"

#include "core/FileHelper.h"
#include "core/Name.h"
#include "core/Paths.h"

namespace
{
std::string_view Trim(std::string_view Text)
{
    const size_t First = Text.find_first_not_of(" \t\r");
    if (First == std::string_view::npos)
    {
        return {};
    }
    return Text.substr(First, Text.find_last_not_of(" \t\r") - First + 1);
}
} // namespace

namespace FProjectSettings
{
std::optional<std::string> FindIniValue(std::string_view Text, std::string_view Section, std::string_view Key)
{
    std::optional<std::string> Found;
    bool bInSection = false;
    size_t Start = 0;
    while (Start <= Text.size())
    {
        const size_t End = Text.find('\n', Start);
        const std::string_view Line =
            Trim(Text.substr(Start, End == std::string_view::npos ? End : End - Start));
        Start = End == std::string_view::npos ? Text.size() + 1 : End + 1;
        if (Line.empty() || Line[0] == ';' || Line[0] == '#')
        {
            continue;
        }
        if (Line.front() == '[' && Line.back() == ']')
        {
            bInSection = Line.substr(1, Line.size() - 2) == Section;
            continue;
        }
        const size_t Equals = Line.find('=');
        if (bInSection && Equals != std::string_view::npos &&
            FName::Equals(Trim(Line.substr(0, Equals)), Key))
        {
            std::string_view Value = Trim(Line.substr(Equals + 1));
            if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
            {
                Value = Value.substr(1, Value.size() - 2);
            }
            Found = std::string(Value);
        }
    }
    return Found;
}

std::string EditorStartupMapPackage()
{
    std::string Text;
    if (!FFileHelper::LoadFileToString(Text,
                                       FPaths::Combine(FPaths::ProjectConfigDir(), "DefaultEngine.ini")))
    {
        return "";
    }
    const std::optional<std::string> Map =
        FindIniValue(Text, "/Script/EngineSettings.GameMapsSettings", "EditorStartupMap");
    return Map ? Map->substr(0, Map->find('.')) : "";
}
} // namespace FProjectSettings
