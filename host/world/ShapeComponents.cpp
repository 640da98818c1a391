// The shape components: box and sphere outlines and the spline path. They draw no triangles, so their
// setters only record the values and tell the world that what its viewports show has changed.

#include "object/ClassBuilder.h"
#include "world/BoxComponent.h"
#include "world/CapsuleComponent.h"
#include "world/RenderState.h"
#include "world/ScriptMetadata.h"
#include "world/SphereComponent.h"
#include "world/SplineComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
const bool SplineEnumsRegistered = []
{
    RegisterEnum<ESplineCoordinateSpace::Type>("ESplineCoordinateSpace", "/Script/Engine")
        .Value("Local", ESplineCoordinateSpace::Local)
        .Value("World", ESplineCoordinateSpace::World);
    return true;
}();
} // namespace

TARVIX_IMPLEMENT_CLASS(UShapeComponent, "/Script/Engine")
{
    Builder.Super<UPrimitiveComponent>()
        .Flags(CLASS_Abstract)
        .Property("ShapeColor", &UShapeComponent::ShapeColor, CPF_DefaultEdit,
                  {{"Category", "Shape"}, {"ToolTip", "Colour of the shape's outline in the editor."}})
        .Property("LineThickness", &UShapeComponent::LineThickness, CPF_DefaultEdit,
                  {{"Category", "Shape"},
                   {"ToolTip", "Width of the shape's outline in pixels."},
                   {"ClampMin", "0"}});
}

void UShapeComponent::SetLineThickness(float Thickness)
{
    LineThickness = Thickness;
    FWorldRenderState::MarkDirty(this);
}

TARVIX_IMPLEMENT_CLASS(UBoxComponent, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<UShapeComponent>()
        .Property("BoxExtent", &UBoxComponent::BoxExtent, CPF_DefaultEdit,
                  {{"Category", "Shape"},
                   {"ToolTip", "Half the box's size on each axis, in cm before the component's scale."}})
        .Function("SetBoxExtent", &UBoxComponent::SetBoxExtent,
                  {Param("InBoxExtent"), Param("bUpdateOverlaps", true)}, Callable,
                  Meta("Shape", "Sets the box's half size, in cm before the component's scale."))
        .Function("GetUnscaledBoxExtent", &UBoxComponent::GetUnscaledBoxExtent, {}, Pure,
                  Meta("Shape", "The box's half size before the component's scale."))
        .Function("GetScaledBoxExtent", &UBoxComponent::GetScaledBoxExtent, {}, Pure,
                  Meta("Shape", "The box's half size in world units."));
}

void UBoxComponent::SetBoxExtent(FVector InBoxExtent, bool bUpdateOverlaps)
{
    (void)bUpdateOverlaps;
    BoxExtent = InBoxExtent;
    FWorldRenderState::MarkDirty(this);
}

FVector UBoxComponent::GetScaledBoxExtent() const
{
    return BoxExtent * GetComponentScale();
}

TARVIX_IMPLEMENT_CLASS(USphereComponent, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<UShapeComponent>()
        .Property(
            "SphereRadius", &USphereComponent::SphereRadius, CPF_DefaultEdit,
            {{"Category", "Shape"}, {"ToolTip", "The sphere's radius, in cm before the component's scale."}})
        .Function("SetSphereRadius", &USphereComponent::SetSphereRadius,
                  {Param("InSphereRadius"), Param("bUpdateOverlaps", true)}, Callable,
                  Meta("Shape", "Sets the sphere's radius, in cm before the component's scale."))
        .Function("GetUnscaledSphereRadius", &USphereComponent::GetUnscaledSphereRadius, {}, Pure,
                  Meta("Shape", "The sphere's radius before the component's scale."))
        .Function("GetScaledSphereRadius", &USphereComponent::GetScaledSphereRadius, {}, Pure,
                  Meta("Shape", "The sphere's radius in world units."));
}

void USphereComponent::SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps)
{
    (void)bUpdateOverlaps;
    SphereRadius = InSphereRadius;
    FWorldRenderState::MarkDirty(this);
}

float USphereComponent::GetScaledSphereRadius() const
{
    const FVector Scale = GetComponentScale();
    const double MinScale = std::min({std::abs(Scale.X), std::abs(Scale.Y), std::abs(Scale.Z)});
    return static_cast<float>(SphereRadius * MinScale);
}

TARVIX_IMPLEMENT_CLASS(USplineComponent, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<UPrimitiveComponent>()
        .Property(
            "SplinePoints", &USplineComponent::SplinePoints, CPF_DefaultEdit,
            {{"Category", "Points"}, {"ToolTip", "The path's points in the component's frame, in order."}})
        .Property("bClosedLoop", &USplineComponent::bClosedLoop, CPF_DefaultEdit,
                  {{"Category", "Spline"},
                   {"ToolTip", "Whether the path returns from its last point to its first."}})
        .Property("bDrawDebug", &USplineComponent::bDrawDebug, CPF_DefaultEdit,
                  {{"Category", "Editor"}, {"ToolTip", "Whether the editor draws the path."}})
        .Property(
            "EditorUnselectedSplineSegmentColor", &USplineComponent::EditorUnselectedSplineSegmentColor,
            CPF_DefaultEdit,
            {{"Category", "Editor"}, {"ToolTip", "Colour of the path's segments while it is not selected."}})
        .Function("ClearSplinePoints", &USplineComponent::ClearSplinePoints, {Param("bUpdateSpline", true)},
                  Callable, Meta("Spline", "Removes every point."))
        .Function("AddSplinePoint", &USplineComponent::AddSplinePoint,
                  {Param("Position"), Param("CoordinateSpace"), Param("bUpdateSpline", true)}, Callable,
                  Meta("Spline", "Adds a point at the end of the path."))
        .Function("SetClosedLoop", &USplineComponent::SetClosedLoop,
                  {Param("bInClosedLoop"), Param("bUpdateSpline", true)}, Callable,
                  Meta("Spline", "Sets whether the path returns to its first point."))
        .Function("IsClosedLoop", &USplineComponent::IsClosedLoop, {}, Pure,
                  Meta("Spline", "Whether the path returns to its first point."))
        .Function("UpdateSpline", &USplineComponent::UpdateSpline, {}, Callable,
                  Meta("Spline", "Rebuilds the path from its points."))
        .Function("GetNumberOfSplinePoints", &USplineComponent::GetNumberOfSplinePoints, {}, Pure,
                  Meta("Spline", "How many points the path has."))
        .Function("GetLocationAtSplinePoint", &USplineComponent::GetLocationAtSplinePoint,
                  {Param("PointIndex"), Param("CoordinateSpace")}, Pure,
                  Meta("Spline", "The location of a point, in local or world space."))
        .Function("GetSplineLength", &USplineComponent::GetSplineLength, {}, Pure,
                  Meta("Spline", "The length of the built path in cm."))
        .Function("SetDrawDebug", &USplineComponent::SetDrawDebug, {Param("bShow")}, Callable,
                  Meta("Spline", "Sets whether the editor draws the path."))
        .Function("SetUnselectedSplineSegmentColor", &USplineComponent::SetUnselectedSplineSegmentColor,
                  {Param("SegmentColor")}, Callable,
                  Meta("Spline", "Sets the colour of the path's segments while it is not selected."));
}

// A new spline runs 100 cm along its X axis, as the engine's does.
USplineComponent::USplineComponent() : SplinePoints{FVector(0.0, 0.0, 0.0), FVector(100.0, 0.0, 0.0)}
{
    BuildPath();
}

void USplineComponent::ClearSplinePoints(bool bUpdateSpline)
{
    SplinePoints.clear();
    if (bUpdateSpline)
    {
        UpdateSpline();
    }
}

void USplineComponent::AddSplinePoint(FVector Position, ESplineCoordinateSpace::Type CoordinateSpace,
                                      bool bUpdateSpline)
{
    SplinePoints.push_back(CoordinateSpace == ESplineCoordinateSpace::World
                               ? GetComponentTransform().InverseTransformPosition(Position)
                               : Position);
    if (bUpdateSpline)
    {
        UpdateSpline();
    }
}

void USplineComponent::SetClosedLoop(bool bInClosedLoop, bool bUpdateSpline)
{
    bClosedLoop = bInClosedLoop;
    if (bUpdateSpline)
    {
        UpdateSpline();
    }
}

void USplineComponent::UpdateSpline()
{
    BuildPath();
    ++UpdateCount;
    FWorldRenderState::MarkDirty(this);
}

void USplineComponent::BuildPath()
{
    double Length = 0.0;
    for (size_t Index = 1; Index < SplinePoints.size(); ++Index)
    {
        Length += FVector::Dist(SplinePoints[Index - 1], SplinePoints[Index]);
    }
    if (bClosedLoop && SplinePoints.size() > 1)
    {
        Length += FVector::Dist(SplinePoints.back(), SplinePoints.front());
    }
    BuiltLength = static_cast<float>(Length);
}

FVector USplineComponent::GetLocationAtSplinePoint(int32_t PointIndex,
                                                   ESplineCoordinateSpace::Type CoordinateSpace) const
{
    if (PointIndex < 0 || PointIndex >= GetNumberOfSplinePoints())
    {
        return FVector::ZeroVector;
    }
    const FVector& Local = SplinePoints[static_cast<size_t>(PointIndex)];
    return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentTransform().TransformPosition(Local)
                                                            : Local;
}

void USplineComponent::SetDrawDebug(bool bShow)
{
    bDrawDebug = bShow;
    FWorldRenderState::MarkDirty(this);
}

void USplineComponent::SetUnselectedSplineSegmentColor(FLinearColor SegmentColor)
{
    EditorUnselectedSplineSegmentColor = SegmentColor;
    FWorldRenderState::MarkDirty(this);
}

void USplineComponent::PostLoad()
{
    UPrimitiveComponent::PostLoad();
    BuildPath();
}

void USplineComponent::PostEditUndo()
{
    UPrimitiveComponent::PostEditUndo();
    BuildPath();
}

TARVIX_IMPLEMENT_CLASS(UCapsuleComponent, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<UShapeComponent>()
        .Property("CapsuleHalfHeight", &UCapsuleComponent::CapsuleHalfHeight, CPF_DefaultEdit,
                  {{"Category", "Shape"},
                   {"ToolTip", "From the centre to the top of a cap, in cm before the component's scale."},
                   {"ClampMin", "0"}})
        .Property("CapsuleRadius", &UCapsuleComponent::CapsuleRadius, CPF_DefaultEdit,
                  {{"Category", "Shape"},
                   {"ToolTip", "The capsule's radius, in cm before the component's scale."},
                   {"ClampMin", "0"}})
        .Function("SetCapsuleSize", &UCapsuleComponent::SetCapsuleSize,
                  {Param("InRadius"), Param("InHalfHeight"), Param("bUpdateOverlaps", true)}, Callable,
                  Meta("Shape", "Sets the radius and the half height (at least the radius)."))
        .Function("SetCapsuleRadius", &UCapsuleComponent::SetCapsuleRadius,
                  {Param("Radius"), Param("bUpdateOverlaps", true)}, Callable,
                  Meta("Shape", "Sets the radius; the half height grows to it if shorter."))
        .Function("SetCapsuleHalfHeight", &UCapsuleComponent::SetCapsuleHalfHeight,
                  {Param("HalfHeight"), Param("bUpdateOverlaps", true)}, Callable,
                  Meta("Shape", "Sets the half height (at least the radius)."))
        .Function("GetUnscaledCapsuleRadius", &UCapsuleComponent::GetUnscaledCapsuleRadius, {}, Pure,
                  Meta("Shape", "The radius before the component's scale."))
        .Function("GetUnscaledCapsuleHalfHeight", &UCapsuleComponent::GetUnscaledCapsuleHalfHeight, {}, Pure,
                  Meta("Shape", "The half height before the component's scale."))
        .Function("GetScaledCapsuleRadius", &UCapsuleComponent::GetScaledCapsuleRadius, {}, Pure,
                  Meta("Shape", "The radius in world units."))
        .Function("GetScaledCapsuleHalfHeight", &UCapsuleComponent::GetScaledCapsuleHalfHeight, {}, Pure,
                  Meta("Shape", "The half height in world units."));
}

void UCapsuleComponent::SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps)
{
    (void)bUpdateOverlaps;
    CapsuleRadius = std::max(0.0f, InRadius);
    CapsuleHalfHeight = std::max(CapsuleRadius, InHalfHeight);
    FWorldRenderState::MarkDirty(this);
}

void UCapsuleComponent::SetCapsuleRadius(float Radius, bool bUpdateOverlaps)
{
    SetCapsuleSize(Radius, CapsuleHalfHeight, bUpdateOverlaps);
}

void UCapsuleComponent::SetCapsuleHalfHeight(float HalfHeight, bool bUpdateOverlaps)
{
    SetCapsuleSize(CapsuleRadius, HalfHeight, bUpdateOverlaps);
}

namespace
{
double SmallestScaleAxis(const USceneComponent& Component)
{
    const FVector Scale = Component.GetComponentScale();
    return std::min({std::abs(Scale.X), std::abs(Scale.Y), std::abs(Scale.Z)});
}
} // namespace

float UCapsuleComponent::GetScaledCapsuleRadius() const
{
    return static_cast<float>(CapsuleRadius * SmallestScaleAxis(*this));
}

float UCapsuleComponent::GetScaledCapsuleHalfHeight() const
{
    return static_cast<float>(CapsuleHalfHeight * SmallestScaleAxis(*this));
}
