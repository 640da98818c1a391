// Runs the editor program the way a user does, without a browser: exit statuses, clear errors for
// what is missing, the log file, and the end conditions of the tick loop.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct FRun
{
    int Status = -1;
    std::string Output;
};

std::string Quote(const std::string& Text)
{
    std::string Quoted = "'";
    for (const char C : Text)
    {
        Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
    }
    return Quoted + "'";
}

struct FEditorProgramTest : testing::Test
{
    fs::path Root;
    fs::path Project;

    void SetUp() override
    {
        Root = fs::temp_directory_path() / ("tarvix editor " + std::to_string(::getpid()) + " " +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        Project = Root / "it's a project";
        fs::remove_all(Root);
        fs::create_directories(Project);
    }
    void TearDown() override { fs::remove_all(Root); }

    void Write(const fs::path& File, const std::string& Text)
    {
        fs::create_directories(File.parent_path());
        std::ofstream(File) << Text;
    }

    // Runs the editor with the arguments (already quoted where needed) and the environment prefix.
    FRun Editor(const std::string& Arguments, const std::string& Environment = "")
    {
        const fs::path Output = Root / "output.txt";
        const std::string Command = Environment + " " + Quote(TARVIX_EDITOR_PROGRAM) + " " + Arguments +
                                    " < /dev/null > " + Quote(Output.string()) + " 2>&1";
        const int Raw = std::system(Command.c_str());
        FRun Run;
        Run.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
        std::ifstream Stream(Output);
        std::stringstream Text;
        Text << Stream.rdbuf();
        Run.Output = Text.str();
        return Run;
    }

    std::string ProjectArg() const { return "--project " + Quote(Project.string()); }
};
} // namespace

TEST_F(FEditorProgramTest, ScriptStatusBecomesTheExitStatusAndTheLogIsKept)
{
    Write(Project / "ok.py", "import unreal\nunreal.log('script ran')\n");
    Write(Project / "raises.py", "raise ValueError('boom')\n");
    Write(Project / "exits.py", "import sys\nsys.exit(3)\n");

    const FRun Ok = Editor(ProjectArg() + " --python " + Quote((Project / "ok.py").string()));
    EXPECT_EQ(Ok.Status, 0) << Ok.Output;
    EXPECT_NE(Ok.Output.find("script ran"), std::string::npos) << Ok.Output;
    EXPECT_TRUE(fs::exists(Project / "Saved/Logs/it's a project.log"));

    const FRun Raises = Editor(ProjectArg() + " --python " + Quote((Project / "raises.py").string()));
    EXPECT_EQ(Raises.Status, 1) << Raises.Output;
    EXPECT_NE(Raises.Output.find("ValueError: boom"), std::string::npos) << Raises.Output;

    const FRun Exits = Editor(ProjectArg() + " --python " + Quote((Project / "exits.py").string()));
    EXPECT_EQ(Exits.Status, 3) << Exits.Output;
}

TEST_F(FEditorProgramTest, CommandsRunInOrderAndFailuresCount)
{
    const FRun Run = Editor(ProjectArg() + " --exec \"py print('first')\" --exec \"py print('second')\"");
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    EXPECT_LT(Run.Output.find("first"), Run.Output.find("second")) << Run.Output;

    EXPECT_EQ(Editor(ProjectArg() + " --exec No.Such.Command").Status, 1);
    EXPECT_EQ(Editor(ProjectArg() + " --exec \"py 1/0\"").Status, 1);
}

TEST_F(FEditorProgramTest, TicksUntilTheLogLineOrTheTimeout)
{
    Write(Project / "tick.py", "import unreal\n"
                               "count = [0]\n"
                               "def on_tick(dt):\n"
                               "    count[0] += 1\n"
                               "    if count[0] == 3:\n"
                               "        unreal.log('third tick')\n"
                               "        unreal.unregister_slate_post_tick_callback(handle)\n"
                               "handle = unreal.register_slate_post_tick_callback(on_tick)\n");
    const std::string Script = " --python " + Quote((Project / "tick.py").string());
    // Without --until-log the editor waits for the tick callback to unregister.
    const FRun Idle = Editor(ProjectArg() + Script + " --timeout 30");
    EXPECT_EQ(Idle.Status, 0) << Idle.Output;
    EXPECT_NE(Idle.Output.find("third tick"), std::string::npos) << Idle.Output;

    EXPECT_EQ(Editor(ProjectArg() + Script + " --until-log \"third tick\" --timeout 30").Status, 0);
    const FRun Late = Editor(ProjectArg() + " --until-log \"never printed\" --timeout 0.5");
    EXPECT_EQ(Late.Status, 1);
    EXPECT_NE(Late.Output.find("timed out after 0.5 s"), std::string::npos) << Late.Output;

    // A call that never returns to the frame loop (a long load, a stuck import, here a sleeping script)
    // still ends at the timeout.
    Write(Project / "stuck.py", "import time\ntime.sleep(60)\n");
    const FRun Stuck =
        Editor(ProjectArg() + " --python " + Quote((Project / "stuck.py").string()) + " --timeout 1");
    EXPECT_EQ(Stuck.Status, 1) << Stuck.Output;
    EXPECT_NE(Stuck.Output.find(
                  "timed out after 1 s while a script, a command, a load or an import was still running"),
              std::string::npos)
        << Stuck.Output;
}

TEST_F(FEditorProgramTest, MissingThingsAreClearErrors)
{
    const FRun NoProject = Editor("--project " + Quote((Root / "nowhere").string()));
    EXPECT_EQ(NoProject.Status, 2);
    EXPECT_NE(NoProject.Output.find("does not exist"), std::string::npos) << NoProject.Output;

    const FRun BadArgs = Editor("--studio");
    EXPECT_EQ(BadArgs.Status, 2);
    EXPECT_NE(BadArgs.Output.find("--project DIR is required"), std::string::npos) << BadArgs.Output;

    const std::string NoRepository = "TARVIX_PLUGINS_DIR=" + Quote((Root / "empty").string());
    const FRun NoPlugin = Editor(ProjectArg(), NoRepository);
    EXPECT_EQ(NoPlugin.Status, 2);
    EXPECT_NE(NoPlugin.Output.find("plug-in 'Tarvix' not found"), std::string::npos) << NoPlugin.Output;

    Write(Project / "Plugins/Tarvix/Tarvix.uplugin",
          R"({"Modules": [{"Name": "TarvixEditor", "Type": "Editor"}]})");
    const FRun NoLibrary = Editor(ProjectArg(), NoRepository);
    EXPECT_EQ(NoLibrary.Status, 2);
    EXPECT_NE(NoLibrary.Output.find("libTarvixEditor.so"), std::string::npos) << NoLibrary.Output;
}

// A second build tree of the same checkout (another preset, another folder) stages the plug-in in a folder of
// its own: libraries it builds never replace this tree's, so this tree's editor still loads its own module
// and its Python its own meshquery.
TEST_F(FEditorProgramTest, ASecondBuildTreeLeavesThisTreesLibrariesAlone)
{
    const fs::path Second = Root / "second tree";
    const std::string Configure = Quote(TARVIX_CMAKE_COMMAND) + " -S " + Quote(TARVIX_SOURCE_DIR) + " -B " +
                                  Quote(Second.string()) + " -G " + Quote(TARVIX_CMAKE_GENERATOR) +
                                  " -DTARVIX_BUILD_TESTS=OFF > " + Quote((Root / "configure.txt").string()) +
                                  " 2>&1";
    ASSERT_EQ(std::system(Configure.c_str()), 0) << "configuring " << Second;

    std::ifstream Cache(Second / "CMakeCache.txt");
    std::string Line;
    fs::path SecondBinaries;
    while (std::getline(Cache, Line))
    {
        if (Line.rfind("TARVIX_PLUGIN_BINARIES:INTERNAL=", 0) == 0)
        {
            SecondBinaries = Line.substr(Line.find('=') + 1);
        }
    }
    ASSERT_FALSE(SecondBinaries.empty());
    EXPECT_NE(fs::weakly_canonical(SecondBinaries), fs::weakly_canonical(TARVIX_PLUGIN_BINARIES));

    // What the second tree's build leaves in its staged plug-in: libraries this tree cannot load.
    for (const char* Library : {"libTarvixEditor.so", "libmeshquery.so", "libmeshquery_build.so"})
    {
        Write(SecondBinaries / Library, "a library of another build tree");
    }
    std::string Statement = "py print('editor module loaded')";
    if (TARVIX_HAS_MESHQUERY)
    {
        Statement =
            "py from tarvix_meshquery import native; print('meshquery from', native.load_library().path)";
    }
    const FRun Run = Editor(ProjectArg() + " --exec " + Quote(Statement));
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    if (TARVIX_HAS_MESHQUERY)
    {
        EXPECT_NE(Run.Output.find("meshquery from " +
                                  (fs::path(TARVIX_PLUGIN_BINARIES) / "libmeshquery.so").string()),
                  std::string::npos)
            << Run.Output;
    }
}

TEST_F(FEditorProgramTest, AChordPressedFromPythonReachesTheSpawnMachine)
{
    Write(Project / "press.py",
          "import unreal, tarvix_spawn_machine\n"
          "tarvix_spawn_machine.shortcut = lambda word: unreal.log('Spawn Machine heard ' + word)\n"
          "unreal.SystemLibrary.execute_console_command(None, 'Editor.PressChord Shift+Alt+Left')\n"
          "unreal.SystemLibrary.execute_console_command(None, 'Editor.PressChord Shift+Alt+PageUp 2')\n");
    const FRun Run = Editor(ProjectArg() + " --python " + Quote((Project / "press.py").string()));
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    const size_t Left = Run.Output.find("Spawn Machine heard move:-X");
    const size_t Up = Run.Output.find("Spawn Machine heard move:+Z");
    ASSERT_NE(Left, std::string::npos) << Run.Output;
    ASSERT_NE(Up, std::string::npos) << Run.Output;
    EXPECT_LT(Left, Up);
    EXPECT_EQ(Run.Output.find("Spawn Machine heard", Up + 1), std::string::npos) << Run.Output; // no repeats

    const FRun Bad = Editor(ProjectArg() + " --exec \"Editor.PressChord Shift+Alt+Banana\"");
    EXPECT_EQ(Bad.Status, 1) << Bad.Output;
    EXPECT_NE(Bad.Output.find("'Banana', which is no key name"), std::string::npos) << Bad.Output;
}

TEST_F(FEditorProgramTest, WithoutPythonTheModuleStillLoads)
{
    const FRun Run = Editor(ProjectArg() + " --no-python --exec \"py print(1)\"");
    EXPECT_EQ(Run.Status, 1) << Run.Output; // "py" is not a command without Python
    EXPECT_EQ(Editor(ProjectArg() + " --no-python").Status, 0);
}
