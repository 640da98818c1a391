#pragma once
// The rig helper actors' own texts: class and property tooltips, categories, component names and tags.

#include "TarvixHelperTag.h"

#include <string_view>

namespace TarvixRigTexts
{
// Shared by every helper actor the module makes.
inline constexpr std::string_view HelperTag = TarvixHelperTag;

// The inspector crop and carrier actor.
inline constexpr std::string_view CropClassTooltip =
    "Non-rendering placement-domain editor helper. Never part of inspected geometry.";
inline constexpr std::string_view CategoryMeshInspector = "Mesh Inspector";
inline constexpr std::string_view CategoryCameraCrop = "Camera crop";
inline constexpr std::string_view CategoryCarrier = "Manual camera carrier";
inline constexpr std::string_view CategoryPanorama = "Panorama";
inline constexpr std::string_view CategoryPanoramaVolume = "Panorama volume";
inline constexpr std::string_view CategoryAngularLimits = "Carrier angular limits";
inline constexpr std::string_view CategoryLens = "Carrier lens";
inline constexpr std::string_view PanoramaWidthTooltip =
    "C7/C8 full 360 x 180 panorama; even width, height is half";
inline constexpr std::string_view VolumeSamplesTooltip =
    "C8 exact camera count throughout the box in balanced layers and rows; independent of box size";
inline constexpr std::string_view EditIndividualCameraPositionsTooltip =
    "Unlock selectable camera position handles. Off protects positions and retains edits for rendering, "
    "export "
    "and saved setups.";
inline constexpr std::string_view FirstCameraToEditTooltip =
    "One-based first camera to edit. At most 128 lightweight handles are displayed.";
inline constexpr std::string_view CameraPositionOverridesTooltip =
    "Normalized carrier-local UE coordinates, independent of the box size.";
inline constexpr std::string_view AzimuthCenterTooltip =
    "Sector center around the carrier local Z axis, in degrees";
inline constexpr std::string_view AzimuthSpanTooltip =
    "360 is full, 180 is half, 90 is a quarter; zero emits no cameras";
inline constexpr std::string_view LensFovTooltip =
    "This carrier only; horizontal FOV is linked to its focal length";
inline constexpr std::string_view LensFocalTooltip = "This carrier only; other carriers retain their lenses";
inline constexpr std::string_view VolumeCameraCondition = "CameraCategory == 11";
inline constexpr std::string_view UnlockedCondition = "EditIndividualCameraPositions";
inline constexpr std::string_view NeverEditedCondition = "false";
inline constexpr std::string_view CropFrameName = "CropFrame";
inline constexpr std::string_view BoxOutlineName = "BoxOutline";
inline constexpr std::string_view SphereOutlineName = "SphereOutline";
inline constexpr std::string_view ManualPathName = "ManualPath";
inline constexpr std::string_view LensFovProperty = "LensFovDeg";
inline constexpr std::string_view LensFocalProperty = "LensFocalMm";

// The volume camera handle.
inline constexpr std::string_view HandleClassTooltip =
    "A selectable location-only helper for a logical panoramic camera, never rendered.";
inline constexpr std::string_view CategoryC8Camera = "C8 Camera";
inline constexpr std::string_view CommitPositionTooltip =
    "Store this camera position on its unlocked C8 carrier. Also called automatically by the move gizmo.";
inline constexpr std::string_view CameraPositionName = "CameraPosition";
inline constexpr std::string_view HandleTag = "TarvixC8PositionHandle";
} // namespace TarvixRigTexts
