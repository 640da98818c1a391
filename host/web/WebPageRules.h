#pragma once

// The pure rules of the web view: which documents lie in the bound folder, how console output is worded and
// graded, the browser's command line, and the page-side scripts of the object binding.

#include "web/SWebBrowser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace WebPageRules
{
// The local path a file URL names: percent escapes decoded, query and fragment dropped, "." and ".."
// resolved, repeated slashes collapsed, always starting with "/". Empty for anything but a local file URL
// (another scheme, a remote host, an escaped NUL).
std::optional<std::string> FileUrlPath(std::string_view Url);

// The folder of a file URL's document, with its trailing "/": "file:///a/UI/index.html" -> "/a/UI/".
// "" when the URL is not a local file URL.
std::string FolderOfFileUrl(std::string_view Url);

// True when DocumentUrl is a local file URL inside Folder (a FolderOfFileUrl result). An empty Folder holds
// nothing.
bool IsDocumentInFolder(std::string_view DocumentUrl, std::string_view Folder);

// True when Url is a local file URL that names a folder (or the root): a browser would list it rather than
// load a page, which the web view treats as a failed load.
bool NamesLocalFolder(std::string_view Url);

// Severity of a console API call ("log", "warning", ...) and of a browser log entry ("verbose", "error",
// ...).
EWebBrowserConsoleLogSeverity SeverityOfConsoleCall(std::string_view Type);
EWebBrowserConsoleLogSeverity SeverityOfLogEntry(std::string_view Level);

// The text of a console call from its arguments (protocol remote objects), with the first argument's format
// specifiers (%s %d %i %f %o %O %c %%) applied as the browser's own console does.
std::string FormatConsoleArguments(const nlohmann::json& Args);

// "Uncaught Error: message" from the protocol's exception details.
std::string FormatException(const nlohmann::json& ExceptionDetails);

// Compact JSON text, as nlohmann's dump() writes it (non-ASCII text kept as UTF-8), but fast on long strings
// (page answers run to tens of megabytes) and never throwing: strings go through JsonEscape::AppendQuoted, so
// invalid UTF-8 becomes U+FFFD. Being JSON, the text is also a valid JavaScript expression.
void AppendJson(std::string& Out, const nlohmann::json& Value);
std::string JsonText(const nlohmann::json& Value);

// The page-side runtime, run in every new document before its own scripts. In documents inside Folder it
// captures the native channel (and removes it from the page's globals), creates window.ue and offers
// window.__tarvixUeRuntime with define/remove/settle; elsewhere it defines nothing.
std::string RuntimeScript(std::string_view ChannelName, std::string_view Folder);
// Defines window.ue.<Object> with one promise-returning method per function, under its own and its lower-case
// name (the first function wins a clash of lower-case names).
std::string DefineObjectScript(std::string_view Object, const std::vector<std::string>& Functions);
std::string RemoveObjectScript(std::string_view Object);
// Resolves (bOk) or rejects call CallId with Value (the result, or the error message as a JSON string).
std::string SettleScript(int64_t CallId, bool bOk, const nlohmann::json& Value);

// One call from the page through the native channel.
struct FBoundCall
{
    int64_t Id = 0;
    std::string Object;
    std::string Function;
    nlohmann::json Args = nlohmann::json::array();
};
std::optional<FBoundCall> ParseBoundCall(std::string_view Payload);

// Finds the function by its exact name, else by its name ignoring case; null when there is none.
const FWebBoundFunction* FindBoundFunction(const std::vector<FWebBoundFunction>& Functions,
                                           std::string_view Name);

struct FBrowserLaunch
{
    std::string ProfileDir;
    bool bHeadless = true;
    bool bRunningAsRoot = false;
    bool bAppWindow = false; // a window without address bar and controls
    std::vector<std::string> ExtraFlags;
};
// The browser's command line after the executable: DevTools over the pipe, a throwaway profile, nothing that
// reaches the network by itself, no sandbox as root (the sandbox refuses to run as root), and StartPageUrl.
std::vector<std::string> BrowserArguments(const FBrowserLaunch& Launch);

// The blank page the browser opens with. An app window needs an address the browser accepts for one: given
// about:blank it opens an ordinary window with tabs, an address bar and its New Tab page instead.
std::string StartPageUrl(const FBrowserLaunch& Launch);

// Why a screenshot cannot be written to Path (an absolute path), or "" when it can: it must name a ".png"
// file (any case) that is not a folder, and the file when it exists, else the nearest folder above it that
// exists, must be writable (missing folders are made).
std::string ScreenshotPathProblem(const std::string& Path);

// The page target the view drives, from Target.getTargets' "targetInfos": the page showing StartUrl, else the
// first page. A windowed browser lists other targets too (its own UI, a New Tab page it may replace). "" when
// no page is listed.
std::string ChooseStartPage(const nlohmann::json& TargetInfos, std::string_view StartUrl);
} // namespace WebPageRules
