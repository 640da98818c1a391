#include "web/WebPageRules.h"

#include "core/JsonEscape.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace WebPageRules
{
namespace
{
bool StartsWithNoCase(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() &&
           std::equal(Prefix.begin(), Prefix.end(), Text.begin(),
                      [](char A, char B) {
                          return std::tolower(static_cast<unsigned char>(A)) ==
                                 std::tolower(static_cast<unsigned char>(B));
                      });
}

int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; a malformed escape stays as written. Empty when an escape decodes to NUL.
std::optional<std::string> PercentDecode(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I)
    {
        if (Text[I] == '%' && I + 2 < Text.size())
        {
            const int High = HexValue(Text[I + 1]);
            const int Low = HexValue(Text[I + 2]);
            if (High >= 0 && Low >= 0)
            {
                const char Byte = static_cast<char>(High * 16 + Low);
                if (Byte == '\0')
                {
                    return std::nullopt;
                }
                Out += Byte;
                I += 2;
                continue;
            }
        }
        Out += Text[I];
    }
    return Out;
}

// "/a//b/./c/../d" -> "/a/b/d"; never climbs above the root.
std::string NormalisePath(std::string_view Path)
{
    std::vector<std::string_view> Segments;
    size_t Start = 0;
    while (Start <= Path.size())
    {
        size_t End = Path.find('/', Start);
        if (End == std::string_view::npos)
        {
            End = Path.size();
        }
        const std::string_view Segment = Path.substr(Start, End - Start);
        if (Segment == "..")
        {
            if (!Segments.empty())
            {
                Segments.pop_back();
            }
        }
        else if (!Segment.empty() && Segment != ".")
        {
            Segments.push_back(Segment);
        }
        Start = End + 1;
    }
    // A trailing "/", "/." or "/.." names a folder: keep the trailing slash.
    const bool bFolder = Path.empty() || Path.back() == '/' || Path.ends_with("/.") ||
                         Path.ends_with("/..") || Path == "." || Path == "..";
    std::string Out;
    for (const std::string_view Segment : Segments)
    {
        Out += '/';
        Out += Segment;
    }
    if (Out.empty() || bFolder)
    {
        Out += '/';
    }
    return Out;
}

std::string ArgumentText(const nlohmann::json& Arg)
{
    const std::string Type = Arg.value("type", "");
    if (Type == "string" && Arg.contains("value") && Arg["value"].is_string())
    {
        return Arg["value"].get<std::string>();
    }
    if (Type == "undefined")
    {
        return "undefined";
    }
    if (Arg.value("subtype", "") == "null")
    {
        return "null";
    }
    if (Arg.contains("unserializableValue") && Arg["unserializableValue"].is_string())
    {
        return Arg["unserializableValue"].get<std::string>();
    }
    if (Arg.contains("description") && Arg["description"].is_string())
    {
        return Arg["description"].get<std::string>();
    }
    if (Arg.contains("value"))
    {
        return JsonText(Arg["value"]);
    }
    return Type;
}

std::string NumberText(const nlohmann::json& Arg, bool bInteger)
{
    if (Arg.contains("value") && Arg["value"].is_number())
    {
        const double Value = Arg["value"].get<double>();
        if (bInteger)
        {
            return std::to_string(static_cast<long long>(Value));
        }
        return ArgumentText(Arg);
    }
    return "NaN";
}
} // namespace

std::optional<std::string> FileUrlPath(std::string_view Url)
{
    if (!StartsWithNoCase(Url, "file:"))
    {
        return std::nullopt;
    }
    std::string_view Rest = Url.substr(5);
    Rest = Rest.substr(0, std::min(Rest.find('?'), Rest.find('#')));
    if (Rest.starts_with("//"))
    {
        Rest.remove_prefix(2);
        const size_t Slash = Rest.find('/');
        const std::string_view Host = Rest.substr(0, Slash);
        if (!Host.empty() && !(Host.size() == 9 && StartsWithNoCase(Host, "localhost")))
        {
            return std::nullopt;
        }
        Rest = Slash == std::string_view::npos ? std::string_view() : Rest.substr(Slash);
    }
    const std::optional<std::string> Decoded = PercentDecode(Rest);
    if (!Decoded)
    {
        return std::nullopt;
    }
    return NormalisePath(*Decoded);
}

std::string FolderOfFileUrl(std::string_view Url)
{
    const std::optional<std::string> Path = FileUrlPath(Url);
    if (!Path)
    {
        return "";
    }
    return Path->substr(0, Path->rfind('/') + 1);
}

bool IsDocumentInFolder(std::string_view DocumentUrl, std::string_view Folder)
{
    if (Folder.empty() || Folder.back() != '/')
    {
        return false;
    }
    const std::optional<std::string> Path = FileUrlPath(DocumentUrl);
    return Path && Path->starts_with(Folder);
}

bool NamesLocalFolder(std::string_view Url)
{
    const std::optional<std::string> Path = FileUrlPath(Url);
    if (!Path)
    {
        return false;
    }
    std::error_code Error;
    return Path->back() == '/' || std::filesystem::is_directory(*Path, Error);
}

EWebBrowserConsoleLogSeverity SeverityOfConsoleCall(std::string_view Type)
{
    if (Type == "debug")
    {
        return EWebBrowserConsoleLogSeverity::Debug;
    }
    if (Type == "warning")
    {
        return EWebBrowserConsoleLogSeverity::Warning;
    }
    if (Type == "error" || Type == "assert")
    {
        return EWebBrowserConsoleLogSeverity::Error;
    }
    if (Type == "log" || Type == "info" || Type == "dir" || Type == "dirxml" || Type == "table" ||
        Type == "trace" || Type == "count" || Type == "timeEnd" || Type == "startGroup" ||
        Type == "startGroupCollapsed")
    {
        return EWebBrowserConsoleLogSeverity::Info;
    }
    return EWebBrowserConsoleLogSeverity::Default;
}

EWebBrowserConsoleLogSeverity SeverityOfLogEntry(std::string_view Level)
{
    if (Level == "verbose")
    {
        return EWebBrowserConsoleLogSeverity::Verbose;
    }
    if (Level == "info")
    {
        return EWebBrowserConsoleLogSeverity::Info;
    }
    if (Level == "warning")
    {
        return EWebBrowserConsoleLogSeverity::Warning;
    }
    if (Level == "error")
    {
        return EWebBrowserConsoleLogSeverity::Error;
    }
    return EWebBrowserConsoleLogSeverity::Default;
}

std::string FormatConsoleArguments(const nlohmann::json& Args)
{
    if (!Args.is_array() || Args.empty())
    {
        return "";
    }
    std::string Out;
    size_t Next = 1;
    if (Args[0].value("type", "") == "string" && Args[0].contains("value") && Args[0]["value"].is_string())
    {
        const std::string Format = Args[0]["value"].get<std::string>();
        for (size_t I = 0; I < Format.size(); ++I)
        {
            if (Format[I] != '%' || I + 1 >= Format.size())
            {
                Out += Format[I];
                continue;
            }
            const char Conversion = Format[I + 1];
            if (Conversion == '%')
            {
                Out += '%';
                ++I;
                continue;
            }
            const bool bKnown = Conversion == 's' || Conversion == 'd' || Conversion == 'i' ||
                                Conversion == 'f' || Conversion == 'o' || Conversion == 'O' ||
                                Conversion == 'c';
            if (!bKnown || Next >= Args.size())
            {
                Out += Format[I];
                continue;
            }
            const nlohmann::json& Arg = Args[Next++];
            if (Conversion == 'd' || Conversion == 'i')
            {
                Out += NumberText(Arg, true);
            }
            else if (Conversion == 'f')
            {
                Out += NumberText(Arg, false);
            }
            else if (Conversion != 'c')
            {
                Out += ArgumentText(Arg);
            }
            ++I;
        }
    }
    else
    {
        Out = ArgumentText(Args[0]);
    }
    for (; Next < Args.size(); ++Next)
    {
        Out += ' ';
        Out += ArgumentText(Args[Next]);
    }
    return Out;
}

std::string FormatException(const nlohmann::json& ExceptionDetails)
{
    std::string Text = ExceptionDetails.value("text", "Uncaught");
    if (ExceptionDetails.contains("exception") && ExceptionDetails["exception"].is_object())
    {
        const nlohmann::json& Exception = ExceptionDetails["exception"];
        std::string What;
        if (Exception.contains("description") && Exception["description"].is_string())
        {
            What = Exception["description"].get<std::string>();
            What = What.substr(0, What.find('\n'));
        }
        else
        {
            What = ArgumentText(Exception);
        }
        if (!What.empty())
        {
            Text += ' ';
            Text += What;
        }
    }
    return Text;
}

void AppendJson(std::string& Out, const nlohmann::json& Value)
{
    switch (Value.type())
    {
    case nlohmann::json::value_t::string:
        JsonEscape::AppendQuoted(Out, Value.get_ref<const std::string&>());
        return;
    case nlohmann::json::value_t::object:
    {
        Out += '{';
        bool bFirst = true;
        for (const auto& [Key, Item] : Value.items())
        {
            if (!bFirst)
            {
                Out += ',';
            }
            bFirst = false;
            JsonEscape::AppendQuoted(Out, Key);
            Out += ':';
            AppendJson(Out, Item);
        }
        Out += '}';
        return;
    }
    case nlohmann::json::value_t::array:
    {
        Out += '[';
        for (size_t I = 0; I < Value.size(); ++I)
        {
            if (I > 0)
            {
                Out += ',';
            }
            AppendJson(Out, Value[I]);
        }
        Out += ']';
        return;
    }
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
        Out += "null";
        return;
    default:
        // Numbers, booleans and null are short: the library's own form.
        Out += Value.dump();
        return;
    }
}

std::string JsonText(const nlohmann::json& Value)
{
    std::string Out;
    AppendJson(Out, Value);
    return Out;
}

std::string RuntimeScript(std::string_view ChannelName, std::string_view Folder)
{
    static constexpr std::string_view Template = R"JS((function () {
  'use strict';
  if (window.__tarvixUeRuntime) { return; }
  var channelName = @CHANNEL@;
  var folder = @FOLDER@;
  var inFolder = false;
  try {
    inFolder = folder !== '' && location.protocol === 'file:' && location.host === '' &&
      decodeURIComponent(location.pathname).replace(/\/{2,}/g, '/').indexOf(folder) === 0;
  } catch (e) {}
  if (!inFolder) { return; }
  var channel = window[channelName];
  if (typeof channel !== 'function') { return; }
  try { delete window[channelName]; } catch (e) {}
  var pending = new Map();
  var nextId = 0;
  var ue = (window.ue && typeof window.ue === 'object') ? window.ue : {};
  window.ue = ue;
  function method(object, name) {
    return function () {
      var args = Array.prototype.slice.call(arguments);
      return new Promise(function (resolve, reject) {
        var id = ++nextId;
        pending.set(id, { resolve: resolve, reject: reject });
        try {
          channel(JSON.stringify({ id: id, object: object, function: name, args: args }));
        } catch (error) {
          pending.delete(id);
          reject(error);
        }
      });
    };
  }
  var runtime = {
    define: function (object, names) {
      var proxy = {};
      names.forEach(function (name) { proxy[name] = method(object, name); });
      names.forEach(function (name) {
        var lower = name.toLowerCase();
        if (!Object.prototype.hasOwnProperty.call(proxy, lower)) { proxy[lower] = proxy[name]; }
      });
      ue[object] = Object.freeze(proxy);
    },
    remove: function (object) { delete ue[object]; },
    settle: function (id, ok, value) {
      var entry = pending.get(id);
      if (!entry) { return; }
      pending.delete(id);
      if (ok) { entry.resolve(value); } else { entry.reject(new Error(value)); }
    }
  };
  Object.defineProperty(window, '__tarvixUeRuntime', { value: Object.freeze(runtime) });
})();)JS";
    std::string Script(Template);
    const auto Replace = [&Script](std::string_view Key, const std::string& Value)
    {
        const size_t At = Script.find(Key);
        Script.replace(At, Key.size(), Value);
    };
    Replace("@CHANNEL@", JsonText(std::string(ChannelName)));
    Replace("@FOLDER@", JsonText(std::string(Folder)));
    return Script;
}

std::string DefineObjectScript(std::string_view Object, const std::vector<std::string>& Functions)
{
    return "window.__tarvixUeRuntime && window.__tarvixUeRuntime.define(" + JsonText(std::string(Object)) +
           ", " + JsonText(Functions) + ");";
}

std::string RemoveObjectScript(std::string_view Object)
{
    return "window.__tarvixUeRuntime && window.__tarvixUeRuntime.remove(" + JsonText(std::string(Object)) +
           ");";
}

std::string SettleScript(int64_t CallId, bool bOk, const nlohmann::json& Value)
{
    return "window.__tarvixUeRuntime && window.__tarvixUeRuntime.settle(" + std::to_string(CallId) + ", " +
           (bOk ? "true" : "false") + ", " + JsonText(Value) + ");";
}

std::optional<FBoundCall> ParseBoundCall(std::string_view Payload)
{
    const nlohmann::json Call = nlohmann::json::parse(Payload, nullptr, false);
    if (Call.is_discarded() || !Call.is_object())
    {
        return std::nullopt;
    }
    const auto Id = Call.find("id");
    const auto Object = Call.find("object");
    const auto Function = Call.find("function");
    if (Id == Call.end() || !Id->is_number_integer() || Object == Call.end() || !Object->is_string() ||
        Function == Call.end() || !Function->is_string())
    {
        return std::nullopt;
    }
    FBoundCall Result;
    Result.Id = Id->get<int64_t>();
    Result.Object = Object->get<std::string>();
    Result.Function = Function->get<std::string>();
    if (const auto Args = Call.find("args"); Args != Call.end() && Args->is_array())
    {
        Result.Args = *Args;
    }
    return Result;
}

const FWebBoundFunction* FindBoundFunction(const std::vector<FWebBoundFunction>& Functions,
                                           std::string_view Name)
{
    for (const FWebBoundFunction& Function : Functions)
    {
        if (Function.Name == Name)
        {
            return &Function;
        }
    }
    for (const FWebBoundFunction& Function : Functions)
    {
        if (Function.Name.size() == Name.size() && StartsWithNoCase(Function.Name, Name))
        {
            return &Function;
        }
    }
    return nullptr;
}

std::vector<std::string> BrowserArguments(const FBrowserLaunch& Launch)
{
    std::vector<std::string> Args = {
        "--remote-debugging-pipe",
        "--user-data-dir=" + Launch.ProfileDir,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-gpu",
        // WebGL from the software renderer, which the browser no longer falls back to by itself: the Studio
        // page's 3D view must draw without a GPU (headless, in CI). The page is our own, local content.
        "--enable-unsafe-swiftshader",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-quic",
        "--disable-extensions",
        "--disable-breakpad",
        "--disable-dev-shm-usage",
        "--password-store=basic",
    };
    if (Launch.bHeadless)
    {
        Args.push_back("--headless=new");
    }
    if (Launch.bRunningAsRoot)
    {
        Args.push_back("--no-sandbox");
    }
    Args.insert(Args.end(), Launch.ExtraFlags.begin(), Launch.ExtraFlags.end());
    Args.push_back(!Launch.bHeadless && Launch.bAppWindow ? "--app=" + StartPageUrl(Launch)
                                                          : StartPageUrl(Launch));
    return Args;
}

std::string ScreenshotPathProblem(const std::string& Path)
{
    namespace fs = std::filesystem;
    const fs::path File(Path);
    std::string Extension = File.extension().string();
    std::transform(Extension.begin(), Extension.end(), Extension.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    if (Path.empty() || File.filename().empty())
    {
        return "give the PNG file to write";
    }
    if (Extension != ".png" || File.stem().empty())
    {
        return "'" + Path + "' does not name a .png file";
    }
    std::error_code Error;
    const fs::file_status Status = fs::status(File, Error);
    if (fs::is_directory(Status))
    {
        return "'" + Path + "' is a folder";
    }
    if (fs::exists(Status))
    {
        return ::access(Path.c_str(), W_OK) == 0 ? std::string() : "'" + Path + "' is not writable";
    }
    fs::path Folder = File.parent_path();
    while (!Folder.empty() && !fs::exists(Folder, Error) && Folder != Folder.root_path())
    {
        Folder = Folder.parent_path();
    }
    if (Folder.empty() || !fs::is_directory(Folder, Error))
    {
        return "'" + Folder.string() + "' is not a folder, so '" + Path + "' cannot be written";
    }
    if (::access(Folder.c_str(), W_OK | X_OK) != 0)
    {
        return "the folder '" + Folder.string() + "' is not writable";
    }
    return "";
}

std::string StartPageUrl(const FBrowserLaunch& Launch)
{
    return !Launch.bHeadless && Launch.bAppWindow ? "data:text/html," : "about:blank";
}

std::string ChooseStartPage(const nlohmann::json& TargetInfos, std::string_view StartUrl)
{
    if (!TargetInfos.is_array())
    {
        return "";
    }
    std::string FirstPage;
    for (const nlohmann::json& Info : TargetInfos)
    {
        if (!Info.is_object() || Info.value("type", "") != "page" || !Info.contains("targetId") ||
            !Info["targetId"].is_string())
        {
            continue;
        }
        const std::string Id = Info["targetId"].get<std::string>();
        if (Info.value("url", "") == StartUrl)
        {
            return Id;
        }
        if (FirstPage.empty())
        {
            FirstPage = Id;
        }
    }
    return FirstPage;
}
} // namespace WebPageRules
