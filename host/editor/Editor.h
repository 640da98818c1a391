#pragma once
// The editor engine. The editor program creates it at boot, then fires FCoreDelegates::OnPostEngineInit
// once its modules are loaded.

#include "core/CoreDelegates.h"
#include "core/Text.h"

#include "core/Math/Vector.h"
#include "core/Name.h"
#include "world/Engine.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AActor;
class FCanvas;
class FComponentVisualizer;
class FLevelEditorViewportClient;
class FSceneView;
class FViewport;
class UClass;
class FEditorSubsystemCollection;
class UEditorSubsystem;
class UWorld;

// Which world a context holds: the level being edited.
struct FWorldContext
{
    UWorld* World() const;
    UWorld* ThisCurrentWorld = nullptr;
};

class UEditorEngine : public UEngine
{
  public:
    UEditorEngine();
    ~UEditorEngine() override; // deinitialises the editor subsystems left
    bool IsPostEngineInitDone() const { return bPostEngineInitDone; }

    // One frame of the editor: runs the game thread's queued tasks, then the core ticker (Python's tick
    // callbacks among its tickers), then every FTickableEditorObject (per-frame editor work such as redrawing
    // the level viewports), and counts the frame (the log's frame number).
    virtual void Tick(float DeltaSeconds);

    // The engine's editor subsystems (editor/EditorSubsystemCollection.h): the one of Class, made on first
    // use; null for a class that is not a concrete UEditorSubsystem.
    UEditorSubsystem* GetEditorSubsystemBase(const UClass* Class);
    template <class T> T* GetEditorSubsystem()
    {
        return static_cast<T*>(GetEditorSubsystemBase(T::StaticClass()));
    }
    FEditorSubsystemCollection& GetEditorSubsystems() { return *EditorSubsystems; }

    // The editor world: the level open in the editor (null before one is opened).
    FWorldContext& GetEditorWorldContext(bool bEnsureIsGWorld = false);
    UWorld* GetEditorWorld() const { return EditorContext.World(); }

    // Opens the level of a /Game package ("/Game/Maps/Example"); on failure the open level stays and OutError
    // says why (the file, the JSON path, what was expected).
    bool LoadMap(const std::string& PackageName, std::string& OutError);
    // Opens a new, empty level that lives in memory until it is saved under a name.
    UWorld* NewMap(const std::string& Name = "Untitled");
    // Writes the open level to its file (a level in memory has none: false).
    bool SaveCurrentLevel(std::string& OutError);

    // The actors selected in the level editor (valid ones, in selection order).
    std::vector<AActor*> GetSelectedActors() const;
    void SelectNone();
    void SelectActor(AActor* Actor, bool bSelected);

    // Moves the actors by Delta as a drag of the viewport's move gizmo does: one undoable transaction, Steps
    // intermediate positions, each actor told PostEditMove(false) after every step but the last and
    // PostEditMove(true) at the end.
    void MoveActorsInteractively(const std::vector<AActor*>& Actors, const FVector& Delta, int Steps = 4);

    // Realtime overrides of the level viewports: while any is applied the viewports redraw every frame
    // whatever their own setting. Each override carries the name of the system that applied it and is removed
    // by that name, so systems never remove each other's.
    void SetViewportsRealtimeOverride(bool bShouldBeRealtime, const FText& SystemDisplayName);
    void RemoveViewportsRealtimeOverride(const FText& SystemDisplayName);
    // The applied overrides, oldest first: the name of each and whether it makes viewports realtime.
    const std::vector<std::pair<std::string, bool>>& GetViewportsRealtimeOverrides() const
    {
        return RealtimeOverrides;
    }

    // Undo and redo of the transaction buffer, as the editor's Edit menu does them.
    bool UndoTransaction();
    bool RedoTransaction();

    // An empty play-in-editor world for the open level: "UEDPIE_0_<Map>" beside the level's package
    // ("/Game/Maps/UEDPIE_0_Example"), whose package carries PKG_PlayInEditor. The caller destroys it
    // (DestroyWorld). Null with a message when no level is open or that world exists already.
    UWorld* CreatePlayInEditorWorld(std::string* OutError = nullptr);

    // Makes World the level open in the editor; the previous one is destroyed.
    void SetEditorWorld(UWorld* World);

    // The level viewports, the first made with the engine (1920 x 1080); the active one is where the user
    // last worked (clicks, pictures and the camera of scripts go there).
    std::vector<FLevelEditorViewportClient*> GetLevelViewportClients() const;
    FLevelEditorViewportClient* GetActiveLevelViewportClient() const;

  private:
    std::vector<std::shared_ptr<FLevelEditorViewportClient>> LevelViewportClients;
    friend void FireOnPostEngineInit();
    bool bPostEngineInitDone = false;
    std::unique_ptr<FEditorSubsystemCollection> EditorSubsystems;
    FDelegateHandle ModulePreShutdownHandle;
    FWorldContext EditorContext;
    std::vector<AActor*> Selection;
    std::vector<std::pair<std::string, bool>> RealtimeOverrides;
};

class UUnrealEdEngine : public UEditorEngine
{
  public:
    // Component visualizers by component class name ("TarvixSpawnControls"); registering a name again
    // replaces its visualizer.
    void RegisterComponentVisualizer(FName ComponentClassName,
                                     std::shared_ptr<FComponentVisualizer> Visualizer);
    void UnregisterComponentVisualizer(FName ComponentClassName);
    // The visualizer of a class, else of its nearest super class that has one; null for none.
    std::shared_ptr<FComponentVisualizer> FindComponentVisualizer(FName ComponentClassName) const;
    std::shared_ptr<FComponentVisualizer> FindComponentVisualizer(const UClass* ComponentClass) const;

    // One frame's HUD of every visualizer, for each component of its class in the view's world.
    void DrawComponentVisualizersHUD(const FViewport* Viewport, const FSceneView* View,
                                     FCanvas* Canvas) const;

  private:
    std::map<FName, std::shared_ptr<FComponentVisualizer>> ComponentVisualizers;
};

extern UEditorEngine* GEditor;
extern UUnrealEdEngine* GUnrealEd;

// Creates the editor engine (GEditor and GUnrealEd) once; later calls do nothing.
void CreateEditorEngine();
// Destroys it and clears both pointers.
void DestroyEditorEngine();
// Marks engine initialisation done and fires FCoreDelegates::OnPostEngineInit.
void FireOnPostEngineInit();
