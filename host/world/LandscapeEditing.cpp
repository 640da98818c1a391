#include "world/LandscapeEditing.h"

#include "world/Landscape.h"
#include "world/LandscapeComponent.h"
#include "world/MaterialInstanceConstant.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <algorithm>

namespace FLandscapeEditing
{
ULandscapeComponent* AddComponent(ALandscapeProxy* Proxy, int32_t SectionBaseX, int32_t SectionBaseY,
                                  int32_t ComponentSizeQuads)
{
    if (!IsValid(Proxy) || ComponentSizeQuads <= 0)
    {
        return nullptr;
    }
    ULandscapeComponent* Component = NewObject<ULandscapeComponent>(Proxy, NAME_None, RF_Transactional);
    if (!Component)
    {
        return nullptr;
    }
    Component->SectionBaseX = SectionBaseX;
    Component->SectionBaseY = SectionBaseY;
    Component->ComponentSizeQuads = ComponentSizeQuads;
    const size_t Side = static_cast<size_t>(ComponentSizeQuads) + 1;
    Component->HeightData.assign(Side * Side, LandscapeHeights::ZeroHeight);
    Proxy->AddInstanceComponent(Component);
    if (USceneComponent* Root = Proxy->GetRootComponent())
    {
        Component->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
    }
    Component->SetRelativeLocation(FVector(SectionBaseX, SectionBaseY, 0.0));
    Proxy->Modify();
    Proxy->LandscapeComponents.push_back(Component);
    // A component added to an actor in a world is registered with it, as a spawned actor's components are.
    if (Proxy->GetWorld())
    {
        Component->RegisterComponent();
    }
    return Component;
}

ALandscape* CreateLandscape(UWorld* World, const FTransform& Transform, int32_t ComponentCountX,
                            int32_t ComponentCountY, int32_t ComponentSizeQuads,
                            const std::vector<uint16_t>* Heights, std::string* OutError)
{
    auto Fail = [OutError](std::string Why) -> ALandscape*
    {
        if (OutError)
        {
            *OutError = std::move(Why);
        }
        return nullptr;
    };
    if (!IsValid(World))
    {
        return Fail("no world to place the landscape in");
    }
    if (ComponentCountX <= 0 || ComponentCountY <= 0 || ComponentSizeQuads <= 0)
    {
        return Fail("a landscape needs a positive number of components and of quads per component (got " +
                    std::to_string(ComponentCountX) + " x " + std::to_string(ComponentCountY) +
                    " components of " + std::to_string(ComponentSizeQuads) + " quads)");
    }
    const size_t Columns = static_cast<size_t>(ComponentCountX) * static_cast<size_t>(ComponentSizeQuads) + 1;
    const size_t Rows = static_cast<size_t>(ComponentCountY) * static_cast<size_t>(ComponentSizeQuads) + 1;
    if (Heights && Heights->size() != Columns * Rows)
    {
        return Fail("the heights hold " + std::to_string(Heights->size()) +
                    " samples where the landscape has " + std::to_string(Columns) + " x " +
                    std::to_string(Rows));
    }
    ALandscape* Landscape = World->SpawnActor<ALandscape>(&Transform);
    if (!Landscape)
    {
        return Fail("the landscape could not be spawned");
    }
    const size_t Side = static_cast<size_t>(ComponentSizeQuads) + 1;
    for (int32_t CY = 0; CY < ComponentCountY; ++CY)
    {
        for (int32_t CX = 0; CX < ComponentCountX; ++CX)
        {
            ULandscapeComponent* Component =
                AddComponent(Landscape, CX * ComponentSizeQuads, CY * ComponentSizeQuads, ComponentSizeQuads);
            if (!Heights)
            {
                continue;
            }
            for (size_t Y = 0; Y < Side; ++Y)
            {
                const size_t Row = static_cast<size_t>(Component->SectionBaseY) + Y;
                std::copy_n(Heights->begin() +
                                static_cast<std::ptrdiff_t>(Row * Columns +
                                                            static_cast<size_t>(Component->SectionBaseX)),
                            Side, Component->HeightData.begin() + static_cast<std::ptrdiff_t>(Y * Side));
            }
        }
    }
    return Landscape;
}

bool SetHoles(ULandscapeComponent* Component, const FLandscapeQuadRect& Rect, bool bHole)
{
    if (!IsValid(Component) || Component->ComponentSizeQuads <= 0)
    {
        return false;
    }
    const int32_t N = Component->ComponentSizeQuads;
    const int32_t MinX = std::max(Rect.MinX, 0), MinY = std::max(Rect.MinY, 0);
    const int32_t MaxX = std::min(Rect.MaxX, N), MaxY = std::min(Rect.MaxY, N);
    if (MinX >= MaxX || MinY >= MaxY)
    {
        return false;
    }
    Component->Modify();
    std::vector<uint8_t>& Visibility = Component->VisibilityData;
    if (Visibility.size() != static_cast<size_t>(N) * static_cast<size_t>(N))
    {
        Visibility.assign(static_cast<size_t>(N) * static_cast<size_t>(N), 0);
    }
    for (int32_t Y = MinY; Y < MaxY; ++Y)
    {
        std::fill_n(Visibility.begin() + Y * N + MinX, MaxX - MinX, bHole ? uint8_t{255} : uint8_t{0});
    }
    if (std::all_of(Visibility.begin(), Visibility.end(), [](uint8_t Value) { return Value == 0; }))
    {
        Visibility.clear();
    }
    return true;
}

int32_t UpdateMaterialInstances(ALandscapeProxy* Proxy)
{
    if (!IsValid(Proxy))
    {
        return 0;
    }
    int32_t Updated = 0;
    for (ULandscapeComponent* Component : Proxy->LandscapeComponents)
    {
        if (!IsValid(Component))
        {
            continue;
        }
        UMaterialInterface* Parent =
            IsValid(Component->OverrideMaterial) ? Component->OverrideMaterial : Proxy->LandscapeMaterial;
        if (!IsValid(Parent))
        {
            continue;
        }
        // An instance made here before is reused, so repeated updates do not pile up subobjects.
        UMaterialInstanceConstant* Instance = nullptr;
        for (UMaterialInstanceConstant* Existing : Component->MaterialInstances)
        {
            if (IsValid(Existing) && Existing->GetOuter() == Component)
            {
                Instance = Existing;
                break;
            }
        }
        if (!Instance)
        {
            Instance = NewObject<UMaterialInstanceConstant>(Component, NAME_None, RF_Transactional);
        }
        if (!Instance || !Instance->SetParentEditorOnly(Parent))
        {
            continue;
        }
        Component->Modify();
        Component->MaterialInstances = {Instance};
        ++Updated;
    }
    return Updated;
}
} // namespace FLandscapeEditing
