#include "web/DevToolsConnection.h"

#include "core/JsonEscape.h"
#include "web/WebBrowserModule.h"
#include "web/WebPageRules.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool FMessageSplitter::Next(std::string& OutMessage)
{
    const size_t End = Buffer.find('\0', Start + Scanned);
    if (End == std::string::npos)
    {
        Scanned = Buffer.size() - Start;
        return false;
    }
    OutMessage.assign(Buffer, Start, End - Start);
    Start = End + 1;
    Scanned = 0;
    // Drop consumed bytes once they dominate the buffer, so that a long session does not grow it.
    if (Start > 65536 && Start * 2 > Buffer.size())
    {
        Buffer.erase(0, Start);
        Start = 0;
    }
    return true;
}

FDevToolsConnection::FDevToolsConnection(int InReadFd, int InWriteFd) : ReadFd(InReadFd), WriteFd(InWriteFd)
{
}

FDevToolsConnection::~FDevToolsConnection()
{
    if (Reader.joinable())
    {
        if (IsReaderThread())
        {
            Reader.detach();
        }
        else
        {
            ::shutdown(ReadFd, SHUT_RDWR);
            Reader.join();
        }
    }
}

void FDevToolsConnection::Start(FEventHandler InOnEvent, FClosedHandler InOnClosed, FTickHandler InOnTick)
{
    OnEvent = std::move(InOnEvent);
    OnClosed = std::move(InOnClosed);
    OnTick = std::move(InOnTick);
    Reader = std::thread([this] { ReadLoop(); });
}

bool FDevToolsConnection::Send(std::string_view Method, const nlohmann::json& Params,
                               const std::string& SessionId, FResponseHandler OnResponse)
{
    if (bClosed)
    {
        return false;
    }
    const int64_t Id = NextId++;
    std::string Text = "{\"id\":" + std::to_string(Id) + ",\"method\":";
    JsonEscape::AppendQuoted(Text, Method);
    if (!SessionId.empty())
    {
        Text += ",\"sessionId\":";
        JsonEscape::AppendQuoted(Text, SessionId);
    }
    Text += ",\"params\":";
    WebPageRules::AppendJson(Text, Params.is_null() ? nlohmann::json::object() : Params);
    Text += '}';
    Text.push_back('\0');
    if (OnResponse)
    {
        std::lock_guard Lock(HandlersMutex);
        Handlers.emplace(Id, std::move(OnResponse));
    }

    std::lock_guard Lock(WriteMutex);
    size_t Sent = 0;
    while (Sent < Text.size())
    {
        const ssize_t Written = ::send(WriteFd, Text.data() + Sent, Text.size() - Sent, MSG_NOSIGNAL);
        if (Written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            std::lock_guard HandlersLock(HandlersMutex);
            Handlers.erase(Id);
            return false;
        }
        Sent += static_cast<size_t>(Written);
    }
    return true;
}

void FDevToolsConnection::Join()
{
    if (Reader.joinable() && !IsReaderThread())
    {
        Reader.join();
    }
}

void FDevToolsConnection::ReadLoop()
{
    FMessageSplitter Splitter;
    std::string Message;
    char Chunk[65536];
    for (;;)
    {
        pollfd Wait{ReadFd, POLLIN, 0};
        const int Ready = ::poll(&Wait, 1, 250);
        if (Ready == 0 || (Ready < 0 && errno == EINTR))
        {
            if (OnTick)
            {
                OnTick();
            }
            continue;
        }
        const ssize_t Read = ::read(ReadFd, Chunk, sizeof(Chunk));
        if (Read < 0 && errno == EINTR)
        {
            continue;
        }
        if (Read <= 0)
        {
            break;
        }
        Splitter.Append(Chunk, static_cast<size_t>(Read));
        while (Splitter.Next(Message))
        {
            Dispatch(Message);
        }
    }
    bClosed = true;
    {
        std::lock_guard Lock(HandlersMutex);
        Handlers.clear();
    }
    if (OnClosed)
    {
        OnClosed();
    }
}

void FDevToolsConnection::Dispatch(const std::string& Text)
{
    const nlohmann::json Message = nlohmann::json::parse(Text, nullptr, false);
    if (Message.is_discarded() || !Message.is_object())
    {
        UE_LOG(LogWebBrowser, Warning, "Ignored a malformed DevTools message (%zu bytes).", Text.size());
        return;
    }
    static const nlohmann::json Empty = nlohmann::json::object();
    if (const auto Id = Message.find("id"); Id != Message.end() && Id->is_number_integer())
    {
        FResponseHandler Handler;
        {
            std::lock_guard Lock(HandlersMutex);
            if (const auto Found = Handlers.find(Id->get<int64_t>()); Found != Handlers.end())
            {
                Handler = std::move(Found->second);
                Handlers.erase(Found);
            }
        }
        if (Handler)
        {
            const auto Result = Message.find("result");
            const auto Error = Message.find("error");
            Handler(Result != Message.end() ? *Result : Empty,
                    Error != Message.end() ? *Error : nlohmann::json());
        }
        return;
    }
    const auto Method = Message.find("method");
    if (Method == Message.end() || !Method->is_string() || !OnEvent)
    {
        return;
    }
    const auto Params = Message.find("params");
    const auto Session = Message.find("sessionId");
    OnEvent(Method->get<std::string>(), Params != Message.end() ? *Params : Empty,
            Session != Message.end() && Session->is_string() ? Session->get<std::string>() : std::string());
}
