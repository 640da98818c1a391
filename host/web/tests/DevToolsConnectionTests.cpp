#include "web/DevToolsConnection.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using FJson = nlohmann::json;

TEST(DevToolsConnection, SplitterCutsMessagesAtNulAcrossChunks)
{
    FMessageSplitter Splitter;
    std::string Message;
    const std::string Stream = std::string("{\"a\":1}") + '\0' + "{\"b\":" + '\0' + '\0' + "tail";
    std::vector<std::string> Got;
    // Feed it one byte at a time: messages must come out whole and in order.
    for (const char Byte : Stream)
    {
        Splitter.Append(&Byte, 1);
        while (Splitter.Next(Message))
        {
            Got.push_back(Message);
        }
    }
    EXPECT_EQ(Got, (std::vector<std::string>{"{\"a\":1}", "{\"b\":", ""}));
    EXPECT_EQ(Splitter.PendingBytes(), 4u);

    // A long session keeps the buffer small.
    const std::string Big(100000, 'x');
    for (int I = 0; I < 20; ++I)
    {
        Splitter.Append(Big.data(), Big.size());
        Splitter.Append("", 1);
        ASSERT_TRUE(Splitter.Next(Message));
    }
    EXPECT_EQ(Message, Big);
    EXPECT_FALSE(Splitter.Next(Message));
}

namespace
{
// The browser's side of the pipe, played by the test.
struct FFakeBrowser
{
    int Ours[2] = {-1, -1}; // [0]: the connection's end, [1]: the fake browser's end

    FFakeBrowser() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, Ours), 0); }
    ~FFakeBrowser()
    {
        CloseBrowserEnd();
        ::close(Ours[0]);
    }
    void CloseBrowserEnd()
    {
        if (Ours[1] >= 0)
        {
            ::close(Ours[1]);
            Ours[1] = -1;
        }
    }
    void Write(const std::string& Text)
    {
        const std::string Framed = Text + '\0';
        ASSERT_EQ(::write(Ours[1], Framed.data(), Framed.size()), static_cast<ssize_t>(Framed.size()));
    }
    FJson ReadCommand()
    {
        std::string Text;
        char Byte = 0;
        while (::read(Ours[1], &Byte, 1) == 1 && Byte != '\0')
        {
            Text += Byte;
        }
        return FJson::parse(Text, nullptr, false);
    }
};

struct FRecorder
{
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::string> Lines;
    bool bClosed = false;

    void Add(std::string Line)
    {
        std::lock_guard Lock(Mutex);
        Lines.push_back(std::move(Line));
        Changed.notify_all();
    }
    bool WaitFor(size_t Count, bool bNeedClosed = false)
    {
        std::unique_lock Lock(Mutex);
        return Changed.wait_for(Lock, std::chrono::seconds(5),
                                [&] { return Lines.size() >= Count && (!bNeedClosed || bClosed); });
    }
};
} // namespace

TEST(DevToolsConnection, RepliesReachTheirHandlersAndEventsCarryTheirSession)
{
    FFakeBrowser Browser;
    FRecorder Record;
    FDevToolsConnection Connection(Browser.Ours[0], Browser.Ours[0]);
    Connection.Start([&](const std::string& Method, const FJson& Params, const std::string& Session)
                     { Record.Add("event " + Method + " " + Params.dump() + " [" + Session + "]"); },
                     [&]
                     {
                         std::lock_guard Lock(Record.Mutex);
                         Record.bClosed = true;
                         Record.Changed.notify_all();
                     });

    ASSERT_TRUE(Connection.Send("Page.navigate", {{"url", "file:///x.html"}}, "S1",
                                [&](const FJson& Result, const FJson& Error)
                                { Record.Add("first " + Result.dump() + " " + Error.dump()); }));
    ASSERT_TRUE(Connection.Send("Browser.getVersion", FJson::object(), {},
                                [&](const FJson& Result, const FJson& Error)
                                { Record.Add("second " + Result.dump() + " " + Error.dump()); }));
    const FJson First = Browser.ReadCommand();
    const FJson Second = Browser.ReadCommand();
    EXPECT_EQ(First["method"], "Page.navigate");
    EXPECT_EQ(First["sessionId"], "S1");
    EXPECT_EQ(First["params"]["url"], "file:///x.html");
    EXPECT_FALSE(Second.contains("sessionId"));
    EXPECT_NE(First["id"], Second["id"]);

    // Answered out of order, with an event, a malformed message and an unknown id in between.
    Browser.Write(FJson{{"id", Second["id"]}, {"error", {{"code", -32601}, {"message", "nope"}}}}.dump());
    Browser.Write(R"({"method":"Page.loadEventFired","params":{"timestamp":1},"sessionId":"S1"})");
    Browser.Write("{not json");
    Browser.Write(R"({"id":999,"result":{}})");
    Browser.Write(FJson{{"id", First["id"]}, {"result", {{"frameId", "F"}}}, {"sessionId", "S1"}}.dump());
    Browser.Write(R"({"method":"Target.targetCreated","params":{}})");
    ASSERT_TRUE(Record.WaitFor(4));
    EXPECT_EQ(Record.Lines, (std::vector<std::string>{
                                R"(second {} {"code":-32601,"message":"nope"})",
                                R"(event Page.loadEventFired {"timestamp":1} [S1])",
                                R"(first {"frameId":"F"} null)",
                                R"(event Target.targetCreated {} [])",
                            }));

    // The browser going away closes the connection; later sends fail without raising SIGPIPE.
    Browser.CloseBrowserEnd();
    ASSERT_TRUE(Record.WaitFor(4, true));
    Connection.Join();
    EXPECT_FALSE(Connection.Send("Page.reload", FJson::object(), "S1"));
}
