#include "editor/Editor.h"

#include "assets/LevelFiles.h"
#include "core/GameThread.h"
#include "core/Log.h"
#include "core/ModuleManager.h"
#include "core/Ticker.h"
#include "editor/AutomationCommands.h"
#include "editor/ConsoleManager.h"
#include "editor/EditorSubsystemCollection.h"
#include "editor/EditorSubsystems.h"
#include "editor/LevelEditorViewport.h"
#include "editor/StatCommands.h"
#include "editor/TickableEditorObject.h"
#include "object/Package.h"
#include "object/Transaction.h"
#include "object/WeakObjectPtr.h"
#include "world/Actor.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <memory>

UEditorEngine* GEditor = nullptr;
UUnrealEdEngine* GUnrealEd = nullptr;

FLogCategory LogEditorTransactions("LogEditorTransactions", ELogVerbosity::Log);

namespace
{
std::unique_ptr<UUnrealEdEngine> Engine;
IConsoleObject* TransactionCommand = nullptr;
IConsoleObject* MoveCommand = nullptr;
IConsoleObject* DragActorCommand = nullptr;

// "Editor.MoveSelected X Y Z [Steps]": drags the selected actors as the move gizmo would.
void RunMoveCommand(const std::string& Arguments)
{
    double X = 0, Y = 0, Z = 0;
    int Steps = 4;
    const int Read = std::sscanf(Arguments.c_str(), "%lf %lf %lf %d", &X, &Y, &Z, &Steps);
    if (!GEditor || Read < 3)
    {
        UE_LOG(LogEditorTransactions, Warning, "Usage: Editor.MoveSelected X Y Z [Steps]");
        return;
    }
    GEditor->MoveActorsInteractively(GEditor->GetSelectedActors(), FVector(X, Y, Z), Steps);
}

// "Editor.DragActor <label> X Y Z [Steps]": drags the actor with that label (quoted when it has spaces) to a
// world location as the move gizmo does.
bool RunDragActorCommand(const std::string& Arguments)
{
    const char* Usage = "Usage: Editor.DragActor <actor label> X Y Z [Steps]";
    std::string Label;
    size_t Rest = 0;
    const size_t Start = Arguments.find_first_not_of(' ');
    if (Start != std::string::npos && Arguments[Start] == '"')
    {
        const size_t Close = Arguments.find('"', Start + 1);
        if (Close != std::string::npos)
        {
            Label = Arguments.substr(Start + 1, Close - Start - 1);
            Rest = Close + 1;
        }
    }
    else if (Start != std::string::npos)
    {
        const size_t End = Arguments.find(' ', Start);
        Label = Arguments.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        Rest = End == std::string::npos ? Arguments.size() : End;
    }
    double X = 0, Y = 0, Z = 0;
    int Steps = 4;
    if (!GEditor || Label.empty() ||
        std::sscanf(Arguments.c_str() + Rest, "%lf %lf %lf %d", &X, &Y, &Z, &Steps) < 3)
    {
        UE_LOG(LogEditorTransactions, Error, "%s", Usage);
        return false;
    }
    AActor* Found = nullptr;
    if (UWorld* World = GEditor->GetEditorWorld())
    {
        for (AActor* Actor : World->GetActors())
        {
            if (IsValid(Actor) && Actor->GetActorLabel() == Label)
            {
                Found = Actor;
                break;
            }
        }
    }
    if (!Found || !Found->GetRootComponent())
    {
        UE_LOG(LogEditorTransactions, Error,
               "Editor.DragActor: no actor labelled \"%s\" with a root component", Label.c_str());
        return false;
    }
    GEditor->MoveActorsInteractively({Found}, FVector(X, Y, Z) - Found->GetActorLocation(), Steps);
    return true;
}

// "TRANSACTION UNDO" / "TRANSACTION REDO", as the editor's console knows them.
void RunTransactionCommand(const std::string& Arguments)
{
    const std::string Verb = FName::ToLower(Arguments.substr(0, Arguments.find(' ')));
    if (!GEditor || (Verb != "undo" && Verb != "redo"))
    {
        UE_LOG(LogEditorTransactions, Warning, "Usage: TRANSACTION UNDO | TRANSACTION REDO");
        return;
    }
    const std::string Description = Verb == "undo" ? FTransactionBuffer::Get().GetUndoDescription()
                                                   : FTransactionBuffer::Get().GetRedoDescription();
    const bool bDone = Verb == "undo" ? GEditor->UndoTransaction() : GEditor->RedoTransaction();
    if (bDone)
    {
        UE_LOG(LogEditorTransactions, Log, "%s: %s", Verb == "undo" ? "Undid" : "Redid", Description.c_str());
    }
    else
    {
        UE_LOG(LogEditorTransactions, Warning, "Nothing to %s.", Verb.c_str());
    }
}
} // namespace

void UEditorEngine::Tick(float DeltaSeconds)
{
    FGameThread::PumpTasks();
    FTSTicker::GetCoreTicker().Tick(DeltaSeconds);
    FTickableEditorObject::TickObjects(DeltaSeconds);
    FLog::SetFrameCounter(FLog::GetFrameCounter() + 1);
}

UWorld* FWorldContext::World() const
{
    return IsValid(ThisCurrentWorld) ? ThisCurrentWorld : nullptr;
}

UEditorEngine::UEditorEngine() : EditorSubsystems(std::make_unique<FEditorSubsystemCollection>())
{
    LevelViewportClients.push_back(std::make_shared<FLevelEditorViewportClient>());
    // A module's subsystems go before the module does, while their code is still loaded.
    ModulePreShutdownHandle = FModuleManager::Get().OnModulePreShutdown().AddLambda(
        [this](const std::string& ModuleName) { EditorSubsystems->DeinitializeModule(ModuleName); });
}

UEditorEngine::~UEditorEngine()
{
    FModuleManager::Get().OnModulePreShutdown().Remove(ModulePreShutdownHandle);
    EditorSubsystems->DeinitializeAll();
}

UEditorSubsystem* UEditorEngine::GetEditorSubsystemBase(const UClass* Class)
{
    return EditorSubsystems->Get(Class);
}

FWorldContext& UEditorEngine::GetEditorWorldContext(bool)
{
    return EditorContext;
}

void UEditorEngine::SetEditorWorld(UWorld* World)
{
    UWorld* Previous = EditorContext.World();
    EditorContext.ThisCurrentWorld = World;
    Selection.clear();
    if (Previous && Previous != World)
    {
        Previous->DestroyWorld();
    }
}

bool UEditorEngine::LoadMap(const std::string& PackageName, std::string& OutError)
{
    UWorld* World = FLevelFiles::LoadLevel(PackageName, OutError);
    if (!World)
    {
        return false;
    }
    // LoadLevel has already replaced a world of the same package; any other open level makes way now.
    if (EditorContext.World() && EditorContext.World() != World && IsValid(EditorContext.World()))
    {
        SetEditorWorld(World);
    }
    else
    {
        EditorContext.ThisCurrentWorld = World;
        Selection.clear();
    }
    return true;
}

UWorld* UEditorEngine::CreatePlayInEditorWorld(std::string* OutError)
{
    const UWorld* Editor = EditorContext.World();
    if (!IsValid(Editor) || !Editor->GetPackage())
    {
        if (OutError)
        {
            *OutError = "no level is open";
        }
        return nullptr;
    }
    const std::string Package = Editor->GetPackage()->GetName();
    const size_t Slash = Package.rfind('/');
    const std::string Name = "UEDPIE_0_" + Editor->GetName();
    return UWorld::CreateWorld(EWorldType::PIE, Name, OutError, Package.substr(0, Slash + 1) + Name);
}

UWorld* UEditorEngine::NewMap(const std::string& Name)
{
    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, Name, &Error, "/Temp/" + Name);
    if (!World)
    {
        // A second untitled level gets a numbered package.
        for (int Index = 1; !World && Index < 1000; ++Index)
        {
            World = UWorld::CreateWorld(EWorldType::Editor, Name, &Error,
                                        "/Temp/" + Name + "_" + std::to_string(Index));
        }
    }
    if (World)
    {
        SetEditorWorld(World);
        FTransactionBuffer::Get().Reset("A new level was opened");
    }
    return World;
}

bool UEditorEngine::SaveCurrentLevel(std::string& OutError)
{
    UWorld* World = EditorContext.World();
    if (!World)
    {
        OutError = "no level is open";
        return false;
    }
    return FLevelFiles::SaveLevel(World, OutError);
}

std::vector<AActor*> UEditorEngine::GetSelectedActors() const
{
    std::vector<AActor*> Valid;
    for (AActor* Actor : Selection)
    {
        if (IsValid(Actor) && Actor->GetWorld() == EditorContext.World())
        {
            Valid.push_back(Actor);
        }
    }
    return Valid;
}

void UEditorEngine::SetViewportsRealtimeOverride(bool bShouldBeRealtime, const FText& SystemDisplayName)
{
    RealtimeOverrides.emplace_back(SystemDisplayName.ToString(), bShouldBeRealtime);
}

void UEditorEngine::RemoveViewportsRealtimeOverride(const FText& SystemDisplayName)
{
    // The newest override of that name goes; those of other systems stay.
    for (auto It = RealtimeOverrides.rbegin(); It != RealtimeOverrides.rend(); ++It)
    {
        if (It->first == SystemDisplayName.ToString())
        {
            RealtimeOverrides.erase(std::next(It).base());
            return;
        }
    }
}

void UEditorEngine::SelectNone()
{
    for (AActor* Actor : GetSelectedActors())
    {
        Actor->SetSelectedFlag(false);
    }
    Selection.clear();
}

void UEditorEngine::SelectActor(AActor* Actor, bool bSelected)
{
    if (!IsValid(Actor))
    {
        return;
    }
    const auto It = std::find(Selection.begin(), Selection.end(), Actor);
    if (bSelected && It == Selection.end())
    {
        Selection.push_back(Actor);
    }
    else if (!bSelected && It != Selection.end())
    {
        Selection.erase(It);
    }
    Actor->SetSelectedFlag(bSelected);
}

void UEditorEngine::MoveActorsInteractively(const std::vector<AActor*>& Actors, const FVector& Delta,
                                            int Steps)
{
    std::vector<AActor*> Moving;
    for (AActor* Actor : Actors)
    {
        if (IsValid(Actor) && Actor->GetRootComponent())
        {
            Moving.push_back(Actor);
        }
    }
    if (Moving.empty())
    {
        return;
    }
    Steps = std::max(Steps, 1);
    FScopedTransaction Transaction("Move Actors");
    std::vector<FVector> Start;
    for (AActor* Actor : Moving)
    {
        Actor->Modify(); // the drag records each actor, so whatever its move notifications change undoes too
        Start.push_back(Actor->GetActorLocation());
    }
    for (int Step = 1; Step <= Steps; ++Step)
    {
        for (size_t Index = 0; Index < Moving.size(); ++Index)
        {
            Moving[Index]->SetActorLocation(Start[Index] + Delta * (static_cast<double>(Step) / Steps));
            Moving[Index]->PostEditMove(Step == Steps);
        }
    }
}

bool UEditorEngine::UndoTransaction()
{
    return FTransactionBuffer::Get().Undo();
}
bool UEditorEngine::RedoTransaction()
{
    return FTransactionBuffer::Get().Redo();
}

std::vector<FLevelEditorViewportClient*> UEditorEngine::GetLevelViewportClients() const
{
    std::vector<FLevelEditorViewportClient*> Clients;
    for (const auto& Client : LevelViewportClients)
    {
        Clients.push_back(Client.get());
    }
    return Clients;
}

FLevelEditorViewportClient* UEditorEngine::GetActiveLevelViewportClient() const
{
    return LevelViewportClients.empty() ? nullptr : LevelViewportClients.front().get();
}

void CreateEditorEngine()
{
    if (!Engine)
    {
        Engine = std::make_unique<UUnrealEdEngine>();
        GUnrealEd = Engine.get();
        GEditor = Engine.get();
        TransactionCommand = IConsoleManager::Get().RegisterConsoleCommandWithLine(
            "Transaction", "Undoes or redoes the last transaction: TRANSACTION UNDO | TRANSACTION REDO",
            &RunTransactionCommand);
        RegisterAutomationCommands();
        RegisterStatCommands();
        MoveCommand = IConsoleManager::Get().RegisterConsoleCommandWithLine(
            "Editor.MoveSelected",
            "Drags the selected actors as the move gizmo does: Editor.MoveSelected X Y Z [Steps]",
            &RunMoveCommand);
        DragActorCommand = IConsoleManager::Get().RegisterConsoleCommandWithLineAndStatus(
            "Editor.DragActor",
            "Drags an actor to a world location as the move gizmo does: Editor.DragActor <actor label> X Y Z "
            "[Steps]",
            &RunDragActorCommand);
    }
}

void DestroyEditorEngine()
{
    if (Engine)
    {
        Engine->GetEditorSubsystems().DeinitializeAll();
    }
    UnregisterAutomationCommands();
    UnregisterStatCommands();
    for (IConsoleObject** Command : {&TransactionCommand, &MoveCommand, &DragActorCommand})
    {
        if (*Command)
        {
            IConsoleManager::Get().UnregisterConsoleObject(*Command, false);
            *Command = nullptr;
        }
    }
    if (Engine && Engine->GetEditorWorld())
    {
        Engine->GetEditorWorld()->DestroyWorld();
    }
    GEditor = nullptr;
    GUnrealEd = nullptr;
    Engine.reset();
}

void FireOnPostEngineInit()
{
    if (Engine)
    {
        Engine->bPostEngineInitDone = true;
        // Together with the engine, once every module's classes are registered.
        Engine->GetEditorSubsystems().CreateAll();
    }
    FCoreDelegates::OnPostEngineInit.Broadcast();
}
