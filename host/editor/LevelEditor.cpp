#include "editor/LevelEditor.h"

#include "core/Log.h"
#include "editor/ConsoleManager.h"
#include "editor/Editor.h"
#include "editor/EditorPerformanceSettings.h"
#include "editor/SlateThrottleManager.h"
#include "editor/ToolMenus.h"

#include <charconv>

DEFINE_LOG_CATEGORY_STATIC(LogLevelEditor, Log, All);

namespace
{
constexpr int MaxRepeats = 1000;

// "Editor.PressChord <chord> [Repeats]": false, with the reason in the log, for arguments that press nothing.
bool RunPressChordCommand(const FLevelEditorModule& LevelEditor, const std::string& Line)
{
    const size_t ChordStart = Line.find_first_not_of(' ');
    const size_t ChordEnd = ChordStart == std::string::npos ? ChordStart : Line.find(' ', ChordStart);
    const std::string ChordText =
        ChordStart == std::string::npos ? std::string() : Line.substr(ChordStart, ChordEnd - ChordStart);
    const std::string Usage = std::string("Usage: ") + FLevelEditorModule::PressChordCommandName +
                              " <chord> [Repeats], e.g. Shift+Alt+Left, or Shift+Alt+Left 3 to hold it for "
                              "three key repeats";
    if (ChordText.empty())
    {
        UE_LOG(LogLevelEditor, Error, "%s", Usage.c_str());
        return false;
    }
    const FInputChordParse Parsed = ParseInputChord(ChordText);
    if (!Parsed.Chord)
    {
        UE_LOG(LogLevelEditor, Error, "%s: %s", FLevelEditorModule::PressChordCommandName,
               Parsed.Error.c_str());
        return false;
    }

    int Repeats = 0;
    const size_t CountStart =
        ChordEnd == std::string::npos ? ChordEnd : Line.find_first_not_of(' ', ChordEnd);
    if (CountStart != std::string::npos)
    {
        const std::string CountText = Line.substr(CountStart, Line.find_last_not_of(' ') + 1 - CountStart);
        const auto [End, Error] =
            std::from_chars(CountText.data(), CountText.data() + CountText.size(), Repeats);
        if (Error != std::errc() || End != CountText.data() + CountText.size() || Repeats < 0 ||
            Repeats > MaxRepeats)
        {
            UE_LOG(LogLevelEditor, Error, "%s: the repeat count '%s' is not a whole number from 0 to %d. %s",
                   FLevelEditorModule::PressChordCommandName, CountText.c_str(), MaxRepeats, Usage.c_str());
            return false;
        }
    }

    if (LevelEditor.PressChord(*Parsed.Chord, Repeats) == 0)
    {
        UE_LOG(LogLevelEditor, Log, "%s: %s ran no command of the level editor",
               FLevelEditorModule::PressChordCommandName, Parsed.Chord->ToString().c_str());
    }
    return true;
}
void ShowUpdateRate()
{
    std::string Overrides;
    if (GEditor)
    {
        for (const auto& [Name, bRealtime] : GEditor->GetViewportsRealtimeOverrides())
        {
            Overrides +=
                (Overrides.empty() ? "" : ", ") + Name + (bRealtime ? " (realtime)" : " (not realtime)");
        }
    }
    const UEditorPerformanceSettings* Settings = GetDefault<UEditorPerformanceSettings>();
    UE_LOG(LogLevelEditor, Display,
           "Viewport realtime overrides: %s; UI throttling disable requests: %d; CPU throttled when not "
           "foreground: %s",
           Overrides.empty() ? "none" : Overrides.c_str(), FSlateThrottleManager::Get().GetDisableRequests(),
           Settings && Settings->bThrottleCPUWhenNotForeground ? "yes" : "no");
}
} // namespace

int FLevelEditorModule::PressChord(const FInputChord& Chord, int Repeats) const
{
    int Runs = GlobalLevelEditorActions->ProcessCommandBindings(Chord, false) ? 1 : 0;
    for (int Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        Runs += GlobalLevelEditorActions->ProcessCommandBindings(Chord, true) ? 1 : 0;
    }
    return Runs;
}

void FLevelEditorModule::StartupModule()
{
    FModuleManager::Get().LoadModule("ToolMenus");
    if (UToolMenus* Menus = UToolMenus::Get())
    {
        Menus->RegisterMenu(MainMenuName);
        Menus->RegisterMenu(ToolsMenuName);
    }
    PressChordCommand = IConsoleManager::Get().RegisterConsoleCommandWithLineAndStatus(
        PressChordCommandName,
        "Presses a chord in the level editor as a user would, optionally holding it for key repeats: "
        "Editor.PressChord <chord> [Repeats]",
        [this](const std::string& Line) { return RunPressChordCommand(*this, Line); });
    ShowUpdateRateCommand = IConsoleManager::Get().RegisterConsoleCommand(
        ShowUpdateRateCommandName,
        "Logs what keeps the editor updating at full rate: viewport realtime overrides, UI throttling "
        "requests, the background CPU throttle setting",
        FConsoleCommandDelegate(&ShowUpdateRate));
}

void FLevelEditorModule::ShutdownModule()
{
    for (IConsoleObject** Command : {&PressChordCommand, &ShowUpdateRateCommand})
    {
        if (*Command)
        {
            IConsoleManager::Get().UnregisterConsoleObject(*Command, false);
            *Command = nullptr;
        }
    }
    if (UToolMenus* Menus = UToolMenus::Get())
    {
        Menus->RemoveMenu(ToolsMenuName);
        Menus->RemoveMenu(MainMenuName);
    }
}
