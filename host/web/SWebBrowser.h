#pragma once

#include "core/SWidget.h"
#include "object/Function.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

enum class EWebBrowserConsoleLogSeverity
{
    Default,
    Verbose,
    Debug,
    Info,
    Warning,
    Error,
    Fatal
};

// What a page looked like: a PNG file's bytes and its size in pixels.
struct FWebScreenshot
{
    std::vector<uint8_t> Png;
    int32_t Width = 0;
    int32_t Height = 0;
};

// One function a bound object offers to the page. Invoke receives the page's arguments as a JSON array and
// runs on the game thread; its result settles the page's promise (a failure rejects it with an Error carrying
// the message).
struct FWebBoundFunction
{
    std::string Name;
    std::function<FInvokeResult(const nlohmann::json& Args)> Invoke;
};

// A web view over its own Chromium process, driven through the DevTools protocol (see WebBrowserModule.h for
// the browser-wide options). Every handler and every call from the page into a bound object runs on the game
// thread, delivered through AsyncTask, so the game thread must pump for the page to make progress.
//
// Bound objects appear to the page as window.ue.<name>, with one method per function under its own name and
// its lower-case name, each returning a Promise of the function's JSON result. They are offered only to
// documents whose URL lies in the folder of InitialURL (".../Resources/UI/index.html" ->
// ".../Resources/UI/"); calls from any other document or frame are refused and logged to LogWebBrowser at
// Warning.
class SWebBrowser : public SWidget
{
  public:
    struct FArguments
    {
        std::string InitialURL;
        bool ShowControls = true;
        bool ShowAddressBar = true;
        bool SupportsTransparency = false;
        std::function<void()> OnLoadCompleted;
        std::function<void()> OnLoadError;
        // Source is the URL of the script (or document) that wrote the message; Line is 1-based (0 when
        // unknown).
        std::function<void(const std::string& Message, const std::string& Source, int32_t Line,
                           EWebBrowserConsoleLogSeverity Severity)>
            OnConsoleMessage;
    };

    // Starts a browser process of its own and loads InitialURL. A browser that cannot be started is logged
    // (LogWebBrowser, Error) and reported through OnLoadError; the view stays usable and does nothing.
    static std::shared_ptr<SWebBrowser> Create(const FArguments& Args);

    // Closes the browser process and removes its temporary profile.
    ~SWebBrowser() override;

    // Offers the object's reflected functions (its class's and its super classes') as window.ue.<Name>. The
    // object is held weakly: once it is collected its functions reject. A permanent binding is offered again
    // after every reload and every navigation within the folder; a non-permanent one only to the current
    // document (or, before the first load, to the next one).
    virtual void BindUObject(const std::string& Name, UObject* Object, bool bIsPermanent = true);
    // Removes the binding of that name when it is bound to Object (any object when Object is null).
    virtual void UnbindUObject(const std::string& Name, UObject* Object, bool bIsPermanent = true);

    // The same binding over plain functions, for objects that are not reflected. Rebinding a name replaces
    // it.
    virtual void BindObject(const std::string& Name, std::vector<FWebBoundFunction> Functions,
                            bool bIsPermanent = true);
    virtual void UnbindObject(const std::string& Name);

    // Runs the script in the main frame's current document. Errors reach OnConsoleMessage. Any thread.
    virtual void ExecuteJavascript(const std::string& Script);
    virtual void LoadURL(const std::string& Url);
    virtual void Reload();
    // The main frame's current address (the one that failed to load after a load error).
    virtual std::string GetUrl() const;
    // True once the current document has finished loading, until the next navigation commits.
    virtual bool IsLoaded() const;
    // True once the browser has closed the page by itself after it loaded: its window was closed, or the
    // browser ended. Not when the view closed it, nor when the browser never got a page up.
    virtual bool WasPageClosedByBrowser() const;
    // True while the view has a browser showing its page (loaded or still loading): not closed, not ended.
    virtual bool IsLive() const;

    // Captures the page as the browser draws it (its viewport, in device pixels) as a PNG, once the current
    // document has finished loading. Blocks the calling thread (the game thread: the browser needs nothing
    // from it to load or draw) up to Timeout; false with a message when the view has no live page or the page
    // does not load or draw in time.
    virtual bool CaptureScreenshot(FWebScreenshot& OutShot, std::string& OutError,
                                   std::chrono::milliseconds Timeout = std::chrono::seconds(30));

    // The most recently opened view that is still live; null when none is.
    static std::shared_ptr<SWebBrowser> FindLatestLiveView();

    const FArguments& GetArguments() const { return Arguments; }

    // Tests replace what Create makes (for example with a recording subclass); an empty factory restores the
    // default. Not thread-safe: set it before views are created.
    using FFactory = std::function<std::shared_ptr<SWebBrowser>(const FArguments& Args)>;
    static void SetFactoryForTests(FFactory Factory);

  protected:
    // A view without a browser process: for subclasses that stand in for the browser and override the virtual
    // functions. Create starts the process of a view it made itself.
    explicit SWebBrowser(const FArguments& Args);

  private:
    struct FImpl;

    FArguments Arguments;
    std::shared_ptr<FImpl> Impl; // null for views without a browser process
};
