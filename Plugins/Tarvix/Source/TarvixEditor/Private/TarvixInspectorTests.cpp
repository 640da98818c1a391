// The module's self-check of the Landscape snapshot: builds a small Landscape in a throw-away world,
// snapshots it without and with visibility holes and checks what the snapshot says. It writes files and makes
// worlds, so it runs only inside the one project set aside for it.

#include "TarvixBridge.h"
#include "TarvixInspectorTexts.h"

#include "core/App.h"
#include "core/AutomationTest.h"
#include "core/FileManager.h"
#include "core/Paths.h"
#include "object/GarbageCollection.h"
#include "object/Package.h"
#include "world/Landscape.h"
#include "world/LandscapeComponent.h"
#include "world/LandscapeEditing.h"
#include "world/Material.h"
#include "world/World.h"

#include <nlohmann/json.hpp>

#include <string>

namespace
{
namespace Texts = TarvixInspectorTexts;

// The disposable project the self-check may run in.
constexpr const char* SelfCheckProjectName = "TarvixInspectorSelfCheck";
constexpr int32_t ComponentQuads = 7;

// A gentle hill of ComponentQuads quads a side.
std::vector<uint16_t> HillHeights()
{
    std::vector<uint16_t> Heights;
    for (int32_t Y = 0; Y <= ComponentQuads; ++Y)
    {
        for (int32_t X = 0; X <= ComponentQuads; ++X)
        {
            const int32_t DistanceFromCentre =
                std::abs(2 * X - ComponentQuads) + std::abs(2 * Y - ComponentQuads);
            Heights.push_back(
                static_cast<uint16_t>(32768 + 128 * std::max(0, ComponentQuads - DistanceFromCentre)));
        }
    }
    return Heights;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FTarvixLandscapeSnapshotSelfCheck, "Tarvix.MeshInspector.Landscape",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter)

bool FTarvixLandscapeSnapshotSelfCheck::RunTest(const std::string& Parameters)
{
    (void)Parameters;
    if (FApp::GetProjectName() != SelfCheckProjectName)
    {
        AddError("The Landscape snapshot self-check runs only in the disposable project '" +
                 std::string(SelfCheckProjectName) + "' (this project is '" + FApp::GetProjectName() +
                 "'): it makes worlds and writes files.");
        return false;
    }

    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "TarvixLandscapeSelfCheck", &Error,
                                        "/Temp/TarvixLandscapeSelfCheck");
    if (!World)
    {
        AddError("Could not make the self-check's world: " + Error);
        return false;
    }
    UMaterial* Surface = NewObject<UMaterial>(World, FName("M_SelfCheckSurface"));
    UMaterial* HoleMaterial = NewObject<UMaterial>(World, FName("M_SelfCheckHoles"));
    HoleMaterial->BlendMode = BLEND_Masked;

    const std::vector<uint16_t> Heights = HillHeights();
    ALandscape* Landscape = FLandscapeEditing::CreateLandscape(
        World, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(100, 100, 100)), 1, 1, ComponentQuads,
        &Heights, &Error);
    if (!TestTrue("the Landscape is built (" + Error + ")", Landscape != nullptr))
    {
        World->DestroyWorld();
        return false;
    }
    Landscape->LandscapeMaterial = Surface;
    Landscape->LandscapeHoleMaterial = HoleMaterial;
    ULandscapeComponent* Component = Landscape->LandscapeComponents[0];
    Component->OverrideHoleMaterial = HoleMaterial;
    FLandscapeEditing::UpdateMaterialInstances(Landscape);

    const std::string Folder = FPaths::Combine(FPaths::ProjectSavedDir(), "TarvixSelfCheck");
    const auto Snapshot = [&](const std::string& Name)
    {
        const std::string Path = FPaths::Combine(Folder, Name);
        const nlohmann::json Result = nlohmann::json::parse(
            UTarvixBridge::ExportEvaluatedMeshComponent(Component, Path, 0), nullptr, false);
        AddInfo(Name + ": " + Result.dump());
        return Result;
    };
    const auto Count = [](const nlohmann::json& Result)
    { return Result.contains("triangle_count") ? Result["triangle_count"].get<int64_t>() : int64_t(-1); };

    const nlohmann::json Whole = Snapshot("landscape_without_holes.json");
    TestEqual("status without holes", Whole.value("status", std::string()), std::string("ok"));
    TestEqual("source", Whole.value("geometry_source", std::string()), std::string(Texts::LandscapeSource));
    TestEqual("triangles without holes", Count(Whole), int64_t(2 * ComponentQuads * ComponentQuads));
    TestEqual("fidelity note", Whole.value("fidelity", std::string()), std::string(Texts::LandscapeFidelity));

    FLandscapeEditing::SetHoles(Component, {2, 2, 4, 4}, true);
    const nlohmann::json Holed = Snapshot("landscape_with_holes.json");
    TestEqual("status with holes", Holed.value("status", std::string()), std::string("ok"));
    TestEqual("triangles with a 2x2 hole", Count(Holed), Count(Whole) - 8);
    TestTrue("the masked hole material adds no fidelity reason",
             Holed.contains("unsupported_fidelity") && Holed["unsupported_fidelity"].empty());

    World->DestroyWorld();
    CollectGarbage();
    IFileManager::Get().DeleteDirectory(Folder, false, true);
    return !HasAnyErrors();
}
