// The Spawn Machine's chords reaching the Python layer: the embedded Python runs the shipped
// tarvix_spawn_machine, whose shortcut entry point each test replaces to hear the words.

#include "TarvixBridge.h" // the module header holds a weak pointer to the bridge
#include "TarvixEditorModule.h"
#include "TarvixSpawnChords.h"

#include "core/GameThread.h"
#include "core/Log.h"
#include "core/ModuleManager.h"
#include "editor/ConsoleManager.h"
#include "editor/Editor.h"
#include "editor/EditorModules.h"
#include "editor/InputBindingManager.h"
#include "editor/LevelEditor.h"
#include "editor/SlateApplication.h"
#include "python/PythonScriptPlugin.h"

#include <gtest/gtest.h>

namespace
{
IPythonScriptPlugin* Python()
{
    return FModuleManager::GetModulePtr<IPythonScriptPlugin>("PythonScriptPlugin");
}

// Python runs once per process: start it for the whole test program.
class FPythonEnvironment : public testing::Environment
{
  public:
    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        RegisterEditorModules();
        RegisterPythonScriptPluginModule();
        IPythonScriptPlugin* Plugin =
            dynamic_cast<IPythonScriptPlugin*>(FModuleManager::Get().LoadModule("PythonScriptPlugin"));
        ASSERT_TRUE(Plugin && Plugin->IsPythonAvailable());
        Plugin->AddSysPath(TARVIX_PLUGIN_PYTHON_DIR);
    }
    void TearDown() override { FModuleManager::Get().ShutdownAll(); }
};

const auto* const GPythonEnvironment = testing::AddGlobalTestEnvironment(new FPythonEnvironment);

std::string Evaluate(const std::string& Expression)
{
    FPythonCommandEx Command;
    Command.Command = Expression;
    Command.ExecutionMode = EPythonCommandExecutionMode::EvaluateStatement;
    EXPECT_TRUE(Python()->ExecPythonCommandEx(Command)) << Command.CommandResult;
    return Command.CommandResult;
}

FInputChord ParsedChord(const char* Text)
{
    return ParseInputChord(Text).Chord.value_or(FInputChord());
}

struct FSpawnCommandsTest : testing::Test
{
    std::unique_ptr<FTarvixEditorModule> Module = std::make_unique<FTarvixEditorModule>();

    void SetUp() override
    {
        FSlateApplication::Create();
        CreateEditorEngine();
        FModuleManager::Get().LoadModule("ToolMenus");
        // Every word the shipped module would act on is heard instead.
        ASSERT_TRUE(Python()->ExecPythonCommand("import tarvix_spawn_machine\n"
                                                "heard = []\n"
                                                "tarvix_spawn_machine.shortcut = heard.append\n"));
        Module->StartupModule();
    }
    void TearDown() override
    {
        if (Module)
        {
            Module->ShutdownModule();
        }
        FModuleManager::Get().UnloadModule("LevelEditor");
        DestroyEditorEngine();
        FSlateApplication::Shutdown();
    }

    static FLevelEditorModule& LevelEditor()
    {
        return FModuleManager::LoadModuleChecked<FLevelEditorModule>("LevelEditor");
    }
    static std::string Heard() { return Evaluate("' '.join(heard)"); }
};
} // namespace

TEST_F(FSpawnCommandsTest, EachChordSendsItsWordOnceEvenWhenHeld)
{
    std::string Expected;
    for (const TarvixTest::FSpawnChord& Each : TarvixTest::SpawnChords)
    {
        // Held for three key repeats: the command runs for the press only.
        EXPECT_EQ(LevelEditor().PressChord(ParsedChord(Each.Chord), 3), 1) << Each.Chord;
        Expected += (Expected.empty() ? "" : " ") + std::string(Each.Word);
    }
    EXPECT_EQ(Heard(), "'" + Expected + "'");

    ASSERT_TRUE(Python()->ExecPythonCommand("heard.clear()"));
    EXPECT_TRUE(IConsoleManager::Get().ExecuteCommandLine("Editor.PressChord Shift+Alt+Left"));
    EXPECT_TRUE(IConsoleManager::Get().ExecuteCommandLine("Editor.PressChord Shift+Alt+PageUp 5"));
    EXPECT_EQ(Heard(), "'move:-X move:+Z'");
}

TEST_F(FSpawnCommandsTest, ChordsThatAreNotTheSetsSendNothing)
{
    for (const char* Chord :
         {"Alt+Left", "Shift+Left", "Shift+Ctrl+Alt+Left", "Shift+Alt+Q", "Shift+Alt+Escape"})
    {
        EXPECT_EQ(LevelEditor().PressChord(ParsedChord(Chord)), 0) << Chord;
    }
    EXPECT_EQ(Heard(), "''");
}

TEST_F(FSpawnCommandsTest, AfterShutdownNoChordReachesPython)
{
    Module->ShutdownModule();
    Module.reset();
    for (const TarvixTest::FSpawnChord& Each : TarvixTest::SpawnChords)
    {
        EXPECT_EQ(LevelEditor().PressChord(ParsedChord(Each.Chord)), 0) << Each.Chord;
    }
    EXPECT_EQ(Heard(), "''");
    EXPECT_FALSE(FInputBindingManager::Get().GetContextByName("TarvixSpawnMachine"));
}

TEST_F(FSpawnCommandsTest, APythonErrorStaysInPythonsOwnLog)
{
    ASSERT_TRUE(Python()->ExecPythonCommand("def refuse(word):\n"
                                            "    raise RuntimeError('no marker for ' + word)\n"
                                            "tarvix_spawn_machine.shortcut = refuse\n"));
    std::vector<std::string> Lines;
    const int Sink =
        FLog::AddSink([&](const FLogCategory& Category, ELogVerbosity, const std::string& Message)
                      { Lines.push_back(Category.GetName() + ": " + Message); });
    EXPECT_EQ(LevelEditor().PressChord(ParsedChord("Shift+Alt+S")), 1);
    FLog::RemoveSink(Sink);
    ASSERT_FALSE(Lines.empty());
    bool bNamed = false;
    for (const std::string& Line : Lines)
    {
        EXPECT_EQ(Line.rfind("LogPython: ", 0), 0u) << Line;
        bNamed = bNamed || Line.find("RuntimeError: no marker for spawn") != std::string::npos;
    }
    EXPECT_TRUE(bNamed);
}
