// Keys and chords, command sets in the input binding manager, and command lists routing chords to actions.

#include "editor/AppStyle.h"
#include "editor/Commands.h"
#include "editor/ConsoleManager.h"
#include "editor/EditorModules.h"
#include "editor/LevelEditor.h"
#include "editor/UICommandInfo.h"
#include "editor/UICommandList.h"

#include "core/Log.h"
#include "core/ModuleManager.h"

#include <gtest/gtest.h>

namespace
{
// A small command set: two commands, one of them without Shift.
class FTestCommands : public TCommands<FTestCommands>
{
  public:
    FTestCommands()
        : TCommands("TestContext", FText::FromString("Test commands"), NAME_None,
                    FAppStyle::GetAppStyleSetName())
    {
    }
    void RegisterCommands() override
    {
        ++Registrations;
        FUICommandInfo::MakeCommandInfo(
            AsShared(), Go, "Go", FText::FromString("Go"), FText::FromString("Goes"),
            FSlateIcon(GetStyleSetName(), "TestContext.Go"), EUserInterfaceActionType::Button,
            FInputChord(EModifierKey::Shift | EModifierKey::Alt, EKeys::Left));
        FUICommandInfo::MakeCommandInfo(
            AsShared(), Stop, "Stop", FText::FromString("Stop"), FText::FromString("Stops"), FSlateIcon(),
            EUserInterfaceActionType::Button, FInputChord(EModifierKey::Alt, EKeys::Left));
    }
    std::shared_ptr<FUICommandInfo> Go;
    std::shared_ptr<FUICommandInfo> Stop;
    static inline int Registrations = 0;
};

FInputChord Chord(const char* Text)
{
    const FInputChordParse Parsed = ParseInputChord(Text);
    EXPECT_TRUE(Parsed.Chord) << Text << ": " << Parsed.Error;
    return Parsed.Chord.value_or(FInputChord());
}

struct FCommandListTest : testing::Test
{
    FUICommandList List;
    int Goes = 0;
    int Stops = 0;

    void SetUp() override { FTestCommands::Register(); }
    void TearDown() override { FTestCommands::Unregister(); }
};
} // namespace

TEST(InputChord, ReadsAndWritesChordsAsUsersWriteThem)
{
    struct FCase
    {
        const char* Text;
        const char* Printed;
    };
    for (const FCase& Case :
         {FCase{"Shift+Alt+Left", "Shift+Alt+Left"}, FCase{"alt + shift + pageup", "Shift+Alt+PageUp"},
          FCase{"Cmd+Alt+Ctrl+Shift+M", "Shift+Ctrl+Alt+Cmd+M"}, FCase{"Control+Enter", "Ctrl+Enter"},
          FCase{"BackSpace", "BackSpace"}, FCase{"RightMouseButton", "RightMouseButton"}})
    {
        EXPECT_EQ(Chord(Case.Text).ToString(), Case.Printed) << Case.Text;
        EXPECT_EQ(Chord(Case.Printed), Chord(Case.Text)) << Case.Text;
    }
    EXPECT_EQ(Chord("Shift+Alt+M"), FInputChord(EModifierKey::Shift | EModifierKey::Alt, EKeys::M));
    EXPECT_NE(Chord("Shift+Alt+M"), FInputChord(EModifierKey::Alt, EKeys::M));
    EXPECT_TRUE(EKeys::LeftMouseButton.IsMouseButton());
    EXPECT_FALSE(FKey(FName("Banana")).IsValid());
    EXPECT_FALSE(FInputChord().IsValidChord());
}

TEST(InputChord, TextsThatAreNoChordSayWhy)
{
    struct FCase
    {
        const char* Text;
        const char* Says;
    };
    for (const FCase& Case :
         {FCase{"", "empty part"}, FCase{"Shift+", "empty part"},
          FCase{"Shift+Shift+M", "modifier Shift twice"}, FCase{"Shift+Alt+Banana", "'Banana'"},
          FCase{"M+Shift", "the key comes last"}, FCase{"Shift+Alt", "no key name"}})
    {
        const FInputChordParse Parsed = ParseInputChord(Case.Text);
        EXPECT_FALSE(Parsed.Chord) << Case.Text;
        EXPECT_NE(Parsed.Error.find(Case.Says), std::string::npos) << Case.Text << ": " << Parsed.Error;
    }
}

TEST(Commands, RegisterOnceAnnouncesAndUnregisterRemovesTheContext)
{
    std::vector<std::string> Announced;
    const FDelegateHandle Handle = FBindingContext::CommandsChanged.AddLambda(
        [&](const FBindingContext& Context) { Announced.push_back(Context.GetContextName().ToString()); });
    FTestCommands::Registrations = 0;

    FTestCommands::Register();
    ASSERT_TRUE(FTestCommands::IsRegistered());
    const std::shared_ptr<FUICommandInfo> Go = FTestCommands::Get().Go;
    EXPECT_FALSE(Announced.empty());
    const size_t AnnouncedOnce = Announced.size();
    FTestCommands::Register();
    EXPECT_EQ(FTestCommands::Registrations, 1);
    EXPECT_EQ(FTestCommands::Get().Go, Go);
    EXPECT_EQ(Announced.size(), AnnouncedOnce);

    std::vector<std::shared_ptr<FUICommandInfo>> Commands;
    FInputBindingManager::Get().GetCommandInfosFromContext("TestContext", Commands);
    ASSERT_EQ(Commands.size(), 2u);
    EXPECT_EQ(Commands[0], Go);
    EXPECT_EQ(Go->GetBindingContext(), FName("TestContext"));
    EXPECT_EQ(Go->GetActiveChord(), Go->GetDefaultChord());
    EXPECT_EQ(FInputBindingManager::Get().FindCommandInContext("TestContext", Chord("Shift+Alt+Left"), false),
              Go);
    EXPECT_EQ(
        FInputBindingManager::Get().FindCommandInContext("TestContext", Chord("Shift+Alt+Right"), false),
        nullptr);

    FTestCommands::Unregister();
    EXPECT_FALSE(FTestCommands::IsRegistered());
    EXPECT_EQ(FInputBindingManager::Get().GetContextByName("TestContext"), nullptr);
    EXPECT_EQ(Announced.back(), "TestContext");
    EXPECT_GT(Announced.size(), AnnouncedOnce);
    FTestCommands::Unregister(); // again: nothing
    FBindingContext::CommandsChanged.Remove(Handle);
}

TEST_F(FCommandListTest, ChordsRunTheActionOfTheirCommandHonouringRepeatAndCanExecute)
{
    const FTestCommands& Commands = FTestCommands::Get();
    List.MapAction(Commands.Go, FExecuteAction::CreateLambda([this] { ++Goes; }),
                   EUIActionRepeatMode::RepeatDisabled);
    bool bMayStop = false;
    List.MapAction(Commands.Stop, FExecuteAction::CreateLambda([this] { ++Stops; }),
                   FCanExecuteAction::CreateLambda([&] { return bMayStop; }),
                   EUIActionRepeatMode::RepeatEnabled);

    EXPECT_TRUE(List.ProcessCommandBindings(Chord("Shift+Alt+Left"), false));
    EXPECT_FALSE(List.ProcessCommandBindings(Chord("Shift+Alt+Left"), true)); // held down: no repeat
    EXPECT_EQ(Goes, 1);

    EXPECT_FALSE(List.ProcessCommandBindings(Chord("Alt+Left"), false)); // may not run now
    bMayStop = true;
    EXPECT_TRUE(List.ProcessCommandBindings(Chord("Alt+Left"), false));
    EXPECT_TRUE(List.ProcessCommandBindings(Chord("Alt+Left"), true)); // repeats
    EXPECT_EQ(Stops, 2);

    EXPECT_FALSE(List.ProcessCommandBindings(Chord("Shift+Ctrl+Alt+Left"), false));
    EXPECT_FALSE(List.ProcessCommandBindings(FInputChord(), false));

    List.UnmapAction(Commands.Go);
    EXPECT_FALSE(List.IsActionMapped(Commands.Go));
    EXPECT_FALSE(List.ProcessCommandBindings(Chord("Shift+Alt+Left"), false));
    EXPECT_EQ(Goes, 1);
}

TEST_F(FCommandListTest, AnActionMayUnmapItselfAndAGoneContextBindsNothing)
{
    const std::shared_ptr<FUICommandInfo> Go = FTestCommands::Get().Go;
    List.MapAction(Go, FExecuteAction::CreateLambda(
                           [&]
                           {
                               ++Goes;
                               List.UnmapAction(Go);
                           }));
    EXPECT_TRUE(List.ProcessCommandBindings(Chord("Shift+Alt+Left"), false));
    EXPECT_FALSE(List.ProcessCommandBindings(Chord("Shift+Alt+Left"), false));
    EXPECT_EQ(Goes, 1);

    List.MapAction(Go, FExecuteAction::CreateLambda([&] { ++Goes; }));
    FTestCommands::Unregister();
    EXPECT_TRUE(List.IsActionMapped(Go));
    EXPECT_FALSE(List.ProcessCommandBindings(Chord("Shift+Alt+Left"), false));
    EXPECT_TRUE(List.TryExecuteAction(Go)); // still mapped, reachable by command but by no chord
    EXPECT_EQ(Goes, 2);
}

TEST_F(FCommandListTest, PressChordRoutesThroughTheLevelEditorsGlobalCommands)
{
    RegisterEditorModules();
    auto& LevelEditor = FModuleManager::LoadModuleChecked<FLevelEditorModule>("LevelEditor");
    const std::shared_ptr<FUICommandList> Global = LevelEditor.GetGlobalLevelEditorActions();
    Global->MapAction(FTestCommands::Get().Go, FExecuteAction::CreateLambda([this] { ++Goes; }));

    std::vector<std::string> Lines;
    const int Sink = FLog::AddSink([&](const FLogCategory&, ELogVerbosity, const std::string& Message)
                                   { Lines.push_back(Message); });
    IConsoleManager& Console = IConsoleManager::Get();
    EXPECT_TRUE(Console.ExecuteCommandLine("Editor.PressChord Shift+Alt+Left"));
    EXPECT_TRUE(
        Console.ExecuteCommandLine("Editor.PressChord  shift+alt+left  3 ")); // held: repeats do not run
    EXPECT_EQ(Goes, 2);
    EXPECT_TRUE(Lines.empty()) << Lines.front();

    EXPECT_TRUE(Console.ExecuteCommandLine("Editor.PressChord Shift+Alt+Q")); // unbound: said, not failed
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0], "Editor.PressChord: Shift+Alt+Q ran no command of the level editor");
    for (const char* Bad :
         {"Editor.PressChord", "Editor.PressChord Shift+Alt+Banana", "Editor.PressChord Shift+Alt+Left x",
          "Editor.PressChord Shift+Alt+Left -1", "Editor.PressChord Shift+Alt+Left 2000"})
    {
        EXPECT_FALSE(Console.ExecuteCommandLine(Bad)) << Bad;
    }
    EXPECT_EQ(Goes, 2);
    FLog::RemoveSink(Sink);

    Global->UnmapAction(FTestCommands::Get().Go);
    FModuleManager::Get().ShutdownAll();
    EXPECT_EQ(Console.FindConsoleObject("Editor.PressChord"), nullptr);
}
