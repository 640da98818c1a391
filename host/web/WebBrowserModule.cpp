#include "web/WebBrowserModule.h"

#include <cstdlib>
#include <mutex>

DEFINE_LOG_CATEGORY(LogWebBrowser);

namespace
{
    constexpr const char* DefaultBrowserPath = "/usr/bin/chromium";
    constexpr const char* BrowserPathVariable = "TARVIX_CHROMIUM";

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
