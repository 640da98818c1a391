#pragma once

// The DevTools protocol over a pipe: JSON messages, each terminated by a NUL byte. Commands carry an id and
// an optional session id (flattened target sessions); the reply to each command reaches its handler, and
// events reach the event handler, all on the connection's one reader thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

// Cuts a byte stream into NUL-terminated messages.
class FMessageSplitter
{
  public:
    void Append(const char* Data, size_t Size) { Buffer.append(Data, Size); }
    // The next complete message, if one has arrived.
    bool Next(std::string& OutMessage);
    size_t PendingBytes() const { return Buffer.size() - Start; }

  private:
    std::string Buffer;
    size_t Start = 0;   // where the next message begins
    size_t Scanned = 0; // bytes after Start already known to hold no NUL
};

class FDevToolsConnection
{
  public:
    // Result is the command's result object; Error is null on success, else the protocol's error object.
    using FResponseHandler = std::function<void(const nlohmann::json& Result, const nlohmann::json& Error)>;
    using FEventHandler = std::function<void(const std::string& Method, const nlohmann::json& Params,
                                             const std::string& SessionId)>;
    using FClosedHandler = std::function<void()>;
    using FTickHandler = std::function<void()>;

    // Uses (does not own) the two descriptors.
    FDevToolsConnection(int ReadFd, int WriteFd);
    ~FDevToolsConnection();
    FDevToolsConnection(const FDevToolsConnection&) = delete;
    FDevToolsConnection& operator=(const FDevToolsConnection&) = delete;

    // Starts the reader thread. OnClosed runs (on the reader thread) once the browser's end closes; OnTick,
    // when given, runs there whenever the browser has been quiet for a quarter of a second.
    void Start(FEventHandler OnEvent, FClosedHandler OnClosed, FTickHandler OnTick = {});

    // Sends a command; false when the pipe is closed. Thread-safe; never call while holding a lock the reader
    // thread's handlers take, since a full pipe blocks the sender until the browser reads.
    bool Send(std::string_view Method, const nlohmann::json& Params, const std::string& SessionId = {},
              FResponseHandler OnResponse = {});

    // Waits for the reader thread to end (the caller must have shut the read descriptor or ended the
    // browser). Pending handlers are dropped. Not from the reader thread itself.
    void Join();

    bool IsReaderThread() const { return std::this_thread::get_id() == Reader.get_id(); }

  private:
    void ReadLoop();
    void Dispatch(const std::string& Text);

    int ReadFd;
    int WriteFd;
    std::thread Reader;
    FEventHandler OnEvent;
    FClosedHandler OnClosed;
    FTickHandler OnTick;

    std::mutex WriteMutex;
    std::mutex HandlersMutex;
    std::map<int64_t, FResponseHandler> Handlers;
    std::atomic<int64_t> NextId{1};
    std::atomic<bool> bClosed{false};
};
