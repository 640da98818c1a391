#include "editor/ConsoleManager.h"

#include <gtest/gtest.h>

TEST(ConsoleManager, RegistersRunsIgnoringCaseAndUnregisters)
{
    IConsoleManager& Console = IConsoleManager::Get();
    int Runs = 0;
    IConsoleObject* Command = Console.RegisterConsoleCommand("Test.Run", "Runs the test.",
                                                             FConsoleCommandDelegate([&] { ++Runs; }));
    ASSERT_TRUE(Command);
    EXPECT_EQ(Command->GetHelp(), "Runs the test.");
    EXPECT_FALSE(Console.RegisterConsoleCommand("test.run", "again", FConsoleCommandDelegate([] {})));

    EXPECT_TRUE(Console.ExecuteCommandLine("Test.Run"));
    EXPECT_TRUE(Console.ExecuteCommandLine("  test.RUN  ignored args"));
    EXPECT_EQ(Runs, 2);
    const auto Help = Console.GetHelpListing();
    EXPECT_NE(std::find(Help.begin(), Help.end(), "Test.Run: Runs the test."), Help.end());

    Console.UnregisterConsoleObject(Command, true);
    EXPECT_FALSE(Console.FindConsoleObject("Test.Run"));
    EXPECT_FALSE(Console.ExecuteCommandLine("Test.Run"));
    EXPECT_EQ(Runs, 2);
    // With the state kept, the old pointer still reads.
    EXPECT_EQ(Command->GetName(), "Test.Run");
}

TEST(ConsoleManager, PassesArgumentsAndTheRawLine)
{
    IConsoleManager& Console = IConsoleManager::Get();
    std::vector<std::string> Args;
    std::string Line;
    IConsoleObject* WithArgs = Console.RegisterConsoleCommand(
        "Test.Args", "",
        FConsoleCommandWithArgsDelegate([&](const std::vector<std::string>& In) { Args = In; }));
    IConsoleObject* WithLine =
        Console.RegisterConsoleCommandWithLine("Test.Line", "", [&](const std::string& In) { Line = In; });
    EXPECT_TRUE(Console.ExecuteCommandLine("Test.Args a  b"));
    EXPECT_EQ(Args, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Console.ExecuteCommandLine("Test.Line print('a  b')"));
    EXPECT_EQ(Line, "print('a  b')");
    EXPECT_FALSE(Console.ExecuteCommandLine("   "));
    EXPECT_FALSE(Console.ExecuteCommandLine("No.Such.Command"));
    // A command that reports its status: its failure is the command line's.
    IConsoleObject* WithStatus = Console.RegisterConsoleCommandWithLineAndStatus("Test.Status", "",
                                                                                 [&](const std::string& In)
                                                                                 {
                                                                                     Line = In;
                                                                                     return In == "ok";
                                                                                 });
    EXPECT_TRUE(Console.ExecuteCommandLine("Test.Status ok"));
    EXPECT_FALSE(Console.ExecuteCommandLine("Test.Status not ok"));
    EXPECT_EQ(Line, "not ok");
    Console.UnregisterConsoleObject(WithArgs, false);
    Console.UnregisterConsoleObject(WithLine, false);
    Console.UnregisterConsoleObject(WithStatus, false);
}
