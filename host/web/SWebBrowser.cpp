#include "web/SWebBrowser.h"

#include "object/Class.h"
#include "object/WeakObjectPtr.h"

#include "core/Base64.h"
#include "core/GameThread.h"
#include "web/ChromiumProcess.h"
#include "web/DevToolsConnection.h"
#include "web/WebBrowserModule.h"
#include "web/WebPageRules.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <unistd.h>

using FJson = nlohmann::json;

namespace
{
// The native function the page-side runtime calls; documents outside the folder may see it, but the host
// refuses every call they make.
constexpr const char* ChannelName = "__tarvixHostCall";

SWebBrowser::FFactory& FactoryForTests()
{
    static SWebBrowser::FFactory Factory;
    return Factory;
}

// Every view Create made, oldest first, for FindLatestLiveView.
struct FOpenedViews
{
    std::mutex Mutex;
    std::vector<std::weak_ptr<SWebBrowser>> Views;
};

FOpenedViews& OpenedViews()
{
    static FOpenedViews Instance;
    return Instance;
}

void RememberView(const std::shared_ptr<SWebBrowser>& View)
{
    std::lock_guard Lock(OpenedViews().Mutex);
    auto& Views = OpenedViews().Views;
    std::erase_if(Views, [](const std::weak_ptr<SWebBrowser>& Weak) { return Weak.expired(); });
    Views.push_back(View);
}

// Width and height from a PNG's header chunk; false when the bytes are no PNG.
bool ReadPngSize(const std::vector<uint8_t>& Png, int32_t& OutWidth, int32_t& OutHeight)
{
    static constexpr uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (Png.size() < 24 || !std::equal(std::begin(Signature), std::end(Signature), Png.begin()) ||
        std::string_view(reinterpret_cast<const char*>(Png.data()) + 12, 4) != "IHDR")
    {
        return false;
    }
    const auto BigEndian = [&Png](size_t At)
    {
        return static_cast<int32_t>((uint32_t(Png[At]) << 24) | (uint32_t(Png[At + 1]) << 16) |
                                    (uint32_t(Png[At + 2]) << 8) | uint32_t(Png[At + 3]));
    };
    OutWidth = BigEndian(16);
    OutHeight = BigEndian(20);
    return OutWidth > 0 && OutHeight > 0;
}

std::string StringField(const FJson& Object, const char* Key)
{
    const auto Found = Object.find(Key);
    return Found != Object.end() && Found->is_string() ? Found->get<std::string>() : std::string();
}

int32_t OneBasedLine(const FJson& Object, const char* Key)
{
    const auto Found = Object.find(Key);
    return Found != Object.end() && Found->is_number_integer() ? Found->get<int32_t>() + 1 : 0;
}

// A command to send once the lock that decided it is released.
struct FCommand
{
    std::string Method;
    FJson Params;
    FDevToolsConnection::FResponseHandler OnResponse;
};
} // namespace

struct SWebBrowser::FImpl : public std::enable_shared_from_this<SWebBrowser::FImpl>
{
    // A JavaScript realm the page has: a document's main world (bDefault) or another world in a frame.
    struct FContext
    {
        std::string UniqueId;
        std::string FrameId;
        std::string
            Url; // the document's address when the realm was made, kept current for same-document moves
        bool bDefault = false;
    };

    struct FBinding
    {
        std::vector<FWebBoundFunction> Functions;
        bool bPermanent = true;
        std::optional<FWeakObjectHandle> Object; // the bound UObject, for UnbindUObject
        uint64_t Generation = 0;
        std::string ScriptId;       // its new-document script, once the browser named it
        bool bAwaitingHome = false; // non-permanent, waiting for the next document
        std::string HomeContext;    // non-permanent: the one document it is offered to
    };

    explicit FImpl(const FArguments& InArgs) : Args(InArgs) {}
    ~FImpl() { Close(); }

    // ---- Lifetime -----------------------------------------------------------------------------------------

    bool Start()
    {
        Folder = WebPageRules::FolderOfFileUrl(Args.InitialURL);
        CurrentUrl = Args.InitialURL;

        std::string Error;
        const std::string Profile = FChromiumProcess::CreateProfileDir(Error);
        if (Profile.empty())
        {
            return Fail(Error);
        }
        Process.TakeProfileDir(Profile);

        WebPageRules::FBrowserLaunch Launch;
        Launch.ProfileDir = Profile;
        const char* Display = std::getenv("DISPLAY");
        Launch.bHeadless = FWebBrowserModule::IsHeadless() || !Display || !*Display;
        Launch.bRunningAsRoot = ::geteuid() == 0;
        Launch.bAppWindow = !Args.ShowAddressBar && !Args.ShowControls;
        Launch.ExtraFlags = FWebBrowserModule::GetExtraFlags();
        StartUrl = WebPageRules::StartPageUrl(Launch);
        if (!Process.Launch(FWebBrowserModule::GetBrowserPath(), WebPageRules::BrowserArguments(Launch),
                            FWebBrowserModule::GetShowBrowserOutput(), Error))
        {
            return Fail(Error);
        }

        Connection = std::make_unique<FDevToolsConnection>(Process.GetReadFd(), Process.GetWriteFd());
        StartDeadline = std::chrono::steady_clock::now() + StartTimeout;
        Connection->Start([this](const std::string& Method, const FJson& Params, const std::string& Session)
                          { OnEvent(Method, Params, Session); },
                          [this] { OnConnectionClosed(); }, [this] { OnQuiet(); });
        ListTargets(1);
        return true;
    }

    bool Fail(const std::string& Message)
    {
        UE_LOG(LogWebBrowser, Error, "Could not start the web browser: %s", Message.c_str());
        {
            std::lock_guard Lock(Mutex);
            bDead = true;
        }
        PostLoadError();
        return false;
    }

    void Close()
    {
        {
            std::lock_guard Lock(Mutex);
            if (bClosing)
            {
                return;
            }
            bClosing = true;
            PendingCommands.clear();
        }
        if (Connection && Process.IsRunning())
        {
            Connection->Send("Browser.close", FJson::object());
            if (!Process.WaitForExit(FWebBrowserModule::GetCloseTimeoutMs()))
            {
                UE_LOG(LogWebBrowser, Warning, "The browser did not close in time and was stopped.");
            }
        }
        Process.Terminate();
        if (Connection)
        {
            Connection->Join();
        }
        Process.RemoveProfileDir();
    }

    bool IsClosing() const
    {
        std::lock_guard Lock(Mutex);
        return bClosing;
    }

    // Runs Fn on the game thread, unless the view has closed by then.
    void Post(std::function<void(FImpl&)> Fn)
    {
        AsyncTask(ENamedThreads::GameThread,
                  [Weak = weak_from_this(), Fn = std::move(Fn)]
                  {
                      if (const std::shared_ptr<FImpl> Self = Weak.lock(); Self && !Self->IsClosing())
                      {
                          Fn(*Self);
                      }
                  });
    }

    void PostLoadError()
    {
        Post(
            [](FImpl& Self)
            {
                if (Self.Args.OnLoadError)
                {
                    Self.Args.OnLoadError();
                }
            });
    }

    void PostConsole(std::string Message, std::string Source, int32_t Line,
                     EWebBrowserConsoleLogSeverity Severity)
    {
        Post(
            [Message = std::move(Message), Source = std::move(Source), Line, Severity](FImpl& Self)
            {
                if (Self.Args.OnConsoleMessage)
                {
                    Self.Args.OnConsoleMessage(Message, Source, Line, Severity);
                }
            });
    }

    void Send(std::vector<FCommand> Commands)
    {
        if (Commands.empty() || !Connection)
        {
            return;
        }
        std::string Session;
        {
            std::lock_guard Lock(Mutex);
            Session = SessionId;
        }
        for (FCommand& Command : Commands)
        {
            Connection->Send(Command.Method, Command.Params, Session, std::move(Command.OnResponse));
        }
    }

    // Sends the command now, or after set-up when the page session is not ready yet.
    void SendWhenReady(FCommand Command)
    {
        {
            std::lock_guard Lock(Mutex);
            if (bDead || bClosing)
            {
                return;
            }
            if (!bReady)
            {
                PendingCommands.push_back(std::move(Command));
                return;
            }
        }
        std::vector<FCommand> Commands;
        Commands.push_back(std::move(Command));
        Send(std::move(Commands));
    }

    // ---- Session set-up (reader thread) -------------------------------------------------------------------

    // Finds the page to drive and attaches to it; Attempt counts the tries (see Attach).
    void ListTargets(int Attempt)
    {
        Connection->Send("Target.getTargets", FJson::object(), {},
                         [this, Attempt](const FJson& Result, const FJson& ResponseError)
                         { OnTargets(Result, ResponseError, Attempt); });
    }

    void OnTargets(const FJson& Result, const FJson& Error, int Attempt)
    {
        if (IsClosing())
        {
            return;
        }
        if (!Error.is_null())
        {
            UE_LOG(LogWebBrowser, Error, "The browser did not list its pages: %s",
                   WebPageRules::JsonText(Error).c_str());
        }
        if (const std::string Page =
                WebPageRules::ChooseStartPage(Result.value("targetInfos", FJson::array()), StartUrl);
            !Page.empty())
        {
            Attach(Page, Attempt);
            return;
        }
        Connection->Send("Target.createTarget", {{"url", StartUrl}}, {},
                         [this, Attempt](const FJson& Created, const FJson& CreateError)
                         {
                             if (IsClosing())
                             {
                                 return;
                             }
                             if (!CreateError.is_null())
                             {
                                 UE_LOG(LogWebBrowser, Error, "The browser could not open a page: %s",
                                        WebPageRules::JsonText(CreateError).c_str());
                                 PostLoadError();
                                 return;
                             }
                             Attach(StringField(Created, "targetId"), Attempt);
                         });
    }

    // A page listed a moment ago may be gone when the attach arrives (a windowed browser replaces pages of
    // its own while it starts): the targets are listed again, a few times, before the view gives up.
    void Attach(const std::string& TargetId, int Attempt)
    {
        Connection->Send("Target.attachToTarget", {{"targetId", TargetId}, {"flatten", true}}, {},
                         [this, TargetId, Attempt](const FJson& Result, const FJson& Error)
                         {
                             // A view that closed the browser meanwhile was not refused a page: nothing to
                             // report.
                             if (IsClosing())
                             {
                                 return;
                             }
                             const std::string Session = StringField(Result, "sessionId");
                             if (Error.is_null() && !Session.empty())
                             {
                                 OnAttached(TargetId, Session);
                                 return;
                             }
                             if (Attempt < MaxAttachAttempts)
                             {
                                 UE_LOG(LogWebBrowser, Log,
                                        "The browser's page %s went away before the view attached "
                                        "(%s); looking again.",
                                        TargetId.c_str(), WebPageRules::JsonText(Error).c_str());
                                 ListTargets(Attempt + 1);
                                 return;
                             }
                             UE_LOG(LogWebBrowser, Error,
                                    "Could not attach to the browser's page after %d tries: %s", Attempt,
                                    WebPageRules::JsonText(Error).c_str());
                             PostLoadError();
                         });
    }

    void OnAttached(const std::string& TargetId, const std::string& Session)
    {
        std::vector<FCommand> Commands;
        {
            std::lock_guard Lock(Mutex);
            SessionId = Session;
            MainFrameId = TargetId;
            Commands.push_back({"Runtime.addBinding", {{"name", ChannelName}}, {}});
            Commands.push_back({"Page.enable", FJson::object(), {}});
            Commands.push_back({"Runtime.enable", FJson::object(), {}});
            Commands.push_back({"Log.enable", FJson::object(), {}});
            Commands.push_back({"Page.addScriptToEvaluateOnNewDocument",
                                {{"source", WebPageRules::RuntimeScript(ChannelName, Folder)}},
                                {}});
            for (auto& [Name, Binding] : Bindings)
            {
                AppendInstall(Name, Binding, Commands);
            }
        }
        // Navigation waits for every set-up command: the browser may act on a navigation before it has
        // enabled the page's events or registered the scripts that must run in the new document.
        const auto Remaining = std::make_shared<std::atomic<int>>(static_cast<int>(Commands.size()));
        for (FCommand& Command : Commands)
        {
            Command.OnResponse = [this, Remaining, Inner = std::move(Command.OnResponse),
                                  Method = Command.Method](const FJson& Result, const FJson& Error)
            {
                if (!Error.is_null())
                {
                    UE_LOG(LogWebBrowser, Warning, "%s failed: %s", Method.c_str(),
                           WebPageRules::JsonText(Error).c_str());
                }
                if (Inner)
                {
                    Inner(Result, Error);
                }
                if (--*Remaining == 0)
                {
                    OnSetupDone();
                }
            };
        }
        Send(std::move(Commands));
    }

    void OnSetupDone()
    {
        std::vector<FCommand> Commands;
        {
            std::lock_guard Lock(Mutex);
            bReady = true;
            Commands.swap(PendingCommands);
        }
        Send(std::move(Commands));
    }

    // ---- Bindings -----------------------------------------------------------------------------------------

    const FContext* MainContext() const
    {
        for (const auto& [Id, Context] : Contexts)
        {
            if (Context.bDefault && Context.FrameId == MainFrameId)
            {
                return &Context;
            }
        }
        return nullptr;
    }

    FCommand EvaluateIn(const std::string& UniqueContextId, std::string Expression)
    {
        return {"Runtime.evaluate",
                {{"expression", std::move(Expression)}, {"uniqueContextId", UniqueContextId}},
                {}};
    }

    FCommand AddNewDocumentScript(const std::string& Name, uint64_t Generation, std::string Source)
    {
        return {"Page.addScriptToEvaluateOnNewDocument",
                {{"source", std::move(Source)}},
                [this, Name, Generation](const FJson& Result, const FJson&)
                { OnScriptRegistered(Name, Generation, StringField(Result, "identifier")); }};
    }

    // Offers the binding to the documents it belongs to (lock held; the page session exists).
    void AppendInstall(const std::string& Name, FBinding& Binding, std::vector<FCommand>& Out)
    {
        std::vector<std::string> Names;
        for (const FWebBoundFunction& Function : Binding.Functions)
        {
            Names.push_back(Function.Name);
        }
        const std::string Define = WebPageRules::DefineObjectScript(Name, Names);
        if (Binding.bPermanent)
        {
            Out.push_back(AddNewDocumentScript(Name, Binding.Generation, Define));
            // The runtime of documents outside the folder ignores the definition.
            for (const auto& [Id, Context] : Contexts)
            {
                if (Context.bDefault)
                {
                    Out.push_back(EvaluateIn(Context.UniqueId, Define));
                }
            }
            return;
        }
        const FContext* Main = MainContext();
        if (bLoaded && Main)
        {
            Binding.HomeContext = Main->UniqueId;
            Out.push_back(EvaluateIn(Main->UniqueId, Define));
        }
        else
        {
            Binding.bAwaitingHome = true;
            Out.push_back(AddNewDocumentScript(Name, Binding.Generation, Define));
        }
    }

    void OnScriptRegistered(const std::string& Name, uint64_t Generation, const std::string& Identifier)
    {
        if (Identifier.empty())
        {
            return;
        }
        {
            std::lock_guard Lock(Mutex);
            const auto Found = Bindings.find(Name);
            if (Found != Bindings.end() && Found->second.Generation == Generation &&
                (Found->second.bPermanent || Found->second.bAwaitingHome))
            {
                Found->second.ScriptId = Identifier;
                return;
            }
        }
        // The binding went away (or found its document) while the browser registered the script.
        Send({{"Page.removeScriptToEvaluateOnNewDocument", {{"identifier", Identifier}}, {}}});
    }

    void Bind(const std::string& Name, std::vector<FWebBoundFunction> Functions, bool bPermanent,
              std::optional<FWeakObjectHandle> Object)
    {
        std::vector<FCommand> Commands;
        {
            std::lock_guard Lock(Mutex);
            if (const auto Old = Bindings.find(Name); Old != Bindings.end())
            {
                AppendRemove(Name, Old->second, Commands);
                Bindings.erase(Old);
            }
            FBinding& Binding = Bindings[Name];
            Binding.Functions = std::move(Functions);
            Binding.bPermanent = bPermanent;
            Binding.Object = Object;
            Binding.Generation = NextGeneration++;
            if (!SessionId.empty() && !bDead && !bClosing)
            {
                AppendInstall(Name, Binding, Commands);
            }
        }
        Send(std::move(Commands));
    }

    void AppendRemove(const std::string& Name, const FBinding& Binding, std::vector<FCommand>& Out)
    {
        if (SessionId.empty())
        {
            return;
        }
        if (!Binding.ScriptId.empty())
        {
            Out.push_back(
                {"Page.removeScriptToEvaluateOnNewDocument", {{"identifier", Binding.ScriptId}}, {}});
        }
        for (const auto& [Id, Context] : Contexts)
        {
            if (Context.bDefault)
            {
                Out.push_back(EvaluateIn(Context.UniqueId, WebPageRules::RemoveObjectScript(Name)));
            }
        }
    }

    void Unbind(const std::string& Name, std::optional<FWeakObjectHandle> Object)
    {
        std::vector<FCommand> Commands;
        {
            std::lock_guard Lock(Mutex);
            const auto Found = Bindings.find(Name);
            if (Found == Bindings.end() || (Object && Found->second.Object != Object))
            {
                return;
            }
            AppendRemove(Name, Found->second, Commands);
            Bindings.erase(Found);
        }
        Send(std::move(Commands));
    }

    // A new main-frame document: non-permanent bindings waiting for it find their home, older ones expire.
    void OnMainDocumentContext(const FContext& Context, std::vector<FCommand>& Out)
    {
        for (auto It = Bindings.begin(); It != Bindings.end();)
        {
            FBinding& Binding = It->second;
            if (Binding.bPermanent)
            {
                ++It;
                continue;
            }
            if (Binding.bAwaitingHome)
            {
                Binding.bAwaitingHome = false;
                Binding.HomeContext = Context.UniqueId;
                if (!Binding.ScriptId.empty())
                {
                    Out.push_back(
                        {"Page.removeScriptToEvaluateOnNewDocument", {{"identifier", Binding.ScriptId}}, {}});
                    Binding.ScriptId.clear();
                }
                ++It;
            }
            else if (Binding.HomeContext != Context.UniqueId)
            {
                It = Bindings.erase(It);
            }
            else
            {
                ++It;
            }
        }
    }

    // A call from the page through the channel (reader thread): only documents in the folder may call, and a
    // non-permanent binding only from its own document.
    void OnBindingCalled(const FJson& Params)
    {
        if (StringField(Params, "name") != ChannelName)
        {
            return;
        }
        const std::optional<WebPageRules::FBoundCall> Call =
            WebPageRules::ParseBoundCall(StringField(Params, "payload"));
        const auto ContextId = Params.find("executionContextId");
        std::string Url;
        std::string UniqueId;
        bool bAllowed = false;
        {
            std::lock_guard Lock(Mutex);
            const auto Found = ContextId != Params.end() && ContextId->is_number_integer()
                                   ? Contexts.find(ContextId->get<int64_t>())
                                   : Contexts.end();
            if (Found != Contexts.end())
            {
                Url = Found->second.Url;
                UniqueId = Found->second.UniqueId;
                bAllowed = Found->second.bDefault && WebPageRules::IsDocumentInFolder(Url, Folder);
            }
            if (bAllowed && Call)
            {
                const auto Binding = Bindings.find(Call->Object);
                if (Binding != Bindings.end() && !Binding->second.bPermanent)
                {
                    bAllowed = Binding->second.HomeContext == UniqueId;
                }
            }
        }
        if (!Call)
        {
            UE_LOG(LogWebBrowser, Warning, "Ignored a malformed call from %s",
                   Url.empty() ? "an unknown document" : Url.c_str());
            return;
        }
        if (!bAllowed)
        {
            UE_LOG(LogWebBrowser, Warning, "Refused call to %s.%s from %s", Call->Object.c_str(),
                   Call->Function.c_str(), Url.empty() ? "an unknown document" : Url.c_str());
            return;
        }
        Post([Call = *Call, UniqueId](FImpl& Self) { Self.RunBoundCall(Call, UniqueId); });
    }

    // Game thread: runs the bound function and settles the page's promise.
    void RunBoundCall(const WebPageRules::FBoundCall& Call, const std::string& UniqueId)
    {
        FWebBoundFunction Function;
        bool bFound = false;
        bool bBound = false;
        {
            std::lock_guard Lock(Mutex);
            if (const auto Binding = Bindings.find(Call.Object); Binding != Bindings.end())
            {
                bBound = true;
                if (const FWebBoundFunction* Found =
                        WebPageRules::FindBoundFunction(Binding->second.Functions, Call.Function))
                {
                    Function = *Found;
                    bFound = true;
                }
            }
        }
        FInvokeResult Result;
        if (!bBound)
        {
            Result = FInvokeResult::Fail("window.ue." + Call.Object + " is not bound");
        }
        else if (!bFound || !Function.Invoke)
        {
            Result = FInvokeResult::Fail("window.ue." + Call.Object + " has no function " + Call.Function);
        }
        else
        {
            try
            {
                Result = Function.Invoke(Call.Args);
            }
            catch (const std::exception& Error)
            {
                Result = FInvokeResult::Fail(Call.Function + " failed: " + Error.what());
            }
            catch (...)
            {
                Result = FInvokeResult::Fail(Call.Function + " failed");
            }
        }
        const std::string Script = Result.bOk ? WebPageRules::SettleScript(Call.Id, true, Result.Value)
                                              : WebPageRules::SettleScript(Call.Id, false, Result.Error);
        Send({EvaluateIn(UniqueId, Script)});
    }

    // ---- Events (reader thread) ---------------------------------------------------------------------------

    void OnEvent(const std::string& Method, const FJson& Params, const std::string& Session)
    {
        {
            std::lock_guard Lock(Mutex);
            if (bClosing)
            {
                return;
            }
            if (Session.empty() || Session != SessionId)
            {
                if (Method == "Target.detachedFromTarget" && StringField(Params, "sessionId") == SessionId &&
                    !SessionId.empty())
                {
                    bClosedByBrowser = bClosedByBrowser || bLoaded;
                    bDead = true;
                    bLoaded = false;
                }
                else
                {
                    return;
                }
            }
        }
        if (Method == "Target.detachedFromTarget")
        {
            // The page went away, typically because its window was closed.
            UE_LOG(LogWebBrowser, Warning, "The browser closed the page.");
        }
        else if (Method == "Page.frameNavigated")
        {
            OnFrameNavigated(Params.value("frame", FJson::object()));
        }
        else if (Method == "Page.navigatedWithinDocument")
        {
            OnNavigatedWithinDocument(StringField(Params, "frameId"), StringField(Params, "url"));
        }
        else if (Method == "Page.frameDetached")
        {
            std::lock_guard Lock(Mutex);
            FrameUrls.erase(StringField(Params, "frameId"));
        }
        else if (Method == "Page.loadEventFired")
        {
            OnLoadEventFired();
        }
        else if (Method == "Runtime.executionContextCreated")
        {
            OnContextCreated(Params.value("context", FJson::object()));
        }
        else if (Method == "Runtime.executionContextDestroyed")
        {
            std::lock_guard Lock(Mutex);
            if (const auto Id = Params.find("executionContextId");
                Id != Params.end() && Id->is_number_integer())
            {
                Contexts.erase(Id->get<int64_t>());
            }
        }
        else if (Method == "Runtime.executionContextsCleared")
        {
            std::lock_guard Lock(Mutex);
            Contexts.clear();
        }
        else if (Method == "Runtime.bindingCalled")
        {
            OnBindingCalled(Params);
        }
        else if (Method == "Runtime.consoleAPICalled")
        {
            OnConsoleApiCalled(Params);
        }
        else if (Method == "Runtime.exceptionThrown")
        {
            OnExceptionThrown(Params.value("exceptionDetails", FJson::object()));
        }
        else if (Method == "Log.entryAdded")
        {
            const FJson Entry = Params.value("entry", FJson::object());
            PostConsole(StringField(Entry, "text"), StringField(Entry, "url"),
                        OneBasedLine(Entry, "lineNumber"),
                        WebPageRules::SeverityOfLogEntry(StringField(Entry, "level")));
        }
        else if (Method == "Inspector.targetCrashed")
        {
            {
                std::lock_guard Lock(Mutex);
                bLoaded = false;
            }
            UE_LOG(LogWebBrowser, Error, "The page's renderer crashed.");
            PostLoadError();
        }
    }

    void OnFrameNavigated(const FJson& Frame)
    {
        const std::string FrameId = StringField(Frame, "id");
        const std::string Url = StringField(Frame, "url");
        const std::string Unreachable = StringField(Frame, "unreachableUrl");
        const bool bMain = !Frame.contains("parentId");
        bool bReportError = false;
        {
            std::lock_guard Lock(Mutex);
            FrameUrls[FrameId] = Url;
            if (!bMain)
            {
                return;
            }
            // A window opens on its blank start page, which may commit only after set-up: that is not the
            // document the view was asked for, so it neither counts as loaded nor gets the bindings.
            if (!bMainCommitted && Url == StartUrl && CurrentUrl != StartUrl)
            {
                return;
            }
            MainFrameId = FrameId;
            bMainCommitted = true;
            bLoaded = false;
            bMainDocumentFailed = !Unreachable.empty() || Url.rfind("chrome-error:", 0) == 0;
            CurrentUrl = Unreachable.empty() ? Url : Unreachable;
            if (bMainDocumentFailed)
            {
                bReportError = ReportedErrorLoaders.insert(StringField(Frame, "loaderId")).second;
            }
            else
            {
                ReportedErrorLoaders.clear();
            }
        }
        if (bReportError)
        {
            PostLoadError();
        }
    }

    void OnNavigatedWithinDocument(const std::string& FrameId, const std::string& Url)
    {
        std::lock_guard Lock(Mutex);
        FrameUrls[FrameId] = Url;
        for (auto& [Id, Context] : Contexts)
        {
            if (Context.FrameId == FrameId)
            {
                Context.Url = Url;
            }
        }
        if (FrameId == MainFrameId)
        {
            CurrentUrl = Url;
        }
    }

    void OnLoadEventFired()
    {
        {
            std::lock_guard Lock(Mutex);
            if (bMainDocumentFailed || !bMainCommitted)
            {
                return;
            }
            bLoaded = true;
        }
        Post(
            [](FImpl& Self)
            {
                if (Self.Args.OnLoadCompleted)
                {
                    Self.Args.OnLoadCompleted();
                }
            });
    }

    void OnContextCreated(const FJson& Description)
    {
        const auto Id = Description.find("id");
        if (Id == Description.end() || !Id->is_number_integer())
        {
            return;
        }
        const FJson AuxData = Description.value("auxData", FJson::object());
        FContext Context;
        Context.UniqueId = StringField(Description, "uniqueId");
        Context.FrameId = StringField(AuxData, "frameId");
        Context.bDefault = AuxData.value("isDefault", false) && StringField(AuxData, "type") == "default";
        std::vector<FCommand> Commands;
        {
            std::lock_guard Lock(Mutex);
            // Each frame's navigation is reported before the realm of its new document is made.
            const auto Url = FrameUrls.find(Context.FrameId);
            Context.Url = Url != FrameUrls.end() ? Url->second : std::string();
            Contexts[Id->get<int64_t>()] = Context;
            if (Context.bDefault && Context.FrameId == MainFrameId && bMainCommitted)
            {
                OnMainDocumentContext(Context, Commands);
            }
        }
        Send(std::move(Commands));
    }

    std::string ContextUrl(const FJson& Params)
    {
        const auto Id = Params.find("executionContextId");
        if (Id == Params.end() || !Id->is_number_integer())
        {
            return "";
        }
        std::lock_guard Lock(Mutex);
        const auto Found = Contexts.find(Id->get<int64_t>());
        return Found != Contexts.end() ? Found->second.Url : std::string();
    }

    void OnConsoleApiCalled(const FJson& Params)
    {
        std::string Source;
        int32_t Line = 0;
        if (const auto Stack = Params.find("stackTrace"); Stack != Params.end() && Stack->is_object())
        {
            if (const auto Frames = Stack->find("callFrames");
                Frames != Stack->end() && Frames->is_array() && !Frames->empty())
            {
                Source = StringField((*Frames)[0], "url");
                Line = OneBasedLine((*Frames)[0], "lineNumber");
            }
        }
        if (Source.empty())
        {
            Source = ContextUrl(Params);
        }
        PostConsole(WebPageRules::FormatConsoleArguments(Params.value("args", FJson::array())),
                    std::move(Source), Line,
                    WebPageRules::SeverityOfConsoleCall(StringField(Params, "type")));
    }

    void OnExceptionThrown(const FJson& Details)
    {
        std::string Source = StringField(Details, "url");
        if (Source.empty())
        {
            Source = ContextUrl(Details);
        }
        PostConsole(WebPageRules::FormatException(Details), std::move(Source),
                    OneBasedLine(Details, "lineNumber"), EWebBrowserConsoleLogSeverity::Error);
    }

    // A browser that never gets its page ready would leave the view blank without a word.
    void OnQuiet()
    {
        {
            std::lock_guard Lock(Mutex);
            if (bReady || bDead || bClosing || std::chrono::steady_clock::now() < StartDeadline)
            {
                return;
            }
            bDead = true;
            PendingCommands.clear();
        }
        UE_LOG(LogWebBrowser, Error, "The web browser did not get its page ready within %d seconds.",
               static_cast<int>(StartTimeout.count()));
        PostLoadError();
    }

    void OnConnectionClosed()
    {
        bool bWasLoaded = false;
        {
            std::lock_guard Lock(Mutex);
            if (bClosing)
            {
                return;
            }
            bDead = true;
            bReady = false;
            bWasLoaded = bLoaded;
            bClosedByBrowser = bClosedByBrowser || bLoaded;
            bLoaded = false;
        }
        // After a load this is usually its window being closed; before one, the page never came.
        if (bWasLoaded)
        {
            UE_LOG(LogWebBrowser, Warning, "The web browser process ended.");
        }
        else
        {
            UE_LOG(LogWebBrowser, Error, "The web browser process ended before the page loaded.");
            PostLoadError();
        }
    }

    // ---- Navigation and scripts ---------------------------------------------------------------------------

    void LoadURL(const std::string& Url)
    {
        {
            std::lock_guard Lock(Mutex);
            if (bDead || bClosing)
            {
                return;
            }
            CurrentUrl = Url;
            bLoaded = false;
        }
        if (WebPageRules::NamesLocalFolder(Url))
        {
            // A folder would show the browser's file listing, which is no page.
            UE_LOG(LogWebBrowser, Warning, "Not loading %s: it names a folder, not a page.", Url.c_str());
            PostLoadError();
            return;
        }
        SendWhenReady({"Page.navigate", {{"url", Url}}, [this, Url](const FJson& Result, const FJson& Error) {
                           OnNavigateAnswered(Url, Result, Error);
                       }});
    }

    void OnNavigateAnswered(const std::string& Url, const FJson& Result, const FJson& Error)
    {
        const std::string ErrorText =
            Error.is_null() ? StringField(Result, "errorText") : StringField(Error, "message");
        // An aborted navigation was replaced by another one, which reports for itself.
        if (ErrorText.empty() || ErrorText == "net::ERR_ABORTED")
        {
            return;
        }
        bool bReport = true;
        if (const std::string Loader = StringField(Result, "loaderId"); !Loader.empty())
        {
            std::lock_guard Lock(Mutex);
            bReport = ReportedErrorLoaders.insert(Loader).second;
        }
        UE_LOG(LogWebBrowser, Log, "Could not load %s: %s", Url.c_str(), ErrorText.c_str());
        if (bReport)
        {
            PostLoadError();
        }
    }

    void ExecuteJavascript(const std::string& Script)
    {
        SendWhenReady({"Runtime.evaluate",
                       {{"expression", Script}},
                       [this](const FJson& Result, const FJson&)
                       {
                           if (const auto Details = Result.find("exceptionDetails");
                               Details != Result.end() && Details->is_object())
                           {
                               OnExceptionThrown(*Details);
                           }
                           // The browser keeps an object the script evaluated to until it is released.
                           const FJson Value = Result.value("result", FJson::object());
                           if (const std::string ObjectId = StringField(Value, "objectId"); !ObjectId.empty())
                           {
                               Send({{"Runtime.releaseObject", {{"objectId", ObjectId}}, {}}});
                           }
                       }});
    }

    bool IsLive() const
    {
        std::lock_guard Lock(Mutex);
        return !bDead && !bClosing;
    }

    // Waits (polling: the state changes on the reader thread) until Done holds, the view is no longer live or
    // the deadline passes; true when Done held.
    template <class FDone> bool WaitFor(FDone Done, std::chrono::steady_clock::time_point Deadline) const
    {
        for (;;)
        {
            if (Done())
            {
                return true;
            }
            if (!IsLive() || std::chrono::steady_clock::now() >= Deadline)
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    bool CaptureScreenshot(FWebScreenshot& OutShot, std::string& OutError, std::chrono::milliseconds Timeout)
    {
        const auto Deadline = std::chrono::steady_clock::now() + Timeout;
        const auto Seconds = [&Timeout] { return std::to_string((Timeout.count() + 999) / 1000); };
        const bool bLoadedInTime = WaitFor(
            [this]
            {
                std::lock_guard Lock(Mutex);
                return bLoaded;
            },
            Deadline);
        if (!IsLive())
        {
            OutError = "the page is no longer open";
            return false;
        }
        if (!bLoadedInTime)
        {
            OutError = "the page did not finish loading within " + Seconds() + " s";
            return false;
        }

        // Filled on the reader thread; shared, since the answer may come after this call gave up.
        struct FAnswer
        {
            std::mutex Mutex;
            bool bDone = false;
            std::string Data;
            std::string Error;
        };
        const auto Answer = std::make_shared<FAnswer>();
        SendWhenReady({"Page.captureScreenshot",
                       {{"format", "png"}},
                       [Answer](const FJson& Result, const FJson& Error)
                       {
                           std::lock_guard Lock(Answer->Mutex);
                           Answer->Data = StringField(Result, "data");
                           Answer->Error = Error.is_null() ? std::string() : WebPageRules::JsonText(Error);
                           Answer->bDone = true;
                       }});
        if (!WaitFor(
                [&Answer]
                {
                    std::lock_guard Lock(Answer->Mutex);
                    return Answer->bDone;
                },
                Deadline))
        {
            OutError = IsLive() ? "the browser did not draw the page within " + Seconds() + " s"
                                : "the page closed before it was captured";
            return false;
        }
        std::lock_guard Lock(Answer->Mutex);
        if (!Answer->Error.empty())
        {
            OutError = "the browser could not capture the page: " + Answer->Error;
            return false;
        }
        FWebScreenshot Shot;
        if (!FBase64::Decode(Answer->Data, Shot.Png) || !ReadPngSize(Shot.Png, Shot.Width, Shot.Height))
        {
            OutError = "the browser's capture is not a PNG image";
            return false;
        }
        OutShot = std::move(Shot);
        return true;
    }

    FArguments Args;
    std::string Folder; // local path of the folder whose documents may use the bindings ("" for none)
    FChromiumProcess Process;
    std::unique_ptr<FDevToolsConnection> Connection;

    mutable std::mutex Mutex;
    std::string SessionId;
    std::string MainFrameId;
    bool bReady = false; // set-up done: commands go straight to the page
    bool bDead = false;  // no browser (it failed to start, or ended)
    bool bClosing = false;
    bool bMainCommitted = false; // the main frame has committed a document since set-up
    std::chrono::steady_clock::time_point StartDeadline;
    static constexpr std::chrono::seconds StartTimeout{60};
    static constexpr int MaxAttachAttempts = 3;
    std::string StartUrl = "about:blank"; // the blank page the browser opens with
    bool bClosedByBrowser = false;        // the page went away after loading: its window was closed
    std::vector<FCommand> PendingCommands;

    std::string CurrentUrl;
    bool bLoaded = false;
    bool bMainDocumentFailed = false;
    std::set<std::string> ReportedErrorLoaders; // navigations whose failure was reported already
    std::map<std::string, std::string> FrameUrls;
    std::map<int64_t, FContext> Contexts;
    std::map<std::string, FBinding> Bindings;
    uint64_t NextGeneration = 1;
};

// ---- SWebBrowser ------------------------------------------------------------------------------------------

SWebBrowser::SWebBrowser(const FArguments& Args) : Arguments(Args) {}

SWebBrowser::~SWebBrowser()
{
    if (Impl)
    {
        Impl->Close();
    }
}

std::shared_ptr<SWebBrowser> SWebBrowser::Create(const FArguments& Args)
{
    if (FactoryForTests())
    {
        if (std::shared_ptr<SWebBrowser> View = FactoryForTests()(Args))
        {
            return View;
        }
    }
    std::shared_ptr<SWebBrowser> View(new SWebBrowser(Args));
    View->Impl = std::make_shared<FImpl>(Args);
    if (View->Impl->Start())
    {
        View->Impl->LoadURL(Args.InitialURL);
    }
    RememberView(View);
    return View;
}

void SWebBrowser::SetFactoryForTests(FFactory Factory)
{
    FactoryForTests() = std::move(Factory);
}

void SWebBrowser::BindUObject(const std::string& Name, UObject* Object, bool bIsPermanent)
{
    if (!Impl)
    {
        return;
    }
    if (!Object)
    {
        UE_LOG(LogWebBrowser, Warning, "BindUObject(%s): no object to bind.", Name.c_str());
        return;
    }
    std::vector<FWebBoundFunction> Functions;
    std::set<std::string> Seen;
    for (const UClass* Class = Object->GetClass(); Class; Class = Class->GetSuperClass())
    {
        for (const UFunction* Reflected : Class->GetFunctions())
        {
            if (!Seen.insert(Reflected->Name).second)
            {
                continue;
            }
            Functions.push_back(
                {Reflected->Name, [Weak = TWeakObjectPtr<UObject>(Object), FunctionName = Reflected->Name,
                                   Name](const nlohmann::json& Args)
                 {
                     UObject* Self = Weak.Get();
                     if (!Self)
                     {
                         return FInvokeResult::Fail("The object bound as window.ue." + Name +
                                                    " no longer exists");
                     }
                     const UFunction* Function = Self->GetClass()->FindFunction(FunctionName);
                     if (!Function)
                     {
                         return FInvokeResult::Fail(Name + " has no function " + FunctionName);
                     }
                     return Function->Call(Function->IsStatic() ? nullptr : Self, Args);
                 }});
        }
    }
    Impl->Bind(Name, std::move(Functions), bIsPermanent, FWeakObjectHandle::Of(Object));
}

void SWebBrowser::UnbindUObject(const std::string& Name, UObject* Object, bool bIsPermanent)
{
    (void)bIsPermanent;
    if (Impl)
    {
        Impl->Unbind(Name,
                     Object ? std::optional<FWeakObjectHandle>(FWeakObjectHandle::Of(Object)) : std::nullopt);
    }
}

void SWebBrowser::BindObject(const std::string& Name, std::vector<FWebBoundFunction> Functions,
                             bool bIsPermanent)
{
    if (Impl)
    {
        Impl->Bind(Name, std::move(Functions), bIsPermanent, std::nullopt);
    }
}

void SWebBrowser::UnbindObject(const std::string& Name)
{
    if (Impl)
    {
        Impl->Unbind(Name, std::nullopt);
    }
}

void SWebBrowser::ExecuteJavascript(const std::string& Script)
{
    if (Impl)
    {
        Impl->ExecuteJavascript(Script);
    }
}

void SWebBrowser::LoadURL(const std::string& Url)
{
    if (Impl)
    {
        Impl->LoadURL(Url);
    }
}

void SWebBrowser::Reload()
{
    if (Impl)
    {
        {
            std::lock_guard Lock(Impl->Mutex);
            Impl->bLoaded = false;
        }
        Impl->SendWhenReady({"Page.reload", nlohmann::json::object(), {}});
    }
}

std::string SWebBrowser::GetUrl() const
{
    if (!Impl)
    {
        return Arguments.InitialURL;
    }
    std::lock_guard Lock(Impl->Mutex);
    return Impl->CurrentUrl;
}

bool SWebBrowser::WasPageClosedByBrowser() const
{
    if (!Impl)
    {
        return false;
    }
    std::lock_guard Lock(Impl->Mutex);
    return Impl->bClosedByBrowser;
}

bool SWebBrowser::IsLive() const
{
    return Impl && Impl->IsLive();
}

bool SWebBrowser::CaptureScreenshot(FWebScreenshot& OutShot, std::string& OutError,
                                    std::chrono::milliseconds Timeout)
{
    if (!Impl || !Impl->IsLive())
    {
        OutError = "the view has no open page";
        return false;
    }
    return Impl->CaptureScreenshot(OutShot, OutError, Timeout);
}

std::shared_ptr<SWebBrowser> SWebBrowser::FindLatestLiveView()
{
    std::vector<std::shared_ptr<SWebBrowser>> Views;
    {
        std::lock_guard Lock(OpenedViews().Mutex);
        for (const std::weak_ptr<SWebBrowser>& Weak : OpenedViews().Views)
        {
            if (std::shared_ptr<SWebBrowser> View = Weak.lock())
            {
                Views.push_back(std::move(View));
            }
        }
    }
    for (auto It = Views.rbegin(); It != Views.rend(); ++It)
    {
        if ((*It)->IsLive())
        {
            return *It;
        }
    }
    return nullptr;
}

bool SWebBrowser::IsLoaded() const
{
    if (!Impl)
    {
        return false;
    }
    std::lock_guard Lock(Impl->Mutex);
    return Impl->bLoaded;
}
