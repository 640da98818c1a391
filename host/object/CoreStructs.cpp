// The engine's own value types, registered as structs so that level files, scripts, undo and change events
// reach their members by name (BoxSizeMeters.X).

#include "object/ClassBuilder.h"
#include "object/Struct.h"
#include "object/TopLevelAssetPath.h"

#include "core/Math/Box.h"
#include "core/Math/Color.h"
#include "core/Math/IntPoint.h"
#include "core/Math/IntVector.h"
#include "core/Math/Matrix.h"
#include "core/Math/Plane.h"
#include "core/Math/Quat.h"
#include "core/Math/Rotator.h"
#include "core/Math/Transform.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"
#include "core/Math/Vector4.h"

namespace
{
constexpr const char* CoreUObject = "/Script/CoreUObject";

// The rows of a matrix as planes, as scripts see them (unreal.Matrix(x_plane, y_plane, z_plane, w_plane)).
template <int Row> FPlane* MatrixRow(FMatrix& Matrix)
{
    return reinterpret_cast<FPlane*>(Matrix.M[Row]);
}
} // namespace

void RegisterCoreStructs()
{
    RegisterStruct<FVector>("FVector", CoreUObject)
        .Property("X", &FVector::X)
        .Property("Y", &FVector::Y)
        .Property("Z", &FVector::Z);
    RegisterStruct<FVector3f>("FVector3f", CoreUObject)
        .Property("X", &FVector3f::X)
        .Property("Y", &FVector3f::Y)
        .Property("Z", &FVector3f::Z);
    RegisterStruct<FVector2D>("FVector2D", CoreUObject)
        .Property("X", &FVector2D::X)
        .Property("Y", &FVector2D::Y);
    RegisterStruct<FVector2f>("FVector2f", CoreUObject)
        .Property("X", &FVector2f::X)
        .Property("Y", &FVector2f::Y);
    RegisterStruct<FVector4>("FVector4", CoreUObject)
        .Property("X", &FVector4::X)
        .Property("Y", &FVector4::Y)
        .Property("Z", &FVector4::Z)
        .Property("W", &FVector4::W);
    RegisterStruct<FRotator>("FRotator", CoreUObject)
        .Property("Pitch", &FRotator::Pitch)
        .Property("Yaw", &FRotator::Yaw)
        .Property("Roll", &FRotator::Roll)
        .ScriptConstructor({"Roll", "Pitch", "Yaw"});
    RegisterStruct<FQuat>("FQuat", CoreUObject)
        .Property("X", &FQuat::X)
        .Property("Y", &FQuat::Y)
        .Property("Z", &FQuat::Z)
        .Property("W", &FQuat::W);
    RegisterStruct<FTransform>("FTransform", CoreUObject)
        .Property("Rotation", &FTransform::Rotation)
        .Property("Translation", &FTransform::Translation)
        .Property("Scale3D", &FTransform::Scale3D);
    RegisterStruct<FBox>("FBox", CoreUObject)
        .Property("Min", &FBox::Min)
        .Property("Max", &FBox::Max)
        .Property("IsValid", &FBox::IsValid)
        .ScriptConstructor({"Min", "Max"});
    RegisterStruct<FColor>("FColor", CoreUObject)
        .Property("B", &FColor::B)
        .Property("G", &FColor::G)
        .Property("R", &FColor::R)
        .Property("A", &FColor::A);
    RegisterStruct<FLinearColor>("FLinearColor", CoreUObject)
        .Property("R", &FLinearColor::R)
        .Property("G", &FLinearColor::G)
        .Property("B", &FLinearColor::B)
        .Property("A", &FLinearColor::A);
    RegisterStruct<FIntPoint>("FIntPoint", CoreUObject)
        .Property("X", &FIntPoint::X)
        .Property("Y", &FIntPoint::Y);
    RegisterStruct<FIntVector>("FIntVector", CoreUObject)
        .Property("X", &FIntVector::X)
        .Property("Y", &FIntVector::Y)
        .Property("Z", &FIntVector::Z);
    RegisterStruct<FTopLevelAssetPath>("FTopLevelAssetPath", CoreUObject)
        .Property("PackageName", &FTopLevelAssetPath::PackageName)
        .Property("AssetName", &FTopLevelAssetPath::AssetName);
    RegisterStruct<FPlane>("FPlane", CoreUObject)
        .Property("X", &FPlane::X)
        .Property("Y", &FPlane::Y)
        .Property("Z", &FPlane::Z)
        .Property("W", &FPlane::W);
    RegisterStruct<FMatrix>("FMatrix", CoreUObject)
        .PropertyAt("XPlane", &MatrixRow<0>)
        .PropertyAt("YPlane", &MatrixRow<1>)
        .PropertyAt("ZPlane", &MatrixRow<2>)
        .PropertyAt("WPlane", &MatrixRow<3>);
}
