// A web view whose browser cannot run reports a load error and stays usable; no Chromium is needed for this.

#include "core/GameThread.h"
#include "core/Log.h"
#include "web/SWebBrowser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

TEST(SWebBrowserStart, ABrowserThatCannotRunIsALoadErrorNotACrash)
{
    FGameThread::BindCurrentThread();
    const char* Previous = std::getenv("TARVIX_CHROMIUM");
    const std::string Saved = Previous ? Previous : "";
    std::vector<std::string> Errors;
    const int Sink = FLog::AddSink(
        [&Errors](const FLogCategory& Category, ELogVerbosity Verbosity, const std::string& Message)
        {
            if (Category.GetName() == "LogWebBrowser" && Verbosity == ELogVerbosity::Error)
            {
                Errors.push_back(Message);
            }
        });

    // A browser that is not there, and one that exits at once.
    const std::pair<const char*, const char*> Cases[] = {
        {"/nonexistent/chromium",
         "Could not start the web browser: the browser executable /nonexistent/chromium was not found"},
        {"/bin/false", "The web browser process ended before the page loaded."},
    };
    for (const auto& [Browser, Expected] : Cases)
    {
        SCOPED_TRACE(Browser);
        ::setenv("TARVIX_CHROMIUM", Browser, 1);
        Errors.clear();
        int LoadErrors = 0;
        SWebBrowser::FArguments Args;
        Args.InitialURL = "file:///nowhere/index.html";
        Args.OnLoadError = [&LoadErrors] { ++LoadErrors; };
        std::shared_ptr<SWebBrowser> View = SWebBrowser::Create(Args);
        View->BindObject("x", {});
        View->ExecuteJavascript("1");
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (LoadErrors == 0 && std::chrono::steady_clock::now() < Deadline)
        {
            FGameThread::WaitForTasks(std::chrono::milliseconds(20));
            FGameThread::PumpTasks();
        }
        // Nothing to capture, and no page to offer the console's screenshot command.
        FWebScreenshot Shot;
        std::string CaptureError;
        EXPECT_FALSE(View->IsLive());
        EXPECT_FALSE(View->CaptureScreenshot(Shot, CaptureError, std::chrono::seconds(1)));
        EXPECT_EQ(CaptureError, "the view has no open page");
        EXPECT_EQ(SWebBrowser::FindLatestLiveView(), nullptr);
        View->LoadURL("file:///nowhere/other.html");
        FGameThread::PumpTasks();
        View.reset();
        EXPECT_EQ(LoadErrors, 1);
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0].rfind(Expected, 0), 0u) << Errors[0];
    }

    FLog::RemoveSink(Sink);
    if (Previous)
    {
        ::setenv("TARVIX_CHROMIUM", Saved.c_str(), 1);
    }
    else
    {
        ::unsetenv("TARVIX_CHROMIUM");
    }
}
