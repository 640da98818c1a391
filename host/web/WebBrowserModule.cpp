#include "web/WebBrowserModule.h"

#include "core/FileHelper.h"
#include "core/Paths.h"
#include "editor/ConsoleManager.h"
#include "web/SWebBrowser.h"
#include "web/WebPageRules.h"

#include <cstdlib>
#include <mutex>

DEFINE_LOG_CATEGORY(LogWebBrowser);

namespace
{
constexpr const char* DefaultBrowserPath = "/usr/bin/chromium";
constexpr const char* BrowserPathVariable = "TARVIX_CHROMIUM";
constexpr const char* SaveScreenshotName = "WebBrowser.SaveScreenshot";

// The command's argument: the whole line, trimmed, without one pair of surrounding quotes (paths may hold
// spaces).
std::string PathArgument(const std::string& Line)
{
    const size_t First = Line.find_first_not_of(" \t\r\n");
    if (First == std::string::npos)
    {
        return "";
    }
    std::string Path = Line.substr(First, Line.find_last_not_of(" \t\r\n") - First + 1);
    if (Path.size() >= 2 && (Path.front() == '"' || Path.front() == '\'') && Path.back() == Path.front())
    {
        Path = Path.substr(1, Path.size() - 2);
    }
    return Path;
}

struct FOptions
{
    std::mutex Mutex;
    bool bHeadless = true;
    std::string BrowserPath = DefaultBrowserPath;
    std::vector<std::string> ExtraFlags;
    bool bShowBrowserOutput = false;
    int CloseTimeoutMs = 3000;
};

FOptions& Options()
{
    static FOptions Instance;
    return Instance;
}
} // namespace

void FWebBrowserModule::StartupModule()
{
    SaveScreenshotCommand = IConsoleManager::Get().RegisterConsoleCommandWithLineAndStatus(
        SaveScreenshotName,
        "Saves the most recently opened web page, once loaded, as a PNG file: WebBrowser.SaveScreenshot "
        "<file.png>",
        [](const std::string& Line)
        {
            std::string Error;
            if (!SaveScreenshot(PathArgument(Line), Error))
            {
                UE_LOG(LogWebBrowser, Error, "%s: %s", SaveScreenshotName, Error.c_str());
                return false;
            }
            return true;
        });
}

void FWebBrowserModule::ShutdownModule()
{
    if (SaveScreenshotCommand)
    {
        IConsoleManager::Get().UnregisterConsoleObject(SaveScreenshotCommand, false);
        SaveScreenshotCommand = nullptr;
    }
}

bool FWebBrowserModule::SaveScreenshot(const std::string& File, std::string& OutError)
{
    if (File.empty())
    {
        OutError = "give the PNG file to write: " + std::string(SaveScreenshotName) + " <file.png>";
        return false;
    }
    const std::string Path = FPaths::ConvertRelativePathToFull(File);
    if (std::string Problem = WebPageRules::ScreenshotPathProblem(Path); !Problem.empty())
    {
        OutError = std::move(Problem);
        return false;
    }
    const std::shared_ptr<SWebBrowser> View = SWebBrowser::FindLatestLiveView();
    if (!View)
    {
        OutError = "no web page is open";
        return false;
    }
    FWebScreenshot Shot;
    std::string CaptureError;
    if (!View->CaptureScreenshot(Shot, CaptureError))
    {
        OutError = "cannot capture " + View->GetUrl() + ": " + CaptureError;
        return false;
    }
    if (!FFileHelper::SaveArrayToFile(Shot.Png, Path))
    {
        OutError = "cannot write '" + Path + "'";
        return false;
    }
    UE_LOG(LogWebBrowser, Log, "Saved %s (%d x %d pixels) as %s", View->GetUrl().c_str(), Shot.Width,
           Shot.Height, Path.c_str());
    return true;
}

void FWebBrowserModule::SetHeadless(bool bHeadless)
{
    std::lock_guard Lock(Options().Mutex);
    Options().bHeadless = bHeadless;
}

bool FWebBrowserModule::IsHeadless()
{
    std::lock_guard Lock(Options().Mutex);
    return Options().bHeadless;
}

void FWebBrowserModule::SetBrowserPath(const std::string& Path)
{
    std::lock_guard Lock(Options().Mutex);
    Options().BrowserPath = Path.empty() ? DefaultBrowserPath : Path;
}

std::string FWebBrowserModule::GetBrowserPath()
{
    if (const char* Override = std::getenv(BrowserPathVariable); Override && *Override)
    {
        return Override;
    }
    std::lock_guard Lock(Options().Mutex);
    return Options().BrowserPath;
}

void FWebBrowserModule::SetExtraFlags(const std::vector<std::string>& Flags)
{
    std::lock_guard Lock(Options().Mutex);
    Options().ExtraFlags = Flags;
}

std::vector<std::string> FWebBrowserModule::GetExtraFlags()
{
    std::lock_guard Lock(Options().Mutex);
    return Options().ExtraFlags;
}

void FWebBrowserModule::SetShowBrowserOutput(bool bShow)
{
    std::lock_guard Lock(Options().Mutex);
    Options().bShowBrowserOutput = bShow;
}

bool FWebBrowserModule::GetShowBrowserOutput()
{
    std::lock_guard Lock(Options().Mutex);
    return Options().bShowBrowserOutput;
}

void FWebBrowserModule::SetCloseTimeoutMs(int Milliseconds)
{
    std::lock_guard Lock(Options().Mutex);
    Options().CloseTimeoutMs = Milliseconds < 0 ? 0 : Milliseconds;
}

int FWebBrowserModule::GetCloseTimeoutMs()
{
    std::lock_guard Lock(Options().Mutex);
    return Options().CloseTimeoutMs;
}

void RegisterWebBrowserModule()
{
    FModuleManager::Get().RegisterModule("WebBrowser", [] { return std::make_unique<FWebBrowserModule>(); });
}
