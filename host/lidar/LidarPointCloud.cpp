#include "lidar/LidarPointCloud.h"

#include "lidar/PointCloudFileReader.h"
#include "object/ClassBuilder.h"

TARVIX_IMPLEMENT_CLASS(ULidarPointCloud, "/Script/LidarPointCloudRuntime")
{
    Builder.Super<UObject>()
        .Property("LocationOffset", &ULidarPointCloud::LocationOffset,
                  CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"Category", "Lidar Point Cloud"},
                   {"ToolTip", "Where the cloud's origin lies in its original coordinates."}})
        .Function(
            "SetLocationOffset", &ULidarPointCloud::SetLocationOffset, {Param("Offset")},
            FUNC_BlueprintCallable,
            {{"Category", "Lidar Point Cloud"}, {"ToolTip", "Applies given offset to this point cloud."}})
        .Function("CenterPoints", &ULidarPointCloud::CenterPoints, {}, FUNC_BlueprintCallable,
                  {{"Category", "Lidar Point Cloud"}, {"ToolTip", "Centers this cloud on its bounding box."}})
        .Function("RestoreOriginalCoordinates", &ULidarPointCloud::RestoreOriginalCoordinates, {},
                  FUNC_BlueprintCallable,
                  {{"Category", "Lidar Point Cloud"},
                   {"ToolTip", "Moves the points back to their original coordinates."}})
        .Function("GetNumPoints", &ULidarPointCloud::GetNumPoints, {},
                  FUNC_BlueprintCallable | FUNC_BlueprintPure,
                  {{"Category", "Lidar Point Cloud"}, {"ToolTip", "The number of points in the cloud."}})
        .Function("GetBounds", &ULidarPointCloud::GetBounds, {Param("bUseOriginalCoordinates", false)},
                  FUNC_BlueprintCallable | FUNC_BlueprintPure,
                  {{"Category", "Lidar Point Cloud"}, {"ToolTip", "The box around the cloud's points."}});
}

ULidarPointCloud* ULidarPointCloud::CreateFromFile(const std::string& Filename, std::string& OutError,
                                                   bool bCenter, UObject* InParent, FName InName,
                                                   EObjectFlags Flags)
{
    FPointCloudFileData Data;
    if (!PointCloudFileReader::ReadFile(Filename, Data, OutError))
    {
        return nullptr;
    }
    ULidarPointCloud* Cloud = NewObject<ULidarPointCloud>(InParent, InName, Flags);
    if (!Cloud)
    {
        OutError = Filename + ": the point cloud cannot be created";
        return nullptr;
    }
    Cloud->Positions = std::move(Data.Positions);
    Cloud->Colors = std::move(Data.Colors);
    if (bCenter)
    {
        Cloud->CenterPoints();
    }
    return Cloud;
}

void ULidarPointCloud::SetLocationOffset(FVector Offset)
{
    const FVector Shift = LocationOffset - Offset;
    for (FVector& Point : Positions)
    {
        Point += Shift;
    }
    LocationOffset = Offset;
}

void ULidarPointCloud::CenterPoints()
{
    const FBox Original = GetBounds(true);
    if (Original.IsValid)
    {
        SetLocationOffset(Original.GetCenter());
    }
}

void ULidarPointCloud::RestoreOriginalCoordinates()
{
    SetLocationOffset(FVector::ZeroVector);
}

FBox ULidarPointCloud::GetBounds(bool bUseOriginalCoordinates) const
{
    FBox Box;
    const FVector Shift = bUseOriginalCoordinates ? LocationOffset : FVector::ZeroVector;
    for (const FVector& Point : Positions)
    {
        Box += Point + Shift;
    }
    return Box;
}
