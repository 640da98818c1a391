#pragma once
// Every fixed text of the mesh inspection services: reflected descriptions, result messages, geometry source
// names, the render-session and generated-actor names the revision tracker recognises, and the self-check's
// name.

#include <array>
#include <string_view>

namespace TarvixInspectorTexts
{
using std::string_view;

// Reflected category and descriptions.
inline constexpr string_view GeometryCategory = "Tarvix|Geometry";
inline constexpr string_view ExportTooltip =
    "Snapshot one current component pose in world UE centimeters without editing source assets.";
inline constexpr string_view CaptureStateTooltip =
    "Read transient native mesh flags for capture restoration verification.";
inline constexpr string_view RevisionTooltip =
    "Monotonic revision for scene/asset edits; generated Tarvix helper writes are ignored.";
inline constexpr string_view UnknownRegionsTooltip =
    "Conservative bounds of unloaded World Partition actors; never treated as empty space.";

// Snapshot result messages.
inline constexpr string_view NeedRegisteredComponent =
    "A registered mesh component, nonnegative LOD, and editor thread are required.";
inline constexpr string_view NeedAbsolutePath = "An absolute snapshot output path is required.";
inline constexpr string_view SingularTransform = "Cannot snapshot a mesh with a singular world transform.";
inline constexpr string_view NoAdapter = "No evaluated surface adapter for this component; geometry must not "
                                         "be omitted from Inspector certification.";
inline constexpr string_view NoTriangles = "The component has no visible mesh triangles.";
inline constexpr string_view NonFinite =
    "Evaluated geometry contains a nonfinite position, normal or UV; the frame was not exported.";
inline constexpr string_view WriteFailed = "Could not write the evaluated mesh snapshot.";

// Adapter messages.
inline constexpr string_view LandscapeProxyUnavailable = "Landscape proxy is unavailable.";
inline constexpr string_view LandscapeNotReady =
    "Landscape material resources are not ready. Finish Landscape initialization before inspecting.";
inline constexpr string_view LandscapeExportFailed =
    "Resolved Landscape surface/visibility extraction failed.";
inline constexpr string_view NoSkeletalAsset = "No skeletal asset is assigned.";
inline constexpr string_view SkeletalLodUnavailable =
    "The evaluated skeletal LOD is unavailable; reference-pose geometry will not be substituted.";
inline constexpr string_view SkeletalVertexCountDiffers =
    "Evaluated skeletal vertex count differs from the requested LOD.";
inline constexpr string_view SkeletalIndexBufferIncomplete = "Skeletal triangle index buffer is incomplete.";
inline constexpr string_view SkeletalInvalidVertex = "Skeletal triangle references an invalid vertex.";
inline constexpr string_view NoStaticAsset = "No static asset is assigned.";
inline constexpr string_view StaticGeometryUnavailable =
    "Static mesh editor geometry is unavailable for the requested LOD.";
inline constexpr string_view StaticBuildScaleSingular = "Static mesh build scale is singular.";
// A mesh description whose triangles name vertices without a position: refused rather than read.
inline constexpr string_view StaticPositionsMissing =
    "Static mesh editor geometry lacks vertex positions for the requested LOD.";

// Geometry sources and the Landscape fidelity note.
inline constexpr string_view LandscapeSource = "landscape_resolved_heightfield_with_visibility_holes";
inline constexpr string_view SkeletalSource = "evaluated_skeletal";
inline constexpr string_view StaticSource = "static";
inline constexpr string_view LandscapeFidelity =
    "resolved heightfield source; material WPO/displacement and Nanite skirts excluded";
inline constexpr string_view LandscapeMaterialSlot = "LandscapeMat";

// Capture state.
inline constexpr string_view CaptureStateNeedsComponent =
    "A valid component and the editor thread are required.";

// Render sessions and generated actors, as the revision tracker recognises them.
inline constexpr string_view RenderSessionPackagePrefix = "/Game/__Tarvix_RenderSession_";
inline constexpr std::array<string_view, 8> CaptureSettingNames = {"ForcedLodModel",
                                                                   "MinLodModel",
                                                                   "MinLOD",
                                                                   "ForcedLOD",
                                                                   "bDisallowNanite",
                                                                   "bOverrideMinLOD",
                                                                   "bUpdateAnimationInEditor",
                                                                   "VisibilityBasedAnimTickOption"};
inline constexpr std::array<string_view, 3> GeneratedLabelPrefixes = {"Tarvix_Vol_", "__Tarvix_",
                                                                      "Tarvix_Inspector_"};
inline constexpr const char* RevisionLogLine = "Tarvix Inspector source revision %lld: %s property %s";

// The landscape self-check.
inline constexpr string_view LandscapeSelfCheckName = "Tarvix.MeshInspector.Landscape";
} // namespace TarvixInspectorTexts
