// Spawns actors, moves each in its own transaction and undoes everything the undo buffer holds: once from a
// Python script through the unreal module (script_bench.py), once through the host's C++ API, in one process
// on fresh levels, and prints the seconds of each phase side by side with their ratio.

#include "python/PythonScriptPlugin.h"

#include "core/GameThread.h"
#include "core/Log.h"
#include "core/ModuleManager.h"
#include "editor/Editor.h"
#include "editor/EditorSubsystems.h"
#include "object/ClassBuilder.h"
#include "object/Transaction.h"
#include "world/StaticMeshActor.h"
#include "world/World.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// What the script needs beyond the documented module: one undo at a time, and whether there was one.
class UScriptBenchHelpers : public UObject
{
  public:
    static bool Undo() { return GEditor && GEditor->UndoTransaction(); }
};

struct FPhases
{
    double Spawn = 0, Move = 0, Undo = 0;
    int Undone = 0;
};

double Since(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

FPhases RunNative(int Count)
{
    UEditorActorSubsystem* Actors = GetEditorSubsystem<UEditorActorSubsystem>();
    FPhases Phases;
    auto Start = std::chrono::steady_clock::now();
    std::vector<AActor*> Spawned;
    Spawned.reserve(static_cast<size_t>(Count));
    {
        FScopedTransaction Transaction("Spawn");
        for (int Index = 0; Index < Count; ++Index)
        {
            Spawned.push_back(Actors->SpawnActorFromClass(
                AStaticMeshActor::StaticClass(), FVector(Index, 0, 0), FRotator::ZeroRotator, false));
        }
    }
    Phases.Spawn = Since(Start);
    Start = std::chrono::steady_clock::now();
    for (int Index = 0; Index < Count; ++Index)
    {
        FScopedTransaction Transaction("Move");
        Spawned[static_cast<size_t>(Index)]->K2_SetActorLocation(FVector(Index, 100, 0), false, false);
    }
    Phases.Move = Since(Start);
    Start = std::chrono::steady_clock::now();
    while (GEditor->UndoTransaction())
    {
        ++Phases.Undone;
    }
    Phases.Undo = Since(Start);
    return Phases;
}

void PrintRow(const char* Phase, double Script, double Native)
{
    std::printf("%-28s %12.4f %12.4f %10.1f\n", Phase, Script, Native, Native > 0 ? Script / Native : 0.0);
}
} // namespace

int main(int Argc, char** Argv)
{
    const int Count = Argc > 1 ? std::atoi(Argv[1]) : 10000;
    FGameThread::BindCurrentThread();
    UClass::Register<UScriptBenchHelpers>("UScriptBenchHelpers", "/Script/ScriptBench")
        .Function("Undo", &UScriptBenchHelpers::Undo, {}, FUNC_BlueprintCallable);
    CreateEditorEngine();
    RegisterPythonScriptPluginModule();
    if (!FModuleManager::Get().LoadModule("PythonScriptPlugin") ||
        !IPythonScriptPlugin::Get()->IsPythonAvailable())
    {
        std::fprintf(stderr, "script_bench: the Python plug-in did not start\n");
        return 2;
    }

    // The script's line comes back through the log.
    FPhases Script;
    FLog::AddSink(
        [&Script](const FLogCategory&, ELogVerbosity, const std::string& Message)
        {
            int Counted = 0;
            FPhases Read;
            if (std::sscanf(Message.c_str(), "SCRIPT-BENCH %d %lf %lf %lf %d", &Counted, &Read.Spawn,
                            &Read.Move, &Read.Undo, &Read.Undone) == 5)
            {
                Script = Read;
            }
        });
    GEditor->NewMap("ScriptBench");
    const bool bOk = IPythonScriptPlugin::Get()->ExecPythonCommand(std::string(TARVIX_SCRIPT_BENCH_SCRIPT) +
                                                                   " " + std::to_string(Count));
    GEditor->NewMap("NativeBench");
    FTransactionBuffer::Get().Reset("the native half starts on a fresh level");
    const FPhases Native = RunNative(Count);

    std::printf("%d actors: spawned in one transaction, each moved in its own, then every transaction the "
                "undo buffer "
                "holds undone (script %d, native %d)\n",
                Count, Script.Undone, Native.Undone);
    std::printf("%-28s %12s %12s %10s\n", "phase", "script (s)", "C++ (s)", "ratio");
    PrintRow("spawn", Script.Spawn, Native.Spawn);
    PrintRow("move, one transaction each", Script.Move, Native.Move);
    PrintRow("undo", Script.Undo, Native.Undo);
    PrintRow("total", Script.Spawn + Script.Move + Script.Undo, Native.Spawn + Native.Move + Native.Undo);
    FModuleManager::Get().ShutdownAll();
    DestroyEditorEngine();
    return bOk ? 0 : 1;
}
