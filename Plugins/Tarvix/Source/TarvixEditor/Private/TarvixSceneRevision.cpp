// The scene revision tracker: a process-wide counter that grows with every property change that could alter
// inspected geometry, and ignores the module's own bookkeeping (helper actors, capture settings, render
// sessions, play-in-editor copies). It starts listening on its first query, so earlier edits never count.

#include "TarvixBridge.h"

#include "TarvixInspectorCrop.h"
#include "TarvixInspectorTexts.h"

#include "core/Log.h"
#include "core/Name.h"
#include "object/CoreUObjectDelegates.h"
#include "object/Package.h"
#include "object/Property.h"
#include "object/PropertyChange.h"
#include "world/Actor.h"
#include "world/CameraActor.h"
#include "world/MaterialInterface.h"
#include "world/SceneCapture.h"
#include "world/StaticMesh.h"
#include "world/Texture.h"
#include "world/World.h"

#include <algorithm>

namespace
{
namespace Texts = TarvixInspectorTexts;

// Touched on the game thread only.
int64_t Revision = 1;
bool bListening = false;
FDelegateHandle Subscription;

// The subscription outlives the module's shut-down, as the engine's own notification does; it goes only when
// the module's code itself unloads, so the notification never calls into unloaded code.
struct FUnsubscribeAtUnload
{
    ~FUnsubscribeAtUnload()
    {
        if (bListening)
        {
            FCoreUObjectDelegates::OnObjectPropertyChanged.Remove(Subscription);
        }
    }
};
const FUnsubscribeAtUnload UnsubscribeAtUnload;

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() &&
           FName(std::string(Text.substr(0, Prefix.size()))) == FName(std::string(Prefix));
}

// The event's property name, "None" when it names none.
std::string PropertyNameOf(const FPropertyChangedEvent& Event)
{
    return Event.Property ? Event.Property->GetName() : std::string("None");
}

bool IsCaptureSetting(const std::string& PropertyName)
{
    const FName Name(PropertyName);
    return std::any_of(Texts::CaptureSettingNames.begin(), Texts::CaptureSettingNames.end(),
                       [&](std::string_view Setting) { return Name == FName(std::string(Setting)); });
}

bool HasGeneratedLabel(const AActor& Actor)
{
    const std::string& Label = Actor.GetActorLabel();
    return std::any_of(Texts::GeneratedLabelPrefixes.begin(), Texts::GeneratedLabelPrefixes.end(),
                       [&](std::string_view Prefix) { return StartsWithNoCase(Label, Prefix); });
}

// Whether one notification is a scene or asset edit, by the tracker's rules in order.
bool Counts(UObject* Object, const FPropertyChangedEvent& Event)
{
    if (!Object)
    {
        return false;
    }
    const std::string PropertyName = PropertyNameOf(Event);
    if (Object->IsA<UTexture>() && FName(PropertyName) == FName("None"))
    {
        return false; // texture streaming and build updates, not edits
    }
    if (const UPackage* Package = Object->GetPackage())
    {
        if (Package->HasAnyPackageFlags(PKG_PlayInEditor) ||
            StartsWithNoCase(Package->GetName(), Texts::RenderSessionPackagePrefix))
        {
            return false;
        }
    }
    AActor* Owner = dynamic_cast<AActor*>(Object);
    if (!Owner)
    {
        Owner = Object->GetTypedOuter<AActor>();
    }
    if (!Owner)
    {
        return Object->IsAsset() || Object->GetTypedOuter<UStaticMesh>() ||
               Object->GetTypedOuter<UMaterialInterface>();
    }
    if (const UWorld* World = Owner->GetWorld(); World && World->GetWorldType() != EWorldType::Editor)
    {
        return false;
    }
    if (Owner->IsA<ACameraActor>() || Owner->IsA<ASceneCapture>() || Owner->IsA<ATarvixInspectorCrop>())
    {
        return false;
    }
    if (IsCaptureSetting(PropertyName))
    {
        return false;
    }
    return !HasGeneratedLabel(*Owner);
}

void OnObjectPropertyChanged(UObject* Object, FPropertyChangedEvent& Event)
{
    if (!Counts(Object, Event))
    {
        return;
    }
    ++Revision;
    if (!LogTemp.IsSuppressed(ELogVerbosity::Verbose))
    {
        UE_LOG(LogTemp, Verbose, Texts::RevisionLogLine, static_cast<long long>(Revision),
               Object->GetPathName().c_str(), PropertyNameOf(Event).c_str());
    }
}
} // namespace

int64_t UTarvixBridge::GetInspectorSceneRevision()
{
    if (!bListening)
    {
        bListening = true;
        Subscription = FCoreUObjectDelegates::OnObjectPropertyChanged.AddStatic(&OnObjectPropertyChanged);
    }
    return Revision;
}
