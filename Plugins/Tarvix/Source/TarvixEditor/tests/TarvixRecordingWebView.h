#pragma once
// A web view without a browser: it keeps its arguments and binding and records the scripts it is
// asked to run, so tests can read the answers the page would receive.

#include "core/ModuleManager.h"
#include "web/SWebBrowser.h"
#include "web/WebBrowserModule.h"

#include <memory>
#include <string>
#include <vector>

namespace TarvixTest
{
class FRecordingWebBrowser : public SWebBrowser
{
  public:
    explicit FRecordingWebBrowser(const FArguments& Args) : SWebBrowser(Args) {}

    void BindUObject(const std::string& Name, UObject* Object, bool bIsPermanent) override
    {
        BoundName = Name;
        BoundObject = Object;
        bBoundPermanent = bIsPermanent;
    }
    void ExecuteJavascript(const std::string& Script) override { Scripts->push_back(Script); }

    std::string BoundName;
    UObject* BoundObject = nullptr;
    bool bBoundPermanent = false;
    std::shared_ptr<std::vector<std::string>> Scripts = std::make_shared<std::vector<std::string>>();
};

// A view for a bridge, and the scripts it runs (which outlive the view).
struct FRecordingWebView
{
    std::shared_ptr<SWebBrowser> View;
    std::shared_ptr<std::vector<std::string>> Scripts;
};

inline FRecordingWebView MakeRecordingWebView()
{
    auto View = std::make_shared<FRecordingWebBrowser>(SWebBrowser::FArguments());
    return FRecordingWebView{View, View->Scripts};
}

// Every web view created from now on records instead of starting a browser.
inline void UseRecordingWebViews()
{
    SWebBrowser::SetFactoryForTests([](const SWebBrowser::FArguments& Args)
                                    { return std::make_shared<FRecordingWebBrowser>(Args); });
}

inline std::shared_ptr<FRecordingWebBrowser> RecordedWebView(const std::shared_ptr<SWidget>& Widget)
{
    return std::dynamic_pointer_cast<FRecordingWebBrowser>(Widget);
}
} // namespace TarvixTest

inline void RegisterWebBrowserModuleForTests()
{
    if (!FModuleManager::Get().IsModuleKnown("WebBrowser"))
    {
        RegisterWebBrowserModule();
    }
}
