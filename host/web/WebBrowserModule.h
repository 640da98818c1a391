#pragma once

#include "core/Log.h"
#include "core/ModuleManager.h"

#include <string>
#include <vector>

class IConsoleObject;

DECLARE_LOG_CATEGORY_EXTERN(LogWebBrowser, Log, All);

// The engine module "WebBrowser": the browser-wide options every SWebBrowser reads when it starts its browser
// process. The options are process-wide and thread-safe; changing them affects views created afterwards.
// While loaded, the module offers the console command "WebBrowser.SaveScreenshot <file.png>"
// (SaveScreenshot).
class FWebBrowserModule : public IModuleInterface
{
  public:
    void StartupModule() override;
    void ShutdownModule() override;

    // Saves the page of the most recently opened live web view as a PNG file (a relative path is taken from
    // the working folder; missing folders are made), once the page has loaded. Game thread. False with a
    // message when the path is no writable .png file, no page is open, or the page cannot be captured or
    // written.
    static bool SaveScreenshot(const std::string& File, std::string& OutError);

    // Headless (the default) or a real window. A window needs a desktop: without DISPLAY the browser stays
    // headless.
    static void SetHeadless(bool bHeadless);
    static bool IsHeadless();

    // The Chromium executable, "/usr/bin/chromium" by default. The environment variable TARVIX_CHROMIUM, when
    // set and not empty, overrides both.
    static void SetBrowserPath(const std::string& Path);
    static std::string GetBrowserPath();

    // Extra command-line flags appended to the browser's own.
    static void SetExtraFlags(const std::vector<std::string>& Flags);
    static std::vector<std::string> GetExtraFlags();

    // Lets the browser's own diagnostics through to this process's stderr (silenced by default).
    static void SetShowBrowserOutput(bool bShow);
    static bool GetShowBrowserOutput();

    // How long closing waits for the browser to exit by itself before it is killed.
    static void SetCloseTimeoutMs(int Milliseconds);
    static int GetCloseTimeoutMs();

  private:
    IConsoleObject* SaveScreenshotCommand = nullptr;
};

// Makes the module "WebBrowser" known to the module manager (the editor program calls it at boot).
void RegisterWebBrowserModule();
