#include "EditorOptions.h"

#include <gtest/gtest.h>

TEST(EditorOptions, ReadsEveryFlagAndKeepsCommandsInOrder)
{
    FEditorOptions Options;
    std::string Error;
    ASSERT_TRUE(ParseEditorOptions({"--project", "my proj", "--exec", "Tarvix.OpenStudio", "--exec",
                                    "py print('a b')", "--studio", "--window", "--until-log", "UI loaded",
                                    "--timeout", "2.5"},
                                   Options, Error))
        << Error;
    EXPECT_EQ(Options.ProjectDir, "my proj");
    EXPECT_EQ(Options.Commands, (std::vector<std::string>{"Tarvix.OpenStudio", "py print('a b')"}));
    EXPECT_TRUE(Options.bStudio);
    EXPECT_TRUE(Options.bWindow);
    EXPECT_FALSE(Options.bNoPython);
    EXPECT_EQ(Options.UntilLog, "UI loaded");
    EXPECT_EQ(Options.TimeoutSeconds, 2.5);
    EXPECT_FALSE(Options.HasNothingToRun());
}

TEST(EditorOptions, RejectsWhatItCannotRun)
{
    const std::vector<std::vector<std::string>> Bad = {
        {},
        {"--studio"},
        {"--project"},
        {"--project", "p", "--timeout", "0"},
        {"--project", "p", "--timeout", "soon"},
        {"--project", "p", "--until-log", ""},
        {"--project", "p", "--python", "a.py", "--no-python"},
        {"--project", "p", "--frobnicate"},
    };
    for (const auto& Args : Bad)
    {
        FEditorOptions Options;
        std::string Error;
        EXPECT_FALSE(ParseEditorOptions(Args, Options, Error)) << testing::PrintToString(Args);
        EXPECT_FALSE(Error.empty());
    }
    FEditorOptions Options;
    std::string Error;
    EXPECT_TRUE(ParseEditorOptions({"--help"}, Options, Error));
    EXPECT_TRUE(Options.bHelp);
    EXPECT_TRUE(ParseEditorOptions({"--project", "p"}, Options, Error));
    EXPECT_TRUE(Options.HasNothingToRun());
}
