#include "lidar/LidarPointCloudPlugin.h"

#include "editor/AssetImportFactories.h"
#include "lidar/LidarPointCloud.h"

void RegisterLidarPointCloudPlugin()
{
    FAssetImportFactory Factory;
    Factory.SupportedClass = ULidarPointCloud::StaticClass();
    Factory.Import = [](const std::string& Filename, UObject* Package, FName Name,
                        std::string& OutError) -> UObject*
    {
        return ULidarPointCloud::CreateFromFile(Filename, OutError, /*bCenter=*/true, Package, Name,
                                                RF_Public | RF_Standalone | RF_Transactional);
    };
    for (const char* Extension : {"ply", "xyz"})
    {
        FAssetImportFactories::Register(Extension, Factory);
    }
}
