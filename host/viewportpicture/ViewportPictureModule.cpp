#include "viewportpicture/ViewportPictureModule.h"

#include "core/Log.h"
#include "core/ModuleManager.h"
#include "editor/ConsoleManager.h"
#include "editor/Editor.h"
#include "editor/LevelEditorViewport.h"
#include "viewportpicture/ViewportPicture.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

FLogCategory LogViewportPicture("LogViewportPicture", ELogVerbosity::Log);

namespace
{
constexpr const char* SaveCommand = "Editor.SaveViewportScreenshot";
constexpr const char* ClickCommand = "Editor.ClickViewport";
constexpr const char* SizeCommand = "Editor.SetViewportSize";
constexpr const char* DPICommand = "Editor.SetViewportDPIScale";

std::string Trimmed(const std::string& Line)
{
    const size_t First = Line.find_first_not_of(" \t\r\n");
    if (First == std::string::npos)
    {
        return "";
    }
    std::string Text = Line.substr(First, Line.find_last_not_of(" \t\r\n") - First + 1);
    if (Text.size() >= 2 && (Text.front() == '"' || Text.front() == '\'') && Text.back() == Text.front())
    {
        Text = Text.substr(1, Text.size() - 2);
    }
    return Text;
}

std::vector<std::string> Words(const std::string& Line)
{
    std::istringstream Stream(Line);
    std::vector<std::string> Result;
    for (std::string Word; Stream >> Word;)
    {
        Result.push_back(Word);
    }
    return Result;
}

// A whole decimal integer within [Min, Max].
bool ParseInt(const std::string& Text, long Min, long Max, int32_t& Out)
{
    char* End = nullptr;
    const long Value = std::strtol(Text.c_str(), &End, 10);
    if (Text.empty() || *End != '\0' || Value < Min || Value > Max)
    {
        return false;
    }
    Out = int32_t(Value);
    return true;
}

bool Fail(const char* Command, const std::string& Message)
{
    UE_LOG(LogViewportPicture, Error, "%s: %s", Command, Message.c_str());
    return false;
}

FLevelEditorViewportClient* ActiveViewport()
{
    return GEditor ? GEditor->GetActiveLevelViewportClient() : nullptr;
}

bool RunSave(const std::string& Line)
{
    FLevelEditorViewportClient* Client = ActiveViewport();
    const std::string File = Trimmed(Line);
    if (!Client)
    {
        return Fail(SaveCommand, "there is no level viewport");
    }
    if (File.empty())
    {
        return Fail(SaveCommand, std::string("give the PNG file to write: ") + SaveCommand + " <file.png>");
    }
    std::string Error;
    if (!FViewportPicture::Save(*Client, File, Error))
    {
        return Fail(SaveCommand, Error);
    }
    UE_LOG(LogViewportPicture, Log, "Saved the viewport picture %s", File.c_str());
    return true;
}

bool RunClick(const std::string& Line)
{
    FLevelEditorViewportClient* Client = ActiveViewport();
    const std::vector<std::string> Args = Words(Line);
    const std::string Usage = std::string("Usage: ") + ClickCommand + " <x> <y> [left|right]";
    FIntPoint Pixel;
    if (!Client)
    {
        return Fail(ClickCommand, "there is no level viewport");
    }
    const FIntPoint Size = Client->GetViewport()->GetSizeXY();
    if ((Args.size() != 2 && Args.size() != 3) || !ParseInt(Args[0], 0, Size.X - 1, Pixel.X) ||
        !ParseInt(Args[1], 0, Size.Y - 1, Pixel.Y))
    {
        return Fail(ClickCommand, Usage + ", a pixel inside the " + std::to_string(Size.X) + " x " +
                                      std::to_string(Size.Y) + " viewport");
    }
    const std::string Button = Args.size() == 3 ? FName::ToLower(Args[2]) : "left";
    if (Button != "left" && Button != "right")
    {
        return Fail(ClickCommand, Usage);
    }
    const bool bConsumed = Client->ReceiveClick(
        FViewportClick(Button == "left" ? EKeys::LeftMouseButton : EKeys::RightMouseButton, Pixel));
    UE_LOG(LogViewportPicture, Log, "%s click at %d, %d: %s", Button.c_str(), Pixel.X, Pixel.Y,
           bConsumed ? "handled" : "not handled");
    return true;
}

bool RunSize(const std::string& Line)
{
    FLevelEditorViewportClient* Client = ActiveViewport();
    const std::vector<std::string> Args = Words(Line);
    FIntPoint Size;
    if (!Client)
    {
        return Fail(SizeCommand, "there is no level viewport");
    }
    if (Args.size() != 2 || !ParseInt(Args[0], 1, 16384, Size.X) || !ParseInt(Args[1], 1, 16384, Size.Y))
    {
        return Fail(SizeCommand,
                    std::string("Usage: ") + SizeCommand + " <width> <height>, 1 to 16384 pixels each");
    }
    Client->GetViewport()->SetSizeXY(Size);
    Client->Invalidate();
    return true;
}

bool RunDPI(const std::string& Line)
{
    FLevelEditorViewportClient* Client = ActiveViewport();
    const std::vector<std::string> Args = Words(Line);
    char* End = nullptr;
    const double Scale = Args.size() == 1 ? std::strtod(Args[0].c_str(), &End) : 0.0;
    if (!Client)
    {
        return Fail(DPICommand, "there is no level viewport");
    }
    if (Args.size() != 1 || *End != '\0' || !std::isfinite(Scale) || Scale < 0.25 || Scale > 8.0)
    {
        return Fail(DPICommand, std::string("Usage: ") + DPICommand + " <scale>, from 0.25 to 8");
    }
    Client->SetDPIScale(float(Scale));
    return true;
}

class FViewportPictureModule : public IModuleInterface
{
  public:
    void StartupModule() override
    {
        IConsoleManager& Console = IConsoleManager::Get();
        Commands = {
            Console.RegisterConsoleCommandWithLineAndStatus(
                SaveCommand,
                "Saves the active level viewport as a PNG picture: Editor.SaveViewportScreenshot <file.png>",
                &RunSave),
            Console.RegisterConsoleCommandWithLineAndStatus(
                ClickCommand,
                "Clicks a pixel of the active level viewport: Editor.ClickViewport <x> <y> [left|right]",
                &RunClick),
            Console.RegisterConsoleCommandWithLineAndStatus(
                SizeCommand,
                "Sets the active level viewport's size in pixels: Editor.SetViewportSize <width> <height>",
                &RunSize),
            Console.RegisterConsoleCommandWithLineAndStatus(
                DPICommand,
                "Sets the DPI scale of the active level viewport: Editor.SetViewportDPIScale <scale>",
                &RunDPI),
        };
    }
    void ShutdownModule() override
    {
        for (IConsoleObject* Command : Commands)
        {
            if (Command)
            {
                IConsoleManager::Get().UnregisterConsoleObject(Command, false);
            }
        }
        Commands.clear();
    }

  private:
    std::vector<IConsoleObject*> Commands;
};
} // namespace

void RegisterViewportPictureModule()
{
    if (!FModuleManager::Get().IsModuleKnown("ViewportPicture"))
    {
        FModuleManager::Get().RegisterModule("ViewportPicture",
                                             [] { return std::make_unique<FViewportPictureModule>(); });
    }
}
