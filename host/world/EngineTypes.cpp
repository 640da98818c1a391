// The enums and structs of the world room, registered while the library loads so that level files, scripts,
// undo and change events reach them by name (Mobility, attachment rules, BlendMode,
// SourceModels[0].BuildSettings.BuildScale3D).

#include "world/EngineTypes.h"
#include "object/ClassBuilder.h"
#include "world/CameraTypes.h"
#include "world/MaterialInterface.h"
#include "world/PixelFormat.h"
#include "world/PrimitiveComponent.h"
#include "world/SceneCaptureTypes.h"
#include "world/StaticMesh.h"
#include "world/TextureRenderTarget.h"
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
    RegisterEnum<TextureFilter>("TextureFilter", EnginePackage)
        .Value("TF_Nearest", TF_Nearest)
        .Value("TF_Bilinear", TF_Bilinear)
        .Value("TF_Trilinear", TF_Trilinear)
        .Value("TF_Default", TF_Default);
    RegisterEnum<EComponentMobility::Type>("EComponentMobility", EnginePackage)
        .Value("Static", EComponentMobility::Static)
        .Value("Stationary", EComponentMobility::Stationary)
        .Value("Movable", EComponentMobility::Movable);
    RegisterEnum<ECollisionEnabled::Type>("ECollisionEnabled", EnginePackage)
        .Value("NoCollision", ECollisionEnabled::NoCollision)
        .Value("QueryOnly", ECollisionEnabled::QueryOnly)
        .Value("PhysicsOnly", ECollisionEnabled::PhysicsOnly)
        .Value("QueryAndPhysics", ECollisionEnabled::QueryAndPhysics);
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

    RegisterEnum<ECameraProjectionMode::Type>("ECameraProjectionMode", EnginePackage)
        .Value("Perspective", ECameraProjectionMode::Perspective)
        .Value("Orthographic", ECameraProjectionMode::Orthographic);
    RegisterEnum<ESceneCaptureSource::Type>("ESceneCaptureSource", EnginePackage)
        .Value("SCS_SceneColorHDR", ESceneCaptureSource::SCS_SceneColorHDR)
        .Value("SCS_SceneColorHDRNoAlpha", ESceneCaptureSource::SCS_SceneColorHDRNoAlpha)
        .Value("SCS_FinalColorLDR", ESceneCaptureSource::SCS_FinalColorLDR)
        .Value("SCS_SceneColorSceneDepth", ESceneCaptureSource::SCS_SceneColorSceneDepth)
        .Value("SCS_SceneDepth", ESceneCaptureSource::SCS_SceneDepth)
        .Value("SCS_DeviceDepth", ESceneCaptureSource::SCS_DeviceDepth)
        .Value("SCS_Normal", ESceneCaptureSource::SCS_Normal)
        .Value("SCS_BaseColor", ESceneCaptureSource::SCS_BaseColor)
        .Value("SCS_FinalColorHDR", ESceneCaptureSource::SCS_FinalColorHDR)
        .Value("SCS_FinalToneCurveHDR", ESceneCaptureSource::SCS_FinalToneCurveHDR);
    RegisterEnum<ESceneCapturePrimitiveRenderMode>("ESceneCapturePrimitiveRenderMode", EnginePackage)
        .Value("PRM_LegacySceneCapture", ESceneCapturePrimitiveRenderMode::PRM_LegacySceneCapture)
        .Value("PRM_RenderScenePrimitives", ESceneCapturePrimitiveRenderMode::PRM_RenderScenePrimitives)
        .Value("PRM_UseShowOnlyList", ESceneCapturePrimitiveRenderMode::PRM_UseShowOnlyList);
    RegisterEnum<ETextureRenderTargetFormat>("ETextureRenderTargetFormat", EnginePackage)
        .Value("RTF_R8", RTF_R8)
        .Value("RTF_RG8", RTF_RG8)
        .Value("RTF_RGBA8", RTF_RGBA8)
        .Value("RTF_RGBA8_SRGB", RTF_RGBA8_SRGB)
        .Value("RTF_R16f", RTF_R16f)
        .Value("RTF_RG16f", RTF_RG16f)
        .Value("RTF_RGBA16f", RTF_RGBA16f)
        .Value("RTF_R32f", RTF_R32f)
        .Value("RTF_RG32f", RTF_RG32f)
        .Value("RTF_RGBA32f", RTF_RGBA32f)
        .Value("RTF_RGB10A2", RTF_RGB10A2);
    RegisterEnum<EPixelFormat>("EPixelFormat", EnginePackage)
        .Value("PF_Unknown", PF_Unknown)
        .Value("PF_A32B32G32R32F", PF_A32B32G32R32F)
        .Value("PF_B8G8R8A8", PF_B8G8R8A8)
        .Value("PF_G8", PF_G8)
        .Value("PF_G16", PF_G16)
        .Value("PF_FloatRGBA", PF_FloatRGBA)
        .Value("PF_R32_FLOAT", PF_R32_FLOAT)
        .Value("PF_R8G8B8A8", PF_R8G8B8A8);
    RegisterStruct<FEngineShowFlagsSetting>("FEngineShowFlagsSetting", EnginePackage)
        .Property("ShowFlagName", &FEngineShowFlagsSetting::ShowFlagName)
        .Property("Enabled", &FEngineShowFlagsSetting::Enabled);
    RegisterStruct<FPostProcessSettings>("FPostProcessSettings", EnginePackage)
        .Property("bOverride_AutoExposureBias", &FPostProcessSettings::bOverride_AutoExposureBias)
        .Property("AutoExposureBias", &FPostProcessSettings::AutoExposureBias)
        .Property("bOverride_SceneColorTint", &FPostProcessSettings::bOverride_SceneColorTint)
        .Property("SceneColorTint", &FPostProcessSettings::SceneColorTint);

    RegisterStruct<FMeshBuildSettings>("FMeshBuildSettings", EnginePackage)
        .Property("BuildScale3D", &FMeshBuildSettings::BuildScale3D, CPF_DefaultEdit,
                  {{"Category", "BuildSettings"}, {"ToolTip", "Scale applied to the source positions."}})
        .Property("bRecomputeNormals", &FMeshBuildSettings::bRecomputeNormals, CPF_DefaultEdit,
                  {{"Category", "BuildSettings"}, {"ToolTip", "Compute normals instead of importing them."}})
        .Property("bUseHighPrecisionTangentBasis", &FMeshBuildSettings::bUseHighPrecisionTangentBasis,
                  CPF_DefaultEdit,
                  {{"Category", "BuildSettings"},
                   {"ToolTip", "Store the tangent basis in 16 bits per component instead of 8."}})
        .Property("bUseFullPrecisionUVs", &FMeshBuildSettings::bUseFullPrecisionUVs, CPF_DefaultEdit,
                  {{"Category", "BuildSettings"},
                   {"ToolTip", "Store texture coordinates as 32-bit floats instead of half floats."}})
        .ScriptConstructor({"bRecomputeNormals", "BuildScale3D"}); // the documented constructor's order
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
