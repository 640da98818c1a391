// The editor streaming switch and the city component: keeping the editor updating at full rate while
// outside content streams in for a capture, and adding a component of a class chosen at run time.

#include "TarvixBridge.h"
#include "TarvixEditorTexts.h"

#include "core/GameThread.h"
#include "core/Text.h"
#include "editor/Editor.h"
#include "editor/EditorPerformanceSettings.h"
#include "editor/SlateApplication.h"
#include "editor/SlateThrottleManager.h"
#include "object/Class.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"

namespace
{
// Module-wide and touched only on the game thread: whether the override is on, and what it replaced.
struct FStreamingState
{
    bool bActive = false;
    bool bRememberedBackgroundThrottle = false;
};
FStreamingState GStreaming;

FText OverrideName()
{
    return FText::FromString(std::string(TarvixEditorTexts::StreamingOverrideName));
}
} // namespace

bool UTarvixBridge::BeginStreamingEditorUpdates()
{
    if (!GEditor || !IsInGameThread())
    {
        return false;
    }
    if (GStreaming.bActive)
    {
        return true; // one request and one override, however often it is asked for
    }
    GStreaming.bActive = true;
    UEditorPerformanceSettings* Settings = GetMutableDefault<UEditorPerformanceSettings>();
    GStreaming.bRememberedBackgroundThrottle = Settings->bThrottleCPUWhenNotForeground;
    Settings->bThrottleCPUWhenNotForeground = false;
    FSlateThrottleManager::Get().DisableThrottle(true);
    GEditor->SetViewportsRealtimeOverride(true, OverrideName());
    return true;
}

void UTarvixBridge::EndStreamingEditorUpdates()
{
    if (!IsInGameThread() || !GStreaming.bActive)
    {
        return;
    }
    GStreaming.bActive = false;
    if (!UObjectInitialized())
    {
        return; // late shut-down: nothing left to restore into
    }
    GetMutableDefault<UEditorPerformanceSettings>()->bThrottleCPUWhenNotForeground =
        GStreaming.bRememberedBackgroundThrottle;
    if (GEditor)
    {
        GEditor->RemoveViewportsRealtimeOverride(OverrideName());
    }
    if (FSlateApplication::IsInitialized())
    {
        FSlateThrottleManager::Get().DisableThrottle(false);
    }
}

UActorComponent* UTarvixBridge::CreateCityComponent(AActor* Owner,
                                                    TSubclassOf<UActorComponent> ComponentClass,
                                                    FName ComponentName)
{
    UClass* Class = ComponentClass.Get();
    if (!IsInGameThread() || !IsValid(Owner) || !Class || ComponentName.IsNone() ||
        Class->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    if (UObject* Existing = StaticFindObject(UObject::StaticClass(), Owner, ComponentName.ToString(), false))
    {
        // A name already in use is never taken over: the component it names is the answer, or nothing.
        return Existing->GetClass()->IsChildOf(Class) &&
                       Existing->GetClass()->IsChildOf(UActorComponent::StaticClass())
                   ? static_cast<UActorComponent*>(Existing)
                   : nullptr;
    }
    Owner->Modify();
    UActorComponent* Component =
        Cast<UActorComponent>(NewObject<UObject>(Owner, Class, ComponentName.ToString(), RF_Transactional));
    if (!Component)
    {
        return nullptr;
    }
    Owner->AddInstanceComponent(Component);
    Component->OnComponentCreated();
    Component->RegisterComponent();
    return Component;
}
