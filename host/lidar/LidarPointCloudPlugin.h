#pragma once

// The LiDAR point cloud plug-in as the editor loads it: point cloud files (.ply, .xyz) import as
// ULidarPointCloud assets through unreal.AssetTools.import_asset_tasks, re-centred on their bounding box.

void RegisterLidarPointCloudPlugin();
