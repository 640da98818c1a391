// The enums and structs of the world room, registered while the library loads so that level files, scripts,
// undo and change events reach them by name (Mobility, attachment rules, BlendMode,
// SourceModels[0].BuildSettings.BuildScale3D).

#include "world/EngineTypes.h"
#include "object/ClassBuilder.h"
#include "world/MaterialInterface.h"
#include "world/StaticMesh.h"
#include "world/World.h"

namespace
{
constexpr const char* EnginePackage = "/Script/Engine";

bool RegisterEngineTypes()
{
    RegisterEnum<EWorldType::Type>("EWorldType", EnginePackage)
        .Value("None", EWorldType::None)
        .Value("Game", EWorldType::Game)
        .Value("Editor", EWorldType::Editor)
        .Value("PIE", EWorldType::PIE)
        .Value("EditorPreview", EWorldType::EditorPreview)
        .Value("Inactive", EWorldType::Inactive);
    RegisterEnum<EComponentMobility::Type>("EComponentMobility", EnginePackage)
        .Value("Static", EComponentMobility::Static)
        .Value("Stationary", EComponentMobility::Stationary)
        .Value("Movable", EComponentMobility::Movable);
    RegisterEnum<EAttachmentRule>("EAttachmentRule", EnginePackage)
        .Value("KeepRelative", EAttachmentRule::KeepRelative)
        .Value("KeepWorld", EAttachmentRule::KeepWorld)
        .Value("SnapToTarget", EAttachmentRule::SnapToTarget);
    RegisterEnum<EDetachmentRule>("EDetachmentRule", EnginePackage)
        .Value("KeepRelative", EDetachmentRule::KeepRelative)
        .Value("KeepWorld", EDetachmentRule::KeepWorld);
    RegisterEnum<EBlendMode>("EBlendMode", EnginePackage)
        .Value("BLEND_Opaque", BLEND_Opaque)
        .Value("BLEND_Masked", BLEND_Masked)
        .Value("BLEND_Translucent", BLEND_Translucent)
        .Value("BLEND_Additive", BLEND_Additive)
        .Value("BLEND_Modulate", BLEND_Modulate)
        .Value("BLEND_AlphaComposite", BLEND_AlphaComposite)
        .Value("BLEND_AlphaHoldout", BLEND_AlphaHoldout);

    RegisterStruct<FMeshBuildSettings>("FMeshBuildSettings", EnginePackage)
        .Property("BuildScale3D", &FMeshBuildSettings::BuildScale3D, CPF_DefaultEdit,
                  {{"Category", "BuildSettings"}, {"ToolTip", "Scale applied to the source positions."}})
        .Property("bRecomputeNormals", &FMeshBuildSettings::bRecomputeNormals, CPF_DefaultEdit,
                  {{"Category", "BuildSettings"}, {"ToolTip", "Compute normals instead of importing them."}})
        .ScriptConstructor({"bRecomputeNormals", "BuildScale3D"});   // the documented constructor's order
    RegisterStruct<FStaticMeshSourceModel>("FStaticMeshSourceModel", EnginePackage)
        .Property("BuildSettings", &FStaticMeshSourceModel::BuildSettings, CPF_DefaultEdit,
                  {{"Category", "BuildSettings"}})
        .Property(
            "ScreenSize", &FStaticMeshSourceModel::ScreenSize, CPF_DefaultEdit,
            {{"Category", "LevelOfDetail"}, {"ToolTip", "Screen size below which the next LOD is drawn."}});
    RegisterStruct<FStaticMaterial>("FStaticMaterial", EnginePackage)
        .Property("MaterialInterface", &FStaticMaterial::MaterialInterface, CPF_DefaultEdit,
                  {{"Category", "StaticMaterial"}, {"ToolTip", "The material of the slot."}})
        .Property("MaterialSlotName", &FStaticMaterial::MaterialSlotName, CPF_DefaultEdit,
                  {{"Category", "StaticMaterial"}, {"ToolTip", "The slot's name."}});
    return true;
}

[[maybe_unused]] const bool GEngineTypesRegistered = RegisterEngineTypes();
} // namespace
