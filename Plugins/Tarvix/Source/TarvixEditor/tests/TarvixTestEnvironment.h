#pragma once
// Shared set-up of the module's tests: a game thread, a project folder whose path has spaces and an
// apostrophe, the editor's engine modules, and a web view stand-in that records the scripts it is
// asked to run.

#include "TarvixRecordingWebView.h"
#include "core/Base64.h"
#include "core/GameThread.h"
#include "core/Paths.h"
#include "editor/EditorModules.h"
#include "web/SWebBrowser.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace TarvixTest
{
// Creates a fresh project folder and points the host at it. Returns its absolute path.
inline std::string MakeProject(const std::string& Tag)
{
    namespace fs = std::filesystem;
    const fs::path Root = fs::temp_directory_path() / ("tarvix " + Tag + " " + std::to_string(::getpid()));
    const fs::path Project = Root / "it's a project";
    fs::remove_all(Root);
    fs::create_directories(Project);
    FPaths::SetProjectDir(Project.string());
    return Project.string();
}

inline void RemoveProject(const std::string& Project)
{
    std::error_code Error;
    std::filesystem::remove_all(std::filesystem::path(Project).parent_path(), Error);
}

// The files left in the work directory.
inline std::vector<std::string> WorkDirFiles()
{
    std::vector<std::string> Names;
    std::error_code Error;
    const std::string WorkDir = FPaths::Combine(FPaths::ProjectSavedDir(), "Tarvix");
    for (std::filesystem::directory_iterator It(WorkDir, Error), End; !Error && It != End;
         It.increment(Error))
    {
        Names.push_back(It->path().filename().string());
    }
    return Names;
}

// One answer the page received: its request identifier and the decoded answer text.
struct FAnswer
{
    std::string RequestId;
    std::string Text;
};

// Parses "window.__tarvixResponse && window.__tarvixResponse('<id>', '<base64>');", reading the identifier's
// literal as the page does (its escapes are JSON's). Empty when the script has another shape or the literal
// holds a raw line break, which would end the page's statement.
inline std::optional<FAnswer> ParseAnswer(const std::string& Script)
{
    const std::string Head = "window.__tarvixResponse && window.__tarvixResponse('";
    if (Script.rfind(Head, 0) != 0)
    {
        return std::nullopt;
    }
    FAnswer Answer;
    size_t Pos = Head.size();
    std::string Literal;
    for (; Pos < Script.size() && Script[Pos] != '\''; ++Pos)
    {
        if (Script[Pos] == '\\' && Pos + 1 < Script.size())
        {
            Literal += Script[Pos++];
        }
        Literal += Script[Pos];
    }
    const nlohmann::json Id = nlohmann::json::parse("\"" + Literal + "\"", nullptr, false);
    if (!Id.is_string())
    {
        return std::nullopt;
    }
    Answer.RequestId = Id.get<std::string>();
    const std::string Middle = "', '";
    if (Script.compare(Pos, Middle.size(), Middle) != 0)
    {
        return std::nullopt;
    }
    Pos += Middle.size();
    const size_t End = Script.find('\'', Pos);
    if (End == std::string::npos || Script.substr(End) != "');")
    {
        return std::nullopt;
    }
    if (!FBase64::Decode(Script.substr(Pos, End - Pos), Answer.Text))
    {
        return std::nullopt;
    }
    return Answer;
}
} // namespace TarvixTest
